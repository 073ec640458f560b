/*
 * Holds the table of setup slots, one row per SetupSlot in the enum's order, and gives read access
 * to it. Each row pairs a slot with its dialog template id, class name and opener name. SetupSlots
 * hands out the whole table. SlotDef finds one row by the slot's number, so the rows must stay in
 * enum order. kNoPage and any out-of-range value get a separate row instead of an index past the
 * array.
 */
#include "config/setupslots.h"

namespace vidarc {
namespace {

using S = SetupSlot;

// Order follows the enum, not the template ids: kPtzSpeed (182) comes before kPtzController (181).
// The last three rows are the popups that IsPopupSlot accepts.
constexpr SetupSlotDef kSlots[] = {
    {S::kCameraColor, 155, "CCameraColorDlg", "ShowCameraColorPage"},
    {S::kCameraCovert, 156, "CCameraCovertDlg", "ShowCameraCovertPage"},
    {S::kCameraName, 157, "CCameraNameDlg", "ShowCameraNamePage"},
    {S::kSequence, 159, "CSequenceDlg", "ShowSequencePage"},
    {S::kDisplayEtc, 1060, "CDisplayEtcDlg", "ShowDisplayEtcPage"},
    {S::kDisplayOption, 160, "CDisplayOptionDlg", "ShowDisplayOptionPage"},
    {S::kCameraStatus, 1027, "CCameraStatusDlg", "ShowCameraStatusPage"},
    {S::kRecordSetup, 162, "CRecordSetupDlg", "ShowRecordSetupPage"},
    {S::kRecGrid0, 163, "CRecGridDlg0", "ShowRecGrid0Page"},
    {S::kRecGrid1, 164, "CRecGridDlg1", "ShowRecGrid1Page"},
    {S::kRecGrid2, 165, "CRecGridDlg2", "ShowRecGrid2Page"},
    {S::kRecGrid3, 166, "CRecGridDlg3", "ShowRecGrid3Page"},
    {S::kRecGrid4, 167, "CRecGridDlg4", "ShowRecGrid4Page"},
    {S::kRecGrid5, 168, "CRecGridDlg5", "ShowRecGrid5Page"},
    {S::kRecOption, 169, "CRecOptionDlg", "ShowRecOptionPage"},
    {S::kMotionRegion, 170, "CMotionRegionDlg", "ShowMotionRegionPage"},
    {S::kRecSchedule, 171, "CRecScheduleDlg", "ShowRecSchedulePage"},
    {S::kRecMore, 998, "CRecMoreDlg", "ShowRecMorePage"},
    {S::kCopyCam, 1056, "CCopyCamDlg", "ShowCopyCamPage"},
    {S::kBasicSetup, 172, "CBasicSetupDlg", "ShowBasicSetupPage"},
    {S::kAccountSetup, 175, "CAccountSetupDlg", "ShowAccountSetupPage"},
    {S::kLiveChannelAuth, 1002, "CLiveChannelAuthDlg", "ShowLiveChannelAuthPage"},
    {S::kSensorSetup, 177, "CSensorSetupDlg", "ShowSensorSetupPage"},
    {S::kSensorEtc, 1061, "CSensorEtcDlg", "ShowSensorEtcPage"},
    {S::kAutoDelete, 178, "CAutoDeleteDlg", "ShowAutoDeletePage"},
    {S::kPtzSetup, 180, "CPtzSetupDlg", "ShowPtzSetupPage"},
    {S::kPtzSpeed, 182, "CPtzSpeedDlg", "ShowPtzSpeedPage"},
    {S::kPtzController, 181, "CPtzControllerDlg", "ShowPtzControllerPage"},
    {S::kDstSetup, 183, "CDstSetupDlg", "ShowDstSetupPage"},
    {S::kNtpSetup, 982, "CNtpSetupDlg", "ShowNtpSetupPage"},
    {S::kSmartSetup, 999, "CSmartSetupDlg", "ShowSmartSetupPage"},
    {S::kMailSetup, 185, "CMailSetupDlg", "ShowMailSetupPage"},
    {S::kMailChange, 1003, "CMailChangeDlg", "ShowMailChangePage"},
    {S::kEventAction1, 186, "CEventActionDlg1", "ShowEventAction1Page"},
    {S::kAttachImage, 1004, "CAttachImageDlg", "ShowAttachImagePage"},
    {S::kEventAction2, 187, "CEventActionDlg2", "ShowEventAction2Page"},
    {S::kEventAction3, 188, "CEventActionDlg3", "ShowEventAction3Page"},
    {S::kPickList, 189, "CSetupPickListDlg", "OpenPickList"},
    {S::kSlider, 190, "CSetupSliderDlg", "OpenSlider"},
    {S::kNumberEntry, 1025, "CSetupNumberDlg", "OpenNumberEntry"},
};
// Stops the build when a row is added or removed without changing kSetupPageSlots or
// kSetupPopupSlots. It does not catch two rows that are swapped.
static_assert(std::size(kSlots) == kSetupSlotCount);

}  // namespace

// The span views the static array, so it stays valid for the whole program.
std::span<const SetupSlotDef> SetupSlots() { return kSlots; }

const SetupSlotDef& SlotDef(SetupSlot slot) {
  // Returned by reference, so it needs static storage. Its slot is kNoPage, so a caller can tell
  // it from a real row.
  static constexpr SetupSlotDef kNone{SetupSlot::kNoPage, 0, "", ""};
  const int i = int(slot);
  // Example: kNumberEntry is 39, below 40, and gets kSlots[39]. kNoPage is 40, equal to the count,
  // so it gets kNone, as does any negative value.
  return i >= 0 && i < kSetupSlotCount ? kSlots[i] : kNone;
}

}  // namespace vidarc
