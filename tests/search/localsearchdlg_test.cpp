// The local search window offscreen over sets from the writer, with a main
// window stand-in that records what the window asks: the first panel by mode
// and origin, the calendar's day click into the time line and back, each
// panel's Play with its request, origin and closing, the reopened window on
// the origin's panel and row, a time past a running play list, and the
// connection's rules for Play.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTreeView>
#include <chrono>
#include <filesystem>

#include "recordings/setwriter.h"
#include "search/localsearchdlg.h"
#include "search/searchpanels.h"
#include "ui/skin.h"
#include "ui/skinbutton.h"
#include "util/calendar.h"

using namespace vidarc;
using namespace rectest;

namespace {

int32_t T(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return int32_t(WallValue(y, mo - 1, d, h, mi, s));
}

class FakeOwner : public ILocalSearchOwner {
 public:
  IVideoDisplay* LocalDisplay() override { return nullptr; }
  HMODULE H264Library() const override { return nullptr; }
  std::string LocalSetsFolder() const override { return folder; }
  std::string LocalLogFile() const override { return folder + "/none.log"; }
  bool PlayerOnlyMode() const override { return player; }
  bool DownloadRunning() const override { return false; }
  int DateFormatSetting() const override { return dateFormat; }
  LocalConnectionFacts ConnectionFacts() const override { return facts; }
  LocalPlayOrigin& PlayOrigin() override { return origin; }
  void ClearPlayList() override { ClearPlayOrigin(&origin); }
  void StopLocalPlay(bool) override {
    ++stops;
    running.FreePlayList();
    playing = false;
  }
  const CPlayList* RunningPlayList() const override { return playing ? &running : nullptr; }
  DisplayEventList& DisplayEvents() override { return events; }
  bool OpenRecording(const RecordingEntry& e) override {
    opened.push_back(e);
    playing = BuildPlayList(folder, e, &running);
    if (!playing) statuses.push_back({kStatusNoData, 0});
    return playing;
  }
  void ShowLocalStatus(int kind, int code) override { statuses.push_back({kind, code}); }
  QWidget* MakeToolPanel(int, QWidget*, std::function<void()>) override { return nullptr; }

  std::string folder;
  bool player = false;
  int dateFormat = 0;
  LocalConnectionFacts facts;
  LocalPlayOrigin origin;
  DisplayEventList events;
  CPlayList running;
  bool playing = false;
  int stops = 0;
  std::vector<RecordingEntry> opened;
  std::vector<std::pair<int, int>> statuses;
};

bool Until(const std::function<bool()>& cond, int ms = 20000) {
  QElapsedTimer t;
  t.start();
  while (!cond()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

void Shot(QWidget& w, const char* name) {
  if (const char* dir = std::getenv("VIDARC_SCREENSHOT_DIR")) w.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
}

class LocalSearchWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    owner.folder = dir.path();
    // Two sets on 2021-03-04: "day" with an alarm, a motion and a plain
    // segment on channels 1-2; "later" on 2021-03-05.
    WriteSet(dir.path(), "day",
             {{T(2021, 3, 4, 10), T(2021, 3, 4, 10, 0, 5), 0x3, 1, 0},
              {T(2021, 3, 4, 11), T(2021, 3, 4, 11, 0, 5), 0x3, 2, 0x1},
              {T(2021, 3, 4, 12), T(2021, 3, 4, 12, 0, 5), 0x3, 0, 0}});
    WriteSet(dir.path(), "later", {{T(2021, 3, 5, 9), T(2021, 3, 5, 9, 0, 5), 0x1, 1, 0}});
  }
  // The window as it opens, its first panel showing what the sets hold once
  // they are read (off the window's thread).
  std::unique_ptr<CLocalSearchDlg> Open(uint8_t bookmark = 0) {
    auto w = std::make_unique<CLocalSearchDlg>(&owner, 255);
    w->m_byBookmarkMode = bookmark;
    w->OnInitDialog();
    w->show();
    EXPECT_TRUE(Until([&] { return !w->ReadingSets(); }));
    return w;
  }
  // A strip button pressed, and its panel's sets read.
  static void Press(CLocalSearchDlg& w, int row) {
    w.Strip()->Press(row);
    EXPECT_TRUE(Until([&] { return !w.ReadingSets(); }));
  }
  TempDir dir;
  FakeOwner owner;
};

TEST_F(LocalSearchWindow, OpensTheFirstPanelByModeAndOrigin) {
  struct Case {
    bool player;
    uint8_t bookmark;
    uint8_t active, panel;
    int want;
  };
  const Case cases[] = {
      {false, 0, 0, 0, kLocalDateTime},        {false, 0, 1, kPlayPanelEvent, kLocalEvent},
      {false, 0, 1, kPlayPanelBookmark, kLocalBookmark}, {false, 0, 1, kPlayPanelFileList, kLocalFileList},
      {true, 0, 0, 0, kLocalCalendar},         {false, 1, 1, kPlayPanelFileList, kLocalBookmark},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.player << " " << int(c.bookmark) << " " << int(c.panel));
    owner.player = c.player;
    owner.origin.active = c.active;
    owner.origin.panel = c.panel;
    auto w = Open(c.bookmark);
    EXPECT_EQ(w->PanelTemplateShown(), c.want);
    if (c.bookmark) {
      // Only the bookmark panel can be used.
      for (LocalTab t : {LocalTab::kLog, LocalTab::kInfo, LocalTab::kBackup})
        EXPECT_FALSE(w->TabButton(t)->IsButtonEnabled());
      w->Strip()->Press(0);
      EXPECT_EQ(w->PanelTemplateShown(), kLocalBookmark);
    }
    if (c.player) {
      EXPECT_FALSE(w->TabButton(LocalTab::kLog)->isVisibleTo(w.get()));
      EXPECT_FALSE(w->Strip()->Button(3)->isVisibleTo(w.get()));
      EXPECT_EQ(w->Strip()->Button(4)->geometry().y(), 121);
    }
  }
  // The other tabs open their slots and forget the play list's origin.
  owner.player = false;
  owner.origin.active = 1;
  owner.origin.panel = kPlayPanelEvent;
  owner.events.on = true;
  auto w = Open();
  w->OnTab(LocalTab::kBackup);
  EXPECT_EQ(w->PanelTemplateShown(), kLocalBackup);
  EXPECT_EQ(owner.origin.active, 0);
  EXPECT_FALSE(owner.events.on);
  w->OnTab(LocalTab::kLog);
  EXPECT_EQ(w->PanelTemplateShown(), kLocalLog);
  w->OnTab(LocalTab::kInfo);
  EXPECT_EQ(w->PanelTemplateShown(), kLocalInfo);
}

