#include "app/maindlg.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QWindow>
#include <thread>

#include "app/startup.h"
#include "platform/osinfo.h"
#include "platform/paths.h"
#include "platform/screensaver.h"
#include "ui/respack.h"
#include "util/checks.h"
#include "util/records.h"
#include "util/text.h"

namespace vidarc {

namespace {

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

CMainDlg::CMainDlg(QWidget* parent) : CSkinDialog(parent) {
  // The main window is a top-level window of its own, not a dialog over one.
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setFixedSize(kMainWidth, kMainHeight);
  m_icon = QIcon(QStringLiteral(":/vidarc/icon.png"));
  CreateControls();
  InitDefaults();
}

CMainDlg::~CMainDlg() { DestroyWindow(); }

int CMainDlg::DoModal() {
  OnInitDialog();
  return exec();
}

void CMainDlg::InitDefaults() {
  m_pDisplay = nullptr;
  m_pScreenNet = nullptr;
  m_pLocalPlay = nullptr;
  m_pClock = nullptr;
  m_pMessageDlg = m_pLocalSetupDlg = m_pFileDlg = m_pPictureDlg = m_pPasswordDlg = nullptr;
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
  m_bSoundDevice = QMediaDevices::audioOutputs().isEmpty() ? 0 : 1;
  // Missing libraries are tolerated: the decoder that needs one cannot start.
  m_hMp4Core = LoadLibrary("mp4core.dll");
  m_hH264 = LoadLibrary("H264_D1.dll");
  m_bResLoaded = LoadResourcePack();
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
    m_pDisplay = new CScreenWnd(this, this);
    m_pDisplay->CreateFrameBuffers(kMaxChannels);
  }
  m_pDisplay->PlaceWindow(kDisplayLeft, kDisplayTop, kDisplayRight, kDisplayBottom, 1, 0x969696);
  m_pDisplay->show();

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
  SetButtonLook(IDC_SPLIT_16, 1);
  SetButtonLook(IDC_BTN_LIVE, 3);
  SetButtonLook(IDC_RSEARCH, 0);
  SetButtonLook(IDC_RSETUP, 0);
  SetButtonLook(IDC_RELAYCTRL, 0);

  std::fill(std::begin(m_wFileVersion), std::end(m_wFileVersion), uint16_t(0));
  GetFileVersion(TextToBytes(QCoreApplication::applicationFilePath()), m_wFileVersion);

