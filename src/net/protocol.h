#pragma once
// Message framing between the client and a recorder: a 16-byte header of four
// big-endian 32-bit words followed by at most 65535 payload bytes.
//
// Inside the program a header is kept in host order as the same four words:
//   word 0: bits 16-31 reserved, bits 7-15 command number, bits 0-6 parameters
//   word 1: bits 16-31 fragment word (bit 30 = last fragment, bits 22-25 the
//           channel in queued copies), bits 0-15 payload size
//   word 2, word 3: 0 in requests; word 3 carries a value in live data.
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vidarc {

constexpr size_t kNetHeaderSize = 16;

// Payload sizes of the recorder's fixed blocks, read by the connection and
// by the setup pages alike.
constexpr size_t kSysEtcInfoSize = 320;    // SYS_ETC_INFO
constexpr size_t kSysEtcInfoExSize = 3200; // SYS_ETC_INFO_EX
constexpr size_t kDstInfoSize = 1204;      // DST_INFO: a word, then 100 entries of 12 bytes
constexpr uint32_t kMaxPayload = 0xFFFF;

// Every command number of the protocol. The header value is the number << 7.
enum NetCommand : uint16_t {
  HELLO = 1,
  BYE48 = 4,
  HELLO48_ACK = 5,
  LIVE_REQ = 16,
  LIVE_CHANNEL_INFO = 17,
  LIVE_DATA = 18,
  LIVE_NACK = 19,
  LIVE_STOP = 20,
  LIVE_STOP_ACK = 21,
  LIVE_STOP_NACK = 22,
  AUDIO_ONOFF_REQ = 23,
  SYS_ETC_INFO_EX = 24,
  REC_ON_REQ = 32,
  REC_ON_ACK = 33,
  REC_ON_NACK = 34,
  REC_OFF_REQ = 35,
  REC_OFF_ACK = 36,
  REC_OFF_NACK = 37,
  PLAY_PREV_STEP = 42,
  PLAY_BACKWARD = 43,
  PLAY_FORWARD = 44,
  PLAY_PAUSE = 45,
  PLAY_NEXT_STEP = 46,
  PLAY_ON_REQ = 51,
  PLAY_CHANNEL_INFO = 52,
  PLAY_ON_ACK = 53,
  PLAY_ON_NACK = 54,
  RPLAY_STOP = 55,
  PLAY_OFF_ACK = 56,
  PLAY_OFF_NACK = 57,
  PLAY_CH_SET = 61,
  PLAY_CH_CHANGE = 62,
  PLAY_DATA_FINISH = 63,
  EVENT_PLAY_REQ = 64,
  PLAY_ABSTIME_CHANGE = 65,
  PLAY_VIEW_CH = 80,
  TRANS_ON_REQ = 99,
  TRANS_ON_ACK = 101,
  TRANS_ON_NACK = 102,
  TRANS_OFF_REQ = 102,  // the same number as TRANS_ON_NACK, in the other direction
  TRANS_OFF_ACK = 104,
  TRANS_OFF_NACK = 105,
  RPLAY_FORWARD_MODE = 106,
  RPLAY_BACKWARD_MODE = 107,
  DB_INFO_REQ = 112,
  DB_INFO_ACK = 113,
  DB48_INFO_NACK = 114,
  DB_UPDATE_REQ = 115,
  DB_UPDATE_ACK = 116,
  DB_UPDATE_NACK = 117,
  DST_INFO = 125,
  DVR_TIME_REQ = 126,
  DVR_TIME_ACK = 127,
  FW_UPDATE_REQ = 144,
  FW_UPDATE_ACK = 145,
  FW_DATA = 146,
  NETLIVE_CH_CHANGE = 153,
  REC_STATUS = 256,
  ALARM_NOTICE = 257,
  DB_CHANGE = 258,
  SYS_ETC_INFO = 259,
  PLAY_INFO_MONTH_REQ = 260,
  PLAY_INFO_MONTH_ACK = 261,
  PLAY_INFO_MONTH_NACK = 262,
  PLAY_INFO_DAY_REQ = 263,
  PLAY_INFO_DAY_ACK = 264,
  PLAY_INFO_DAY_NACK = 265,
  PLAY_DATA = 266,
  PLAY_ON_FAIL = 267,
  PLAY_ON_DONE = 268,
  RIGHT_CHANGE = 270,
  RIGHT_CHANGE2 = 271,
  A_LISTEN_REQ = 272,
  A_LISTEN_ACK = 273,
  A_LISTEN_NACK = 274,
  MIKE_DATA = 275,
  A_LISTEN_STOP_REQ = 276,
  A_LISTEN_STOP_ACK = 277,
  PTZ_CHANNEL_REQ = 282,
  PTZ_CHANNEL_ACK = 283,
  PTZ_MOVE_REQ = 284,
  PTZ_MOVE_STOP = 285,
  TRANS_INFO_MONTH_REQ = 288,
  TRANS_INFO_MONTH_ACK = 289,
  TRANS_INFO_MONTH_NACK = 290,
  TRANS_INFO_DAY_REQ = 291,
  TRANS_INFO_DAY_ACK = 292,
  TRANS_INFO_DAY_NACK = 293,
  TRANS_DATA_REQ = 294,
  TRANS_DATA = 295,
  TRANS_ON_DONE = 297,
  TRANS_ON_FAIL = 298,
  CAPA_CAL_CANCEL = 299,
  FW_UPDATE_NACK = 304,
  FW_DATA_RX_DONE = 305,
  FW_DATA_RX_FAIL = 306,
  FW_UPDATE_DONE = 307,
  FW_UPDATE_FAIL = 308,
  LOG_INFO_REQ = 320,
  LOG_INFO_ACK = 321,
  LOG_INFO_NACK = 322,
  SYSTEM_INFO_ACK = 324,
  SYSTEM_INFO_NACK = 325,
  STATUS_INFO_REQ = 326,
  STATUS_INFO_ACK = 327,
  STATUS_INFO_NACK = 328,
  EVENT_INFO_ACK = 330,
  EVENT_INFO_NACK = 331,
  INTERVAL_INFO_REQ = 332,
  DB_INIT_REQ = 336,
  DB_INIT_ACK = 337,
  DB_INIT_NACK = 338,
  SEND_TEST_MAIL_REQ = 339,
  SEND_TEST_MAIL_ACK = 340,
  SEND_TEST_MAIL_NACK = 341,
  REBOOT_REQ = 342,
  REBOOT_ACK = 343,
  REBOOT_NACK = 344,
  POWEROFF_ACK = 346,
  POWEROFF_NACK = 347,
  DB_UPDATABLE = 348,
  SET_DB_UPDATABLE = 349,
  SET_DB_UPDATABLE_ACK = 350,
  SET_DB_UPDATABLE_NACK = 351,
  CAM_INFO_CHANGE = 352,
  RIGHT_PRESET_CHANGE = 353,
  KEEP_ALIVE = 511,
};

constexpr uint32_t kHeaderAudioBit = 0x0008;        // word 0, bit 3
constexpr uint32_t kHeaderLastFragment = 0x40000000;  // word 1, bit 30
constexpr uint32_t kPlaySpeedMask = 0x003F;         // word 0, bits 0-5 of PLAY_DATA

// The header in host order.
struct NetHeader {
  uint32_t word[4] = {0, 0, 0, 0};

  uint16_t Command() const { return uint16_t((word[0] & 0xFFFF) >> 7); }
  uint16_t PayloadSize() const { return uint16_t(word[1] & 0xFFFF); }
  bool IsLastFragment() const { return (word[1] & kHeaderLastFragment) != 0; }
  bool AudioBit() const { return (word[0] & kHeaderAudioBit) != 0; }
  uint32_t ParamBits() const { return word[0] & 0x7F; }

  void SetCommand(uint16_t command, uint32_t params = 0) {
    word[0] = (word[0] & 0xFFFF0000u) | (uint32_t(command & 0x1FF) << 7) | (params & 0x7F);
  }
  void SetPayloadSize(uint16_t size) { word[1] = (word[1] & 0xFFFF0000u) | size; }
  void SetLastFragment(bool last) {
    word[1] = last ? (word[1] | kHeaderLastFragment) : (word[1] & ~kHeaderLastFragment);
  }
};

// A request header: command, parameter bits and payload size; all else 0.
NetHeader MakeHeader(uint16_t command, uint16_t payloadSize = 0, uint32_t params = 0);

// Host order <-> the 16 wire bytes.
void EncodeHeader(const NetHeader& h, uint8_t out[kNetHeaderSize]);
NetHeader DecodeHeader(const uint8_t in[kNetHeaderSize]);

// ---- Socket helpers. Sockets are non-blocking POSIX descriptors. ----------

// Sends every byte. A short send is continued with the rest; a socket that
// would block is waited for. Gives up (false) on any other error, when `stop`
// becomes true, or when the peer accepts nothing for `stallMs`.
bool SendAll(int sock, const uint8_t* buf, size_t length, const std::atomic<bool>* stop = nullptr,
             int stallMs = 10000);

// Header and payload in one contiguous buffer through SendAll. The header's
// payload size must equal `length` (it is set here to be sure).
bool SendCommand(int sock, NetHeader header, const void* payload, size_t length,
                 const std::atomic<bool>* stop = nullptr, int stallMs = 10000);

// Reads exactly `count` bytes. False when the peer closed, on a socket error,
// when `stop` becomes true, or after `timeoutMs` counted from the call.
constexpr int kReceiveTimeoutMs = 180000;
bool LoopReceive(int sock, uint8_t* buf, size_t count, const std::atomic<bool>* stop = nullptr,
                 int timeoutMs = kReceiveTimeoutMs);

// Reads and drops `count` bytes (a payload no handler wants).
bool DrainBytes(int sock, size_t count, const std::atomic<bool>* stop = nullptr,
                int timeoutMs = kReceiveTimeoutMs);

// Reads the payload of a refusal and returns its reason (first 4 bytes,
// big-endian, signed). -100 for an empty payload, -99 when the read failed;
// a payload of 1 to 3 bytes is read and gives -98. With a 12-byte payload
// bytes 4-11 go to `extra8` when it is given.
constexpr int kReasonNoPayload = -100;
constexpr int kReasonReadFailed = -99;
constexpr int kReasonShort = -98;
int RecvReply(int sock, const NetHeader& header, uint8_t* extra8 = nullptr,
              const std::atomic<bool>* stop = nullptr, int timeoutMs = kReceiveTimeoutMs);

// ---- Refusal reasons and what is reported for them -------------------------

struct StatusReport {
  int kind;
  int code;
};
// The status a refusal reason gives for a reply command, or false when the
// reason is not reported. Covers every row of the refusal table.
bool RefusalStatus(uint16_t replyCommand, int reason, StatusReport& out);
// What the operator is shown for a refusal: its row's status, or for a
// reason the table does not list the plain refusal with the reason's
// number (a reason beyond 16 bits at its bound). False for a failed read,
// for a command the table does not hold, and for the goodbye (whose end
// the lost connection's box reports).
bool RefusalReport(uint16_t replyCommand, int reason, StatusReport& out);

// Name of a command for traces ("?" for numbers the table does not know).
const char* CommandName(uint16_t command);

}  // namespace vidarc
