#pragma once
// The main window: a borderless 928 x 712 dialog that owns every object that
// lives longer than one dialog (display window, connection, live view, local
// player, clock, settings, event log) and runs from program start to Quit.
// It keeps window life, layout, the toolbar's routing and the ownership of
// the parts; each capability holds its own state and handlers in a class of
// its own: the live view (liveview.h), snapshots and the picture viewer
// (mainsnapshots.h), the firmware upgrade (mainfirmware.h), saved screen
// layouts (mainlayouts.h), PTZ (mainptz.h), sound and the microphone
// (mainsound.h), the configuration exchange (mainsetup.h) and the
// connection's life with what the connection asks of its owner
// (mainconnection.h), and the display window's questions
// (maindisplayowner.h). The connection (net/screennet.h) holds the facts
// about the recorder.
//
// Window messages go through one routing table (messagerouter.h): each
// capability registers the rows of the messages it takes. What the
// connection and the display window ask goes to classes of their own
// (mainconnection.h, maindisplayowner.h), which pass each question on to
// the capability that owns the answer; the other interfaces the lower
// floors ask through stay on the main window.
//
// Threads: every member belongs to the user-interface thread. The
// connection and the decoding threads reach the main window only through
// the connection's owner (mainconnection.h: its methods marked "any
// thread" reach here only the window handle, the local event log, whether
// a local player runs, the display window and the sound capability) and
// through posted messages to GetSafeHwnd(); the decoding threads' host is
// the connection's live receiver, so no worker reads another member of the
// main window. The connection is changed only on the
// user-interface thread, which is the only thread that reads it from here.
#include <QIcon>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/liveview.h"
#include "app/locallog.h"
#include "app/localsettings.h"
#include "app/mainlayout.h"
#include "app/mainservices.h"
#include "app/messagerouter.h"
#include "app/settingsfile.h"
#include "media/display/screenwnd.h"
#include "net/netowner.h"
#include "net/livereceiver.h"
#include "net/playrules.h"
#include "net/recorderwindow.h"
#include "net/searchstore.h"
#include "net/rights.h"
#include "platform/library.h"
#include "platform/messages.h"
#include "recordings/localplay.h"
#include "search/localsearchowner.h"
#include "recordings/playlist.h"
#include "recordings/playorigin.h"
#include "recordings/recwriters.h"
#include "setup/record/channelstill.h"
#include "setup/record/ownerbox.h"
#include "ui/skinbutton.h"
#include "ui/skindialog.h"
#include "ui/skinslider.h"
#include "ui/statusbox.h"
#include "app/playbardlg.h"
#include "util/frameinfo.h"
#include "util/timeconv.h"

class QWidget;

