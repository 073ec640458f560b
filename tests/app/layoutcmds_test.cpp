// S-Save and S-Load over a stand-in main window: when they work, what they
// store, which record they bring back and what the display window, the
// recorder request and the buttons show afterwards; and the two dialogs
// they run (name prompt, layout list).
#include "app/layoutcmds.h"
#include "app/maindisplay.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "app/mainlayout.h"
#include "app/screenposlistdlg.h"
#include "fakes/barecore.h"
#include "fakes/owners.h"
#include "media/display/screenwndcore.h"
#include "pump.h"
#include "ui/textprompt.h"
#include "util/text.h"

namespace vidarc {
namespace {

namespace fs = std::filesystem;

// Tests for the commands that save the live display's pane arrangement to a layout file and load
// it back, and for the two dialogs those commands run. FakeHost implements IScreenLayoutHost over
// a fake display and counts every prompt, list, mask request, button look, audio call and repaint.
// The LayoutCommands fixture gives each test a fresh temporary data folder with the display in
// live mode. Its helpers seed the file, read the file back as records or as raw bytes, and compare
// what the display shows against a record. The dialog tests drive the real modal dialogs through
// WhenModal, which acts on them while their event loop runs.
const int kOrder[16] = {3, 12, 5, 0, 9, 14, 7, 10, 1, 2, 4, 6, 8, 11, 13, 15};

// Builds a record with the given name, layout code and page, copying all 16 entries of order into
// paneOrder.
ScreenLayoutRecord Rec(const std::string& name, int code, int page, const int* order = kOrder) {
  ScreenLayoutRecord r;
  SetScreenLayoutName(r, name);
  r.layout = code;
  r.page = page;
  for (int i = 0; i < 16; ++i) r.paneOrder[i] = order[i];
  return r;
}

class FakeHost : public IScreenLayoutHost {
 public:
  fakes::ScreenOwner owner;
  fakes::BareCore display{owner};
  // The commands reach the fake display only through this view; LayoutDisplay hands it out or
  // returns null.
  CMainDisplayView view{display};  // the commands' view of it
  std::string folder;
  int dateFormat = 0;
  bool hasDisplay = true;
  // The prompt's answer: an empty string means OK with nothing typed, and nullopt means Cancel.
  std::optional<std::string> typed;  // what the prompt answers (nothing: Cancel)
  int prompts = 0;
  // Stands in for the layout list; when it is unset the list behaves as if cancelled.
  std::function<std::optional<std::string>(CScreenLayoutFile&, std::vector<ScreenLayoutRecord>&)> choose;
  int lists = 0;
  // Each entry is the display's shown mask read at the moment of the call, so the test checks the
  // channels requested rather than just the call count.
  std::vector<uint16_t> sentMasks;  // the shown mask at each SendViewMask
  // Maps button id to look as an int; a later call for the same id overwrites the earlier look.
  std::map<int, int> looks;
  std::vector<bool> audioCalls;
  int repaints = 0;

  IMainDisplay* LayoutDisplay() override { return hasDisplay ? &view : nullptr; }
  // The fake display's mode stands for the window's state.
  bool ShowsLive() const override { return display.m_nDisplayMode == kDisplayLive; }
  std::string LayoutDataFolder() const override { return folder; }
  int LayoutDateFormat() const override { return dateFormat; }
  std::optional<std::string> AskLayoutName() override {
    ++prompts;
    return typed;
  }
  std::optional<std::string> ChooseLayout(CScreenLayoutFile& file, std::vector<ScreenLayoutRecord>& table) override {
    ++lists;
    return choose ? choose(file, table) : std::nullopt;
  }
  void SendViewMask() override { sentMasks.push_back(display.Layout().GetShownMask()); }
  void SetButtonLook(int id, ButtonLook look) override { looks[id] = int(look); }
  void ChooseAudioChannel(bool force) override { audioCalls.push_back(force); }
  void RepaintDisplay() override { ++repaints; }

