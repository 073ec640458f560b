#pragma once
// The connection to one recorder: its socket, the connect, receive and
// keep-alive threads, the handshake record, the recorder's notices and the
// state that other windows read. Created by the main window on a confirmed
// login, stopped by DestroyWindow and then deleted by its owner.
//
// Every message to the recorder goes through Send() and friends, which hold
// the connection's send lock for the whole message; nobody else touches the
// socket. A message that cannot be sent whole ends the connection: the
// recorder would read the rest of the stream out of step.
//
// Threads: the connect thread makes the socket and starts the receive
// thread, which runs the handlers; the keep-alive thread only sends. The
// user-interface thread calls the commands and the teardown. Everything the
// threads share is private: flags and masks are atomics, the records from
// the recorder (hello, rights, camera names, covert flags) sit under
// m_csFacts and are read through getters that copy them out. Readers see the
// facts through IRecorderSession; writers call a command that owns its rule.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "config/configrecord.h"
#include "util/session.h"
#include "net/answerwatch.h"
#include "net/collector.h"
#include "net/helloinfo.h"
#include "net/livereceiver.h"
#include "net/netsender.h"
#include "net/netowner.h"
#include "net/protocol.h"
#include "net/recorderinfo.h"
#include "net/remoteplay.h"
#include "net/replysink.h"
#include "net/requests.h"
#include "net/rights.h"
#include "net/searchstore.h"

namespace vidarc {

constexpr int kRightSlots = 56;
constexpr size_t kDbUpdatableSize = 8176;
constexpr size_t kDbChangeSize = 596;
constexpr size_t kLiveRightsSize = 928;
constexpr size_t kPresetRightsSize = 58;

// The second system-information block (SYS_ETC_INFO_EX) as the recorder
// sent it; the System pages build their list positions from it
// (setup/system/recorderinfo.h).
struct EtcInfo {
  bool valid = false;  // a block of the right size came
  uint8_t block[kSysEtcInfoExSize] = {};
};

// The sizes of the last space shortage, in megabytes.
struct SpaceReport {
  int32_t need = 0;
  int32_t free = 0;
};

class CScreenNet : public INetSender, public IRecorderSession, public ISearchConnection {
 public:
  explicit CScreenNet(INetOwner* owner);
  ~CScreenNet() override;
  CScreenNet(const CScreenNet&) = delete;
  CScreenNet& operator=(const CScreenNet&) = delete;

  // Copies the login in, each cut to its field (address 127, ID and password
  // 15, description 259 characters). Before StartConnect.
  void SetLogin(const char* address, uint16_t port, const char* userId, const char* password,
                const char* description);

  // Starts the connect thread.
  bool StartConnect();
  // The teardown: stops every activity and thread, says goodbye, closes the
  // socket and writes the logout record. Safe to call more than once.
  void DestroyWindow();

  // ---- Sending ----
  bool SendHeader(NetHeader header, const void* payload, size_t length) override;
  bool SendRaw(const uint8_t* buf, size_t length) override;
  bool Send(uint16_t command, const void* payload = nullptr, size_t length = 0, uint32_t params = 0);

  // ---- Commands of the toolbar and the status box ----
  void StopRemotePlay();
  // Ends the download; `why` goes to its writer.
  void StopTransfer(TransferEnd why = TransferEnd::kStopped);
  // The main window's figures for the status box of too little room.
  void SetSpaceReport(int32_t need, int32_t free) {
    m_nNeedSpace = need;
    m_nFreeSpace = free;
  }
  // Backup: the download writer takes the TRANS_DATA messages from now on,
  // the transfer is on and the data is asked for (TRANS_DATA_REQ with the
  // range body). False, the writer stopped and gone, when the request could
  // not be sent.
  bool StartTransfer(std::unique_ptr<IDownloadWriter> writer, const void* body, size_t length);
  bool HasTransferWriter() const;
  // The receive thread's pause after each TRANS_DATA message the writer
  // took is the writer's queue count / 8 ms, at most this long: a writer that
  // stops taking never holds the receive thread for good.
  static constexpr int kTransferPauseLimitMs = 200;
  static int TransferPauseMs(size_t queueCount);
  // Two-way audio (ptzcontrol.cpp). StartListen asks the recorder (with a
  // sound device); its answer alone switches the microphone on. StopListen
  // ends it (A_LISTEN_STOP_REQ when it ran) and darkens Mike.
  void StartListen();
  void StopListen();
  // The owner started its microphone sender on the recorder's answer, or
  // ended it on a refusal (user-interface thread).
  void OnListenStarted();
  void OnListenStopped();
  void SendDbInfoRequest();
  // The relay-control block goes back with its first byte set to `state`;
  // it waits for its answer like a configuration request (nothing is sent
  // while one is pending).
  void SendSetDbUpdatable(uint8_t state);
  void SendRecordOn() { Send(REC_ON_REQ); }
  void SendRecordOff() { Send(REC_OFF_REQ); }

