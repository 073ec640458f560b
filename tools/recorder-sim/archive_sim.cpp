/*
 * Simulates a recorder's archive. CArchive builds a seeded, repeatable set of recording stretches
 * and events around a chosen date and encodes them as the month, day and event replies the client
 * asks for. Install registers handlers on a CRecorderSim for these requests and for log, status
 * and download-size requests. Every reply passes through Answer, which applies the test script
 * (silence, refusal with a reason, empty reply, trailing partial record, fragment size) before
 * sending in pieces. m_lock guards the stretch and event lists and the script, which the Add
 * methods and the handlers share.
 */
#include "archive_sim.h"

#include "download_sim.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "log_sim.h"
#include "net/protocol.h"
#include "recorder_sim.h"
#include "util/bytes.h"

namespace vidarc::sim {

namespace {

constexpr int kDay = 86400;

// Xorshift generator with shifts 13, 17 and 5; a zero state stays zero, which is why the
// constructor turns seed 0 into 1.
struct Rng {
  uint32_t s;
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  // Result is in [0, n); n must be positive.
  int Below(int n) { return int(Next() % uint32_t(n)); }
};

// Whole days since 1970 give the civil date; the time of day is dropped.
std::chrono::year_month_day DateOf(uint32_t t) {
  return std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{t / kDay}}};
}

}  // namespace

// The date comes from the local clock; other options keep their defaults.
ArchiveOptions TodaysArchive(uint32_t seed) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  ArchiveOptions o;
  o.seed = seed;
  o.year = tm.tm_year + 1900;
  o.month = tm.tm_mon + 1;
  o.day = tm.tm_mday;
  return o;
}

// Seconds from 1970 for a civil date read as UTC, cut to 32 bits; 1970-01-02 gives 86400. Hours
// are not range-checked, so hour 24 rolls into the next day.
uint32_t ArchiveTime(int year, int month, int day, int hour, int minute, int second) {
  using namespace std::chrono;
  const sys_days d{std::chrono::year{year} / std::chrono::month{unsigned(month)} / std::chrono::day{unsigned(day)}};
  return uint32_t(int64_t(d.time_since_epoch().count()) * kDay + hour * 3600 + minute * 60 + second);
}

// 24 big-endian bytes: channel mask at 0, type bits at 4, id1 at 8, id2 at 12, start at 16, end at
// 20; the fill leaves bytes 5-7 zero.
void EncodeArchiveRecord(const ArchiveRecord& r, uint8_t out[24]) {
  std::fill(out, out + 24, uint8_t(0));
  PutBE32(out, r.channelMask);
  out[4] = r.typeBits;
  std::copy(r.id1.begin(), r.id1.end(), out + 8);
  std::copy(r.id2.begin(), r.id2.end(), out + 12);
  PutBE32(out + 16, r.start);
  PutBE32(out + 20, r.end);
}

CArchive::CArchive(const ArchiveOptions& o) : m_options(o) {
  if (m_options.seed == 0) m_options.seed = 1;
  m_options.channels = std::clamp(m_options.channels, 1, 16);
  Build();
}

CArchive::~CArchive() = default;

