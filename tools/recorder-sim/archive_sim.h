#pragma once
// The simulated recorder's recorded archive and its answers to the remote
// search window: month maps, the recorded stretches of a day, events of an
// interval, the log (log_sim.h), the status and the size of a download.
//
// The archive is made from a seed and a "today" (tests fix both): per
// channel, recorded stretches with record-type bits on most days of the
// weeks before today, a few days of an earlier year, a stretch that crosses
// midnight, one that runs over a whole month, a year whose only flags lie
// past a month's end, and events of the kinds 1, 2 and 4 (and an unknown
// kind 8) with opaque ids. Tests can add their own day and event records.
//
// Threads: built on the caller's thread before the recorder serves; the
// handlers run on the recorder's session thread and read the archive and the
// answer script under the archive's lock.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace vidarc::sim {

class CRecorderSim;

struct ArchiveOptions {
  uint32_t seed = 1;
  int year = 2026, month = 12, day = 15;  // "today" (month and day from 1)
  int weeks = 5;                          // weeks of recordings before today
  int channels = 16;
};

// An archive of `seed` whose "today" is the PC's local date, for tests that
// drive the client's calendar, which opens on that date.
ArchiveOptions TodaysArchive(uint32_t seed);

// One record as the recorder sends it (24 bytes on the wire).
struct ArchiveRecord {
  uint32_t channelMask = 0;
  uint8_t typeBits = 0;  // record types; an event's kind
  std::array<uint8_t, 4> id1{}, id2{};
  uint32_t start = 0, end = 0;
};

// How the archive answers; every field can be changed while it runs.
struct ArchiveScript {
  size_t fragmentSize = 8192;           // payload bytes per reply fragment
  std::map<uint16_t, int> refuse;       // request -> refusal reason
  std::set<uint16_t> silent;            // requests left unanswered
  std::set<uint16_t> empty;             // requests answered with no records
  size_t partialBytes = 0;              // bytes of a cut record after the records
  uint32_t downloadKB = 0;              // the answer to a download size request (0: the stretch's)
  size_t logRecordSize = 256;           // record size of the log reply (log_sim.h)
  bool statusExtraDisks = true;         // the status reply of 28 bytes (false: 16)
  std::vector<uint8_t> logReply;        // when not empty: the log reply as it stands
  std::vector<uint8_t> statusReply;     // when not empty: the status reply as it stands
};

class CDownloadSim;

class CArchive {
 public:
  explicit CArchive(const ArchiveOptions& o = ArchiveOptions());
  ~CArchive();

  // The answers, installed in the recorder's handler table (the download
  // side too, download_sim.h).
  void Install(CRecorderSim& sim);
  // The download side; null before Install.
  CDownloadSim* download() { return m_download.get(); }

  ArchiveScript& script() { return m_script; }
  std::mutex& lock() { return m_lock; }
  const ArchiveOptions& options() const { return m_options; }

  // Adds records of the test's own.
  void AddStretch(const ArchiveRecord& r);
  void AddEvent(const ArchiveRecord& r);

  const std::vector<ArchiveRecord>& Stretches() const { return m_stretches; }
  const std::vector<ArchiveRecord>& Events() const { return m_events; }

  // The bytes the recorder answers with.
  std::vector<uint8_t> MonthReply() const;
  std::vector<uint8_t> DayReply(int year, int month, int day) const;  // month and day from 1
  std::vector<uint8_t> EventReply(uint32_t channelMask, uint8_t typeMask, uint32_t from, uint32_t to) const;
  // The stretches of a day (whole date) on the channels of a mask.
  std::vector<ArchiveRecord> DayRecords(int year, int month, int day) const;
  // The year-month-day flags the month reply carries.
  bool DayFlagged(int year, int month, int day) const;

 private:
  void Build();
  void Answer(CRecorderSim& sim, uint16_t request, uint16_t reply, uint16_t refusal, std::vector<uint8_t> bytes,
              size_t recordSize);

  ArchiveOptions m_options;
  ArchiveScript m_script;
  mutable std::mutex m_lock;
  std::vector<ArchiveRecord> m_stretches;
  std::vector<ArchiveRecord> m_events;
  // Flags past a month's end that no stretch makes (year -> month 0-11, day 0-30).
  std::vector<std::array<int, 3>> m_extraFlags;
  std::unique_ptr<CDownloadSim> m_download;
};

// Recorder time (seconds since 1970 of the recorder's wall clock) of a date
// and time (month and day from 1).
uint32_t ArchiveTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
void EncodeArchiveRecord(const ArchiveRecord& r, uint8_t out[24]);

}  // namespace vidarc::sim
