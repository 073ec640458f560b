/*
 * Runs each snapshot on its own thread and keeps the savers in per-channel slots until they are
 * collected. A saver's thread builds the file name, makes the folder and writes through
 * CSnapshotWriter, then publishes its outcome and a done flag into a shared State. The slots poll
 * that flag, join and drop finished savers, and gather the failed outcomes so that one box reports
 * a press once every slot is empty. StartSnapshotSavers turns a press's pictures into jobs for the
 * slots.
 */
#include "media/snapshot/snapshotsaver.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

namespace vidarc {

DateTimeFields LocalNowFields() {
  const std::time_t t = std::time(nullptr);
  std::tm lt{};
  // This runs on saver threads, hence the reentrant localtime_r rather than localtime.
  localtime_r(&t, &lt);
  DateTimeFields f;
  f.year = lt.tm_year + 1900;
  f.month = lt.tm_mon;
  // tm_mon already counts from 0, but tm_mday counts from 1. Taking 1 off matches the 0-based day
  // that SnapshotBaseName adds 1 back to.
  f.day = lt.tm_mday - 1;
  f.hour = lt.tm_hour;
  f.minute = lt.tm_min;
  f.second = lt.tm_sec;
  return f;
}

CSnapshotSaver::CSnapshotSaver(SnapshotJob job) : m_channel(job.channel), m_state(std::make_shared<State>()) {
  // The thread gets its own shared_ptr to the state, so the state outlives this saver if the
  // thread is let go.
  m_thread = std::thread(&CSnapshotSaver::SaveThread, m_state, std::move(job));
}

// The destructor can hold up the calling thread for as long as kEndLimitMs.
CSnapshotSaver::~CSnapshotSaver() { DestroyWindow(); }

bool CSnapshotSaver::IsDone() const { return m_state->done.load(std::memory_order_acquire); }

SnapshotOutcome CSnapshotSaver::Outcome() const {
  // Before the flag is set, the outcome is a placeholder whose reason is "still being written". A
  // saver still running when WaitAll gives up is reported with that reason.
  if (!IsDone()) {
    SnapshotOutcome o;
    o.channel = m_channel;
    o.reason = "still being written";
    return o;
  }
  return m_state->outcome;
}

bool CSnapshotSaver::DestroyWindow(int limitMs) {
  // After a join or detach there is nothing left to wait for. A second call after a join returns
  // true.
  if (!m_thread.joinable()) return IsDone();
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  // The flag is polled in kStepMs steps. With a limit of 0 it is checked once, with no sleep.
  while (!IsDone() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
  if (IsDone()) {
    m_thread.join();
    return true;
  }
  // The detached thread still holds its shared_ptr, so its last writes land in memory that is
  // still alive.
  m_thread.detach();
  return false;
}

void CSnapshotSaver::SaveThread(std::shared_ptr<State> state, SnapshotJob job) {
  SnapshotOutcome out;
  // The clock is read when the thread runs, not at the press, so time-based names of one press can
  // differ by a second.
  const std::optional<std::string> base = SnapshotBaseName(job.name, job.channel, LocalNowFields());
  if (!base) {
    out.fileName = job.name;
    // An unusable name is reported with EINVAL's message, and the typed name stands as the file
    // name.
    out.reason = std::error_code(EINVAL, std::generic_category()).message();
  } else {
    std::error_code ec;
    // The result of create_directories is not checked here; is_directory decides. When
    // is_directory leaves no error code, the reason falls back to not_a_directory.
    std::filesystem::create_directories(job.folder, ec);
    if (!std::filesystem::is_directory(job.folder, ec)) {
      out.fileName = *base + SnapshotExtension(job.format);
      out.path = job.folder + "/" + out.fileName;
      out.reason = (ec ? ec : std::make_error_code(std::errc::not_a_directory)).message();
    } else {
      CSnapshotWriter writer;
      out = writer.ConvertAndSave(job.picture, job.format, job.folder, *base);
    }
  }
  out.channel = job.channel;
  // The picture copy goes with the thread's job; the outcome is published
  // before the flag that the owner polls.
  job.picture = SnapshotPicture{};
  state->outcome = std::move(out);
  // The release store pairs with the acquire load in IsDone. Once the user-interface thread sees
  // done, it also sees the outcome written just before.
  state->done.store(true, std::memory_order_release);
}

CSnapshotSlots::~CSnapshotSlots() { WaitAll(); }

bool CSnapshotSlots::Start(SnapshotJob job) {
  const int c = job.channel;
  // A slot that holds a saver, finished or not, refuses another until DisposeFinished or WaitAll
  // clears it.
  if (c < 0 || c >= int(m_savers.size()) || m_savers[c]) return false;
  m_savers[c] = std::make_unique<CSnapshotSaver>(std::move(job));
  return true;
}

bool CSnapshotSlots::IsEmpty(int channel) const {
  return channel < 0 || channel >= int(m_savers.size()) || !m_savers[channel];
}

bool CSnapshotSlots::AllEmpty() const {
  for (const auto& s : m_savers)
    if (s) return false;
  return true;
}

namespace {
std::vector<SnapshotOutcome> ByChannel(std::vector<SnapshotOutcome> outcomes) {
  // stable_sort keeps failures of the same channel in the order they were collected.
  std::stable_sort(outcomes.begin(), outcomes.end(),
                   [](const SnapshotOutcome& a, const SnapshotOutcome& b) { return a.channel < b.channel; });
  return outcomes;
}
}  // namespace

SnapshotDisposal CSnapshotSlots::DisposeFinished() {
  SnapshotDisposal d;
  for (auto& s : m_savers) {
    // Running savers are left alone, and their slots stay taken.
    if (!s || !s->IsDone()) continue;
    // The thread has already finished, so this joins without sleeping.
    s->DestroyWindow();
    SnapshotOutcome o = s->Outcome();
    if (!o.saved) m_failed.push_back(std::move(o));
    s.reset();
  }
  d.allEmpty = AllEmpty();
  // Failures gather across disposals and are handed over once, when the last slot empties.
  // Example: channels 1 and 4 fail on different ticks, and both appear in the one box on the tick
  // that frees the last slot.
  if (d.allEmpty) d.failed = ByChannel(std::exchange(m_failed, {}));
  return d;
}

std::vector<SnapshotOutcome> CSnapshotSlots::WaitAll(int limitMs) {
  // Failures from earlier disposals come first; ByChannel then orders the whole list.
  std::vector<SnapshotOutcome> failed = std::exchange(m_failed, {});
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  for (auto& s : m_savers) {
    if (!s) continue;
    // All savers share one deadline, and each waits only for what is left. Once the deadline has
    // passed, later savers get 0 and are checked once.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    s->DestroyWindow(int(std::max<int64_t>(0, left.count())));
    SnapshotOutcome o = s->Outcome();
    if (!o.saved) failed.push_back(std::move(o));
    s.reset();
  }
  return ByChannel(std::move(failed));
}

int StartSnapshotSavers(CSnapshotSlots* savers, std::vector<ChannelSnapshot> pictures, int format,
                        const std::string& name, const std::string& folder) {
  if (!savers) return 0;
  int started = 0;
  for (ChannelSnapshot& p : pictures) {
    SnapshotJob job;
    job.channel = p.channel;
    job.picture = std::move(p.picture);
    job.format = format;
    job.name = name;
    job.folder = folder;
    // A job refused by an occupied slot is dropped with its picture and is not counted.
    if (savers->Start(std::move(job))) ++started;
  }
  return started;
}

}  // namespace vidarc
