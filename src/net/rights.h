#pragma once
// Whether the logged-in account may use a command of the main window: a
// rule over a plain record of the connection's state (the connection fills
// it, CSessionView::CommandState).
//
// Older recorders (product major version 0) grant by the hello's account
// byte; later ones by the rights rows that the recorder sends for the
// account's slot (every right granted until it sends them).
#include <cstdint>

#include "util/session.h"

namespace vidarc {

// What the gate reads.
struct CommandFacts {
  bool loggedIn = false;
  bool liveOn = false;
  bool transferOn = false;        // a download runs
  bool dbRequestPending = false;  // a configuration exchange is under way
  uint8_t relayState = 0;         // 0: the recorder has no relay
  bool searchWindowOpen = false;
  bool firmwareWindowOpen = false;
  int productMajor = 0, productMinor = 0;
  int account = 0;  // the hello's account byte
  bool rights[kRightRows] = {true, true, true, true, true, true, true, true, true};
};

enum class Gate {
  kNothing,  // no connection, not logged in, or busy: the command does nothing, silently
  kRefuse,   // the status box of kind kStatusNoRight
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
// `facts` is null without a connection.
Gate CheckCommand(const CommandFacts* facts, GuardedCommand c);

}  // namespace vidarc
