#pragma once
// Model of the live channel permission page: for one user of the account
// table, which cameras that user may watch live (9176 + 16 x user + camera),
// one On/Off pair per camera with the group rule. The account page's rule
// decides who may change them: user 0 every user, user 1 users 2 and up.
#include "setup/frame/pagemodel.h"
#include "setup/system/accountpage.h"

namespace vidarc {

constexpr int kLiveChannelBackground = kRowsPageBackground;
constexpr int kLiveChannelPrev = 482;

struct LiveChannelState {
  RecordVersion version;
  int user = 0;       // the account page's user
  int login = 0;      // the session's logged-in user (0 without a session)
  TickRows ticks;
  LiveChannelState(RecordVersion v, int userShown, const Session& session, const PageContext& context)
      : version(v), user(userShown), login(session ? session->loginUser : 0), ticks(context.rows) {}
};

bool LiveChannelMay(const LiveChannelState& state);
// 1 lights On; any other value Off (and stays until On or Off is pressed).
OnOffLooks LiveChannelLooks(const ConfigRecord& record, const LiveChannelState& state, int row);
PageChange LiveChannelSetOnOff(ConfigRecord& record, LiveChannelState& state, int row, bool on);
// All Check and Return All tick and clear only while the login may change
// the user.
void LiveChannelAllCheck(LiveChannelState& state);
void LiveChannelReturnAll(LiveChannelState& state);
void LiveChannelSetTick(LiveChannelState& state, int row, bool ticked);

}  // namespace vidarc
