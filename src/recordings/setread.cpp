/*
 * Runs a read job's work on a thread of its own, gives it a stop test that reads the job's give-up
 * flag, marks it done with a release store that pairs with Done()'s acquire load, and then posts
 * WM_LOCAL_READ_DONE. CPlayListOpening builds a play list and checks its first set for damage;
 * CSetSummaryReading scans a folder through the set cache.
 */
#include "recordings/setread.h"

#include <filesystem>

namespace vidarc {

namespace {

WPARAM NextJobId() {
  // One counter shared by every job of both kinds, starting at 1.
  static std::atomic<WPARAM> next{1};
  return next.fetch_add(1);
}

}  // namespace

CSetReadJob::CSetReadJob(Work work, HWND notify) : m_id(NextJobId()) {
  m_thread = std::thread([this, work = std::move(work), notify] {
    work([this] { return m_bGiveUp.load(); });
    // Set after the work's last write and before the post, so a window handling the message reads
    // complete results.
    m_bDone.store(true, std::memory_order_release);
    PostMessage(notify, WM_LOCAL_READ_DONE, m_id, 0);
  });
}

CSetReadJob::~CSetReadJob() {
  GiveUp();
  if (m_thread.joinable()) m_thread.join();
}

CPlayListOpening::CPlayListOpening(std::string folder, const RecordingEntry& entry, HWND notify)
    : m_job(
          [this, folder = std::move(folder), entry](const RecStop& stop) {
            m_bFound = BuildPlayList(folder, entry, &m_list, stop);
            if (!m_bFound || !m_list.m_pPlayHead) return;
            // The set it starts in, closed by its writer and cut short since.
            RecOpenOptions o;
            o.stop = stop;
            CRecSet set;
            const std::string idx = m_list.m_pPlayHead->IdxPath();
            // Damage is recorded only when the set opens and reports itself damaged.
            if (!set.Open(idx, o) || !set.Damaged()) return;
            const std::string file = std::filesystem::path(idx).filename().string();
            m_damage.damaged = true;
            // Drops the file name's last four characters; for example, "abc.idx" gives "abc".
            m_damage.name = file.substr(0, file.size() >= 4 ? file.size() - 4 : 0);
            // Falls back to the set's End() when no last frame time is known.
            m_damage.wholeTo = set.LastFrameTime() ? set.LastFrameTime() : uint32_t(set.End());
          },
          notify) {}

void CPlayListOpening::TakeList(CPlayList* into) {
  // The target is emptied even when the job is not done.
  into->FreePlayList();
  if (!Done()) return;
  into->m_pPlayHead = m_list.m_pPlayHead;
  into->m_pPlayTail = m_list.m_pPlayTail;
  m_list.m_pPlayHead = m_list.m_pPlayTail = nullptr;
}

CSetSummaryReading::CSetSummaryReading(std::string folder, HWND notify)
    : m_job([this, folder = std::move(folder)](const RecStop& stop) { m_sets = LocalSetCache().Scan(folder, stop); },
            notify) {}

std::vector<std::shared_ptr<const SetSummary>> CSetSummaryReading::TakeSets() {
  // Partial results of a given-up scan are never returned.
  if (!Done() || m_job.GivenUp()) return {};
  return std::move(m_sets);
}

}  // namespace vidarc
