#pragma once
// The main window: a borderless 928 x 712 dialog that owns every object that
// lives longer than one dialog (display window, connection, local player,
// clock, settings, event log) and runs from program start to Quit.
//
// Other windows and workers reach it only through the pointer they get at
// construction. Worker threads never call into it except for the methods
// marked "any thread"; they post messages to GetSafeHwnd().
#include <QIcon>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/locallog.h"
#include "app/localsettings.h"
#include "app/mainlayout.h"
#include "app/mainservices.h"
#include "app/settingsfile.h"
#include "media/display/screenwnd.h"
#include "net/netowner.h"
#include "platform/library.h"
#include "platform/messages.h"
#include "recordings/localplay.h"
#include "setup/frame/remotesetup.h"
#include "ui/skinbutton.h"
#include "ui/skindialog.h"
#include "ui/skinslider.h"
#include "ui/statusbox.h"
#include "util/frameinfo.h"
#include "util/timeconv.h"

class QWidget;

namespace vidarc {

class CScreenNet;
class CClockWnd;
class CSubBarDlg;
class CPlaybackSubBarDlg;
class CTransferProgressDlg;
class CMainVideoHost;

class CMainDlg : public CSkinDialog, public CLocalSetupMembers, public INetOwner, public IScreenOwner {
  Q_OBJECT

 public:
  explicit CMainDlg(QWidget* parent = nullptr);
  ~CMainDlg() override;

  // ---- Life cycle ----
  // Runs the window until it ends; returns IDOK after Quit.
  int DoModal();
  void InitDefaults();
  bool OnInitDialog();
  void InitWindow();
  void CreateDisplayWindow();
  // Quit: stops local playback and the connection's streams, destroys the
  // connection and the display window.
  void OnQuit();
  // Releases everything (once); every way of closing the window ends here.
  void DestroyWindow();
  void ReleaseAll();
  void StopLocalPlay(bool keepSubBar);
  void ClearPlayList();

  // The window's numbered messages (GetSafeHwnd() is where workers post).
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

  // ---- Local settings ----
  void LoadLocalSetup();
  void SaveLocalSetup();
  void FillLocalSetupCopy();
  void OnLocalSetup();
  // Runs the local setup dialog on m_LocalSetupCopy; IDOK when the copy holds
  // the user's choices (mainlocal.cpp).
  virtual int RunLocalSetupDialog();
  // Takes the edited copy back: members, registry, Upgrade folder, log record
  // (the last three outside player mode only).
  void ApplyLocalSetupCopy();

  // ---- Local event log (any thread) ----
  void WriteLocalLog(unsigned recordSize, unsigned group, unsigned event, unsigned reserved, const char* text32,
                     const char* text128) override;

  // ---- What the display window asks (IScreenOwner) ----
  bool HasSoundDevice() const override { return m_bSoundDevice != 0; }
  std::string CameraName(int channel) const override;
  QImage ResourceBitmap(int id) const override;
  QString ResourceText(int id) const override;

  // ---- Shared helpers (the UTC offset is the main window's) ----
  void TimeToFields(int32_t t, DateTimeFields* out) const;
  int32_t FieldsToTime(const DateTimeFields* f) const;
  UtcOffset GetUtcOffset() const { return {m_nUtcOffsetH, m_nUtcOffsetM, m_nUtcOffsetS}; }
  static void ParseFrameDescriptor(const uint8_t* descriptor, FrameInfo* info);
  static void FileHeaderToHost(uint8_t* rec);
  static void FileHeaderToNet(uint8_t* rec);
  static void InfoBlockToHost(uint8_t* rec);
  static void InfoBlockToNet(uint8_t* rec);
  static void IndexBlockToHost(uint8_t* rec);
  static void IndexBlockToNet(uint8_t* rec);
  static void PairToHost(uint8_t* rec);
  static void PairToNet(uint8_t* rec);
  static void FrameHeaderToHost(uint8_t* rec);
  static void TripletsToHost(uint8_t* rec);
  static void TripletsToNet(uint8_t* rec);
  static bool IsValidResolution(int width, int height);
  static bool NormalizeIp(std::string& text);
  static bool IsSameFileName(const std::string& name, const std::string& path);