// Walks from weeks*7 days before today up to today; on each channel a day is skipped one time in
// five, else 1 to 3 stretches of 10 minutes to just over 3 hours follow each other with gaps of at
// least 5 minutes, the first starting in the first six hours. All draws come from one seeded
// sequence, so equal options give an equal archive.
void CArchive::Build() {
  Rng rng{m_options.seed};
  const uint32_t today = ArchiveTime(m_options.year, m_options.month, m_options.day);
  const int channels = m_options.channels;
  // Most days of the weeks before today, on every channel.
  for (int back = m_options.weeks * 7; back >= 0; --back) {
    const uint32_t day = today - uint32_t(back) * kDay;
    for (int c = 0; c < channels; ++c) {
      if (rng.Below(5) == 0) continue;
      const int n = 1 + rng.Below(3);
      int from = rng.Below(6 * 3600);
      // A stretch starts only with at least 10 minutes left in the day, and its end is cut at
      // 23:59:59, so stretches from this loop never cross midnight.
      for (int i = 0; i < n && from < kDay - 600; ++i) {
        const int length = 600 + rng.Below(3 * 3600);
        ArchiveRecord r;
        r.channelMask = 1u << c;
        // One of six type bits is set, and about a quarter of stretches also get bit 0.
        r.typeBits = uint8_t(1u << rng.Below(6));
        if (rng.Below(4) == 0) r.typeBits |= 1;
        r.start = day + uint32_t(from);
        r.end = day + uint32_t(std::min(from + length, kDay - 1));
        m_stretches.push_back(r);
        from += length + 300 + rng.Below(4 * 3600);
      }
    }
    // Events on the recorded days: alarm, motion, audio and a kind the
    // client does not know.
    static constexpr uint8_t kKinds[4] = {1, 2, 4, 8};
    // Zero to three events per day, drawn across channels rather than per channel.
    const int events = rng.Below(4);
    for (int e = 0; e < events; ++e) {
      ArchiveRecord r;
      r.channelMask = 1u << rng.Below(channels);
      r.typeBits = kKinds[rng.Below(4)];
      for (auto& b : r.id1) b = uint8_t(rng.Next());
      for (auto& b : r.id2) b = uint8_t(rng.Next());
      // A start at least two minutes before midnight, with an end 5 to 104 seconds later.
      r.start = day + uint32_t(rng.Below(kDay - 120));
      r.end = r.start + 5 + uint32_t(rng.Below(100));
      m_events.push_back(r);
    }
  }
  // A stretch across midnight three days ago, on channel 1.
  {
    ArchiveRecord r;
    r.channelMask = 1;
    r.typeBits = 0x01;
    // From 23:30 three days ago to 00:45 two days ago, so both dates are flagged and DayRecords
    // returns it for both.
    r.start = today - 3 * kDay + 23 * 3600 + 30 * 60;
    r.end = today - 2 * kDay + 45 * 60;
    m_stretches.push_back(r);
  }
  // A whole March of last year on channel 2.
  {
    ArchiveRecord r;
    r.channelMask = 2;
    r.typeBits = 0x04;
    r.start = ArchiveTime(m_options.year - 1, 3, 1);
    r.end = ArchiveTime(m_options.year - 1, 3, 31, 23, 59, 59);
    m_stretches.push_back(r);
  }
  // Three days of June three years ago on channels 1-4.
  for (int d = 10; d <= 12; ++d) {
    ArchiveRecord r;
    r.channelMask = 0xF;
    r.typeBits = 0x02;
    r.start = ArchiveTime(m_options.year - 3, 6, d, 9);
    r.end = ArchiveTime(m_options.year - 3, 6, d, 17, 30);
    m_stretches.push_back(r);
  }
  // Five years ago only a flag past the end of February: that year has no
  // recordings.
  m_extraFlags.push_back({m_options.year - 5, 1, 30});
}

void CArchive::AddStretch(const ArchiveRecord& r) {
  std::lock_guard<std::mutex> g(m_lock);
  m_stretches.push_back(r);
}

void CArchive::AddEvent(const ArchiveRecord& r) {
  std::lock_guard<std::mutex> g(m_lock);
  m_events.push_back(r);
}

// Every calendar day from the day of start to the day of end is flagged, starting from midnight so
// a stretch ending early on a later day still flags it. std::map keeps years ascending; each takes
// 376 bytes, a big-endian year then 12x31 flag bytes month by month, with unused days left 0.
std::vector<uint8_t> CArchive::MonthReply() const {
  std::map<int, std::array<std::array<uint8_t, 31>, 12>> years;
  for (const ArchiveRecord& r : m_stretches) {
    for (uint32_t t = r.start / kDay * kDay; t <= r.end; t += kDay) {
      const auto ymd = DateOf(t);
      years[int(ymd.year())][unsigned(ymd.month()) - 1][unsigned(ymd.day()) - 1] = 1;
    }
  }
  for (const auto& f : m_extraFlags) years[f[0]][size_t(f[1])][size_t(f[2])] = 1;
  std::vector<uint8_t> out(years.size() * 376);
  size_t at = 0;
  for (const auto& [year, flags] : years) {
    PutBE32(out.data() + at, uint32_t(year));
    for (int m = 0; m < 12; ++m)
      for (int d = 0; d < 31; ++d) out[at + 4 + size_t(m * 31 + d)] = flags[size_t(m)][size_t(d)];
    at += 376;
  }
  return out;
}

