// Saved screen layouts and the local setup dialog end to end: the main
// window logs in to the simulated recorder through its own login dialog, and
// the test drives S-Save, S-Load and LSetup as an operator would (buttons,
// prompts, lists, pages) and looks at what the display window shows, what
// the recorder is asked for, and what lands in the files and the registry.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>

#include "app/localsetupdlg.h"
#include "app/localsetuppages.h"
#include "app/maindlg.h"
#include "recorderfixture.h"
#include "app/mainlocal.h"
#include "app/screenlayouts.h"
#include "app/screenposlistdlg.h"
#include "media/display/screenwnd.h"
#include "net/connectdlg.h"
#include "platform/registry.h"
#include "pump.h"
#include "recorder_sim.h"
#include "resources/controlids.h"
#include "ui/textprompt.h"
#include "../ui/uitest.h"
#include "util/bytes.h"
#include "util/text.h"
#include "mainaccess.h"

using namespace vidarc;

namespace {

using testutil::Pump;

// The pane order of the saved layout and the channels its first page of
// eight panes shows.
const int kOrder[16] = {3, 12, 5, 0, 9, 14, 7, 10, 1, 2, 4, 6, 8, 11, 13, 15};
constexpr uint32_t kEightPanesMask = (1u << 3) | (1u << 12) | (1u << 5) | (1u << 0) | (1u << 9) | (1u << 14) |
                                     (1u << 7) | (1u << 10);

void PutLe(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

class LayoutsEndToEnd : public test::RecorderFixture {
 protected:
  // Dialogs the test asked for go to what it set up, and stay with it: the
  // closer looks again every 20 ms, and a dialog whose driver is still
  // waiting for it to show must not be closed under the driver.
  bool OnDialog(QDialog* d) override {
    if (d == m_taken) return true;
    if (!m_expect || !m_expect(d)) return false;
    m_expect = nullptr;
    m_taken = d;
    return true;
  }

  // The next modal dialog of type T gets `act` (once).
  template <class T>
  void Expect(std::function<void(T*)> act) {
    m_expect = [act](QDialog* d) {
      auto* t = qobject_cast<T*>(d);
      if (!t) return false;
      QTimer::singleShot(0, t, [t, act] { act(t); });
      return true;
    };
  }

  // Live video as the operator sees it: the Live button lit and every
  // channel the recorder has available in the display window.
  bool LiveShown() {
    WORD available = 0;
    dlg->Display()->Layout().GetAvailableMask(&available);
    return Look(IDC_BTN_LIVE) == 1 && available == 0xFFFF;
  }
  int Layout() {
    int code = -1;
    dlg->Display()->Layout().GetLayout(&code, nullptr);
    return code;
  }
  bool ShowsOrder(const int* order) {
    for (int p = 0; p < 16; ++p)
      if (dlg->Display()->Layout().PaneOrder().GetPaneChannel(p) != order[p]) return false;
    return true;
  }
  uint32_t LastLiveRequestMask() {
    auto reqs = m_sim.MessagesOf(LIVE_REQ);
    if (reqs.empty() || reqs.back().payload.size() != 4) return 0xDEADBEEF;
    return GetBE32(reqs.back().payload.data());
  }
  std::string LayoutPath() { return root + "/Vidarc/Log/ScreenePosInfo.log"; }
  std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  // A layout file written field by field: header {0, 1} and one record.
  void WriteSavedLayout(const std::string& name, int code, int page, const int* order) {
    std::vector<uint8_t> f(8 + 340, 0);
    PutLe(f, 4, 1);
    std::memcpy(f.data() + 8, name.data(), name.size());
    PutLe(f, 8 + 260, uint32_t(code));
    PutLe(f, 8 + 264, uint32_t(page));
    for (int i = 0; i < 16; ++i) PutLe(f, 8 + 268 + 4 * size_t(i), uint32_t(order[i]));
    PutLe(f, 8 + 332, 1000);
    std::filesystem::create_directories(root + "/Vidarc/Log");
    std::ofstream(LayoutPath(), std::ios::binary).write(reinterpret_cast<const char*>(f.data()), long(f.size()));
  }

  std::function<bool(QDialog*)> m_expect;
  QPointer<QDialog> m_taken;
};

TEST_F(LayoutsEndToEnd, ASavedLayoutComesBackAtLoginAndThroughTheList) {
  WriteSavedLayout("Entrance", 5, 0, kOrder);
  const std::vector<uint8_t> before = FileBytes(LayoutPath());

  // Without live video S-Save and S-Load do nothing at all.
  Click(IDC_SSAVE);
  Click(IDC_SLOAD);
  QCoreApplication::processEvents();
  EXPECT_EQ(m_boxesClosed, 0);
  EXPECT_EQ(FileBytes(LayoutPath()), before);

  // Logging in restores it: eight panes in the saved order, split button
  // 324 lit, and the recorder asked for exactly the channels shown.
  LogIn();
  ASSERT_TRUE(Pump([&] { return Layout() == 5 && ShowsOrder(kOrder); }));
  EXPECT_EQ(dlg->Display()->Layout().GetShownMask(), kEightPanesMask);
  for (int b = IDC_SPLIT_FIRST; b <= IDC_SPLIT_LAST; ++b) EXPECT_EQ(Look(b), b == 324 ? 1 : 0) << b;
  ASSERT_TRUE(m_sim.WaitFor([&] { return LastLiveRequestMask() == kEightPanesMask; }));
  ASSERT_TRUE(m_sim.WaitFor([&] { return m_sim.LiveMask() == kEightPanesMask; }));
  ASSERT_TRUE(Pump([&] { return LiveShown(); }));
  EXPECT_EQ(Layout(), 5) << "the recorder's answer leaves the layout as restored";

  // S-Save under a new name, then another arrangement.
  Expect<CTextPromptDlg>([](CTextPromptDlg* p) {
    p->m_edit.setText("Night watch");
    p->m_btnOK.click();
  });
  Click(IDC_SSAVE);
  std::vector<ScreenLayoutRecord> table;
  ASSERT_EQ(CScreenLayoutFile(root + "/Vidarc").Read(table), 2);
  const auto saved = std::find_if(table.begin(), table.end(),
                                  [](const ScreenLayoutRecord& r) { return ScreenLayoutName(r) == "Night watch"; });
  ASSERT_NE(saved, table.end());
  EXPECT_EQ(saved->layout, 5);
  EXPECT_EQ(saved->page, 0);
  for (int p = 0; p < 16; ++p) EXPECT_EQ(saved->paneOrder[p], kOrder[p]);
  Click(IDC_SPLIT_16);
  Click(IDC_ARRANGE);
  ASSERT_TRUE(m_sim.WaitFor([&] { return LastLiveRequestMask() == 0xFFFFu; }));
  EXPECT_EQ(Layout(), 14);
  EXPECT_EQ(Look(324), 0);

  // S-Load: the list shows both (saved in the same second as the restore,
  // they may come in either order); choosing one restores it.
  QStringList rows;
  Expect<CScreenPosListDlg>([&rows](CScreenPosListDlg* l) {
    for (int i = 0; i < l->m_list.GetItemCount(); ++i) rows << l->m_list.GetItemText(i, 0);
    const int row = int(rows.indexOf("Night watch"));
    l->m_list.SetItemState(row, CSkinListCtrl::LVIS_SELECTED | CSkinListCtrl::LVIS_FOCUSED,
                           CSkinListCtrl::LVIS_SELECTED | CSkinListCtrl::LVIS_FOCUSED);
    l->m_btnOK.click();
  });
  Click(IDC_SLOAD);
  rows.sort();
  EXPECT_EQ(rows, (QStringList{"Entrance", "Night watch"}));
  EXPECT_EQ(Layout(), 5);
  EXPECT_TRUE(ShowsOrder(kOrder));
  EXPECT_EQ(Look(324), 1);
  EXPECT_EQ(Look(IDC_SPLIT_16), 0);
  ASSERT_TRUE(m_sim.WaitFor([&] { return LastLiveRequestMask() == kEightPanesMask; }));
  EXPECT_EQ(m_boxesClosed, 0);
}

// S-Load opens with nothing that looks chosen while OK and Delete wait for a
// choice; the row the operator clicks is lit, and OK takes it.
TEST_F(LayoutsEndToEnd, SLoadShowsNoRowChosenUntilTheOperatorClicksOne) {
  WriteSavedLayout("Entrance", 5, 0, kOrder);
  LogIn();
  ASSERT_TRUE(Pump([&] { return Layout() == 5 && LiveShown(); }));
  Click(IDC_SPLIT_16);
  ASSERT_EQ(Layout(), 14);
  bool looked = false;
  Expect<CScreenPosListDlg>([&](CScreenPosListDlg* l) {
    // The list as it stands once the dialog is up and has given it the
    // focus. Without an active window the platform may keep the focus
    // elsewhere; the list then gets the event it would have had.
    ASSERT_TRUE(Pump([&] { return l->isVisible(); }));
    if (!Pump([&] { return QApplication::focusWidget() == &l->m_list; }, 3000)) {
      QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
      QApplication::sendEvent(&l->m_list, &in);
    }
    test::Shot(l, "sload-opened.png");
    ASSERT_EQ(1, l->m_list.GetItemCount());
    EXPECT_FALSE(l->m_list.horizontalScrollBar()->isVisible()) << "one short name needs no scroll bar";
    EXPECT_FALSE(l->m_list.IsRowHighlighted(0));
    const QRect row = l->m_list.visualItemRect(l->m_list.topLevelItem(0));
    const QImage opened = l->m_list.viewport()->grab().toImage();
    EXPECT_EQ(ColorRef(GetSysColor(COLOR_WINDOW)), QColor(opened.pixel(300, row.center().y())));
    EXPECT_FALSE(l->m_btnOK.isEnabled());
    EXPECT_FALSE(l->m_btnDelete.isEnabled());
    QTest::mouseClick(l->m_list.viewport(), Qt::LeftButton, {}, row.center());
    test::Shot(l, "sload-clicked.png");
    EXPECT_TRUE(l->m_list.IsRowHighlighted(0));
    const QImage clicked = l->m_list.viewport()->grab().toImage();
    EXPECT_EQ(ColorRef(GetSysColor(COLOR_ACTIVECAPTION)), QColor(clicked.pixel(300, row.center().y())));
    EXPECT_TRUE(l->m_btnDelete.isEnabled());
    ASSERT_TRUE(l->m_btnOK.isEnabled());
    looked = true;
    QTest::mouseClick(&l->m_btnOK, Qt::LeftButton, {}, QPoint(50, 13));
  });
  Click(IDC_SLOAD);
  ASSERT_TRUE(looked);
  EXPECT_EQ(Layout(), 5) << "OK restored the chosen layout";
  EXPECT_TRUE(ShowsOrder(kOrder));
}

TEST_F(LayoutsEndToEnd, TheRestoreAsksForItsChannelsBeforeTheRecorderAnswers) {
  // The recorder does not answer the live request (yet): the restored
  // layout's channels are asked for all the same.
  WriteSavedLayout("Entrance", 5, 0, kOrder);
  m_sim.SetHandler(LIVE_REQ, [](sim::CRecorderSim&, const sim::Message&) {});
  LogIn();
  ASSERT_TRUE(Pump([&] { return Layout() == 5 && ShowsOrder(kOrder); }));
  ASSERT_TRUE(m_sim.WaitFor([&] { return m_sim.MessagesOf(LIVE_REQ).size() == 2; }));
  EXPECT_EQ(GetBE32(m_sim.MessagesOf(LIVE_REQ)[0].payload.data()), 0xFFFFu);
  EXPECT_EQ(LastLiveRequestMask(), kEightPanesMask);
}

TEST_F(LayoutsEndToEnd, LocalSetupOkAppliesAndSaves) {
  LogIn();
  ASSERT_TRUE(Pump([&] { return LiveShown(); }));
  bool audioDisabled = false;
  Expect<CLocalSetupDlg>([&audioDisabled](CLocalSetupDlg* d) {
    // With video shown the audio buffers cannot be opened.
    audioDisabled = !d->m_pMenu->Button(2)->isEnabled();
    d->m_pMenu->Button(3)->click();
    d->m_pCameraName->m_pEdits[2]->setText("Loading bay");
    d->m_pMenu->Button(4)->click();
    d->m_pDeinterlace->OffButton(6)->click();
    d->m_btnOK.click();
  });
  Click(IDC_LSETUP);
  EXPECT_TRUE(audioDisabled);
  EXPECT_EQ(m_boxesClosed, 0);
  EXPECT_EQ(Look(IDC_LSETUP), 0);
  EXPECT_EQ(PartsOf(*dlg).LocalSetup().Settings().m_strCameraName[2], "Loading bay");
  EXPECT_EQ(PartsOf(*dlg).LocalSetup().Settings().m_byDeinterlace[6], 1);
  std::string stored;
  ASSERT_TRUE(RegGetString("Software\\Ostrel\\Vidarc\\LocalSetup\\CameraName\\03", "03", stored));
  EXPECT_EQ(stored, "Loading bay");
  // The pane of channel 2, shown alone, names the camera as the operator
  // did.
  Click(IDC_CHANNEL_FIRST + 2);
  std::string line1, line2;
  ASSERT_TRUE(Pump([&] {
    dlg->Display()->Osd().GetCaption(2, &line1, &line2, nullptr, nullptr);
    return line1.find("Loading bay") != std::string::npos;
  })) << "caption of channel 2: " << line1;
}

TEST_F(LayoutsEndToEnd, CancelAndCloseChangeNothing) {
  const QByteArray regBefore = [&] {
    QFile f(QString::fromStdString(root + "/reg.conf"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  const std::string folder = PartsOf(*dlg).LocalSetup().Settings().m_strLocation;
  for (bool close : {false, true}) {
    SCOPED_TRACE(close ? "Close" : "Cancel");
    Expect<CLocalSetupDlg>([close](CLocalSetupDlg* d) {
      d->m_pGlobal->OnListChosen(2, 1);
      d->m_pMenu->Button(1)->click();
      d->m_pOpacity->m_btnAll.click();
      d->m_pMenu->Button(3)->click();
      d->m_pCameraName->m_pEdits[0]->setText("Changed");
      (close ? static_cast<CSkinButton*>(&d->m_btnClose) : &d->m_btnCancel)->click();
    });
    Click(IDC_LSETUP);
    EXPECT_EQ(m_boxesClosed, 0);
    EXPECT_EQ(PartsOf(*dlg).LocalSetup().Settings().m_nSaveFormat, 0);
    EXPECT_EQ(PartsOf(*dlg).LocalSetup().Settings().m_strCameraName[0], "");
    EXPECT_EQ(PartsOf(*dlg).LocalSetup().LocalSetupCopy().saveFormat, 0) << "the copy is refilled";
    EXPECT_EQ(PartsOf(*dlg).LocalSetup().LocalSetupCopy().cameraName[0][0], 0);
    EXPECT_EQ(PartsOf(*dlg).LocalSetup().Settings().m_strLocation, folder);
  }
  QFile f(QString::fromStdString(root + "/reg.conf"));
  const QByteArray regAfter = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  EXPECT_EQ(regAfter, regBefore);
}

TEST_F(LayoutsEndToEnd, LocalSetupWaitsForTheRecordersConfiguration) {
  // The recorder takes its time with the configuration.
  m_sim.SetHandler(DB_INFO_REQ, [](sim::CRecorderSim&, const sim::Message&) {});
  LogIn();
  ASSERT_TRUE(Pump([&] { return LiveShown(); }));
  Click(IDC_RSETUP);
  ASSERT_TRUE(m_sim.WaitFor([&] { return !m_sim.MessagesOf(DB_INFO_REQ).empty(); }));
  Click(IDC_LSETUP);
  QCoreApplication::processEvents();
  EXPECT_EQ(m_boxesClosed, 0) << "no dialog opened";
  EXPECT_EQ(Look(IDC_LSETUP), 0);
}

}  // namespace