  // ---- The configuration record (user-interface thread) ----
  // The receive thread stages a record whose CRC-32 matched and posts
  // WM_DB_INFO_ACK; the main window takes it when no setup frame is open:
  // its first bytes go to `configBuf` (kConfigRecordMax bytes, zero past
  // the record), and the
  // whole record becomes the one being edited. False when none is staged.
  bool TakeConfigRecord(uint8_t* configBuf);
  // Length of the record being edited (0: none).
  size_t EditedRecordLength() const {
    std::lock_guard<std::mutex> g(m_csDb);
    return m_editRecord.Length();
  }
  // Sends the edited record back (DB_UPDATE_REQ): `configBuf` followed by
  // the part of the record the main window does not keep, with a new
  // CRC-32; the record sent is the one kept from then on, and the caller's
  // buffer may be wiped. The exchange stays pending until the recorder
  // answers; a record too long for one message is not sent (kind 24 code 1)
  // and ends it, and so does a failed send.
  bool SendDbUpdate(const uint8_t* configBuf);
  // The record sent last, again, after the recorder refused it and the
  // operator asked to send it again: only when no other exchange is pending.
  bool ResendDbUpdate();
  // Forgets the record (wiped): the frame was cancelled, or a refused record
  // will not go again. The recorder's acceptance forgets it by itself.
  void DropEditedRecord();
  // Ends the exchange without an answer (the frame was cancelled).
  void ClearDbRequest() { m_bDbRequestPending = false; }
  void SendReboot();
  // Asks the recorder to return to its factory configuration; the remote
  // setup frame, if open, closes because its record no longer holds.
  void SendDbInit();
  // RelayCtrl: asks the recorder for the relay state it does not report.
  void ToggleRelay();
  // The sizes of the last space shortage, used once: a report with both
  // sizes is cleared by taking it.
  SpaceReport TakeSpaceReport();
  // Whether a typed password is the account's stored one (exact).
  bool PasswordMatches(const std::string& typed) const;

  // ---- Live video and audio (the live receiver) ----
  void SendLiveRequest() { m_live.SendLiveRequest(); }
  void StopLive() { m_live.StopLive(); }
  void SendAudioOn() { m_live.SendAudioOn(); }
  void SendAudioOff() { m_live.SendAudioOff(); }
  void StartAudioThread(bool live) { m_live.StartAudioThread(live); }
  void StopAudioThread() { m_live.StopAudioThread(); }
  void StopLiveBackup() { m_live.StopLiveBackup(); }
  // Freezes or unfreezes live video (the Pause button); true when frozen.
  bool PauseLive() { return m_live.ToggleLivePause(); }
  CLiveReceiver& Live() { return m_live; }
  const CLiveReceiver& Live() const { return m_live; }

  // ---- The channels the recorder is asked for ----
  // The display's shown channels changed: during live video the recorder is
  // asked for them (LIVE_REQ); during remote playback, where the recorder
  // knows the command, for those of them that play back (PLAY_VIEW_CH).
  void AskForShownChannels(uint16_t shown);
  // The same for a restored screen layout, which may come before the
  // recorder has confirmed live video: while the live request is still
  // unanswered the recorder is asked for the channels all the same.
  void AskForLayoutChannels(uint16_t shown);
  // Remote stepping: the next frame starts a new segment, so that the panes
  // get a key frame.
  void StartNewPlaybackSegment() { m_play.StartNewSegment(); }

