/*
 * Plays the recorder's side of a firmware upload and writes test image files. The two handlers
 * that Attach installs run on the session thread: an accepted request opens a new upload, and data
 * messages fill the newest upload until the last fragment. A complete image is then answered at
 * once, or by a writer thread that waits out the write time. All state sits behind m_lock. The
 * session counter and m_ending let a waiting writer see that its session or the receiver has gone,
 * so it returns without answering; SessionEnded and the destructor join it.
 */
#include "firmware_sim.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "recorder_sim.h"
#include "util/bytes.h"

namespace vidarc::sim {

namespace {
constexpr size_t kMaxImage = 64u << 20;  // what the recorder's flash takes
}

// m_ending is set under the lock before the notify so that the writer's wait predicate cannot miss
// it; the join then waits for a writer that may still be sending.
CFirmwareReceiver::~CFirmwareReceiver() {
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_ending = true;
  }
  m_wake.notify_all();
  if (m_writer.joinable()) m_writer.join();
}

void CFirmwareReceiver::SetWriteTime(int ms) {
  std::lock_guard<std::mutex> g(m_lock);
  m_writeMs = ms;
}

void CFirmwareReceiver::SetCutWhileWriting(int ms) {
  std::lock_guard<std::mutex> g(m_lock);
  m_cutMs = ms;
}

// Bumping m_session ends a pending write, since its captured number no longer matches, and
// clearing m_receiving makes later data of this image ignored. The thread is moved out and joined
// after unlocking because the writer needs m_lock to return.
void CFirmwareReceiver::SessionEnded() {
  std::thread writer;
  {
    std::lock_guard<std::mutex> g(m_lock);
    ++m_session;
    m_receiving = false;
    m_writing = false;
    writer = std::move(m_writer);
  }
  m_wake.notify_all();
  if (writer.joinable()) writer.join();
}

int CFirmwareReceiver::RequestsWhileWriting() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_requestsWhileWriting;
}

int CFirmwareReceiver::UpdatesDone() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_updatesDone;
}

void CFirmwareReceiver::Attach(CRecorderSim& sim) {
  sim.SetHandler(FW_UPDATE_REQ, [this](CRecorderSim& s, const Message& m) { AnswerRequest(s, m); });
  sim.SetHandler(FW_DATA, [this](CRecorderSim& s, const Message& m) { TakeData(s, m); });
}

void CFirmwareReceiver::SetRequestRefusal(int reason) {
  std::lock_guard<std::mutex> g(m_lock);
  m_refusal = reason;
}

void CFirmwareReceiver::SetDataFailure(int reason) {
  std::lock_guard<std::mutex> g(m_lock);
  m_dataFailure = reason;
}

void CFirmwareReceiver::SetConfirmations(bool rxDone, bool updateDone) {
  std::lock_guard<std::mutex> g(m_lock);
  m_rxDone = rxDone;
  m_updateDone = updateDone;
}

void CFirmwareReceiver::SetStopReadingAfter(int messages) {
  std::lock_guard<std::mutex> g(m_lock);
  m_stopReadingAfter = messages;
}

std::vector<FirmwareUpload> CFirmwareReceiver::Uploads() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_uploads;
}

int CFirmwareReceiver::Requests() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_requests;
}

void CFirmwareReceiver::AnswerRequest(CRecorderSim& sim, const Message& m) {
  int refusal;
  {
    std::lock_guard<std::mutex> g(m_lock);
    ++m_requests;
    if (m_writing) ++m_requestsWhileWriting;
    refusal = m_refusal;
    // A payload that is not exactly 56 bytes is refused with reason 1 whatever refusal is set;
    // only an accepted request adds an upload (type from byte 16, big-endian version from bytes
    // 4-7).
    if (m.payload.size() != 56) refusal = 1;
    if (refusal == 0) {
      FirmwareUpload u;
      u.type = m.payload[16];
      u.version = GetBE32(m.payload.data() + 4);
      m_uploads.push_back(u);
      m_receiving = true;
    }
  }
  if (refusal != 0)
    sim.SendReason(FW_UPDATE_NACK, refusal);
  else
    sim.SendMessage(FW_UPDATE_ACK);
}

