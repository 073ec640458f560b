// The local search window's bookmark, log, information and copy panels over
// a host of the test's own: what they list, what their buttons do to the
// files, what they ask of the host, and the local log's printout (checked
// with poppler's pdfinfo and pdftotext).
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

#include "toolrun.h"
#include "app/bookmarkdlg.h"
#include "app/localbackupdlg.h"
#include "app/locallog.h"
#include "app/locallogdlg.h"
#include "app/locallogview.h"
#include "platform/library.h"
#include "platform/msgids.h"
#include "ui/statusbox.h"
#include "recordings/usbbackup.h"
#include "ui/respack.h"
#include "ui/skinbutton.h"
#include "ui/skinedit.h"
#include "ui/skinlist.h"
#include "util/bytes.h"
#include "util/text.h"

namespace vidarc {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Reads the whole file as bytes; a missing or unreadable file yields an empty vector, so a size
// check on it fails rather than throws.
Bytes Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Host that answers from its public fields and records each request (plays, reports, copies) in
// order, so a test sets the fields before building a panel and inspects the vectors afterwards.
class FakeHost : public ILocalPanelHost {
 public:
  std::string DataFolder() const override { return data; }
  std::string RecordingsFolder() const override { return data + "/Download"; }
  int DateFormat() const override { return dateFormat; }
  std::array<uint16_t, 4> FileVersion() const override { return {2, 1, 0, 35}; }
  int BookmarkPlayRow() const override { return originRow; }
  bool RemotePlayActive() const override { return remotePlay; }
  void PlayLocal(const LocalPlayAsk& ask) override { plays.push_back(ask); }
  void Report(int kind, int code) override { reports.push_back({kind, code}); }
  // Without an output file name there is no printer, which is how the no-printer case is reached;
  // otherwise the printout goes to an A4 PDF with 5 mm margins.
  std::unique_ptr<QPrinter> DefaultPrinter() override {
    if (pdf.isEmpty()) return nullptr;
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(pdf);
    p->setPageSize(QPageSize(QPageSize::A4));
    p->setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
    return p;
  }
  bool CopyRunning() const override { return copyRunning; }
  void StartCopy(BackupJob job, uint32_t totalKB) override { copies.push_back({std::move(job), totalKB}); }

  std::string data;
  int dateFormat = 0;
  // -1 means no row to return to; a row number here makes the bookmark panel open with that row
  // selected.
  int originRow = -1;
  bool remotePlay = false;
  bool copyRunning = false;
  QString pdf;
  std::vector<LocalPlayAsk> plays;
  std::vector<std::pair<int, int>> reports;
  std::vector<std::pair<BackupJob, uint32_t>> copies;
};

class Panels : public ::testing::Test {
 protected:
  // The data folder is the temporary directory, so each test starts with no bookmark or log file;
  // the Log and Download folders must exist before a panel reads or writes under them.
  void SetUp() override {
    LoadResourcePack();
    host.data = TextToBytes(m_dir.path());
    fs::create_directories(host.data + "/Log");
    fs::create_directories(host.data + "/Download");
  }
  std::string BookmarkFile() const { return CBookmarkDlg::FilePath(host.data); }
  // Writes n in-use records back to back, record i named "B<i>" with time 1236143167 + i, which
  // the list shows as "2009-03-04  05:06:07" for i = 0. A one-byte set file is created for each
  // record's path so the path exists.
  void WriteBookmarks(int n) {
    std::ofstream out(BookmarkFile(), std::ios::binary);
    for (int i = 0; i < n; ++i) {
      BookmarkRecord r;
      r.inUse = true;
      r.time = 1236143167u + uint32_t(i);
      r.name = "B" + std::to_string(i);
      r.path = host.data + "/Download/set" + std::to_string(i) + ".vid";
      const auto b = EncodeBookmark(r);
      out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
      std::ofstream(host.data + "/Download/set" + std::to_string(i) + ".vid") << "v";
    }
  }
  template <class T>
  T* Child(QWidget& w, int id) {
    for (T* c : w.findChildren<T*>())
      if (GetDlgCtrlID(c) == id) return c;
    return nullptr;
  }
  // With VIDARC_SCREENSHOT_DIR set, a picture of the panel there.
  void Shot(QWidget& w, const char* name) {
    // Only runs when VIDARC_SCREENSHOT_DIR is set, so normal runs write no images.
    if (const QByteArray dir = qgetenv("VIDARC_SCREENSHOT_DIR"); !dir.isEmpty()) {
      QDir().mkpath(QString::fromLocal8Bit(dir));
      w.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name)));
    }
  }
  // Clearing first keeps a single selected row; setting the current item is what the panel reacts
  // to as a row choice.
  void Select(CBookmarkDlg& d, int row) {
    auto* list = Child<CSkinListCtrl>(d, CBookmarkDlg::kList);
    list->clearSelection();
    list->setCurrentItem(list->topLevelItem(row));
  }
  QTemporaryDir m_dir;
  FakeHost host;
  QWidget window;
};

