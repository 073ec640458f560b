#include "net/ptz/ptzpadwindows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHideEvent>
#include <QMoveEvent>
#include <QPainter>

#include "net/ptzrequests.h"
#include "net/ptzcontrol.h"
#include "ui/respack.h"
#include "ui/skin.h"

namespace vidarc {

namespace {

CSkinButton* MakeButton(QWidget* parent, int id, uint32_t strip, int x, int y, int w, int h) {
  auto* b = new CSkinButton(parent, id);
  b->LoadBitmaps(strip);
  b->setGeometry(x, y, w, h);
  return b;
}

template <size_t N>
CSkinButton* FindButton(const std::array<CSkinButton*, N>& buttons, int id) {
  for (CSkinButton* b : buttons)
    if (b && GetDlgCtrlID(b) == id) return b;
  return nullptr;
}

}  // namespace

// ---- Common ------------------------------------------------------------------

CPtzPadBase::CPtzPadBase(IPtzPadOwner* owner, QWidget* parent, uint8_t alpha)
    : CSkinDialog(parent), m_pOwner(owner), m_byAlpha(alpha) {
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
}

void CPtzPadBase::showEvent(QShowEvent* e) {
  CSkinDialog::showEvent(e);
  ApplyOpacity(m_byAlpha);
}

void CPtzPadBase::moveEvent(QMoveEvent* e) {
  CSkinDialog::moveEvent(e);
  if (m_bSnapping) return;
  const QRect snapped = Snap(QRect(pos(), size()));
  if (snapped.topLeft() == pos()) return;
  m_bSnapping = true;
  move(snapped.topLeft());
  m_bSnapping = false;
}

void CPtzPadBase::CloseSelf() {
  hide();
  PostMessage(GetSafeHwnd(), WM_CLOSE);
}

// ---- The panel ---------------------------------------------------------------

CPtzPanZoomDlg::CPtzPanZoomDlg(IPtzPadOwner* owner, QWidget* parent, uint8_t alpha, int mode)
    : CPtzPadBase(owner, parent, alpha) {
  SetBackgroundId(1730, QRect(0, 0, 147, 171), true);
  setFixedSize(147, 171);
  m_buttons = {MakeButton(this, IDC_PTZ_PAN, 1557, 5, 6, 41, 41),
               MakeButton(this, IDC_PTZ_ZOOM, 1558, 100, 6, 41, 41),
               MakeButton(this, IDC_PTZ_CLOSE, 1559, 119, 143, 22, 22),
               MakeButton(this, IDC_PTZ_UP, 1560, 60, 47, 29, 29),
               MakeButton(this, IDC_PTZ_DOWN, 1562, 60, 124, 29, 29),
               MakeButton(this, IDC_PTZ_LEFT, 1563, 21, 85, 29, 29),
               MakeButton(this, IDC_PTZ_RIGHT, 1561, 98, 85, 29, 29),
               MakeButton(this, IDC_PTZ_PRESET_PAN, 1731, 52, 78, 44, 44),
               MakeButton(this, IDC_PTZ_PRESET_ZOOM, 1732, 52, 78, 44, 44)};
  for (int id : {IDC_PTZ_UP, IDC_PTZ_DOWN, IDC_PTZ_LEFT, IDC_PTZ_RIGHT}) ButtonOf(id)->EnableButton(false);
  // The arrows and preset buttons act on press and release only.
  for (CSkinButton* b : m_buttons) b->SetNotifyWindow(GetSafeHwnd());
  connect(ButtonOf(IDC_PTZ_PAN), &QAbstractButton::clicked, this, [this] { m_pOwner->PtzCommand(kPtzModePan); });
  connect(ButtonOf(IDC_PTZ_ZOOM), &QAbstractButton::clicked, this, [this] { m_pOwner->PtzCommand(kPtzModeZoom); });
  connect(ButtonOf(IDC_PTZ_CLOSE), &QAbstractButton::clicked, this, [this] { m_pOwner->PtzCommand(m_nMode); });
  SetMode(mode);
}

CPtzPanZoomDlg::~CPtzPanZoomDlg() { EndHold(); }

CSkinButton* CPtzPanZoomDlg::ButtonOf(int id) const { return FindButton(m_buttons, id); }

void CPtzPanZoomDlg::SetMode(int mode) {
  mode = mode == kPtzModeZoom ? kPtzModeZoom : kPtzModePan;
  if (mode != m_nMode) EndHold();
  m_nMode = mode;
  ButtonOf(IDC_PTZ_PAN)->SetState(mode == kPtzModePan ? CSkinButton::kSelected : CSkinButton::kNormal);
  ButtonOf(IDC_PTZ_ZOOM)->SetState(mode == kPtzModeZoom ? CSkinButton::kSelected : CSkinButton::kNormal);
  ApplyPresetVisibility();
  update();
}

void CPtzPanZoomDlg::ApplyPresetVisibility() {
  ButtonOf(IDC_PTZ_PRESET_PAN)->ShowButton(m_nMode == kPtzModePan);
  ButtonOf(IDC_PTZ_PRESET_ZOOM)->ShowButton(m_nMode == kPtzModeZoom);
}

void CPtzPanZoomDlg::EnableArrows(bool on) {
  if (!on) EndHold();
  for (int id : {IDC_PTZ_UP, IDC_PTZ_DOWN, IDC_PTZ_LEFT, IDC_PTZ_RIGHT, IDC_PTZ_PRESET_PAN, IDC_PTZ_PRESET_ZOOM})
    ButtonOf(id)->EnableButton(on);
}

void CPtzPanZoomDlg::SetPresetLook(int look) {
  for (int id : {IDC_PTZ_PRESET_PAN, IDC_PTZ_PRESET_ZOOM}) ButtonOf(id)->SetState(look);
}

void CPtzPanZoomDlg::Bring() {
  show();
  raise();
  activateWindow();
  ApplyPresetVisibility();
  update();
}

void CPtzPanZoomDlg::EndHold() {
  const int held = m_nHeld;
  if (held < 0) return;
  m_nHeld = -1;
  SendMessage(m_pOwner->PtzTarget(), WM_PTZ_STEP, 1, held);
}

void CPtzPanZoomDlg::OnSkinPress(CSkinButton* b, bool up) {
  int direction = -1;
  switch (GetDlgCtrlID(b)) {
    case IDC_PTZ_UP: direction = kPtzUp; break;
    case IDC_PTZ_DOWN: direction = kPtzDown; break;
    case IDC_PTZ_LEFT: direction = kPtzLeft; break;
    case IDC_PTZ_RIGHT: direction = kPtzRight; break;
    case IDC_PTZ_PRESET_PAN:
    case IDC_PTZ_PRESET_ZOOM:
      SendMessage(m_pOwner->PtzTarget(), WM_PTZ_STEP, up ? 1 : 0, kPtzPresetButton);
      return;
    default:
      return;
  }
  if (up) {
    if (m_nHeld == direction) EndHold();
    return;
  }
  EndHold();  // a second press never leaves the first hold running
  m_nHeld = direction;
  SendMessage(m_pOwner->PtzTarget(), WM_PTZ_STEP, 0, direction);
}

LRESULT CPtzPanZoomDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SKINBUTTON_PRESS:
      for (CSkinButton* b : m_buttons)
        if (WidgetHandle(b) == wParam) OnSkinPress(b, lParam != 0);
      return 0;
    case WM_PTZ_CHANNEL_STATE:
      EnableArrows(wParam == 1);
      if (lParam == 1) SetPresetLook(kPtzPresetOn);
      return 0;
    default:
      return CPtzPadBase::OnMessage(msg, wParam, lParam);
  }
}

