#pragma once
// Whether the logged-in account may use a command of the main window.
//
// Older recorders (product major version 0) grant by the hello's account
// byte; later ones by the rights rows that the recorder sends for the
// account's slot (every right granted until it sends them).
#include <cstdint>

namespace vidarc {

class CScreenNet;

// Rights rows.
enum RightRow : int {
  kRightRecord = 0,
  kRightSetup = 1,  // also the firmware upgrade and the relay
  kRightSearch = 2,
  kRightBackup = 3,
  kRightPtz = 4,
  kRightCovert = 5,
  kRightReboot = 7,
};

// Row `row` at the account's slot; false for a slot or row out of range.
bool HasRight(const CScreenNet& net, int row);

enum class Gate {
  kNothing,  // no connection, not logged in, or busy: the command does nothing, silently
  kRefuse,   // the status box of kind 15
  kAllow,
};

enum class GuardedCommand {
  kRemoteSearch,  // RSearch
  kRemoteSetup,   // RSetup
  kFirmware,      // FirmUp
  kMike,          // Mike
  kPtz,           // Pan and Zoom
  kRecord,        // the record button
  kRelay,         // RelayCtrl
};

// The whole check of one command: connection state first, then the rights.
// `net` may be null (no connection).
Gate CheckCommand(const CScreenNet* net, GuardedCommand c);

}  // namespace vidarc