// The length checks imply 528 bytes a record: five records make 2640 bytes, and deleting leaves
// that length, blanking records in place rather than shortening the file.
TEST_F(Panels, BookmarkDeleteKeepsTheRowShownSelectedAndTheFileLength) {
  WriteBookmarks(5);
  CBookmarkDlg d(&window, host);
  auto* list = Child<CSkinListCtrl>(d, CBookmarkDlg::kList);
  ASSERT_EQ(5, list->GetItemCount());
  EXPECT_EQ("2009-03-04  05:06:07", list->GetItemText(0, 0).toStdString());
  EXPECT_EQ("B0", list->GetItemText(0, 1).toStdString());
  EXPECT_FALSE(Child<CSkinTextButton>(d, CBookmarkDlg::kDelete)->isEnabled());
  Select(d, 2);
  EXPECT_EQ(2, d.SelRow());
  EXPECT_TRUE(Child<CSkinTextButton>(d, CBookmarkDlg::kPlay)->isEnabled());
  // Deleting row 2 of five moves B3 up into row 2, and the selection stays on row 2, so it now
  // points at B3.
  d.OnDelete();
  EXPECT_EQ(2, d.SelRow());
  ASSERT_EQ(4, list->GetItemCount());
  EXPECT_EQ("B3", list->GetItemText(2, 1).toStdString());
  EXPECT_TRUE(list->GetItemState(2, CSkinListCtrl::LVIS_SELECTED)) << "the row the buttons act on is shown";
  EXPECT_EQ(2640u, Read(BookmarkFile()).size());
  // Deleting down to nothing disables the row buttons.
  for (int i = 0; i < 4; ++i) d.OnDelete();
  EXPECT_EQ(-1, d.SelRow());
  EXPECT_FALSE(Child<CSkinTextButton>(d, CBookmarkDlg::kDelete)->isEnabled());
  EXPECT_FALSE(Child<CSkinTextButton>(d, CBookmarkDlg::kEdit)->isEnabled());
  EXPECT_FALSE(Child<CSkinTextButton>(d, CBookmarkDlg::kPlay)->isEnabled());
  EXPECT_EQ(Bytes(2640, 0), Read(BookmarkFile()));
}