  // ---- Channel, split and live commands (livecmds.cpp) ----
  void SetSplitMode(int code);
  void SelectChannel(int channel, bool fromDoubleClick);
  void SendViewMask();
  void OnLive();
  void OnOsd();
  void OnArrange();
  void OnSelAudio();
  // Pause (343): freezes and unfreezes live video; pauses local playback.
  void OnPause();
  // Any thread: the selected audio channel against the audio mask.
  void ChooseAudioChannel(bool force) override;
  int GetAudioChannelIndex(int mask) override;
  int GetAudioChannelState(int kind, int channel);
  void ForgetAudioMask() override { m_nLastAudioMask = 0; }
  // Routes the channel, split and live buttons; false for other controls.
  bool OnLiveControl(int id);
  void OnLiveView(WPARAM what, LPARAM arg);
  // What the connection asks for live video.
  IVideoHost* LiveVideoHost() override;
  uint16_t HiddenChannelMask() const override;
  uint16_t ShownChannelMask() const override;
  void LiveStarting(int channelNum) override;
  void LiveChannels(uint16_t mask) override;
  void LiveEnded() override;
  // Any thread: the saved screen layout goes on the display window (posted
  // as WM_LIVE_VIEW with this wParam).
  void ApplySavedLayout() override;
  static constexpr WPARAM kLiveViewSavedLayout = 3;

  // ---- Saved screen layouts (mainlocal.cpp) ----
  // S-Save and S-Load; automatic: the most recently used one, no list.
  void SaveScreenLayout();
  void LoadScreenLayout(bool automatic);

  // ---- Toolbar commands (toolbar.cpp) ----
  void OnConnect();
  void Disconnect();
  void OnLocalSearch();
  void OpenRemoteSearch(bool fromPlayBar, int from, int to);
  void OnRemoteSetup();
  void OnSaveSnapshot();
  void OnLoadSnapshot();
  void OnFirmware();
  void OnFullScreen();
  void OnVersion();
  void OnMinimize();
  void OnMike();
  void OpenPtzPan();
  void OpenPtzZoom();
  void OnTogDown();
  void OnTogUp();
  void OnSysOff();
  void OnRelay();
  void SetRelayButtonState(uint8_t state);
  // Routes a toolbar button to its command; false for other controls.
  bool OnToolbarControl(int id);
  // Posts a status report to this window (any thread).
  void PostStatus(int kind, int code);

  // ---- Status reports (statushost.cpp) ----
  // WM_STATUS_BOX: wParam the sender's handle, lParam kind << 16 | code.
  void OnStatusBox(WPARAM sender, LPARAM kindCode);
  void ShowStatusBox(HWND sender, unsigned kind, unsigned code);
  // Runs the skinned box standing over `over` (true for OK), and the
  // password prompt (the typed text after OK).
  virtual bool RunStatusBox(QWidget* over, const StatusBoxContent& content);
  virtual std::optional<QString> RunPasswordPrompt();

  // ---- What the connection needs of the main window (toolbar.cpp) ----
  HWND NetOwnerWindow() const override { return GetSafeHwnd(); }
  bool HasLocalPlayer() const override { return m_pLocalPlay != nullptr; }
  HWND PasswordPromptWindow() const override;
  void LeaveFullScreen() override;
  // The connection's posted requests (button looks, the plain box).
  bool OnNetMessage(UINT msg, WPARAM wParam, LPARAM lParam);

  // ---- Controls ----
  CSkinButton* Button(int id) const;
  CSkinSlider* Slider(int id) const;
  void SetButtonLook(int id, ButtonLook look);

