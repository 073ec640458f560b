#pragma once
// The main window's message routing as a table: each row takes one window
// message number, or one number together with one wParam (a control id, a
// timer id, a live view request), to the handler of the capability that
// registered it. A message with a row for its wParam goes there; otherwise
// to the row for the number alone; otherwise it is not handled. Each key has
// one row: a second registration of a key is refused, so that two
// capabilities never quietly share a message.
//
// User-interface thread only: rows are added while the window is made, and
// messages are dispatched from its event loop.
#include <functional>
#include <map>
#include <utility>

#include "platform/msgids.h"

namespace vidarc {

class CMessageRouter {
 public:
  using Handler = std::function<void(WPARAM wParam, LPARAM lParam)>;

  // The row for every message `msg` that has no row of its own wParam;
  // false (and nothing added) when the key has a row already.
  bool Add(UINT msg, Handler handler);
  // The row for `msg` with this wParam only.
  bool Add(UINT msg, WPARAM wParam, Handler handler);
  // Runs the message's row; false when no row takes it.
  bool Dispatch(UINT msg, WPARAM wParam, LPARAM lParam) const;
  bool Handles(UINT msg, WPARAM wParam) const;
  // How many rows were refused: none, when every capability owns messages
  // of its own.
  int Refused() const { return m_nRefused; }

 private:
  const Handler* Find(UINT msg, WPARAM wParam) const;
  bool Counted(bool added) {
    if (!added) ++m_nRefused;
    return added;
  }

  std::map<UINT, Handler> m_any;
  std::map<std::pair<UINT, WPARAM>, Handler> m_keyed;
  int m_nRefused = 0;
};

}  // namespace vidarc
