#pragma once
// The main window's connection to the recorder: it makes the connection at
// login (OnConnect), destroys it at logout (Disconnect), hands it what the
// decoding threads take from the settings, and answers what the connection
// asks of its owner (INetOwner). Where another capability owns an answer
// (the PTZ pads, sound, the local player, the local event log) the question
// goes on to it. (The connection's posted requests for a button's look and
// for the plain box are the status part's rows.) It is what the windows that
// talk to the recorder (remote search, remote setup, firmware upgrade) own
// as their owner (IRecorderWindowOwner): the connection to send through,
// the session, the place of their reply sinks, and, passed on, the
// downloads, the status reports, the channel stills and the owner's box.
// It is handed the window's facts (the window, the display window, the live
// view), the decoder libraries and the parts the questions go on to.
//
// Threads: OnConnect, Disconnect, Net(), the recorder
// windows' methods and the methods INetOwner gives to the user-interface
// thread (PasswordPromptWindow, LeaveFullScreen, PtzPage, MakePtzPad) run
// on the main window's thread (PostStatus on any),
// which is the only thread that changes or reads the connection from here.
// The connection's threads call the methods INetOwner marks "any thread"
// and the live and playback ones (NetOwnerWindow, WriteLocalLog,
// HasLocalPlayer, ClosePasswordPrompt, LiveDisplay, ShownChannelMask,
// LiveStarting, LiveChannels, LiveEnded, ApplySavedLayout,
// HiddenChannelsChanged, AudioMaskChanged, PlaybackStarting,
// PlaybackEnded, PlaybackCommandDone): they read nothing here but the main
// window and its display window, both made before any connection and gone
// after it, and they change the windows only through posted messages
// (PlaybackStarting also sets the display's atomic mode at once).
#include <cstdint>
#include <memory>

#include "net/livereceiver.h"
#include "net/netowner.h"
#include "net/recorderwindow.h"
#include "platform/messages.h"
#include "search/downloadhost.h"
#include "setup/record/channelstill.h"
#include "setup/record/ownerbox.h"

namespace vidarc {

class IMainWindowFacts;
class CDecoderLibraries;
class CMainLocalSetup;
class CMainFirmware;
class CMainSound;
class CMainRemotePlay;
class CMainSkin;
class CMainLocalPlay;
class CMainStatus;
class CMainPtz;
class CMainDownloads;
class CMainSnapshots;
class CScreenNet;

class CMainConnection : public INetOwner, public IRecorderWindowOwner, public IDownloadHostOwner, public IChannelStills,
                        public IOwnerMessageBox {
 public:
  // What the connection's owner uses; the window outlives them all.
  struct Parts {
    // The login's parent, the window messages are posted to, the display
    // window and the live view.
    IMainWindowFacts& window;
    const CDecoderLibraries& libraries;  // handed to the decoding threads
    // The player mode, the login's choices, the deinterlacing and the
    // local event log.
    CMainLocalSetup& settings;
    CMainFirmware& firmware;      // the upload that ends before a logout
    CMainSound& sound;            // the sound device and the microphone
    CMainRemotePlay& remotePlay;  // the playback clock and the search connection
    CMainSkin& skin;              // the buttons' looks after a logout
    CMainLocalPlay& localPlay;    // whether a local player runs
    CMainStatus& status;          // the password prompt, the status reports and boxes
    CMainPtz& ptz;                // the PTZ page and pads
    CMainDownloads& downloads;    // the download panels' host
    CMainSnapshots& snapshots;    // the channel stills
  };
  explicit CMainConnection(const Parts& parts);
  ~CMainConnection() override;

  // The connect button: logs in (the login dialog first), or out while a
  // connection stands. Nothing in player mode.
  void OnConnect();
  // Destroys the connection (its streams and threads stop, BYE goes out,
  // the logout record is written) after what sends through it has stopped;
  // the buttons of a connection go back to their looks without one.
  void Disconnect();
  // The connection; null while disconnected. The window's parts are handed
  // reaches to the capabilities they use through it (mainparts.cpp).
  CScreenNet* Net() const { return m_pScreenNet.get(); }
  bool IsConnected() const { return m_pScreenNet != nullptr; }
  // What the decoding threads take from the settings (libraries and the
  // deinterlace choices), handed to the connection.
  DecoderSettings MakeDecoderSettings() const;

  // ---- INetOwner ----
  HWND NetOwnerWindow() const override;
  void WriteLocalLog(unsigned recordSize, unsigned group, unsigned event, unsigned reserved, const char* text32,
                     const char* text128) override;
  bool HasLocalPlayer() const override;
  void ClosePasswordPrompt() override;
  HWND PasswordPromptWindow() const override;
  void LeaveFullScreen() override;
  IVideoDisplay* LiveDisplay() override;
  uint16_t ShownChannelMask() const override;
  void LiveStarting(int channelNum) override;
  void LiveChannels(uint16_t mask) override;
  void LiveEnded() override;
  // The saved screen layout goes on the display window (posted as
  // WM_LIVE_VIEW, kLiveViewSavedLayout), after the live start that the
  // connection posted before.
  void ApplySavedLayout() override;
  void HiddenChannelsChanged(bool resetAvailable) override;
  void AudioMaskChanged(uint16_t mask) override;
  PtzChannelInput PtzPage() const override;
  HWND MakePtzPad(PtzPad pad, int mode) override;
  void PlaybackStarting(int channelNum) override;
  void PlaybackEnded() override;
  void PlaybackCommandDone() override;
  bool HasSoundDevice() const override;
  std::unique_ptr<ILiveAudioSink> MakeAudioThread(bool live) override;

  // ---- IRecorderWindowOwner (HasLocalPlayer above) ----
  INetSender* Sender() override;
  const IRecorderSession& Session() const override;
  void SetReplySink(ReplyWindow which, IReplySink* sink) override;
  ISearchConnection* SearchConnection() override;
  const CSessionFacts* Facts() const override;
  const CRecorderRights* Rights() const override;
  CRecorderClock* Clock() override;
  int DateFormat() const override;
  void PostStatus(int kind, int code) override;
  // ---- IDownloadHostOwner (the download panels') ----
  IDownloadHost* DownloadHost() override;
  // ---- IChannelStills (the snapshots') and IOwnerMessageBox (the main window's) ----
  bool GrabChannelImage(CMotionAreaCtrl* target, int channel) override;
  bool RunStatusBox(QWidget* over, const StatusBoxContent& content) override;

 private:
  Parts m_parts;
  std::unique_ptr<CScreenNet> m_pScreenNet;  // null while disconnected
};

}  // namespace vidarc
