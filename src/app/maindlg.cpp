#include "app/maindlg.h"

#include "app/liveview.h"
#include "recordings/localplayhost.h"
#include "app/locallog.h"
#include "app/mainconnection.h"
#include "app/maindisplay.h"
#include "app/maindisplayowner.h"
#include "app/maindownload.h"
#include "app/mainfirmware.h"
#include "app/mainlayout.h"
#include "app/mainlayouts.h"
#include "app/mainlocal.h"
#include "app/mainlivebackup.h"
#include "app/mainlocalplay.h"
#include "app/mainplaybar.h"
#include "app/mainptz.h"
#include "app/mainremoteplay.h"
#include "app/mainstatus.h"
#include "app/mainservices.h"
#include "app/mainsetup.h"
#include "app/mainskin.h"
#include "app/mainsound.h"
#include "app/mainsnapshots.h"
#include "app/mainwindowcmds.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>
#include <chrono>
#include <thread>

#include "app/startup.h"
#include "media/display/screenwnd.h"
#include "net/screennet.h"
#include "search/remotesearch.h"
#include "platform/osinfo.h"
#include "platform/paths.h"
#include "platform/screensaver.h"
#include "recordings/localplay.h"
#include "ui/clockwnd.h"
#include "ui/respack.h"
#include "ui/skin.h"
#include "util/checks.h"
#include "util/text.h"

namespace vidarc {

CMainDlg::CMainDlg(QWidget* parent) : CMainDlg(parent, {}) {}

CMainDlg::CMainDlg(QWidget* parent, const CMainParts::LocalSetupMaker& makeLocalSetup) : CSkinDialog(parent) {
  // The main window is a top-level window of its own, not a dialog over one.
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setFixedSize(kMainWidth, kMainHeight);
  m_parts.Build(*this, m_libraries, makeLocalSetup);
  AddRoutes();
  AddControls();
  AddAnswers();
  m_parts.m_skin->CreateControls([this](int id) { OnControl(id); }, this);
  m_parts.m_localSetup->InitDefaults();
  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) { m_parts.m_status->NoteAppActive(state == Qt::ApplicationActive); });
}

CMainDlg::~CMainDlg() { DestroyWindow(); }

int CMainDlg::DoModal() {
  OnInitDialog();
  if (m_bQuitRequested) return IDOK;
  return exec();
}

bool CMainDlg::OnInitDialog() {
  setWindowIcon(m_parts.m_skin->Icon());
  m_parts.m_localSetup->InitPlayerMode();
  InitWindow();
  resize(kMainWidth, kMainHeight);
  show();
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  if (m_bConnectAtStart) m_parts.m_connection->OnConnect();
  return true;
}

void CMainDlg::InitWindow() {
  ScreenSaverOff();
  m_parts.m_sound->NoteDevice(!QMediaDevices::audioOutputs().isEmpty());
  // Missing libraries are tolerated: the decoder that needs one cannot start.
  m_libraries.Load();
  m_parts.m_skin->LoadResourcePack();
  m_parts.m_skin->LoadSkin();
  m_parts.m_skin->LayoutControls();
  m_parts.m_sound->InitVolume();
  CreateDisplayWindow();
  m_parts.m_localSetup->WriteLocalLog(kLocalLogRecordSize, LOCALLOG_PROGRAM, 1, 0, nullptr, nullptr);
  setWindowTitle(BytesToText(m_parts.m_localSetup->Title()));
  PostMessage(GetSafeHwnd(), WM_PLAYER_AUTOSEARCH);
  m_parts.m_windowCommands->ResetToolbar();
}