TEST_F(Panels, BookmarkEditSavedOrDroppedByAnotherSelection) {
  WriteBookmarks(3);
  // Date format 2 puts the day first, so record 0 reads "04-03-2009  05:06:07".
  host.dateFormat = 2;
  CBookmarkDlg d(&window, host);
  auto* list = Child<CSkinListCtrl>(d, CBookmarkDlg::kList);
  auto* edit = Child<CColorEdit>(d, CBookmarkDlg::kNameEdit);
  EXPECT_EQ("04-03-2009  05:06:07", list->GetItemText(0, 0).toStdString());
  Select(d, 1);
  d.OnEdit();
  EXPECT_TRUE(d.Editing());
  EXPECT_EQ("B1", edit->text().toStdString());
  edit->setText(QStringLiteral("dropped"));
  // Choosing another row while editing drops the edit: the list and file keep "B1".
  Select(d, 0);
  EXPECT_FALSE(d.Editing());
  EXPECT_EQ("B1", list->GetItemText(1, 1).toStdString());
  d.OnEdit();
  edit->setText(QStringLiteral("Front door"));
  Shot(d, "bookmarks.png");
  d.OnSave();
  EXPECT_FALSE(d.Editing());
  EXPECT_EQ("Front door", list->GetItemText(0, 1).toStdString());
  CBookmarkTable t;
  ASSERT_TRUE(t.Load(BookmarkFile()));
  EXPECT_EQ("Front door", t.Row(0).name);
  EXPECT_EQ("B1", t.Row(1).name);
  EXPECT_TRUE(host.reports.empty());
}

// With originRow 2 the panel opens on row 2; Play refuses while remote playback runs, then asks
// for set "set2" (the file name without folder or extension) from that record's second, 1236143167
// + 2, with end 0.
TEST_F(Panels, BookmarkPlayAsksForTheSetAtItsSecond) {
  WriteBookmarks(3);
  host.originRow = 2;
  CBookmarkDlg d(&window, host);
  EXPECT_EQ(2, d.SelRow()) << "the panel comes back to the row it played";
  host.remotePlay = true;
  d.OnPlay();
  EXPECT_TRUE(host.plays.empty()) << "nothing while remote playback runs";
  host.remotePlay = false;
  d.OnPlay();
  ASSERT_EQ(1u, host.plays.size());
  EXPECT_EQ("set2", host.plays[0].setName);
  EXPECT_EQ(int32_t(1236143169), host.plays[0].start);
  EXPECT_EQ(0, host.plays[0].end);
  EXPECT_EQ(3, host.plays[0].panel);
  EXPECT_EQ(2, host.plays[0].row);
}

// Every button of the bookmark panel shows its caption, Play too, in its
// own colour over its face.
TEST_F(Panels, BookmarkButtonsShowTheirCaptions) {
  WriteBookmarks(2);
  host.originRow = 0;  // Delete, Edit and Play usable
  CBookmarkDlg d(&window, host);
  d.show();
  for (int id : {CBookmarkDlg::kDelete, CBookmarkDlg::kEdit, CBookmarkDlg::kDelAll, CBookmarkDlg::kPlay}) {
    SCOPED_TRACE(id);
    auto* b = Child<CSkinTextButton>(d, id);
    ASSERT_NE(nullptr, b);
    EXPECT_FALSE(b->Text().isEmpty());
    const QImage shown = b->grab().toImage();
    int caption = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) caption += (shown.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
    EXPECT_GT(caption, 20) << "white caption pixels";
  }
}

// Ten records make 5280 bytes; Delete All zeroes them all without shortening the file.
TEST_F(Panels, BookmarkDelAllAndAFailedSave) {
  WriteBookmarks(10);
  {
    CBookmarkDlg d(&window, host);
    d.OnDelAll();
    EXPECT_EQ(Bytes(5280, 0), Read(BookmarkFile()));
    EXPECT_EQ(0, Child<CSkinListCtrl>(d, CBookmarkDlg::kList)->GetItemCount());
  }
  // A bookmark file that cannot be written is reported as the playback bar
  // reports its own.
  fs::remove(BookmarkFile());
  // A directory in place of the bookmark file makes the write fail, which must give exactly one
  // report of (kStatusBookmarksFull, 1).
  fs::create_directories(BookmarkFile());
  CBookmarkDlg d(&window, host);
  d.OnDelAll();
  ASSERT_EQ(1u, host.reports.size());
  EXPECT_EQ(std::make_pair(int(kStatusBookmarksFull), 1), host.reports[0]);
}

// ---- Local log ----