void CFirmwareReceiver::TakeData(CRecorderSim& sim, const Message& m) {
  // Stays -1 unless this is the last fragment, so earlier fragments get no answer.
  int failure = -1;
  bool rxDone, updateDone;
  {
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_receiving || m_uploads.empty()) return;  // data nobody asked for
    FirmwareUpload& u = m_uploads.back();
    ++u.messages;
    // Equality makes StopReading happen once, on exactly the n-th message of this upload; with n =
    // 3, on the third.
    if (m_stopReadingAfter > 0 && u.messages == size_t(m_stopReadingAfter)) sim.StopReading();
    // A payload that would take the image past kMaxImage is skipped whole, though it was still
    // counted in messages.
    if (u.data.size() + m.payload.size() <= kMaxImage) u.data.insert(u.data.end(), m.payload.begin(), m.payload.end());
    if (m.header.IsLastFragment()) {
      u.complete = true;
      m_receiving = false;
      failure = m_dataFailure;
    }
    rxDone = m_rxDone;
    updateDone = m_updateDone;
  }
  if (failure < 0) return;
  if (failure != 0) {
    sim.SendReason(FW_DATA_RX_FAIL, failure);
    return;
  }
  if (rxDone) sim.SendMessage(FW_DATA_RX_DONE);
  if (!rxDone || !updateDone) return;
  std::unique_lock<std::mutex> g(m_lock);
  // Without a write time or a cut the answer goes at once and m_writing is never set.
  if (m_writeMs <= 0 && m_cutMs < 0) {
    ++m_updatesDone;
    g.unlock();
    sim.SendMessage(FW_UPDATE_DONE);
    return;
  }
  // Written meanwhile; the connection is read on.
  if (m_writer.joinable()) {
    g.unlock();
    m_writer.join();
    g.lock();
  }
  m_writing = true;
  const int ms = std::max(m_writeMs, 0);
  // A cut counts only when it falls within the write time: write 5000 and cut 3000 closes after
  // 3000 ms; cut 8000 with write 5000 answers at 5000.
  const bool cut = m_cutMs >= 0 && m_cutMs <= ms;
  const uint64_t session = m_session;
  m_writer = std::thread([this, &sim, ms, cut, cutMs = m_cutMs, session] {
    std::unique_lock<std::mutex> w(m_lock);
    // The session that asked ends (or the recorder): nobody gets the answer.
    const auto gone = [this, session] { return m_ending || m_session != session; };
    // wait_for with a predicate returns true when the session or receiver is gone, and then
    // nothing is sent.
    if (m_wake.wait_for(w, std::chrono::milliseconds(cut ? cutMs : ms), gone)) return;
    if (cut) {
      w.unlock();
      sim.CloseClient();
      return;
    }
    m_writing = false;
    ++m_updatesDone;
    w.unlock();
    sim.SendMessage(FW_UPDATE_DONE);
  });
}

bool WriteUpgradeImages(const std::string& dir, const HelloInfo& hello, size_t size) {
  // The header text and the part fields reach past byte 64, so smaller sizes are raised to 256.
  if (size < 256) size = 256;
  auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
  };
  // The main image: its model text at bytes 4-14 and a build date one day
  // after the running firmware's.
  std::vector<uint8_t> main(size);
  for (size_t i = 0; i < size; ++i) main[i] = uint8_t(i * 7 + 3);
  // The running firmware's version word is read as seconds since 1970; 86400 adds one day.
  const time_t built = time_t(hello.FirmVer[0]) + 86400;
  struct tm t {};
  gmtime_r(&built, &t);
  char date[32];
  std::strftime(date, sizeof date, "(%b %d %Y - %H:%M:%S)", &t);
  char model[12] = {};
  // Eleven bytes go into a zeroed twelve-byte buffer, so the model stays terminated.
  std::memcpy(model, hello.FirmName[0], 11);
  char text[96];
  const int n = std::snprintf(text, sizeof text, "IMG:%-11s %s", model, date);
  // n + 1 copies the text with its terminating zero.
  std::memcpy(main.data(), text, size_t(n) + 1);
  if (!write("main.img", main)) return false;
  // Part images: "VBoot", a version one above the part's, the part's name.
  for (int type = 2; type <= 6; ++type) {
    // A part whose name starts with a zero byte gets no file.
    if (hello.FirmName[type][0] == 0) continue;
    std::vector<uint8_t> part(size);
    for (size_t i = 0; i < size; ++i) part[i] = uint8_t(i * 13 + unsigned(type));
    std::memcpy(part.data() + 3, "VBoot", 5);
    PutBE32(part.data() + 8, hello.FirmVer[type] + 1);
    std::memset(part.data() + 32, 0, 32);
    std::memcpy(part.data() + 32, hello.FirmName[type], 32);
    char name[48];
    std::snprintf(name, sizeof name, "part%d.img", type);
    if (!write(name, part)) return false;
  }
  return true;
}

}  // namespace vidarc::sim
