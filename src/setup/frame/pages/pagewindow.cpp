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
constexpr uint32_t kChannel = 1695, kChannelActive = 1696;
constexpr uint32_t kOnStrip = 2136, kOffStrip = 2137;
const QString kFace = QStringLiteral("Arial Bold");

}  // namespace

CSetupPageWnd::CSetupPageWnd(CRemoteSetupDlg* frame, int background)
    : QWidget(frame),
      m_pFrame(frame),
      m_port(std::make_unique<CMsgPort>([this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); })) {
  SetWindowHandle(this, m_port->GetSafeHwnd());
  SetBackground(background);
}

CSetupPageWnd::~CSetupPageWnd() { SetWindowHandle(this, kNoWindow); }

QString CSetupPageWnd::ResString(int id) { return ResText(uint32_t(id)); }

QString CSetupPageWnd::Shown(const PageText& text) {
  return QString::fromStdString(
      FormatPageText(text, [](int id) { return ResText(uint32_t(id)).toStdString(); }));
}

CSkinLabel* CSetupPageWnd::Caption(int id, const QString& text, const QRect& at) {
  auto* l = new CSkinLabel(this, id);
  l->SetStyle(kPageCaptionColour, kPageCaptionColour, 0, 0, true, 9, kFace);
  l->SetText(text);
  l->setGeometry(at);
  return l;
}

CSkinLabel* CSetupPageWnd::Value(int id, const QRect& at, bool opens) {
  auto* l = new CSkinLabel(this, id, opens);
  l->SetBitmap(0, kLabelBack);
  if (opens) l->SetBitmap(1, kLabelBack + 1);
  l->SetStyle(opens ? kPageHoverColour : kPageValueColour, kPageValueColour, 0, opens ? 1 : 0, true, 9, kFace);
  l->setGeometry(at);
  return l;
}

CSkinCheckBox* CSetupPageWnd::Check(int id, int x, int y) {
  auto* c = new CSkinCheckBox(this, id);
  c->SetBitmaps(kCheckClear, kCheckTicked, kCheckClear, kCheckClear, kCheckClear, kCheckMask, 0, 0, 0);
  c->setGeometry(x, y, 15, 15);
  return c;
}

CSkinTextButton* CSetupPageWnd::OnOff(int id, bool on, int text, const QRect& at) {
  auto* b = new CSkinTextButton(this, id);
  b->LoadBitmaps(on ? kOnStrip : kOffStrip);
  b->SetFont(9, 0, 700, kFace);
  b->SetText(38, ResString(text), false);
  b->setGeometry(at);
  return b;
}

CSkinTextButton* CSetupPageWnd::Bottom(int id, int text, const QRect& at, int bitmap) {
  auto* b = new CSkinTextButton(this, id);
  b->LoadBitmaps(uint32_t(bitmap));
  b->SetFont(9, 0, 700, kFace);
  b->SetTextColours(0xFFFFFF, 0xF1EB62, 0xF1EB62, 0xBEB9B3);
  b->SetText(0, ResString(text), true);
  b->setGeometry(at);
  return b;
}

CSkinTextButton* CSetupPageWnd::TabButton(int id, const QString& text, int bitmap, const QRect& at) {
  auto* b = new CSkinTextButton(this, id);
  b->LoadBitmaps(uint32_t(bitmap));
  b->SetFont(9, 0, 700, kFace);
  b->SetTextColours(0xFFFFFF, 0x0DB861, 0x0DB861, 0xB2AEAB);
  b->SetText(0, text, true);
  b->setGeometry(at);
  return b;
}

CSkinSlider* CSetupPageWnd::Slider(int id, const QRect& at, int lo, int hi) {
  auto* s = new CSkinSlider(this, id);
  s->SetChannelBitmaps(kChannel, kChannelActive, false, 0, 0, 0);
  s->SetMargins(0, 0, 0, 0);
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

void CSetupPageWnd::OpenList(CSkinLabel* label, const ListOffer& offer) {
  if (!label || offer.entries.empty()) return;
  CRemoteSetupDlg::PickListRequest req;
  for (const PageText& t : offer.entries) req.texts.push_back(Shown(t).toStdString());
  req.anchor = QRect(label->mapToGlobal(QPoint(0, 0)), label->size());
  req.click = label->m_ptClick;
  req.width = offer.width;
  m_pFrame->OpenPickList(this, offer.row, req, offer.grid);
}

void CSetupPageWnd::SetBackground(int bitmap) {
  m_bmpBack = ResBitmap(uint32_t(bitmap));
  update();
}

void CSetupPageWnd::SetStrips(int bitmap, const std::vector<QRect>& where) {
  m_bmpStrip = ResBitmap(uint32_t(bitmap));
  m_strips = where;
  update();
}

void CSetupPageWnd::OnSliderMove(int, int) {}

LRESULT CSetupPageWnd::OnMessage(UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_SLIDER_MOVE) OnSliderMove(int(w), int(l));
  return 0;
}

void CSetupPageWnd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawSkinBitmap(&p, m_bmpBack, QRect(0, 0, kSetupPageWidth, kSetupPageHeight), true, 0);
  for (const QRect& r : m_strips) DrawSkinBitmap(&p, m_bmpStrip, r, true, 0);
}

void CSetupPageWnd::mousePressEvent(QMouseEvent* e) {
  m_pFrame->ClosePopups();
  QWidget::mousePressEvent(e);
}

}  // namespace vidarc
