#pragma once
// The savers of one Save press: one CSnapshotSaver per channel, each with
// its own thread that names the file, makes the Saved folder and drives a
// CSnapshotWriter, and the main window's sixteen slots that hold them until
// the once-a-second disposal (timer 21027).
//
// Threads: a saver is made, asked and destroyed on the user-interface thread.
// Its thread works only on the job it was given and on one shared state
// record (the outcome and the done flag, set as the thread's last action);
// the user-interface thread reads that record only after the flag. A saver is
// destroyed only after a wait for its thread: joined when it ends within the
// limit, else let go (it still owns the shared state, so nothing it touches
// goes away under it).
#include <QString>
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "media/picture.h"
#include "media/snapshot/snapshotwriter.h"
#include "util/timeconv.h"

namespace vidarc {

// Everything one saver needs, taken at the press.
struct SnapshotJob {
  int channel = -1;         // 0-15
  SnapshotPicture picture;  // the saver's own copy
  int format = kSnapshotJpeg;
  std::string name;    // the operator's name, may be empty
  std::string folder;  // the Saved folder (made when missing)
};

// The local wall-clock date and time now (the time-based file names).
DateTimeFields LocalNowFields();

class CSnapshotSaver {
 public:
  // Starts the thread at once.
  explicit CSnapshotSaver(SnapshotJob job);
  // Waits for the thread up to kEndLimitMs (DestroyWindow).
  ~CSnapshotSaver();
  CSnapshotSaver(const CSnapshotSaver&) = delete;
  CSnapshotSaver& operator=(const CSnapshotSaver&) = delete;

  // How long the owner waits for a saver at most (a write on a stalled
  // disk); in steps of kStepMs.
  static constexpr int kEndLimitMs = 10000;
  static constexpr int kStepMs = 100;

  int Channel() const { return m_channel; }
  // Set by the thread as its last action.
  bool IsDone() const;
  // The outcome; meaningful once IsDone().
  SnapshotOutcome Outcome() const;
  // Waits up to limitMs for the thread to end; true when it has ended (and
  // was joined). After false the thread is let go.
  bool DestroyWindow(int limitMs = kEndLimitMs);

 private:
  struct State {
    std::atomic<bool> done{false};
    SnapshotOutcome outcome;  // written by the thread before `done`
  };
  static void SaveThread(std::shared_ptr<State> state, SnapshotJob job);

  int m_channel;
  std::shared_ptr<State> m_state;
  std::thread m_thread;
};

// What one disposal found: whether every slot is empty now and, when it is,
// every saver since the slots were last empty that did not save, in channel
// order (one box for one press).
struct SnapshotDisposal {
  std::vector<SnapshotOutcome> failed;
  bool allEmpty = true;
};

// The main window's sixteen saver slots, one per channel. User-interface
// thread only.
class CSnapshotSlots {
 public:
  CSnapshotSlots() = default;
  ~CSnapshotSlots();  // WaitAll with the saver's limit
  CSnapshotSlots(const CSnapshotSlots&) = delete;
  CSnapshotSlots& operator=(const CSnapshotSlots&) = delete;

  // Starts a saver in the job's channel slot; false (nothing started) for a
  // channel outside 0-15 or a slot that still holds a saver.
  bool Start(SnapshotJob job);
  bool IsEmpty(int channel) const;
  bool AllEmpty() const;
  // The timer: destroys every finished saver and frees its slot.
  SnapshotDisposal DisposeFinished();
  // Quitting: waits for every saver, limitMs in all, then destroys them.
  // Returns the outcomes that did not save, those disposed of before
  // included (a saver still running at the limit counts as not saved).
  std::vector<SnapshotOutcome> WaitAll(int limitMs = CSnapshotSaver::kEndLimitMs);

 private:
  std::array<std::unique_ptr<CSnapshotSaver>, 16> m_savers;
  std::vector<SnapshotOutcome> m_failed;  // disposed of since the slots were last empty
};

// Starts one saver per picture with the same format, name and folder;
// returns how many started.
struct ChannelSnapshot {
  int channel = -1;
  SnapshotPicture picture;
};
int StartSnapshotSavers(CSnapshotSlots* savers, std::vector<ChannelSnapshot> pictures, int format,
                        const std::string& name, const std::string& folder);

// How the Save button's snapshots are made (CScreenWnd::SaveShownPanes):
// the snapshot format, the Saved folder, the date format of the captions
// and the name prompt's opacity.
struct ShownPanesSave {
  int format = kSnapshotJpeg;
  std::string folder;
  int dateFormat = 0;
  uint8_t promptAlpha = 255;
};

// A decoded picture as a snapshot takes it (its own copy of the pixels).
SnapshotPicture SnapshotPictureOf(const VideoPicture& picture, const std::string& caption);

}  // namespace vidarc