// Rebuilds the whole reply to look up one flag; month and day are 1-based here, and a year with no
// entry gives false.
bool CArchive::DayFlagged(int year, int month, int day) const {
  const std::vector<uint8_t> m = MonthReply();
  for (size_t at = 0; at + 376 <= m.size(); at += 376)
    if (int(GetBE32(m.data() + at)) == year) return m[at + 4 + size_t((month - 1) * 31 + day - 1)] != 0;
  return false;
}

// A stretch belongs to a day when it starts before the next midnight and ends at or after this
// one, so one crossing midnight appears on both days.
std::vector<ArchiveRecord> CArchive::DayRecords(int year, int month, int day) const {
  const uint32_t from = ArchiveTime(year, month, day);
  const uint32_t to = from + kDay;
  std::vector<ArchiveRecord> out;
  for (const ArchiveRecord& r : m_stretches)
    if (r.start < to && r.end >= from) out.push_back(r);
  return out;
}

std::vector<uint8_t> CArchive::DayReply(int year, int month, int day) const {
  const auto records = DayRecords(year, month, day);
  std::vector<uint8_t> out(records.size() * 24);
  for (size_t i = 0; i < records.size(); ++i) EncodeArchiveRecord(records[i], out.data() + i * 24);
  return out;
}

// The type byte is ignored; events match on any shared channel bit and a start in [from, to),
// where to == 0 means no upper bound.
std::vector<uint8_t> CArchive::EventReply(uint32_t channelMask, uint8_t, uint32_t from, uint32_t to) const {
  std::vector<uint8_t> out;
  for (const ArchiveRecord& r : m_events) {
    if (!(r.channelMask & channelMask) || r.start < from || (to != 0 && r.start >= to)) continue;
    uint8_t rec[24];
    EncodeArchiveRecord(r, rec);
    out.insert(out.end(), rec, rec + 24);
  }
  return out;
}

// The script is read under m_lock, but sending happens after it is released. For record replies,
// partialBytes appends up to recordSize - 1 bytes of 0xAB so the reply ends in an incomplete
// record: recordSize 24 with partialBytes 100 adds 23 bytes.
void CArchive::Answer(CRecorderSim& sim, uint16_t request, uint16_t reply, uint16_t refusal,
                      std::vector<uint8_t> bytes, size_t recordSize) {
  size_t fragment;
  {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_script.silent.count(request)) return;
    auto it = m_script.refuse.find(request);
    if (it != m_script.refuse.end()) {
      sim.SendReason(refusal, it->second);
      return;
    }
    if (m_script.empty.count(request)) bytes.clear();
    if (recordSize && m_script.partialBytes)
      bytes.insert(bytes.end(), std::min(m_script.partialBytes, recordSize - 1), uint8_t(0xAB));
    // A fragment size of 0 becomes 1, and one above kMaxPayload is capped.
    fragment = std::clamp<size_t>(m_script.fragmentSize, 1, kMaxPayload);
  }
  size_t at = 0;
  // A do-while so an empty reply still goes out once, as a single final message; the last argument
  // marks the final piece, and a failed send drops the rest.
  do {
    const size_t n = std::min(fragment, bytes.size() - at);
    std::vector<uint8_t> piece(bytes.begin() + ptrdiff_t(at), bytes.begin() + ptrdiff_t(at + n));
    at += n;
    if (!sim.SendMessage(reply, piece, 0, at == bytes.size())) return;
  } while (at < bytes.size());
}

