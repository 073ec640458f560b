#pragma once
// A simulated recorder for tests and demonstrations. It listens on
// 127.0.0.1, serves one client at a time, answers HELLO from its own profile
// and accounts, counts keep-alives, records every message it receives and can
// be told to misbehave.
//
// Each command is answered by a handler from a table that callers extend
// (SetHandler), so that further recorder behaviour is added without changing
// the session loop.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/helloinfo.h"
#include "net/protocol.h"

namespace vidarc::sim {

struct Account {
  std::string id;
  std::string password;
  // Rows 0-8 of the account's rights (1 granted; rows 6 and 8 let it log in).
  std::array<uint8_t, 9> rights{1, 1, 1, 1, 1, 1, 1, 1, 1};
};

class CConfigExchange;
class CFirmwareReceiver;
class CPtzAudioSim;
class CPlaybackSim;

// The goodbye's reason that says the login was refused.
constexpr int kByeLoginRefused = 34;

struct Profile {
  HelloInfo hello;
  std::vector<Account> accounts;  // the first eight are the rights notice's slots
  std::vector<uint8_t> record;    // the configuration record it starts with
  // BYE48 reason for a user the recorder does not know and for a wrong
  // password: the login was refused (the client's text asks the operator to
  // check both).
  int byeReasonUnknownUser = kByeLoginRefused;
  int byeReasonWrongPassword = kByeLoginRefused;
  // Send the configuration and rights notices right after the hello answer,
  // as a recorder does when an account logs in. The configuration notice
  // (DB_CHANGE) carries the covert cameras and camera names of the record it
  // keeps (config()), which its Camera name page shows too.
  bool noticesAtLogin = false;
  // The recorder records; its relay state (0 no relay, 1 off, 2 on).
  bool recording = true;
  uint8_t relayState = 1;
  // Answer REC_ON_REQ / REC_OFF_REQ with a refusal of this reason (0: do it).
  int recordRefusal = 0;
  // Answer SET_DB_UPDATABLE with a refusal of this reason (0: take it).
  int relayRefusal = 0;
  // Answer SEND_TEST_MAIL_REQ with SEND_TEST_MAIL_NACK of this reason (0:
  // SEND_TEST_MAIL_ACK); a request whose payload is not 516 bytes is refused
  // with reason 1.
  int testMailRefusal = 0;
  // The login accounts and rights notices come from the configuration
  // record it keeps (system_sim.h) instead of `accounts`.
  bool accountsFromRecord = false;
  // Answer DB_INIT_REQ with DB_INIT_NACK of this reason (0: the record
  // returns to `record` and DB_INIT_ACK answers).
  int dbInitRefusal = 0;
  // Its system-information blocks (SYS_ETC_INFO, SYS_ETC_INFO_EX), sent
  // after the hello answer when not empty, of any size. A profile reports
  // DefaultSysEtcInfo() and no second block.
  std::vector<uint8_t> sysEtcInfo;
  std::vector<uint8_t> sysEtcInfoEx;
};

// The model text the simulated recorder reports for its main firmware.
constexpr const char* kSimModelText = "MV-NVR16-2A";

// The system-information block (SYS_ETC_INFO) that the simulated recorder
// reports: its languages (English first, the one its record names) and the
// PTZ protocols of its cameras and controllers with their baud counts.
std::vector<uint8_t> DefaultSysEtcInfo();

// A 16-channel Morvid recorder with one account "admin" / "1234".
Profile DefaultProfile();
// The same recorder under another product number and channel count.
Profile MakeProfile(uint8_t productNumber, uint8_t channels);

struct Message {
  NetHeader header;
  std::array<uint8_t, kNetHeaderSize> raw{};  // the header as it came off the wire
  std::vector<uint8_t> payload;
  std::chrono::steady_clock::time_point when;
};

// How the recorder misbehaves. Set before the client connects: the
// recorder's threads read it without a lock. StopReading() is the change
// made while it runs.
struct Script {
  size_t segmentSize = 0;     // cut everything it sends into pieces of this size (0: whole)
  int segmentGapMs = 0;       // pause between pieces
  bool neverAnswerHello = false;
  bool closeInHelloPayload = false;  // sends half of the hello answer, then closes
  int helloPayloadSize = -1;  // answer size other than 768 (the rest is zero)
  int forceByeReason = 0;     // refuse every login with this reason (0: check accounts)
  std::vector<uint16_t> unknownBeforeHello;  // commands (16 payload bytes) sent before the answer
  std::vector<uint8_t> junkBeforeHello;      // raw bytes, no message, sent before the answer
  int stallBeforeAnswerMs = 0;
  bool answerDbInfo = true;   // answer DB_INFO_REQ with the configuration record
};

// Live video and audio as the recorder sends them after LIVE_REQ: H.264 from
// a Morvid recorder, MPEG-4 from a Kestra recorder (by the profile's product
// number).
struct LiveConfig {
  int width = 352;              // picture size of every channel (multiples of 16)
  int height = 240;
  int fps = 30;                 // frames per second per channel
  size_t fragmentSize = 16384;  // payload bytes per LIVE_DATA message
  int keyInterval = 30;         // a key frame every this many frames
  int loopFrames = 60;          // frames made per channel, then repeated
  uint16_t audioMask = 0x000F;  // channels that carry audio (0: no audio blocks)
  int fragmentsAfterStop = 3;   // LIVE_DATA fragments still sent after LIVE_STOP
  int nackReason = 0;           // answer LIVE_REQ with LIVE_NACK and this reason (0: stream)
  uint32_t channelInfoHigh = 0; // the upper half of LIVE_CHANNEL_INFO's mask
  bool cameraH264 = false;      // H.264 coded as a camera codes it (libx264) instead of lossless
  bool audioOn = false;         // live data carries the audio-on bit of the recorder's audio
  // AUDIO_ONOFF_REQ switches the audio: audio blocks flow, and live data
  // carries the audio-on bit, only while it is on (or audioOn keeps it on).
  // Off: the blocks flow regardless.
  bool audioSwitch = false;
  // After this many frame periods (0: never) nothing more is sent while the
  // connection stays open: between two messages, or with `silentInMessage`
  // after a header and part of its payload.
  int silentAfterTicks = 0;
  bool silentInMessage = false;
};

// The 64-byte frame descriptor the recorder puts in front of a frame
// (little-endian words); `flag` is the bit that MPEG-4 pictures carry.
void BuildFrameDescriptor(int channel, int frameType, int width, int height, uint32_t length, uint32_t timeSec,
                          uint32_t subSec, uint8_t out[64], bool flag = false);

// When the recorder gives its answers, command by command: at once; never;
// when the test releases them, while the recorder reads and answers on; or
// a while after the request, as a recorder busy writing answers: it reads
// nothing meanwhile, so whatever the client asks later is answered after.
//
// Threads: the session thread defers; tests set timings and take the held
// answers from their own. Everything is behind one lock.
class CAnswerTimings {
 public:
  enum class Timing { kAtOnce, kNever, kHeld, kLate };
  using Answer = std::function<void(const Message&)>;

