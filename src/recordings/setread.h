#pragma once
// Reading the local sets off the window's thread: the work that grows with
// their files (a set whose clock went back is walked pair by pair, up to the
// reader's 4 GB) runs on a thread of its own, so that the window that asked
// keeps answering, and can be given up at any moment (Stop, Quit, another
// request, the window closing).
//
// Threads: a job is made, asked and destroyed on the user-interface thread.
// Its work runs on the job's thread, touches no window and writes only what
// its closure owns; the asker reads that once Done() holds (it holds after
// the work's last write). When the work ends, finished or given up, the job
// posts WM_LOCAL_READ_DONE (wParam its Id(), never reused) to the window it
// was given; a window that has moved on to another job, or is gone, drops
// it. GiveUp() makes the work's long reads stop at their next stretch; the
// destructor gives up and waits for the thread, which is therefore short.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include <memory>
#include <vector>

#include "platform/messages.h"
#include "recordings/localsearch.h"
#include "recordings/playlist.h"
#include "recordings/recset.h"

namespace vidarc {

class CSetReadJob {
 public:
  using Work = std::function<void(const RecStop& stop)>;
  CSetReadJob(Work work, HWND notify);
  ~CSetReadJob();
  CSetReadJob(const CSetReadJob&) = delete;
  CSetReadJob& operator=(const CSetReadJob&) = delete;

  WPARAM Id() const { return m_id; }
  bool Done() const { return m_bDone.load(std::memory_order_acquire); }
  void GiveUp() { m_bGiveUp = true; }
  // The work was given up before it ended (its results are partial).
  bool GivenUp() const { return m_bGiveUp.load(); }

 private:
  const WPARAM m_id;
  std::atomic<bool> m_bGiveUp{false};
  std::atomic<bool> m_bDone{false};
  std::thread m_thread;
};

// A recording opened for playback: its play list built (BuildPlayList) by a
// job, and whether the set it starts in was closed by its writer and damaged
// since (a file cut short), which the operator is told once it plays.
class CPlayListOpening {
 public:
  struct Damage {
    bool damaged = false;
    std::string name;      // the set's name
    uint32_t wholeTo = 0;  // the recorder second of its last whole frame
  };
  CPlayListOpening(std::string folder, const RecordingEntry& entry, HWND notify);

  WPARAM Id() const { return m_job.Id(); }
  bool Done() const { return m_job.Done(); }
  // Once done: whether a node matched (false too when given up), the list
  // (moved into `into`, whose nodes are freed first) and the damage.
  bool Found() const { return Done() && m_bFound && !m_job.GivenUp(); }
  void TakeList(CPlayList* into);
  const Damage& DamageFound() const { return m_damage; }

 private:
  CPlayList m_list;
  bool m_bFound = false;
  Damage m_damage;
  CSetReadJob m_job;  // last: gone (its thread ended) before what it writes
};

// The summaries of a folder's sets for the local search window's panels,
// scanned by a job through the program's cache (LocalSetCache).
class CSetSummaryReading {
 public:
  CSetSummaryReading(std::string folder, HWND notify);

  WPARAM Id() const { return m_job.Id(); }
  bool Done() const { return m_job.Done(); }
  // Once done: the summaries (none when given up).
  std::vector<std::shared_ptr<const SetSummary>> TakeSets();

 private:
  std::vector<std::shared_ptr<const SetSummary>> m_sets;
  CSetReadJob m_job;  // last: gone (its thread ended) before what it writes
};

}  // namespace vidarc
