/*
 * Builds the record pages' skinned controls by passing them to the shared builders and adding only
 * what is particular to these pages: their resource texts, the bottom buttons' fixed size and
 * place, and the camera buttons' captions.
 */
#include "setup/record/recviewutil.h"

#include "ui/respack.h"
#include "ui/skinbutton.h"
#include "ui/skincheck.h"
#include "ui/skinlabel.h"
#include "ui/skinslider.h"

namespace vidarc {

CSkinCheckBox* RecCheckBox(QWidget* parent, int id, bool radio, int group) {
  return MakeCheckBox(parent, id, radio, group);
}

CSkinLabel* RecPlainLabel(QWidget* parent, int id, COLORREF colour) { return MakePlainLabel(parent, id, colour); }

CSkinLabel* RecValueLabel(QWidget* parent, int id, bool clickable) {
  // The one clickable flag goes into both of the builder's flags, so the two always agree.
  return MakeValueLabel(parent, id, clickable, clickable);
}

CSkinSlider* RecSlider(QWidget* parent, int id) { return MakeSlider(parent, id); }

CSkinTextButton* RecOnOffButton(QWidget* parent, int id, bool on) {
  return MakeOnOffButton(parent, id, on, ResText(uint32_t(on ? kTextOn : kTextOff)));
}

CSkinTextButton* RecBottomButton(QWidget* parent, int id, int textId, int x, int y) {
  CSkinTextButton* b = MakeTextButton(parent, id, kBarButtonBitmap, ResText(uint32_t(textId)), 0, true, &kBarColours);
  // The size is fixed at 97 by 22 here, and only the position comes from the caller (y defaults to
  // 396).
  b->setGeometry(x, y, 97, 22);
  return b;
}

CSkinTextButton* RecCameraButton(QWidget* parent, int id, int camera) {
  // The caption is the camera's label text; the trailing 8 gives the 8-point text.
  return MakeTextButton(parent, id, 2084, PageString(CameraLabel(camera)), 0, true, &kBarColours, 8);
}

}  // namespace vidarc