  // Lit buttons among the split and channel buttons.
  std::vector<int> Lit() const {
    // Iterates the std::map, so the ids come out in ascending order; the expected vectors below
    // rely on that order.
    std::vector<int> lit;
    for (const auto& [id, look] : looks)
      if (look == 1) lit.push_back(id);
    return lit;
  }
};

class LayoutCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    // The folder is a data subfolder inside the temporary directory, so a command that stores
    // nothing leaves no file behind.
    host.folder = TextToBytes(m_dir.path()) + "/data";
    // The commands act only in live mode, so tests start there; OnlyDuringLiveVideo switches it
    // off.
    host.display.m_nDisplayMode = kDisplayLive;
  }
  // Opens a fresh file object on each call, so every read sees what is on disk right now.
  CScreenLayoutFile File() { return CScreenLayoutFile(host.folder); }
  std::vector<ScreenLayoutRecord> Table() {
    std::vector<ScreenLayoutRecord> t;
    File().Read(t);
    return t;
  }
  std::vector<uint8_t> Bytes() {
    std::ifstream in(File().Path(), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  // A file whose records carry the given times (in slot order).
  void Seed(const std::vector<std::pair<ScreenLayoutRecord, uint32_t>>& recs) {
    for (const auto& [r, t] : recs) File().Store(r, t, "");
  }
  // Compares layout code, page and all 16 pane channels of the display with the record.
  void ExpectShows(const ScreenLayoutRecord& r) {
    int code = -1;
    host.display.Layout().GetLayout(&code, nullptr);
    EXPECT_EQ(code, r.layout);
    EXPECT_EQ(host.display.Layout().GetLayoutPage(), r.page);
    for (int p = 0; p < 16; ++p)
      EXPECT_EQ(host.display.Layout().PaneOrder().GetPaneChannel(p), r.paneOrder[p]) << "pane " << p;
  }

  QTemporaryDir m_dir;
  FakeHost host;
};

TEST_F(LayoutCommands, OnlyDuringLiveVideo) {
  Seed({{Rec("gate", 5, 0), 100}});
  const auto before = Bytes();
  // In each non-live mode, save, load from the list and the restore at live start must all do
  // nothing: no prompt, no list, no mask, no button looks, and the same file bytes.
  for (DisplayMode mode : {kDisplayIdle, kDisplayRemotePlay, kDisplayLocalPlay}) {
    SCOPED_TRACE(mode);
    host.display.m_nDisplayMode = mode;
    host.typed = "other";
    SaveScreenLayout(host);
    LoadScreenLayout(host, false);
    LoadScreenLayout(host, true);
    EXPECT_EQ(host.prompts, 0);
    EXPECT_EQ(host.lists, 0);
    EXPECT_TRUE(host.sentMasks.empty());
    EXPECT_TRUE(host.looks.empty());
    EXPECT_EQ(Bytes(), before);
  }
  // With no display window the commands ask for nothing and send nothing.
  host.hasDisplay = false;
  SaveScreenLayout(host);
  LoadScreenLayout(host, true);
  EXPECT_EQ(host.prompts, 0);
  EXPECT_TRUE(host.sentMasks.empty());
}

TEST_F(LayoutCommands, SaveStoresTheArrangementUnderTheTypedName) {
  host.display.Layout().PaneOrder().SetPaneOrder(kOrder);
  // Layout code 5 on page 1, so the saved record's fields can be told apart from their defaults.
  host.display.Layout().SetLayoutPage(5, 1);
  host.typed = "Gate";
  SaveScreenLayout(host);
  EXPECT_EQ(host.prompts, 1);
  const auto t = Table();
  ASSERT_EQ(ScreenLayoutName(t[0]), "Gate");
  EXPECT_EQ(t[0].layout, 5);
  EXPECT_EQ(t[0].page, 1);
  for (int p = 0; p < 16; ++p) EXPECT_EQ(t[0].paneOrder[p], kOrder[p]);
  // A name starting with a zero byte marks slot 1 as empty, so the save wrote exactly one record.
  EXPECT_EQ(t[1].name[0], 0);
  // Saving does not touch the display or ask the recorder for anything.
  EXPECT_TRUE(host.sentMasks.empty());
  EXPECT_TRUE(host.looks.empty());
}

TEST_F(LayoutCommands, ACancelledPromptStoresNothing) {
  host.typed = std::nullopt;
  SaveScreenLayout(host);
  EXPECT_EQ(host.prompts, 1);
  EXPECT_FALSE(fs::exists(File().Path()));
  // Nor does it evict anything from a full file.
  std::vector<std::pair<ScreenLayoutRecord, uint32_t>> full;
  // Fills the file with 100 records at increasing times; a save would have to evict the oldest,
  // which a cancel must not do.
  for (int i = 0; i < 100; ++i) full.push_back({Rec("n" + std::to_string(i), 14, 0), 100 + uint32_t(i)});
  Seed(full);
  const auto before = Bytes();
  SaveScreenLayout(host);
  EXPECT_EQ(Bytes(), before);
}

TEST_F(LayoutCommands, AnEmptyNameBecomesTheDateAndTime) {
  struct Case {
    int format;
    const char* pattern;
  };
  // Format 0 puts the four-digit year first and format 1 puts it last; both add the time as
  // hh:mm:ss.
  const Case cases[] = {{0, R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$)"}, {1, R"(^\d{2}-\d{2}-\d{4} \d{2}:\d{2}:\d{2}$)"}};
  for (const Case& c : cases) {
    host.dateFormat = c.format;
    host.typed = "";
    SaveScreenLayout(host);
    const auto t = Table();
    EXPECT_TRUE(QRegularExpression(c.pattern).match(BytesToText(ScreenLayoutName(t[0]))).hasMatch())
        << ScreenLayoutName(t[0]);
    // Deleting the file makes each case start empty, so t[0] is that case's own save.
    fs::remove(File().Path());
  }
}

TEST_F(LayoutCommands, TheRestoreAtLiveStartTakesTheMostRecentUsableLayout) {
  Seed({{Rec("old", 14, 0), 100}, {Rec("gate", 5, 0), 200}});
  // A newer record the display cannot take (written by hand) is passed over.
  {
    // Writes a record with layout code 40 and time 300 by hand into slot 2, the slot after the two
    // seeded ones, then overwrites the 8-byte header as well.
    std::fstream f(File().Path(), std::ios::in | std::ios::out | std::ios::binary);
    ScreenLayoutRecord bad = Rec("bad", 40, 0);
    bad.time = 300;
    uint8_t b[340];
    EncodeScreenLayout(bad, b);
    f.seekp(8 + 2 * 340);
    f.write(reinterpret_cast<const char*>(b), 340);
    uint8_t header[8] = {0, 0, 0, 0, 3, 0, 0, 0};
    f.seekp(0);
    f.write(reinterpret_cast<const char*>(header), 8);
  }
  host.display.Layout().SetAvailableMask(0, true);
  LoadScreenLayout(host, true);
  EXPECT_EQ(host.lists, 0);
  const ScreenLayoutRecord want = Rec("gate", 5, 0);
  ExpectShows(want);
  // The restore leaves the signal mask at zero and page hold off.
  EXPECT_EQ(host.display.Layout().m_wSignalMask.load(), 0);
  EXPECT_FALSE(host.display.Layout().m_bHoldPage.load());
  // The recorder is asked for exactly the eight channels of the first page.
  uint16_t mask = 0;
  // The first page of eight panes holds channels 3, 12, 5, 0, 9, 14, 7 and 10, so the expected
  // mask is bits 0, 3, 5, 7, 9, 10, 12 and 14, which is 22185.
  for (int p = 0; p < 8; ++p) mask |= uint16_t(1u << kOrder[p]);
  EXPECT_EQ(host.sentMasks, std::vector<uint16_t>{mask});
  // Eight panes: split button 324 alone is lit.
  EXPECT_EQ(host.Lit(), std::vector<int>{324});
  // Every split button gets a look, even the ones left unlit.
  for (int id = IDC_SPLIT_FIRST; id <= IDC_SPLIT_LAST; ++id) EXPECT_EQ(host.looks.count(id), 1u) << id;
  for (int c = 0; c < 16; ++c) EXPECT_EQ(host.looks.at(IDC_CHANNEL_FIRST + c), 0);
  // The audio channel is chosen once, with force set, and the display is repainted once.
  EXPECT_EQ(host.audioCalls, std::vector<bool>{true});
  EXPECT_EQ(host.repaints, 1);
  // Used now, so it stays the most recent.
  const auto t = Table();
  EXPECT_EQ(ScreenLayoutName(t[0]), "gate");
  // Its new time is greater than the hand-written 300, so it now sorts ahead of every other
  // record.
  EXPECT_GT(t[0].time, 300u);
}

TEST_F(LayoutCommands, OnePaneLightsItsChannel) {
  Seed({{Rec("single", 0, 4), 100}});
  LoadScreenLayout(host, true);
  // Layout code 0 on page 4 shows one pane, the channel at order position 4, which is 9, so the
  // mask is 1 << 9 = 512.
  EXPECT_EQ(host.display.Layout().GetShownMask(), 1u << kOrder[4]);
  // The channel button comes before 320 only because Lit returns ids in ascending order.
  EXPECT_EQ(host.Lit(), (std::vector<int>{IDC_CHANNEL_FIRST + kOrder[4], 320}));
}

TEST_F(LayoutCommands, NoLayoutsNoRestore) {
  // With no layout file the restore changes nothing, not even the repaint count.
  LoadScreenLayout(host, true);
  EXPECT_TRUE(host.sentMasks.empty());
  EXPECT_TRUE(host.looks.empty());
  EXPECT_EQ(host.repaints, 0);
}

TEST_F(LayoutCommands, TheListsChoiceIsFoundAgainByName) {
  const int order2[16] = {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
  // B and C share time 2, and D is newest at 3; B gets a reversed order so that a wrongly picked
  // record shows up in ExpectShows.
  Seed({{Rec("A", 1, 0), 1}, {Rec("B", 13, 0, order2), 2}, {Rec("C", 2, 0), 2}, {Rec("D", 6, 0), 3}});
  host.choose = [&](CScreenLayoutFile& file, std::vector<ScreenLayoutRecord>& table) -> std::optional<std::string> {
    // The list shows D, C, B, A; the operator picks row 2 (B) while another
    // copy of the program saves a layout, so that B is no longer row 2.
    EXPECT_EQ(ScreenLayoutName(table[2]), "B");
    // E is stored with time 50, newer than every seeded record, so every row shifts down by one
    // before the choice is returned.
    file.Store(Rec("E", 3, 0), 50, "");
    return ScreenLayoutName(table[2]);
  };
  LoadScreenLayout(host, false);
  EXPECT_EQ(host.lists, 1);
  ExpectShows(Rec("B", 13, 0, order2));
  // Using B makes it the most recent record, so it moves to slot 0 ahead of E.
  EXPECT_EQ(ScreenLayoutName(Table()[0]), "B");
}

TEST_F(LayoutCommands, CancelOrAVanishedChoiceAppliesNothing) {
  Seed({{Rec("A", 1, 0), 1}, {Rec("B", 5, 0), 2}});
  // First load: the list returns nothing, as on Cancel.
  host.choose = [](CScreenLayoutFile&, std::vector<ScreenLayoutRecord>&) { return std::nullopt; };
  LoadScreenLayout(host, false);
  host.choose = [](CScreenLayoutFile& file, std::vector<ScreenLayoutRecord>& table) -> std::optional<std::string> {
    // Deleted from the file behind the list's back.
    std::vector<ScreenLayoutRecord> rest(table.begin() + 1, table.end());
    rest.push_back({});
    file.Rewrite(rest);
    return ScreenLayoutName(table[0]);
  };
  LoadScreenLayout(host, false);
  EXPECT_EQ(host.lists, 2);
  EXPECT_TRUE(host.sentMasks.empty());
  EXPECT_TRUE(host.looks.empty());
  int code = -1;
  host.display.Layout().GetLayout(&code, nullptr);
  // Nothing was applied, so the display keeps its starting layout code 14.
  EXPECT_EQ(code, 14);
}

// ---- The dialogs ----

// Acts on the next modal dialog of type T once it is up.
template <class T>
void WhenModal(std::function<void(T*)> act) {
  // The dialog's exec blocks the test, so a 10 ms timer started beforehand polls for the active
  // modal widget from inside that event loop.
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
      // Stopping and deleting the timer before act runs means act fires once, for the first
      // matching dialog only.
      timer->stop();
      timer->deleteLater();
      act(d);
    }
  });
  timer->start();
}

TEST(LayoutNamePrompt, OkTakesTheTextCancelAndEscapeTakeNothing) {
  WhenModal<CTextPromptDlg>([](CTextPromptDlg* d) {
    d->m_edit.setText("Front door");
    d->m_btnOK.click();
  });
  // Each WhenModal is armed before its Run call, since that call does not return until the dialog
  // closes.
  EXPECT_EQ(RunLayoutNamePrompt(nullptr, 255), std::optional<std::string>("Front door"));
  // OK with an untouched edit gives an empty string rather than nullopt; the commands turn that
  // into the date and time.
  WhenModal<CTextPromptDlg>([](CTextPromptDlg* d) { d->m_btnOK.click(); });
  EXPECT_EQ(RunLayoutNamePrompt(nullptr, 255), std::optional<std::string>(""));
  WhenModal<CTextPromptDlg>([](CTextPromptDlg* d) {
    d->m_edit.setText("typed");
    d->m_btnCancel.click();
  });
  EXPECT_EQ(RunLayoutNamePrompt(nullptr, 255), std::nullopt);
  WhenModal<CTextPromptDlg>([](CTextPromptDlg* d) {
    d->m_edit.setText("typed");
    // Escape is sent to the edit field, so it must close the dialog with nothing even while the
    // text has focus.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&d->m_edit, &esc);
  });
  EXPECT_EQ(RunLayoutNamePrompt(nullptr, 255), std::nullopt);
}

class LayoutList : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    // The list tests use the temporary directory itself as the data folder.
    file = std::make_unique<CScreenLayoutFile>(TextToBytes(m_dir.path()));
  }
  void Seed(int n) {
    // Names L0, L1 and L2 get rising times, so the list shows them newest first: L2, L1, L0.
    for (int i = 0; i < n; ++i) file->Store(Rec("L" + std::to_string(i), 14, 0), 100 + uint32_t(i), "");
    // The table passed to the dialog is read once here, after all stores.
    file->Read(table);
  }
  QStringList Rows(CScreenPosListDlg& d) {
    QStringList r;
    for (int i = 0; i < d.m_list.GetItemCount(); ++i) r << d.m_list.GetItemText(i, 0);
    return r;
  }
  void Select(CScreenPosListDlg& d, int row) {
    // Sets both the selected and the focused state, which is what moves m_nSelected and enables
    // the buttons.
    d.m_list.SetItemState(row, CSkinListCtrl::LVIS_SELECTED | CSkinListCtrl::LVIS_FOCUSED,
                          CSkinListCtrl::LVIS_SELECTED | CSkinListCtrl::LVIS_FOCUSED);
  }
  QTemporaryDir m_dir;
  std::unique_ptr<CScreenLayoutFile> file;
  std::vector<ScreenLayoutRecord> table;
};

