/*
 * Keeps one configuration record under a lock and answers the simulator's info and update requests
 * from it. AnswerInfo takes a snapshot of the record and of the test's settings under the lock,
 * then sends outside it: an optional rights notice, then either a refusal or the CRC-prefixed
 * record in fragments. AnswerUpdate checks and stores a new record under the lock, counts the
 * result and keeps the verdict, then sends the acknowledgement and the DB_CHANGE notice, or a
 * refusal. The setters can be called from the test's thread at any time; they take effect at the
 * next request.
 */
#include "config_sim.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "recorder_sim.h"
#include "sparsehex.h"
#include "util/bytes.h"
#include "util/crc32.h"

namespace vidarc::sim {

extern const std::string_view kDefaultRecordHex;

// The built-in text is parsed again on every call; a parse failure aborts the process, because
// every profile starts from this record.
std::vector<uint8_t> DefaultRecord() {
  std::vector<uint8_t> record;
  std::string error;
  if (!ParseSparseHex(kDefaultRecordHex, record, error)) {
    std::fprintf(stderr, "recorder-sim: built-in record: %s\n", error.c_str());
    std::abort();
  }
  return record;
}

void SetRecordVersion(std::vector<uint8_t>& record, uint8_t major, uint8_t minor) {
  // Resizing keeps the bytes already there and pads with zeros, so a one-byte record keeps its
  // first byte until it is overwritten.
  if (record.size() < 2) record.resize(2, 0);
  record[0] = major;
  record[1] = minor;
}

CConfigExchange::CConfigExchange(std::vector<uint8_t> record) : m_record(std::move(record)) {}

void CConfigExchange::Attach(CRecorderSim& sim) {
  sim.SetHandler(DB_INFO_REQ, [this](CRecorderSim& s, const Message&) { AnswerInfo(s); });
  sim.SetHandler(DB_UPDATE_REQ, [this](CRecorderSim& s, const Message& m) { AnswerUpdate(s, m); });
}

std::vector<uint8_t> CConfigExchange::Record() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_record;
}

void CConfigExchange::SetRecord(std::vector<uint8_t> record) {
  std::lock_guard<std::mutex> g(m_lock);
  m_record = std::move(record);
}

void CConfigExchange::SetCameraTitle(int c, const std::string& title) {
  std::lock_guard<std::mutex> g(m_lock);
  // The camera index is masked to 0-15, so c = 17 writes camera 1's slot; camera 2 starts at 88 +
  // 64 = 152. A short record is lengthened with zeros.
  const size_t at = kTitleOffset + 32 * size_t(c & 15);
  if (m_record.size() < at + 32) m_record.resize(at + 32, 0);
  // At most 31 characters are copied and byte 31 is always 0, so each title stays zero-terminated;
  // shorter titles are padded with zeros.
  for (size_t i = 0; i < 32; ++i) m_record[at + i] = i < 31 && i < title.size() ? uint8_t(title[i]) : 0;
}

void CConfigExchange::SetCovertMask(uint16_t mask) {
  std::lock_guard<std::mutex> g(m_lock);
  if (m_record.size() < kCovertOffset + 16) m_record.resize(kCovertOffset + 16, 0);
  // One byte per camera, 0 or 1: mask 0x0005 sets bytes 72 and 74 and clears bytes 73 and 75-87.
  for (size_t c = 0; c < 16; ++c) m_record[kCovertOffset + c] = (mask >> c) & 1;
}

void CConfigExchange::SetFragmentSize(size_t bytes) {
  std::lock_guard<std::mutex> g(m_lock);
  // The lower bound of 1 matters: a fragment size of 0 would make AnswerInfo's loop send empty
  // pieces forever without advancing.
  m_fragmentSize = std::clamp<size_t>(bytes, 1, kMaxPayload);
}

void CConfigExchange::SetRefusalReason(int reason) {
  std::lock_guard<std::mutex> g(m_lock);
  m_refusalReason = reason;
}

void CConfigExchange::SetCorruptCrc(bool on) {
  std::lock_guard<std::mutex> g(m_lock);
  m_corruptCrc = on;
}

void CConfigExchange::SetInfoWithoutLast(bool on) {
  std::lock_guard<std::mutex> g(m_lock);
  m_withoutLast = on;
}

void CConfigExchange::SetInfoRefusal(int reason) {
  std::lock_guard<std::mutex> g(m_lock);
  m_infoRefusal = reason;
}

void CConfigExchange::SetRightsBeforeAnswer(bool on) {
  std::lock_guard<std::mutex> g(m_lock);
  m_rightsFirst = on;
}