  // ---- Remote playback (the remote player) ----
  // Asks the recorder to play back `channels` (bit n = channel n + 1) from
  // `from` (recorder time), every record type, open end (the go-to form).
  // False when nothing was sent (a local player runs, or a playback runs).
  bool StartRemotePlay(uint32_t channels, uint32_t from);
  // The same for any Play: the request, its body and the play state it
  // leaves, as the search panels plan them (search/requests.h).
  bool StartRemotePlay(const PlayRequestPlan& plan);
  // The playback buttons and the sub-toolbar: 1 step back, 2 backward, 3
  // forward, 4 pause, 7 step forward.
  void RemotePlayControl(int mode) { m_play.Control(mode); }
  // The step the display window shows (0 in step mode).
  int GetPlayStep() const { return m_play.PlayStep(); }
  bool IsPlayStepMode() const { return m_play.IsStepMode(); }
  RemotePlayState PlayState() const { return m_search.PlayState(); }
  CRemotePlayer& Player() { return m_play; }
  const CRemotePlayer& Player() const { return m_play; }
  // The receive thread is asked to end (the pacing wait gives up).
  bool IsReceiveStopping() const { return m_bRecvStop.load(); }

  // ---- Windows of the recorder ----
  // Registers (or, with null, unregisters) the sink of a window; the
  // connection posts that window's replies to it and asks it to close.
  void SetReplySink(ReplyWindow which, IReplySink* sink);
  bool HasReplySink(ReplyWindow which) const;
  // Asks a registered window to close.
  void CloseWindow(ReplyWindow which);
  // Posts a notice to a registered window (nothing when it is not open).
  void NotifyWindow(ReplyWindow which, UINT msg, WPARAM wParam);

  // ---- The remote search window ----
  // What the connection keeps for it between openings (any thread).
  CSearchStore& Search() { return m_search; }
  const CSearchStore& Search() const { return m_search; }
  // ---- ISearchConnection ----
  CSearchStore& Store() override { return m_search; }
  void SetSearchChannelMask(uint32_t mask) override { m_play.SetSearchChannelMask(mask); }
  bool StartSearchPlay(const SearchPlayStart& start) override;
  // ---- PTZ (ptzcontrol.cpp; user-interface thread) ----
  // Opens the panel in a mode (kPtzModePan, kPtzModeZoom), or shows an open
  // one and switches it; a new panel asks the recorder about the chosen
  // camera.
  void OpenPtzPanel(int mode);
  // PTZ_CHANNEL_REQ for the PTZ channel in the panel's mode.
  void SendPtzChannel();
  // The display window made another channel the PTZ camera.
  void SetPtzChannel(int channel);
  // PTZ_MOVE_STOP, or PTZ_MOVE_REQ with the direction's code in the panel's
  // mode.
  void SendPtzMove(bool stop, int direction);
  // PTZ_MOVE_REQ of a keypad result (sub-command mode + 8, the number).
  void SendPtzPreset(int mode, int number);
  // A pad's own PTZ_MOVE_REQ (dome menu access, Sel, Prev).
  void SendPtzCommand(int subCommand);
  // Opens the keypad with a value, or ends a pending learning run.
  void OpenPtzPad(int value);
  // The panel's preset button: flag 0 (pressed) opens the keypad or ends a
  // learning run; other flags do nothing.
  void OnPtzPresetButton(int flag);
  // A learning run starts for `number` (the keypad's learn Set, OK).
  void StartLearningRun(int number);
  void ClosePtzPanel();
  void ClosePtzController();
  // Opens the dome pad (the panel enters its dome-menu mode) or brings it.
  void ShowPtzMenuPanel();
  void ClosePtzMenuPanel();
  // Live video stopped or the connection goes: all three pads close (any
  // thread).
  void ClosePtzPads();
  // The pads' handles (kNoWindow when closed).
  HWND PtzPanel() const { return LivePad(m_hPtzPanel); }
  HWND PtzKeypad() const { return LivePad(m_hPtzPad); }
  HWND DomePad() const { return LivePad(m_hDomePad); }
  int PtzChannel() const { return m_nPtzChannel.load(); }
  int PtzState() const { return m_nPtzState.load(); }
  int PtzMode() const;
  bool IsPresetPending() const { return m_bPresetPending.load(); }
  int PendingPreset() const { return m_nPendingPreset.load(); }
  // The account's preset right (Set and Dome of the keypad).
  bool HasPresetRight() const;

  // ---- The recorder's clock (any thread) ----
  // DST entry `index` of the recorder's table (invalid when out of range).
  DstRule DstEntry(int index) const;
  // The first word of the table, in host order.
  uint32_t DstWord() const;
  // The DST page that the recorder's time goes to (kNoWindow: none).
  void SetDstPage(HWND page) { m_hDstPage = page; }

