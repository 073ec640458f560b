/*
 * Builds the setup frame's Qt windows: the menu column, the three popups and the generic row page,
 * each laying itself out from the widget-free plans and models and passing the operator's choices
 * to the frame. A menu window places its buttons by PlanMenu, lights the pressed one and asks the
 * frame to show the page it opens. Popups share a nine-piece frame and bands drawn behind their
 * rows; the pick list routes its choice through the frame with the page and row that opened it.
 * The row page builds its controls once from its IRowPage's rows, passes each action to the model
 * with the frame's record and then rereads every row.
 */
#include "setup/frame/setupwindows.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>
#include <algorithm>

#include "setup/frame/pages/pagetext.h"
#include "setup/frame/pages/pagewindow.h"
#include "ui/respack.h"
#include "ui/skin.h"
#include "ui/skinbutton.h"
#include "ui/skincheck.h"
#include "ui/skinedit.h"
#include "ui/skinlabel.h"
#include "ui/skinslider.h"

namespace vidarc {

namespace {

// Piece k is read from bitmap 1710 + k into m_bmpFrame[k], in the row-by-row order paintEvent lays
// out.
constexpr uint32_t kPopupFrameFirst = 1710;  // nine pieces, 1710-1718
constexpr uint32_t kBandFirst = 1654;        // left cap, middle, right cap
constexpr uint32_t kLabelBack = 1700;
constexpr uint32_t kPageBack = 1721;
constexpr uint32_t kOnStrip = 2136, kOffStrip = 2137, kAllCheckStrip = 2258;
constexpr uint32_t kCheckClear = 1693, kCheckTicked = 1692, kCheckMask = 1694;
constexpr uint32_t kChannel = 1695, kChannelActive = 1696;
// Row page control ids are a base plus the row index: label 790 + n, value label 806 + n, unit 822
// + n, check box 490 + tickRow, On 550 + n, Off 570 + n, slider 510 + n. The spacing keeps ids
// apart for up to 16 rows, and the popups reuse the label base for their own labels.
constexpr int kLabelFirst = 790, kCheckFirst = 490, kOnFirst = 550, kOffFirst = 570, kSliderFirst = 510;
constexpr int kIdAllCheck = 480, kIdReturnAll = 481, kIdNumberEdit = 530;
constexpr int kIdMinus = 796, kIdPlus = 797;
constexpr COLORREF kHover = 0xE6D200, kNormalText = 0x783C3C;

QRect ToQRect(const PopupRect& r) { return QRect(r.x, r.y, r.width, r.height); }

// Resolves a page text's resource id for FormatPageText, returned as the UTF-8 of the Qt string.
std::string ResLookup(int id) { return ResText(uint32_t(id)).toStdString(); }
QString Shown(const PageText& t) { return QString::fromStdString(FormatPageText(t, ResLookup)); }

void SetUpCaptioned(CSkinTextButton* b, uint32_t strip) {
  b->LoadBitmaps(strip);
  b->SetFont(9, 0, 700, QStringLiteral("Arial Bold"));
}

// A marker label gets a second background bitmap; a label that notifies on click gets kHover as
// its first style colour, others kNormalText.
CSkinLabel* PopupLabel(QWidget* parent, int id, bool notify, bool marker) {
  auto* l = new CSkinLabel(parent, id, notify);
  l->SetBitmap(0, kLabelBack);
  if (marker) l->SetBitmap(1, kLabelBack + 1);
  l->SetStyle(notify ? kHover : kNormalText, kNormalText, 0, marker ? 1 : 0, true, 9, QStringLiteral("Arial Bold"));
  return l;
}

}  // namespace

// ---- Menus ----

CSetupMenuDlg::CSetupMenuDlg(CRemoteSetupDlg* frame, SetupMenu menu)
    : QWidget(frame), m_pFrame(frame), m_menu(menu), m_defs(ButtonsOf(menu)) {
  m_bmpBack = ResBitmap(kMenuBackgroundBitmap);
  // PlanMenu returns one place for each button of ButtonsOf(menu) in the same order, so places[k]
  // belongs to m_defs[k].
  const std::vector<MenuButtonPlace> places = PlanMenu(menu, frame->Facts());
  for (size_t k = 0; k < m_defs.size(); ++k) {
    const MenuButtonDef& d = m_defs[k];
    auto* b = new CSkinTextButton(this, d.id);
    SetUpCaptioned(b, kMenuButtonBitmap);
    b->SetTextColours(kMenuTextColours[0], kMenuTextColours[1], kMenuTextColours[2], kMenuTextColours[3]);
    b->SetText(kMenuButtonIndent, ResText(uint32_t(d.textId)), false);
    const MenuButtonPlace& p = places[k];
    b->setGeometry(p.x, p.y, p.width, p.height);
    b->setVisible(p.visible);
    const int id = d.id;
    // The id is captured by value, so each button reports its own.
    connect(b, &QAbstractButton::clicked, this, [this, id] { OnMenuButton(id); });
    m_buttons.push_back(b);
  }
  setGeometry(kMenuX, kMenuY, kMenuWidth, kMenuHeight);
  // Pressing the first button during construction lights it and calls ShowPage, so the frame must
  // already be able to show pages when it builds a menu, and the menu opens on that button's page.
  OnMenuButton(kMenuFirstButton);
}

// m_buttons[k] was made from m_defs[k], so the index found in one serves the other; an id not in
// the menu gives null.
CSkinTextButton* CSetupMenuDlg::Button(int id) const {
  for (size_t k = 0; k < m_defs.size(); ++k)
    if (m_defs[k].id == id) return m_buttons[k];
  return nullptr;
}

void CSetupMenuDlg::OnMenuButton(int id) {
  CSkinTextButton* pressed = Button(id);
  if (!pressed) return;
  // Every button returns to state 0 before the pressed one lights, so one button at a time is lit.
  for (CSkinTextButton* b : m_buttons) b->SetState(0);
  pressed->SetState(1);
  // Ids are unique within a menu's table, so one page opens for the press.
  for (const MenuButtonDef& d : m_defs)
    if (d.id == id) m_pFrame->ShowPage(d.opens);
}

void CSetupMenuDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawSkinBitmap(&p, m_bmpBack, rect(), true, 0);
}

