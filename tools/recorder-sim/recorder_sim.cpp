/*
 * Simulates a recorder's network side for tests. It listens on the loopback interface, serves one
 * client connection at a time, and reads framed messages and logs them. It answers them through
 * handlers that its attached parts register (configuration, firmware, PTZ and audio, maintenance,
 * playback) or through its own HELLO, live-stream and audio-switch answers. Every send goes
 * through m_sendLock and the atomic m_client, so the session thread, the stream threads and the
 * tests can all write without interleaving bytes. A Script and CAnswerTimings let a test make
 * answers late, held, withheld, segmented or malformed. Anything tests read (messages, counts,
 * close time) sits under m_lock.
 */
#include "recorder_sim.h"
#include "system_sim.h"
#include "play_sim.h"

#include "ptz_sim.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <utility>

#include "config_sim.h"
#include "firmware_sim.h"
#include "ptz_sim.h"
#include "timescale.h"
#include "util/bytes.h"
#include "util/text.h"

namespace vidarc::sim {
// Fills a HelloInfo for protocol 4.8 with the given product number and channel count, the seven
// firmware part names with their versions, one admin account, and the default record and system
// settings. DefaultProfile uses product 8 with 16 channels.
Profile MakeProfile(uint8_t productNumber, uint8_t channels) {
  Profile p;
  HelloInfo& h = p.hello;
  h.protocol_major_ver = 4;
  h.protocol_minor_ver = 8;
  h.product_number = productNumber;
  h.product_major_ver = 2;
  h.product_minor_ver = 3;
  h.front_ver = 1;
  h.channel_num = channels;
  h.account = 0;
  const uint8_t mac[6] = {0x00, 0x1B, 0x7C, 0x10, 0x20, 0x30};
  std::memcpy(h.mac, mac, 6);
  h.features = 0x08;  // accepts the view-channel command
  // The parts as a recorder reports them: the model text for the main
  // firmware (its version the build time), then its boot loader, kernel,
  // root file system, front panel, logo and extra part.
  const char* parts[] = {kSimModelText, "uboot", "kernel", "rootfs", "front", "logo", "extra"};
  for (int i = 0; i < 7; ++i) {
    CopyToField(h.FirmName[i], 32, parts[i]);
    h.FirmVer[i] = 1700000000u + uint32_t(i) * 86400u;
  }
  p.accounts.push_back({"admin", "1234"});
  p.record = DefaultRecord();
  p.sysEtcInfo = DefaultSysEtcInfo();
  return p;
}

Profile DefaultProfile() { return MakeProfile(8, 16); }

CRecorderSim::CRecorderSim(Profile profile)
    : m_profile(std::move(profile)),
      m_config(std::make_unique<CConfigExchange>(m_profile.record)),
      m_firmware(std::make_unique<CFirmwareReceiver>()),
      m_ptz(std::make_unique<CPtzAudioSim>()) {
  for (auto& l : m_liveLast) l = -1;
  // Each part registers its handlers through SetHandler during Attach. m_handlers is keyed by
  // command, so a later registration for the same command replaces an earlier one.
  m_config->Attach(*this);
  m_firmware->Attach(*this);
  m_ptz->Attach(*this);
  AttachMaintenance();
  m_playback = std::make_unique<CPlaybackSim>(*this);
  m_playback->Attach();
}

CRecorderSim::~CRecorderSim() { Stop(); }

bool CRecorderSim::Start(uint16_t port) {
  // Binds to loopback only. With port 0 the system picks a port, and getsockname reads the bound
  // port back into m_port either way. On any failure the socket is closed and false is returned
  // without starting a thread.
  m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listen < 0) return false;
  int on = 1;
  setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(m_listen, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0 || ::listen(m_listen, 4) != 0) {
    ::close(m_listen);
    m_listen = -1;
    return false;
  }
  socklen_t len = sizeof(sa);
  getsockname(m_listen, reinterpret_cast<sockaddr*>(&sa), &len);
  m_port = ntohs(sa.sin_port);
  m_stop = false;
  m_thread = std::thread(&CRecorderSim::AcceptLoop, this);
  return true;
}