TEST_F(LocalSearchWindow, CalendarDayOpensTheTimeLineWhosePlayIsRemembered) {
  auto w = Open();
  Press(*w, 2);
  auto* cal = dynamic_cast<CLocalCalendarDlg*>(w->Panel());
  ASSERT_NE(cal, nullptr);
  ASSERT_TRUE(Until([&] { return w->isVisible(); }));
  EXPECT_EQ(cal->Model().ShownYear(), 2021);
  EXPECT_EQ(cal->Model().ShownMonth(), 2);
  EXPECT_TRUE(cal->Model().Day(3).marked);
  EXPECT_TRUE(cal->Model().Day(4).marked);
  EXPECT_FALSE(cal->Model().Day(5).marked);
  Shot(*w, "local-calendar.png");
  cal->ClickDay(5);  // unmarked: nothing
  EXPECT_EQ(w->Panel(), cal);
  cal->ClickDay(3);
  auto* tl = dynamic_cast<CLocalTimeLineDlg*>(w->Panel());
  ASSERT_NE(tl, nullptr);
  // Channels 1-2 of the plain and alarm segments; the motion segment per
  // channel, the event channel in its kind and the other in kind 0.
  EXPECT_EQ(tl->Segments().Count(), 4);
  // Prev (483) is captioned as Prev, apart from Play.
  CSkinTextButton* prev = nullptr;
  for (CSkinTextButton* b : tl->findChildren<CSkinTextButton*>())
    if (GetDlgCtrlID(b) == 483) prev = b;
  ASSERT_NE(prev, nullptr);
  EXPECT_NE(prev->Text().toStdString(), tl->PlayButton()->Text().toStdString());
  tl->Model().SetCursor(11 * 3600 + 2);
  tl->grab();
  EXPECT_FALSE(tl->LastBars().empty());
  Shot(*w, "local-timeline.png");
  tl->Play();
  ASSERT_TRUE(Until([&] { return w->Ended(); }));
  ASSERT_EQ(owner.opened.size(), 1u);
  EXPECT_EQ(owner.opened[0].baseName[0], 0);
  EXPECT_EQ(owner.opened[0].playFrom, T(2021, 3, 4, 11, 0, 2));
  EXPECT_TRUE(owner.playing);
  EXPECT_EQ(owner.running.m_pPlayHead->playFrom, T(2021, 3, 4, 11, 0, 2));
  EXPECT_EQ(owner.origin.panel, kPlayPanelTimeLine);
  EXPECT_EQ(owner.origin.segments.Count(), 4);

  // Reopened: Calendar brings the time line of that day back, cursor at the
  // played time, from the saved copy.
  auto again = Open();
  EXPECT_EQ(again->PanelTemplateShown(), kLocalTimeLine);
  auto* tl2 = dynamic_cast<CLocalTimeLineDlg*>(again->Panel());
  ASSERT_NE(tl2, nullptr);
  EXPECT_EQ(tl2->Model().Cursor(), 11 * 3600 + 2);
  EXPECT_EQ(tl2->Model().Day(), 3);
  EXPECT_EQ(tl2->Segments().Count(), 4);
  // Prev: a fresh calendar.
  tl2->Prev();
  EXPECT_EQ(again->PanelTemplateShown(), kLocalCalendar);

  // A time after every node of the running list: the box, and playback
  // goes on.
  owner.origin = LocalPlayOrigin{};
  auto third = Open();
  Press(*third, 2);
  auto* cal3 = dynamic_cast<CLocalCalendarDlg*>(third->Panel());
  ASSERT_NE(cal3, nullptr);
  cal3->ClickDay(4);
  auto* tl3 = dynamic_cast<CLocalTimeLineDlg*>(third->Panel());
  ASSERT_NE(tl3, nullptr);
  tl3->Model().SetCursor(23 * 3600);
  owner.statuses.clear();
  const int stops = owner.stops;
  tl3->Play();
  QCoreApplication::processEvents();
  EXPECT_EQ(owner.statuses, (std::vector<std::pair<int, int>>{{kStatusNoData, 0}}));
  EXPECT_TRUE(owner.playing);
  EXPECT_EQ(owner.stops, stops);
  EXPECT_EQ(owner.opened.size(), 1u);
  EXPECT_FALSE(third->Ended());
}