void CSetupMenuDlg::mousePressEvent(QMouseEvent* e) {
  // A press on the menu's background closes any open popup, then normal handling goes on.
  m_pFrame->ClosePopups();
  QWidget::mousePressEvent(e);
}

// ---- Popups ----

CSetupPopup::CSetupPopup(CRemoteSetupDlg* frame, QWidget* page, int row)
    : QWidget(frame, Qt::Tool | Qt::FramelessWindowHint), m_pFrame(frame), m_pOwner(page), m_nRow(row) {
  // Bands load their left cap, middle and right cap from 1654 on, in the order paintEvent draws
  // them.
  for (size_t k = 0; k < m_bmpFrame.size(); ++k) m_bmpFrame[k] = ResBitmap(kPopupFrameFirst + uint32_t(k));
  for (size_t k = 0; k < m_bmpBand.size(); ++k) m_bmpBand[k] = ResBitmap(kBandFirst + uint32_t(k));
}

void CSetupPopup::Place(const QRect& anchor, const QPoint& click, int width, int height) {
  // With no screen found the popup keeps to a 32768-pixel square from the origin, which in
  // practice leaves it at its centred place.
  QRect screen(0, 0, 1 << 15, 1 << 15);
  // The screen under the anchor's centre wins, then the primary screen.
  if (QScreen* s = QGuiApplication::screenAt(anchor.center()); s)
    screen = s->availableGeometry();
  else if (QScreen* p = QGuiApplication::primaryScreen())
    screen = p->availableGeometry();
  const PopupPoint at = PlacePopup({anchor.x(), anchor.y(), anchor.width(), anchor.height()}, {click.x(), click.y()},
                                   width, height, {screen.x(), screen.y(), screen.width(), screen.height()});
  setGeometry(at.x, at.y, width, height);
  SetWindowOpacity(this, 255);
}

