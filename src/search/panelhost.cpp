/*
 * Implements the shared panel base, strip base and the window's panel slot. Panels and strips
 * paint a resource skin, falling back to a plain fill, and close the window's popups on a press in
 * their body before the normal handling runs. The host keeps the shown panel in a QPointer
 * together with the kind it was put with, and retires a replaced panel either by deleting it at
 * once or by hiding it and deferring the deletion. Each popup gets a callback that holds the
 * asking panel in its own QPointer, and the answer is forwarded only while that pointer still
 * equals the host's panel. Opening either popup closes both first.
 */
#include "search/panelhost.h"

#include <QMouseEvent>
#include <QPainter>

#include "search/searchpopups.h"
#include "ui/reshelpers.h"
#include "ui/respack.h"
#include "ui/skin.h"
#include "ui/skinbutton.h"

namespace vidarc {

void PaintBusyText(QPainter& dc, const QRect& area, const QString& text) {
  dc.setFont(MakeOsdFont(11));
  dc.setPen(ColorRef(0xD7D700));
  dc.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, text);
}

namespace {

constexpr int kPanelX = 197, kPanelY = 83, kPanelW = 403, kPanelH = 417;
constexpr uint32_t kStripSkin = 1652, kStripButtons = 2030;

// A popup shown above the panels.
template <class W>
W* ShowOnTop(W* w) {
  w->show();
  w->raise();
  return w;
}

}  // namespace

std::array<CSkinTextButton*, 3> MakeKindButtons(QWidget* panel) {
  static const char* kNames[3] = {"Alarm", "Motion", "Audio"};
  static constexpr uint32_t kTexts[3] = {5130, 5131, 5030};
  std::array<CSkinTextButton*, 3> buttons{};
  for (int i = 0; i < 3; ++i) {
    // Ids run 470, 471, 472, and the buttons sit side by side from x = 2: i = 2 starts at 2 + 266
    // = 268 and ends at 401, inside the 403-pixel panel.
    auto* b = new CSkinTextButton(panel, 470 + i);
    b->LoadBitmaps(kEventKindBitmaps[size_t(i)]);
    b->setGeometry(2 + 133 * i, 0, 133, 24);
    b->SetFont(9, 0, 700, QStringLiteral("Arial Bold"));
    b->SetTextColours(0xFFFFFF, 0x0DB861, 0x0DB861, 0xB2AEAB);
    // A caption missing from the pack (empty text) falls back to the English name in kNames.
    const QString text = ResText(kTexts[i]);
    b->SetText(0, text.isEmpty() ? QString::fromLatin1(kNames[i]) : text, true);
    buttons[size_t(i)] = b;
  }
  return buttons;
}

// ---- Panel base -----------------------------------------------------------------

CSkinPanel::CSkinPanel(QWidget* window, IPanelWindow* popups, int templateId, uint32_t skin)
    : QWidget(window), m_pPopups(popups), m_nTemplate(templateId), m_nSkin(skin) {
  // Every panel gets the same fixed place whatever its subclass.
  setGeometry(kPanelX, kPanelY, kPanelW, kPanelH);
  SetDlgCtrlID(this, templateId);
}

void CSkinPanel::OnListSelected(int, int) {}
void CSkinPanel::OnTimeSelected(int, int, int, int) {}

void CSkinPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QPixmap skin = ResBitmap(m_nSkin);
  // The panel's own skin missing, the plain panel skin is tried, and only when that is missing too
  // is the area filled with a solid colour.
  if (skin.isNull()) skin = ResBitmap(kPanelSkinBitmap);
  if (!skin.isNull())
    DrawSkinBitmap(&p, skin, rect(), true, 0);
  else
    p.fillRect(rect(), ColorRef(0x403830));
  // Runs after the skin is drawn, so a subclass's drawing lands on top of it.
  PaintPanel(p);
}

void CSkinPanel::PaintPanel(QPainter&) {}

void CSkinPanel::mousePressEvent(QMouseEvent* e) {
  m_pPopups->ClosePopups();
  QWidget::mousePressEvent(e);
}

CSkinTextButton* CSkinPanel::MakeTextButton(int id, const QString& text, QRect r, uint32_t bitmaps) {
  auto* b = new CSkinTextButton(this, id);
  b->LoadBitmaps(bitmaps);
  b->setGeometry(r);
  b->SetFont(9, 0, 700, QStringLiteral("Arial Bold"));
  b->SetTextColours(0xFFFFFF, 0xF1EB62, 0xF1EB62, 0xBEB9B3);
  b->SetText(0, text, true);
  return b;
}

QPoint CSkinPanel::Anchor(QRect label) const {
  // The label's bottom-left moved 2 pixels down and mapped into the window: a label with
  // bottom-left (10, 30) gives (10, 32) in the panel, then (207, 115) in the window for a panel at
  // (197, 83).
  return mapTo(parentWidget(), label.bottomLeft() + QPoint(0, 2));
}

