// The remote search window's rules (opening by version, rights and download;
// the recorder's change of rights) as tables, and its popups without a
// recorder: layout, grey entries, the calendar's year list, the slider's
// report on closing, and a result for a panel that is gone; which panel the
// window tells it shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSlider>

#include "search/downloadviews.h"
#include "search/infoviews.h"
#include "search/remotesearch.h"
#include "search/searchpanels.h"
#include "search/searchtabs.h"

using namespace vidarc;

namespace {

constexpr auto S = SearchTab::kSearch, B = SearchTab::kBackup, L = SearchTab::kLog, I = SearchTab::kInfo,
               N = SearchTab::kNone;

struct OpenCase {
  int major, minor;
  bool search, backup, transfer, range, fromLog;
  std::array<bool, 4> tabs;
  SearchTab strip;
  bool close;
};

bool Newer(int major, int minor) { return major > 1 || (major == 1 && minor > 0); }

TEST(SearchOpening, ByVersionRightsAndDownload) {
  constexpr std::array<bool, 4> all{true, true, true, true}, noBackup{true, false, true, true},
      onlyBackup{false, true, false, false};
  const OpenCase cases[] = {
      // Older recorders: the rights rows do not count; a download disables Backup.
      {0, 9, false, false, false, false, false, all, S, false},
      {0, 9, true, true, true, false, false, noBackup, S, false},
      {1, 0, false, true, false, false, false, all, S, false},
      {1, 0, true, true, true, false, false, noBackup, S, false},
      {1, 0, true, true, false, true, false, all, S, false},  // no A-B range on an older one
      // Newer ones (1.1 and up).
      {1, 1, true, true, false, false, false, all, S, false},
      {1, 1, true, false, false, false, false, noBackup, S, false},
      {1, 1, true, true, true, false, false, noBackup, S, false},
      {1, 1, false, true, false, false, false, onlyBackup, B, false},
      {1, 2, false, true, true, false, false, onlyBackup, N, true},
      {1, 2, false, false, false, false, false, onlyBackup, B, false},
      {1, 2, true, true, false, true, false, all, B, false},
      {1, 2, true, true, true, true, false, all, N, false},  // a range while downloading: nothing opens
      {1, 2, true, true, false, false, true, all, L, false},
      {2, 0, true, true, false, false, true, all, L, false},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << " search " << c.search << " backup " << c.backup
                                    << " transfer " << c.transfer << " range " << c.range);
    SearchOpenFacts f;
    f.connected = true;
    f.newer = Newer(c.major, c.minor);
    f.searchRight = c.search;
    f.backupRight = c.backup;
    f.transferOn = c.transfer;
    f.rangeBackup = c.range && f.newer;
    f.playFromLog = c.fromLog;
    const SearchOpenPlan p = PlanSearchOpening(f);
    EXPECT_EQ(c.tabs, p.tabEnabled);
    EXPECT_EQ(c.strip, p.strip);
    EXPECT_EQ(c.close, p.close);
  }
  EXPECT_EQ(N, PlanSearchOpening(SearchOpenFacts{}).strip) << "no connection: no strip";
}

TEST(SearchOpening, RightsChangedPerShownStrip) {
  struct Case {
    bool newer;
    int which;
    SearchTab shown;
    bool transfer, fromLog;
    std::array<bool, 4> tabs;
    SearchTab strip;
    bool close;
  };
  constexpr std::array<bool, 4> all{true, true, true, true}, noBackup{true, false, true, true},
      onlyBackup{false, true, false, false};
  const Case cases[] = {
      {true, 0, S, false, false, all, S, false},
      {true, 0, B, false, false, all, B, false},
      {true, 1, S, false, false, onlyBackup, B, false},
      {true, 1, L, true, false, onlyBackup, L, true},
      {true, 1, B, false, false, onlyBackup, B, false},
      {true, 2, B, false, false, noBackup, S, false},
      {true, 2, B, false, true, noBackup, L, false},
      {true, 2, I, false, false, noBackup, I, false},
      {false, 1, S, false, false, all, S, false},  // an older recorder ignores it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "which " << c.which << " shown " << int(c.shown));
    SearchOpenFacts f;
    f.connected = true;
    f.newer = c.newer;
    f.transferOn = c.transfer;
    f.playFromLog = c.fromLog;
    const SearchOpenPlan p = PlanRightTabs(f, c.which, c.shown);
    EXPECT_EQ(c.tabs, p.tabEnabled);
    EXPECT_EQ(c.strip, p.strip);
    EXPECT_EQ(c.close, p.close);
  }
}