void CRecorderSim::Stop() {
  // m_stop is set first so that AcceptLoop, Serve and ReadExact, which check it at least every 100
  // ms, return before the join.
  m_stop = true;
  StopLiveStream();
  m_playback->Stop();
  if (m_thread.joinable()) m_thread.join();
  if (m_listen >= 0) ::close(m_listen);
  m_listen = -1;
}

void CRecorderSim::SetHandler(uint16_t command, Handler h) {
  std::lock_guard<std::mutex> g(m_lock);
  m_handlers[command] = std::move(h);
}

void CAnswerTimings::Set(uint16_t command, Timing timing, int lateMs) {
  std::lock_guard<std::mutex> g(m_lock);
  // kAtOnce removes the entry, so the command is answered normally again; any other timing
  // replaces the previous one for that command.
  if (timing == Timing::kAtOnce)
    m_timings.erase(command);
  else
    m_timings[command] = {timing, lateMs};
}

// Returns true when the caller must not answer now: the answer is never given, or it is held for
// ReleaseHeldAnswers. Returns false when the caller should answer now: either no timing is set, or
// the timing is kLate and the wait until lateMs after the message arrived has ended. For example,
// with lateMs 500 and a message that arrived 120 ms ago, it waits about 380 ms more, checking stop
// every 10 ms.
bool CAnswerTimings::Defer(const Answer& answer, const Message& m, const std::atomic<bool>& stop, bool verbose) {
  Timing timing;
  int lateMs;
  {
    std::lock_guard<std::mutex> g(m_lock);
    const auto it = m_timings.find(m.header.Command());
    if (it == m_timings.end()) return false;
    std::tie(timing, lateMs) = it->second;
    if (timing == Timing::kHeld) m_held.emplace_back(answer, m);
  }
  if (verbose) {
    std::printf("recorder-sim: the answer to %s is %s\n", CommandName(m.header.Command()),
                timing == Timing::kNever ? "not given" : timing == Timing::kHeld ? "held" : "late");
    std::fflush(stdout);
  }
  if (timing != Timing::kLate) return true;
  const auto due = m.when + std::chrono::milliseconds(lateMs);
  while (!stop && std::chrono::steady_clock::now() < due) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return false;
}

std::vector<std::pair<CAnswerTimings::Answer, Message>> CAnswerTimings::TakeHeld() {
  std::lock_guard<std::mutex> g(m_lock);
  // std::exchange empties the queue under the lock, so each held answer is handed out once.
  return std::exchange(m_held, {});
}

int CRecorderSim::ReleaseHeldAnswers() {
  const auto held = m_answerTimings.TakeHeld();
  // The held answers run on the caller's thread under m_answerLock, so they never overlap an
  // answer from the session thread; the return value is how many ran.
  std::lock_guard<std::mutex> answering(m_answerLock);
  for (const auto& [answer, m] : held) answer(m);
  return int(held.size());
}

void CRecorderSim::AcceptLoop() {
  while (!m_stop) {
    pollfd p{m_listen, POLLIN, 0};
    // The 100 ms poll lets m_stop be noticed while no client is connecting.
    if (::poll(&p, 1, 100) <= 0) continue;
    int c = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) continue;
    int on = 1;
    setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    {
      std::lock_guard<std::mutex> g(m_lock);
      ++m_sessions;
      // m_closedSeen is cleared for every session, so ClientClosedAt reports only the current
      // session's close.
      m_closedSeen = false;
    }
    // m_client is set before Serve so that every send helper reaches the new client.
    m_client = c;
    Serve(c);
    // Closed before the live stream is stopped: stopping it waits for the
    // stream thread, which may still be making its pictures, and the
    // connection is over already; the thread's sends see no client.
    {
      std::lock_guard<std::mutex> g(m_sendLock);
      m_client = -1;
      ::close(c);
    }
    StopLiveStream();
    m_answerTimings.TakeHeld();  // a later session does not get this one's answers
    m_firmware->SessionEnded();
  }
}