namespace vidarc {

class CScreenNet;
class CLocalPlayHost;
class CClockWnd;
class CSubBarDlg;
class CPlaybackSubBarDlg;
class CTransferProgressDlg;
class CFwUpgradeDlg;
class CMainDownloads;
class CMainSnapshots;
class CMainFirmware;
class CMainPtz;
class CMainSound;
class CMainSetup;
class CMainLayouts;
class CMainConnection;
class CMainDisplayOwner;

class CMainDlg : public CSkinDialog,
                 protected CLocalSetupMembers,
                 public ILiveViewOwner,
                 public ILocalSearchOwner,
                 public IRecWriterOwner,
                 public IPlayBarOwner,
                 public IOwnerMessageBox {
  Q_OBJECT

  friend class CMainDownloads;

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
  void StopLocalPlay(bool keepSubBar) override;
  void ClearPlayList() override;
  // What the local panels remember of the current play list (ClearPlayList
  // frees it).
  LocalPlayOrigin& PlayOrigin() override { return m_PlayOrigin; }
  // ---- What the local search window asks (ILocalSearchOwner, recmain.cpp) ----
  std::string LocalSetsFolder() const override;
  std::string LocalLogFile() const override;
  bool PlayerOnlyMode() const override { return m_bPlayerMode != 0; }
  bool DownloadRunning() const override;
  int DateFormatSetting() const override { return m_nDateFormat; }
  LocalConnectionFacts ConnectionFacts() const override;
  const CPlayList* RunningPlayList() const override { return m_pLocalPlay ? &m_PlayNodes : nullptr; }
  DisplayEventList& DisplayEvents() override { return m_DisplayEvents; }
  void ShowLocalStatus(int kind, int code) override { PostStatus(kind, code); }
  QWidget* MakeToolPanel(int templateId, QWidget* slot, std::function<void()> closeWindow) override;
  // Whether OnInitDialog logs in at once (tests turn it off first).
  void SetConnectAtStart(bool on) { m_bConnectAtStart = on; }

  // The window's numbered messages (GetSafeHwnd() is where workers post),
  // each to the row of its capability in the routing table.
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

  // ---- What the main window holds ----
  CScreenWnd* Display() const { return m_pDisplay; }
  CScreenNet* Connection() const;
  CLiveView& LiveView() { return *m_liveView; }
  CClockWnd* Clock() const { return m_pClock; }
  // The playback clock of remote playback, under the position slider (null
  // while none runs).
  CClockWnd* PlayClock() const { return m_pPlayClock; }
  CLocalPlayThread* LocalPlayer() const override { return m_pLocalPlay; }
  // A local player started by the local search window (the main window
  // deletes it when playback stops).
  void SetLocalPlayer(CLocalPlayThread* player);
  // The removable-media copy worker started by the local search window (the
  // main window stops and deletes it).
  void SetUsbBackup(CUsbBackupThread* worker) { m_pUsbBackup = worker; }
  CUsbBackupThread* UsbBackup() const { return m_pUsbBackup; }
  // The copy's progress strip (the downloads keep it).
  CTransferProgressDlg* CopyProgress() const;
  // ---- Downloads and the two progress strips (maindownload.h) ----
  CMainDownloads& Downloads() const { return *m_pDownloads; }
  CLocalSetupMembers& Settings() { return *this; }
  LocalSettings& LocalSetupCopy() { return m_LocalSetupCopy; }
  bool IsPlayerMode() const { return m_bPlayerMode != 0; }
  bool IsToolbarFolded() const { return m_bToolbarFolded != 0; }
  bool IsResourcePackLoaded() const { return m_bResLoaded; }
  HMODULE Mpeg4Library() const { return m_hMp4Core; }
  HMODULE H264Library() const override { return m_hH264; }
  const MonitorRecord* Monitors() const { return m_Monitors; }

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
                     const char* text128);

  // ---- What the display window asks (maindisplayowner.h) ----
  friend class CMainDisplayOwner;
  CMainDisplayOwner& DisplayOwner() { return *m_displayOwner; }
  bool HasLocalPlayer() const { return m_pLocalPlay != nullptr; }
  bool IsLocalPlayerPaused() const;
  bool GetLocalAudioFacts(int channel, AudioMarkFacts* facts) const;
  // The time the clock and the sub-toolbar show: the remote player's in
  // remote playback, the local player's in local playback, else the time of
  // the pictures on the screen.
  int32_t PlaybackClockTime() const;
  bool GetLocalPlayerSpeed(int* speed) const;
  LiveBackupFacts LiveBackup() const;
  // The live backup writer for a base name; null while this build has no
  // writer for live video (the right click then offers nothing).
  std::unique_ptr<ILiveBackupWriter> MakeLiveBackupWriter(const std::string& baseName);
  void StartLiveBackup(std::unique_ptr<ILiveBackupWriter> writer);
  void StopLiveBackup();

  // ---- Snapshots and the picture viewer (mainsnapshots.h) ----
  CMainSnapshots& Snapshots() { return *m_snapshots; }

  // ---- Shared helpers (the UTC offset is the main window's) ----
  void TimeToFields(int32_t t, DateTimeFields* out) const;
  int32_t FieldsToTime(const DateTimeFields* f) const;
  UtcOffset GetUtcOffset() const { return {m_nUtcOffsetH, m_nUtcOffsetM, m_nUtcOffsetS}; }
  void SetUtcOffset(const UtcOffset& o);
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