void CSetupPopup::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int w = width(), h = height(), b = kPopupBorder;
  // Corners unscaled; edges and centre stretched.
  const QRect pieces[9] = {{0, 0, b, b},         {b, 0, w - 2 * b, b},         {w - b, 0, b, b},
                           {0, b, b, h - 2 * b}, {b, b, w - 2 * b, h - 2 * b}, {w - b, b, b, h - 2 * b},
                           {0, h - b, b, b},     {b, h - b, w - 2 * b, b},     {w - b, h - b, b, b}};
  // Pieces run row by row from the top left, so k 0, 2, 6 and 8 are the corners; the three middle
  // pieces take whatever size is left.
  for (int k = 0; k < 9; ++k) {
    const bool corner = k == 0 || k == 2 || k == 6 || k == 8;
    DrawSkinBitmap(&p, m_bmpFrame[size_t(k)], pieces[k], !corner, 0);
  }
  // A band is a 5-pixel left cap, a stretched middle of width - 11 and a 6-pixel right cap;
  // QRect::right() is x + width - 1, so the right cap starts at x + width - 6, just where the
  // middle ends.
  for (const QRect& r : m_bands) {
    DrawSkinBitmap(&p, m_bmpBand[0], QRect(r.x(), r.y(), 5, r.height()), false, 0);
    DrawSkinBitmap(&p, m_bmpBand[1], QRect(r.x() + 5, r.y(), r.width() - 11, r.height()), true, 0);
    DrawSkinBitmap(&p, m_bmpBand[2], QRect(r.right() - 5, r.y(), 6, r.height()), false, 0);
  }
}

void CSetupPopup::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
    // Like a click elsewhere: the popup closes (a slider box or number
    // entry delivers its value).
    e->accept();
    m_pFrame->ClosePopups();
    return;
  }
  QWidget::keyPressEvent(e);
}

bool CSetupPopup::event(QEvent* e) {
  // PreTranslateDialogKeys decides before the key becomes a shortcut; accepting the override keeps
  // a swallowed key from firing an application shortcut.
  if (e->type() == QEvent::ShortcutOverride) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (PreTranslateDialogKeys(k) == DialogKey::kSwallow) {
      e->accept();
      return true;
    }
  }
  // Only a close from the window system is refused; a close the program asks for still goes
  // through.
  if (e->type() == QEvent::Close && e->spontaneous()) {
    // Alt+F4 of the window system ends nothing.
    e->ignore();
    return true;
  }
  return QWidget::event(e);
}

// Pick list.

CSetupPickListDlg::CSetupPickListDlg(CRemoteSetupDlg* frame, QWidget* page, int row,
                                     const CRemoteSetupDlg::PickListRequest& req, bool grid)
    : CSetupPopup(frame, page, row), m_layout(PlanPickList(int(req.texts.size()), req.width, grid)) {
  // At most the clamped count of texts is kept, and resize pads with empty strings, so an empty
  // request still lays out one blank row.
  m_texts.assign(req.texts.begin(), req.texts.begin() + std::min<size_t>(req.texts.size(), size_t(m_layout.count)));
  m_texts.resize(size_t(m_layout.count));
  // One label per visible cell is made once; scrolling only changes their texts and visibility.
  const int shown = m_layout.visibleRows * (grid ? kPickListGridColumns : 1);
  for (int i = 0; i < shown; ++i) {
    CSkinLabel* l = PopupLabel(this, kLabelFirst + i, true, false);
    l->setGeometry(ToQRect(PickLabelRect(m_layout, i)));
    // A label reports its visible slot, not the entry; PickEntryAt turns the slot into an entry
    // under the current scroll.
    connect(l, &CSkinLabel::clicked, this, [this, i] { OnLabelClicked(i); });
    m_labels.push_back(l);
  }
  Fill();
  // Placed after the labels are filled, at the request's width and the layout's window height.
  Place(req.anchor, req.click, m_layout.width, m_layout.windowHeight);
}

// Bands are rebuilt only for labels that show a text, so a cell past the last text draws neither
// label nor band.
void CSetupPickListDlg::Fill() {
  m_bands.clear();
  for (int i = 0; i < int(m_labels.size()); ++i) {
    const int entry = PickEntryAt(m_layout, m_nFirstRow, i);
    CSkinLabel* l = m_labels[size_t(i)];
    if (entry < 0) {
      l->hide();
      continue;
    }
    // Each text is cut to kPickListTextMax characters of its string before display.
    l->SetText(QString::fromStdString(m_texts[size_t(entry)].substr(0, kPickListTextMax)));
    l->show();
    m_bands.push_back(ToQRect(PickBandRect(m_layout, i)));
  }
  update();
}