  // ---- Intervals (tests shorten them) ----
  // A new keep-alive interval takes effect at once.
  void SetKeepAliveInterval(int ms);
  void SetHelloTimeout(int ms) { m_helloTimeoutMs = ms; }
  void SetConnectTimeout(int ms) { m_connectTimeoutMs = ms; }
  // How long a send may make no progress before the connection ends.
  void SetSendStallLimit(int ms) { m_sendStallMs = ms; }
  // How long nothing at all may arrive while live video or remote playback
  // is on before the connection counts as lost.
  void SetSilenceLimit(int ms) { m_silenceLimitMs = ms; }
  // How long a configuration request (DB_INFO_REQ, DB_UPDATE_REQ, the relay
  // block) may wait for its whole answer before the exchange ends and the
  // status box says that the recorder did not answer.
  static constexpr int kDbAnswerLimitMs = 60000;
  void SetDbAnswerLimit(int ms) { m_dbAnswer.SetLimit(ms); }
  void SetStopPauses(int liveStopMs, int backupStopMs) { m_live.SetStopPauses(liveStopMs, backupStopMs); }
  // How the receive thread takes the download's pause (set before it runs;
  // tests record the pauses instead of sleeping).
  void SetTransferSleep(std::function<void(int ms)> sleep) { m_transferSleep = std::move(sleep); }

  // ---- Facts (any thread) ----
  bool IsOpen() const { return m_nSocket.load() >= 0; }
  HelloInfo Hello() const;
  int ChannelCount() const override;
  bool IsNewerFirmware() const { return m_bNewerFirmware.load(); }
  bool IsViewChSupported() const { return m_bViewChSupported.load(); }
  int HelloFlag6() const { return m_nHelloFlag6.load(); }
  bool IsTransferOn() const override { return m_bTransferOn.load(); }
  bool IsListenOn() const { return m_bListenOn.load(); }
  bool IsAudioOn() const { return m_bAudioOn.load(); }
  bool IsPlayRequestPending() { return m_play.IsRequestPending(); }
  bool IsLivePaused() const { return m_live.IsLivePaused(); }
  // The PTZ panel is in its dome-menu mode (user-interface thread).
  bool IsPtzDomeMenu() const;
  bool IsNewSegment() const { return m_play.IsNewSegment(); }
  uint8_t RelayState() const { return m_nRelayState.load(); }
  // The recorder's blocks read by the setup pages and the PTZ pads.
  std::array<uint8_t, kSysEtcInfoSize> SysEtcInfo() const;
  EtcInfo SysEtcInfoEx() const;
  std::array<uint8_t, kPresetRightsSize> PresetRights() const;
  uint32_t StreamSerial() const { return m_live.StreamSerial(); }
  uint32_t SearchChannelMask() const { return m_play.SearchChannelMask(); }
  int UserSlot() const { return m_nUserSlot.load(); }
  // The login's address, port and site description with the hello record,
  // for the search window's system panel.
  SystemInfoSource SystemInfo() const;
  // What the rights gate of the toolbar's commands reads (rights.h).
  CommandFacts CommandState() const;

  // ---- IRecorderSession ----
  bool IsConnected() const override { return true; }
  bool IsLoggedIn() const override { return m_bLoggedIn.load(); }
  bool IsHelloDone() const override { return m_bHelloDone.load(); }
  bool IsLiveOn() const override { return m_live.IsLiveOn(); }
  bool IsRemotePlayOn() const override { return m_play.IsOn(); }
  bool IsRecordOn() const override { return m_bRecordOn.load(); }
  bool IsDbRequestPending() const override { return m_bDbRequestPending.load(); }
  uint16_t LiveDropMask() const override { return m_live.LiveDropMask(); }
  uint16_t CovertMask() const override { return m_wCovertMask.load(); }
  uint16_t HiddenMask() const override { return m_wHiddenMask.load(); }
  uint32_t AudioMask() const override { return m_live.AudioMask(); }
  int AudioChannel() const override { return m_live.AudioChannel(); }
  std::string CameraName(int channel) const override;
  // CAM_INFO_CHANGE's byte of the channel (1 for every camera until the
  // recorder reports them).
  int CameraInfo(int channel) const override;
  int ModelFamily() const override { return m_nModelFamily.load(); }
  uint8_t ProductNumber() const override;
  bool HasRight(int row) const override;
  int PlayMode() const override { return m_play.PlayMode(); }
  int PlaySpeed() const override { return m_play.PlayStep(); }
  uint32_t PlayTime() const override { return m_play.PlayTime(); }

