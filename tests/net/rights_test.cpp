// The rights matrix of the main window's commands, as one table.
#include <gtest/gtest.h>

#include <cstring>

#include "fakes/owners.h"
#include "net/rights.h"
#include "net/screennet.h"

using namespace vidarc;

namespace {

// One-letter aliases keep each table row on one line; the three values are compared as ints, so a
// row's expect entries must be written in the column order of the comment above `expect`.
constexpr Gate N = Gate::kNothing, R = Gate::kRefuse, A = Gate::kAllow;

struct Row {
  const char* what;
  int major, minor, account;
  // Each of the first nine characters grants one right row only when it is '1'; any other
  // character denies it, so the string needs at least nine characters.
  const char* rights;  // rows 0-8 for the account's slot, '1' granted
  bool loggedIn, liveOn, transferOn, dbPending;
  int relay;
  // RSearch, RSetup, FirmUp, Mike, Pan/Zoom, Record, Relay
  Gate expect[7];
};

// The rows set the outcome directly. For example, the "not logged in" row expects kNothing for
// every command except Pan/Zoom, which stays kAllow. The first row allows six commands even though
// its rights string is all zeros.
const Row kRows[] = {
    {"older, full account", 0, 0, 0, "000000000", true, true, false, false, 1, {A, A, R, A, A, A, A}},
    {"older, account 2", 0, 5, 2, "111111111", true, true, false, false, 1, {A, R, A, R, A, R, R}},
    {"older, account 1", 0, 0, 1, "111111111", true, true, false, false, 1, {R, R, A, R, A, R, R}},
    {"older, pending setup exchange", 0, 0, 0, "111111111", true, true, false, true, 1, {A, A, N, A, A, A, A}},
    {"1.0, search right", 1, 0, 3, "001000000", true, true, false, false, 1, {A, R, R, R, R, R, R}},
    {"1.0, backup right only", 1, 0, 0, "000100000", true, true, false, false, 1, {R, R, R, A, R, R, R}},
    {"newer, everything", 2, 3, 0, "111111111", true, true, false, false, 2, {A, A, A, A, A, A, A}},
    {"newer, nothing", 2, 3, 5, "000000000", true, true, false, false, 1, {R, R, R, R, R, R, R}},
    {"newer, backup only", 1, 1, 0, "000100000", true, true, false, false, 1, {A, R, R, A, R, R, R}},
    {"newer, backup only, download runs", 1, 1, 0, "000100000", true, true, true, false, 1, {R, R, R, A, R, R, R}},
    {"newer, search, download runs", 1, 1, 0, "001100000", true, true, true, false, 1, {A, R, R, A, R, R, R}},
    {"newer, pending exchange", 2, 0, 0, "111111111", true, true, false, true, 1, {N, A, N, A, A, A, A}},
    {"newer, setup right, no relay", 2, 0, 0, "010000000", true, true, false, false, 0, {R, A, A, A, R, R, N}},
    {"newer, PTZ only, live off", 2, 0, 1, "000010000", true, false, false, false, 1, {R, R, R, R, N, R, R}},
    {"not logged in", 2, 0, 0, "111111111", false, true, false, false, 1, {N, N, N, N, A, N, N}},
};

}  // namespace

// Every row starts from a fresh CommandFacts, so fields the table does not set, such as
// searchWindowOpen, keep their defaults. A failure names both the row and the command column.
TEST(Rights, CommandMatrix) {
  // This order must match the `expect` columns and `names`; index c picks the same command in all
  // three.
  const GuardedCommand commands[] = {GuardedCommand::kRemoteSearch, GuardedCommand::kRemoteSetup,
                                     GuardedCommand::kFirmware,     GuardedCommand::kMike,
                                     GuardedCommand::kPtz,          GuardedCommand::kRecord,
                                     GuardedCommand::kRelay};
  const char* names[] = {"RSearch", "RSetup", "FirmUp", "Mike", "Pan/Zoom", "Record", "Relay"};
  for (const Row& row : kRows) {
    CommandFacts f;
    f.productMajor = row.major;
    f.productMinor = row.minor;
    f.account = row.account;
    for (int r = 0; r < 9; ++r) f.rights[r] = row.rights[r] == '1';
    f.loggedIn = row.loggedIn;
    f.liveOn = row.liveOn;
    f.transferOn = row.transferOn;
    f.dbRequestPending = row.dbPending;
    // The int from the table is narrowed to the byte-sized relayState field.
    f.relayState = uint8_t(row.relay);
    for (int c = 0; c < 7; ++c)
      EXPECT_EQ(int(row.expect[c]), int(CheckCommand(&f, commands[c]))) << row.what << ": " << names[c];
  }
  // Without facts, CheckCommand answers kNothing for each of the seven commands, never kRefuse.
  for (GuardedCommand c : commands) EXPECT_EQ(int(N), int(CheckCommand(nullptr, c)));
}

// The connection's own account: every right granted until the recorder
// sends the rights, and no row outside the table.
TEST(Rights, GrantedUntilTheRecorderSaysOtherwise) {
  fakes::NetOwner owner;
  CScreenNet net(&owner);
  // Before any rights arrive, rows 0 up to kRightRows-1 all read as granted, while indexes just
  // outside that range on both ends read false.
  for (int row = 0; row < kRightRows; ++row) EXPECT_TRUE(net.Session().HasRight(row)) << row;
  EXPECT_FALSE(net.Session().HasRight(kRightRows));
  EXPECT_FALSE(net.Session().HasRight(-1));
  // The snapshot taken before StartConnect reports every right granted, yet loggedIn is still
  // false.
  const CommandFacts f = net.Session().CommandState();
  for (bool r : f.rights) EXPECT_TRUE(r);
  EXPECT_FALSE(f.loggedIn);
  EXPECT_FALSE(f.searchWindowOpen);
}

TEST(Rights, OpenSearchWindowBlocksASecondOne) {
  CommandFacts f;
  f.loggedIn = true;
  f.productMajor = 2;
  EXPECT_EQ(int(A), int(CheckCommand(&f, GuardedCommand::kRemoteSearch)));
  f.searchWindowOpen = true;
  // An open search window turns the answer to kNothing rather than kRefuse, even though the same
  // facts allowed the search a line earlier.
  EXPECT_EQ(int(N), int(CheckCommand(&f, GuardedCommand::kRemoteSearch)));
  // The window counts as open while its reply sink is registered.
  fakes::NetOwner owner;
  CScreenNet net(&owner);
  CReplyQueue queue(kNoWindow);
  // Registering a sink for the search window is what sets searchWindowOpen; passing nullptr clears
  // it again.
  net.Sinks().SetReplySink(ReplyWindow::kRemoteSearch, &queue);
  EXPECT_TRUE(net.Session().CommandState().searchWindowOpen);
  net.Sinks().SetReplySink(ReplyWindow::kRemoteSearch, nullptr);
  EXPECT_FALSE(net.Session().CommandState().searchWindowOpen);
}