TEST_F(LayoutList, RowsAndButtons) {
  Seed(3);
  CScreenPosListDlg d(nullptr, 255, &table, file.get());
  // Pins the dialog size and the pixel positions of the list and its three buttons.
  EXPECT_EQ(d.size(), QSize(433, 457));
  EXPECT_EQ(d.m_list.geometry(), QRect(10, 12, 414, 403));
  EXPECT_EQ(d.m_btnOK.geometry(), QRect(228, 424, 100, 27));
  EXPECT_EQ(d.m_btnCancel.geometry(), QRect(327, 424, 100, 27));
  EXPECT_EQ(d.m_btnDelete.geometry(), QRect(13, 424, 100, 27));
  EXPECT_EQ(Rows(d), (QStringList{"L2", "L1", "L0"}));
  // OK and Delete start disabled because no row is selected.
  EXPECT_FALSE(d.m_btnOK.isEnabled());
  EXPECT_FALSE(d.m_btnDelete.isEnabled());
  Select(d, 1);
  EXPECT_EQ(d.m_nSelected, 1);
  EXPECT_TRUE(d.m_btnOK.isEnabled());
  EXPECT_TRUE(d.m_btnDelete.isEnabled());
  // When the environment variable is set, a picture of the dialog is saved for inspection;
  // otherwise this step is skipped.
  if (const QByteArray dir = qgetenv("VIDARC_SCREENSHOT_DIR"); !dir.isEmpty()) {
    QDir().mkpath(QString::fromLocal8Bit(dir));
    d.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath("layout-list.png"));
  }
}

