#pragma once
// The main window's buttons as a table: each row takes one control id to the
// command of the capability that registered it, so that a new button is one
// row in its capability's list. A row also says whether its command may
// change the panes the display shows; the main window then brings a local
// player's panes up to date after it. Each id has one row: a second
// registration of an id is refused and counted, so that two capabilities
// never quietly share a button.
//
// User-interface thread only: rows are added while the window is made, and
// commands run from the buttons' clicks.
#include <functional>
#include <map>

namespace vidarc {

class CControlTable {
 public:
  using Command = std::function<void()>;
  // What the main window does after a row's command.
  enum class After { kNothing, kShownPanes };

  // The row of control `id`; false (and nothing added) when `id` has a row
  // already or the command is empty.
  bool Add(int id, Command command, After after = After::kNothing);
  // Runs the row of `id` and gives its follow-up in `after` (when not
  // null); false, with nothing run and `after` untouched, when no row takes
  // the id.
  bool Dispatch(int id, After* after = nullptr) const;
  bool Handles(int id) const { return m_rows.count(id) != 0; }
  // How many rows were refused: none, when every capability owns buttons
  // of its own.
  int Refused() const { return m_nRefused; }

 private:
  struct Row {
    Command command;
    After after;
  };
  bool Counted(bool added) {
    if (!added) ++m_nRefused;
    return added;
  }

  std::map<int, Row> m_rows;
  int m_nRefused = 0;
};

}  // namespace vidarc