  void Set(uint16_t command, Timing timing, int lateMs);
  // The answer to `m` by its command's timing: true when it is not to be
  // given now (dropped or held); a late one is waited for here (until
  // `stop`) and then given by the caller.
  bool Defer(const Answer& answer, const Message& m, const std::atomic<bool>& stop, bool verbose);
  // The held answers, in the order of their requests, and no longer held.
  std::vector<std::pair<Answer, Message>> TakeHeld();

 private:
  std::mutex m_lock;
  std::map<uint16_t, std::pair<Timing, int>> m_timings;
  std::vector<std::pair<Answer, Message>> m_held;
};

class CRecorderSim {
 public:
  using Handler = std::function<void(CRecorderSim&, const Message&)>;

  explicit CRecorderSim(Profile profile = DefaultProfile());
  ~CRecorderSim();

  // Listens on 127.0.0.1 at `port` (0: any free port). False when it cannot.
  bool Start(uint16_t port = 0);
  void Stop();
  uint16_t Port() const { return m_port; }

  Profile& profile() { return m_profile; }
  // Tests change profile() and live() from their own thread while the
  // recorder runs. The session thread answers each message under a lock, so
  // a change made before Publish (or inside EditProfile) comes after the
  // answers given so far and before the next one. Not from a handler.
  void Publish() { std::lock_guard<std::mutex> g(m_answerLock); }
  template <class F>
  void EditProfile(F&& edit) {
    std::lock_guard<std::mutex> g(m_answerLock);
    edit(m_profile);
  }
  Script& script() { return m_script; }
  // From now on read nothing more from the client (its sends back up). Any
  // thread, also while the client is connected.
  void StopReading() { m_stopReading = true; }
  // Change before the client asks for live video.
  LiveConfig& live() { return m_live; }

