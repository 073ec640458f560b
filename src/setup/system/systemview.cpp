#include "setup/system/systemview.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/respack.h"
#include "ui/skin.h"
#include "ui/skinbutton.h"
#include "ui/skincheck.h"
#include "ui/skinlabel.h"
#include "ui/skinslider.h"

namespace vidarc {

namespace {

constexpr uint32_t kLabelBack = 1700;
constexpr COLORREF kHover = 0xE6D200, kValueText = 0x783C3C;
constexpr uint32_t kCheckClear = 1693, kCheckTicked = 1692, kCheckMask = 1694;

}  // namespace

CSystemPageDlg::CSystemPageDlg(CRemoteSetupDlg* frame, int background)
    : QWidget(frame),
      m_pFrame(frame),
      m_recorder(SystemRecorderOf(frame)),
      m_port(std::make_unique<CMsgPort>([this](UINT m, WPARAM w, LPARAM l) { return OnPageMessage(m, w, l); })) {
  m_port->SetOwnerObject(this);
  SetWindowHandle(this, m_port->GetSafeHwnd());
  SetBackground(background);
}

CSystemPageDlg::~CSystemPageDlg() { SetWindowHandle(this, kNoWindow); }

QWidget* CSystemPageDlg::Control(int id) const {
  for (QObject* o : children())
    if (auto* w = qobject_cast<QWidget*>(o); w && GetDlgCtrlID(w) == id) return w;
  return nullptr;
}

QString CSystemPageDlg::Shown(const PageText& t) const {
  return QString::fromStdString(FormatPageText(t, [](int id) { return ResText(uint32_t(id)).toStdString(); }));
}

CSkinLabel* CSystemPageDlg::Caption(int id, QRect place, const PageText& text) {
  auto* l = new CSkinLabel(this, id);
  l->SetStyle(kPageCaptionColour, kPageCaptionColour, 0, 0, true, 9, QStringLiteral("Arial Bold"));
  l->setGeometry(place);
  if (!text.format.empty()) l->SetText(Shown(text));
  return l;
}

CSkinLabel* CSystemPageDlg::Value(int id, QRect place, bool marker, bool clickable) {
  auto* l = new CSkinLabel(this, id, clickable);
  l->SetBitmap(0, kLabelBack);
  if (marker) l->SetBitmap(1, kLabelBack + 1);
  l->SetStyle(clickable ? kHover : kValueText, kValueText, 0, marker ? 1 : 0, true, 9, QStringLiteral("Arial Bold"));
  l->setGeometry(place);
  return l;
}

CSkinTextButton* CSystemPageDlg::TextButton(int id, uint32_t strip, QRect place, const PageText& text, int indent,
                                            bool centre, const ButtonColours& colours) {
  auto* b = new CSkinTextButton(this, id);
  b->LoadBitmaps(strip);
  b->SetFont(9, 0, 700, QStringLiteral("Arial Bold"));
  b->SetTextColours(colours.c[0], colours.c[1], colours.c[2], colours.c[3]);
  b->SetText(indent, Shown(text), centre);
  b->setGeometry(place);
  return b;
}

CSkinSlider* CSystemPageDlg::Slider(int id, QRect place, int lo, int hi, uint32_t channel, uint32_t active) {
  auto* s = new CSkinSlider(this, id);
  s->SetChannelBitmaps(channel, active, false, 0, 0, 0);
  s->SetMargins(0, 0, 0, 0);
  s->SetRange(lo, hi, false);
  s->setGeometry(place);
  return s;
}

CSkinCheckBox* CSystemPageDlg::Check(int id, int x, int y) {
  auto* c = new CSkinCheckBox(this, id);
  c->SetBitmaps(kCheckClear, kCheckTicked, kCheckClear, kCheckClear, kCheckClear, kCheckMask, 0, 0, 0);
  c->move(x, y);
  return c;
}

void CSystemPageDlg::OpenList(QWidget* anchor, const ListOffer& offer) {
  if (!anchor || offer.entries.empty()) return;
  CRemoteSetupDlg::PickListRequest req;
  for (const PageText& t : offer.entries) req.texts.push_back(Shown(t).toStdString());
  req.anchor = QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
  if (auto* l = qobject_cast<CSkinLabel*>(anchor)) req.click = l->m_ptClick;
  req.width = offer.width;
  m_pFrame->OpenPickList(this, offer.row, req, offer.grid);
}

void CSystemPageDlg::OpenNumber(QWidget* anchor, const NumberOffer& offer) {
  if (!anchor) return;
  CRemoteSetupDlg::PickListRequest req;
  req.texts.push_back(offer.text);
  req.anchor = QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
  req.click = QPoint(anchor->width() / 2, anchor->height() / 2);
  if (auto* l = qobject_cast<CSkinLabel*>(anchor)) req.click = l->m_ptClick;
  req.width = offer.width;
  m_pFrame->OpenNumberEntry(this, offer.row, req, offer.minimum, offer.maximum);
}

void CSystemPageDlg::SetBackground(int bitmap) {
  m_bmpBack = ResBitmap(uint32_t(bitmap));
  if (m_bmpBack.isNull()) m_bmpBack = ResBitmap(uint32_t(kRowsPageBackground));
  update();
}

void CSystemPageDlg::SetStrips(std::vector<RowStrip> strips) {
  m_strips.clear();
  for (const RowStrip& s : strips)
    m_strips.push_back({ResBitmap(uint32_t(s.bitmap)), QRect(QPoint(s.left, s.top), QPoint(s.right - 1, s.bottom - 1))});
  update();
}

LRESULT CSystemPageDlg::OnPageMessage(UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_SLIDER_MOVE) OnSliderMove(int(w), int(l));
  return 0;
}

void CSystemPageDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawSkinBitmap(&p, m_bmpBack, QRect(0, 0, kSetupPageWidth, kSetupPageHeight), true, 0);
  for (const auto& [bmp, r] : m_strips) DrawSkinBitmap(&p, bmp, r, true, 0);
  PaintOver(p);
}

void CSystemPageDlg::mousePressEvent(QMouseEvent* e) {
  m_pFrame->ClosePopups();
  QWidget::mousePressEvent(e);
}

}  // namespace vidarc