void CPtzPanZoomDlg::hideEvent(QHideEvent* e) {
  EndHold();
  CPtzPadBase::hideEvent(e);
}

void CPtzPanZoomDlg::closeEvent(QCloseEvent* e) {
  EndHold();
  CPtzPadBase::closeEvent(e);
}

void CPtzPanZoomDlg::changeEvent(QEvent* e) {
  // A window that loses the mouse to another ends its hold.
  if (e->type() == QEvent::ActivationChange && !isActiveWindow() && m_nHeld >= 0 &&
      !(QApplication::mouseButtons() & Qt::LeftButton))
    EndHold();
  CPtzPadBase::changeEvent(e);
}

// ---- The keypad --------------------------------------------------------------

CPtzPresetDlg::CPtzPresetDlg(IPtzPadOwner* owner, QWidget* parent, uint8_t alpha) : CPtzPadBase(owner, parent, alpha) {
  SetBackgroundId(1821, QRect(0, 0, 320, 200), true);
  setFixedSize(320, 200);
  m_digitFont = QFont(QStringLiteral("Liberation Sans"));
  m_digitFont.setPixelSize(20);
  m_digitFont.setBold(true);
  m_digitFont.setStyleStrategy(QFont::PreferAntialias);
  struct TextButton {
    int id, textId, x, y;
  };
  const TextButton texts[] = {{IDC_KEY_PRESET, 6196, 6, 25}, {IDC_KEY_LEARN, 5761, 110, 25},
                              {IDC_KEY_DOME, 5831, 215, 26}, {IDC_KEY_CALL, 5762, 58, 60},
                              {IDC_KEY_SET, 6197, 162, 60},  {IDC_KEY_OK, 5541, 210, 170}};
  size_t n = 0;
  for (const TextButton& t : texts) {
    auto* b = new CSkinTextButton(this, t.id);
    b->LoadBitmaps(2232);
    b->setGeometry(t.x, t.y, 100, 26);
    b->SetFont(9, 0, 700, QStringLiteral("Arial Bold"));
    b->SetTextColours(0xFFFFFF, 0xF1EB62, 0xF1EB62, 0xBEB9B3);
    b->SetText(0, ResText(uint32_t(t.textId)), true);
    m_buttons[n++] = b;
  }
  m_buttons[n++] = MakeButton(this, IDC_KEY_CLOSE, 1822, 296, 2, 22, 22);
  const int xs[5] = {75, 110, 145, 180, 215};
  for (int d = 0; d <= 9; ++d) {
    // 0-4 on the first row, 5-9 on the second.
    const int id = d == 0 ? IDC_KEY_DIGIT1 + 9 : IDC_KEY_DIGIT1 + d - 1;
    m_buttons[n++] = MakeButton(this, id, uint32_t(d == 0 ? 1839 : 1830 + d - 1), xs[d % 5], d < 5 ? 95 : 124, 30, 26);
  }
  m_buttons[n++] = MakeButton(this, IDC_KEY_TOUR, 1840, 250, 124, 30, 26);
  for (CSkinButton* b : m_buttons) {
    const int id = GetDlgCtrlID(b);
    connect(b, &QAbstractButton::clicked, this, [this, id] {
      switch (id) {
        case IDC_KEY_PRESET: Press(PtzKey::kPreset); break;
        case IDC_KEY_LEARN: Press(PtzKey::kLearn); break;
        case IDC_KEY_DOME: Press(PtzKey::kDome); break;
        case IDC_KEY_SET: Press(PtzKey::kSet); break;
        case IDC_KEY_CALL: Press(PtzKey::kCall); break;
        case IDC_KEY_OK: Press(PtzKey::kOk); break;
        case IDC_KEY_TOUR: Press(PtzKey::kTour); break;
        case IDC_KEY_CLOSE: CloseSelf(); break;
        default:
          if (id >= IDC_KEY_DIGIT1 && id <= IDC_KEY_DIGIT1 + 9) Press(PtzKey::kDigit, (id - IDC_KEY_DIGIT1 + 1) % 10);
          break;
      }
    });
  }
  ApplyLook();
}

