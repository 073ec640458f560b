#pragma once
// The skinned controls as the record pages set them up, over the builders
// every setup page shares (pagewindow.h): what is particular to the record
// pages (their texts, the bottom buttons' place, the camera buttons).
//
// User-interface thread only.
#include <QString>

#include "setup/frame/pages/pagetext.h"
#include "setup/frame/pages/pagewindow.h"
#include "ui/skin.h"

namespace vidarc {

class CSkinCheckBox;
class CSkinLabel;
class CSkinSlider;
class CSkinTextButton;

// Row check box (1693 clear, 1692 ticked, mask 1694); a radio with 2341,
// 2340 and mask 2342.
CSkinCheckBox* RecCheckBox(QWidget* parent, int id, bool radio = false, int group = 0);
// A bold 9-point label without a marker, in one colour.
CSkinLabel* RecPlainLabel(QWidget* parent, int id, COLORREF colour);
// A value label: background 1700, normal 0x783C3C; a clickable one hovers
// in 0xE6D200 with its marker.
CSkinLabel* RecValueLabel(QWidget* parent, int id, bool clickable);
// A slider with mouse input and no thumb margins, on the rate channel.
CSkinSlider* RecSlider(QWidget* parent, int id);
// On (2136, text 5344) or Off (2137, text 5340), text 38 pixels in.
CSkinTextButton* RecOnOffButton(QWidget* parent, int id, bool on);
// A bottom button (2258, centred text, 97 x 22 at x, 396).
CSkinTextButton* RecBottomButton(QWidget* parent, int id, int textId, int x, int y = 396);
// A camera button (2084, 8-point, centred "%s%02d" of 5152 and c + 1).
CSkinTextButton* RecCameraButton(QWidget* parent, int id, int camera);

}  // namespace vidarc
