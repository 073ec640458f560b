/*
 * Turns the archive's recorded stretches into the frame and audio records of a download and
 * streams them. ForEach walks a range second by second and is the one enumeration behind Records,
 * SizeKB and the sender, so the announced size and the records sent come from the same walk.
 * SizeOf caches each channel's picture sizes. OnDataRequest stops any earlier sender, applies the
 * archive script's refusal or silence, then runs Send on its own thread with a copy of the
 * download script. OnOff and Stop reach that thread through m_off, m_quit and m_wake.
 */
#include "download_sim.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "archive_sim.h"
#include "g726gen.h"
#include "play_sim.h"
#include "recorder_sim.h"
#include "net/recformat.h"
#include "util/bytes.h"
#include "util/crc32.h"

namespace vidarc::sim {

DownloadRange ParseDownloadRange(const std::vector<uint8_t>& body) {
  DownloadRange r;
  // A body shorter than 24 bytes gives an all-zero range, which ForEach treats as empty because
  // end <= start. Bytes 5-15 are not read.
  if (body.size() < 24) return r;
  r.channelMask = GetBE32(body.data());
  r.typeMask = body[4];
  r.start = GetBE32(body.data() + 16);
  r.end = GetBE32(body.data() + 20);
  return r;
}

CDownloadSim::CDownloadSim(CRecorderSim& sim, CArchive& archive) : m_sim(sim), m_archive(archive) {}

CDownloadSim::~CDownloadSim() { Stop(); }

void CDownloadSim::Attach() {
  m_sim.SetHandler(TRANS_DATA_REQ, [this](CRecorderSim&, const Message& m) { OnDataRequest(m); });
  m_sim.SetHandler(TRANS_OFF_REQ, [this](CRecorderSim&, const Message&) { OnOff(); });
}

// Joins the sending thread, then clears both flags so the next download starts fresh.
// OnDataRequest and the destructor both rely on this.
void CDownloadSim::Stop() {
  m_quit = true;
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
  m_quit = false;
  m_run = false;
}

void CDownloadSim::ForEach(const DownloadRange& r, const std::function<bool(const Item&)>& fn) {
  if (r.end <= r.start) return;
  // The channel count is capped at 16 to fit the per-channel arrays; fps is clamped so the
  // division for `sub` below never divides by zero.
  const int channels = std::min<int>(m_sim.profile().hello.channel_num, 16);
  const uint16_t soundMask = m_sim.playback().config().audioMask;
  const int fps = std::clamp(m_script.fps, 1, 30);
  // Per channel, the recorded stretches that meet the range, by start.
  struct Run {
    uint32_t start, end, key;
    uint8_t types;
  };
  std::vector<Run> runs[16];
  {
    std::lock_guard<std::mutex> g(m_archive.lock());
    const auto& all = m_archive.Stretches();
    for (size_t i = 0; i < all.size(); ++i) {
      const ArchiveRecord& s = all[i];
      // A stretch's end second counts as recorded: stretch [100, 200] meets range [200, 300).
      if (s.end < r.start || s.start >= r.end) continue;
      if (r.typeMask != 0 && (s.typeBits & r.typeMask) == 0) continue;
      for (int c = 0; c < channels; ++c)
        if ((s.channelMask >> c) & (r.channelMask >> c) & 1u) runs[c].push_back({s.start, s.end, uint32_t(i + 1), s.typeBits});
    }
  }
  // Sorting by start lets the per-channel cursor `at` below only move forward as t grows.
  for (auto& v : runs) std::sort(v.begin(), v.end(), [](const Run& a, const Run& b) { return a.start < b.start; });
  // The time the recorder's clock gave the records of second t.
  const int64_t backAfter = m_script.clockBackAfter;
  const uint32_t backBy = m_script.clockBackBy;
  auto recorded = [&](uint32_t t) {
    // Example: if start is 1,000,000, backAfter is 60 and backBy is 3600, then t = 1,000,059 keeps
    // its time, while t = 1,000,060 becomes 996,460 and later seconds run on from there.
    return backAfter >= 0 && int64_t(t) - int64_t(r.start) >= backAfter ? t - backBy : t;
  };
  size_t at[16] = {};
  for (uint32_t t = r.start; t < r.end; ++t) {
    const Run* cover[16] = {};
    for (int c = 0; c < channels; ++c) {
      auto& v = runs[c];
      while (at[c] < v.size() && v[at[c]].end < t) ++at[c];
      // This scans the runs that have started by t and picks the first that has not ended. A
      // later-starting run can still cover t when an earlier one has ended.
      for (size_t k = at[c]; k < v.size() && v[k].start <= t; ++k)
        if (v[k].end >= t) {
          cover[c] = &v[k];
          break;
        }
    }
    // Picture indices repeat every day: with t % 86400 = 3600 and fps 2, the second's frames are
    // 7200 and 7201.
    const int64_t base = int64_t(t % 86400) * fps;
    for (int i = 0; i < fps; ++i) {
      // Frame slot i goes out for every covered channel in turn before slot i + 1.
      for (int c = 0; c < channels; ++c) {
        if (!cover[c]) continue;
        Item it;
        it.channel = c;
        it.frame = base + i;
        it.sec = recorded(t);
        // `sub` is in units of 1/1048576 s; with fps 4 the values are 0, 262144, 524288 and
        // 786432.
        it.sub = uint32_t(i) * (1048576u / uint32_t(fps));
        it.key = cover[c]->key;
        it.types = cover[c]->types;
        if (!fn(it)) return;
      }
    }
    Item a;
    a.audio = true;
    a.sec = recorded(t);
    // One audio record per second carries every covered channel with sound. Its key is the stretch
    // of the highest such channel. No record is made when no covered channel has sound.
    for (int c = 0; c < channels; ++c)
      if (cover[c] && ((soundMask >> c) & 1)) {
        a.audioMask |= uint16_t(1u << c);
        a.key = cover[c]->key;
      }
    if (a.audioMask && !fn(a)) return;
  }
}

size_t CDownloadSim::SizeOf(const Item& it) {
  if (it.audio) return kAudioRecordHeaderSize + kAudioBlockSize * size_t(AudioBlockCount(it.audioMask));
  std::lock_guard<std::mutex> g(m_sizeLock);
  auto& sizes = m_frameSizes[it.channel];
  const int loop = std::max(1, m_sim.playback().config().loop);
  const int keyInterval = m_sim.playback().config().keyInterval;
  // Picture sizes depend on the playback's loop length and key interval, so a change in either
  // since the last measurement remeasures the channel.
  if (sizes.size() != size_t(loop) || m_sizesKeyInterval[it.channel] != keyInterval) {
    m_sizesKeyInterval[it.channel] = keyInterval;
    sizes.clear();
    for (int i = 0; i < loop; ++i) sizes.push_back(m_sim.playback().FrameData(it.channel, i).size());
  }
  return kFrameRecordHeaderSize + sizes[size_t(it.frame % loop)];
}

std::vector<uint8_t> CDownloadSim::Build(const Item& it) {
  if (it.audio) {
    AudioRecordHeader h;
    h.magic = kAudioRecordMagic;
    h.time = it.sec;
    h.segmentKey = it.key;
    h.mask36 = it.audioMask;
    h.timeSec = it.sec;
    h.mask = it.audioMask;
    h.payloadLength = uint32_t(kAudioBlockSize * size_t(AudioBlockCount(it.audioMask)));
    std::vector<uint8_t> rec(kAudioRecordHeaderSize);
    EncodeAudioHeader(h, rec.data());
    // The two tones are built once per process; even channels use tone 0 and odd channels use tone
    // 1.
    static const std::vector<uint8_t> tone[2] = {streamgen::MakeG726Tone(0, 16), streamgen::MakeG726Tone(1, 16)};
    for (int c = 0; c < 16; ++c) {
      if (!((it.audioMask >> c) & 1)) continue;
      const auto& t = tone[c & 1];
      // The block is chosen by the second modulo 16, so a channel's sound repeats every 16
      // seconds.
      const size_t from = size_t(it.sec % 16) * kAudioBlockSize;
      rec.insert(rec.end(), t.begin() + long(from), t.begin() + long(from + kAudioBlockSize));
    }
    return rec;
  }
  const std::vector<uint8_t> data = m_sim.playback().FrameData(it.channel, it.frame);
  FrameRecordHeader h;
  h.magic = kFrameRecordMagic;
  h.time = it.sec;
  h.dataLength = uint32_t(data.size());
  h.segmentKey = it.key;
  h.eventMask = it.types;
  // Recorder bytes: 0 marks the watermark, 2 holds the type bits and 4-7 hold the big-endian
  // CRC-32 of the picture.
  h.recorder[0] = 1;  // a watermark follows
  h.recorder[2] = it.types;
  PutBE32(h.recorder + 4, Crc32(0, data.data(), data.size()));
  h.timeSec = it.sec;
  h.timeUsec = it.sub;
  char name[32] = {};
  // The name is the channel counted from 1, zero-padded; its CRC covers the whole name field.
  std::snprintf(name, sizeof name, "Archive %d", it.channel + 1);
  std::memcpy(h.name, name, sizeof h.name);
  h.nameCrc = Crc32(0, h.name, sizeof h.name);
  const bool key = m_sim.playback().FrameIsKey(it.channel, it.frame);
  // The descriptor gets 0 for a key frame and 1 for a predicted one, as the playback decides.
  BuildFrameDescriptor(it.channel, key ? 0 : 1, m_sim.live().width, m_sim.live().height, uint32_t(data.size()), it.sec, it.sub,
                       h.descriptor, m_sim.LiveIsMpeg4());
  std::vector<uint8_t> rec(kFrameRecordHeaderSize + data.size());
  EncodeFrameHeader(h, rec.data());
  std::memcpy(rec.data() + kFrameRecordHeaderSize, data.data(), data.size());
  return rec;
}

std::vector<std::vector<uint8_t>> CDownloadSim::Records(const DownloadRange& r) {
  std::vector<std::vector<uint8_t>> out;
  ForEach(r, [&](const Item& it) {
    out.push_back(Build(it));
    return true;
  });
  return out;
}

uint32_t CDownloadSim::SizeKB(const DownloadRange& r) {
  uint64_t bytes = 0;
  ForEach(r, [&](const Item& it) {
    bytes += SizeOf(it);
    return true;
  });
  // The size is rounded up to whole KB (1025 bytes gives 2) and saturates at UINT32_MAX.
  return uint32_t(std::min<uint64_t>((bytes + 1023) / 1024, UINT32_MAX));
}

bool CDownloadSim::SendRecord(const std::vector<uint8_t>& rec, uint32_t sec) {
  size_t frag = 16384;
  {
    std::lock_guard<std::mutex> g(m_archive.lock());
    // The fragment size is read from the archive's script for each record, so a change applies
    // from the next record.
    frag = std::clamp<size_t>(m_archive.script().fragmentSize, 1, kMaxPayload);
  }
  std::vector<uint8_t> bytes;
  bytes.reserve(rec.size() + (rec.size() / frag + 1) * kNetHeaderSize);
  for (size_t done = 0; done < rec.size();) {
    const size_t n = std::min(frag, rec.size() - done);
    NetHeader hd = MakeHeader(TRANS_DATA, uint16_t(n));
    // Only the record's final fragment carries the last flag, and every fragment carries the
    // record's second in word 3.
    hd.SetLastFragment(done + n == rec.size());
    hd.word[3] = sec;
    uint8_t raw[kNetHeaderSize];
    EncodeHeader(hd, raw);
    bytes.insert(bytes.end(), raw, raw + kNetHeaderSize);
    bytes.insert(bytes.end(), rec.begin() + long(done), rec.begin() + long(done + n));
    done += n;
  }
  // The whole record goes out in one SendBytes call.
  return m_sim.SendBytes(bytes);
}

void CDownloadSim::OnDataRequest(const Message& m) {
  // The old sender must be joined first: assigning a new thread to a joinable std::thread would
  // call std::terminate.
  Stop();
  DownloadRange r = ParseDownloadRange(m.payload);
  {
    std::lock_guard<std::mutex> g(m_archive.lock());
    auto it = m_archive.script().refuse.find(TRANS_DATA_REQ);
    if (it != m_archive.script().refuse.end()) {
      m_sim.SendReason(TRANS_ON_FAIL, it->second);
      return;
    }
    if (m_archive.script().silent.count(TRANS_DATA_REQ)) return;
  }
  m_off = false;
  m_sent = 0;
  m_run = true;
  // The thread gets its own copy of the range and of m_script as they stand now, so script changes
  // apply to the next download only.
  m_thread = std::thread([this, r, s = m_script] { Send(r, s); });
}

void CDownloadSim::OnOff() {
  // With no download running, the acknowledgement goes out at once.
  if (!m_run.load()) {
    m_sim.SendMessage(TRANS_OFF_ACK);
    return;
  }
  // The sending thread answers once it has sent what it still sends.
  m_off = true;
  m_wake.notify_all();
}

void CDownloadSim::Send(DownloadRange r, DownloadScript s) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point began = Clock::now();
  uint64_t bytes = 0;
  int afterOff = 0;
  bool ended = false;  // by the script, a cut or the client going
  // With failAfter 0, the sender fails before any record and sends no TRANS_ON_DONE.
  if (s.failAfter == 0) {
    m_sim.SendReason(TRANS_ON_FAIL, s.failReason);
    ended = true;
  }
  if (!ended)
    ForEach(r, [&](const Item& it) {
      if (m_quit.load() || m_sim.StopRequested()) {
        ended = true;
        return false;
      }
      // Once TRANS_OFF_REQ arrives, afterOff more records still go out: with afterOff 2, the
      // counter reads 0 and 1 for two sends and stops the walk at 2.
      if (m_off.load() && afterOff++ >= s.afterOff) return false;
      if (s.bytesPerSecond) {
        // Paced: record k leaves when the bytes before it are due.
        const auto due = began + std::chrono::microseconds(bytes * 1000000 / s.bytesPerSecond);
        std::unique_lock<std::mutex> lk(m_lock);
        m_wake.wait_until(lk, due, [&] { return m_quit.load() || (m_off.load() && s.afterOff == 0); });
        if (m_quit.load()) {
          ended = true;
          return false;
        }
      }
      if (s.stopAfter >= 0 && int64_t(m_sent.load()) >= s.stopAfter) {
        // Silent from here on, until the client's TRANS_OFF_REQ (or the end).
        std::unique_lock<std::mutex> lk(m_lock);
        // The wait polls every 100 ms because the simulator's stop request does not notify m_wake.
        // After TRANS_OFF_REQ the walk ends unmarked, so TRANS_OFF_ACK follows; otherwise it ends
        // silently.
        while (!m_wake.wait_for(lk, std::chrono::milliseconds(100),
                                [&] { return m_quit.load() || m_off.load() || m_sim.StopRequested(); })) {
        }
        if (!m_off.load()) ended = true;
        return false;
      }
      std::vector<uint8_t> rec = Build(it);
      // The halved record still goes out as a complete message with its last flag; the first
      // halfAfter records are sent whole.
      if (s.halfRecords && int64_t(m_sent.load()) >= s.halfAfter) rec.resize(rec.size() / 2);
      if (!SendRecord(rec, it.sec)) {
        ended = true;
        return false;
      }
      bytes += rec.size();
      const uint64_t n = ++m_sent;
      // n includes the record just sent, so cutAfter 3 closes the connection right after the third
      // record.
      if (s.cutAfter >= 0 && int64_t(n) >= s.cutAfter) {
        m_sim.CloseClient();
        ended = true;
        return false;
      }
      if (s.failAfter > 0 && int64_t(n) >= s.failAfter) {
        m_sim.SendReason(TRANS_ON_FAIL, s.failReason);
        ended = true;
        return false;
      }
      // Returning false without setting `ended` ends the walk early and still leads to
      // TRANS_ON_DONE.
      if (s.doneAfter > 0 && int64_t(n) >= s.doneAfter) return false;  // TRANS_ON_DONE below
      return true;
    });
  // After TRANS_OFF_REQ, the acknowledgement replaces TRANS_ON_DONE; no acknowledgement is sent
  // when Stop ends the thread.
  if (m_off.load()) {
    if (!m_quit.load()) m_sim.SendMessage(TRANS_OFF_ACK);
  } else if (!ended) {
    m_sim.SendMessage(TRANS_ON_DONE);
  }
  // This is cleared last, so a TRANS_OFF_REQ arriving after this point is answered by OnOff
  // itself.
  m_run = false;
}

}  // namespace vidarc::sim