  m_nAudioChannel = -1;
  m_nLastAudioMask = 0;
  ClearPlayList();
  m_bAppActive = 0;
  m_pBackupEntries.assign(kBackupEntrySlots, nullptr);
  m_pUsbBackup = nullptr;
  m_pCopyProgressDlg = nullptr;
}

void CMainDlg::StopLocalPlay(bool keepSubBar) {
  if (m_pLocalPlay) {
    m_pLocalPlay->DestroyWindow();
    Sleep(100);
    m_pLocalPlay->Stop(keepSubBar);
    Sleep(100);
    delete m_pLocalPlay;
    m_pLocalPlay = nullptr;
  }
  m_nAudioChannel = -1;
}

void CMainDlg::ClearPlayList() { m_PlayList.Clear(); }

void CMainDlg::StopWorkers() {
  if (m_bWorkersStopped) return;
  m_bWorkersStopped = true;
  StopLocalPlay(false);
  // Destroying the connection stops its streams and threads, sends BYE and
  // writes the logout record.
  if (m_pScreenNet) Disconnect();
  // The display window stops painting and lets go of its buffers; the
  // object itself lives until the main window goes.
  if (m_pDisplay) {
    m_pDisplay->DestroyWindow();
    Sleep(100);
  }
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
  m_pClock = nullptr;
  WriteLocalLog(kLocalLogRecordSize, LOCALLOG_PROGRAM, 2, 0, nullptr, nullptr);
  FreeLibrary(m_hMp4Core);
  m_hMp4Core = nullptr;
  FreeLibrary(m_hH264);
  m_hH264 = nullptr;
  ScreenSaverOn();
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
  switch (msg) {
    case WM_CLOSE:
      close();
      return 0;
    case WM_PLAYER_AUTOSEARCH:
      if (m_bPlayerMode == 1) OnLocalSearch();
      return 0;
    default:
      OnNetMessage(msg, wParam, lParam);
      return 0;
  }
}

// ---- Controls ----

void CMainDlg::CreateControls() {
  for (const MainControl& c : MainControls()) {
    QWidget* w = nullptr;
    if (c.kind == MainControlKind::Slider) {
      auto* s = new QSlider(Qt::Horizontal, this);
      s->setFocusPolicy(Qt::NoFocus);
      if (c.id == IDC_VOL_SLIDER) {
        s->setRange(0, 65535);
        s->setValue(40000);
      } else {
        s->setRange(0, 100);
        s->setValue(50);
      }
      w = s;
    } else {
      auto* b = new QPushButton(QString::fromLatin1(c.name), this);
      b->setAutoDefault(false);
      b->setFocusPolicy(Qt::NoFocus);
      int id = c.id;
      connect(b, &QPushButton::clicked, this, [this, id] { OnControl(id); });
      w = b;
    }
    w->setObjectName(QString::fromLatin1(c.name));
    w->setProperty("ctrlId", c.id);
    w->setGeometry(c.x, c.y, c.w, c.h);
    m_controls[c.id] = w;
    if (c.id >= IDC_CHANNEL_FIRST && c.id <= IDC_CHANNEL_LAST) m_pChannelButtons[c.id - IDC_CHANNEL_FIRST] = Button(c.id);
    if (c.id >= IDC_SPLIT_FIRST && c.id <= IDC_SPLIT_LAST) m_pSplitButtons[c.id - IDC_SPLIT_FIRST] = Button(c.id);
    if (c.id >= IDC_PLAY_FIRST && c.id <= IDC_PLAY_LAST) m_pPlayButtons[c.id - IDC_PLAY_FIRST] = Button(c.id);
  }
  m_nVolumePos = 40000;
  // Playback buttons wait for playback, all but the recording switch.
  for (auto* b : m_pPlayButtons)
    if (b && b != Button(IDC_PLAY_RECORD)) b->setEnabled(false);
  // The second set of toolbar buttons shows only while the toolbar is folded.
  if (auto* w = m_controls[IDC_SYSOFF]) w->hide();
  if (auto* w = m_controls[IDC_RELAYCTRL]) w->hide();
}

QAbstractButton* CMainDlg::Button(int id) const {
  auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : qobject_cast<QAbstractButton*>(it->second);
}

QSlider* CMainDlg::Slider(int id) const {
  auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : qobject_cast<QSlider*>(it->second);
}

void CMainDlg::SetButtonLook(int id, int look) {
  QAbstractButton* b = Button(id);
  if (!b) return;
  b->setProperty("look", look);
  b->setEnabled(look != 3);
  b->setCheckable(true);
  b->setChecked(look == 1);
  b->setCheckable(look == 1);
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
    case IDC_MIN:
      showMinimized();
      break;
    default:
      OnToolbarControl(id);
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

int CMainDlg::RunLocalSetupDialog() { return IDCANCEL; }

void CMainDlg::ApplyLocalSetupCopy() {
  if (m_LocalSetupCopy.drawMode <= 1 && m_LocalSetupCopy.drawMode != m_nDrawMode) {
    m_nDrawMode = m_LocalSetupCopy.drawMode;
    m_nDrawModeInEffect = m_nDrawMode;
  }
  TakeLocalSetupCopy(m_LocalSetupCopy, m_bPlayerMode != 0, *this);
  m_log.SetFolder(m_strLocation);
  if (!m_bPlayerMode) {
    SaveLocalSetup();
    std::string upgrade = JoinPath(m_strLocation, "Upgrade");
    if (upgrade.size() <= kMaxDataPath) MakeDirs(upgrade);
    WriteLocalLog(kLocalLogRecordSize, LOCALLOG_SETTINGS, 1, 0, nullptr, nullptr);
  }
}

void CMainDlg::OnLocalSetup() {
  SetButtonLook(IDC_LSETUP, 1);
  if (RunLocalSetupDialog() == IDOK)
    ApplyLocalSetupCopy();
  else
    FillLocalSetupCopy();
  SetButtonLook(IDC_LSETUP, 0);
}

// ---- Local event log ----

void CMainDlg::WriteLocalLog(unsigned recordSize, unsigned group, unsigned event, unsigned reserved,
                             const char* text32, const char* text128) {
  (void)reserved;
  m_log.Write(recordSize, group, event, LocalTimeValueNow(GetUtcOffset()), text32, text128);
}

// ---- Owner services ----

std::string CMainDlg::CameraName(int channel) const {
  if (channel < 0 || channel >= kCameraCount) return {};
  return m_strCameraName[channel];
}

QImage CMainDlg::ResourceBitmap(int id) const { return id < 0 ? QImage() : ResImage(uint32_t(id)); }
QString CMainDlg::ResourceText(int id) const { return id < 0 ? QString() : ResText(uint32_t(id)); }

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
