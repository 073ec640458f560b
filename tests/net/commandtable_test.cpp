// The receive dispatch: each command reaches the one handler registered for
// it, anything else the default handler.
#include <gtest/gtest.h>

#include <vector>

#include "fakes/netaccess.h"
#include "fakes/owners.h"
#include "net/commandtable.h"
#include "net/screennet.h"

using namespace vidarc;

namespace {

struct Calls {
  std::vector<uint16_t> unknown, first, second;
};

CCommandTable MakeTable(Calls& calls) {
  return CCommandTable([&calls](const NetHeader& h) {
    calls.unknown.push_back(h.Command());
    return true;
  });
}

RecvHandler Recorder(std::vector<uint16_t>& into, bool result = true) {
  return [&into, result](const NetHeader& h) {
    into.push_back(h.Command());
    return result;
  };
}

}  // namespace

TEST(CommandTable, RegisteredCommandReachesItsHandlerOthersTheDefault) {
  Calls calls;
  CCommandTable table([&calls](const NetHeader& h) {
    calls.unknown.push_back(h.Command());
    return true;
  });
  EXPECT_TRUE(table.Register(DB_INFO_ACK, Recorder(calls.first)));
  EXPECT_TRUE(table.Register({FW_UPDATE_ACK, FW_UPDATE_NACK}, Recorder(calls.second, false)));
  EXPECT_TRUE(table.Dispatch(MakeHeader(DB_INFO_ACK)));
  // The handler's result is the dispatch's: false ends the receive thread.
  EXPECT_FALSE(table.Dispatch(MakeHeader(FW_UPDATE_NACK)));
  EXPECT_FALSE(table.Dispatch(MakeHeader(FW_UPDATE_ACK)));
  EXPECT_TRUE(table.Dispatch(MakeHeader(PTZ_CHANNEL_ACK)));
  EXPECT_TRUE(table.Dispatch(MakeHeader(511)));
  EXPECT_EQ(calls.first, (std::vector<uint16_t>{DB_INFO_ACK}));
  EXPECT_EQ(calls.second, (std::vector<uint16_t>{FW_UPDATE_NACK, FW_UPDATE_ACK}));
  EXPECT_EQ(calls.unknown, (std::vector<uint16_t>{PTZ_CHANNEL_ACK, 511}));
  EXPECT_TRUE(table.IsRegistered(FW_UPDATE_ACK));
  EXPECT_FALSE(table.IsRegistered(PTZ_CHANNEL_ACK));
  EXPECT_EQ(table.Refused(), 0);
}

TEST(CommandTable, SecondRegistrationOfOneCommandIsRefusedAndChangesNothing) {
  Calls calls;
  CCommandTable table = MakeTable(calls);
  EXPECT_TRUE(table.Register(DB_UPDATE_ACK, Recorder(calls.first)));
  EXPECT_FALSE(table.Register(DB_UPDATE_ACK, Recorder(calls.second)));
  // A list with one taken command registers the rest and says so.
  EXPECT_FALSE(table.Register({DB_UPDATE_NACK, DB_UPDATE_ACK}, Recorder(calls.second)));
  EXPECT_EQ(table.Refused(), 2);
  table.Dispatch(MakeHeader(DB_UPDATE_ACK));
  table.Dispatch(MakeHeader(DB_UPDATE_NACK));
  EXPECT_EQ(calls.first, (std::vector<uint16_t>{DB_UPDATE_ACK}));
  EXPECT_EQ(calls.second, (std::vector<uint16_t>{DB_UPDATE_NACK}));
  EXPECT_TRUE(calls.unknown.empty());
}

TEST(CommandTable, OutOfRangeOrEmptyHandlersAreRefused) {
  Calls calls;
  CCommandTable table = MakeTable(calls);
  EXPECT_FALSE(table.Register(uint16_t(CCommandTable::kCommands), Recorder(calls.first)));
  EXPECT_FALSE(table.Register(REC_STATUS, RecvHandler()));
  EXPECT_FALSE(table.IsRegistered(REC_STATUS));
  EXPECT_FALSE(table.IsRegistered(uint16_t(CCommandTable::kCommands)));
  EXPECT_EQ(table.Refused(), 2);
  table.Dispatch(MakeHeader(REC_STATUS));
  EXPECT_EQ(calls.unknown, (std::vector<uint16_t>{REC_STATUS}));
  // The default handler is reached directly too (before the hello's answer).
  table.Register(HELLO48_ACK, Recorder(calls.first));
  table.DispatchUnknown(MakeHeader(HELLO48_ACK));
  EXPECT_EQ(calls.unknown, (std::vector<uint16_t>{REC_STATUS, HELLO48_ACK}));
  EXPECT_TRUE(calls.first.empty());
}

// Every capability of the connection owns commands of its own: none of its
// registrations is refused, and the commands it answers are all in the
// table.
TEST(CommandTable, ConnectionRegistersEveryCommandOnce) {
  fakes::NetOwner owner;
  CScreenNet net(&owner);
  EXPECT_EQ(CScreenNetTestAccess::RefusedCommands(net), 0);
  for (uint16_t c : {HELLO48_ACK, BYE48, LIVE_DATA, PLAY_DATA, TRANS_DATA, LOG_INFO_ACK, STATUS_INFO_NACK,
                     DB_INFO_ACK, SET_DB_UPDATABLE_NACK, REBOOT_NACK, FW_UPDATE_FAIL, PTZ_CHANNEL_ACK, A_LISTEN_NACK,
                     DST_INFO, CAM_INFO_CHANGE, RIGHT_CHANGE2, ALARM_NOTICE, REC_STATUS})
    EXPECT_TRUE(CScreenNetTestAccess::IsRegistered(net, c)) << CommandName(c);
  EXPECT_FALSE(CScreenNetTestAccess::IsRegistered(net, KEEP_ALIVE));
}