  // ---- Saved screen layouts (mainlayouts.h) ----
  CMainLayouts& Layouts() { return *m_layouts; }

  // ---- Toolbar commands (toolbar.cpp) ----
  void OnLocalSearch();
  // The local search window while it runs (null otherwise).
  CLocalSearchDlg* LocalSearchWindow() const { return m_pLocalSearchDlg; }
  void OpenRemoteSearch(bool fromPlayBar, int from, int to);
  void OnFullScreen();
  void OnVersion();
  void OnMinimize();
  void OnTogDown();
  void OnTogUp();
  void OnSysOff();
  void OnRelay();
  void SetRelayButtonState(uint8_t state);
  // The record button: switches the recorder's recording on or off.
  void OnRecord();

  // ---- The recorder's configuration exchange (mainsetup.h) ----
  CMainSetup& RemoteSetup() { return *m_setup; }

  // ---- The firmware upgrade (mainfirmware.h) ----
  CMainFirmware& Firmware() { return *m_firmware; }
  // The rights gate of a command: false when the command is to do nothing; a
  // refused command also reports the missing right.
  bool Admitted(GuardedCommand cmd);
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
  bool RunStatusBox(QWidget* over, const StatusBoxContent& content) override;
  virtual std::optional<QString> RunPasswordPrompt();
  bool StatusBoxOpen() const { return m_pMessageDlg != nullptr; }
  bool LocalSetupOpen() const { return m_pLocalSetupDlg != nullptr; }
  // The program's file version (four words).
  std::array<uint16_t, 4> FileVersion() const {
    return {m_wFileVersion[0], m_wFileVersion[1], m_wFileVersion[2], m_wFileVersion[3]};
  }

  // ---- The connection: login, logout and what it asks (mainconnection.h) ----
  friend class CMainConnection;
  CMainConnection& MainConnection() { return *m_connection; }

  // ---- Playback, record and sound commands (playback.cpp) ----
  // The playback buttons 340-343 and 346 by the display's mode.
  void OnPlayButton(int id);
  // Stop (345) and WM_RIGHT_CLOSE_PLAY.
  void StopPlayback();
  // WM_SHOW_SUBBAR: a new sub-toolbar (wParam 1 local, 0 remote mode).
  void ShowSubBar(bool local);
  // The recorder answered a play request: the display's event list goes
  // unless the playback came from the event list.
  void RemotePlayStarted();
  // WM_SHOW_CLOCK: remote playback started; its playback clock shows the
  // connection's play time until playback or the connection ends.
  void OnShowClock();
  void DestroyPlayClock();
  void DestroySubBar();
  CPlaybackSubBarDlg* SubBar() const { return m_pSubBarDlg; }
  // The position slider released: a local player seeks there.
  void SeekLocal(int position);
  // A recording opened for playback whose set was closed by its writer and
  // damaged since (a file cut short) plays to its last whole frame; a box
  // says so once playback has started.
  void ReportDamagedRecording();
  // WM_SLIDER_PRESS, _MOVE and _RELEASE of the position slider (420): the
  // press and the drag hold the player's slider updates back, the release
  // seeks.
  void OnPositionSlider(UINT msg, LPARAM pos);
  // Whether the remote search window reopens after a stop (tests count it).
  int RemoteSearchReopens() const { return m_nSearchReopens; }
  // Sub 03's range as it went to the remote search window (tests).
  std::pair<int32_t, int32_t> LastBackupRange() const { return m_lastBackupRange; }

  // ---- IPlayBarOwner ----
  int32_t PlayBarTime() const override;
  QRect PlayBarArea() const override;
  QPoint PlayBarOrigin() const override;
  QPixmap PlayBarBitmap(int id) const override;
  void OpenBackupRange(int32_t from, int32_t to) override;
  const DisplayEventList& PlayBarEvents() const override { return m_DisplayEvents; }
  void JumpRemoteEvent(bool next, uint32_t time, uint8_t kind) override;
  void LocalPlayControl(int code) override;
  void OpenBookmarkList() override;
  void JumpLocalRecording(bool next) override;
  std::string PlayingRecordingPath() const override;
  std::string LogFolder() const override;
  void PlayBarStatus(int kind, int code) override;

