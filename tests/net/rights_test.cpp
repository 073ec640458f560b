// The rights matrix of the main window's commands, as one table.
#include <gtest/gtest.h>

#include <cstring>

#include "net/rights.h"
#include "net/screennet.h"

using namespace vidarc;

namespace {

class NoOwner : public INetOwner {
 public:
  HWND NetOwnerWindow() const override { return kNoWindow; }
  void WriteLocalLog(unsigned, unsigned, unsigned, unsigned, const char*, const char*) override {}
};

constexpr Gate N = Gate::kNothing, R = Gate::kRefuse, A = Gate::kAllow;

struct Row {
  const char* what;
  int major, minor, account;
  const char* rights;  // rows 0-8 for the account's slot, '1' granted
  bool loggedIn, liveOn, transferOn, dbPending;
  int relay;
  // RSearch, RSetup, FirmUp, Mike, Pan/Zoom, Record, Relay
  Gate expect[7];
};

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

TEST(Rights, CommandMatrix) {
  const GuardedCommand commands[] = {GuardedCommand::kRemoteSearch, GuardedCommand::kRemoteSetup,
                                     GuardedCommand::kFirmware,     GuardedCommand::kMike,
                                     GuardedCommand::kPtz,          GuardedCommand::kRecord,
                                     GuardedCommand::kRelay};
  const char* names[] = {"RSearch", "RSetup", "FirmUp", "Mike", "Pan/Zoom", "Record", "Relay"};
  NoOwner owner;
  for (const Row& row : kRows) {
    CScreenNet net(&owner);
    net.m_hello.product_major_ver = uint8_t(row.major);
    net.m_hello.product_minor_ver = uint8_t(row.minor);
    net.m_hello.account = uint8_t(row.account);
    net.m_nUserSlot = 3;
    std::memset(net.m_byRights, 1, sizeof(net.m_byRights));  // other slots must not count
    for (int r = 0; r < 9; ++r) {
      for (int s = 0; s < kRightSlots; ++s) net.m_byRights[r][s] = 1;
      net.m_byRights[r][3] = row.rights[r] == '1';
    }
    net.m_bLoggedIn = row.loggedIn;
    net.m_bLiveOn = row.liveOn;
    net.m_bTransferOn = row.transferOn;
    net.m_bDbRequestPending = row.dbPending;
    net.m_nRelayState = uint8_t(row.relay);
    for (int c = 0; c < 7; ++c)
      EXPECT_EQ(int(row.expect[c]), int(CheckCommand(&net, commands[c]))) << row.what << ": " << names[c];
  }
  for (GuardedCommand c : commands) EXPECT_EQ(int(N), int(CheckCommand(nullptr, c)));
}

TEST(Rights, SlotOutOfRangeGrantsNothing) {
  NoOwner owner;
  CScreenNet net(&owner);
  net.m_nUserSlot = kRightSlots;
  EXPECT_FALSE(HasRight(net, kRightSetup));
  net.m_nUserSlot = -1;
  EXPECT_FALSE(HasRight(net, kRightSetup));
  net.m_nUserSlot = 0;
  EXPECT_TRUE(HasRight(net, kRightSetup));  // granted until the recorder says otherwise
  EXPECT_FALSE(HasRight(net, 9));
}

TEST(Rights, OpenSearchWindowBlocksASecondOne) {
  NoOwner owner;
  CScreenNet net(&owner);
  net.m_bLoggedIn = true;
  net.m_hello.product_major_ver = 2;
  EXPECT_EQ(int(A), int(CheckCommand(&net, GuardedCommand::kRemoteSearch)));
  net.m_hRemoteSearchDlg = 12345;
  EXPECT_EQ(int(N), int(CheckCommand(&net, GuardedCommand::kRemoteSearch)));
}