  // ---- Live video ----
  // The channels the last LIVE_REQ asked for; frames and audio blocks sent.
  uint32_t LiveMask() const { return m_liveMask.load(); }
  bool LiveStreaming() const { return m_liveRun.load(); }
  // The frame time of frame 0 (recorder seconds): frame i of a channel
  // carries LiveStartTime() + i / fps in its header and descriptor, audio
  // block k the time of its first sample, k x 128 / 8000 s after it.
  uint32_t LiveStartTime() const { return m_liveStartTime.load(); }
  uint64_t LiveFramesSent() const { return m_liveFrames.load(); }
  uint64_t LiveFragmentsSent() const { return m_liveFragments.load(); }
  // The I420 picture a channel's frame `index` shows (what the client must
  // display exactly from an H.264 stream; MPEG-4 pictures are coded with
  // loss); `index` counts from the first frame sent.
  std::vector<uint8_t> LivePicture(int channel, uint64_t index) const;
  // The index of the last frame sent for a channel (-1: none yet).
  int64_t LiveLastIndex(int channel) const { return m_liveLast[channel & 15].load(); }
  // The encoded bytes sent behind the descriptor for a channel's frame
  // `index`, and whether it went as a key frame (read them once frames were
  // sent: the stream is made when live video starts).
  std::vector<uint8_t> LiveFrameData(int channel, uint64_t index) const;
  bool LiveFrameIsKey(int channel, uint64_t index) const;
  // The G.726 blocks (48 bytes each) a channel's live audio repeats: audio
  // block k carries block k modulo their count (read once audio was sent).
  std::vector<uint8_t> LiveAudioBlocks(int channel) const;
  // The stream is MPEG-4 (a Kestra recorder), else H.264.
  bool LiveIsMpeg4() const;
  void StopLiveStream();
  // The audio as AUDIO_ONOFF_REQ last switched it.
  bool AudioSwitchedOn() const { return m_audioSwitchedOn.load(); }

  // Replaces the answer to one command.
  void SetHandler(uint16_t command, Handler h);

  // When the answer to a command is given (CAnswerTimings); `lateMs` for a
  // late one. Answers still held when a session ends are dropped.
  using AnswerTiming = CAnswerTimings::Timing;
  void SetAnswerTiming(uint16_t command, AnswerTiming timing, int lateMs = 0) {
    m_answerTimings.Set(command, timing, lateMs);
  }
  // Gives the held answers now, in the order of their requests, on the
  // calling thread (not from a handler); how many.
  int ReleaseHeldAnswers();

  // The configuration record it serves and keeps (config_sim.h).
  CConfigExchange& config() { return *m_config; }
  // The firmware images it takes (firmware_sim.h).
  CFirmwareReceiver& firmware() { return *m_firmware; }
  // Its PTZ cameras, two-way audio answers and clock notices (ptz_sim.h).
  CPtzAudioSim& ptz() { return *m_ptz; }
  // The archive it plays back (play_sim.h).
  CPlaybackSim& playback() { return *m_playback; }
  const LiveConfig& live() const { return m_live; }
  const Profile& profile() const { return m_profile; }
  // The recorder is being stopped (its threads end).
  bool StopRequested() const { return m_stop.load(); }

