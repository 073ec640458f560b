#pragma once
// Models of the auto delete page (one number 0-99 on a slider) and the Smart
// page (two On/Off settings and a number 0-99 on a slider).
#include <cstdint>

#include "setup/frame/pagemodel.h"
#include "setup/frame/pages/pagetext.h"
#include "setup/system/systempage.h"

namespace vidarc {

constexpr int kSliderMax99 = 99;
constexpr int kAutoDeleteBackground = 1723;
constexpr int kTextDays = 5342;
constexpr int kTextSmartUnit = 5871;
constexpr int kSmartBackground = kPlainPageBackground;

// ---- Auto delete ----------------------------------------------------------------

// The slider's position: the stored value, at most 99.
int AutoDeletePosition(const ConfigRecord& record);
// The value label shows the slider's position: text 5243 for 0, else
// "%d %s" with text 5342 (a stored value above 99 shows 99 and stays
// stored until the slider moves).
PageText AutoDeleteText(int position);
// The slider moved: the position (held to 0-99) is stored and shown.
PageChange AutoDeleteMoved(ConfigRecord& record, int position);

// ---- Smart --------------------------------------------------------------------------

int SmartPosition(const ConfigRecord& record);
// The value label shows the stored value (not the slider's): text 5243 for
// 0, else "%02d %s" with text 5871.
PageText SmartText(uint32_t value);
PageText SmartShown(const ConfigRecord& record);
PageChange SmartMoved(ConfigRecord& record, int position);
// The two On/Off rows (0 = byte 4516, 1 = byte 4518); 1 lights On.
OnOffLooks SmartLooks(const ConfigRecord& record, int index);
PageChange SmartSetOnOff(ConfigRecord& record, int index, bool on);

}  // namespace vidarc
