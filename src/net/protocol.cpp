#include "net/protocol.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/msgids.h"
#include "util/bytes.h"

namespace vidarc {
namespace {

using Clock = std::chrono::steady_clock;

int64_t MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

bool Stopped(const std::atomic<bool>* stop) { return stop && stop->load(); }

}  // namespace

NetHeader MakeHeader(uint16_t command, uint16_t payloadSize, uint32_t params) {
  NetHeader h;
  h.SetCommand(command, params);
  h.SetPayloadSize(payloadSize);
  return h;
}

void EncodeHeader(const NetHeader& h, uint8_t out[kNetHeaderSize]) {
  for (int i = 0; i < 4; ++i) PutBE32(out + 4 * i, h.word[i]);
}

NetHeader DecodeHeader(const uint8_t in[kNetHeaderSize]) {
  NetHeader h;
  for (int i = 0; i < 4; ++i) h.word[i] = GetBE32(in + 4 * i);
  return h;
}

bool SendAll(int sock, const uint8_t* buf, size_t length, const std::atomic<bool>* stop, int stallMs) {
  if (sock < 0) return false;
  size_t done = 0;
  Clock::time_point lastProgress = Clock::now();
  while (done < length) {
    if (Stopped(stop)) return false;
    ssize_t n = ::send(sock, buf + done, length - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += size_t(n);  // a short send goes on with the rest
      lastProgress = Clock::now();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (MsSince(lastProgress) >= stallMs) return false;
      pollfd p{sock, POLLOUT, 0};
      ::poll(&p, 1, 50);
      continue;
    }
    return false;
  }
  return true;
}

bool SendCommand(int sock, NetHeader header, const void* payload, size_t length, const std::atomic<bool>* stop,
                 int stallMs) {
  if (length > kMaxPayload) return false;
  header.SetPayloadSize(uint16_t(length));
  std::vector<uint8_t> buf(kNetHeaderSize + length);
  EncodeHeader(header, buf.data());
  if (length) std::memcpy(buf.data() + kNetHeaderSize, payload, length);
  const bool sent = SendAll(sock, buf.data(), buf.size(), stop, stallMs);
  // Payloads carry passwords (the login, the configuration record): the
  // copy is not left in freed memory, nor in the registers that made it.
  SecureWipe(buf.data(), buf.size());
  WipeCopyRegisters(length);
  return sent;
}

bool LoopReceive(int sock, uint8_t* buf, size_t count, const std::atomic<bool>* stop, int timeoutMs) {
  if (count == 0) return true;
  if (sock < 0) return false;
  Clock::time_point start = Clock::now();
  size_t got = 0;
  while (got < count) {
    if (Stopped(stop)) return false;
    if (MsSince(start) >= timeoutMs) return false;
    ssize_t n = ::recv(sock, buf + got, count - got, 0);
    if (n > 0) {
      got += size_t(n);
      continue;
    }
    if (n == 0) return false;  // the peer closed
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // Waits for data at most a few milliseconds, so a stop request and the
      // time limit are seen promptly.
      pollfd p{sock, POLLIN, 0};
      ::poll(&p, 1, 5);
      continue;
    }
    return false;
  }
  return true;
}

bool DrainBytes(int sock, size_t count, const std::atomic<bool>* stop, int timeoutMs) {
  uint8_t scratch[4096];
  while (count > 0) {
    size_t n = count < sizeof(scratch) ? count : sizeof(scratch);
    if (!LoopReceive(sock, scratch, n, stop, timeoutMs)) return false;
    count -= n;
  }
  return true;
}

int RecvReply(int sock, const NetHeader& header, uint8_t* extra8, const std::atomic<bool>* stop, int timeoutMs) {
  size_t size = header.PayloadSize();
  if (size == 0) return kReasonNoPayload;
  std::vector<uint8_t> payload(size);
  if (!LoopReceive(sock, payload.data(), size, stop, timeoutMs)) return kReasonReadFailed;
  if (size < 4) return kReasonShort;
  if (size == 12 && extra8) std::memcpy(extra8, payload.data() + 4, 8);
  return int32_t(GetBE32(payload.data()));
}

