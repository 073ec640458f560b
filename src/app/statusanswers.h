#pragma once
// What a status box does once the operator confirms it, and what the boxes
// and the alarm notice ask of the other parts, as a table: each part adds
// the rows it owns (the logout, the remote search window, the refused
// record's resend or end, the firmware dialog, whether one of its windows
// is open), so that the status part holds none of them and adding an answer
// is one row in the part that owns it. Each key has one row: a second one is
// refused and counted, as the routing table does.
//
// User-interface thread only: rows are added while the window is made.
#include <functional>
#include <map>

namespace vidarc {

// What a confirmed box does.
enum class StatusAnswer {
  kDisconnect,            // the connection was lost, or the operator logs out
  kOpenRemoteSearch,      // the remote search window, on its saved state
  kResendRecord,          // the recorder refused the configuration record
  kDropRecord,            // ... and it will not go again
  kRunFirmwareDialog,     // the upgrade the operator confirmed
  kDeleteFirmwareDialog,  // ... or did not
};

// What a box or the alarm notice asks.
enum class StatusQuestion {
  kFirmwareDialogMade,  // FirmUp made the upgrade dialog
  kLocalSearchOpen,     // the local search window runs
  kPictureDialogOpen,   // Load's file dialog is open
  kLocalSetupOpen,      // the local setup dialog is open
};

class CStatusAnswers {
 public:
  using Answer = std::function<void()>;
  using Question = std::function<bool()>;

  // False (nothing added) for a key that has a row, or an empty row.
  bool Add(StatusAnswer key, Answer answer);
  bool Add(StatusQuestion key, Question question);
  // Runs the row of `key`; false when none takes it.
  bool Run(StatusAnswer key) const;
  // The row's answer; false without a row.
  bool Ask(StatusQuestion key) const;
  bool Handles(StatusAnswer key) const { return m_answers.count(key) != 0; }
  bool Handles(StatusQuestion key) const { return m_questions.count(key) != 0; }
  int Refused() const { return m_nRefused; }

 private:
  bool Counted(bool added) {
    if (!added) ++m_nRefused;
    return added;
  }

  std::map<StatusAnswer, Answer> m_answers;
  std::map<StatusQuestion, Question> m_questions;
  int m_nRefused = 0;
};

}  // namespace vidarc