  // ---- Members other windows and workers use ----
  CScreenWnd* m_pDisplay = nullptr;     // the display window
  CScreenNet* m_pScreenNet = nullptr;   // the connection, null while disconnected
  CLocalPlayThread* m_pLocalPlay = nullptr;
  CClockWnd* m_pClock = nullptr;
  CPlaybackSubBarDlg* m_pSubBarDlg = nullptr;
  CUsbBackupThread* m_pUsbBackup = nullptr;
  CTransferProgressDlg* m_pCopyProgressDlg = nullptr;
  CLocalSearchDlg* m_pLocalSearchDlg = nullptr;
  QDialog* m_pMessageDlg = nullptr;
  QDialog* m_pLocalSetupDlg = nullptr;
  QDialog* m_pFileDlg = nullptr;
  QDialog* m_pPictureDlg = nullptr;
  QDialog* m_pPasswordDlg = nullptr;

  int m_nDrawModeInEffect = 0;  // copied from m_nDrawMode when the display window is made
  LocalSettings m_LocalSetupCopy{};
  uint8_t m_ConfigBuf[kConfigRecordMax] = {};

  int m_nUtcOffsetH = 0, m_nUtcOffsetM = 0, m_nUtcOffsetS = 0;
  int m_nAudioChannel = -1;
  int m_nLastAudioMask = 0;
  int m_nSoundMute = 0;
  int m_nVolumePos = 0;
  int m_nLastShownMask = 0;

  std::string m_strTitle, m_strDefFolder, m_strDateFormatText, m_strDrawModeText;
  uint8_t m_bSavePassword = 1;
  uint16_t m_wFileVersion[4] = {};
  uint8_t m_bSoundDevice = 0;
  int m_bAppActive = 0;
  uint8_t m_bToolbarFolded = 0;
  uint8_t m_bPlayerMode = 0;

  bool m_bConnectAtStart = true;  // tests turn the login at start off
  bool m_bResLoaded = false;  // the resource pack was found
  HMODULE m_hMp4Core = nullptr;
  HMODULE m_hH264 = nullptr;

  CLocalPlayList m_PlayList;
  // Recordings chosen for copying to removable media; freed on destruction.
  std::vector<BackupEntry*> m_pBackupEntries;

  // Tables of the channel, split and playback buttons in id order.
  std::array<CSkinButton*, 16> m_pChannelButtons{};
  std::array<CSkinButton*, 9> m_pSplitButtons{};
  std::array<CSkinButton*, 7> m_pPlayButtons{};

  // ---- Skin, monitors, disk space ----
  void LoadSkin();
  void LayoutControls();
  // Free and total space of the data folder's drive in units of 1,024,000
  // bytes; false (outputs untouched) on an optical disc or when unreadable.
  bool GetDiskSpaceMB(int* freeMB, int* totalMB) const;
  void EnumMonitors();
  // Stops and deletes the removable-media copy worker.
  void StopUsbBackup();
  // The tooltip text of a control as it stands now.
  QString ToolTipText(int id) const;
  MonitorRecord m_Monitors[kMaxMonitors];

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnEraseBkgnd(QPainter& dc) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  void CreateControls();
  void OnControl(int id);
  void OnAlarmNotice();
  void OnApplicationStateChanged(Qt::ApplicationState state);

  // Skin pieces: top, top while folded, left, right, bottom, centre, play bar,
  // and the logo picture from the current folder.
  QPixmap m_bmpTop, m_bmpTopFolded, m_bmpLeft, m_bmpRight, m_bmpBottom, m_bmpCentre, m_bmpPlayBar, m_bmpLogo;
  // Stops every worker that may use the decoder libraries (idempotent).
  void StopWorkers();

  CLocalLog m_log;
  QIcon m_icon;
  std::map<int, QWidget*> m_controls;
  bool m_bWorkersStopped = false;
  bool m_bQuitRequested = false;
  bool m_bReleased = false;
  // The decoding threads' host (made at the first live request).
  std::mutex m_csVideoHost;
  std::shared_ptr<IVideoHost> m_pVideoHost;
};

}  // namespace vidarc
