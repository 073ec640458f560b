/*
 * Add fills one of two tables, by number alone or by number and wParam, and counts each refusal;
 * Dispatch runs the row Find picks, a keyed row before the number's row.
 */
#include "app/messagerouter.h"

namespace vidarc {

bool CMessageRouter::Add(UINT msg, Handler handler) {
  if (!handler) return Counted(false);
  // emplace keeps an existing row and reports false, so the first registration of a key wins.
  return Counted(m_any.emplace(msg, std::move(handler)).second);
}

bool CMessageRouter::Add(UINT msg, WPARAM wParam, Handler handler) {
  if (!handler) return Counted(false);
  return Counted(m_keyed.emplace(std::make_pair(msg, wParam), std::move(handler)).second);
}

const CMessageRouter::Handler* CMessageRouter::Find(UINT msg, WPARAM wParam) const {
  if (auto it = m_keyed.find({msg, wParam}); it != m_keyed.end()) return &it->second;
  if (auto it = m_any.find(msg); it != m_any.end()) return &it->second;
  return nullptr;
}

bool CMessageRouter::Handles(UINT msg, WPARAM wParam) const { return Find(msg, wParam) != nullptr; }

bool CMessageRouter::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam) const {
  const Handler* h = Find(msg, wParam);
  if (!h) return false;
  // A copy runs, so that a handler may add rows while it runs.
  Handler run = *h;
  run(wParam, lParam);
  return true;
}

}  // namespace vidarc