namespace {

// A reason row that stands for every reason of its reply.
constexpr int kAnyReason = -999;

struct ReasonRow {
  int reason;
  int kind;
  int code;
};

struct RefusalRow {
  uint16_t commands[4];
  ReasonRow reasons[10];
};

// -1 ends a list. Replies that are not listed report nothing.
const RefusalRow kRefusals[] = {
    {{BYE48, 0, 0, 0},
     {{1, kStatusGoodbye, 0},
      {2, kStatusGoodbye, 1},
      {3, kStatusGoodbye, 2},
      {33, kStatusGoodbye, 3},
      {34, kStatusGoodbye, 4},
      {35, kStatusGoodbye, 5},
      {36, kStatusGoodbye, 6},
      {37, kStatusNoRight, 0},
      {-2, kStatusGoodbye, 7},
      {-1000, 0, 0}}},
    {{LIVE_NACK, LIVE_STOP_NACK, 0, 0}, {{1, kStatusRecorderRefused, 0}, {-1000, 0, 0}}},
    {{REC_ON_NACK, REC_OFF_NACK, 0, 0},
     {{1, kStatusRecorderRefused, 0}, {65, kStatusRecorderRefused, 1}, {66, kStatusRecorderRefused, 2}, {-1000, 0, 0}}},
    {{PLAY_ON_NACK, PLAY_INFO_DAY_NACK, EVENT_INFO_NACK, 0},
     {{1, kStatusRequestRefused, 0},
      {53, kStatusRequestRefused, 4},
      {83, kStatusNoData, 0},
      {98, kStatusRequestRefused, 6},
      {-1000, 0, 0}}},
    {{PLAY_ON_FAIL, TRANS_INFO_DAY_NACK, TRANS_ON_FAIL, 0},
     {{1, kStatusRequestRefused, 0},
      {53, kStatusRequestRefused, 4},
      {83, kStatusNoData, 0},
      {86, kStatusRequestRefused, 3},
      {98, kStatusRequestRefused, 6},
      {-1000, 0, 0}}},
    // 83 gives the month message without data instead of a status.
    {{PLAY_INFO_MONTH_NACK, TRANS_INFO_MONTH_NACK, 0, 0},
     {{1, kStatusRequestRefused, 0},
      {53, kStatusRequestRefused, 4},
      {86, kStatusRequestRefused, 3},
      {98, kStatusRequestRefused, 6},
      {-1000, 0, 0}}},
    {{TRANS_ON_NACK, 0, 0, 0},
     {{1, kStatusRequestRefused, 0},
      {53, kStatusRequestRefused, 4},
      {83, kStatusNoData, 0},
      {86, kStatusRequestRefused, 3},
      {87, kStatusRequestRefused, 5},
      {98, kStatusRequestRefused, 6},
      {-1000, 0, 0}}},
    {{PLAY_OFF_NACK, TRANS_OFF_NACK, REBOOT_NACK, POWEROFF_NACK},
     {{1, kStatusRequestRefused, 0}, {2, kStatusRequestRefused, 1}, {-1000, 0, 0}}},
    {{DB48_INFO_NACK, 0, 0, 0},
     {{1, kStatusRequestRefused, 0},
      {2, kStatusRequestRefused, 1},
      {83, kStatusNoData, 0},
      {86, kStatusRequestRefused, 3},
      {-1000, 0, 0}}},
    {{DB_UPDATE_NACK, 0, 0, 0},
     {{1, kStatusSetupNotSaved, 0},
      {81, kStatusSetupNotSaved, 1},
      {51, kStatusSetupNotSaved, 2},
      {97, kStatusSetupNotSaved, 3},
      {-1000, 0, 0}}},
    {{SET_DB_UPDATABLE_NACK, 0, 0, 0},
     {{1, kStatusRelayRefused, 0},
      {81, kStatusRelayRefused, 1},
      {51, kStatusRelayRefused, 2},
      {97, kStatusRelayRefused, 3},
      {-1000, 0, 0}}},
    {{DB_INIT_NACK, 0, 0, 0},
     {{1, kStatusRequestRefused, 0},
      {2, kStatusRequestRefused, 1},
      {97, kStatusRequestRefused, 7},
      {98, kStatusRequestRefused, 6},
      {-1000, 0, 0}}},
    // A refused test mail is always said: the operator waits for it.
    {{SEND_TEST_MAIL_NACK, 0, 0, 0}, {{kAnyReason, kStatusRequestRefused, 0}, {-1000, 0, 0}}},
    {{LOG_INFO_NACK, SYSTEM_INFO_NACK, STATUS_INFO_NACK, 0},
     {{1, kStatusRequestRefused, 0}, {83, kStatusNoData, 0}, {86, kStatusRequestRefused, 3}, {-1000, 0, 0}}},
    {{A_LISTEN_NACK, 0, 0, 0},
     {{1, kStatusRequestRefused, 0},
      {2, kStatusRequestRefused, 1},
      {53, kStatusRequestRefused, 4},
      {54, kStatusAudioRefused, 0},
      {55, kStatusAudioRefused, 1},
      {98, kStatusRequestRefused, 6},
      {-1000, 0, 0}}},
};

}  // namespace

