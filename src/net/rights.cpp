/*
 * Decides whether one main-window command may run. Null facts, or a failed precondition such as no
 * login or no live video, give kNothing before any right is looked at. The right is then read from
 * the account byte when the product major is 0, and from the rights rows otherwise.
 */
#include "net/rights.h"

namespace vidarc {

Gate CheckCommand(const CommandFacts* net, GuardedCommand c) {
  if (!net) return Gate::kNothing;
  const bool older = net->productMajor == 0;
  auto gate = [](bool ok) { return ok ? Gate::kAllow : Gate::kRefuse; };
  auto right = [net](int row) { return net->rights[row]; };

  switch (c) {
    case GuardedCommand::kRemoteSearch: {
      if (net->searchWindowOpen || !net->loggedIn) return Gate::kNothing;
      if (older) return gate(net->account == 0 || net->account == 2);
      bool search = right(kRightSearch);
      // Version 1.0 needs the search right. Later versions also accept the backup right alone, but
      // not during a download: search false, backup true and transferOn true give kRefuse.
      if (net->productMajor == 1 && net->productMinor == 0) {
        if (!search) return Gate::kRefuse;
      } else {
        bool backup = right(kRightBackup);
        if (!search && !backup) return Gate::kRefuse;
        // Backing up only: not while a download runs.
        if (!search && net->transferOn) return Gate::kRefuse;
      }
      // Even with the right, a pending configuration exchange makes search silently do nothing.
      return net->dbRequestPending ? Gate::kNothing : Gate::kAllow;
    }
    case GuardedCommand::kRemoteSetup:
      if (!net->loggedIn) return Gate::kNothing;
      return gate(older ? net->account == 0 : right(kRightSetup));
    case GuardedCommand::kFirmware:
      if (!net->loggedIn) return Gate::kNothing;
      if (!right(kRightSetup)) return Gate::kRefuse;  // on every recorder version
      return net->firmwareWindowOpen || net->dbRequestPending ? Gate::kNothing : Gate::kAllow;
    case GuardedCommand::kMike:
      if (!net->loggedIn) return Gate::kNothing;
      return gate(net->account == 0);  // on every recorder version
    case GuardedCommand::kPtz:
      // PTZ depends on live video running rather than on a login, and older recorders allow it to
      // every account.
      if (!net->liveOn) return Gate::kNothing;
      return gate(older || right(kRightPtz));
    case GuardedCommand::kRecord:
      if (!net->loggedIn) return Gate::kNothing;
      return gate(older ? net->account == 0 : right(kRightRecord));
    case GuardedCommand::kRelay:
      // Switching the recorder's relay is a setup change: it needs a
      // logged-in account with the setup right.
      if (!net->loggedIn || net->relayState == 0) return Gate::kNothing;
      return gate(older ? net->account == 0 : right(kRightSetup));
  }
  return Gate::kNothing;
}

}  // namespace vidarc