void CMainDlg::CreateDisplayWindow() {
  if (m_pDisplay) {
    m_pDisplay->setFocus();
  } else {
    m_pDisplay = new CScreenWnd(*m_parts.m_displayOwner, this);
    m_pDisplay->CreateFrameBuffers(kMaxChannels);
    m_parts.m_displayView = std::make_unique<CMainDisplayView>(*m_pDisplay);
    m_parts.m_state.SetDisplay(m_pDisplay);
    m_parts.MakeLiveView(*m_parts.m_displayView);
  }
  m_pDisplay->PlaceWindow(kDisplayLeft, kDisplayTop, kDisplayRight, kDisplayBottom, 1, 0x969696);
  m_pDisplay->show();
  m_parts.m_skin->EnumMonitors();

  m_parts.m_localSetup->LoadLocalSetup();
  m_parts.m_localSetup->SetDrawModeInEffect(m_parts.m_localSetup->Settings().m_nDrawMode);
  m_parts.m_localSetup->FillLocalSetupCopy();
  if (!m_parts.m_localSetup->IsPlayerMode()) {
    std::string upgrade = JoinPath(m_parts.m_localSetup->Settings().m_strLocation, "Upgrade");
    if (upgrade.size() <= kMaxDataPath) MakeDirs(upgrade);
  }
  // YUV drawing needs OpenGL; where it is missing the display stays on RGB.
  if (m_parts.m_localSetup->DrawModeInEffect() == 0) m_pDisplay->SetDrawMode(true);
  else if (m_parts.m_localSetup->DrawModeInEffect() == 1) m_pDisplay->SetDrawMode(false);
  m_pDisplay->Layout().SetLayout(kSplitLayoutCodes[8]);
  m_parts.m_skin->SetButtonLook(IDC_SPLIT_16, ButtonLook::kLit);
  m_parts.m_skin->SetButtonLook(IDC_BTN_LIVE, ButtonLook::kDisabled);
  m_parts.m_skin->SetButtonLook(IDC_RSEARCH, ButtonLook::kNormal);
  m_parts.m_skin->SetButtonLook(IDC_RSETUP, ButtonLook::kNormal);
  m_parts.m_skin->SetButtonLook(IDC_RELAYCTRL, ButtonLook::kNormal);

  m_parts.m_status->ReadFileVersion();

  if (!m_pClock) {
    CClockWnd::OwnerState st;
    st.showsVideo = [this] { return m_pDisplay && m_parts.m_state.DisplayMode() > 0; };
    st.videoTime = [this] { return m_parts.m_playBar->PlayBarTime(); };
    st.hour24 = [this] { return m_parts.m_localSetup->Settings().m_nHourSystem != 0; };
    st.dateFormat = [this] { return m_parts.m_localSetup->Settings().m_nDateFormat; };
    m_pClock = new CClockWnd(this, 0, std::move(st));
  }

  m_parts.m_localPlay->ClearPlayList();
  m_parts.m_status->NoteAppActive(false);
  m_parts.m_localPlay->InitBackupEntries();
}

void CMainDlg::StopWorkers() {
  if (m_bWorkersStopped) return;
  m_bWorkersStopped = true;
  m_parts.m_localPlay->StopLocalPlay(false);
  m_parts.m_pDownloads->StopUsbBackup();
  // Destroying the connection stops its streams and threads, sends BYE and
  // writes the logout record.
  if (Connection()) m_parts.m_connection->Disconnect();
  // The display window stops painting; the object itself lives until the
  // main window goes.
  if (m_pDisplay) m_pDisplay->DestroyWindow();
}

void CMainDlg::OnQuit() { StopWorkers(); }

void CMainDlg::DestroyWindow() {
  if (m_bReleased) return;
  m_bReleased = true;
  // Whatever closed the window, the decoding and connection threads are gone
  // before the libraries they run in are unloaded.
  StopWorkers();
  ReleaseAll();
}

void CMainDlg::ReleaseAll() {
  // Savers still writing are waited for (bounded) before the program ends.
  m_parts.m_snapshots->WaitAll();
  m_parts.m_remotePlay->DestroySubBar();
  m_parts.m_remotePlay->DestroyPlayClock();
  if (m_pClock) {
    m_pClock->DestroyWindow();
    delete m_pClock;
    m_pClock = nullptr;
  }
  m_parts.m_localSetup->WriteLocalLog(kLocalLogRecordSize, LOCALLOG_PROGRAM, 2, 0, nullptr, nullptr);
  m_libraries.Free();
  ScreenSaverOn();
  m_parts.m_firmware->Release();
  m_parts.m_localPlay->ClearPlayList();
  m_parts.m_localPlay->FreeBackupEntries();
}

void CMainDlg::closeEvent(QCloseEvent* e) {
  OnQuit();
  e->accept();
  QDialog::done(IDOK);
}

// Escape does not end the main window; only Quit and closing it do.
void CMainDlg::reject() {}

LRESULT CMainDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return WindowProc(msg, wParam, lParam); }

LRESULT CMainDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // A message no row takes is dropped.
  m_router.Dispatch(msg, wParam, lParam);
  return 0;
}

