#include "app/maindlg.h"

#include "app/localplayhost.h"
#include "app/maindownload.h"
#include "app/mainfirmware.h"
#include "app/mainlayouts.h"
#include "app/mainptz.h"
#include "app/mainsetup.h"
#include "app/mainsound.h"
#include "app/mainsnapshots.h"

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
#include "net/screennet.h"
#include "search/remotesearch.h"
#include "platform/osinfo.h"
#include "platform/paths.h"
#include "platform/screensaver.h"
#include "ui/clockwnd.h"
#include "ui/respack.h"
#include "ui/skin.h"
#include "util/checks.h"
#include "util/records.h"
#include "util/text.h"

namespace vidarc {

CMainDlg::CMainDlg(QWidget* parent) : CSkinDialog(parent) {
  // The main window is a top-level window of its own, not a dialog over one.
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setFixedSize(kMainWidth, kMainHeight);
  m_icon = QIcon(QStringLiteral(":/vidarc/icon.png"));
  m_pSearchRelay = std::make_unique<CSearchPlayRelay>(*this);
  m_snapshots = std::make_unique<CMainSnapshots>(*this);
  m_firmware = std::make_unique<CMainFirmware>(*this);
  m_ptz = std::make_unique<CMainPtz>(*this);
  m_sound = std::make_unique<CMainSound>(*this);
  m_setup = std::make_unique<CMainSetup>(*this);
  m_layouts = std::make_unique<CMainLayouts>(*this);
  m_pDownloads = std::make_unique<CMainDownloads>(*this);
  AddRoutes();
  CreateControls();
  InitDefaults();
  connect(qApp, &QGuiApplication::applicationStateChanged, this, &CMainDlg::OnApplicationStateChanged);
}

CMainDlg::~CMainDlg() { DestroyWindow(); }

int CMainDlg::DoModal() {
  OnInitDialog();
  if (m_bQuitRequested) return IDOK;
  return exec();
}

void CMainDlg::InitDefaults() {
  m_pLocalPlay = nullptr;
  m_pMessageDlg = m_pLocalSetupDlg = m_pPasswordDlg = nullptr;
  m_pLocalSearchDlg = nullptr;
  m_pSubBarDlg = nullptr;
  ResetLocalSetup();
  m_nDrawModeInEffect = 0;

  ProgramSettings ps;
  LoadProgramSettings(ps);
  m_strTitle = ps.title;
  m_strDefFolder = ps.defFolder;
  m_strDateFormatText = ps.dateFormatText;
  m_strDrawModeText = ps.drawModeText;
  m_bSavePassword = ps.savePassword;

  // Computed once: the standard-time offset, daylight saving excluded.
  UtcOffset o = ComputeUtcOffset();
  m_nUtcOffsetH = o.h;
  m_nUtcOffsetM = o.m;
  m_nUtcOffsetS = o.s;
}

bool CMainDlg::OnInitDialog() {
  setWindowIcon(m_icon);
  // A copy of the program on removable media or a network share runs as a
  // local player only.
  m_bPlayerMode = IsPlayerModeFolder(ProgramFolder()) ? 1 : 0;
  m_log.SetPlayerMode(m_bPlayerMode != 0);
  InitWindow();
  resize(kMainWidth, kMainHeight);
  show();
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  if (m_bConnectAtStart) OnConnect();
  return true;
}

void CMainDlg::InitWindow() {
  ScreenSaverOff();
  m_sound->NoteDevice(!QMediaDevices::audioOutputs().isEmpty());
  // Missing libraries are tolerated: the decoder that needs one cannot start.
  m_hMp4Core = LoadLibrary("mp4core.dll");
  m_hH264 = LoadLibrary("H264_D1.dll");
  m_bResLoaded = LoadResourcePack();
  LoadSkin();
  LayoutControls();
  CreateDisplayWindow();
  WriteLocalLog(kLocalLogRecordSize, LOCALLOG_PROGRAM, 1, 0, nullptr, nullptr);
  setWindowTitle(BytesToText(m_strTitle));
  PostMessage(GetSafeHwnd(), WM_PLAYER_AUTOSEARCH);
  m_bToolbarFolded = 0;
  if (auto* b = Button(IDC_TOGDOWN)) b->setEnabled(true);
  if (auto* b = Button(IDC_TOGUP)) b->setEnabled(false);
}

void CMainDlg::CreateDisplayWindow() {
  if (m_pDisplay) {
    m_pDisplay->setFocus();
  } else {
    m_pDisplay = new CScreenWnd(*this, this);
    m_pDisplay->CreateFrameBuffers(kMaxChannels);
    m_liveView = std::make_unique<CLiveView>(*this, *m_pDisplay);
  }
  m_pDisplay->PlaceWindow(kDisplayLeft, kDisplayTop, kDisplayRight, kDisplayBottom, 1, 0x969696);
  m_pDisplay->show();
  EnumMonitors();

  LoadLocalSetup();
  m_nDrawModeInEffect = m_nDrawMode;
  FillLocalSetupCopy();
  if (!m_bPlayerMode) {
    std::string upgrade = JoinPath(m_strLocation, "Upgrade");
    if (upgrade.size() <= kMaxDataPath) MakeDirs(upgrade);
  }
  // YUV drawing needs OpenGL; where it is missing the display stays on RGB.
  if (m_nDrawModeInEffect == 0) m_pDisplay->SetDrawMode(true);
  else if (m_nDrawModeInEffect == 1) m_pDisplay->SetDrawMode(false);
  m_pDisplay->SetLayout(kSplitLayoutCodes[8]);
  SetButtonLook(IDC_SPLIT_16, ButtonLook::kLit);
  SetButtonLook(IDC_BTN_LIVE, ButtonLook::kDisabled);
  SetButtonLook(IDC_RSEARCH, ButtonLook::kNormal);
  SetButtonLook(IDC_RSETUP, ButtonLook::kNormal);
  SetButtonLook(IDC_RELAYCTRL, ButtonLook::kNormal);

  std::fill(std::begin(m_wFileVersion), std::end(m_wFileVersion), uint16_t(0));
  GetFileVersion(TextToBytes(QCoreApplication::applicationFilePath()), m_wFileVersion);

  if (!m_pClock) {
    CClockWnd::OwnerState st;
    st.showsVideo = [this] { return m_pDisplay && m_pDisplay->m_nDisplayMode > 0; };
    st.videoTime = [this] { return PlaybackClockTime(); };
    st.hour24 = [this] { return m_nHourSystem != 0; };
    st.dateFormat = [this] { return m_nDateFormat; };
    m_pClock = new CClockWnd(this, 0, std::move(st));
  }

  ClearPlayList();
  m_bAppActive = 0;
  m_pBackupEntries.assign(kBackupEntrySlots, nullptr);
  m_pUsbBackup = nullptr;
}

void CMainDlg::StopLocalPlay(bool keepSubBar) {
  if (m_pLocalPlay) {
    // Each step returns once the player's threads have ended.
    m_pLocalPlay->DestroyWindow();
    m_pLocalPlay->Stop(keepSubBar);
    delete m_pLocalPlay;
    m_pLocalPlay = nullptr;
    ResetAfterLocalPlay(keepSubBar);
  }
  // The decoding threads go after the player that fed them.
  m_pLocalHost.reset();
  m_PlayNodes.FreePlayList();
  if (m_pScreenNet) m_pScreenNet->Live().ForgetAudioChannel();
}

void CMainDlg::SetLocalPlayer(CLocalPlayThread* player) {
  if (player == m_pLocalPlay) return;
  StopLocalPlay(false);
  m_pLocalPlay = player;
  update();
}

void CMainDlg::ClearPlayList() { ClearPlayOrigin(&m_PlayOrigin); }

void CMainDlg::StopWorkers() {
  if (m_bWorkersStopped) return;
  m_bWorkersStopped = true;
  StopLocalPlay(false);
  StopUsbBackup();
  // Destroying the connection stops its streams and threads, sends BYE and
  // writes the logout record.
  if (m_pScreenNet) Disconnect();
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
  m_snapshots->WaitAll();
  DestroySubBar();
  DestroyPlayClock();
  if (m_pClock) {
    m_pClock->DestroyWindow();
    delete m_pClock;
    m_pClock = nullptr;
  }
  WriteLocalLog(kLocalLogRecordSize, LOCALLOG_PROGRAM, 2, 0, nullptr, nullptr);
  FreeLibrary(m_hMp4Core);
  m_hMp4Core = nullptr;
  FreeLibrary(m_hH264);
  m_hH264 = nullptr;
  ScreenSaverOn();
  m_firmware->Release();
  ClearPlayList();
  for (auto& e : m_pBackupEntries) {
    delete e;
    e = nullptr;
  }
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
  m_snapshots->AddRoutes(m_router);
  m_ptz->AddRoutes(m_router);
  m_sound->AddRoutes(m_router);
  m_setup->AddRoutes(m_router);
  m_layouts->AddRoutes(m_router);
  m_pDownloads->AddRoutes(m_router);
  CMessageRouter& r = m_router;
  r.Add(WM_CLOSE, [this](WPARAM, LPARAM) { OnCloseRequest(); });
  // The live view takes the connection's requests for the display window;
  // the saved layout (the layouts' row) and the ends of remote playback
  // have rows of their own.
  const auto liveView = [this](WPARAM w, LPARAM l) {
    if (m_liveView) m_liveView->OnLiveView(w, l);
  };
  r.Add(WM_LIVE_VIEW, liveView);
  r.Add(WM_LIVE_VIEW, kLiveViewPlayStarting, [this, liveView](WPARAM w, LPARAM l) {
    liveView(w, l);
    RemotePlayStarted();
  });
  r.Add(WM_LIVE_VIEW, kLiveViewPlayEnded, [this, liveView](WPARAM w, LPARAM l) {
    liveView(w, l);
    DestroySubBar();
    DestroyPlayClock();
  });
  r.Add(WM_SHOW_CLOCK, [this](WPARAM, LPARAM) { OnShowClock(); });
  r.Add(WM_SHOW_SUBBAR, [this](WPARAM w, LPARAM) { ShowSubBar(w == 1); });
  r.Add(WM_RIGHT_CLOSE_PLAY, [this](WPARAM, LPARAM) { StopPlayback(); });
  r.Add(WM_PLAYER_AUTOSEARCH, [this](WPARAM, LPARAM) {
    if (m_bPlayerMode == 1) OnLocalSearch();
    else CloseLeftOpenSets();
  });
  r.Add(WM_RECWRITER_FAILED, [this](WPARAM, LPARAM) { OnRecWriterFailed(); });
  r.Add(WM_LOCAL_PLAYER, [this](WPARAM w, LPARAM l) { OnLocalPlayerNote(w, l); });
  r.Add(WM_OPEN_RECORDING, [this](WPARAM, LPARAM l) {
    if (!l) return;
    std::unique_ptr<RecordingEntry> entry(reinterpret_cast<RecordingEntry*>(l));
    OpenRecording(*entry);
  });
  r.Add(WM_ALARM_NOTICE, [this](WPARAM, LPARAM) { OnAlarmNotice(); });
  // The position slider's; the volume slider posts the same numbers.
  for (UINT msg : {WM_SLIDER_PRESS, WM_SLIDER_MOVE, WM_SLIDER_RELEASE})
    r.Add(msg, IDC_POS_SLIDER, [this, msg](WPARAM, LPARAM l) { OnPositionSlider(msg, l); });
  // The connection's posted requests.
  r.Add(WM_SET_BUTTON_LOOK, [this](WPARAM w, LPARAM l) { OnPostedButtonLook(int(w), l); });
  r.Add(WM_PLAIN_MESSAGE_BOX, [this](WPARAM w, LPARAM) { OnPlainMessageBox(w); });
  r.Add(WM_STATUS_BOX, [this](WPARAM w, LPARAM l) { OnStatusBox(w, l); });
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

void CMainDlg::CreateControls() {
  for (const MainControl& c : MainControls()) {
    QWidget* w = nullptr;
    if (c.kind == MainControlKind::Slider) {
      w = new CSkinSlider(this, c.id);
    } else {
      auto* b = new CSkinButton(this, c.id);
      int id = c.id;
      connect(b, &QAbstractButton::clicked, this, [this, id] { OnControl(id); });
      w = b;
    }
    w->setObjectName(QString::fromLatin1(c.name));
    w->setFocusPolicy(Qt::NoFocus);
    w->setGeometry(c.x, c.y, c.w, c.h);
    w->installEventFilter(this);
    m_controls[c.id] = w;
    if (c.id >= IDC_CHANNEL_FIRST && c.id <= IDC_CHANNEL_LAST) m_pChannelButtons[c.id - IDC_CHANNEL_FIRST] = Button(c.id);
    if (c.id >= IDC_SPLIT_FIRST && c.id <= IDC_SPLIT_LAST) m_pSplitButtons[c.id - IDC_SPLIT_FIRST] = Button(c.id);
    if (c.id >= IDC_PLAY_FIRST && c.id <= IDC_PLAY_LAST) m_pPlayButtons[c.id - IDC_PLAY_FIRST] = Button(c.id);
  }
  // The second set of toolbar buttons shows only while the toolbar is folded.
  if (auto* w = m_controls[IDC_SYSOFF]) w->hide();
  if (auto* w = m_controls[IDC_RELAYCTRL]) w->hide();
}

void CMainDlg::LoadSkin() {
  m_bmpTop = ResBitmap(1504);
  m_bmpTopFolded = ResBitmap(1505);
  m_bmpLeft = ResBitmap(1501);
  m_bmpRight = ResBitmap(1502);
  m_bmpBottom = ResBitmap(1503);
  m_bmpCentre = ResBitmap(1595);
  m_bmpPlayBar = ResBitmap(1584);
  // The site's own logo, when one is placed beside the settings file.
  m_bmpLogo = QPixmap(BytesToText(JoinPath(CurrentFolder(), "Logo.bmp")));
}

void CMainDlg::LayoutControls() {
  for (const MainControl& c : MainControls()) {
    if (c.kind == MainControlKind::Slider) {
      CSkinSlider* s = Slider(c.id);
      if (c.id == IDC_POS_SLIDER) {
        s->SetChannelBitmaps(1581, 1580, false, 0, 0, 0);
        s->SetThumbBitmaps(1582, 1583, true, 0xFF000000, 0, 0);
        s->SetRange(0, 100);
        s->SetPos(50);
      } else {
        s->SetChannelBitmaps(1576, 1575, false, 0, 0, 0);
        s->SetRange(0, 65535);
        s->SetPos(40000);
        m_sound->InitVolume();
      }
      s->SetMargins(0, 0, 0, 0);
      s->EnableFocusRect(true);
    } else {
      Button(c.id)->LoadBitmaps(uint32_t(c.bitmap));
    }
    m_controls[c.id]->setGeometry(c.x, c.y, c.w, c.h);
  }
  // Playback buttons wait for playback, all but the recording switch.
  for (auto* b : m_pPlayButtons)
    if (b && b != Button(IDC_PLAY_RECORD)) b->EnableButton(false);
  Button(IDC_TOGDOWN)->show();
  Button(IDC_TOGUP)->show();
  Button(IDC_SYSOFF)->hide();
  Button(IDC_RELAYCTRL)->hide();
}

void CMainDlg::OnEraseBkgnd(QPainter& dc) {
  dc.fillRect(rect(), Qt::black);
  DrawSkinBitmap(&dc, m_bToolbarFolded == 1 ? m_bmpTopFolded : m_bmpTop, QRect(0, 0, 928, 67), false, 0);
  DrawSkinBitmap(&dc, m_bmpLeft, QRect(0, 67, 54, 594), false, 0);
  DrawSkinBitmap(&dc, m_bmpRight, QRect(874, 67, 54, 594), false, 0);
  DrawSkinBitmap(&dc, m_bmpBottom, QRect(0, 661, 928, 66), false, 0);
  DrawSkinBitmap(&dc, m_bmpCentre, QRect(54, 67, 820, 594), true, 0);
  DrawSkinBitmap(&dc, m_bmpLogo, QRect(691, 15, 228, 53), false, 0);
  const bool remotePlay = m_pScreenNet && m_pScreenNet->IsRemotePlayOn();
  if (m_pLocalPlay || remotePlay) DrawSkinBitmap(&dc, m_bmpPlayBar, QRect(251, 668, 427, 14), false, 0);
  if (m_pClock) m_pClock->Draw(dc);
  if (m_pPlayClock) m_pPlayClock->Draw(dc);
}

QString CMainDlg::ToolTipText(int id) const {
  ToolTipState st;
  st.connected = m_pScreenNet != nullptr;
  st.loggedIn = m_pScreenNet && m_pScreenNet->IsLoggedIn();
  st.recordOn = m_pScreenNet && m_pScreenNet->IsRecordOn();
  ToolTipSpec t = MainToolTip(id, st);
  QString text = t.textId ? ResText(uint32_t(t.textId)) : QString();
  text += QString::fromLatin1(t.suffix.c_str());
  return text.left(79);
}

bool CMainDlg::eventFilter(QObject* watched, QEvent* e) {
  // Tooltips are asked of the main window each time, so that they follow
  // the connection's state.
  if (e->type() == QEvent::ToolTip) {
    auto* w = qobject_cast<QWidget*>(watched);
    int id = w ? w->property("ctrlId").toInt() : 0;
    for (const auto& [cid, cw] : m_controls)
      if (cw == w) id = cid;
    QString text = ToolTipText(id);
    auto* he = static_cast<QHelpEvent*>(e);
    if (text.isEmpty()) QToolTip::hideText(); else QToolTip::showText(he->globalPos(), text, w);
    return true;
  }
  return CSkinDialog::eventFilter(watched, e);
}

void CMainDlg::OnApplicationStateChanged(Qt::ApplicationState state) {
  m_bAppActive = state == Qt::ApplicationActive ? 1 : 0;
}

void CMainDlg::OnAlarmNotice() {
  AlarmState st;
  st.maxAlarm = m_nMaxAlarm;
  st.minimised = isMinimized();
  st.dialogOpen = m_pLocalSearchDlg || m_pLocalSetupDlg || m_pPasswordDlg || m_snapshots->FileDialogOpen() || m_pMessageDlg ||
                  (m_pScreenNet && m_pScreenNet->HasReplySink(ReplyWindow::kRemoteSearch)) ||
                  QApplication::activeModalWidget();
  st.fullScreen = m_pDisplay && m_pDisplay->isFullScreen();
  st.appActive = m_bAppActive != 0;
  switch (DecideAlarmNotice(st)) {
    case AlarmAction::kRestore:
      showNormal();
      break;
    case AlarmAction::kRaise:
      // To the front once, without staying above other windows.
      raise();
      activateWindow();
      break;
    case AlarmAction::kNone:
      break;
  }
}

CTransferProgressDlg* CMainDlg::CopyProgress() const { return m_pDownloads->CopyStrip(); }

IDownloadHost* CMainDlg::DownloadHost() { return m_pDownloads.get(); }

bool CMainDlg::GetDiskSpaceMB(int* freeMB, int* totalMB) const {
  return vidarc::GetDiskSpaceMB(m_strLocation, freeMB, totalMB);
}

void CMainDlg::EnumMonitors() {
  std::vector<MonitorRecord> found;
  for (QScreen* sc : QGuiApplication::screens()) {
    MonitorRecord r;
    QRect g = sc->geometry(), a = sc->availableGeometry();
    int m[4] = {g.left(), g.top(), g.right() + 1, g.bottom() + 1};
    int w[4] = {a.left(), a.top(), a.right() + 1, a.bottom() + 1};
    std::copy(m, m + 4, r.monitor);
    std::copy(w, w + 4, r.work);
    r.flags = sc == QGuiApplication::primaryScreen() ? 1 : 0;
    CopyToField(r.device, sizeof r.device, TextToBytes(sc->name()));
    found.push_back(r);
  }
  FillMonitorRecords(found, m_Monitors);
  if (m_pDisplay) {
    PaneRect rects[kMaxMonitors];
    for (int i = 0; i < kMaxMonitors; ++i) {
      const int* m = m_Monitors[i].monitor;
      rects[i] = PaneRect{m[0], m[1], m[2], m[3]};
    }
    m_pDisplay->SetMonitorRects(rects);
  }
}

void CMainDlg::StopUsbBackup() {
  if (!m_pUsbBackup) return;
  m_pUsbBackup->m_byStop = 1;
  while (m_pUsbBackup->m_nBusy) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  delete m_pUsbBackup;
  m_pUsbBackup = nullptr;
}

CSkinButton* CMainDlg::Button(int id) const {
  auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : qobject_cast<CSkinButton*>(it->second);
}

CSkinSlider* CMainDlg::Slider(int id) const {
  auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : qobject_cast<CSkinSlider*>(it->second);
}

void CMainDlg::SetButtonLook(int id, ButtonLook look) {
  CSkinButton* b = Button(id);
  if (!b) return;
  if (look == ButtonLook::kDisabled) {
    b->EnableButton(false);
    return;
  }
  if (!b->IsButtonEnabled()) b->EnableButton(true);
  b->SetState(int(look));
}

void CMainDlg::OnControl(int id) {
  switch (id) {
    case IDC_QUIT:
      OnQuit();
      done(IDOK);
      break;
    case IDC_BTN_CONNECT:
      OnConnect();
      break;
    case IDC_LSEARCH:
      OnLocalSearch();
      break;
    case IDC_LSETUP:
      OnLocalSetup();
      break;
    case IDC_SSAVE:
      m_layouts->Save();
      break;
    case IDC_SLOAD:
      m_layouts->Load(false);
      break;
    case IDC_MIN:
      showMinimized();
      break;
    case IDC_PLAY_FIRST:
    case IDC_PLAY_FIRST + 1:
    case IDC_PLAY_FIRST + 2:
    case IDC_PLAY_LAST:
      OnPlayButton(id);
      break;
    case IDC_PLAY_PAUSE:
      // Live view freezes the picture; playback pauses.
      if (m_pDisplay && (m_pDisplay->m_nDisplayMode.load() == kDisplayRemotePlay ||
                         m_pDisplay->m_nDisplayMode.load() == kDisplayLocalPlay))
        OnPlayButton(id);
      else if (m_liveView)
        m_liveView->OnControl(id);
      break;
    case IDC_PLAY_FIRST + 5:
      StopPlayback();
      break;
    default:
      if (!(m_liveView && m_liveView->OnControl(id))) OnToolbarControl(id);
      LocalShownChanged();
      break;
  }
}

// ---- Local settings ----

void CMainDlg::LoadLocalSetup() {
  LocalSetupDefaults d;
  d.drawMode = DrawModeFromText(m_strDrawModeText);
  d.dateFormat = DateFormatFromText(m_strDateFormatText);
  d.location = DataFolder(m_strDefFolder);
  vidarc::LoadLocalSetup(*this, d);
  m_log.SetFolder(m_strLocation);
}

void CMainDlg::SaveLocalSetup() {
  if (m_bPlayerMode) return;
  vidarc::SaveLocalSetup(*this);
}

void CMainDlg::FillLocalSetupCopy() { vidarc::FillLocalSetupCopy(*this, m_bPlayerMode != 0, &m_LocalSetupCopy); }

void CMainDlg::ApplyLocalSetupCopy() {
  if (m_LocalSetupCopy.drawMode <= 1 && m_LocalSetupCopy.drawMode != m_nDrawMode) {
    m_nDrawMode = m_LocalSetupCopy.drawMode;
    m_nDrawModeInEffect = m_nDrawMode;
    // The display window switches its drawing in place; where YUV drawing
    // cannot start it stays on RGB.
    if (m_pDisplay) m_pDisplay->SetDrawMode(m_nDrawMode == 0);
  }
  TakeLocalSetupCopy(m_LocalSetupCopy, m_bPlayerMode != 0, *this);
  if (m_pScreenNet) m_pScreenNet->Live().SetDecoderSettings(MakeDecoderSettings());
  m_log.SetFolder(m_strLocation);
  if (!m_bPlayerMode) {
    SaveLocalSetup();
    std::string upgrade = JoinPath(m_strLocation, "Upgrade");
    if (upgrade.size() <= kMaxDataPath) MakeDirs(upgrade);
    WriteLocalLog(kLocalLogRecordSize, LOCALLOG_SETTINGS, 1, 0, nullptr, nullptr);
  }
}

void CMainDlg::OnLocalSetup() {
  SetButtonLook(IDC_LSETUP, ButtonLook::kLit);
  // Nothing opens while the recorder's configuration is on its way.
  if (!(m_pScreenNet && m_pScreenNet->IsDbRequestPending())) {
    if (RunLocalSetupDialog() == IDOK)
      ApplyLocalSetupCopy();
    else
      FillLocalSetupCopy();
  }
  SetButtonLook(IDC_LSETUP, ButtonLook::kNormal);
}

// ---- Local event log ----

void CMainDlg::WriteLocalLog(unsigned recordSize, unsigned group, unsigned event, unsigned reserved,
                             const char* text32, const char* text128) {
  (void)reserved;
  m_log.Write(recordSize, group, event, LocalTimeValueNow(GetUtcOffset()), text32, text128);
}

// ---- Owner services ----

const IRecorderSession& CMainDlg::Session() const {
  if (m_pScreenNet) return *m_pScreenNet;
  return NoSession();
}

std::string CMainDlg::CameraName(int channel) const {
  if (channel < 0 || channel >= kCameraCount) return {};
  return m_strCameraName[channel];
}

bool CMainDlg::IsLocalPlayerPaused() const { return m_pLocalPlay && m_pLocalPlay->m_nState == LPLAY_PAUSE; }

bool CMainDlg::GetLocalPlayerSpeed(int* speed) const {
  if (!m_pLocalPlay) return false;
  *speed = m_pLocalPlay->GetSpeed();
  return true;
}

// The PTZ panel comes with the PTZ pads: until then none is open.

void CMainDlg::SetSplitMode(int code) {
  if (m_liveView) m_liveView->SetSplitMode(code);
  LocalShownChanged();
}

void CMainDlg::SelectChannel(int channel, bool fromDoubleClick) {
  if (m_liveView) m_liveView->SelectChannel(channel, fromDoubleClick);
  LocalShownChanged();
}

void CMainDlg::ZoomRestored(int code) {
  if (m_liveView) m_liveView->ZoomRestored(code);
  LocalShownChanged();
}

bool CMainDlg::HasSoundDevice() const { return m_sound->HasDevice(); }
std::unique_ptr<ILiveAudioSink> CMainDlg::MakeAudioThread(bool live) { return m_sound->MakeAudioThread(live); }
bool CMainDlg::IsPtzDomeMenu() const { return m_ptz->DomeMenu(); }
bool CMainDlg::IsPtzPanelLive() const { return m_ptz->PanelLive(); }
int CMainDlg::PtzChannel() const { return m_ptz->Channel(); }
int CMainDlg::PtzState() const { return m_ptz->State(); }
void CMainDlg::SetPtzChannel(int channel) { m_ptz->SetChannel(channel); }
PtzChannelInput CMainDlg::PtzPage() const { return m_ptz->Page(); }
HWND CMainDlg::MakePtzPad(PtzPad pad, int mode) { return m_ptz->MakePad(pad, mode); }

uint8_t CMainDlg::Opacity(int entry) const {
  return (entry >= 0 && entry < kOpacityCount) ? m_byOpacity[entry] : 255;
}

LiveBackupFacts CMainDlg::LiveBackup() const {
  LiveBackupFacts f;
  if (!m_pScreenNet) return f;
  f.liveOn = m_pScreenNet->IsLiveOn();
  f.running = m_pScreenNet->Live().HasLiveBackup();
  f.transferOn = m_pScreenNet->Transfer().IsTransferOn();
  f.writerAvailable = true;
  return f;
}

void CMainDlg::StartLiveBackup(std::unique_ptr<ILiveBackupWriter> writer) {
  if (m_pScreenNet && writer && m_pScreenNet->IsLiveOn() && !m_pScreenNet->Live().HasLiveBackup())
    m_pScreenNet->Live().SetLiveBackupWriter(std::move(writer));
}

void CMainDlg::ShowSingleChannelButtons(int channel) {
  if (m_liveView) m_liveView->ShowSingleChannelButtons(channel);
}

void CMainDlg::RestartDecoding() {
  if (m_pScreenNet) m_pScreenNet->Live().RestartDecoders();
}

QImage CMainDlg::ResourceBitmap(int id) const { return id < 0 ? QImage() : ResImage(uint32_t(id)); }
QString CMainDlg::ResourceText(int id) const { return id < 0 ? QString() : ResText(uint32_t(id)); }

DecoderSettings CMainDlg::MakeDecoderSettings() const {
  DecoderSettings s;
  s.mpeg4 = m_hMp4Core;
  s.h264 = m_hH264;
  std::copy(std::begin(m_byDeinterlace), std::end(m_byDeinterlace), s.deinterlace);
  return s;
}

void CMainDlg::SetUtcOffset(const UtcOffset& o) {
  m_nUtcOffsetH = o.h;
  m_nUtcOffsetM = o.m;
  m_nUtcOffsetS = o.s;
}

// ---- Shared helpers ----

void CMainDlg::TimeToFields(int32_t t, DateTimeFields* out) const { vidarc::TimeToFields(t, out); }
int32_t CMainDlg::FieldsToTime(const DateTimeFields* f) const { return vidarc::FieldsToTime(f, GetUtcOffset()); }
void CMainDlg::ParseFrameDescriptor(const uint8_t* d, FrameInfo* info) { vidarc::ParseFrameDescriptor(d, info); }
void CMainDlg::FileHeaderToHost(uint8_t* rec) { vidarc::FileHeaderToHost(rec); }
void CMainDlg::FileHeaderToNet(uint8_t* rec) { vidarc::FileHeaderToNet(rec); }
void CMainDlg::InfoBlockToHost(uint8_t* rec) { vidarc::InfoBlockToHost(rec); }
void CMainDlg::InfoBlockToNet(uint8_t* rec) { vidarc::InfoBlockToNet(rec); }
void CMainDlg::IndexBlockToHost(uint8_t* rec) { vidarc::IndexBlockToHost(rec); }
void CMainDlg::IndexBlockToNet(uint8_t* rec) { vidarc::IndexBlockToNet(rec); }
void CMainDlg::PairToHost(uint8_t* rec) { vidarc::PairToHost(rec); }
void CMainDlg::PairToNet(uint8_t* rec) { vidarc::PairToNet(rec); }
void CMainDlg::FrameHeaderToHost(uint8_t* rec) { vidarc::FrameHeaderToHost(rec); }
void CMainDlg::TripletsToHost(uint8_t* rec) { vidarc::TripletsToHost(rec); }
void CMainDlg::TripletsToNet(uint8_t* rec) { vidarc::TripletsToNet(rec); }
bool CMainDlg::IsValidResolution(int w, int h) { return vidarc::IsValidResolution(w, h); }
bool CMainDlg::NormalizeIp(std::string& text) { return vidarc::NormalizeIp(text); }
bool CMainDlg::IsSameFileName(const std::string& name, const std::string& path) {
  return vidarc::IsSameFileName(name, path);
}

}  // namespace vidarc
