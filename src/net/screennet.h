#pragma once
// The connection to one recorder: its socket, the connect, receive and
// keep-alive threads, the handshake record and the state that other windows
// read. Created by the main window on a confirmed login, stopped by
// DestroyWindow and then deleted by its owner.
//
// Every message to the recorder goes through Send() and friends, which hold
// the connection's send lock for the whole message; nobody else touches the
// socket.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "net/helloinfo.h"
#include "net/netowner.h"
#include "net/protocol.h"

namespace vidarc {

class CRemoteSearchDlg;
class CVideoThread;

constexpr int kRightRows = 9;
constexpr int kRightSlots = 56;
constexpr size_t kDbUpdatableSize = 8176;
constexpr size_t kCollectBufferSize = 1244160;

// The senders that windows and workers other than the connection use.
class INetSender {
 public:
  virtual ~INetSender() = default;
  // One message (header and payload) under the send lock; false when the
  // connection is closed or the send failed.
  virtual bool SendHeader(NetHeader header, const void* payload, size_t length) = 0;
  // Bytes already framed by the caller, under the same lock.
  virtual bool SendRaw(const uint8_t* buf, size_t length) = 0;
};

class CScreenNet : public INetSender {
 public:
  explicit CScreenNet(INetOwner* owner);
  ~CScreenNet() override;
  CScreenNet(const CScreenNet&) = delete;
  CScreenNet& operator=(const CScreenNet&) = delete;

  // Copies the login in, each cut to its field (address 127, ID and password
  // 15, description 259 characters).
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

  // ---- Commands of the toolbar ----
  void SendLiveRequest();
  void StopLive();
  void StopRemotePlay();
  void StopTransfer();
  void StartListen();
  void StopListen();
  void SendDbInfoRequest();
  void SendSetDbUpdatable();
  void SendReboot();
  // Asks the recorder to return to its factory configuration; the remote
  // setup frame, if open, closes because its record no longer holds.
  void SendDbInit();

  // ---- Live video and audio (live.cpp) ----
  void SendAudioOn();
  void SendAudioOff();
  void StartAudioThread(bool live);
  void StopAudioThread();
  // The display window hands a new live backup writer over (the connection
  // feeds, stops and deletes it); StopLiveBackup ends it.
  void SetLiveBackupWriter(std::unique_ptr<ILiveBackupWriter> writer);
  void StopLiveBackup();
  bool HasLiveBackup();
  // Whether the channel has a decoding thread now (tests, diagnostics).
  bool HasVideoThread(int channel);
  // Frames and audio blocks taken whole from live data (tests, diagnostics).
  std::atomic<uint32_t> m_nLiveFrames{0};
  std::atomic<uint32_t> m_nLiveAudioBlocks{0};
  std::atomic<uint32_t> m_nLiveDropped{0};  // malformed or oversized messages
  // Called on the receive thread for every live video frame taken whole,
  // just before it is queued (channel, word 3 of its header); null by
  // default. Set before connecting; benchmarks time the path with it.
  using LiveFrameObserver = void (*)(void* context, int channel, uint32_t frameTime);
  LiveFrameObserver m_pLiveFrameObserver = nullptr;
  void* m_pLiveFrameContext = nullptr;

  // ---- Intervals (tests shorten them) ----
  void SetKeepAliveInterval(int ms) { m_keepAliveIntervalMs = ms; }
  void SetHelloTimeout(int ms) { m_helloTimeoutMs = ms; }
  void SetConnectTimeout(int ms) { m_connectTimeoutMs = ms; }
  // The pauses StopLive (after LIVE_STOP) and StopLiveBackup take.
  void SetStopPauses(int liveStopMs, int backupStopMs) {
    m_liveStopPauseMs = liveStopMs;
    m_backupStopPauseMs = backupStopMs;
  }

  bool IsOpen() const { return m_nSocket.load() >= 0; }

  // ---- State read by other windows ----
  HelloInfo m_hello;
  std::atomic<bool> m_bLoggedIn{false};
  std::atomic<bool> m_bHelloDone{false};
  std::atomic<bool> m_bLiveOn{false};
  std::atomic<bool> m_bRemotePlayOn{false};
  std::atomic<bool> m_bTransferOn{false};
  std::atomic<bool> m_bListenOn{false};
  std::atomic<bool> m_bAudioOn{false};
  std::atomic<bool> m_bRecordOn{false};
  std::atomic<bool> m_bDbRequestPending{false};
  std::atomic<bool> m_bLiveRequestPending{false};
  std::atomic<bool> m_bPlayRequestPending{false};
  std::atomic<bool> m_bLivePaused{false};
  std::atomic<bool> m_bNewerFirmware{false};
  std::atomic<bool> m_bViewChSupported{false};
  std::atomic<int> m_nHelloFlag6{0};
  std::atomic<int> m_nModelFamily{kFamilyUnknown};
  std::atomic<uint32_t> m_nStreamSerial{0};
  std::atomic<uint16_t> m_wLiveDropMask{0};
  std::atomic<uint32_t> m_nAudioMask{0};
  std::atomic<uint16_t> m_nBackupAudioMask{0};
  std::atomic<bool> m_bBackupOverflow{false};
  std::atomic<bool> m_bBackupStopping{false};
  // Remote playback as the channel and split commands see it: the last
  // playback command sent (1 step back, 2 backward, 3 forward, 7 step
  // forward), the next frame starts a new stream serial, and the playback
  // channels the remote search window chose.
  std::atomic<int> m_nPlayMode{0};
  std::atomic<bool> m_bNewSegment{false};
  std::atomic<uint32_t> m_nSearchChannelMask{0};
  // The sizes of the last space shortage (megabytes), stored before the
  // status report that shows them and cleared by it.
  std::atomic<int32_t> m_nNeedSpace{0};
  std::atomic<int32_t> m_nFreeSpace{0};