 protected:
  using Handler = bool (CScreenNet::*)(const NetHeader&);
  // One message from the socket: its header, the audio bit, then the
  // command's handler. False when a read failed, which ends the receive
  // thread.
  bool ReceiveMessage();
  // Takes a connected socket as if the connect thread had made it, without
  // starting the receive thread: tests and the fuzzer then read messages
  // with ReceiveMessage. False when the connection has a socket already.
  bool AdoptSocket(int s);

 private:
  friend class CLiveReceiver;
  friend class CRemotePlayer;
  friend struct CScreenNetTestAccess;  // tests put the connection in states no recorder reply makes yet

  // Receive handlers: each reads its whole payload and returns false only
  // when a read failed.
  bool RecvFn_Unknown(const NetHeader& h);
  bool RecvFn_Ack(const NetHeader& h);
  bool RecvFn_Hello48Ack(const NetHeader& h);
  bool RecvFn_Bye48(const NetHeader& h);
  bool RecvFn_LiveChannelInfo(const NetHeader& h);
  bool RecvFn_LiveData(const NetHeader& h);
  bool RecvFn_LiveNack(const NetHeader& h);
  bool RecvFn_LiveStopNack(const NetHeader& h);
  bool RecvFn_RecStatus(const NetHeader& h);
  bool RecvFn_DbChange(const NetHeader& h);
  bool RecvFn_RightChange(const NetHeader& h);
  bool RecvFn_RightChange2(const NetHeader& h);
  bool RecvFn_NetLiveChChange(const NetHeader& h);
  // The remote search window's replies (searchreplies.cpp).
  void InstallSearchHandlers();
  bool PostToSearchWindow(std::unique_ptr<RecorderReply> reply);
  bool RecvFn_SearchReply(const NetHeader& h);
  bool RecvFn_SearchRefusal(const NetHeader& h);
  bool RecvFn_TransOnAck(const NetHeader& h);
  bool RecvFn_TransOnNack(const NetHeader& h);
  bool RecvFn_TransData(const NetHeader& h);
  bool RecvFn_TransEnd(const NetHeader& h);
  bool RecvFn_RecAnswer(const NetHeader& h);
  bool RecvFn_Refusal(const NetHeader& h);
  bool RecvFn_AlarmNotice(const NetHeader& h);
  bool RecvFn_PresetRights(const NetHeader& h);
  bool RecvFn_SysEtcInfo(const NetHeader& h);
  bool RecvFn_SysEtcInfoEx(const NetHeader& h);
  bool RecvFn_DbInfoAck(const NetHeader& h);
  bool RecvFn_DbInfoNack(const NetHeader& h);
  bool RecvFn_DbUpdateAnswer(const NetHeader& h);
  bool RecvFn_DbUpdatable(const NetHeader& h);
  bool RecvFn_SetDbUpdatableAnswer(const NetHeader& h);
  bool RecvFn_FirmwareReply(const NetHeader& h);
  bool RecvFn_PtzChannelAck(const NetHeader& h);
  bool RecvFn_ListenAck(const NetHeader& h);
  bool RecvFn_ListenNack(const NetHeader& h);
  bool RecvFn_DvrTimeAck(const NetHeader& h);
  bool RecvFn_DstInfo(const NetHeader& h);
  bool RecvFn_CamInfoChange(const NetHeader& h);
  // Reads a whole payload into `out` (false when a read failed).
  bool ReadWhole(const NetHeader& h, std::vector<uint8_t>& out);
  static HWND LivePad(const std::atomic<HWND>& h);
  bool RecvFn_PlayOnAck(const NetHeader& h);
  bool RecvFn_PlayRefused(const NetHeader& h);
  bool RecvFn_PlayChannelInfo(const NetHeader& h);
  bool RecvFn_PlayData(const NetHeader& h);
  bool RecvFn_PlayDataFinish(const NetHeader& h);
  bool RecvFn_PlayDone(const NetHeader& h);
  bool RecvFn_PlayFail(const NetHeader& h);
  bool RecvFn_PlayAbsTime(const NetHeader& h);

