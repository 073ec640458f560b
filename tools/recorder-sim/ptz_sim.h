#pragma once
// The recorder's PTZ cameras, its two-way audio answers and its clock
// notices. A PTZ_CHANNEL_REQ is answered with PTZ_CHANNEL_ACK 1 when the
// asked channel has a PTZ camera, else 0, and every PTZ request's bytes are
// logged; A_LISTEN_REQ is answered with A_LISTEN_ACK or a chosen
// A_LISTEN_NACK reason, A_LISTEN_STOP_REQ with A_LISTEN_STOP_ACK;
// DVR_TIME_REQ with the recorder's clock. MIKE_DATA is counted and kept. DST_INFO and CAM_INFO_CHANGE go
// out at login and whenever a test asks, of any size.
//
// Threads: the handlers run on the simulator's session thread; tests change
// the settings and read the log from their own. Everything is behind one
// lock.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace vidarc::sim {

class CRecorderSim;
struct Message;

// One PTZ request as the recorder received it.
struct PtzRecord {
  uint16_t command;
  std::vector<uint8_t> payload;
};

// A DST table of 1204 bytes: a word, then 100 entries of which the first
// holds a European rule (last Sunday of March 01:00 to last Sunday of
// October 01:00).
std::vector<uint8_t> DefaultDstTable();

class CPtzAudioSim {
 public:
  CPtzAudioSim();
  // Answers the PTZ, two-way audio and clock requests of `sim` and sends
  // the clock notices at each login.
  void Attach(CRecorderSim& sim);

  // Channels with a PTZ camera (bit c: channel c).
  void SetPtzChannels(uint16_t mask);
  // Leaves PTZ_CHANNEL_REQ unanswered (a slow or silent recorder).
  void SetPtzChannelSilent(bool silent);
  // The answer to A_LISTEN_REQ: 0 A_LISTEN_ACK, else A_LISTEN_NACK with this
  // reason.
  void SetListenAnswer(int reason);
  // The recorder's clock (seconds); 0: the PC's.
  void SetClock(uint32_t t);
  // How DVR_TIME_REQ is answered: with the clock, with 0, or not at all;
  // `delayMs` later than asked.
  enum class ClockAnswer { kTime, kZero, kNever };
  void SetClockAnswer(ClockAnswer answer, int delayMs = 0);
  int ClockRequests() const;
  void SetDstTable(std::vector<uint8_t> table);
  void SetCameraInfo(std::vector<uint8_t> info);
  // Whether the notices go out at login (on by default).
  void SetNoticesAtLogin(bool on);

  // The PTZ requests received, oldest first.
  std::vector<PtzRecord> PtzLog() const;
  // Two-way audio is on (accepted and not stopped).
  bool ListenOn() const;
  // The microphone's pieces (MIKE_DATA) received: how many, and their
  // payloads one after another.
  size_t MikePieces() const;
  std::vector<uint8_t> MikeBytes() const;

  // Sends the notices now.
  bool SendDstTable(CRecorderSim& sim);
  bool SendCameraInfo(CRecorderSim& sim);
  // The login hook.
  void OnLogin(CRecorderSim& sim);

 private:
  void OnPtz(CRecorderSim& sim, const Message& m);

  mutable std::mutex m_lock;
  uint16_t m_ptzChannels = 0x0001;
  bool m_ptzChannelSilent = false;
  int m_listenReason = 0;
  uint32_t m_clock = 0;
  ClockAnswer m_clockAnswer = ClockAnswer::kTime;
  int m_clockDelayMs = 0;
  int m_clockRequests = 0;
  std::vector<uint8_t> m_dst;
  std::vector<uint8_t> m_camInfo;
  bool m_noticesAtLogin = true;
  bool m_listenOn = false;
  std::vector<PtzRecord> m_log;
  size_t m_mikePieces = 0;
  std::vector<uint8_t> m_mikeBytes;
};

}  // namespace vidarc::sim