void CMainDlg::AddRoutes() {
  m_parts.m_snapshots->AddRoutes(m_router);
  m_parts.m_ptz->AddRoutes(m_router);
  m_parts.m_sound->AddRoutes(m_router);
  m_parts.m_setup->AddRoutes(m_router);
  m_parts.m_layouts->AddRoutes(m_router);
  m_parts.m_remotePlay->AddRoutes(m_router);
  m_parts.m_status->AddRoutes(m_router);
  m_parts.m_pDownloads->AddRoutes(m_router);
  m_parts.m_localPlay->AddRoutes(m_router);
  m_parts.m_liveBackup->AddRoutes(m_router);
  CMessageRouter& r = m_router;
  r.Add(WM_CLOSE, [this](WPARAM, LPARAM) { OnCloseRequest(); });
  // The live view takes the connection's requests for the display window;
  // the saved layout (the layouts' row) and the ends of remote playback
  // have rows of their own.
  const auto liveView = [this](WPARAM w, LPARAM l) {
    if (m_parts.m_liveView) m_parts.m_liveView->OnLiveView(w, l);
  };
  r.Add(WM_LIVE_VIEW, liveView);
  r.Add(WM_LIVE_VIEW, kLiveViewPlayStarting, [this, liveView](WPARAM w, LPARAM l) {
    liveView(w, l);
    m_parts.m_remotePlay->RemotePlayStarted();
  });
  r.Add(WM_LIVE_VIEW, kLiveViewPlayEnded, [this, liveView](WPARAM w, LPARAM l) {
    liveView(w, l);
    m_parts.m_remotePlay->DestroySubBar();
    m_parts.m_remotePlay->DestroyPlayClock();
  });
  // Stop and the right click that ends a playback stop whatever the display
  // shows.
  r.Add(WM_RIGHT_CLOSE_PLAY, [this](WPARAM, LPARAM) { StopPlayback(); });
  r.Add(WM_PLAYER_AUTOSEARCH, [this](WPARAM, LPARAM) {
    if (m_parts.m_localSetup->IsPlayerMode()) m_parts.m_windowCommands->OnLocalSearch();
    else m_parts.m_liveBackup->CloseLeftOpenSets();
  });
}

void CMainDlg::OnCloseRequest() {
  // A request to end the program (e.g. the session ends) also ends the
  // dialogs that run over the main window, the login dialog at start
  // among them.
  m_bQuitRequested = true;
  while (QWidget* m = QApplication::activeModalWidget()) {
    if (m == this) break;
    if (auto* d = qobject_cast<QDialog*>(m)) d->reject(); else m->close();
    if (QApplication::activeModalWidget() == m) break;
  }
  close();
}

// ---- Controls ----

void CMainDlg::OnEraseBkgnd(QPainter& dc) {
  dc.fillRect(rect(), Qt::black);
  const CMainSkin& skin = *m_parts.m_skin;
  DrawSkinBitmap(&dc, m_parts.m_windowCommands->IsToolbarFolded() ? skin.TopFolded() : skin.Top(), QRect(0, 0, 928, 67), false,
                 0);
  DrawSkinBitmap(&dc, skin.Left(), QRect(0, 67, 54, 594), false, 0);
  DrawSkinBitmap(&dc, skin.Right(), QRect(874, 67, 54, 594), false, 0);
  DrawSkinBitmap(&dc, skin.Bottom(), QRect(0, 661, 928, 66), false, 0);
  DrawSkinBitmap(&dc, skin.Centre(), QRect(54, 67, 820, 594), true, 0);
  DrawSkinBitmap(&dc, skin.Logo(), QRect(691, 15, 228, 53), false, 0);
  if (m_parts.m_state.LocalPlayOn() || m_parts.m_connection->Session().IsRemotePlayOn())
    DrawSkinBitmap(&dc, skin.PlayBar(), QRect(251, 668, 427, 14), false, 0);
  if (m_pClock) m_pClock->Draw(dc);
  if (CClockWnd* playClock = m_parts.m_remotePlay->PlayClock()) playClock->Draw(dc);
  if (CClockWnd* playClock = m_parts.m_localPlay->PlayClock()) playClock->Draw(dc);
}

bool CMainDlg::eventFilter(QObject* watched, QEvent* e) {
  // Tooltips are asked of the main window each time, so that they follow
  // the connection's state.
  if (e->type() == QEvent::ToolTip) {
    auto* w = qobject_cast<QWidget*>(watched);
    QString text = m_parts.m_skin->ToolTipText(m_parts.m_skin->ControlId(w));
    auto* he = static_cast<QHelpEvent*>(e);
    if (text.isEmpty()) QToolTip::hideText(); else QToolTip::showText(he->globalPos(), text, w);
    return true;
  }
  return CSkinDialog::eventFilter(watched, e);
}

// ---- Owner services ----

CScreenNet* CMainDlg::Connection() const { return m_parts.Net(); }

IMainDisplay* CMainDlg::DisplayView() const { return m_parts.m_displayView.get(); }

}  // namespace vidarc
