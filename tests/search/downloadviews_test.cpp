// The download panels and the progress strip as widgets, without a
// recorder: what they show and what their buttons do.
#include "search/downloadviews.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QTreeView>
#include <cmath>

#include "../pump.h"
#include "../ui/uitest.h"
#include "net/recorderwindow.h"
#include "fakes/recorderwindow.h"
#include "net/replysink.h"
#include "net/screennet.h"
#include "search/searchpanels.h"
#include "search/searchtabs.h"
#include "search/transferprogress.h"
#include "util/bytes.h"
#include "ui/skinbutton.h"
#include "ui/skinslider.h"

namespace vidarc {
namespace {

TEST(TransferProgress, ShowsThePercentageAndStopsOnlyItsJob) {
  QWidget main;
  main.resize(1024, 768);
  int stops = 0;
  CTransferProgressDlg strip(&main, TransferJob::kDownload, [&] { ++stops; });
  ASSERT_TRUE(strip.Create());
  strip.Show();
  EXPECT_EQ(QSize(kStripWidth, kStripHeight), strip.size());
  EXPECT_EQ(QRect(kStripBarX, kStripBarY, kStripBarWidth, strip.Bar()->height()), strip.Bar()->geometry());
  strip.SetRange(0, 2000);
  strip.SetPos(500);
  EXPECT_EQ(QStringLiteral("25.0 %"), strip.PercentText());
  strip.SetPos(2600);  // a download that outgrows its size
  EXPECT_EQ(QStringLiteral("100.0 %"), strip.PercentText());
  strip.StopButton()->click();
  EXPECT_EQ(1, stops);
  EXPECT_TRUE(strip.isVisible()) << "the job's END closes the strip, not Stop";
  strip.DestroyWindow();
  EXPECT_FALSE(strip.isVisible());
  strip.SetPos(10);
  EXPECT_EQ(QStringLiteral("100.0 %"), strip.PercentText()) << "no position after the end";
}

// The percentage reads on the filled part of the bar as well as on the part
// still to fill, and where it straddles both: every background pixel under
// its text keeps a contrast of at least 4.5:1 with the text's colour.
TEST(TransferProgress, ThePercentageReadsOnBothPartsOfTheBar) {
  const auto luminance = [](QRgb c) {
    const auto lin = [](int v) {
      const double s = v / 255.0;
      return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
  };
  QWidget main;
  main.resize(1024, 768);
  CTransferProgressDlg strip(&main, TransferJob::kDownload, [] {});
  ASSERT_TRUE(strip.Create());
  strip.Show();
  CSkinProgress* bar = strip.Bar();
  const QRgb text = ColorRef(bar->m_crText).rgb();
  const double textL = luminance(text);
  strip.SetRange(0, 1000);
  for (const uint32_t pos : {0u, 250u, 500u, 750u, 1000u}) {
    SCOPED_TRACE(testing::Message() << "at " << pos);
    strip.SetPos(pos);
    const QImage shown = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (pos == 500) test::Shot(&strip, "transfer-strip-half.png");
    bar->m_bShowText = false;
    const QImage under = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    bar->m_bShowText = true;
    // The text's box: where the text changed the bar.
    QRect box;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if (shown.pixel(x, y) != under.pixel(x, y)) box |= QRect(x, y, 1, 1);
    ASSERT_FALSE(box.isEmpty());
    double worst = 100;
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x) {
        const double l = luminance(under.pixel(x, y));
        worst = std::min(worst, (std::max(l, textL) + 0.05) / (std::min(l, textL) + 0.05));
      }
    EXPECT_GE(worst, 4.5);
  }
}

TEST(TransferProgress, ADraggedStripSnapsToTheDisplayArea) {
  const QRect place(100, 100, 800, 600);  // screen coordinates
  CTransferProgressDlg strip(nullptr, TransferJob::kCopy, [] {}, [&] { return std::optional<QRect>(place); });
  strip.Create();
  strip.Show();
  struct Case { QPoint to, expected; };
  for (const Case& c : {Case{{110, 300}, {100, 300}}, Case{{400, 115}, {400, 100}},
                        Case{{900 - kStripWidth - 10, 300}, {900 - kStripWidth, 300}},
                        Case{{400, 700 - kStripHeight - 5}, {400, 700 - kStripHeight}}, Case{{400, 400}, {400, 400}}}) {
    strip.move(c.to);
    EXPECT_EQ(c.expected, strip.pos()) << c.to.x() << "," << c.to.y();
  }
}

TEST(DownloadPanels, TheTimeRangeOpensOnTheWholeDayReadyToCalculate) {
  CRemoteSearchDlg w{{}, 255};
  w.Recorder().SetChannelMask(0x3);
  w.PanelSwitch().ShowBackupTimeLinePanel(2009, 2, 27);
  auto* tl = dynamic_cast<CBackupTimeLineDlg*>(w.Panels().Panel());
  ASSERT_NE(nullptr, tl);
  EXPECT_EQ(kPanelBackupTimeLine, tl->Template());
  EXPECT_EQ(QRect(197, 83, 403, 417), tl->geometry());
  EXPECT_TRUE(tl->CalculateButton()->isEnabled());
  EXPECT_FALSE(tl->BackupButton()->isEnabled());
  EXPECT_EQ(QRect(304, 396, 97, 22), tl->BackupButton()->geometry());
  EXPECT_TRUE(tl->SizeText().isEmpty());
  EXPECT_EQ(0, tl->Model().Start());
  EXPECT_EQ(86399, tl->Model().End());
  // Without a connection nothing goes out and nothing starts.
  tl->Backup();
  EXPECT_FALSE(w.Busy());
}

TEST(DownloadPanels, TheDateAndTimePanelShowsTheABRange) {
  CRemoteSearchDlg w{{}, 255};
  w.m_byBackup = 1;
  w.m_nFromTime = 1236420000;  // 2009-03-07 10:00:00
  w.m_nToTime = 1236420300;
  w.PanelSwitch().ShowBackupDateTimePanel();
  auto* dt = dynamic_cast<CBackupDateTimeDlg*>(w.Panels().Panel());
  ASSERT_NE(nullptr, dt);
  EXPECT_EQ("10 : 00 : 00", dt->Model().Range().StartTimeLabel());
  EXPECT_EQ("10 : 05 : 00", dt->Model().Range().EndTimeLabel());
  EXPECT_TRUE(dt->CalculateButton()->isEnabled());
  EXPECT_FALSE(dt->BackupButton()->isEnabled());
}

// The window's owner: a sender that takes every request and the sink the
// window registers, through which the test answers.
class AnsweringOwner : public fakes::RecorderWindowOwner, public INetSender {
 public:
  bool SendHeader(NetHeader header, const void*, size_t) override {
    sent.push_back(header.Command());
    return true;
  }
  bool SendRaw(const uint8_t*, size_t) override { return true; }
  bool SendRawUntil(const uint8_t*, size_t, const std::atomic<bool>&) override { return true; }
  INetSender* Sender() override { return this; }
  void SetReplySink(ReplyWindow, IReplySink* s) override { sink = s; }
  IReplySink* sink = nullptr;
  std::vector<uint16_t> sent;
};

// Both event lists, of the Backup and of the Search strip: a row the list
// makes current as it takes the focus is not a choice, only a selected row
// enables Calculate (Play); the kind listed shows on its button from the
// opening on; a local player keeps Play disabled in look.
struct EventListCase {
  const char* name;
  bool backup;
  bool localPlayer;
};

class EventLists : public ::testing::TestWithParam<EventListCase> {};

TEST_P(EventLists, ChooseOnlyBySelectionAndShowTheListedKind) {
  const EventListCase c = GetParam();
  AnsweringOwner owner;
  owner.localPlayer = c.localPlayer;
  CRemoteSearchDlg w{{&owner}, 255};
  w.OnInitDialog();
  w.SetBusy(false);  // the first strip's request stays unanswered
  if (c.backup) {
    w.Tabs().OnBackupTab();
    ASSERT_EQ(SearchTab::kBackup, w.Tabs().ShownTab());
  } else {
    w.Tabs().OnSearchTab();
    ASSERT_EQ(SearchTab::kSearch, w.Tabs().ShownTab());
  }
  w.Recorder().SetChannelMask(0x1);
  const std::vector<uint8_t> body(24, 0);
  ASSERT_TRUE(w.Requests().SendRequest(INTERVAL_INFO_REQ, body.data(), body.size(), EVENT_INFO_ACK));
  ASSERT_NE(nullptr, owner.sink);
  // Three motion events on channel 1.
  auto reply = std::make_unique<RecorderReply>();
  reply->header = MakeHeader(EVENT_INFO_ACK, 3 * kDayRecordSize);
  reply->payload.assign(3 * kDayRecordSize, 0);
  for (uint32_t i = 0; i < 3; ++i) {
    uint8_t* r = reply->payload.data() + i * kDayRecordSize;
    PutBE32(r, 0x1);
    r[4] = 2;
    r[8] = uint8_t(i + 1);
    PutBE32(r + 16, 1236420000 + 600 * i);
    PutBE32(r + 20, 1236420000 + 600 * i + 60);
  }
  owner.sink->PostReply(std::move(reply));
  const int panel = c.backup ? kPanelBackupEvent : kPanelEvent;
  ASSERT_TRUE(testutil::Pump([&] { return w.Panels().TemplateShown() == panel; }));
  auto* backup = dynamic_cast<CBackupEventDlg*>(w.Panels().Panel());
  auto* remote = dynamic_cast<CRemoteEventDlg*>(w.Panels().Panel());
  ASSERT_TRUE(c.backup ? backup != nullptr : remote != nullptr);
  QTreeView* view = c.backup ? backup->View() : remote->View();
  CSkinTextButton* chooses = c.backup ? backup->CalculateButton() : remote->PlayButton();
  const auto chosen = [&]() -> const EventEntry* {
    return c.backup ? backup->Model().ChosenEvent() : remote->Model().FindPlayedEntry();
  };
  const auto kindStates = [&] {
    std::array<int, 3> s{};
    for (int i = 0; i < 3; ++i) s[size_t(i)] = (c.backup ? backup->KindButton(i) : remote->KindButton(i))->GetState();
    return s;
  };
  // Only motion events: the list opens on them, and Motion shows it.
  EXPECT_EQ((std::array<int, 3>{0, 1, 0}), kindStates());
  ASSERT_EQ(3, view->model()->rowCount());
  w.show();
  w.activateWindow();
  testutil::Pump([&] { return w.isActiveWindow(); }, 5000);
  view->setFocus(Qt::TabFocusReason);
  if (!view->hasFocus()) {
    // Without an active window the platform keeps the focus elsewhere; the
    // view gets the same event it would have had.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(view, &in);
  }
  QApplication::processEvents();
  ASSERT_TRUE(view->currentIndex().isValid()) << "the view makes a row current as it takes the focus";
  EXPECT_FALSE(view->selectionModel()->hasSelection());
  EXPECT_FALSE(chooses->isEnabled());
  if (backup) EXPECT_FALSE(backup->BackupButton()->isEnabled());
  EXPECT_EQ(nullptr, chosen());

  // The operator clicks the second row.
  const QPoint at = view->visualRect(view->model()->index(1, 0)).center();
  for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(t, QPointF(at), view->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                  t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &e);
  }
  ASSERT_EQ(1, view->currentIndex().row());
  ASSERT_NE(nullptr, chosen());
  EXPECT_EQ(1236420600u, chosen()->start);
  EXPECT_EQ(!c.localPlayer, chooses->isEnabled());
  EXPECT_EQ(c.localPlayer ? CSkinButton::kDisabled : CSkinButton::kNormal, chooses->GetState());

  // Another kind: its button takes the look, the choice goes.
  (c.backup ? backup->KindButton(2) : remote->KindButton(2))->click();
  EXPECT_EQ((std::array<int, 3>{0, 0, 1}), kindStates());
  EXPECT_EQ(0, view->model()->rowCount());
  EXPECT_EQ(nullptr, chosen());
  EXPECT_FALSE(chooses->isEnabled());
  (c.backup ? backup->KindButton(1) : remote->KindButton(1))->click();
  EXPECT_EQ((std::array<int, 3>{0, 1, 0}), kindStates());
  EXPECT_EQ(3, view->model()->rowCount());
}

INSTANTIATE_TEST_SUITE_P(All, EventLists,
                         ::testing::Values(EventListCase{"download", true, false},
                                           EventListCase{"search", false, false},
                                           EventListCase{"search_with_a_local_player", false, true}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace vidarc