void CSetupPickListDlg::Scroll(int rows) {
  const int first = ClampFirstRow(m_layout, m_nFirstRow + rows);
  // A scroll the clamp stops leaves the labels untouched.
  if (first == m_nFirstRow) return;
  m_nFirstRow = first;
  Fill();
}

void CSetupPickListDlg::wheelEvent(QWheelEvent* e) {
  // One wheel notch is 120 units and moves three rows; turning the wheel away from the user
  // scrolls towards the first rows, and a delta under one notch does nothing.
  const int steps = e->angleDelta().y() / 120;
  if (steps) Scroll(-steps * 3);
  e->accept();
}

void CSetupPickListDlg::OnLabelClicked(int slot) {
  const int entry = PickEntryAt(m_layout, m_nFirstRow, slot);
  if (entry < 0) return;
  // The chosen entry goes to the frame with the page and row that opened the list.
  m_pFrame->RoutePopupList(OwnerPage(), Row(), entry);
  // Closes only while the frame's pick list slot still holds this popup; after RoutePopupList it
  // may hold another popup or none.
  if (m_pFrame->Slot(SetupSlot::kPickList) == this) m_pFrame->ClosePopups();
}

// Slider box.

CSetupSliderDlg::CSetupSliderDlg(CRemoteSetupDlg* frame, QWidget* page, int row,
                                 const CRemoteSetupDlg::ValuePopupRequest& req, bool timeMode)
    : CSetupPopup(frame, page, row),
      m_port(std::make_unique<CMsgPort>([this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); })),
      m_model(timeMode, req.count, req.values) {
  // The port's window handle stands for this widget, so messages sent to it, such as
  // WM_SLIDER_MOVE, reach OnMessage; the destructor detaches it.
  SetWindowHandle(this, m_port->GetSafeHwnd());
  // The layout and the model both clamp time mode rows to 1 to 3, so each model row has its
  // trackbar, value label and caption rects.
  const SliderBoxLayout layout = PlanSliderBox(timeMode, req.count);
  // Caption text ids of the hour, minute and second rows, used in time mode only.
  static constexpr uint32_t kCaptions[3] = {5350, 5351, 5341};
  const int w = req.width;
  for (int i = 0; i < m_model.Rows(); ++i) {
    const int y = kPopupBorder + kPopupRowHeight * i;
    if (timeMode) {
      // A time row has a caption band from x 5 to 71 and a value band from x 73 ending 5 pixels
      // short of the right edge, since 73 + (w - 78) = w - 5.
      m_bands.push_back(QRect(5, y, 67, kPopupRowHeight));
      m_bands.push_back(QRect(73, y, w - 78, kPopupRowHeight));
      CSkinLabel* c = PopupLabel(this, kLabelFirst + i, false, false);
      c->SetText(ResText(kCaptions[i]).trimmed());
      c->setGeometry(ToQRect(layout.caption[i]));
    } else {
      // A single row's band spans the content, 5 pixels in from each side.
      m_bands.push_back(QRect(5, y, w - 10, kPopupRowHeight));
    }
    auto* t = new CSkinSlider(this, kSliderFirst + i);
    t->SetChannelBitmaps(kChannel, kChannelActive, false, 0, 0, 0);
    t->SetMargins(0, 0, 0, 0);
    t->setGeometry(ToQRect(layout.trackbar[i]));
    const SliderRange r = m_model.RangeOf(i);
    // The range is set before the position, so the position lands inside the range shown.
    t->SetRange(r.lo, r.hi, false);
    t->SetPos(m_model.Position(i));
    m_trackbars[size_t(i)] = t;
    // Value labels take ids 793 to 795, after the captions' 790 to 792.
    m_values[size_t(i)] = PopupLabel(this, kLabelFirst + 3 + i, false, false);
    m_values[size_t(i)]->setGeometry(ToQRect(layout.valueLabel[i]));
    // The value label shows the trackbar's position, which is the clamped value and can differ
    // from the stored result.
    Show(i);
  }
  // Only single mode has "-" and "+", both acting on row 0.
  if (!timeMode) {
    CSkinLabel* minus = PopupLabel(this, kIdMinus, true, true);
    minus->SetText(QStringLiteral("-"));
    minus->setGeometry(ToQRect(layout.minus));
    connect(minus, &CSkinLabel::clicked, this, &CSetupSliderDlg::OnMinus);
    CSkinLabel* plus = PopupLabel(this, kIdPlus, true, true);
    plus->SetText(QStringLiteral("+"));
    plus->setGeometry(ToQRect(layout.plus));
    connect(plus, &CSkinLabel::clicked, this, &CSetupSliderDlg::OnPlus);
  }
  Place(req.anchor, req.click, w, layout.windowHeight);
}

