#include "search/logprint.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "logfixtures.h"
#include "platform/printer.h"
#include "toolrun.h"
#include "search/logpanels.h"
#include "util/bytes.h"

namespace vidarc {
namespace {

using Bytes = std::vector<uint8_t>;

// Texts of the resource pack for the printout: the Archive panel's title and
// type text, single words so that their places can be measured.
QString PrintText(uint32_t id) {
  switch (id) {
    case 6182: return QStringLiteral("ArchiveTitle");
    case 6176: return QStringLiteral("AllTitle");
    case 6177: return QStringLiteral("ClientTitle");
    case 5585: return QStringLiteral("Backup");
    default: return test::FakeText(id);
  }
}

// A PDF file on A4 with narrow margins stands for the default printer.
std::unique_ptr<QPrinter> PdfPrinter(const QString& path) {
  auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
  p->setOutputFormat(QPrinter::PdfFormat);
  p->setOutputFileName(path);
  p->setPageSize(QPageSize(QPageSize::A4));
  p->setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
  return p;
}

int PdfPages(const QString& path) {
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption)
          .match(testutil::ToolText(QStringLiteral("pdfinfo"), {path}));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The words of a page with their boxes, in points, y downwards.
struct Word {
  QString text;
  double xMin, yMin, xMax, yMax;
  double CentreX() const { return (xMin + xMax) / 2; }
};
std::vector<Word> PageWords(const QString& path, int page) {
  const QString html = testutil::ToolText(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"),
                                                         QString::number(page), QStringLiteral("-l"),
                                                         QString::number(page), path, QStringLiteral("-")});
  std::vector<Word> out;
  QRegularExpression re(QStringLiteral(
      "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
  for (auto it = re.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    out.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                   m.captured(4).toDouble()});
  }
  return out;
}
const Word* Find(const std::vector<Word>& words, const QString& text) {
  for (const Word& w : words)
    if (w.text == text) return &w;
  return nullptr;
}

// A page's text line by line: the words of a line (same baseline) joined by
// one blank, lines by line breaks. pdftotext's own text mode joins words
// whose gaps are narrow, so the lines are rebuilt from the words' boxes.
QString PageText(const QString& path, int page) {
  std::vector<Word> words = PageWords(path, page);
  std::stable_sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
    if (std::abs(a.yMax - b.yMax) > 1.0) return a.yMax < b.yMax;
    return a.xMin < b.xMin;
  });
  QString text;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += std::abs(words[i].yMax - words[i - 1].yMax) > 1.0 ? QLatin1Char('\n') : QLatin1Char(' ');
    text += words[i].text;
  }
  return text;
}

// A log of `count` records: client entries numbered from 1, and every
// record whose index is in `backups` an operation backup entry instead.
LogTable Log(int count, const std::vector<int>& backups = {}) {
  Bytes reply;
  for (int i = 0; i < count; ++i) {
    Bytes b(256, 0);
    PutBE32(b.data(), uint32_t(i + 1));
    PutBE32(b.data() + 4, 256);
    const bool backup = std::find(backups.begin(), backups.end(), i) != backups.end();
    PutBE32(b.data() + 8, backup ? 0x04 : 0x08);
    PutBE32(b.data() + 12, backup ? 1u << 9 : 1u);
    PutBE32(b.data() + 16, 0x49B24CB7);
    std::snprintf(reinterpret_cast<char*>(b.data()) + 152, 32, "User%d", i + 1);
    reply.insert(reply.end(), b.begin(), b.end());
  }
  return MakeLogTable(SplitLogRecords(reply.data(), reply.size()));
}

class LogPrint : public ::testing::Test {
 protected:
  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  LogPrintResult Print(const LogListModel& model, const QString& path) {
    auto printer = PdfPrinter(path);
    return PrintLogJob(printer.get(), MakeRemoteLogPrintJob(model, PrintText));
  }
  QTemporaryDir dir;
};