// Reads exactly n bytes; false when the client closed or the simulator stops.
static bool ReadExact(int fd, uint8_t* buf, size_t n, const std::atomic<bool>& stop) {
  size_t got = 0;
  while (got < n) {
    if (stop) return false;
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, 100);
    if (r == 0) continue;
    if (r < 0 && errno == EINTR) continue;
    // A recv of 0 (the client closed) or an error other than EINTR or EAGAIN ends the read with
    // false; a zero-length read returns true at once.
    ssize_t k = ::recv(fd, buf + got, n - got, 0);
    if (k > 0) {
      got += size_t(k);
      continue;
    }
    if (k < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return false;
  }
  return true;
}

void CRecorderSim::Serve(int client) {
  while (!m_stop) {
    if (m_stopReading) {
      // A recorder that has stopped reading: the client's sends back up.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      pollfd p{client, POLLRDHUP, 0};
      // While not reading, only a hang-up, an error or a half-close by the peer ends the session;
      // unread data is left waiting.
      if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
        std::lock_guard<std::mutex> g(m_lock);
        m_closedSeen = true;
        m_closedAt = std::chrono::steady_clock::now();
        return;
      }
      continue;
    }
    uint8_t raw[kNetHeaderSize];
    Message m;
    bool ok = ReadExact(client, raw, sizeof(raw), m_stop);
    if (ok) {
      m.header = DecodeHeader(raw);
      std::copy(raw, raw + kNetHeaderSize, m.raw.begin());
      // The payload is read at exactly the size the header gives, which keeps the next header
      // aligned on the stream.
      m.payload.resize(m.header.PayloadSize());
      ok = ReadExact(client, m.payload.data(), m.payload.size(), m_stop);
    }
    if (!ok) {
      std::lock_guard<std::mutex> g(m_lock);
      m_closedSeen = true;
      m_closedAt = std::chrono::steady_clock::now();
      return;
    }
    // m.when is the moment the whole message had arrived; late answers are timed from it.
    m.when = std::chrono::steady_clock::now();
    uint16_t cmd = m.header.Command();
    if (m_verbose) std::printf("recorder-sim: received %s (%u bytes)\n", CommandName(cmd), unsigned(m.payload.size()));
    Handler h;
    {
      // The message is logged before any answer, and the handler is copied out under m_lock so it
      // runs without holding that lock. With answerDbInfo off, DB_INFO_REQ gets no handler and,
      // having no built-in answer, goes unanswered.
      std::lock_guard<std::mutex> g(m_lock);
      m_messages.push_back(m);
      if (cmd == KEEP_ALIVE) ++m_keepAlives;
      auto it = m_handlers.find(cmd);
      if (it != m_handlers.end()) h = it->second;
      if (cmd == DB_INFO_REQ && !m_script.answerDbInfo) h = nullptr;
    }
    // Only commands with a handler can be deferred; the built-in answers always go at once. When
    // Defer returns false after a late wait, the handler runs below as usual.
    if (h && m_answerTimings.Defer([this, h](const Message& asked) { h(*this, asked); }, m, m_stop, m_verbose))
      continue;
    std::lock_guard<std::mutex> answering(m_answerLock);
    if (h) {
      h(*this, m);
    } else if (cmd == HELLO) {
      AnswerHello(m);
    } else if (cmd == LIVE_REQ) {
      AnswerLiveRequest(m);
    } else if (cmd == LIVE_STOP) {
      AnswerLiveStop(m);
    } else if (cmd == AUDIO_ONOFF_REQ) {
      // Bit 3 of the header's parameters: the recorder's audio on or off.
      m_audioSwitchedOn = (m.header.word[0] & kHeaderAudioBit) != 0;
      if (m_verbose) std::printf("recorder-sim: audio %s\n", m_audioSwitchedOn ? "on" : "off");
    }
    if (m_verbose) std::fflush(stdout);
  }
}