// Detaches the port's handle from this widget before the widget goes.
CSetupSliderDlg::~CSetupSliderDlg() { SetWindowHandle(this, kNoWindow); }

LRESULT CSetupSliderDlg::OnMessage(UINT msg, WPARAM w, LPARAM l) {
  // wParam carries the trackbar's id, so less 510 it is the row; lParam is the new position.
  if (msg == WM_SLIDER_MOVE) OnSliderMove(int(w) - kSliderFirst, int(l));
  return 0;
}

void CSetupSliderDlg::Show(int i) {
  m_values[size_t(i)]->SetText(QString::number(m_trackbars[size_t(i)]->GetPos()));
}

void CSetupSliderDlg::OnSliderMove(int i, int position) {
  // A row outside the model, as from another control's id, is ignored.
  if (i < 0 || i >= m_model.Rows()) return;
  m_model.Move(i, position);
  // The trackbar is set back to the model's clamped position, so a position outside the range
  // snaps to its end.
  m_trackbars[size_t(i)]->SetPos(m_model.Position(i));
  Show(i);
}

// Steps act on row 0, the one row single mode has; the trackbar and label then follow the model.
void CSetupSliderDlg::OnMinus() {
  m_model.StepDown();
  m_trackbars[0]->SetPos(m_model.Position(0));
  Show(0);
}

void CSetupSliderDlg::OnPlus() {
  m_model.StepUp();
  m_trackbars[0]->SetPos(m_model.Position(0));
  Show(0);
}

// Number entry.

CSetupNumberDlg::CSetupNumberDlg(CRemoteSetupDlg* frame, QWidget* page, int row,
                                 const CRemoteSetupDlg::PickListRequest& req, int minimum, int maximum)
    : CSetupPopup(frame, page, row),
      m_model(minimum, maximum, req.texts.empty() ? std::string_view() : std::string_view(req.texts[0])) {
  m_pEdit = new CNameEdit(this);
  SetDlgCtrlID(m_pEdit, kIdNumberEdit);
  const PopupRect r = NumberEntryEditRect(req.width);
  m_pEdit->setGeometry(ToQRect(r));
  // The edit opens on the model's accepted value, so a request text that is not a number in range
  // shows the minimum.
  m_pEdit->setText(QString::fromStdString(m_model.Text()));
  // Connected after the first setText, so the opening text is not checked a second time.
  connect(m_pEdit, &QLineEdit::textChanged, this, &CSetupNumberDlg::OnTextChanged);
  Place(req.anchor, req.click, req.width, NumberEntryHeight());
}

void CSetupNumberDlg::OnTextChanged(const QString& text) {
  const std::string keep = m_model.OnTextChanged(text.toStdString());
  const QString shown = QString::fromStdString(keep);
  // setText only when the model changed the text, as it raises textChanged again; that second pass
  // gets the accepted text back unchanged and stops.
  if (shown != text) m_pEdit->setText(shown);
}

// ---- Pages ----

