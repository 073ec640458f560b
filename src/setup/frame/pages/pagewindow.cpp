/*
 * Builds the skinned controls of the setup pages with their shared looks, and the base page window
 * that places them. A page window passes every message from its own message port to the virtual
 * OnPageMessage, which hands slider moves on to OnSliderMove. It paints its background, then its
 * strips, then PaintOver, in that order. It opens the frame's pick list or number entry with texts
 * resolved through the resource pack and the anchor's place on screen. ShowHeld keeps a property
 * on each control so that giving a control back only undoes what that rule took. Destroying a page
 * wipes each line edit's text before the page's handle is released.
 */
#include "setup/frame/pages/pagewindow.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/respack.h"
#include "ui/skin.h"
#include "ui/skinbutton.h"
#include "ui/skincheck.h"
#include "ui/skinedit.h"
#include "ui/skinlabel.h"
#include "ui/skinslider.h"

namespace vidarc {

namespace {

constexpr uint32_t kLabelBack = 1700;
constexpr uint32_t kCheckClear = 1693, kCheckTicked = 1692, kCheckMask = 1694;
constexpr uint32_t kRadioClear = 2341, kRadioTicked = 2340, kRadioMask = 2342;
constexpr uint32_t kOnStrip = 2136, kOffStrip = 2137;
const QString kFace = QStringLiteral("Arial Bold");

}  // namespace

QString PageString(const PageText& text) {
  // Resource texts come back as QString and pass through std::string in UTF-8 both ways, so the
  // lookup and the result use one encoding.
  return QString::fromStdString(FormatPageText(text, [](int id) { return ResText(uint32_t(id)).toStdString(); }));
}

CSkinLabel* MakePlainLabel(QWidget* parent, int id, COLORREF colour) {
  auto* l = new CSkinLabel(parent, id, false);
  l->SetStyle(colour, colour, 0, 0, true, 9, kFace);
  return l;
}

CSkinLabel* MakeValueLabel(QWidget* parent, int id, bool marker, bool clickable) {
  auto* l = new CSkinLabel(parent, id, clickable);
  l->SetBitmap(0, kLabelBack);
  // Only a label with the marker gets the second bitmap; a plain value label has the background
  // alone.
  if (marker) l->SetBitmap(1, kLabelBack + 1);
  l->SetStyle(clickable ? kPageHoverColour : kPageValueColour, kPageValueColour, 0, marker ? 1 : 0, true, 9, kFace);
  return l;
}

CSkinCheckBox* MakeCheckBox(QWidget* parent, int id, bool radio, int group) {
  auto* c = new CSkinCheckBox(parent, id, radio ? CSkinCheckBox::kRadio : CSkinCheckBox::kCheck, group);
  if (radio)
    c->SetBitmaps(kRadioClear, kRadioTicked, kRadioClear, kRadioClear, kRadioClear, kRadioMask, 0, 0, 0);
  else
    c->SetBitmaps(kCheckClear, kCheckTicked, kCheckClear, kCheckClear, kCheckClear, kCheckMask, 0, 0, 0);
  return c;
}

CSkinSlider* MakeSlider(QWidget* parent, int id, uint32_t channel, uint32_t active) {
  auto* s = new CSkinSlider(parent, id);
  s->SetChannelBitmaps(channel, active, false, 0, 0, 0);
  s->SetMargins(0, 0, 0, 0);
  return s;
}

CSkinTextButton* MakeTextButton(QWidget* parent, int id, uint32_t strip, const QString& text, int indent, bool centre,
                                const ButtonColours* colours, int points) {
  auto* b = new CSkinTextButton(parent, id);
  b->LoadBitmaps(strip);
  b->SetFont(points, 0, 700, kFace);
  if (colours) b->SetTextColours(colours->c[0], colours->c[1], colours->c[2], colours->c[3]);
  b->SetText(indent, text, centre);
  return b;
}

CSkinTextButton* MakeOnOffButton(QWidget* parent, int id, bool on, const QString& text) {
  return MakeTextButton(parent, id, on ? kOnStrip : kOffStrip, text, 38, false, nullptr);
}

void ShowHeld(QWidget* control, bool held) {
  static constexpr const char* kUnheld = "vidarc.unheld";
  if (!control) return;
  // A control that is not marked as unheld was disabled by its page, or never disabled at all, so
  // being held again leaves it exactly as it is.
  if (held && !control->property(kUnheld).toBool()) return;
  // An invalid QVariant removes the dynamic property. The mark is therefore set only while this
  // rule holds the control disabled; a later ShowHeld(true) sees it and enables the control again.
  control->setProperty(kUnheld, held ? QVariant() : QVariant(true));
  // Skinned buttons have their own enable state, which draws their disabled cell; every other
  // widget uses Qt's enabled flag.
  if (auto* b = qobject_cast<CSkinButton*>(control))
    b->EnableButton(held);
  else
    control->setEnabled(held);
}

void OpenListUnder(CRemoteSetupDlg* frame, QWidget* page, QWidget* anchor, const ListOffer& offer, int row, bool grid) {
  // A null anchor or an empty offer opens nothing, so a row with no list can share the click path.
  if (!anchor || offer.entries.empty()) return;
  CRemoteSetupDlg::PickListRequest req;
  // Entries are resolved to plain strings here, so the frame's popup never sees text ids.
  for (const PageText& t : offer.entries) req.texts.push_back(PageString(t).toStdString());
  // The anchor rectangle is given in global screen coordinates, because the popup is placed by the
  // frame, not by the page.
  req.anchor = QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
  // A skinned label reports where it was clicked; any other anchor leaves the click point at its
  // default.
  if (auto* l = qobject_cast<CSkinLabel*>(anchor)) req.click = l->m_ptClick;
  req.width = offer.width;
  frame->OpenPickList(page, row, req, grid);
}

CSetupPageWnd::CSetupPageWnd(CRemoteSetupDlg* frame, int background)
    : QWidget(frame),
      m_pFrame(frame),
      m_port(std::make_unique<CMsgPort>([this](UINT m, WPARAM w, LPARAM l) { return OnPageMessage(m, w, l); })) {
  m_port->SetOwnerObject(this);
  // Ties this widget to the port's handle; the destructor undoes it with kNoWindow.
  SetWindowHandle(this, m_port->GetSafeHwnd());
  SetBackground(background);
}

CSetupPageWnd::~CSetupPageWnd() {
  // The edits' texts go with the page, mail texts and passwords among them:
  // nothing of them stays in memory (nor in an edit's undo history).
  for (QLineEdit* e : findChildren<QLineEdit*>()) WipeEditText(e);
  SetWindowHandle(this, kNoWindow);
}

QString CSetupPageWnd::ResString(int id) { return ResText(uint32_t(id)); }

QString CSetupPageWnd::Shown(const PageText& text) { return PageString(text); }

CSkinLabel* CSetupPageWnd::Caption(int id, const QString& text, const QRect& at) {
  CSkinLabel* l = MakePlainLabel(this, id, kPageCaptionColour);
  l->SetText(text);
  l->setGeometry(at);
  return l;
}

CSkinLabel* CSetupPageWnd::Caption(int id, const QRect& at, const PageText& text) {
  CSkinLabel* l = MakePlainLabel(this, id, kPageCaptionColour);
  l->setGeometry(at);
  // An empty format leaves the caption without text, so the page can fill it in later.
  if (!text.format.empty()) l->SetText(Shown(text));
  return l;
}

// One flag gives both the marker and the click: a label that opens a popup always shows the
// marker.
CSkinLabel* CSetupPageWnd::Value(int id, const QRect& at, bool opens) { return Value(id, at, opens, opens); }

CSkinLabel* CSetupPageWnd::Value(int id, const QRect& at, bool marker, bool clickable) {
  CSkinLabel* l = MakeValueLabel(this, id, marker, clickable);
  l->setGeometry(at);
  return l;
}

CSkinCheckBox* CSetupPageWnd::Check(int id, int x, int y) {
  CSkinCheckBox* c = MakeCheckBox(this, id);
  // Check boxes are always 15 by 15 pixels, with their top left at (x, y).
  c->setGeometry(x, y, 15, 15);
  return c;
}


CSkinTextButton* CSetupPageWnd::OnOff(int id, bool on, int text, const QRect& at) {
  CSkinTextButton* b = MakeOnOffButton(this, id, on, ResString(text));
  b->setGeometry(at);
  return b;
}

CSkinTextButton* CSetupPageWnd::Bottom(int id, int text, const QRect& at, int bitmap) {
  CSkinTextButton* b = MakeTextButton(this, id, uint32_t(bitmap), ResString(text), 0, true, &kBarColours);
  b->setGeometry(at);
  return b;
}

CSkinTextButton* CSetupPageWnd::TabButton(int id, const QString& text, int bitmap, const QRect& at) {
  CSkinTextButton* b = MakeTextButton(this, id, uint32_t(bitmap), text, 0, true, &kTabColours);
  b->setGeometry(at);
  return b;
}

CSkinTextButton* CSetupPageWnd::TextButton(int id, uint32_t strip, const QRect& at, const PageText& text, int indent,
                                           bool centre, const ButtonColours& colours) {
  CSkinTextButton* b = MakeTextButton(this, id, strip, Shown(text), indent, centre, &colours);
  b->setGeometry(at);
  return b;
}

CSkinSlider* CSetupPageWnd::Slider(int id, const QRect& at, int lo, int hi, uint32_t channel, uint32_t active) {
  CSkinSlider* s = MakeSlider(this, id, channel, active);
  s->setGeometry(at);
  s->SetRange(lo, hi, false);
  return s;
}

CNameEdit* CSetupPageWnd::Edit(int id, const QRect& at) {
  auto* e = new CNameEdit(this, id);
  e->SetTextColor(kPageValueColour);
  e->setGeometry(at);
  return e;
}

bool CSetupPageWnd::ShowField(std::initializer_list<QWidget*> controls, FieldRef field) {
  // Presence is asked of the record on each call, so a page refreshes its controls' state whenever
  // it calls this. The returned value lets the page skip filling controls over bytes the record
  // lacks.
  const bool held = Record().Present(field.field, field.index);
  for (QWidget* c : controls) ShowHeld(c, held);
  return held;
}

void CSetupPageWnd::OpenList(QWidget* anchor, const ListOffer& offer) {
  OpenListUnder(m_pFrame, this, anchor, offer, offer.row, offer.grid);
}

void CSetupPageWnd::OpenNumber(QWidget* anchor, const NumberOffer& offer) {
  if (!anchor) return;
  CRemoteSetupDlg::PickListRequest req;
  req.texts.push_back(offer.text);
  req.anchor = QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
  // The click point defaults to the anchor's centre, for example (50, 10) for a 100 by 20 anchor;
  // a skinned label replaces it with where it was really clicked.
  req.click = QPoint(anchor->width() / 2, anchor->height() / 2);
  if (auto* l = qobject_cast<CSkinLabel*>(anchor)) req.click = l->m_ptClick;
  req.width = offer.width;
  // The single text is the value the number entry opens on; the minimum and maximum go to the
  // frame as they are.
  m_pFrame->OpenNumberEntry(this, offer.row, req, offer.minimum, offer.maximum);
}

void CSetupPageWnd::SetBackground(int bitmap) {
  m_bmpBack = ResBitmap(uint32_t(bitmap));
  // The fallback applies only when the page's own bitmap fails to load and a fallback was set. The
  // constructor's call runs while m_fallback is still 0, so there the fallback never applies.
  if (m_bmpBack.isNull() && m_fallback != 0) m_bmpBack = ResBitmap(uint32_t(m_fallback));
  update();
}

void CSetupPageWnd::SetStrips(int bitmap, const std::vector<QRect>& where) {
  const QPixmap strip = ResBitmap(uint32_t(bitmap));
  // Each call replaces all earlier strips; this overload loads the bitmap once and draws it over
  // every rectangle.
  m_strips.clear();
  for (const QRect& r : where) m_strips.push_back({strip, r});
  update();
}

void CSetupPageWnd::SetStrips(const std::vector<std::pair<int, QRect>>& strips) {
  m_strips.clear();
  for (const auto& [bitmap, r] : strips) m_strips.push_back({ResBitmap(uint32_t(bitmap)), r});
  update();
}

void CSetupPageWnd::OnSliderMove(int, int) {}

LRESULT CSetupPageWnd::OnPageMessage(UINT msg, WPARAM w, LPARAM l) {
  // The slider message carries the control id in w and the position in l; every message, this one
  // included, returns 0.
  if (msg == WM_SLIDER_MOVE) OnSliderMove(int(w), int(l));
  return 0;
}

void CSetupPageWnd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The background is stretched over the fixed page size, whatever the widget's own size is.
  DrawSkinBitmap(&p, m_bmpBack, QRect(0, 0, kSetupPageWidth, kSetupPageHeight), true, 0);
  for (const auto& [bmp, r] : m_strips) DrawSkinBitmap(&p, bmp, r, true, 0);
  // Subclass drawing comes last, so it lies over the background and strips.
  PaintOver(p);
}

void CSetupPageWnd::mousePressEvent(QMouseEvent* e) {
  // Any click on the page's own surface first closes the frame's open popups, then goes to the
  // normal Qt handling.
  m_pFrame->ClosePopups();
  QWidget::mousePressEvent(e);
}

}  // namespace vidarc