class Popups : public testing::Test {
 protected:
  void SetUp() override {
    w.OnInitDialog();
    w.PanelSwitch().ShowDateTimePanel();
    panel = dynamic_cast<CRemoteDateTimeDlg*>(w.Panels().Panel());
    ASSERT_NE(nullptr, panel);
  }
  CRemoteSearchDlg w{{}, 255};
  CRemoteDateTimeDlg* panel = nullptr;
};

TEST_F(Popups, PickListLayoutInOneOrFourColumns) {
  struct Case {
    int entries;
    bool four;
    int width;
    int height;
    QRect last;
  };
  const Case cases[] = {
      {38, true, 210, 10 * 21 + 6, QRect(3 + 51, 3 + 9 * 21, 51, 21)},
      {12, false, 50, 12 * 21 + 6, QRect(3, 3 + 11 * 21, 44, 21)},
      {31, true, 180, 8 * 21 + 6, QRect(3 + 2 * 43, 3 + 7 * 21, 43, 21)},
  };
  for (const Case& c : cases) {
    PickListAsk ask;
    for (int i = 0; i < c.entries; ++i) ask.request.szText.push_back(std::to_string(i));
    ask.request.nWidth = c.width;
    ask.fourColumns = c.four;
    w.OpenListPopup(panel, ask, QPoint(10, 10));
    CRemotePickListDlg* p = w.Panels().ListPopup();
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(QSize(c.width, c.height), p->size());
    EXPECT_EQ(c.last, p->EntryRect(c.entries - 1));
  }
  // A popup near the edge stays inside the window.
  PickListAsk ask = *panel->Model().OnDateLabel(0);
  w.OpenListPopup(panel, ask, QPoint(600, 530));
  EXPECT_TRUE(w.rect().contains(w.Panels().ListPopup()->geometry()));
}

TEST_F(Popups, AGreyEntryCannotBeChosenAndAChosenOneReachesItsPanel) {
  PickListAsk ask = *panel->Model().OnDateLabel(0);  // years
  ask.firstEnabled = 5;
  w.OpenListPopup(panel, ask, QPoint(0, 0));
  CRemotePickListDlg* p = w.Panels().ListPopup();
  ASSERT_NE(nullptr, p);
  EXPECT_FALSE(p->EntryEnabled(4));
  const int before = panel->Model().Year();
  p->Choose(4);
  EXPECT_EQ(before, panel->Model().Year());
  EXPECT_NE(nullptr, w.Panels().ListPopup()) << "still open";
  const int pick = before == 2030 ? 31 : 30;
  p->Choose(pick);
  EXPECT_EQ(kFirstYear + pick, panel->Model().Year());
}

TEST_F(Popups, APressOnTheCalendarsYearLabelOpensTheYearList) {
  auto* cal = new CRemoteCalendarDlg(&w);  // a child of the window
  const auto press = [&](QPoint at) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(at), QPointF(cal->mapToGlobal(at)), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(cal, &e);
  };
  press(QPoint(200, 12));  // on the year label
  ASSERT_NE(nullptr, w.Panels().ListPopup());
  EXPECT_EQ(4, w.Panels().ListPopup()->Columns());
  EXPECT_EQ(QSize(210, 10 * 21 + 6), w.Panels().ListPopup()->size()) << "the 38 years";
  press(QPoint(200, 300));  // elsewhere on the panel
  EXPECT_EQ(nullptr, w.Panels().ListPopup());
}

TEST_F(Popups, TheSliderReportsOnClosingAndAReplacedPanelGetsNothing) {
  w.OpenTimePopup(panel, panel->Model().TimePopup(), QPoint(0, 0));
  ASSERT_NE(nullptr, w.Panels().TimePopup());
  w.Panels().TimePopup()->Slider(0)->setValue(13);
  w.Panels().TimePopup()->Slider(1)->setValue(14);
  w.Panels().TimePopup()->Slider(2)->setValue(15);
  EXPECT_EQ(0, panel->Model().Hour()) << "nothing before the popup closes";
  w.ClosePopups();
  EXPECT_EQ(nullptr, w.Panels().TimePopup());
  EXPECT_EQ(13, panel->Model().Hour());
  EXPECT_EQ(14, panel->Model().Minute());
  EXPECT_EQ(15, panel->Model().Second());

  // A result for a panel that is gone is dropped.
  w.OpenTimePopup(panel, panel->Model().TimePopup(), QPoint(0, 0));
  w.Panels().TimePopup()->Slider(0)->setValue(20);
  CSearchPanel* old = panel;
  delete old;  // the panel goes while its popup is open
  EXPECT_EQ(nullptr, w.Panels().Panel());
  w.ClosePopups();
  w.PanelSwitch().ShowDateTimePanel();
  auto* fresh = dynamic_cast<CRemoteDateTimeDlg*>(w.Panels().Panel());
  ASSERT_NE(nullptr, fresh);
  EXPECT_EQ(0, fresh->Model().Hour());
  w.Panels().RouteList(old, 0, 3);  // a stale pointer is never called
  w.Panels().RouteTime(old, 0, 1, 2, 3);
  EXPECT_EQ(0, fresh->Model().Hour());
}

