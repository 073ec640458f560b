/*
 * Simulates a recorder's PTZ, two-way audio and clock services on top of CRecorderSim. Attach
 * registers handlers for the PTZ commands, A_LISTEN_REQ, A_LISTEN_STOP_REQ, MIKE_DATA and
 * DVR_TIME_REQ, and those handlers run on the simulator's session thread while tests use the
 * setters and getters from their own threads. All shared state sits behind m_lock. Each handler
 * copies what it needs under the lock and sends only after releasing it, so a slow send or a
 * chosen delay never blocks a test reading the state. OnLogin is called after an accepted HELLO;
 * it turns listening off and, unless turned off, sends the DST and camera notices.
 */
#include "ptz_sim.h"

#include <cstdio>
#include <chrono>
#include <ctime>
#include <thread>

#include "net/protocol.h"
#include "recorder_sim.h"
#include "util/bytes.h"

namespace vidarc::sim {

// Builds a zero-filled table, writes a leading big-endian word of 1, and copies the 12 bytes into
// the first entry at offset 4; every other entry stays zero.
std::vector<uint8_t> DefaultDstTable() {
  std::vector<uint8_t> t(1204, 0);
  PutBE32(t.data(), 1);
  const uint8_t europe[12] = {2, 4, 0, 1, 0, 9, 4, 0, 1, 0, 0, 0};
  std::copy(europe, europe + 12, t.begin() + 4);
  return t;
}

// By default the camera info notice is 16 bytes, each of value 1.
CPtzAudioSim::CPtzAudioSim() : m_dst(DefaultDstTable()), m_camInfo(16, 1) {}

void CPtzAudioSim::Attach(CRecorderSim& sim) {
  // The three PTZ commands share one handler; OnPtz logs each of them and answers only
  // PTZ_CHANNEL_REQ.
  for (uint16_t c : {PTZ_CHANNEL_REQ, PTZ_MOVE_REQ, PTZ_MOVE_STOP})
    sim.SetHandler(c, [this](CRecorderSim& s, const Message& m) { OnPtz(s, m); });
  sim.SetHandler(A_LISTEN_REQ, [this](CRecorderSim& s, const Message&) {
    // The reason is read and m_listenOn is set under the lock, and the answer goes out after the
    // lock is released; a refused request leaves listening off.
    int reason;
    {
      std::lock_guard<std::mutex> g(m_lock);
      reason = m_listenReason;
      m_listenOn = reason == 0;
    }
    if (reason == 0)
      s.SendMessage(A_LISTEN_ACK);
    else
      s.SendReason(A_LISTEN_NACK, reason);
  });
  sim.SetHandler(A_LISTEN_STOP_REQ, [this](CRecorderSim& s, const Message&) {
    {
      std::lock_guard<std::mutex> g(m_lock);
      m_listenOn = false;
    }
    s.SendMessage(A_LISTEN_STOP_ACK);
  });
  sim.SetHandler(MIKE_DATA, [this](CRecorderSim& s, const Message& m) {
    size_t pieces;
    {
      std::lock_guard<std::mutex> g(m_lock);
      // The count and the bytes are updated together, so MikePieces and MikeBytes agree. In
      // verbose mode the 1st, 11th, 21st and later such pieces are printed.
      pieces = ++m_mikePieces;
      m_mikeBytes.insert(m_mikeBytes.end(), m.payload.begin(), m.payload.end());
    }
    if (s.Verbose() && pieces % 10 == 1)
      std::printf("recorder-sim: microphone pieces received: %zu (%zu bytes each)\n", pieces, m.payload.size());
  });
  sim.SetHandler(DVR_TIME_REQ, [this](CRecorderSim& s, const Message&) {
    uint32_t t;
    ClockAnswer answer;
    int delay;
    {
      std::lock_guard<std::mutex> g(m_lock);
      // A request is counted even when it goes unanswered (kNever).
      ++m_clockRequests;
      // A clock set to 0 falls back to the PC's current time, so SetClock can never make the
      // answer 0; kZero is the way to get 0.
      t = m_clock ? m_clock : uint32_t(std::time(nullptr));
      answer = m_clockAnswer;
      delay = m_clockDelayMs;
    }
    if (answer == ClockAnswer::kNever) return;
    if (answer == ClockAnswer::kZero) t = 0;
    // The delay sleeps on the session thread, so nothing else from the client is read until it
    // ends.
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    std::vector<uint8_t> p(4);
    PutBE32(p.data(), t);
    s.SendMessage(DVR_TIME_ACK, p);
  });
}

void CPtzAudioSim::OnPtz(CRecorderSim& sim, const Message& m) {
  const uint16_t cmd = m.header.Command();
  uint16_t channels;
  bool silent;
  {
    std::lock_guard<std::mutex> g(m_lock);
    // The request is logged before the silent check, so a silent recorder still keeps what it was
    // asked.
    m_log.push_back({cmd, m.payload});
    channels = m_ptzChannels;
    silent = m_ptzChannelSilent;
  }
  if (sim.Verbose()) {
    std::printf("recorder-sim: PTZ %s", CommandName(cmd));
    for (uint8_t b : m.payload) std::printf(" %02X", b);
    std::printf("\n");
  }
  if (cmd != PTZ_CHANNEL_REQ || silent) return;
  // An empty payload gives channel -1, and channels of 16 or more fall outside the mask; both
  // answer 0. For example, with mask 0x0005 and channel 2, bit 2 is set, so the first of the four
  // answer bytes is 1.
  const int channel = m.payload.empty() ? -1 : m.payload[0];
  const bool ptz = channel >= 0 && channel < 16 && (channels & (1u << channel));
  sim.SendMessage(PTZ_CHANNEL_ACK, {uint8_t(ptz ? 1 : 0), 0, 0, 0});
}

void CPtzAudioSim::SetPtzChannels(uint16_t mask) {
  std::lock_guard<std::mutex> g(m_lock);
  m_ptzChannels = mask;
}

void CPtzAudioSim::SetPtzChannelSilent(bool silent) {
  std::lock_guard<std::mutex> g(m_lock);
  m_ptzChannelSilent = silent;
}

void CPtzAudioSim::SetListenAnswer(int reason) {
  std::lock_guard<std::mutex> g(m_lock);
  m_listenReason = reason;
}

void CPtzAudioSim::SetClock(uint32_t t) {
  std::lock_guard<std::mutex> g(m_lock);
  m_clock = t;
}

void CPtzAudioSim::SetClockAnswer(ClockAnswer answer, int delayMs) {
  std::lock_guard<std::mutex> g(m_lock);
  m_clockAnswer = answer;
  m_clockDelayMs = delayMs;
}

int CPtzAudioSim::ClockRequests() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_clockRequests;
}