  // ---- PTZ (mainptz.h; the connection's questions go on to it) ----
  CMainPtz& Ptz() { return *m_ptz; }

  // ---- Sound, the recorder's audio and the microphone (mainsound.h) ----
  CMainSound& Sound() { return *m_sound; }

  // ---- What the windows of the recorder and the local player need ----
  // (The recorder's windows own the connection's side: mainconnection.h.)
  IVideoDisplay* LocalDisplay() override;

  // ---- Local playback (recmain.cpp) ----
  // Opens the recording of the Download folder at the entry's time and
  // plays it: live video stops first (one producer per picture hand-over).
  // No matching recording: the no-data status box. WM_OPEN_RECORDING
  // carries a heap RecordingEntry in lParam, taken by the handler.
  bool OpenRecording(const RecordingEntry& entry) override;
  // The play list of the running player (freed when playback stops).
  const CPlayList& PlayNodes() const { return m_PlayNodes; }
  CLocalPlayHost* LocalPlayHost() const { return m_pLocalHost.get(); }

  // ---- Live backup (recmain.cpp) ----
  // Starts backing up live video into the Download folder as a set named
  // `baseName` (empty: the PC's time in hexadecimal). Refused (false) while
  // no live video runs, while a backup runs, or for a name that is not a
  // safe file name of at most 100 characters (a status box says so).
  bool StartLiveBackup(const std::string& baseName);
  // (StopLiveBackup, the display's too, stops the running backup; its set
  // is closed.)
  bool IsLiveBackupOn() const;
  // The writers' side (any thread): progress goes here; a failure is kept
  // and posted as WM_RECWRITER_FAILED.
  HWND RecWriterWindow() const override { return GetSafeHwnd(); }
  void RecWriterFailed(const RecWriteFailure& failure) override;
  // Closes the sets of the Download folder that a dead program left open
  // and names them in one status box (not in player mode).
  void CloseLeftOpenSets();

  // ---- Controls ----
  CSkinButton* Button(int id) const;
  CSkinSlider* Slider(int id) const;
  void SetButtonLook(int id, ButtonLook look) override;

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

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnEraseBkgnd(QPainter& dc) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  // The routing table's rows of the main window's own messages.
  void AddRoutes();
  // WM_CLOSE: ends the dialogs over the main window, then the window.
  void OnCloseRequest();
  void CreateControls();
  void OnControl(int id);
  void OnAlarmNotice();
  void OnApplicationStateChanged(Qt::ApplicationState state);
  // Stops every worker that may use the decoder libraries (idempotent).
  void StopWorkers();
  // What the local player's reader reported (recmain.cpp).
  void OnLocalPlayerNote(WPARAM note, LPARAM value);
  void ApplyLocalLooks(const LocalControlLooks& looks);
  // After a command that may have changed the shown panes.
  void LocalShownChanged();
  // Puts the display and the playback controls back once playback ends.
  void ResetAfterLocalPlay(bool keepSubBar);
  // Stops the backup and tells what a failed writer kept (recmain.cpp).
  void OnRecWriterFailed();
  // A status box of ready-made lines over the main window.
  void ShowTextBox(const std::vector<std::string>& lines);
  // A recorder time as the status boxes show it.
  std::string FormatRecorderTime(uint32_t t) const;

  // The windows and workers the main window owns.
  CScreenWnd* m_pDisplay = nullptr;             // a child widget
  std::unique_ptr<CMainConnection> m_connection;  // owns the connection
  std::unique_ptr<CMainDisplayOwner> m_displayOwner;  // what the display window asks
  std::unique_ptr<CLiveView> m_liveView;
  CLocalPlayThread* m_pLocalPlay = nullptr;
  CClockWnd* m_pClock = nullptr;
  CClockWnd* m_pPlayClock = nullptr;  // remote playback's
  CPlaybackSubBarDlg* m_pSubBarDlg = nullptr;
  CUsbBackupThread* m_pUsbBackup = nullptr;
  std::unique_ptr<CMainDownloads> m_pDownloads;
  CLocalSearchDlg* m_pLocalSearchDlg = nullptr;
  QDialog* m_pMessageDlg = nullptr;
  QDialog* m_pLocalSetupDlg = nullptr;
  QDialog* m_pPasswordDlg = nullptr;