// ---- Strip base -----------------------------------------------------------------

CPanelStrip::CPanelStrip(QWidget* window, IPanelWindow* popups, uint32_t fallback)
    : QWidget(window), m_pPopups(popups), m_fallback(fallback) {
  setGeometry(14, 74, 174, 430);
}

CSkinTextButton* CPanelStrip::AddButton(int id) {
  auto* b = new CSkinTextButton(this, id);
  b->LoadBitmaps(kStripButtons);
  b->SetFont(9, 0, 700, QStringLiteral("Arial Bold"));
  b->SetTextColours(0xFBF1D8, 0xF1EB62, 0xF1EB62, 0xFBF1D8);
  // The row is the button's index before it is added, so the n-th AddButton call makes row n, and
  // its click calls Press with that row.
  const int row = int(m_buttons.size());
  QObject::connect(b, &QAbstractButton::clicked, this, [this, row] { Press(row); });
  m_buttons.push_back(b);
  return b;
}

CSkinTextButton* CPanelStrip::Button(int row) const {
  return row >= 0 && row < int(m_buttons.size()) ? m_buttons[size_t(row)] : nullptr;
}

void CPanelStrip::Light(int row) {
  // `row` must be in range; unlike Button, this index is not checked.
  for (CSkinTextButton* b : m_buttons) b->SetState(0);
  m_buttons[size_t(row)]->SetState(1);
}

void CPanelStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPixmap skin = ResBitmap(kStripSkin);
  if (!skin.isNull())
    DrawSkinBitmap(&p, skin, rect(), true, 0);
  else
    p.fillRect(rect(), ColorRef(m_fallback));
}

void CPanelStrip::mousePressEvent(QMouseEvent* e) {
  m_pPopups->ClosePopups();
  QWidget::mousePressEvent(e);
}

// ---- The window's panel slot ------------------------------------------------------

CPanelHost::CPanelHost(QWidget* window, Retire retire) : m_pWindow(window), m_retire(retire) {}

// Popups are created over the window rather than the host, so they are closed here explicitly.
CPanelHost::~CPanelHost() { ClosePopups(); }

void CPanelHost::DestroyExcept(CSkinPanel* keep) {
  ClosePopups();
  // Nothing to retire, or the panel is the one to keep; the popups are closed either way.
  if (!m_pPanel || m_pPanel.data() == keep) return;
  CSkinPanel* p = m_pPanel.data();
  // Cleared before deletion, so Panel() and Shown() report no panel and a late popup answer
  // matches nothing.
  m_pPanel = nullptr;
  if (m_retire == Retire::kNow) {
    delete p;
    return;
  }
  // Hidden now so it vanishes at once; deleteLater waits until control returns to the event loop,
  // so a panel that replaces itself from its own handler is not deleted while that handler still
  // runs.
  p->hide();
  p->deleteLater();
}

void CPanelHost::OpenListPopup(CSkinPanel* panel, const PickListAsk& ask, QPoint at) {
  ClosePopups();
  // If the panel is destroyed before the answer comes, p.data() is null and RouteList drops the
  // answer.
  auto chosen = [this, p = QPointer<CSkinPanel>(panel)](int kind, int index) { RouteList(p.data(), kind, index); };
  m_pListPopup = ShowOnTop(new CRemotePickListDlg(m_pWindow, chosen, ask, at));
}

void CPanelHost::OpenTimePopup(CSkinPanel* panel, const TimePopupAsk& ask, QPoint at) {
  ClosePopups();
  // The slider reports when it closes; a panel gone in the meantime gets
  // nothing.
  auto closed = [this, p = QPointer<CSkinPanel>(panel)](int kind, int h, int m, int s) {
    RouteTime(p.data(), kind, h, m, s);
  };
  m_pTimePopup = ShowOnTop(new CRemoteTimeSliderDlg(m_pWindow, closed, ask, at));
}

void CPanelHost::ClosePopups() {
  // Each QPointer reads null once its popup is gone, and deleting null does nothing, so this also
  // works with no popup open.
  delete m_pListPopup.data();
  delete m_pTimePopup.data();
}

void CPanelHost::RouteList(CSkinPanel* panel, int kind, int index) {
  // Any negative index is dropped, as is an answer for a panel that has since been replaced.
  if (index < 0 || !panel || panel != m_pPanel.data()) return;
  panel->OnListSelected(kind, index);
}

void CPanelHost::RouteTime(CSkinPanel* panel, int kind, int h, int m, int s) {
  if (!panel || panel != m_pPanel.data()) return;
  panel->OnTimeSelected(kind, h, m, s);
}

CRemotePickListDlg* CPanelHost::ListPopup() const { return m_pListPopup.data(); }
CRemoteTimeSliderDlg* CPanelHost::TimePopup() const { return m_pTimePopup.data(); }

}  // namespace vidarc