CSetupRowPageDlg::CSetupRowPageDlg(CRemoteSetupDlg* frame, std::unique_ptr<IRowPage> model)
    : QWidget(frame),
      m_pFrame(frame),
      m_model(std::move(model)),
      m_port(std::make_unique<CMsgPort>([this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); })) {
  // As in the slider box, the port's handle stands for this page, so its sliders' WM_SLIDER_MOVE
  // reaches OnMessage.
  SetWindowHandle(this, m_port->GetSafeHwnd());
  // A background id without a bitmap falls back to kPageBack.
  m_bmpBack = ResBitmap(uint32_t(m_model->Background()));
  if (m_bmpBack.isNull()) m_bmpBack = ResBitmap(kPageBack);
  // Controls are made once from this first Describe; Refresh only updates their values, so the
  // model has to keep the same rows and kinds on every call.
  m_lines = m_model->Describe(*frame->m_pRecord);
  for (size_t i = 0; i < m_lines.size(); ++i) {
    const RowLine& line = m_lines[i];
    const int n = int(i);
    RowControls c;
    // Only rows with a tick row get a check box, at x 6, two pixels above the label.
    if (line.tickRow >= 0) {
      c.check = new CSkinCheckBox(this, kCheckFirst + line.tickRow);
      c.check->SetBitmaps(kCheckClear, kCheckTicked, kCheckClear, kCheckClear, kCheckClear, kCheckMask, 0, 0, 0);
      c.check->move(6, line.y - 2);
      // The click reads the box's new state from the widget and hands it to the model, which
      // decides the ticks Refresh then shows.
      connect(c.check, &QAbstractButton::clicked, this,
              [this, n] { OnTick(n, m_rows[size_t(n)].check->GetCheck() != 0); });
    }
    c.label = new CSkinLabel(this, kLabelFirst + n);
    c.label->SetStyle(0x785A5A, 0x785A5A, 0, 0, true, 9, QStringLiteral("Arial Bold"));
    c.label->SetText(Shown(line.label));
    c.label->setGeometry(line.labelX, line.y, line.labelWidth, 14);
    // A unit label is made only for a non-empty format; it is not kept in RowControls, so Refresh
    // never changes it and a row that is not held leaves it shown.
    if (!line.unit.format.empty()) {
      CSkinLabel* unit = new CSkinLabel(this, kLabelFirst + 32 + n);
      unit->SetStyle(0x785A5A, 0x785A5A, 0, 0, true, 9, QStringLiteral("Arial Bold"));
      unit->SetText(Shown(line.unit));
      unit->setGeometry(line.unitX, line.y - 1, 40, 14);
    }
    switch (line.kind) {
      case RowKind::kOnOff: {
        c.on = new CSkinTextButton(this, kOnFirst + n);
        c.off = new CSkinTextButton(this, kOffFirst + n);
        SetUpCaptioned(c.on, kOnStrip);
        SetUpCaptioned(c.off, kOffStrip);
        c.on->SetText(38, ResText(uint32_t(kTextOn)), false);
        c.off->SetText(38, ResText(uint32_t(kTextOff)), false);
        // On stands at onX and Off 101 pixels right, both 100 wide, leaving one pixel between
        // them.
        c.on->setGeometry(line.onX, line.y - 3, 100, 17);
        c.off->setGeometry(line.onX + 101, line.y - 3, 100, 17);
        connect(c.on, &QAbstractButton::clicked, this, [this, n] { OnOnOff(n, true); });
        connect(c.off, &QAbstractButton::clicked, this, [this, n] { OnOnOff(n, false); });
        break;
      }
      // List, number and slider box rows share the clickable value label; OnValueClicked picks the
      // popup by the row's kind.
      case RowKind::kList:
        c.value = PopupLabel(this, kLabelFirst + 16 + n, true, true);
        c.value->setGeometry(line.valueX, line.y - 1, line.valueWidth, 14);
        connect(c.value, &CSkinLabel::clicked, this, [this, n] { OnValueClicked(n); });
        break;
      case RowKind::kNumber:
      case RowKind::kSliderBox:
        c.value = PopupLabel(this, kLabelFirst + 16 + n, true, true);
        c.value->setGeometry(line.valueX, line.y - 1, line.valueWidth, 14);
        connect(c.value, &CSkinLabel::clicked, this, [this, n] { OnValueClicked(n); });
        break;
      // The trackbar is 10 pixels narrower than valueWidth and its value label follows at valueX +
      // valueWidth; its moves arrive as WM_SLIDER_MOVE in OnMessage, not as a signal.
      case RowKind::kSlider:
        c.slider = new CSkinSlider(this, kSliderFirst + n);
        c.slider->SetChannelBitmaps(kChannel, kChannelActive, false, 0, 0, 0);
        c.slider->setGeometry(line.valueX, line.y + 2, line.valueWidth - 10, 9);
        c.slider->SetRange(line.lo, line.hi, false);
        c.value = PopupLabel(this, kLabelFirst + 16 + n, false, false);
        c.value->setGeometry(line.valueX + line.valueWidth, line.y - 1, 40, 14);
        break;
    }
    // A row whose field is absent from the record gets ShowHeld(false) on each of its controls,
    // null ones included, and Held then turns away its clicks.
    if (line.field && !frame->m_pRecord->Present(line.field->field, line.field->index))
      for (QWidget* w : std::initializer_list<QWidget*>{c.check, c.label, c.on, c.off, c.value, c.slider})
        ShowHeld(w, false);
    m_rows.push_back(c);
  }
  // All Check and Return All exist only on pages with ticks, side by side at y 396.
  if (m_model->HasTicks()) {
    m_pAllCheck = new CSkinTextButton(this, kIdAllCheck);
    m_pReturnAll = new CSkinTextButton(this, kIdReturnAll);
    for (CSkinTextButton* b : {m_pAllCheck, m_pReturnAll}) {
      SetUpCaptioned(b, kAllCheckStrip);
      b->SetTextColours(0xFFFFFF, 0xF1EB62, 0xF1EB62, 0xBEB9B3);
    }
    m_pAllCheck->SetText(0, ResText(uint32_t(kTextAllCheck)), true);
    m_pReturnAll->SetText(0, ResText(uint32_t(kTextReturnAll)), true);
    m_pAllCheck->setGeometry(2, 396, 97, 22);
    m_pReturnAll->setGeometry(103, 396, 97, 22);
    connect(m_pAllCheck, &QAbstractButton::clicked, this, &CSetupRowPageDlg::OnAllCheck);
    connect(m_pReturnAll, &QAbstractButton::clicked, this, &CSetupRowPageDlg::OnReturnAll);
  }
  // Fills the states, ticks and values the constructor left unset.
  Refresh();
}