// Each panel is told by its own kind, a panel made on another panel's class
// too, and none once the panel is gone, however it went.
TEST(SearchWindow, TellsTheShownPanelByItsKind) {
  CRemoteSearchDlg w({}, 255);
  w.OnInitDialog();
  EXPECT_EQ(PanelKind::kNone, w.Panels().Shown());
  const std::pair<void (*)(CRemoteSearchDlg&), PanelKind> cases[] = {
      {[](CRemoteSearchDlg& d) { d.PanelSwitch().ShowDateTimePanel(); }, PanelKind::kRemoteDateTime},
      {[](CRemoteSearchDlg& d) { d.PanelSwitch().ShowChannelPanel(); }, PanelKind::kRemoteChannel},
      {[](CRemoteSearchDlg& d) { d.PanelSwitch().ShowBackupChannelPanel(); }, PanelKind::kBackupChannel},
      {[](CRemoteSearchDlg& d) { d.PanelSwitch().ShowCalendarPanel(); }, PanelKind::kRemoteCalendar},
      {[](CRemoteSearchDlg& d) { d.PanelSwitch().ShowBackupCalendarPanel(); }, PanelKind::kBackupCalendar},
      {[](CRemoteSearchDlg& d) { d.PanelSwitch().ShowEventIntervalPage(); }, PanelKind::kEventInterval},
      {[](CRemoteSearchDlg& d) { d.PanelSwitch().ShowSystemInfoPanel(); }, PanelKind::kSystemInfo},
      {[](CRemoteSearchDlg& d) { d.PanelSwitch().ShowDateTimePanel(); }, PanelKind::kRemoteDateTime},
  };
  for (const auto& [show, kind] : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(kind));
    show(w);
    EXPECT_EQ(kind, w.Panels().Shown());
    ASSERT_NE(nullptr, w.Panels().Panel());
  }

  // The download calendar is made on the month calendar's class but is not
  // taken for it, nor are the two channel panels taken for each other.
  w.PanelSwitch().ShowBackupCalendarPanel();
  EXPECT_EQ(w.Panels().Panel(), w.Panels().ShownAs<CBackupCalendarDlg>());
  EXPECT_EQ(nullptr, w.Panels().ShownAs<CRemoteCalendarDlg>());
  w.PanelSwitch().ShowChannelPanel();
  EXPECT_EQ(w.Panels().Panel(), w.Panels().ShownAs<CRemoteChannelSelectDlg>());
  EXPECT_EQ(nullptr, w.Panels().ShownAs<CBackupChannelSelectDlg>());

  // Retired by the window, or deleted by someone else.
  w.Panels().DestroyExcept(nullptr);
  EXPECT_EQ(PanelKind::kNone, w.Panels().Shown());
  w.PanelSwitch().ShowSystemInfoPanel();
  ASSERT_EQ(PanelKind::kSystemInfo, w.Panels().Shown());
  delete w.Panels().Panel();
  EXPECT_EQ(PanelKind::kNone, w.Panels().Shown());
  EXPECT_EQ(nullptr, w.Panels().ShownAs<CSystemInfoDlg>());
}

TEST(SearchWindow, WithoutAConnectionNothingOpensAndRepliesAreIgnored) {
  CRemoteSearchDlg w({}, 255);
  w.OnInitDialog();
  EXPECT_EQ(N, w.Tabs().ShownTab());
  EXPECT_EQ(0xFFFFu, w.Recorder().ChannelMask()) << "all 16 channels";
  EXPECT_EQ(0u, w.Awaited());
  EXPECT_FALSE(w.Busy());
}

}  // namespace