  char m_szAddress[128] = {};
  uint16_t m_nPort = 0;
  char m_szUserID[16] = {};
  char m_szPassword[16] = {};
  char m_szDescription[260] = {};
  char m_szCameraName[16][32] = {};

  // The recorder's clock record (DST_INFO), read by the DST and NTP setup
  // pages. Those pages ask for the recorder's time themselves through
  // SendRaw/SendHeader and get WM_DVR_TIME_ACK with the time in wParam.
  static constexpr size_t kDstInfoSize = 1204;
  uint8_t m_DstInfo[kDstInfoSize] = {};

  // Rights (every byte 1 until the recorder sends its own).
  uint8_t m_byRights[kRightRows][kRightSlots];
  int m_nUserSlot = 0;
  // The relay-control block and the relay state it reports.
  uint8_t m_DbUpdatable[kDbUpdatableSize] = {};
  std::atomic<uint8_t> m_nRelayState{0};

  // The remote search window while it is open (its replies are collected
  // for it); set and cleared by the main window.
  CRemoteSearchDlg* m_pRemoteSearchDlg = nullptr;
  // Windows that the connection's replies reach (posted to, never touched).
  HWND m_hRemoteSearchDlg = kNoWindow;
  HWND m_hRemoteSearchPrompt = kNoWindow;
  HWND m_hRemoteSetupDlg = kNoWindow;
  HWND m_hFwUpgradeDlg = kNoWindow;
  HWND m_hClockWnd = kNoWindow;
  HWND m_hPtzPanel = kNoWindow;
  // The PTZ panel is in its dome-menu mode (its dome pad is open): the
  // channel and split commands are ignored meanwhile.
  std::atomic<bool> m_bPtzDomeMenu{false};
  HWND m_hPtzPad = kNoWindow;
  HWND m_hDomePad = kNoWindow;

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

  // A whole live message (audio block or video frame) in m_LiveBuf.
  void HandleLiveMessage(const NetHeader& h, size_t length);
  void HandleLiveAudio(const NetHeader& h, const uint32_t words[9], size_t length);
  void HandleLiveVideo(const NetHeader& h, size_t length);

  // Reads payload bytes on the receive thread.
  bool ReadPayload(uint8_t* buf, size_t n);
  bool DropPayload(size_t n);
  int ReadReason(const NetHeader& h, uint8_t* extra8 = nullptr);

  void PostStatus(int kind, int code);
  void PostButtonLook(int control, ButtonLook look);
  void WriteLog(unsigned event);

  std::array<Handler, 512> m_handlers;

 private:
  void ConnectThread();
  void ReceiveThread();
  void KeepAliveThread();
  void ApplyAudioBit(const NetHeader& h);
  void StartKeepAlive();
  void StopKeepAlive();
  void StopReceive();
  void CloseSocket();
  void WipePassword();
  void InitLiveHandlers();
  void StopVideoThreads();

  INetOwner* m_owner;
  std::atomic<int> m_nSocket{-1};
  std::mutex m_sendLock;
  std::mutex m_threadLock;  // guards starting and joining the threads

  std::thread m_connectThread;
  std::thread m_recvThread;
  std::thread m_keepAliveThread;

  std::atomic<bool> m_bClosing{false};       // the owner tears the connection down
  std::atomic<bool> m_bRecvStop{true};       // stop request for the receive thread
  std::atomic<bool> m_bKeepAliveStop{true};
  std::mutex m_keepAliveLock;
  std::condition_variable m_keepAliveWake;

  // The hello time-out, watched by the receive thread.
  std::atomic<bool> m_bHelloPending{false};
  std::chrono::steady_clock::time_point m_helloDeadline;

  int m_keepAliveIntervalMs = 10000;
  int m_helloTimeoutMs = 60000;
  int m_connectTimeoutMs = 21000;
  int m_liveStopPauseMs = 50;
  int m_backupStopPauseMs = 100;
  bool m_bDestroyed = false;

  // Live data is collected here and nowhere else: remote playback has its
  // own buffer and count.
  std::vector<uint8_t> m_LiveBuf;
  size_t m_nLiveLen = 0;
  bool m_bLiveSkipping = false;  // the message under way did not fit: drop to its last fragment

  // The decoding threads, one per channel. The receive thread looks a thread
  // up and queues to it under m_csVideo, so StopLive cannot delete it between
  // the two.
  std::mutex m_csVideo;
  std::unique_ptr<CVideoThread> m_pVideoThread[16];
  std::mutex m_csAudio;
  std::unique_ptr<ILiveAudioSink> m_pAudioThread;
  std::mutex m_csBackup;
  std::unique_ptr<ILiveBackupWriter> m_pLiveBackup;
};

// Connect errors as the status box shows them (kind 1): 0 time-out,
// 1 refused, 2 address not available, 3 host unreachable, else the error
// number (numbers below 5 are moved above the codes that have texts).
int ConnectErrorCode(int err);

}  // namespace vidarc
