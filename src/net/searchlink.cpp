/*
 * Turns a Play plan into a started request. The go-to overload builds a plan, and the plan
 * overload encodes its body to bytes. StartSearchPlay then saves the store's tables when the plan
 * asks, passes an event's ids for EVENT_PLAY_REQ, and starts the remote player's request.
 */
#include "net/searchlink.h"

namespace vidarc {

bool CSearchLink::StartRemotePlay(uint32_t channels, uint32_t from) {
  return StartRemotePlay(PlanGoToPlay(channels, from));
}

bool CSearchLink::StartRemotePlay(const PlayRequestPlan& plan) {
  SearchPlayStart start;
  start.command = plan.command;
  start.body = EncodeSearchRangeBody(plan.body);
  start.state = plan.state;
  start.saveTables = plan.saveTables;
  return StartSearchPlay(start);
}

bool CSearchLink::StartSearchPlay(const SearchPlayStart& start) {
  if (start.saveTables) m_store.SaveTables();
  // The sub-toolbar sends an event's ids back as they came.
  if (start.command == EVENT_PLAY_REQ) m_play.Request().SetPlayEventIds(start.body.data() + 8, start.body.data() + 12);
  return m_play.Request().StartRequest(NetCommand(start.command), start.body.data(), start.state);
}

}  // namespace vidarc