// A log file: header (wrapped, next) and records at slots; each record's
// group and event from `kinds`, time t0 + slot.
void WriteLog(const std::string& path, uint32_t wrapped, uint32_t next, uint32_t records,
              std::function<void(LocalLogRecord&)> kind = nullptr) {
  // Header is two little-endian 32-bit words, wrapped flag then next slot, 8 bytes in all; record
  // s gets index s, the program group, event 1 and time 1236143167 + s unless `kind` changes them.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  uint8_t head[8];
  PutLE32(head, wrapped);
  PutLE32(head + 4, next);
  out.write(reinterpret_cast<const char*>(head), 8);
  for (uint32_t s = 0; s < records; ++s) {
    LocalLogRecord r;
    r.index = s;
    r.group = LOCALLOG_PROGRAM;
    r.event = 1;
    r.time = int32_t(1236143167 + s);
    if (kind) kind(r);
    uint8_t rec[kLocalLogRecordSize];
    EncodeLocalLogRecord(r, rec);
    out.write(reinterpret_cast<const char*>(rec), sizeof rec);
  }
}

// Not wrapped with next = 3: slots 0..2 hold the log, listed newest first as 0003, 0002, 0001, so
// row 0 is slot 2 at 05:06:09.
TEST_F(Panels, LocalLogListsNewestFirstWithTypeTexts) {
  const std::string path = LocalLogPath(host.data);
  WriteLog(path, 0, 3, 3, [](LocalLogRecord& r) {
    if (r.index == 1) {
      // Several group and event bits together; the row's type text is expected to come from the
      // lowest of each.
      r.group = LOCALLOG_CONNECT | LOCALLOG_SETTINGS;
      r.event = 2 | 4;
      r.text32 = "admin";
      r.text128 = "192.168.0.9";
    }
    if (r.index == 2) {
      r.group = LOCALLOG_PROGRAM;
      r.event = 2;
    }
  });
  CLocalLogDlg d(&window, host);
  auto* list = d.List();
  ASSERT_EQ(3, list->GetItemCount());
  EXPECT_EQ("0003", list->GetItemText(0, 0).toStdString());
  EXPECT_EQ("0001", list->GetItemText(2, 0).toStdString());
  EXPECT_EQ("2009-03-04 05:06:09", list->GetItemText(0, 1).toStdString());
  EXPECT_EQ(QLatin1Char(' ') + ResText(5361), list->GetItemText(0, 2)) << "program ended";
  EXPECT_EQ(QLatin1Char(' ') + ResText(6161), list->GetItemText(1, 2)) << "the lowest group and event bits";
  EXPECT_EQ("admin", list->GetItemText(1, 3).toStdString());
  EXPECT_EQ("192.168.0.9", list->GetItemText(1, 4).toStdString());
  EXPECT_EQ(QLatin1Char(' ') + ResText(5360), list->GetItemText(2, 2));
  Shot(d, "locallog.png");
}