void CRecorderSim::AnswerHello(const Message& m) {
  const Script s = m_script;
  if (s.neverAnswerHello) return;
  if (s.stallBeforeAnswerMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(s.stallBeforeAnswerMs));
  for (uint16_t c : s.unknownBeforeHello) SendMessage(c, std::vector<uint8_t>(16, 0xA5));
  if (!s.junkBeforeHello.empty()) SendBytes(s.junkBeforeHello);

  // A forced reason skips the account check. Otherwise the reason starts as unknown user, and each
  // account whose lower-cased id equals the sent id sets it to 0 or to wrong password; when ids
  // repeat, the last match decides. A payload of any other size leaves id and password empty.
  int reason = s.forceByeReason;
  if (reason == 0) {
    std::string id, pw;
    if (m.payload.size() == kHelloPayloadSize) {
      id = FieldToBytes(reinterpret_cast<const char*>(m.payload.data()), 16);
      pw = FieldToBytes(reinterpret_cast<const char*>(m.payload.data() + 16), 16);
    }
    reason = m_profile.byeReasonUnknownUser;
    const std::vector<Account> accounts =
        m_profile.accountsFromRecord ? AccountsOfRecord(m_config->Record()) : m_profile.accounts;
    m_loginId = id;
    for (const Account& a : accounts) {
      // The client lower-cases both before sending.
      if (AsciiLower(a.id) == id) reason = AsciiLower(a.password) == pw ? 0 : m_profile.byeReasonWrongPassword;
    }
  }
  if (reason != 0) {
    // The refusal and the close go out together.
    SendReason(BYE48, reason);
    CloseClient();
    return;
  }
  std::vector<uint8_t> info(kHelloInfoSize);
  BuildHelloInfo(m_profile.hello, info.data());
  // When the script gives a size of zero or more, the info is cut or zero-padded to it; a negative
  // size leaves it at full size.
  if (s.helloPayloadSize >= 0) info.resize(size_t(s.helloPayloadSize), 0);
  // Sends a header announcing the full payload but only the first half of the payload, then
  // closes. For example, with 100 info bytes the header says 100 and 50 follow.
  if (s.closeInHelloPayload) {
    NetHeader h = MakeHeader(HELLO48_ACK, uint16_t(info.size()));
    std::vector<uint8_t> bytes(kNetHeaderSize);
    EncodeHeader(h, bytes.data());
    bytes.insert(bytes.end(), info.begin(), info.begin() + long(info.size() / 2));
    SendBytes(bytes);
    CloseClient();
    return;
  }
  SendMessage(HELLO48_ACK, info);
  if (m_profile.noticesAtLogin) {
    SendConfigNotice();
    SendRightsNotice();
    SendRecordState(Recording());
    SendRelayBlock();
  }
  // The audio switch reset and the PTZ login hook happen on every accepted login, whether or not
  // notices are sent.
  m_audioSwitchedOn = false;
  m_ptz->OnLogin(*this);
  SendSysEtc();
}

bool CRecorderSim::SendConfigNotice() { return SendMessage(DB_CHANGE, m_config->ConfigNotice()); }

bool CRecorderSim::SendRightsNotice() {
  if (m_profile.accountsFromRecord) {
    // The notice of the table that holds the session's account (users 0-5
    // in the first, 6-26 in the second): the client takes either as the
    // whole truth about its account.
    const std::vector<uint8_t> record = m_config->Record();
    const std::vector<uint8_t> first = RightsNoticeOfRecord(record), second = RightsNotice2OfRecord(record);
    if (!first.empty()) {
      const bool inSecond = !second.empty() && AccountSlotOfRecord(record, m_loginId) >= 6;
      return inSecond ? SendMessage(RIGHT_CHANGE2, second) : SendMessage(RIGHT_CHANGE, first);
    }
  }
  // This is the fallback when the record gives no notice. It is a 584-byte table of up to 8 users:
  // a 9-by-8 grid of rights bytes (right r of user s at r*8+s), then 32-byte ids from offset 72
  // and 32-byte passwords from offset 328. For example, user 2's right 3 is byte 26 and its id
  // starts at byte 136.
  std::vector<uint8_t> p(584, 0);
  for (size_t s = 0; s < 8 && s < m_profile.accounts.size(); ++s) {
    const Account& a = m_profile.accounts[s];
    for (int r = 0; r < 9; ++r) p[size_t(r) * 8 + s] = a.rights[size_t(r)];
    CopyToField(reinterpret_cast<char*>(p.data() + 72 + 32 * s), 32, a.id);
    CopyToField(reinterpret_cast<char*>(p.data() + 328 + 32 * s), 32, a.password);
  }
  return SendMessage(RIGHT_CHANGE, p);
}