CSetupRowPageDlg::~CSetupRowPageDlg() { SetWindowHandle(this, kNoWindow); }

// Rereads all rows after any change, so an action that changed several fields shows on every row
// it touched.
void CSetupRowPageDlg::Refresh() {
  m_lines = m_model->Describe(*m_pFrame->m_pRecord);
  // Rows pair by index with the controls built at construction; rows beyond either count are
  // skipped.
  for (size_t i = 0; i < m_lines.size() && i < m_rows.size(); ++i) {
    const RowLine& line = m_lines[i];
    RowControls& c = m_rows[i];
    // Ticked is asked only for rows that have a check box.
    if (c.check) c.check->SetCheck(m_model->Ticked(line.tickRow) ? 1 : 0);
    if (c.on) c.on->SetState(line.looks.on);
    if (c.off) c.off->SetState(line.looks.off);
    if (line.kind == RowKind::kList && c.value) c.value->SetText(Shown(line.value.text));
    // Number and slider box rows show the bare position, without a unit.
    if ((line.kind == RowKind::kNumber || line.kind == RowKind::kSliderBox) && c.value)
      c.value->SetText(QString::number(line.position));
    if (c.slider) {
      c.slider->SetPos(line.position);
      if (c.value) c.value->SetText(QString::number(line.position));
    }
  }
}

// A line outside the rows is refused, a row without a field is always held, and otherwise its
// field must be present in the current record.
bool CSetupRowPageDlg::Held(int line) const {
  if (line < 0 || size_t(line) >= m_lines.size()) return false;
  const std::optional<FieldRef>& f = m_lines[size_t(line)].field;
  return !f || m_pFrame->m_pRecord->Present(f->field, f->index);
}

void CSetupRowPageDlg::OnOnOff(int line, bool on) {
  if (!Held(line)) return;
  // The model's PageChange answer is not used here; Refresh redraws every row instead.
  m_model->OnOnOff(*m_pFrame->m_pRecord, line, on);
  Refresh();
}