TEST_F(LocalSearchWindow, EventPanelPlaysTheChosenEventAndReopensOnIt) {
  auto w = Open();
  Press(*w, 1);
  auto* ev = dynamic_cast<CLocalEventDlg*>(w->Panel());
  ASSERT_NE(ev, nullptr);
  EXPECT_EQ(ev->FilterKind(), 1);
  ASSERT_EQ(ev->RowCount(), 2);
  EXPECT_EQ(ev->RowTexts(0), (std::vector<std::string>{"2021-03-05 09:00:00", "2021-03-05 09:00:05"}));
  // Play without a selection does nothing.
  ev->Play();
  QCoreApplication::processEvents();
  EXPECT_TRUE(owner.opened.empty());
  EXPECT_FALSE(w->Ended());
  ev->SelectRow(1);
  EXPECT_EQ(ev->Selection(), 0);
  EXPECT_TRUE(ev->PlayButton()->IsButtonEnabled());
  // A filter change clears the selection and disables Play.
  ev->Filter(2);
  EXPECT_EQ(ev->Selection(), -1);
  EXPECT_FALSE(ev->PlayButton()->IsButtonEnabled());
  ASSERT_EQ(ev->RowCount(), 1);
  ev->Filter(1);
  ev->SelectRow(1);
  Shot(*w, "local-events.png");
  ev->Play();
  ASSERT_TRUE(Until([&] { return w->Ended(); }));
  ASSERT_EQ(owner.opened.size(), 1u);
  EXPECT_STREQ(owner.opened[0].baseName, "day");
  EXPECT_EQ(owner.opened[0].playFrom, T(2021, 3, 4, 10));
  EXPECT_EQ(owner.opened[0].value2, T(2021, 3, 4, 10, 0, 5));
  EXPECT_TRUE(owner.playing);
  EXPECT_TRUE(owner.events.on);
  EXPECT_EQ(owner.events.kind, 1);
  EXPECT_EQ(owner.events.index, 0);
  ASSERT_EQ(owner.events.entries.size(), 2u);
  EXPECT_EQ(owner.origin.panel, kPlayPanelEvent);
  EXPECT_EQ(owner.origin.eventKind, 1);
  EXPECT_EQ(owner.origin.listRow, 1);

  auto again = Open();
  auto* ev2 = dynamic_cast<CLocalEventDlg*>(again->Panel());
  ASSERT_NE(ev2, nullptr);
  EXPECT_EQ(ev2->FilterKind(), 1);
  EXPECT_EQ(ev2->Selection(), 0);
  // A saved row past the list selects nothing.
  owner.origin.listRow = 7;
  auto third = Open();
  auto* ev3 = dynamic_cast<CLocalEventDlg*>(third->Panel());
  ASSERT_NE(ev3, nullptr);
  EXPECT_EQ(ev3->Selection(), -1);
}