bool RefusalStatus(uint16_t replyCommand, int reason, StatusReport& out) {
  for (const RefusalRow& row : kRefusals) {
    bool match = false;
    for (uint16_t c : row.commands) match = match || (c != 0 && c == replyCommand);
    if (!match) continue;
    for (const ReasonRow& r : row.reasons) {
      if (r.reason == -1000) break;
      if (r.reason == reason || r.reason == kAnyReason) {
        out = {r.kind, r.code};
        return true;
      }
    }
    return false;
  }
  return false;
}

bool RefusalReport(uint16_t replyCommand, int reason, StatusReport& out) {
  if (RefusalStatus(replyCommand, reason, out)) return true;
  if (reason == kReasonReadFailed || replyCommand == BYE48) return false;
  bool listed = false;
  for (const RefusalRow& row : kRefusals)
    for (uint16_t c : row.commands) listed = listed || (c != 0 && c == replyCommand);
  if (!listed) return false;
  // A refusal that names no reason is the plain refusal.
  if (reason == kReasonNoPayload || reason == kReasonShort) {
    out = {kStatusRequestRefused, 0};
    return true;
  }
  out = {kStatusRefusedReason, int(uint16_t(int16_t(std::clamp(reason, -32768, 32767))))};
  return true;
}

const char* CommandName(uint16_t command) {
  switch (command) {
#define N(x) \
  case x:    \
    return #x;
    N(HELLO) N(BYE48) N(HELLO48_ACK) N(LIVE_REQ) N(LIVE_CHANNEL_INFO) N(LIVE_DATA) N(LIVE_NACK) N(LIVE_STOP)
    N(LIVE_STOP_ACK) N(LIVE_STOP_NACK) N(AUDIO_ONOFF_REQ) N(SYS_ETC_INFO_EX) N(REC_ON_REQ) N(REC_ON_ACK)
    N(REC_ON_NACK) N(REC_OFF_REQ) N(REC_OFF_ACK) N(REC_OFF_NACK) N(PLAY_PREV_STEP) N(PLAY_BACKWARD)
    N(PLAY_FORWARD) N(PLAY_PAUSE) N(PLAY_NEXT_STEP) N(PLAY_ON_REQ) N(PLAY_CHANNEL_INFO) N(PLAY_ON_ACK)
    N(PLAY_ON_NACK) N(RPLAY_STOP) N(PLAY_OFF_ACK) N(PLAY_OFF_NACK) N(PLAY_CH_SET) N(PLAY_CH_CHANGE)
    N(PLAY_DATA_FINISH) N(EVENT_PLAY_REQ) N(PLAY_ABSTIME_CHANGE) N(PLAY_VIEW_CH) N(TRANS_ON_REQ)
    N(TRANS_ON_ACK) N(TRANS_ON_NACK) N(TRANS_OFF_ACK) N(TRANS_OFF_NACK) N(RPLAY_FORWARD_MODE)
    N(RPLAY_BACKWARD_MODE) N(DB_INFO_REQ) N(DB_INFO_ACK) N(DB48_INFO_NACK) N(DB_UPDATE_REQ) N(DB_UPDATE_ACK)
    N(DB_UPDATE_NACK) N(DST_INFO) N(DVR_TIME_REQ) N(DVR_TIME_ACK) N(FW_UPDATE_REQ) N(FW_UPDATE_ACK) N(FW_DATA)
    N(NETLIVE_CH_CHANGE) N(REC_STATUS) N(ALARM_NOTICE) N(DB_CHANGE) N(SYS_ETC_INFO) N(PLAY_INFO_MONTH_REQ)
    N(PLAY_INFO_MONTH_ACK) N(PLAY_INFO_MONTH_NACK) N(PLAY_INFO_DAY_REQ) N(PLAY_INFO_DAY_ACK)
    N(PLAY_INFO_DAY_NACK) N(PLAY_DATA) N(PLAY_ON_FAIL) N(PLAY_ON_DONE) N(RIGHT_CHANGE) N(RIGHT_CHANGE2)
    N(A_LISTEN_REQ) N(A_LISTEN_ACK) N(A_LISTEN_NACK) N(MIKE_DATA) N(A_LISTEN_STOP_REQ) N(A_LISTEN_STOP_ACK)
    N(PTZ_CHANNEL_REQ) N(PTZ_CHANNEL_ACK) N(PTZ_MOVE_REQ) N(PTZ_MOVE_STOP) N(TRANS_INFO_MONTH_REQ)
    N(TRANS_INFO_MONTH_ACK) N(TRANS_INFO_MONTH_NACK) N(TRANS_INFO_DAY_REQ) N(TRANS_INFO_DAY_ACK)
    N(TRANS_INFO_DAY_NACK) N(TRANS_DATA_REQ) N(TRANS_DATA) N(TRANS_ON_DONE) N(TRANS_ON_FAIL) N(CAPA_CAL_CANCEL)
    N(FW_UPDATE_NACK) N(FW_DATA_RX_DONE) N(FW_DATA_RX_FAIL) N(FW_UPDATE_DONE) N(FW_UPDATE_FAIL) N(LOG_INFO_REQ)
    N(LOG_INFO_ACK) N(LOG_INFO_NACK) N(SYSTEM_INFO_ACK) N(SYSTEM_INFO_NACK) N(STATUS_INFO_REQ)
    N(STATUS_INFO_ACK) N(STATUS_INFO_NACK) N(EVENT_INFO_ACK) N(EVENT_INFO_NACK) N(INTERVAL_INFO_REQ)
    N(DB_INIT_REQ) N(DB_INIT_ACK) N(DB_INIT_NACK) N(SEND_TEST_MAIL_REQ) N(SEND_TEST_MAIL_ACK)
    N(SEND_TEST_MAIL_NACK) N(REBOOT_REQ) N(REBOOT_ACK) N(REBOOT_NACK) N(POWEROFF_ACK) N(POWEROFF_NACK)
    N(DB_UPDATABLE) N(SET_DB_UPDATABLE) N(SET_DB_UPDATABLE_ACK) N(SET_DB_UPDATABLE_NACK) N(CAM_INFO_CHANGE)
    N(RIGHT_PRESET_CHANGE) N(KEEP_ALIVE)
#undef N
    default:
      return "?";
  }
}

}  // namespace vidarc