CSkinButton* CPtzPresetDlg::ButtonOf(int id) const { return FindButton(m_buttons, id); }

void CPtzPresetDlg::SetValue(int) {
  m_state.learn = false;
  ApplyLook();
  show();
  raise();
  activateWindow();
  update();
}

void CPtzPresetDlg::Press(PtzKey key, int digit) {
  CPtzControl* ptz = m_pOwner->PtzControl();
  const PtzKeyResult r = PressPtzKey(m_state, key, digit, ptz && m_pOwner->HasPresetRight());
  if (!r.handled) return;
  if (r.send && ptz) {
    if (r.startsLearning) ptz->StartLearningRun(r.number);
    SendMessage(m_pOwner->PtzTarget(), WM_PTZ_PRESET, WPARAM(r.modeCode), LPARAM(r.number));
  }
  if (r.dome && ptz) ptz->SendPtzCommand(kPtzDomeMenuAccess);
  if (r.close) CloseSelf();
  if (r.dome && (ptz = m_pOwner->PtzControl()) != nullptr) {
    if (IPtzPanel* panel = PadFromHandle<IPtzPanel>(ptz->PtzPanel())) {
      panel->SetDomeMenu(true);
      ptz->ShowPtzMenuPanel();
    }
  }
  if (r.close) return;
  ApplyLook();
  update();
}

