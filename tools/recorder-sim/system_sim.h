#pragma once
// The recorder's side of the System pages: its login accounts and rights
// notices read from its configuration record (so that a password changed in
// the record is the one the next login needs), a loopback time server of
// RFC 868 for the city clock, and the record's accounts as they stand.
//
// Threads: the functions are pure; the time server runs its own thread and
// is changed from the test's thread under its lock.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "recorder_sim.h"

namespace vidarc::sim {

// The accounts a record holds: below 3.0 the five ID and password pairs at
// 2768 and 2928 (every right granted); from 3.0 users 0-5 of the table at
// 4524 and, from 3.9, users 6-26 of the table at 5424. Rows 0-7 of the
// rights are the record's, row 8 (the second login gate) its level byte.
// Accounts without an ID are left out.
std::vector<Account> AccountsOfRecord(const std::vector<uint8_t>& record);
// The two rights notices as the record's account tables: 584 bytes from
// 4524 and (from 3.9) 3650 bytes from 5424; empty below 3.0 (or 3.9).
std::vector<uint8_t> RightsNoticeOfRecord(const std::vector<uint8_t>& record);
std::vector<uint8_t> RightsNotice2OfRecord(const std::vector<uint8_t>& record);
// The user slot (0-26) whose ID is `id` ignoring case, -1 for none.
int AccountSlotOfRecord(const std::vector<uint8_t>& record, const std::string& id);

// A time server on 127.0.0.1 (RFC 868 over TCP): each connection gets the
// time as four big-endian bytes of seconds since 1900 and is closed.
class CTimeServerSim {
 public:
  enum class Mode { kAnswer, kThreeBytes, kDribble, kSilent, kRefuse };
  CTimeServerSim();
  ~CTimeServerSim();
  // On `port` (0: any free one).
  bool Start(uint16_t port = 0);
  void Stop();
  uint16_t Port() const { return m_port; }
  // The time it gives (seconds since 1970); 0: the PC's.
  void SetTime(int64_t unixTime);
  void SetMode(Mode mode);
  int Connections() const { return m_connections.load(); }

 private:
  void Loop();
  int m_listen = -1;
  uint16_t m_port = 0;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_connections{0};
  std::thread m_thread;
  mutable std::mutex m_lock;
  int64_t m_time = 0;
  Mode m_mode = Mode::kAnswer;
};

}  // namespace vidarc::sim