bool CRecorderSim::SendRecordState(bool on) {
  std::vector<uint8_t> p(16, 0);
  // The state is a big-endian word at offset 4 of 16 zero bytes: 1 while recording, otherwise 6.
  PutBE32(p.data() + 4, on ? 1 : 6);
  return SendMessage(REC_STATUS, p);
}

bool CRecorderSim::WriteAll(const uint8_t* p, size_t n) {
  int c = m_client.load();
  if (c < 0) return false;
  size_t seg = m_script.segmentSize;
  int gap = m_script.segmentGapMs;
  size_t done = 0;
  while (done < n) {
    // With segmentSize set, bytes go out in pieces of at most that size, with segmentGapMs between
    // them and none after the last; for example, 10 bytes in segments of 4 go as 4, 4, 2.
    // MSG_NOSIGNAL stops a closed peer from raising SIGPIPE.
    size_t want = seg ? std::min(seg, n - done) : n - done;
    ssize_t k = ::send(c, p + done, want, MSG_NOSIGNAL);
    if (k < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    done += size_t(k);
    if (seg && gap > 0 && done < n) std::this_thread::sleep_for(std::chrono::milliseconds(gap));
  }
  return true;
}

bool CRecorderSim::SendBytes(const std::vector<uint8_t>& bytes) {
  // Holding m_sendLock for the whole write keeps messages from different threads from
  // interleaving.
  std::lock_guard<std::mutex> g(m_sendLock);
  return WriteAll(bytes.data(), bytes.size());
}

bool CRecorderSim::SendMessage(uint16_t command, const std::vector<uint8_t>& payload, uint32_t params, bool last) {
  // A payload over kMaxPayload is refused before any byte is sent.
  if (payload.size() > kMaxPayload) return false;
  NetHeader h = MakeHeader(command, uint16_t(payload.size()), params);
  h.SetLastFragment(last);
  std::vector<uint8_t> bytes(kNetHeaderSize);
  EncodeHeader(h, bytes.data());
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  return SendBytes(bytes);
}

bool CRecorderSim::SendReason(uint16_t command, int32_t reason) {
  std::vector<uint8_t> p(4);
  PutBE32(p.data(), uint32_t(reason));
  return SendMessage(command, p);
}

void CRecorderSim::CloseClient() {
  std::lock_guard<std::mutex> g(m_sendLock);
  int c = m_client.load();
  // shutdown rather than close: the descriptor stays owned by AcceptLoop, which closes it after
  // Serve sees the read fail.
  if (c >= 0) ::shutdown(c, SHUT_RDWR);
}

std::vector<Message> CRecorderSim::Messages() {
  std::lock_guard<std::mutex> g(m_lock);
  return m_messages;
}

std::vector<Message> CRecorderSim::MessagesOf(uint16_t command) {
  std::lock_guard<std::mutex> g(m_lock);
  std::vector<Message> r;
  for (const Message& m : m_messages)
    if (m.header.Command() == command) r.push_back(m);
  return r;
}

int CRecorderSim::KeepAliveCount() {
  std::lock_guard<std::mutex> g(m_lock);
  return m_keepAlives;
}

int CRecorderSim::SessionCount() {
  std::lock_guard<std::mutex> g(m_lock);
  return m_sessions;
}

bool CRecorderSim::ClientConnected() { return m_client.load() >= 0; }

bool CRecorderSim::ClientClosedAt(std::chrono::steady_clock::time_point& when) {
  std::lock_guard<std::mutex> g(m_lock);
  // when is left untouched until a close has been seen.
  if (m_closedSeen) when = m_closedAt;
  return m_closedSeen;
}

bool CRecorderSim::WaitFor(const std::function<bool()>& pred, int timeoutMs) {
  // The timeout is scaled by testutil::Scaled, and the predicate is polled every 10 ms until it
  // holds or that time has passed.
  auto end = std::chrono::steady_clock::now() + testutil::Scaled(timeoutMs);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace vidarc::sim