int CConfigExchange::InfoRequests() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_infoRequests;
}

int CConfigExchange::UpdatesAccepted() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_accepted;
}

int CConfigExchange::UpdatesRefused() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_refused;
}

UpdateVerdict CConfigExchange::LastVerdict() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_last;
}

std::vector<uint8_t> CConfigExchange::ConfigNotice() const {
  // Zeros stay wherever the record is shorter than the copied range; bytes 532-595 are never
  // written.
  std::vector<uint8_t> p(kConfigNoticeSize, 0);
  std::lock_guard<std::mutex> g(m_lock);
  auto copy = [&](size_t from, size_t to, size_t n) {
    for (size_t i = 0; i < n && from + i < m_record.size(); ++i) p[to + i] = m_record[from + i];
  };
  copy(kCovertOffset, 4, 16);
  copy(kTitleOffset, 20, 16 * 32);
  return p;
}

void CConfigExchange::AnswerInfo(CRecorderSim& sim) {
  // The first 4 bytes are kept free for the CRC, so the payload is always at least 4 bytes.
  std::vector<uint8_t> payload(4);
  size_t fragment;
  bool corrupt;
  bool withoutLast;
  int refusal;
  bool rightsFirst;
  {
    // The request is counted before any refusal, so InfoRequests includes refused requests.
    std::lock_guard<std::mutex> g(m_lock);
    ++m_infoRequests;
    payload.insert(payload.end(), m_record.begin(), m_record.end());
    fragment = m_fragmentSize;
    corrupt = m_corruptCrc;
    withoutLast = m_withoutLast;
    refusal = m_infoRefusal;
    rightsFirst = m_rightsFirst;
  }
  // If the rights notice cannot be sent, nothing else goes out for this request.
  if (rightsFirst && !sim.SendRightsNotice()) return;
  if (refusal != 0) {
    sim.SendReason(DB48_INFO_NACK, refusal);
    return;
  }
  // The CRC covers only the record bytes after the 4-byte prefix; corruption flips its lowest bit.
  PutBE32(payload.data(), Crc32(0, payload.data() + 4, payload.size() - 4) ^ (corrupt ? 1u : 0u));
  size_t done = 0;
  // Worked example: with a 10,000-byte record and fragment size 4096, the 10,004-byte payload goes
  // out as 4096, 4096 and 1812 bytes, and only the third carries the last flag. A failed send
  // abandons the rest.
  do {
    const size_t n = std::min(fragment, payload.size() - done);
    const std::vector<uint8_t> piece(payload.begin() + long(done), payload.begin() + long(done + n));
    done += n;
    if (!sim.SendMessage(DB_INFO_ACK, piece, 0, done == payload.size() && !withoutLast)) return;
  } while (done < payload.size());
}

void CConfigExchange::AnswerUpdate(CRecorderSim& sim, const Message& m) {
  const std::vector<uint8_t>& p = m.payload;
  bool accepted;
  int reason;
  {
    std::lock_guard<std::mutex> g(m_lock);
    UpdateVerdict v = UpdateVerdict::kAccepted;
    // Checks run in order and the first failure decides the verdict. The length must be exactly
    // the stored record plus the 4 CRC bytes.
    if (p.size() != m_record.size() + 4) {
      v = UpdateVerdict::kBadLength;
    } else if (Crc32(0, p.data() + 4, p.size() - 4) != GetBE32(p.data())) {
      v = UpdateVerdict::kBadCrc;
    } else if (m_record.size() > kClientKeeps &&
               !std::equal(m_record.begin() + long(kClientKeeps), m_record.end(), p.begin() + 4 + long(kClientKeeps))) {
      v = UpdateVerdict::kTailChanged;
    }
    // Every update leaves its verdict, whether refused or accepted.
    m_last = v;
    accepted = v == UpdateVerdict::kAccepted;
    reason = m_refusalReason;
    if (accepted) {
      // The stored record drops the 4-byte CRC prefix, so later info answers compute a new CRC
      // over it.
      m_record.assign(p.begin() + 4, p.end());
      ++m_accepted;
    } else {
      ++m_refused;
    }
  }
  if (accepted) {
    // The recorder tells the client what the new record changed for the
    // display: its covert cameras and camera titles.
    if (sim.SendMessage(DB_UPDATE_ACK)) sim.SendMessage(DB_CHANGE, ConfigNotice());
  } else {
    // The same configured reason answers every kind of refusal.
    sim.SendReason(DB_UPDATE_NACK, reason);
  }
}

}  // namespace vidarc::sim