void CPtzAudioSim::SetDstTable(std::vector<uint8_t> table) {
  std::lock_guard<std::mutex> g(m_lock);
  m_dst = std::move(table);
}

void CPtzAudioSim::SetCameraInfo(std::vector<uint8_t> info) {
  std::lock_guard<std::mutex> g(m_lock);
  m_camInfo = std::move(info);
}

void CPtzAudioSim::SetNoticesAtLogin(bool on) {
  std::lock_guard<std::mutex> g(m_lock);
  m_noticesAtLogin = on;
}

std::vector<PtzRecord> CPtzAudioSim::PtzLog() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_log;
}

bool CPtzAudioSim::ListenOn() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_listenOn;
}

size_t CPtzAudioSim::MikePieces() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_mikePieces;
}

std::vector<uint8_t> CPtzAudioSim::MikeBytes() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_mikeBytes;
}

bool CPtzAudioSim::SendDstTable(CRecorderSim& sim) {
  std::vector<uint8_t> t;
  {
    std::lock_guard<std::mutex> g(m_lock);
    // The table is copied under the lock so a concurrent SetDstTable cannot change it mid-send;
    // the result is SendMessage's.
    t = m_dst;
  }
  return sim.SendMessage(DST_INFO, t);
}

bool CPtzAudioSim::SendCameraInfo(CRecorderSim& sim) {
  std::vector<uint8_t> t;
  {
    std::lock_guard<std::mutex> g(m_lock);
    t = m_camInfo;
  }
  return sim.SendMessage(CAM_INFO_CHANGE, t);
}

void CPtzAudioSim::OnLogin(CRecorderSim& sim) {
  {
    std::lock_guard<std::mutex> g(m_lock);
    // Listening is reset at every login, so a new session starts with two-way audio off. Returning
    // inside the locked block skips both notices when they are turned off.
    m_listenOn = false;
    if (!m_noticesAtLogin) return;
  }
  SendDstTable(sim);
  SendCameraInfo(sim);
}

}  // namespace vidarc::sim