  // Reads payload bytes on the receive thread. Until the hello is answered
  // every read ends at the hello deadline.
  bool ReadPayload(uint8_t* buf, size_t n);
  int ReadLimitMs() const;
  // Whether the hello deadline has passed with no answer (receive thread).
  bool HelloOverdue() const;
  void ReportHelloTimeOut();
  bool DropPayload(size_t n);
  int ReadReason(const NetHeader& h, uint8_t* extra8 = nullptr);

  void PostStatus(int kind, int code);
  void PostButtonLook(int control, ButtonLook look);
  void WriteLog(unsigned event);
  // A send that could not finish its message: the connection ends and the
  // owner is told (once).
  void SendFailed();

  void ConnectThread();
  void ReceiveThread();
  void KeepAliveThread();
  void ApplyAudioBit(const NetHeader& h);
  void StartKeepAlive();
  void StopKeepAlive();
  void StopReceive();
  void CloseSocket();
  void WipePassword();
  // The rights notices after their own layout was read: the account's slot
  // among `names` (slot numbers from firstSlot; `usable` says which may log
  // in), its password, and the covert channels it may not see. False when
  // the account is gone: the connection ends.
  bool ApplyRights(const char (*names)[32], const char (*passwords)[32], const bool* usable, int count,
                   int firstSlot, uint16_t* lastCovert, bool olderRules);
  // The hidden channels from the covert flags, the rights and the live rights
  // (under m_csFacts).
  uint16_t HiddenChannelsLocked(bool maySeeCovert) const;
  bool MaySeeCovertLocked() const;

  INetOwner* m_owner;
  std::atomic<int> m_nSocket{-1};
  std::mutex m_sendLock;
  std::mutex m_threadLock;  // guards starting and joining the threads

  std::thread m_connectThread;
  std::thread m_recvThread;
  std::thread m_keepAliveThread;

  std::atomic<bool> m_bClosing{false};       // the owner tears the connection down
  std::atomic<bool> m_bRecvStop{true};       // stop request for the receive thread
  std::atomic<bool> m_bSendFailed{false};    // a message could not be sent whole
  std::atomic<bool> m_bKeepAliveStop{true};
  std::mutex m_keepAliveLock;
  std::condition_variable m_keepAliveWake;

  // The hello time-out, watched by the receive thread (the deadline is set
  // before the thread starts).
  std::atomic<bool> m_bHelloPending{false};
  std::chrono::steady_clock::time_point m_helloDeadline;

  // Intervals: set by the owner or a test, read by the threads.
  std::atomic<int> m_keepAliveIntervalMs{10000};
  bool m_bKeepAliveRetime = false;  // under m_keepAliveLock
  std::atomic<int> m_helloTimeoutMs{60000};
  std::atomic<int> m_connectTimeoutMs{21000};
  std::atomic<int> m_sendStallMs{10000};
  std::atomic<int> m_silenceLimitMs{60000};
  bool m_bDestroyed = false;

  // The login (written before the connect thread starts; the password also
  // by the rights notices, under m_csFacts).
  char m_szAddress[128] = {};
  uint16_t m_nPort = 0;
  char m_szUserID[16] = {};
  char m_szPassword[16] = {};
  char m_szDescription[260] = {};

  // The recorder's records, under m_csFacts.
  mutable std::mutex m_csFacts;
  HelloInfo m_hello;
  uint8_t m_byRights[kRightRows][kRightSlots];  // every byte 1 until the recorder sends its own
  char m_szAccountName[27][32] = {};
  char m_szAccountPassword[27][32] = {};
  uint8_t m_DbChange[kDbChangeSize] = {};
  char m_szCameraName[16][32] = {};
  uint8_t m_byLiveRights[kLiveRightsSize];     // every byte 1 until the recorder sends its own
  uint8_t m_PresetRights[kPresetRightsSize];   // every byte 1 until the recorder sends its own
  uint8_t m_SysEtcInfo[kSysEtcInfoSize] = {};
  EtcInfo m_etcInfo;
  uint8_t m_RightRecord[584] = {};
  uint8_t m_RightRecord2[3650] = {};
  bool m_bStoredHidden[16] = {};
  uint16_t m_wCovertSeen = 0;   // the covert flags at the last RIGHT_CHANGE
  uint16_t m_wCovertSeen2 = 0;  // and at the last RIGHT_CHANGE2
  std::atomic<int> m_nUserSlot{0};
  std::atomic<uint16_t> m_wCovertMask{0};
  std::atomic<uint16_t> m_wHiddenMask{0};