TEST_F(LayoutList, DeleteRewritesTheFileAndMovesTheSelection) {
  Seed(3);
  CScreenPosListDlg d(nullptr, 255, &table, file.get());
  Select(d, 1);
  d.m_btnDelete.click();
  EXPECT_EQ(Rows(d), (QStringList{"L2", "L0"}));
  // After a middle row is deleted, the selection stays at index 1, which now holds the row that
  // moved up.
  EXPECT_EQ(d.m_nSelected, 1) << "the row that moved up";
  EXPECT_TRUE(d.m_list.GetItemState(1, CSkinListCtrl::LVIS_SELECTED));
  std::vector<ScreenLayoutRecord> t;
  EXPECT_EQ(file->Read(t), 2);
  EXPECT_EQ(ScreenLayoutName(t[0]), "L2");
  EXPECT_EQ(ScreenLayoutName(t[1]), "L0");
  // After the last row is deleted the selection moves up to the new last row, and OK stays
  // enabled.
  d.m_btnDelete.click();  // the last row: the one above is selected
  EXPECT_EQ(Rows(d), (QStringList{"L2"}));
  EXPECT_EQ(d.m_nSelected, 0);
  EXPECT_TRUE(d.m_btnOK.isEnabled());
  // Deleting the only row leaves no selection, so OK and Delete turn off again.
  d.m_btnDelete.click();  // the only row
  EXPECT_EQ(d.m_list.GetItemCount(), 0);
  EXPECT_EQ(d.m_nSelected, -1);
  EXPECT_FALSE(d.m_btnOK.isEnabled());
  EXPECT_FALSE(d.m_btnDelete.isEnabled());
  EXPECT_EQ(file->Read(t), 0);
  // The header {0, 0} and an empty record at slot 0; the file keeps its length.
  std::ifstream in(file->Path(), std::ios::binary);
  std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  // Three 340-byte slots remain after all deletions, so deleting rewrites slots in place without
  // shrinking the file.
  ASSERT_EQ(bytes.size(), 8u + 3 * 340);
  EXPECT_TRUE(std::all_of(bytes.begin(), bytes.begin() + 8 + 340, [](uint8_t b) { return b == 0; }));
}

TEST_F(LayoutList, OkGivesTheChosenNameCancelAndEscapeNothing) {
  Seed(3);
  WhenModal<CScreenPosListDlg>([this](CScreenPosListDlg* d) {
    // Row 2 is the oldest, L0, because rows are listed newest first.
    Select(*d, 2);
    d->m_btnOK.click();
  });
  EXPECT_EQ(RunLayoutList(nullptr, *file, table), std::optional<std::string>("L0"));
  WhenModal<CScreenPosListDlg>([this](CScreenPosListDlg* d) {
    Select(*d, 2);
    d->m_btnCancel.click();
  });
  EXPECT_EQ(RunLayoutList(nullptr, *file, table), std::nullopt);
  WhenModal<CScreenPosListDlg>([this](CScreenPosListDlg* d) {
    Select(*d, 0);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape goes to the dialog itself this time, with row 0 selected, and must still return
    // nothing.
    QApplication::sendEvent(d, &esc);
  });
  EXPECT_EQ(RunLayoutList(nullptr, *file, table), std::nullopt);
}

}  // namespace
}  // namespace vidarc
