#pragma once
// The main window: a borderless 928 x 712 dialog that owns every object that
// lives longer than one dialog (display window, connection, live view, local
// player, clock, settings, event log) and runs from program start to Quit.
// It keeps window life, layout, the toolbar's routing and the ownership of
// the parts; each capability holds its own state and handlers in a class of
// its own: the live view (liveview.h), snapshots and the picture viewer
// (mainsnapshots.h), the firmware upgrade (mainfirmware.h), saved screen
// layouts (mainlayouts.h), PTZ (mainptz.h), sound and the microphone
// (mainsound.h), the configuration exchange (mainsetup.h), the skin and
// the controls (mainskin.h), the local settings and their dialog with the
// program's settings, the player mode, the local event log and the
// standard-time offset (mainlocal.h), local playback (mainlocalplay.h), the
// playback sub-toolbar's questions (mainplaybar.h), the live backup
// (mainlivebackup.h), downloads and the copy to removable media
// (maindownload.h), remote playback with the sub-toolbar and the playback
// clock (mainremoteplay.h), the notices and status boxes (mainstatus.h),
// the window's own commands and the toolbar's fold (mainwindowcmds.h), the
// connection's life with what the connection asks of its owner
// (mainconnection.h), and the display window's questions
// (maindisplayowner.h); the decoder libraries are loaded and
// freed in one place (decoderlibs.h). The parts are held together
// (mainparts.h), which keeps the order they are made and torn down in, the
// window's state the parts follow (mainstate.h) and what the recorder's
// windows use (recorderwindows.h). The connection (net/screennet.h) holds
// the facts about the recorder.
//
// Window messages go through one routing table (messagerouter.h), the
// buttons through one command table (controltable.h) and what a confirmed
// status box does through one table of answers (statusanswers.h): each
// capability registers its rows. What the connection and the display
// window ask goes to classes of their own (mainconnection.h,
// maindisplayowner.h), which pass each question on to the capability that
// owns the answer.
//
// Threads: every member belongs to the user-interface thread. The
// connection and the decoding threads reach the main window only through
// the connection's owner (mainconnection.h: its methods marked "any
// thread" reach here only the window handle, the local event log of the
// local settings (mainlocal.h), the window's state, the display window and
// the sound capability) and through posted messages to GetSafeHwnd(); the
// decoding threads' host is the connection's live receiver, so no worker
// reads another member of the main window. The connection is changed only
// on the user-interface thread, which is the only thread that reads it
// from here.
#include "app/controltable.h"
#include "app/decoderlibs.h"
#include "app/mainparts.h"
#include "app/mainwindowfacts.h"
#include "app/messagerouter.h"
#include "platform/msgids.h"
#include "ui/skindialog.h"

class QCloseEvent;
class QEvent;
class QObject;
class QPainter;
class QWidget;

namespace vidarc {

class CScreenNet;
class CScreenWnd;
class IMainDisplay;
class CClockWnd;

class CMainDlg : public CSkinDialog, public IMainWindowFacts {
  Q_OBJECT

 public:
  explicit CMainDlg(QWidget* parent = nullptr);
  ~CMainDlg() override;

  // ---- Life cycle ----
  // Runs the window until it ends; returns IDOK after Quit.
  int DoModal();
  bool OnInitDialog();
  void InitWindow();
  void CreateDisplayWindow();
  // Quit: stops local playback and the connection's streams, destroys the
  // connection and the display window.
  void OnQuit();
  // Releases everything (once); every way of closing the window ends here.
  void DestroyWindow();
  void ReleaseAll();
  // Whether OnInitDialog logs in at once (tests turn it off first).
  void SetConnectAtStart(bool on) { m_bConnectAtStart = on; }

  // The window's numbered messages (GetSafeHwnd() is where workers post),
  // each to the row of its capability in the routing table.
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

  // ---- What the main window holds (what its parts may ask of it) ----
  CSkinDialog& Window() override { return *this; }
  // The display window as the parts use it, and the window itself (the
  // window's own, and the tests').
  IMainDisplay* DisplayView() const override;
  CScreenWnd* Display() const { return m_pDisplay; }
  // The connection (null while disconnected): the window's own, and the
  // tests'; its parts are handed only the capabilities they use.
  CScreenNet* Connection() const;

 protected:
  // A test puts its own local settings in the place of the window's.
  CMainDlg(QWidget* parent, const CMainParts::LocalSetupMaker& makeLocalSetup);
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnEraseBkgnd(QPainter& dc) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;
  // The parts (mainparts.h), made before the controls. The window hands
  // none of them out: each is given what it uses when it is made.
  CMainParts m_parts;

 private:
  // The routing table's rows of the main window's own messages.
  void AddRoutes();
  // WM_CLOSE: ends the dialogs over the main window, then the window.
  void OnCloseRequest();
  // A button's click: the row of its id in the command table, else the live
  // view's buttons (maincommandtable.cpp).
  void OnControl(int id);
  // The command table's rows: each capability's buttons and the main
  // window's own, among them the playback buttons, which go to the playback
  // the display shows.
  void AddControls();
  // Stop (and WM_RIGHT_CLOSE_PLAY): the playback the display shows ends.
  void StopPlayback();
  // What a confirmed status box does and what the boxes ask: each part's
  // rows (statusanswers.h).
  void AddAnswers();
  CControlTable m_commands;
  // Stops every worker that may use the decoder libraries (idempotent).
  void StopWorkers();

  // The windows the main window owns (child widgets).
  CScreenWnd* m_pDisplay = nullptr;
  CClockWnd* m_pClock = nullptr;

  bool m_bConnectAtStart = true;
  CDecoderLibraries m_libraries;

  friend struct CMainDlgTestAccess;  // tests read the routing table and the parts
  CMessageRouter m_router;
  bool m_bWorkersStopped = false;
  bool m_bQuitRequested = false;
  bool m_bReleased = false;
};

}  // namespace vidarc