void CSetupRowPageDlg::OnValueClicked(int line) {
  if (!Held(line)) return;
  CSkinLabel* label = m_rows[size_t(line)].value;
  // The anchor is the value label's rectangle on the screen and the click point is the label's
  // m_ptClick, the two PlacePopup centres on.
  const QRect anchor(label->mapToGlobal(QPoint(0, 0)), label->size());
  const RowLine& l = m_lines[size_t(line)];
  if (l.kind == RowKind::kNumber) {
    CRemoteSetupDlg::PickListRequest req;
    // The number entry opens on the row's position as text, bounded by the row's lo and hi.
    req.texts.push_back(std::to_string(l.position));
    req.anchor = anchor;
    req.click = label->m_ptClick;
    req.width = 100;
    m_pFrame->OpenNumberEntry(this, line, req, l.lo, l.hi);
    return;
  }
  if (l.kind == RowKind::kSliderBox) {
    CRemoteSetupDlg::ValuePopupRequest req;
    // A single-mode slider box of one row; position 30 over 0 to 100 sends values {30, 0, 100}.
    req.count = 1;
    req.values = {l.position, l.lo, l.hi};
    req.anchor = anchor;
    req.click = label->m_ptClick;
    req.width = 358;
    m_pFrame->OpenSlider(this, line, req, false);
    return;
  }
  const ListOffer offer = m_model->Offer(*m_pFrame->m_pRecord, line);
  // A row whose offer has no entries opens nothing.
  if (offer.entries.empty()) return;
  CRemoteSetupDlg::PickListRequest req;
  // Entries are rendered to strings here, so the index chosen in the pick list is an index into
  // offer.entries.
  for (const PageText& t : offer.entries) req.texts.push_back(FormatPageText(t, ResLookup));
  req.anchor = anchor;
  req.click = label->m_ptClick;
  req.width = offer.width;
  m_pFrame->OpenPickList(this, line, req, false);
}

// The popup results do no Held check of their own; their popup was only opened after one.
void CSetupRowPageDlg::OnListChosen(int row, int index) {
  m_model->OnListChosen(*m_pFrame->m_pRecord, row, index);
  Refresh();
}

void CSetupRowPageDlg::OnValueChosen(int row, int value) {
  m_model->OnValueChosen(*m_pFrame->m_pRecord, row, value);
  Refresh();
}

void CSetupRowPageDlg::OnNumberChosen(int row, int first, int second, int third) {
  m_model->OnNumberChosen(*m_pFrame->m_pRecord, row, first, second, third);
  Refresh();
}

// Slider moves come from OnMessage with the line already derived from the slider's id, and no Held
// check is made.
void CSetupRowPageDlg::OnSliderMoved(int line, int position) {
  m_model->OnSlider(*m_pFrame->m_pRecord, line, position);
  Refresh();
}

void CSetupRowPageDlg::OnTick(int line, bool ticked) {
  if (!Held(line)) return;
  // The model's tick is set by the row's tickRow, not by its line index.
  m_model->SetTick(m_lines[size_t(line)].tickRow, ticked);
  Refresh();
}

void CSetupRowPageDlg::OnAllCheck() {
  // All Check and Return All change the ticks only in the model; Refresh then sets every box from
  // Ticked.
  m_model->AllCheck();
  Refresh();
}

void CSetupRowPageDlg::OnReturnAll() {
  m_model->ReturnAll();
  Refresh();
}

LRESULT CSetupRowPageDlg::OnMessage(UINT msg, WPARAM w, LPARAM l) {
  // Row sliders take id 510 + n, so less 510 the id is the row's line index.
  if (msg == WM_SLIDER_MOVE) OnSliderMoved(int(w) - kSliderFirst, int(l));
  return 0;
}

void CSetupRowPageDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The background is drawn over the fixed page size, not the widget's rectangle.
  DrawSkinBitmap(&p, m_bmpBack, QRect(0, 0, kSetupPageWidth, kSetupPageHeight), true, 0);
}

void CSetupRowPageDlg::mousePressEvent(QMouseEvent* e) {
  m_pFrame->ClosePopups();
  QWidget::mousePressEvent(e);
}

// The page of a slot without a row page: it draws the plain page background, and a press closes
// popups.
CSetupPlaceholderDlg::CSetupPlaceholderDlg(CRemoteSetupDlg* frame, SetupSlot)
    : QWidget(frame), m_pFrame(frame), m_bmpBack(ResBitmap(kPageBack)) {}

void CSetupPlaceholderDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawSkinBitmap(&p, m_bmpBack, QRect(0, 0, kSetupPageWidth, kSetupPageHeight), true, 0);
}

void CSetupPlaceholderDlg::mousePressEvent(QMouseEvent* e) {
  m_pFrame->ClosePopups();
  QWidget::mousePressEvent(e);
}

}  // namespace vidarc