TEST_F(Panels, LocalLogOfAWrappedRingAndDamagedFilesStaysBounded) {
  const std::string path = LocalLogPath(host.data);
  // Wrapped with next = 10: slot 9 is the newest and slot 10 the oldest, and all 2500 slots are
  // listed, numbered 2500 down to 0001.
  WriteLog(path, 1, 10, 2500);
  {
    CLocalLogDlg d(&window, host);
    ASSERT_EQ(2500, d.List()->GetItemCount());
    EXPECT_EQ("2500", d.List()->GetItemText(0, 0).toStdString());
    EXPECT_EQ(FormatLogTime(0, 1236143167 + 9), d.List()->GetItemText(0, 1)) << "slot 9 is the newest";
    EXPECT_EQ(FormatLogTime(0, 1236143167 + 10), d.List()->GetItemText(2499, 1)) << "slot 10 the oldest";
  }
  // Damaged files: each must still open and list no more than 2500 rows.
  struct {
    const char* what;
    std::function<void()> write;
  } cases[] = {
      {"size 0", [&] { std::ofstream(path, std::ios::trunc); }},
      {"next 9999", [&] { WriteLog(path, 0, 9999, 3); }},
      {"3 MB", [&] {
         WriteLog(path, 1, 7, 2500);
         // 460008 is 8 header bytes plus 2500 × 184; padding by 3000000 - 460008 brings the file
         // to 3,000,000 bytes when records take 184 bytes.
         std::ofstream(path, std::ios::binary | std::ios::app) << std::string(3000000 - 460008, '\x5A');
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.write();
    CLocalLogDlg d(&window, host);
    EXPECT_LE(d.List()->GetItemCount(), 2500);
  }
}

// Thirty-four records fill page 1 from 0034 down to 0002 (33 rows) and leave 0001 for page 2.
TEST_F(Panels, LocalLogPrintsThirtyFourRecordsOnTwoPages) {
  WriteLog(LocalLogPath(host.data), 0, 34, 34);
  host.pdf = QString::fromStdString(host.data + "/log.pdf");
  CLocalLogDlg d(&window, host);
  ASSERT_EQ(LogPrintResult::kPrinted, d.OnPrint());
  EXPECT_TRUE(host.reports.empty());
  // Needs poppler's pdfinfo and pdftotext on the path; their output is read as text.
  const QString info = testutil::ToolText(QStringLiteral("pdfinfo"), {host.pdf});
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b")))) << info.toStdString();
  const QString page1 = testutil::ToolText(
      QStringLiteral("pdftotext"),
      {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), host.pdf, QStringLiteral("-")});
  const QString page2 = testutil::ToolText(
      QStringLiteral("pdftotext"),
      {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2"), host.pdf, QStringLiteral("-")});
  // pdftotext joins the footer's narrow gaps.
  EXPECT_TRUE(QString(page1).remove(QLatin1Char(' ')).contains(QStringLiteral("-1/2-"))) << page1.toStdString();
  EXPECT_TRUE(QString(page2).remove(QLatin1Char(' ')).contains(QStringLiteral("-2/2-"))) << page2.toStdString();
  EXPECT_TRUE(page1.contains(QStringLiteral("0034")));
  EXPECT_TRUE(page1.contains(QStringLiteral("0002")));
  EXPECT_FALSE(page1.contains(QStringLiteral("0001")));
  EXPECT_TRUE(page2.contains(QStringLiteral("0001")));
  // Only the first word of the type text is looked for, as a longer text may be broken across
  // lines in the printout.
  EXPECT_TRUE(page1.contains(ResText(5360).section(QLatin1Char(' '), 0, 0)));
  EXPECT_TRUE(page1.contains(ResText(kLocalLogTitleText))) << "the title";
}

// With no log file there is nothing to print: no PDF is made and nothing is reported.
TEST_F(Panels, LocalLogPrintWithoutRowsOrPrinter) {
  host.pdf = QString::fromStdString(host.data + "/empty.pdf");
  {
    CLocalLogDlg d(&window, host);
    EXPECT_EQ(LogPrintResult::kNothingToPrint, d.OnPrint());
    EXPECT_FALSE(fs::exists(host.data + "/empty.pdf"));
    EXPECT_TRUE(host.reports.empty());
  }
  WriteLog(LocalLogPath(host.data), 0, 1, 1);
  // With one record but no printer, printing fails and gives one report of (kStatusPrintFailed,
  // 0).
  host.pdf.clear();
  CLocalLogDlg d(&window, host);
  EXPECT_EQ(LogPrintResult::kNoPrinter, d.OnPrint());
  EXPECT_EQ((std::vector<std::pair<int, int>>{{kStatusPrintFailed, 0}}), host.reports);
}

// A single row whose value is the host's file version, dotted, after a leading space.
TEST_F(Panels, InfoShowsTheVersion) {
  CLocalInfoDlg d(&window, host);
  ASSERT_EQ(1, d.List()->GetItemCount());
  EXPECT_EQ(ResText(5410), d.List()->GetItemText(0, 0));
  EXPECT_EQ(" 2.1.0.35", d.List()->GetItemText(0, 1).toStdString());
  Shot(d, "info.png");
}

}  // namespace
}  // namespace vidarc