  int m_nDrawModeInEffect = 0;  // copied from m_nDrawMode when the display window is made
  LocalSettings m_LocalSetupCopy{};
  std::unique_ptr<CMainFirmware> m_firmware;
  std::unique_ptr<CMainPtz> m_ptz;
  std::unique_ptr<CMainSound> m_sound;
  std::unique_ptr<CMainSetup> m_setup;
  std::unique_ptr<CMainLayouts> m_layouts;

  int m_nUtcOffsetH = 0, m_nUtcOffsetM = 0, m_nUtcOffsetS = 0;

  std::string m_strTitle, m_strDefFolder, m_strDateFormatText, m_strDrawModeText;
  uint8_t m_bSavePassword = 1;
  uint16_t m_wFileVersion[4] = {};
  int m_bAppActive = 0;
  uint8_t m_bToolbarFolded = 0;
  uint8_t m_bPlayerMode = 0;

  bool m_bConnectAtStart = true;
  bool m_bResLoaded = false;  // the resource pack was found
  HMODULE m_hMp4Core = nullptr;
  HMODULE m_hH264 = nullptr;

  std::unique_ptr<CMainSnapshots> m_snapshots;
  LocalPlayOrigin m_PlayOrigin;
  // The display window's event list (the local event panel fills it).
  DisplayEventList m_DisplayEvents;
  // The connection as the search windows get it: an event list's Play also
  // sets the display's event list (playback.cpp).
  class CSearchPlayRelay;
  std::unique_ptr<CSearchPlayRelay> m_pSearchRelay;
  // Sub 05: the local search window on its bookmark panel, run once the
  // bar's press has returned.
  void RunBookmarkList();
  CPlayList m_PlayNodes;
  std::unique_ptr<CLocalPlayHost> m_pLocalHost;
  // A writer's failure, from its thread to the user-interface thread.
  std::mutex m_writeFailLock;
  std::vector<RecWriteFailure> m_writeFailures;
  // Recordings chosen for copying to removable media; freed on destruction.
  std::vector<BackupEntry*> m_pBackupEntries;

  // Tables of the channel, split and playback buttons in id order.
  std::array<CSkinButton*, 16> m_pChannelButtons{};
  std::array<CSkinButton*, 9> m_pSplitButtons{};
  std::array<CSkinButton*, 7> m_pPlayButtons{};
  MonitorRecord m_Monitors[kMaxMonitors];

  // Skin pieces: top, top while folded, left, right, bottom, centre, play bar,
  // and the logo picture from the current folder.
  QPixmap m_bmpTop, m_bmpTopFolded, m_bmpLeft, m_bmpRight, m_bmpBottom, m_bmpCentre, m_bmpPlayBar, m_bmpLogo;

  CLocalLog m_log;
  QIcon m_icon;
  std::map<int, QWidget*> m_controls;
  CMessageRouter m_router;
  int m_nSearchReopens = 0;
  std::pair<int32_t, int32_t> m_lastBackupRange{0, 0};
  bool m_bWorkersStopped = false;
  bool m_bQuitRequested = false;
  bool m_bReleased = false;
};

// The connection as the main window hands it to the search windows. It adds
// one step to a Play of the remote event list: the display's event list is
// set to the played kind and row (with no entries: the recorder steps
// through its own events), so the sub-toolbar offers Previous and Next.
// User-interface thread.
class CMainDlg::CSearchPlayRelay : public ISearchConnection {
 public:
  explicit CSearchPlayRelay(CMainDlg& dlg) : m_dlg(dlg) {}
  CSearchStore& Store() override;
  void SetSearchChannelMask(uint32_t mask) override;
  bool IsTransferOn() const override;
  bool StartSearchPlay(const SearchPlayStart& start) override;

 private:
  CMainDlg& m_dlg;
};

}  // namespace vidarc