void CArchive::Install(CRecorderSim& sim) {
  // Builds a handler for one request, reply and refusal code, so the play and transfer variants
  // share code.
  auto month = [this](uint16_t request, uint16_t reply, uint16_t refusal) {
    return [this, request, reply, refusal](CRecorderSim& s, const Message&) {
      std::vector<uint8_t> bytes;
      {
        std::lock_guard<std::mutex> g(m_lock);
        bytes = MonthReply();
      }
      Answer(s, request, reply, refusal, std::move(bytes), 376);
    };
  };
  auto day = [this](uint16_t request, uint16_t reply, uint16_t refusal) {
    return [this, request, reply, refusal](CRecorderSim& s, const Message& m) {
      std::vector<uint8_t> bytes;
      // The payload is a big-endian year, then month and day bytes; a short payload or a date out
      // of range gives an empty reply, not a refusal.
      if (m.payload.size() >= 6) {
        std::lock_guard<std::mutex> g(m_lock);
        const int y = int(GetBE32(m.payload.data()));
        const int mo = m.payload[4], d = m.payload[5];
        if (y >= 1970 && y <= 2100 && mo >= 1 && mo <= 12 && d >= 1 && d <= 31) bytes = DayReply(y, mo, d);
      }
      Answer(s, request, reply, refusal, std::move(bytes), 24);
    };
  };
  sim.SetHandler(PLAY_INFO_MONTH_REQ, month(PLAY_INFO_MONTH_REQ, PLAY_INFO_MONTH_ACK, PLAY_INFO_MONTH_NACK));
  sim.SetHandler(TRANS_INFO_MONTH_REQ, month(TRANS_INFO_MONTH_REQ, TRANS_INFO_MONTH_ACK, TRANS_INFO_MONTH_NACK));
  sim.SetHandler(PLAY_INFO_DAY_REQ, day(PLAY_INFO_DAY_REQ, PLAY_INFO_DAY_ACK, PLAY_INFO_DAY_NACK));
  sim.SetHandler(TRANS_INFO_DAY_REQ, day(TRANS_INFO_DAY_REQ, TRANS_INFO_DAY_ACK, TRANS_INFO_DAY_NACK));
  sim.SetHandler(INTERVAL_INFO_REQ, [this](CRecorderSim& s, const Message& m) {
    std::vector<uint8_t> bytes;
    // Payload: channel mask at 0, type byte at 4, start at 16 and end at 20, all big-endian.
    if (m.payload.size() >= 24) {
      std::lock_guard<std::mutex> g(m_lock);
      bytes = EventReply(GetBE32(m.payload.data()), m.payload[4], GetBE32(m.payload.data() + 16),
                         GetBE32(m.payload.data() + 20));
    }
    Answer(s, INTERVAL_INFO_REQ, EVENT_INFO_ACK, EVENT_INFO_NACK, std::move(bytes), 24);
  });
  // The log: a record of every type and sub-type at the chosen record size;
  // the status of 28 or 16 bytes.
  sim.SetHandler(LOG_INFO_REQ, [this](CRecorderSim& s, const Message&) {
    std::vector<uint8_t> bytes;
    size_t size;
    {
      std::lock_guard<std::mutex> g(m_lock);
      bytes = m_script.logReply;
      size = m_script.logRecordSize;
    }
    // An empty scripted reply falls back to the generated log, so an empty log reply needs the
    // script's empty set in Answer.
    if (bytes.empty()) bytes = SimLogReply(size);
    Answer(s, LOG_INFO_REQ, LOG_INFO_ACK, LOG_INFO_NACK, std::move(bytes), size);
  });
  sim.SetHandler(STATUS_INFO_REQ, [this](CRecorderSim& s, const Message&) {
    std::vector<uint8_t> bytes;
    bool extra;
    {
      std::lock_guard<std::mutex> g(m_lock);
      bytes = m_script.statusReply;
      extra = m_script.statusExtraDisks;
    }
    if (bytes.empty()) bytes = SimStatusReply(extra);
    // Record size 0, so partialBytes does not apply to the status reply.
    Answer(s, STATUS_INFO_REQ, STATUS_INFO_ACK, STATUS_INFO_NACK, std::move(bytes), 0);
  });
  // m_download is created here, before the TRANS_ON_REQ handler that uses it is set.
  m_download = std::make_unique<CDownloadSim>(sim, *this);
  m_download->Attach();
  sim.SetHandler(TRANS_ON_REQ, [this](CRecorderSim& s, const Message& m) {
    std::vector<uint8_t> size(4);
    uint32_t kb;
    {
      std::lock_guard<std::mutex> g(m_lock);
      kb = m_script.downloadKB;
    }
    // A scripted size in KB overrides the one computed from the requested range; 0 means use the
    // computed size.
    PutBE32(size.data(), kb ? kb : m_download->SizeKB(ParseDownloadRange(m.payload)));
    Answer(s, TRANS_ON_REQ, TRANS_ON_ACK, TRANS_ON_NACK, std::move(size), 0);
  });
}

}  // namespace vidarc::sim