void CPtzPresetDlg::ApplyLook() {
  const PtzKeypadLook l = LookOf(m_state);
  auto set = [this](int id, bool selected) {
    if (CSkinButton* b = ButtonOf(id)) b->SetState(selected ? CSkinButton::kSelected : CSkinButton::kNormal);
  };
  set(IDC_KEY_PRESET, l.presetSelected);
  set(IDC_KEY_LEARN, l.learnSelected);
  set(IDC_KEY_SET, l.setSelected);
  set(IDC_KEY_CALL, l.callSelected);
  set(IDC_KEY_TOUR, l.tourSelected);
  ButtonOf(IDC_KEY_DIGIT1 + 9)->ShowButton(l.zeroShown);
  ButtonOf(IDC_KEY_TOUR)->ShowButton(l.tourShown);
}

void CPtzPresetDlg::OnEraseBkgnd(QPainter& dc) {
  CPtzPadBase::OnEraseBkgnd(dc);
  if (m_state.number <= 0) return;
  dc.setFont(m_digitFont);
  dc.setPen(ColorRef(0x505050));
  dc.drawText(QRect(110, 173, 50, 20), Qt::AlignCenter | Qt::TextSingleLine, QString::number(m_state.number));
}

// ---- The dome menu pad -------------------------------------------------------

CDomeMenuDlg::CDomeMenuDlg(IPtzPadOwner* owner, QWidget* parent, uint8_t alpha) : CPtzPadBase(owner, parent, alpha) {
  SetBackgroundId(1737, QRect(0, 0, 54, 171), true);
  setFixedSize(54, 171);
  m_buttons = {MakeButton(this, IDC_DOME_SEL, 1739, 9, 34, 39, 39), MakeButton(this, IDC_DOME_PREV, 1740, 9, 78, 39, 39),
               MakeButton(this, IDC_DOME_CLOSE, 1741, 9, 122, 39, 39)};
  connect(m_buttons[0], &QAbstractButton::clicked, this, [this] { Send(kPtzMenuEnter); });
  connect(m_buttons[1], &QAbstractButton::clicked, this, [this] { Send(kPtzMenuEscape); });
  connect(m_buttons[2], &QAbstractButton::clicked, this, [this] {
    Send(kPtzDomeMenuLeave);
    if (CPtzControl* ptz = m_pOwner->PtzControl())
      if (IPtzPanel* panel = PadFromHandle<IPtzPanel>(ptz->PtzPanel())) panel->SetDomeMenu(false);
    CloseSelf();
  });
}

CSkinButton* CDomeMenuDlg::ButtonOf(int id) const { return FindButton(m_buttons, id); }

void CDomeMenuDlg::Send(int subCommand) {
  if (CPtzControl* ptz = m_pOwner->PtzControl()) ptz->SendPtzCommand(subCommand);
}

}  // namespace vidarc
