/*
 * Maps command numbers to receive handlers in a fixed table; Dispatch calls the registered
 * handler, or the fallback given at construction for an unregistered or out-of-range command.
 */
#include "net/commandtable.h"

#include <utility>

#include "platform/trace.h"

namespace vidarc {

CCommandTable::CCommandTable(RecvHandler unknown) : m_unknown(std::move(unknown)) {}

bool CCommandTable::Register(uint16_t command, RecvHandler handler) {
  if (command >= kCommands || !handler) {
    ++m_nRefused;
    return false;
  }
  RecvHandler& slot = m_handlers[command];
  // A second handler for the same command is refused and counted, so the first one stays.
  if (slot) {
    Trace("connection: %s (%u) has a handler already\n", CommandName(command), command);
    ++m_nRefused;
    return false;
  }
  slot = std::move(handler);
  return true;
}

bool CCommandTable::Register(std::initializer_list<uint16_t> commands, const RecvHandler& handler) {
  bool all = true;
  // Register runs first, so every command is tried even after one fails.
  for (uint16_t c : commands) all = Register(c, handler) && all;
  return all;
}

bool CCommandTable::IsRegistered(uint16_t command) const {
  return command < kCommands && bool(m_handlers[command]);
}

bool CCommandTable::Dispatch(const NetHeader& h) const {
  const uint16_t command = h.Command();
  if (command < kCommands && m_handlers[command]) return m_handlers[command](h);
  return m_unknown(h);
}

}  // namespace vidarc
