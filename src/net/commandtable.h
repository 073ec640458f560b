#pragma once
// The receive thread's table from a recorder command number to the handler
// of the capability that owns the command. Each capability registers its
// own commands once, when the connection is made; a command nobody
// registered goes to the table's default handler (it reads and drops the
// payload, so that the stream stays aligned).
//
// A command has one owner: a second registration of it is refused and
// changes nothing, so that two capabilities can never both think they
// answer a command.
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "net/protocol.h"

namespace vidarc {

// Reads the whole payload of one message; false only when a read failed,
// which ends the receive thread.
using RecvHandler = std::function<bool(const NetHeader&)>;

class CCommandTable {
 public:
  // Command numbers are the header's nine bits.
  static constexpr size_t kCommands = 512;

  explicit CCommandTable(RecvHandler unknown);
  CCommandTable(const CCommandTable&) = delete;
  CCommandTable& operator=(const CCommandTable&) = delete;

  // False, and nothing registered, when the command is out of range, the
  // handler is empty or the command has a handler already.
  bool Register(uint16_t command, RecvHandler handler);
  // Every command of the list to one handler; false when any of them was
  // refused (the others are registered).
  bool Register(std::initializer_list<uint16_t> commands, const RecvHandler& handler);
  bool IsRegistered(uint16_t command) const;
  // Runs the command's handler, or the default one.
  bool Dispatch(const NetHeader& h) const;
  // The default handler, for messages the connection drops before a
  // command's owner may see them.
  bool DispatchUnknown(const NetHeader& h) const { return m_unknown(h); }
  // How many registrations were refused: none, when every capability owns
  // commands of its own.
  int Refused() const { return m_nRefused; }

 private:
  RecvHandler m_unknown;
  std::array<RecvHandler, kCommands> m_handlers;
  int m_nRefused = 0;
};

}  // namespace vidarc
