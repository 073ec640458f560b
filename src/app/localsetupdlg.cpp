/*
 * Builds the skinned setup frame, its side menu and the pick-list popup, and routes control
 * between them. The frame creates the menu when it starts. Each menu click calls one of the
 * frame's Show*Page methods, which destroys every other page and the pick list before it shows or
 * creates its own page. A page asks the frame to open the pick list, and a click on one of the
 * list's labels goes back through RoutePopupList to the Global page before the list closes. Every
 * window is held in a QPointer slot, so a slot reads empty once its window is deleted.
 */
#include "app/localsetupdlg.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/localsetuppages.h"
#include "ui/reshelpers.h"
#include "ui/respack.h"
#include "ui/skin.h"
#include "util/text.h"

namespace vidarc {

namespace {

// Resource ids for bitmaps and texts, passed to ResBitmap, LoadBitmaps and ResText.
constexpr uint32_t kFrameBack = 1650;
constexpr uint32_t kSetStrip = 2150;
constexpr uint32_t kOkCancelStrip = 2260;
constexpr uint32_t kCloseStrip = 1651;
constexpr uint32_t kMenuStrip = 2030;
constexpr uint32_t kPickFrameFirst = 1710;  // nine pieces, 1710-1718
constexpr uint32_t kPickRowFirst = 1654;    // left cap, middle, right cap
constexpr uint32_t kLabelBack = 1700;
constexpr uint32_t kTextOK = 5541;
constexpr uint32_t kTextCancel = 5542;
// Menu captions: Global, Opacity, Audio buffer, Camera Name, Deinterlace.
constexpr uint32_t kMenuTexts[5] = {5680, 5750, 5751, 5452, 5832};
// Index of the Audio buffer button among the five menu buttons; the menu both disables it and
// ignores clicks on it while video is shown.
constexpr int kMenuAudio = 2;

// One size serves as the background rectangle, the drag rectangle and the size given to
// SizeAndCentre.
constexpr int kFrameW = 618, kFrameH = 546;

// EdgeRect keeps its right and bottom edges outside the rectangle, so the width is right minus
// left: {5, 10, 15, 31} becomes QRect(5, 10, 10, 21).
QRect ToQRect(const EdgeRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// A window that goes: out of sight at once, deleted once the event that
// asked for it is over (it may be the window's own).
template <class T>
void DestroySlot(QPointer<T>& slot) {
  // The slot is emptied before hide() runs, so any code that runs during the hide, or before the
  // deferred delete, already sees no open window.
  if (T* w = slot.data()) {
    slot = nullptr;
    w->hide();
    w->deleteLater();
  }
}

// Shared look for the frame's OK and Cancel buttons and for the menu buttons. Only the normal and
// disabled text colours differ between callers; the two middle colours are the same for all of
// them.
void SetUpCaptionedButton(CSkinTextButton& b, uint32_t strip, COLORREF normal, COLORREF disabled) {
  b.LoadBitmaps(strip);
  b.SetFont(9, 0, 700, QStringLiteral("Arial Bold"));
  b.SetTextColours(normal, 0xF1EB62, 0xF1EB62, disabled);
}

}  // namespace

// ---- Frame ----

CLocalSetupDlg::CLocalSetupDlg(QWidget* parent, ILocalSetupHost* host, LocalSettings* copy, uint8_t byAlpha)
    : CSkinDialog(parent),
      m_btnSet(this, IDC_LSETUP_SET),
      m_btnOK(this, IDOK),
      m_btnCancel(this, IDCANCEL),
      m_btnClose(this, IDC_LSETUP_CLOSE),
      m_pHost(host),
      m_pCopy(copy),
      m_byAlpha(byAlpha) {
  // Without tracking, mouseMoveEvent only arrives while a button is held. With it, moving the
  // pointer over the bare background also closes the pick list.
  setMouseTracking(true);
  connect(&m_btnSet, &QAbstractButton::clicked, this, &CLocalSetupDlg::ShowMenu);
  connect(&m_btnOK, &QAbstractButton::clicked, this, [this] { done(IDOK); });
  connect(&m_btnCancel, &QAbstractButton::clicked, this, [this] { done(IDCANCEL); });
  // Close ends the frame the same way as Cancel.
  connect(&m_btnClose, &QAbstractButton::clicked, this, [this] { done(IDCANCEL); });
}

CLocalSetupDlg::~CLocalSetupDlg() {
  // The pages and the pick list are children; they go with the frame.
  ClosePickList();
}

// OnInitDialog is guarded, so a test that already called it does not build the frame twice. Any
// exec result other than IDOK is reported as IDCANCEL.
int CLocalSetupDlg::DoModal() {
  OnInitDialog();
  return exec() == IDOK ? IDOK : IDCANCEL;
}

void CLocalSetupDlg::OnInitDialog() {
  // Building twice would add the menu and set up the buttons again, so only the first call does
  // the work.
  if (m_bStarted) return;
  m_bStarted = true;
  SetBackground(ResBitmap(kFrameBack), QRect(0, 0, kFrameW, kFrameH), true);
  SetDragRect(QRect(0, 0, kFrameW, kFrameH));
  m_btnSet.LoadBitmaps(kSetStrip);
  m_btnSet.setGeometry(22, 1, 71, 65);
  SetUpCaptionedButton(m_btnOK, kOkCancelStrip, 0xFFFFFF, 0xBEB9B3);
  SetUpCaptionedButton(m_btnCancel, kOkCancelStrip, 0xFFFFFF, 0xBEB9B3);
  m_btnOK.SetText(0, ResText(kTextOK), true);
  m_btnCancel.SetText(0, ResText(kTextCancel), true);
  m_btnOK.setGeometry(400, 516, 97, 22);
  m_btnCancel.setGeometry(501, 516, 97, 22);
  m_btnClose.LoadBitmaps(kCloseStrip);
  m_btnClose.setGeometry(580, 12, 26, 26);
  SizeAndCentre(kFrameW, kFrameH);
  // The menu's constructor presses its first button, so the frame opens with the Global page
  // already shown.
  ShowMenu();
  ApplyOpacity(m_byAlpha);
}

void CLocalSetupDlg::ShowMenu() {
  // Keeps the Set button lit while the menu is up.
  m_btnSet.SetState(1);
  // The menu is built once and then reused. A later call only shows it again and does not press a
  // button.
  if (!m_pMenu) m_pMenu = new CLocalSetupMenuDlg(this);
  m_pMenu->show();
}

namespace {

template <class Page>
void ShowPage(CLocalSetupDlg* frame, QPointer<Page>& slot) {
  // When the page is not open yet, `keep` is null and every slot is cleared; destroying an already
  // empty slot does nothing. The pick list is never kept.
  frame->ClosePagesExcept(slot.data());
  // An open page is reused as it is, with its widgets' current state; only a missing page is
  // created.
  if (!slot) slot = new Page(frame);
  slot->show();
}

}  // namespace

void CLocalSetupDlg::ShowGlobalPage() { ShowPage(this, m_pGlobal); }
void CLocalSetupDlg::ShowOpacityPage() { ShowPage(this, m_pOpacity); }
void CLocalSetupDlg::ShowAudioBufferPage() { ShowPage(this, m_pAudioBuffer); }
void CLocalSetupDlg::ShowCameraNamePage() { ShowPage(this, m_pCameraName); }
void CLocalSetupDlg::ShowDeinterlacePage() { ShowPage(this, m_pDeinterlace); }

// A null `keep` destroys all five pages and the pick list.
void CLocalSetupDlg::ClosePagesExcept(QWidget* keep) {
  if (m_pGlobal.data() != keep) DestroySlot(m_pGlobal);
  if (m_pOpacity.data() != keep) DestroySlot(m_pOpacity);
  if (m_pAudioBuffer.data() != keep) DestroySlot(m_pAudioBuffer);
  if (m_pDeinterlace.data() != keep) DestroySlot(m_pDeinterlace);
  if (m_pCameraName.data() != keep) DestroySlot(m_pCameraName);
  if (m_pPickList.data() != keep) DestroySlot(m_pPickList);
}

// Returns false when `page` is none of the five open pages, and the caller then closes it some
// other way. Otherwise the method destroys every page, `page` included, and the pick list.
bool CLocalSetupDlg::ClosePagesIfOpen(const QWidget* page) {
  if (m_pGlobal.data() != page && m_pOpacity.data() != page && m_pAudioBuffer.data() != page &&
      m_pDeinterlace.data() != page && m_pCameraName.data() != page)
    return false;
  ClosePagesExcept(nullptr);
  return true;
}

void CLocalSetupDlg::OpenPickList(QWidget* page, int row, const LocalPickListRequest& req, bool grid) {
  // Only one pick list exists at a time; an older list is destroyed before the new one is made.
  ClosePickList();
  m_pPickList = new CLocalSetupPickListDlg(this, page, row, req, grid);
  m_pPickList->show();
  UpdateColourKeyMask(m_pPickList);
}

void CLocalSetupDlg::ClosePickList() { DestroySlot(m_pPickList); }

void CLocalSetupDlg::RoutePopupList(QWidget* page, int row, int index) {
  // An index of -1 means no choice and is ignored.
  if (index == -1) return;
  // A choice for a page that is no longer the open Global page is dropped.
  if (page && m_pGlobal && page == m_pGlobal.data()) m_pGlobal->OnListChosen(row, index);
}

void CLocalSetupDlg::OnFrameHit(const QPoint& pos) {
  // childAt returns null only for a point on the frame's own surface, with no child widget under
  // it.
  if (!childAt(pos)) ClosePickList();
}

void CLocalSetupDlg::mousePressEvent(QMouseEvent* e) {
  // Runs before the base handler, so the CSkinDialog handling still sees the press.
  OnFrameHit(e->position().toPoint());
  CSkinDialog::mousePressEvent(e);
}

void CLocalSetupDlg::mouseMoveEvent(QMouseEvent* e) {
  OnFrameHit(e->position().toPoint());
  CSkinDialog::mouseMoveEvent(e);
}

// ---- Menu ----

CLocalSetupMenuDlg::CLocalSetupMenuDlg(CLocalSetupDlg* frame) : QWidget(frame), m_pFrame(frame) {
  m_bmpBack = ResBitmap(kMenuSkinBitmap);
  for (int i = 0; i < 5; ++i) {
    auto* b = new CSkinTextButton(this, IDC_LSETUP_MENU_GLOBAL + i);
    SetUpCaptionedButton(*b, kMenuStrip, 0xFBF1D8, 0xFBF1D8);
    b->SetText(34, ResText(kMenuTexts[i]), false);
    // Buttons stack 40 px apart: button i has its top at 40i + 1, so button 4 sits at 161.
    b->setGeometry(2, 40 * i + 1, 170, 35);
    connect(b, &QAbstractButton::clicked, this, [this, i] { OnMenuButton(i); });
    m_pButtons[size_t(i)] = b;
  }
  // The drawing of the audio buffers cannot change under running audio.
  if (m_pFrame->Host()->ShowsVideo()) m_pButtons[kMenuAudio]->EnableButton(false);
  setGeometry(14, 74, 174, 430);
  // Lights Global and opens its page while the menu is still being constructed.
  OnMenuButton(0);
}

void CLocalSetupMenuDlg::OnMenuButton(int i) {
  // Out-of-range indexes do nothing. The Audio buffer index is also refused while video shows,
  // even when called directly rather than by a click.
  if (i < 0 || i >= 5) return;
  if (i == kMenuAudio && m_pFrame->Host()->ShowsVideo()) return;
  // Clears every button first, so exactly one stays lit.
  for (CSkinTextButton* b : m_pButtons) b->SetState(0);
  m_pButtons[size_t(i)]->SetState(1);
  switch (i) {
    case 0: m_pFrame->ShowGlobalPage(); break;
    case 1: m_pFrame->ShowOpacityPage(); break;
    case 2: m_pFrame->ShowAudioBufferPage(); break;
    case 3: m_pFrame->ShowCameraNamePage(); break;
    case 4: m_pFrame->ShowDeinterlacePage(); break;
    default: break;
  }
}

void CLocalSetupMenuDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawSkinBitmap(&p, m_bmpBack, rect(), true, 0);
}

// ---- Pick list ----

CLocalSetupPickListDlg::CLocalSetupPickListDlg(CLocalSetupDlg* frame, QWidget* page, int row,
                                               const LocalPickListRequest& req, bool grid)
    : QWidget(frame, Qt::Tool | Qt::FramelessWindowHint),
      m_pFrame(frame),
      m_pPage(page),
      m_nRow(row),
      m_plan(PlanPickList(req, grid)) {
  // The popup is shown without taking activation, so focus stays with the frame and the page.
  setAttribute(Qt::WA_ShowWithoutActivating);
  for (int k = 0; k < kFramePieces; ++k) m_bmpFrame[size_t(k)] = ResBitmap(kPickFrameFirst + uint32_t(k));
  for (int k = 0; k < 3; ++k) m_bmpRow[size_t(k)] = ResBitmap(kPickRowFirst + uint32_t(k));
  // All 31 labels are created and hidden. Only the first `shown` labels get a backdrop, text,
  // geometry and a click handler.
  for (int i = 0; i < kPickListLabels; ++i) {
    auto* l = new CSkinLabel(this, IDC_PICKLIST_FIRST + i, true);
    l->hide();
    m_pLabels[size_t(i)] = l;
  }
  for (int i = 0; i < m_plan.shown; ++i) {
    CSkinLabel* l = m_pLabels[size_t(i)];
    l->SetBitmap(0, kLabelBack);
    l->SetStyle(0xE6D200, 0x783C3C, 0, 0, true, 9, QStringLiteral("Arial Bold"));
    // Each text comes from the request's fixed 260-byte fields.
    l->SetText(FieldToText(req.texts[i], sizeof req.texts[i]));
    l->setGeometry(ToQRect(m_plan.labels[size_t(i)]));
    l->show();
    connect(l, &CSkinLabel::clicked, this, [this, i] { OnLabelClicked(i); });
  }
  // The Tool flag makes the popup a top-level window, so the plan's screen rectangle is used
  // directly.
  setGeometry(ToQRect(m_plan.window));
  SetWindowOpacity(this, 255);
}

void CLocalSetupPickListDlg::OnLabelClicked(int i) {
  // The page pointer is a QPointer, so it reads null if the page has been deleted, and
  // RoutePopupList then drops the choice.
  m_pFrame->RoutePopupList(m_pPage.data(), m_nRow, i);
  // When the frame's slot no longer holds this list, the list removes itself instead of closing
  // through the frame.
  if (m_pFrame->m_pPickList.data() == this) {
    m_pFrame->ClosePickList();
  } else {
    hide();
    deleteLater();
  }
}

void CLocalSetupPickListDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The corners unscaled, the edges and the centre stretched.
  for (int k = 0; k < kFramePieces; ++k) {
    // Corners are drawn with the stretch flag off; the four edges and the centre are drawn with it
    // on.
    const bool corner = k == kFrameTopLeft || k == kFrameTopRight || k == kFrameBottomLeft || k == kFrameBottomRight;
    DrawSkinBitmap(&p, m_bmpFrame[size_t(k)], ToQRect(m_plan.frame[k]), !corner, 0);
  }
  // For each row, the two caps are drawn unstretched and the middle is stretched between them.
  for (const auto& row : m_plan.rows) {
    DrawSkinBitmap(&p, m_bmpRow[0], ToQRect(row[0]), false, 0);
    DrawSkinBitmap(&p, m_bmpRow[1], ToQRect(row[1]), true, 0);
    DrawSkinBitmap(&p, m_bmpRow[2], ToQRect(row[2]), false, 0);
  }
}

}  // namespace vidarc
