#include "net/rights.h"

#include "net/screennet.h"

namespace vidarc {

bool HasRight(const CScreenNet& net, int row) {
  int slot = net.m_nUserSlot;
  if (row < 0 || row >= kRightRows || slot < 0 || slot >= kRightSlots) return false;
  return net.m_byRights[row][slot] != 0;
}

Gate CheckCommand(const CScreenNet* net, GuardedCommand c) {
  if (!net) return Gate::kNothing;
  const HelloInfo& h = net->m_hello;
  const bool older = h.product_major_ver == 0;
  auto gate = [](bool ok) { return ok ? Gate::kAllow : Gate::kRefuse; };

  switch (c) {
    case GuardedCommand::kRemoteSearch: {
      if (net->m_pRemoteSearchDlg || net->m_hRemoteSearchDlg != kNoWindow || !net->m_bLoggedIn) return Gate::kNothing;
      if (older) return gate(h.account == 0 || h.account == 2);
      bool search = HasRight(*net, kRightSearch);
      if (h.product_major_ver == 1 && h.product_minor_ver == 0) {
        if (!search) return Gate::kRefuse;
      } else {
        bool backup = HasRight(*net, kRightBackup);
        if (!search && !backup) return Gate::kRefuse;
        // Backing up only: not while a download runs.
        if (!search && net->m_bTransferOn) return Gate::kRefuse;
      }
      return net->m_bDbRequestPending ? Gate::kNothing : Gate::kAllow;
    }
    case GuardedCommand::kRemoteSetup:
      if (!net->m_bLoggedIn) return Gate::kNothing;
      return gate(older ? h.account == 0 : HasRight(*net, kRightSetup));
    case GuardedCommand::kFirmware:
      if (!net->m_bLoggedIn) return Gate::kNothing;
      if (!HasRight(*net, kRightSetup)) return Gate::kRefuse;  // on every recorder version
      return net->m_hFwUpgradeDlg != kNoWindow || net->m_bDbRequestPending ? Gate::kNothing : Gate::kAllow;
    case GuardedCommand::kMike:
      if (!net->m_bLoggedIn) return Gate::kNothing;
      return gate(h.account == 0);  // on every recorder version
    case GuardedCommand::kPtz:
      if (!net->m_bLiveOn) return Gate::kNothing;
      return gate(older || HasRight(*net, kRightPtz));
    case GuardedCommand::kRecord:
      if (!net->m_bLoggedIn) return Gate::kNothing;
      return gate(older ? h.account == 0 : HasRight(*net, kRightRecord));
    case GuardedCommand::kRelay:
      // Switching the recorder's relay is a setup change: it needs a
      // logged-in account with the setup right.
      if (!net->m_bLoggedIn || net->m_nRelayState == 0) return Gate::kNothing;
      return gate(older ? h.account == 0 : HasRight(*net, kRightSetup));
  }
  return Gate::kNothing;
}

}  // namespace vidarc
