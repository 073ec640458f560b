// One Save press end to end below the windows: savers per channel in their
// savers, the once-a-second disposal, the names they write, the box for what
// failed, and the name prompt.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include "media/snapshot/snapshotprompt.h"
#include "media/snapshot/snapshotsaver.h"
#include "picturetools.h"
#include "platform/msgids.h"
#include "pump.h"
#include "ui/respack.h"
#include "ui/textprompt.h"
#include "ui/uitest.h"

namespace vidarc {
namespace {

using testutil::Pump;

// Four 352 x 288 RGB pictures for channels 0, 1, 4 and 5, captioned one second apart by channel
// number. The savers must write them as channels 1, 2, 5 and 6 counted from 1.
std::vector<ChannelSnapshot> FourChannels() {
  std::vector<ChannelSnapshot> pictures;
  for (int c : {0, 1, 4, 5}) {
    ChannelSnapshot s;
    s.channel = c;
    s.picture.form = SnapshotPicture::Form::kRgb;
    s.picture.width = 352;
    s.picture.height = 288;
    s.picture.rgb = test::KnownPicture(352, 288);
    s.picture.caption = SnapshotCaption(1242201600 + c, 0);
    pictures.push_back(std::move(s));
  }
  return pictures;
}

// Runs the disposal timer's work until every slot is empty; what failed
// comes only with the last disposal, all at once.
SnapshotDisposal DisposeUntilEmpty(CSnapshotSlots& savers) {
  // last keeps the final disposal, the only one whose failed list the tests read. The lambda
  // returns allEmpty to end the pumping.
  SnapshotDisposal last;
  EXPECT_TRUE(Pump([&] {
    last = savers.DisposeFinished();
    if (!last.allEmpty) {
      EXPECT_TRUE(last.failed.empty());
    }
    return last.allEmpty;
  }));
  return last;
}

// Only plain files, sorted by name, so they compare directly with lists given in channel order.
QStringList Files(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

TEST(SnapshotSavers, FourChannelsWithoutANameAreNamedByTheTime) {
  QTemporaryDir dir;
  // The folder does not exist yet, so this test also shows that the savers create it.
  const QString saved = dir.filePath("Saved");  // made by the savers
  CSnapshotSlots savers;
  // All four pictures start a saver, and each 352 x 288 picture comes out as an 800 x 600 JPEG.
  EXPECT_EQ(StartSnapshotSavers(&savers, FourChannels(), kSnapshotJpeg, "", saved.toStdString()), 4);
  EXPECT_FALSE(savers.AllEmpty());
  EXPECT_TRUE(DisposeUntilEmpty(savers).failed.empty());
  const QStringList files = Files(saved);
  ASSERT_EQ(files.size(), 4) << files.join(' ').toStdString();
  const QRegularExpression timeName("^\\d{14}_00(01|02|05|06)\\.jpg$");
  for (const QString& f : files) {
    EXPECT_TRUE(timeName.match(f).hasMatch()) << f.toStdString();
    QByteArray info;
    ASSERT_EQ(test::RunTool("identify", {"-format", "%m %w %h", QDir(saved).filePath(f)}, &info), 0);
    EXPECT_EQ(info.toStdString(), "JPEG 800 600");
  }
  // The last eight characters show one file per channel: channels 0, 1, 4 and 5 end in 0001, 0002,
  // 0005 and 0006.
  EXPECT_EQ(QStringList({files[0].right(8), files[1].right(8), files[2].right(8), files[3].right(8)}),
            QStringList({"0001.jpg", "0002.jpg", "0005.jpg", "0006.jpg"}));
}

TEST(SnapshotSavers, ANamedSnapshotOverwritesTheLastOne) {
  QTemporaryDir dir;
  CSnapshotSlots savers;
  // The second round writes the same four names into the same folder, so there are still four
  // files. Each keeps the full BMP size: 54 header bytes plus 800 x 600 x 3 pixel bytes,
  // 1,440,054.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(StartSnapshotSavers(&savers, FourChannels(), kSnapshotBmp, "gate", dir.path().toStdString()), 4);
    EXPECT_TRUE(DisposeUntilEmpty(savers).failed.empty());
    EXPECT_EQ(Files(dir.path()), QStringList({"gate_01.bmp", "gate_02.bmp", "gate_05.bmp", "gate_06.bmp"}));
    for (const QString& f : Files(dir.path())) EXPECT_EQ(QFileInfo(dir.filePath(f)).size(), 1440054);
  }
}

// There is one slot per channel from 0 to 15. Start refuses 16 and -1, and it refuses a second job
// on channel 3 until a disposal has emptied that slot.
TEST(SnapshotSavers, ASlotHoldsOneSaverUntilItIsDisposedOf) {
  QTemporaryDir dir;
  CSnapshotSlots savers;
  auto job = [&](int channel) {
    SnapshotJob j;
    j.channel = channel;
    j.picture = FourChannels().front().picture;
    j.format = kSnapshotTiff;
    j.name = "slot";
    j.folder = dir.path().toStdString();
    return j;
  };
  EXPECT_FALSE(savers.Start(job(16)));
  EXPECT_FALSE(savers.Start(job(-1)));
  EXPECT_TRUE(savers.Start(job(3)));
  EXPECT_FALSE(savers.IsEmpty(3));
  EXPECT_FALSE(savers.Start(job(3)));  // busy until disposed of, done or not
  DisposeUntilEmpty(savers);
  EXPECT_TRUE(savers.IsEmpty(3));
  EXPECT_TRUE(savers.Start(job(3)));
  // WaitAll returns an empty list here, and every slot is empty after it.
  EXPECT_TRUE(savers.WaitAll().empty());
  EXPECT_TRUE(savers.AllEmpty());
  // Two jobs ran on channel 3, but only one file exists, because both used the name slot_04.tif.
  EXPECT_EQ(Files(dir.path()), QStringList({"slot_04.tif"}));
}

TEST(SnapshotSavers, FailuresComeBackFromTheDisposal) {
  QTemporaryDir dir;
  // A file where the Saved folder should be: nothing can be saved.
  QFile blocker(dir.filePath("Saved"));
  // An empty file named Saved means that folder cannot be made, so each of the four saves fails.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  CSnapshotSlots savers;
  EXPECT_EQ(StartSnapshotSavers(&savers, FourChannels(), kSnapshotJpeg, "yard", dir.filePath("Saved").toStdString()), 4);
  const SnapshotDisposal d = DisposeUntilEmpty(savers);
  // The failures arrive only with the last disposal, one per channel in channel order, each with a
  // reason.
  ASSERT_EQ(d.failed.size(), 4u);
  std::vector<std::string> names;
  for (const SnapshotOutcome& o : d.failed) {
    EXPECT_FALSE(o.saved);
    EXPECT_FALSE(o.reason.empty());
    names.push_back(o.fileName);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"yard_01.jpg", "yard_02.jpg", "yard_05.jpg", "yard_06.jpg"}));

