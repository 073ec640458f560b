#pragma once
// The setup frame's slots: one per page class and one per popup, in the
// order in which the frame walks them when it destroys pages and popups
// (pages first, then the pick list, the slider box and the number entry).
// Each slot has its dialog template id, its class name and the name of the
// frame's opener; the menus and the record's field table refer to pages by
// their slot.
#include <cstddef>
#include <span>

namespace vidarc {

enum class SetupSlot : int {
  kCameraColor,
  kCameraCovert,
  kCameraName,
  kSequence,
  kDisplayEtc,
  kDisplayOption,
  kCameraStatus,
  kRecordSetup,
  kRecGrid0,
  kRecGrid1,
  kRecGrid2,
  kRecGrid3,
  kRecGrid4,
  kRecGrid5,
  kRecOption,
  kMotionRegion,
  kRecSchedule,
  kRecMore,
  kCopyCam,
  kBasicSetup,
  kAccountSetup,
  kLiveChannelAuth,
  kSensorSetup,
  kSensorEtc,
  kAutoDelete,
  kPtzSetup,
  kPtzSpeed,
  kPtzController,
  kDstSetup,
  kNtpSetup,
  kSmartSetup,
  kMailSetup,
  kMailChange,
  kEventAction1,
  kAttachImage,
  kEventAction2,
  kEventAction3,
  kPickList,
  kSlider,
  kNumberEntry,
  // Not a slot: a record field that no page writes.
  kNoPage,
};

constexpr int kSetupPageSlots = 37;
constexpr int kSetupPopupSlots = 3;
constexpr int kSetupSlotCount = kSetupPageSlots + kSetupPopupSlots;

struct SetupSlotDef {
  SetupSlot slot;
  int templateId;
  const char* className;
  const char* opener;  // the frame's operation that opens it
};

// Every slot in slot order (index = the slot's number).
std::span<const SetupSlotDef> SetupSlots();
const SetupSlotDef& SlotDef(SetupSlot slot);
inline bool IsPopupSlot(SetupSlot s) { return int(s) >= kSetupPageSlots && int(s) < kSetupSlotCount; }

}  // namespace vidarc