  std::atomic<bool> m_bLoggedIn{false};
  // The recorder accepted the login and the session's logout record is
  // still to be written (by the teardown, however the session ended).
  std::atomic<bool> m_bSessionOpen{false};
  std::atomic<bool> m_bHelloDone{false};
  std::atomic<bool> m_bTransferOn{false};
  std::atomic<bool> m_bListenOn{false};
  std::atomic<bool> m_bAudioOn{false};
  std::atomic<bool> m_bRecordOn{false};
  std::atomic<bool> m_bDbRequestPending{false};
  std::atomic<bool> m_bNewerFirmware{false};
  std::atomic<bool> m_bViewChSupported{false};
  std::atomic<int> m_nHelloFlag6{0};
  std::atomic<int> m_nModelFamily{kFamilyUnknown};
  // The sizes of the last space shortage (megabytes), stored before the
  // status report that shows them and cleared by it.
  std::atomic<int32_t> m_nNeedSpace{0};
  std::atomic<int32_t> m_nFreeSpace{0};
  // The configuration exchange: the fragments of DB_INFO_ACK (receive
  // thread), the checked record staged for the main window, the relay
  // block and the record being edited or sent (under m_csDb: the
  // recorder's acceptance wipes it on the receive thread).
  CCollector m_DbBuf;
  CAnswerWatch m_dbAnswer{kDbAnswerLimitMs};
  mutable std::mutex m_csDb;
  ConfigRecord m_stagedRecord;
  bool m_bRecordStaged = false;
  ConfigRecord m_editRecord;
  uint8_t m_DbUpdatable[kDbUpdatableSize] = {};
  std::atomic<uint8_t> m_nRelayState{0};
  // The PTZ pads' handles (written on the user-interface thread), the PTZ
  // camera, its state (0 no answer yet, 1 no PTZ there, 2 PTZ there), the
  // panel's mode, and a learning run in progress with its preset number.
  std::atomic<HWND> m_hPtzPanel{kNoWindow};
  std::atomic<HWND> m_hPtzPad{kNoWindow};
  std::atomic<HWND> m_hDomePad{kNoWindow};
  std::atomic<int> m_nPtzChannel{0};
  std::atomic<int> m_nPtzState{0};
  std::atomic<int> m_nPtzMode{0};
  std::atomic<bool> m_bPresetPending{false};
  std::atomic<int> m_nPendingPreset{0};
  // A two-way audio start request waits for its answer: only then does an
  // A_LISTEN_ACK switch the microphone on.
  std::atomic<bool> m_bListenRequested{false};
  // The recorder's clock record (DST_INFO, first word in host order) and
  // camera presence (CAM_INFO_CHANGE), under m_csClock; the DST page that
  // the recorder's time goes to.
  mutable std::mutex m_csClock;
  uint8_t m_DstInfo[kDstInfoSize] = {};
  uint8_t m_CamInfo[16];
  std::atomic<HWND> m_hDstPage{kNoWindow};

  // The windows the connection's replies reach.
  mutable std::mutex m_csSinks;
  std::array<IReplySink*, kReplyWindows> m_sinks{};

  std::array<Handler, 512> m_handlers;
  // The search window's reply being collected (receive thread only), and
  // what the connection keeps for the window.
  static constexpr size_t kSearchReplyCapacity = 2400000;
  CCollector m_searchCollector{kSearchReplyCapacity};
  uint16_t m_nSearchCollecting = 0;
  CSearchStore m_search;
  // The download writer (replaced on the user-interface thread, used on the
  // receive thread, both under the lock) and the TRANS_DATA message being
  // collected (receive thread only).
  mutable std::mutex m_csTransfer;
  std::unique_ptr<IDownloadWriter> m_pTransfer;
  static constexpr size_t kTransDataCapacity = 2400000;
  CCollector m_transCollector{kTransDataCapacity};
  std::function<void(int ms)> m_transferSleep = [](int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  };
  // The live half; made after everything else but the remote player.
  CLiveReceiver m_live;
  // Remote playback hands its frames to the live half's decoding threads,
  // so it goes first.
  CRemotePlayer m_play;
};

// Connect errors as the status box shows them (kStatusConnectFailed):
// ConnectCode, else the error number (numbers below 5 are moved above the
// codes that have texts).
int ConnectErrorCode(int err);

// The eight replies collected whole for the remote search window.
bool IsSearchReply(uint16_t command);

}  // namespace vidarc