TEST_F(LogPrint, ThirtyThreeRowsFillOnePageThirtyFourTwo) {
  const LogListModel one(LogPanelKind::kClient, Log(33), LogViewer{}, 0, PrintText);
  ASSERT_EQ(Print(one, Path("33.pdf")), LogPrintResult::kPrinted);
  EXPECT_EQ(PdfPages(Path("33.pdf")), 1);
  const QString page = PageText(Path("33.pdf"), 1);
  EXPECT_TRUE(page.contains(QStringLiteral("- 1 / 1 -"))) << page.toStdString();
  EXPECT_TRUE(page.contains(QStringLiteral("ClientTitle")));
  EXPECT_TRUE(page.contains(QStringLiteral("00033")) && page.contains(QStringLiteral("00001")));

  const LogListModel two(LogPanelKind::kClient, Log(34), LogViewer{}, 0, PrintText);
  // Printed twice, the list is printed twice in full.
  for (const char* name : {"34a.pdf", "34b.pdf"}) {
    ASSERT_EQ(Print(two, Path(name)), LogPrintResult::kPrinted);
    EXPECT_EQ(PdfPages(Path(name)), 2);
    const QString first = PageText(Path(name), 1);
    const QString second = PageText(Path(name), 2);
    EXPECT_TRUE(first.contains(QStringLiteral("- 1 / 2 -")));
    EXPECT_TRUE(first.contains(QStringLiteral("00034")) && first.contains(QStringLiteral("00002")));
    EXPECT_FALSE(first.contains(QStringLiteral("00001")));
    EXPECT_TRUE(second.contains(QStringLiteral("- 2 / 2 -"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("00001")));
    EXPECT_TRUE(second.contains(QStringLiteral("ClientTitle")));
    EXPECT_FALSE(second.contains(QStringLiteral("00002")));
  }
}

TEST_F(LogPrint, HiddenRecordsAreNotPrintedAndDoNotCount) {
  std::vector<int> backups;
  for (int i = 0; i < 40; i += 4) backups.push_back(i);
  ASSERT_EQ(backups.size(), 10u);
  // The All panel of a newer recorder's first account: backups go to the Archive panel.
  const LogListModel all(LogPanelKind::kAll, Log(40, backups), LogViewer{true, true}, 0, PrintText);
  ASSERT_EQ(all.RowCount(), 30);
  ASSERT_EQ(Print(all, Path("all.pdf")), LogPrintResult::kPrinted);
  EXPECT_EQ(PdfPages(Path("all.pdf")), 1);
  const QString page = PageText(Path("all.pdf"), 1);
  EXPECT_TRUE(page.contains(QStringLiteral("- 1 / 1 -")));
  EXPECT_TRUE(page.contains(QStringLiteral("00040")));
  EXPECT_FALSE(page.contains(QStringLiteral("00037"))) << "a hidden backup entry";
  EXPECT_FALSE(page.contains(QStringLiteral("Backup")));
}

TEST_F(LogPrint, ArchiveTitleAndTypeTextWithoutItsBlankInTheirFrames) {
  const LogListModel archive(LogPanelKind::kArchive, Log(3, {1}), LogViewer{true, true}, 0, PrintText);
  ASSERT_EQ(archive.RowCount(), 1);
  ASSERT_EQ(Print(archive, Path("archive.pdf")), LogPrintResult::kPrinted);
  const auto words = PageWords(Path("archive.pdf"), 1);
  const Word* title = Find(words, QStringLiteral("ArchiveTitle"));
  const Word* type = Find(words, QStringLiteral("Backup"));
  const Word* number = Find(words, QStringLiteral("00002"));
  const Word* footer = Find(words, QStringLiteral("/"));
  ASSERT_TRUE(title && type && number && footer);
  // Twips to points: 20 twips a point. The title's frame is centred at
  // x 5700, the type cell at 4225, the number cell at 775.
  EXPECT_NEAR(title->CentreX() - type->CentreX(), (5700 - 4225) / 20.0, 0.6)
      << "the type text is centred as it stands: no blank before it";
  EXPECT_NEAR(title->CentreX() - number->CentreX(), (5700 - 775) / 20.0, 0.6);
  // y grows up the page in twips: the title above the row, the row above the footer.
  EXPECT_LT(title->yMax, number->yMin);
  EXPECT_NEAR((number->yMin + number->yMax) / 2 - (title->yMin + title->yMax) / 2, (2000 - 1150) / 20.0, 1.5);
  EXPECT_LT(number->yMax, footer->yMin);

  // The list's text, with its blank, would sit half a blank further right.
  LogPrintJob withBlank = MakeRemoteLogPrintJob(archive, PrintText);
  withBlank.row = [&archive](int row) { return archive.RowTexts(row, LogRowUse::kList); };
  auto printer = PdfPrinter(Path("blank.pdf"));
  ASSERT_EQ(PrintLogJob(printer.get(), withBlank), LogPrintResult::kPrinted);
  const auto blankWords = PageWords(Path("blank.pdf"), 1);
  const Word* shifted = Find(blankWords, QStringLiteral("Backup"));
  ASSERT_TRUE(shifted);
  EXPECT_GT(shifted->CentreX() - type->CentreX(), 0.9);
}

TEST_F(LogPrint, LocalLayoutPagesAndColumns) {
  LogPrintJob job;
  job.documentName = QStringLiteral("Local Log");
  job.title = QStringLiteral("LocalTitle");
  job.layout = kLocalLogPageLayout;
  job.rowCount = 34;
  job.row = [](int row) {
    return LogRow{QString::asprintf("%04d", 34 - row), QStringLiteral("2009-03-07 10:30:15"), QString(), QString(),
                  QString()};
  };
  auto printer = PdfPrinter(Path("local.pdf"));
  ASSERT_EQ(PrintLogJob(printer.get(), job), LogPrintResult::kPrinted);
  EXPECT_EQ(PdfPages(Path("local.pdf")), 2);
  EXPECT_TRUE(PageText(Path("local.pdf"), 2).contains(QStringLiteral("- 2 / 2 -")));
  const auto words = PageWords(Path("local.pdf"), 2);
  const Word* title = Find(words, QStringLiteral("LocalTitle"));
  const Word* number = Find(words, QStringLiteral("0001"));
  ASSERT_TRUE(title && number);
  EXPECT_NEAR(title->CentreX() - number->CentreX(), (5700 - 750) / 20.0, 0.6);
}

TEST_F(LogPrint, NoPrinterEmptyListAndFailedJobs) {
  const LogListModel rows(LogPanelKind::kClient, Log(5), LogViewer{}, 0, PrintText);
  EXPECT_EQ(PrintLogJob(nullptr, MakeRemoteLogPrintJob(rows, PrintText)), LogPrintResult::kNoPrinter);

  // An empty list starts no job: no blank page, no file.
  const LogListModel none(LogPanelKind::kClient, Log(0), LogViewer{}, 0, PrintText);
  auto printer = PdfPrinter(Path("empty.pdf"));
  EXPECT_EQ(PrintLogJob(printer.get(), MakeRemoteLogPrintJob(none, PrintText)), LogPrintResult::kNothingToPrint);
  EXPECT_FALSE(QFile::exists(Path("empty.pdf")));
  EXPECT_EQ(PrintLogJob(nullptr, MakeRemoteLogPrintJob(none, PrintText)), LogPrintResult::kNothingToPrint);

  // A job that cannot start is reported.
  auto broken = PdfPrinter(dir.filePath(QStringLiteral("no/such/folder/x.pdf")));
  EXPECT_EQ(PrintLogJob(broken.get(), MakeRemoteLogPrintJob(rows, PrintText)), LogPrintResult::kFailed);
}

TEST(OpenDefaultPrinter, NoneWhereTheSystemHasNoPrinter) {
  if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this machine has a default printer";
  EXPECT_EQ(OpenDefaultPrinter(), nullptr);
}

}  // namespace
}  // namespace vidarc