TEST_F(LocalSearchWindow, FileListPlaysASetFromItsStart) {
  auto w = Open();
  Press(*w, 4);
  auto* fl = dynamic_cast<CLocalFileListDlg*>(w->Panel());
  ASSERT_NE(fl, nullptr);
  ASSERT_EQ(fl->RowCount(), 2);
  EXPECT_EQ(fl->RowTexts(0)[0], "later");
  owner.dateFormat = 2;
  EXPECT_EQ(fl->RowTexts(1), (std::vector<std::string>{"day", "2021-03-04 10:00:00", "2021-03-04 12:00:05"}));
  fl->SelectRow(1);
  Shot(*w, "local-files.png");
  fl->Play();
  ASSERT_TRUE(Until([&] { return w->Ended(); }));
  ASSERT_EQ(owner.opened.size(), 1u);
  EXPECT_STREQ(owner.opened[0].baseName, "day");
  EXPECT_EQ(owner.opened[0].playFrom, T(2021, 3, 4, 10));
  EXPECT_EQ(owner.running.m_pPlayHead->segment, 0);
  EXPECT_EQ(owner.origin.panel, kPlayPanelFileList);
  EXPECT_EQ(owner.origin.listRow, 1);
  auto again = Open();
  auto* fl2 = dynamic_cast<CLocalFileListDlg*>(again->Panel());
  ASSERT_NE(fl2, nullptr);
  EXPECT_EQ(fl2->Selection(), 0);
  EXPECT_EQ(fl2->RowTexts(0)[1], "05-03-2021 09:00:00");
}

TEST_F(LocalSearchWindow, DatePanelPlaysFromTheChosenMomentWithinTheConnectionsRules) {
  auto w = Open();
  auto* dt = dynamic_cast<CLocalDateTimeDlg*>(w->Panel());
  ASSERT_NE(dt, nullptr);
  // 2021 is index 21, March index 2, the 4th index 3.
  dt->OnListSelected(0, 21);
  dt->OnListSelected(1, 2);
  dt->OnListSelected(2, 3);
  dt->OnTimeSelected(1, 12, 0, 3);
  // The popups open under their labels and close on a mouse move.
  dt->ClickDateLabel(0);
  ASSERT_NE(w->ListPopup(), nullptr);
  Shot(*w, "local-date.png");
  dt->ClickTimeLabel();
  EXPECT_EQ(w->ListPopup(), nullptr);
  ASSERT_NE(w->TimePopup(), nullptr);
  w->ClosePopups();
  // Remote playback: Play does nothing.
  owner.facts.connected = owner.facts.helloOk = owner.facts.remotePlayOn = true;
  dt->Play();
  QCoreApplication::processEvents();
  EXPECT_TRUE(owner.opened.empty());
  EXPECT_FALSE(w->Ended());
  owner.facts = LocalConnectionFacts{};
  dt->Play();
  ASSERT_TRUE(Until([&] { return w->Ended(); }));
  ASSERT_EQ(owner.opened.size(), 1u);
  EXPECT_EQ(owner.opened[0].playFrom, T(2021, 3, 4, 12, 0, 3));
  EXPECT_EQ(owner.running.m_pPlayHead->playFrom, T(2021, 3, 4, 12, 0, 3));
  EXPECT_EQ(owner.origin.active, 0);  // this panel leaves the origin alone

  // A live request pending: Play is disabled from the start.
  owner.facts.connected = owner.facts.liveRequested = true;
  auto again = Open();
  auto* dt2 = dynamic_cast<CLocalDateTimeDlg*>(again->Panel());
  ASSERT_NE(dt2, nullptr);
  EXPECT_FALSE(dt2->PlayButton()->IsButtonEnabled());
}

TEST_F(LocalSearchWindow, NoRecordingsAnywhereSaysSo) {
  TempDir empty;
  owner.folder = empty.path();
  auto w = Open();
  for (int row : {1, 2, 4}) {
    owner.statuses.clear();
    Press(*w, row);
    EXPECT_EQ(owner.statuses, (std::vector<std::pair<int, int>>{{kStatusNoRecordings, 0}})) << row;
  }
  // Nothing at the chosen time: the no-data box, no player.
  w->Strip()->Press(0);
  auto* dt = dynamic_cast<CLocalDateTimeDlg*>(w->Panel());
  ASSERT_NE(dt, nullptr);
  owner.statuses.clear();
  dt->Play();
  ASSERT_TRUE(Until([&] { return !owner.opened.empty(); }));
  EXPECT_FALSE(owner.playing);
  EXPECT_EQ(owner.statuses, (std::vector<std::pair<int, int>>{{kStatusNoData, 0}}));
}

}  // namespace