  // The box has three lines: the heading, the failed file names joined by commas, and the first
  // failure's reason. It offers only OK.
  const auto box = PlanSnapshotFailureBox("Not saved:", d.failed);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->buttons, StatusButtons::kOk);
  ASSERT_EQ(box->lines.size(), 3u);
  EXPECT_EQ(box->lines[0], "Not saved:");
  EXPECT_EQ(box->lines[1], "yard_01.jpg, yard_02.jpg, yard_05.jpg, yard_06.jpg");
  EXPECT_EQ(box->lines[2], QString::fromStdString(d.failed[0].reason));
}

TEST(SnapshotSavers, FailureBoxNamesWhatFits) {
  std::vector<SnapshotOutcome> failed;
  // An empty failure list gives no box at all.
  EXPECT_FALSE(PlanSnapshotFailureBox("x", failed));
  for (int c = 0; c < 16; ++c) {
    SnapshotOutcome o;
    o.channel = c;
    o.fileName = "a_rather_long_snapshot_name_" + std::to_string(c + 1) + ".tif";
    o.reason = "No space left on device";
    failed.push_back(o);
  }
  const auto box = PlanSnapshotFailureBox("Not saved:", failed);
  ASSERT_TRUE(box);
  // Sixteen long names do not fit. The two that fit are listed, and the other 14 are counted as
  // +14.
  EXPECT_EQ(box->lines[1], "a_rather_long_snapshot_name_1.tif, a_rather_long_snapshot_name_2.tif, +14");
  EXPECT_EQ(box->lines[2], "No space left on device");
}

// The prompt answered by the operator: OK with a name, OK with nothing,
// Cancel, Escape.
TEST(SnapshotPrompt, CancelSavesNothingAndAnEmptyNameIsTimeBased) {
  // The resource pack must be loaded before the prompt and ResText can supply the snapshot name
  // caption.
  LoadResourcePack();
  struct Case {
    const char* what;
    QString typed;
    int answer;  // IDOK, IDCANCEL, or 0 for Escape
    std::optional<std::string> expected;
  } cases[] = {
      {"OK with a name", "gate", IDOK, "gate"},
      {"OK with nothing typed", "", IDOK, ""},
      {"Cancel after typing", "gate", IDCANCEL, std::nullopt},
      {"Escape", "gate", 0, std::nullopt},
      {"a long name is cut to 100", QString(120, 'n'), IDOK, std::string(100, 'n')},
  };
  for (const Case& c : cases) {
    QString caption;
    // AskSnapshotName runs the dialog modally, so the answer is queued beforehand with a zero-time
    // single shot. It runs once the modal loop is active and finds the prompt as the active modal
    // widget.
    QTimer::singleShot(0, [&] {
      auto* prompt = qobject_cast<CTextPromptDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(prompt, nullptr);
      caption = prompt->m_szPrompt;
      prompt->m_edit.setText(c.typed);
      if (c.answer == IDOK) prompt->m_btnOK.click();
      else if (c.answer == IDCANCEL) prompt->m_btnCancel.click();
      else test::KeyDown(prompt, Qt::Key_Escape);
    });
    // Cancel and Escape give no name, so nothing is saved. OK with nothing typed gives an empty
    // name, which the savers turn into time-based names. The 120 typed characters come back cut to
    // 100.
    EXPECT_EQ(AskSnapshotName(nullptr, 255), c.expected) << c.what;
    EXPECT_EQ(caption, ResText(kTextSnapshotName)) << c.what;
  }
  EXPECT_EQ(ResText(kTextSnapshotName), "File Name");
  EXPECT_FALSE(ResText(kTextSnapshotsFailed).isEmpty());
}

}  // namespace
}  // namespace vidarc
