#include "app/controltable.h"

#include <utility>

namespace vidarc {

bool CControlTable::Add(int id, Command command, After after) {
  if (!command) return Counted(false);
  return Counted(m_rows.emplace(id, Row{std::move(command), after}).second);
}

bool CControlTable::Dispatch(int id, After* after) const {
  auto it = m_rows.find(id);
  if (it == m_rows.end()) return false;
  // A copy runs, so that a command may add rows while it runs.
  const Row row = it->second;
  if (after) *after = row.after;
  row.command();
  return true;
}

}  // namespace vidarc
