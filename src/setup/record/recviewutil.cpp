#include "setup/record/recviewutil.h"

#include "ui/respack.h"
#include "ui/skinbutton.h"
#include "ui/skincheck.h"
#include "ui/skinlabel.h"
#include "ui/skinslider.h"

namespace vidarc {

namespace {
constexpr COLORREF kButtonText[4] = {0xFFFFFF, 0xF1EB62, 0xF1EB62, 0xBEB9B3};
const QString kFace = QStringLiteral("Arial Bold");
}  // namespace

QString PageString(const PageText& text) {
  return QString::fromStdString(FormatPageText(text, [](int id) { return ResText(uint32_t(id)).toStdString(); }));
}

CSkinCheckBox* RecCheckBox(QWidget* parent, int id, bool radio, int group) {
  auto* c = new CSkinCheckBox(parent, id, radio ? CSkinCheckBox::kRadio : CSkinCheckBox::kCheck, group);
  if (radio)
    c->SetBitmaps(2341, 2340, 2341, 2341, 2341, 2342, 0, 0, 0);
  else
    c->SetBitmaps(1693, 1692, 1693, 1693, 1693, 1694, 0, 0, 0);
  return c;
}

CSkinLabel* RecPlainLabel(QWidget* parent, int id, COLORREF colour) {
  auto* l = new CSkinLabel(parent, id, false);
  l->SetStyle(colour, colour, 0, 0, true, 9, kFace);
  return l;
}

CSkinLabel* RecValueLabel(QWidget* parent, int id, bool clickable) {
  auto* l = new CSkinLabel(parent, id, clickable);
  l->SetBitmap(0, 1700);
  if (clickable) l->SetBitmap(1, 1701);
  l->SetStyle(clickable ? 0xE6D200 : 0x783C3C, 0x783C3C, 0, clickable ? 1 : 0, true, 9, kFace);
  return l;
}

CSkinSlider* RecSlider(QWidget* parent, int id) {
  auto* s = new CSkinSlider(parent, id);
  s->SetMargins(0, 0, 0, 0);
  s->SetChannelBitmaps(1695, 1696, false, 0, 0, 0);
  return s;
}

CSkinTextButton* RecOnOffButton(QWidget* parent, int id, bool on) {
  auto* b = new CSkinTextButton(parent, id);
  b->LoadBitmaps(on ? 2136 : 2137);
  b->SetFont(9, 0, 700, kFace);
  b->SetText(38, ResText(uint32_t(on ? kTextOn : kTextOff)), false);
  return b;
}

CSkinTextButton* RecBottomButton(QWidget* parent, int id, int textId, int x, int y) {
  auto* b = new CSkinTextButton(parent, id);
  b->LoadBitmaps(2258);
  b->SetFont(9, 0, 700, kFace);
  b->SetTextColours(kButtonText[0], kButtonText[1], kButtonText[2], kButtonText[3]);
  b->SetText(0, ResText(uint32_t(textId)), true);
  b->setGeometry(x, y, 97, 22);
  return b;
}

CSkinTextButton* RecCameraButton(QWidget* parent, int id, int camera) {
  auto* b = new CSkinTextButton(parent, id);
  b->LoadBitmaps(2084);
  b->SetFont(8, 0, 700, kFace);
  b->SetTextColours(kButtonText[0], kButtonText[1], kButtonText[2], kButtonText[3]);
  b->SetText(0, PageString(CameraLabel(camera)), true);
  return b;
}

}  // namespace vidarc