  // ---- Sending to the connected client (from handlers or tests) ----
  bool SendMessage(uint16_t command, const std::vector<uint8_t>& payload = {}, uint32_t params = 0,
                   bool last = false);
  bool SendReason(uint16_t command, int32_t reason);
  // The recorder's notices: the configuration (its record's covert cameras
  // and camera names), the rights of its accounts, the recording state.
  bool SendConfigNotice();
  bool SendRightsNotice();
  bool SendRecordState(bool on);
  // The relay-control block (DB_UPDATABLE) with the profile's relay state.
  bool SendRelayBlock();
  // The profile's system-information blocks, now (system_sim.cpp).
  bool SendSysEtc();
  // Recording as the recorder does it now (REC_ON_REQ / REC_OFF_REQ change it).
  bool Recording();
  bool SendBytes(const std::vector<uint8_t>& bytes);
  // Closes the client's connection (sending side and all).
  void CloseClient();

  // ---- What happened ----
  std::vector<Message> Messages();
  std::vector<Message> MessagesOf(uint16_t command);
  int KeepAliveCount();
  int SessionCount();
  bool ClientConnected();
  // When the client's side was closed (the read that saw it), if it was.
  bool ClientClosedAt(std::chrono::steady_clock::time_point& when);
  // Polls `pred` every 10 ms until it holds or the time runs out.
  bool WaitFor(const std::function<bool()>& pred, int timeoutMs = 10000);

  // Logs received commands to standard output (the program does).
  void SetVerbose(bool v) { m_verbose = v; }
  bool Verbose() const { return m_verbose; }

 private:
  void AcceptLoop();
  void Serve(int client);
  void AnswerHello(const Message& m);
  bool WriteAll(const uint8_t* p, size_t n);
  void AnswerLiveRequest(const Message& m);
  void AnswerLiveStop(const Message& m);
  void LiveLoop();
  void PrepareLiveStreams();

  Profile m_profile;
  Script m_script;
  std::map<uint16_t, Handler> m_handlers;
  std::mutex m_lock;            // messages, handlers, counters
  std::mutex m_sendLock;
  std::mutex m_answerLock;  // held while a message is answered
  std::vector<Message> m_messages;
  int m_keepAlives = 0;
  int m_sessions = 0;
  bool m_closedSeen = false;
  std::chrono::steady_clock::time_point m_closedAt;

  int m_listen = -1;
  std::atomic<int> m_client{-1};
  uint16_t m_port = 0;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_stopReading{false};
  std::thread m_thread;
  bool m_verbose = false;

  CAnswerTimings m_answerTimings;

  std::string m_loginId;  // the account of the session (lower case)
  std::unique_ptr<CConfigExchange> m_config;
  std::unique_ptr<CFirmwareReceiver> m_firmware;
  void AttachMaintenance();
  std::atomic<int> m_recording{-1};  // -1: as the profile says
  std::atomic<int> m_relayState{-1};
  std::unique_ptr<CPtzAudioSim> m_ptz;
  std::unique_ptr<CPlaybackSim> m_playback;

  LiveConfig m_live;
  std::atomic<uint32_t> m_liveMask{0};
  std::atomic<bool> m_liveRun{false};
  std::atomic<bool> m_liveStopAsked{false};
  std::atomic<bool> m_audioSwitchedOn{false};
  std::atomic<uint64_t> m_liveFrames{0};
  std::atomic<uint64_t> m_liveFragments{0};
  std::atomic<uint32_t> m_liveStartTime{0};
  std::atomic<int64_t> m_liveLast[16];
  std::thread m_liveThread;
  std::mutex m_liveLock;  // starting and stopping the stream
  // Per channel: the encoded frames of one loop and which are key frames.
  std::vector<std::vector<uint8_t>> m_liveFramesOf[16];
  std::vector<bool> m_liveKeyOf[16];
  std::vector<uint8_t> m_liveAudio[16];  // G.726 blocks of 48 bytes
  int m_liveW = 0, m_liveH = 0, m_liveLoop = 0, m_liveKey = 0;
  bool m_liveMpeg4 = false;
  bool m_liveCamera = false;
};

}  // namespace vidarc::sim
