/*
 * Maps each System menu slot to a newly allocated page window and offers that mapping as the
 * menu's page source. A slot without a System page gets null.
 */
#include "setup/system/systempages.h"

#include "setup/system/systemviews.h"

namespace vidarc {

// The user handed over between the account and live channel pages.
int TakeHandedUser(CRemoteSetupDlg* frame, bool toLiveChannel, bool& handed);

QWidget* MakeSystemPageWindow(CRemoteSetupDlg* frame, SetupSlot slot) {
  switch (slot) {
    case SetupSlot::kBasicSetup: return new CBasicSetupDlg(frame);
    case SetupSlot::kAutoDelete: return new CAutoDeleteDlg(frame);
    case SetupSlot::kSmartSetup: return new CSmartSetupDlg(frame);
    // The account page gets both the handed flag and the user. The live channel page below asks
    // with toLiveChannel true and keeps only the user, dropping the flag.
    case SetupSlot::kAccountSetup: {
      bool handed = false;
      const int user = TakeHandedUser(frame, false, handed);
      return new CAccountSetupDlg(frame, handed, user);
    }
    case SetupSlot::kLiveChannelAuth: {
      bool handed = false;
      const int user = TakeHandedUser(frame, true, handed);
      return new CLiveChannelAuthDlg(frame, user);
    }
    case SetupSlot::kDstSetup: return new CDstSetupDlg(frame);
    case SetupSlot::kNtpSetup: return new CNtpSetupDlg(frame);
    case SetupSlot::kPtzSetup: return new CPtzSetupDlg(frame);
    case SetupSlot::kPtzSpeed: return new CPtzSpeedDlg(frame);
    case SetupSlot::kPtzController: return new CPtzControllerDlg(frame);
    case SetupSlot::kSensorSetup: return new CSensorSetupDlg(frame);
    case SetupSlot::kSensorEtc: return new CSensorEtcDlg(frame);
    default: return nullptr;
  }
}

// Only the window maker is filled in; the source's first member stays null.
SetupPageSource SystemPageSource() { return {nullptr, &MakeSystemPageWindow}; }

}  // namespace vidarc
