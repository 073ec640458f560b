// The motion region and weekly schedule pages: their grid controls paint
// the cells of the page's model and hand the mouse to the page, which
// writes the record through the model.
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

#include "setup/record/recordviews.h"
#include "setup/record/recviewutil.h"
#include "ui/respack.h"
#include "ui/skin.h"
#include "ui/skinbutton.h"
#include "ui/skinlabel.h"

namespace vidarc {

namespace {

// For a band the normalized corners are passed with the flag true; for a click the point is given
// as both corners with the flag false.
CellPress PressOf(const CellRect& band, bool moved, int x, int y) {
  if (moved) return CellPress{band.left, band.top, band.right, band.bottom, true};
  return CellPress{x, y, x, y, false};
}

}  // namespace

// ---- The grids ---------------------------------------------------------------

CMotionRegionGrid::CMotionRegionGrid(QWidget* parent, std::function<void(const CellPress&)> onPress)
    : CMotionAreaCtrl(parent), m_onPress(std::move(onPress)) {
  SetDlgCtrlID(this, IDC_REC_GRID);
}

void CMotionRegionGrid::ShowCells(const CellGridModel& grid) {
  // The model's cells replace the control's own list; their states come from the record, not from
  // the mouse.
  m_cells.Cells() = grid.Cells();
  m_nCamera = grid.Camera();
  m_bPal = grid.Pal() ? 1 : 0;
  update();
}

std::vector<AreaCell*> CMotionRegionGrid::ApplyMouse(const CellRect& band, bool moved, int x, int y) {
  // The page writes through its model and hands the cells back.
  if (m_onPress) m_onPress(PressOf(band, moved, x, y));
  // No cells are returned, so the base writes nothing and only repaints; the page re-shows the
  // cells through ShowCells.
  return {};
}

CScheduleGrid::CScheduleGrid(QWidget* parent, std::function<void(const CellPress&)> onPress)
    : CScheduleGridCtrl(parent), m_onPress(std::move(onPress)) {
  SetDlgCtrlID(this, IDC_REC_GRID);
}

void CScheduleGrid::ShowCells(const CellGridModel& grid) {
  m_cells.Cells() = grid.Cells();
  update();
}

std::vector<AreaCell*> CScheduleGrid::ApplyMouse(const CellRect& band, bool moved, int x, int y) {
  if (m_onPress) m_onPress(PressOf(band, moved, x, y));
  return {};
}

// ---- Motion region page --------------------------------------------------------

CMotionRegionDlg::CMotionRegionDlg(CRemoteSetupDlg* frame)
    : CSetupPageWnd(frame, kMotionBackground), m_model(frame->Context()) {
  // All sixteen buttons are made, and those at or past the model's row count are hidden.
  for (int c = 0; c < kMotionCameras; ++c) {
    CSkinTextButton* b = RecCameraButton(this, IDC_REC_ON_FIRST + c, c);
    b->setGeometry(MotionCameraButtonX(c), MotionCameraButtonY(c), 45, 22);
    b->setVisible(c < m_model.Rows());
    connect(b, &QAbstractButton::clicked, this, [this, c] { SelectCamera(c); });
    m_cameras[size_t(c)] = b;
    // A camera whose region the record does not hold whole is not offered.
    ShowField({b}, {FieldId::kMotionRegion, kMotionCellsPerCamera * (c + 1) - 1});
  }
  m_pAllCheck = RecBottomButton(this, IDC_REC_ALL_CHECK, kTextAllCheck, 2);
  m_pReturnAll = RecBottomButton(this, IDC_REC_RETURN_ALL, kTextReturnAll, 103);
  m_pPrev = RecBottomButton(this, IDC_REC_EXTRA, kTextPrev, 304);
  connect(m_pAllCheck, &QAbstractButton::clicked, this, &CMotionRegionDlg::OnAllCheck);
  connect(m_pReturnAll, &QAbstractButton::clicked, this, &CMotionRegionDlg::OnReturnAll);
  connect(m_pPrev, &QAbstractButton::clicked, this, &CMotionRegionDlg::OnPrev);

  // The grid is a child of the page, so it goes with the page; the callback reaches the page's
  // model through OnPress.
  m_pGrid = new CMotionRegionGrid(this, [this](const CellPress& p) { OnPress(p); });
  m_pGrid->setGeometry(kMotionGridX, kMotionGridY, kMotionGridWidth, kMotionGridHeight);
  m_pGrid->LoadBitmaps();
  // Open builds the model's cells from the video standard and selects camera 0; the SelectCamera
  // call below then grabs the picture and shows the fields for that camera.
  m_model.Open(*Frame()->m_pRecord);
  SelectCamera(0);
  // The timer id is kept so the destructor and closeEvent can stop it; 0 means no timer is
  // running.
  m_nTimer = startTimer(kMotionTimerMs);
}

CMotionRegionDlg::~CMotionRegionDlg() {
  if (m_nTimer) killTimer(m_nTimer);
  m_nTimer = 0;
}

void CMotionRegionDlg::Redraw() {
  m_pGrid->ShowCells(m_model.Grid());
  const auto looks = m_model.CameraLooks();
  // The model returns the looks of all sixteen cameras, hidden buttons included.
  for (int c = 0; c < kMotionCameras; ++c) m_cameras[size_t(c)]->SetState(looks[size_t(c)]);
}

void CMotionRegionDlg::SelectCamera(int camera) {
  // A camera out of range is ignored, and the current one stays.
  if (camera < 0 || camera >= m_model.Rows()) return;
  // Clearing the flag makes the grid paint without a picture until it is set again after a new
  // still arrives.
  m_pGrid->m_bPictureReady = 0;
  // Without a stills source no picture is requested, and the grid shows bitmap 2320.
  if (IChannelStills* stills = Frame()->Linked().stills) stills->GrabChannelImage(m_pGrid, camera);
  m_model.SelectCamera(*Frame()->m_pRecord, camera);
  // The grid and its two buttons are offered only when the record holds the whole block of this
  // camera.
  ShowField({m_pGrid, m_pAllCheck, m_pReturnAll}, {FieldId::kMotionRegion, kMotionCellsPerCamera * (camera + 1) - 1});
  Redraw();
}

void CMotionRegionDlg::OnPress(const CellPress& press) {
  m_model.Press(*Frame()->m_pRecord, press);
  Redraw();
}

void CMotionRegionDlg::OnAllCheck() {
  m_model.AllCheck(*Frame()->m_pRecord);
  Redraw();
}

void CMotionRegionDlg::OnReturnAll() {
  m_model.ReturnAll(*Frame()->m_pRecord);
  Redraw();
}

void CMotionRegionDlg::OnPrev() { Frame()->ShowPage(SetupSlot::kRecGrid2); }

void CMotionRegionDlg::timerEvent(QTimerEvent* e) {
  // Timer events other than this page's timer go to the base class.
  if (e->timerId() != m_nTimer) return QWidget::timerEvent(e);
  // A fresh picture of the camera shown, ten times a second.
  m_pGrid->m_bPictureReady = 0;
  if (IChannelStills* stills = Frame()->Linked().stills) stills->GrabChannelImage(m_pGrid, m_model.Camera());
  m_pGrid->update();
}

void CMotionRegionDlg::closeEvent(QCloseEvent* e) {
  // The timer ends before the page goes.
  if (m_nTimer) killTimer(m_nTimer);
  m_nTimer = 0;
  QWidget::closeEvent(e);
}

// ---- Weekly schedule page --------------------------------------------------------

CRecScheduleDlg::CRecScheduleDlg(CRemoteSetupDlg* frame) : CSetupPageWnd(frame, kScheduleBackground) {
  for (int d = 0; d < kScheduleDays; ++d) {
    // The first day column is labelled in its own colour.
    const COLORREF colour = d == 0 ? kScheduleFirstDayColour : kScheduleDayColour;
    CSkinLabel* l = RecPlainLabel(this, IDC_REC_LABEL_FIRST + d, colour);
    l->SetText(ResText(uint32_t(kScheduleDayTexts + d)));
    l->setGeometry(ScheduleDayLabelX(d), kScheduleDayLabelY, kScheduleDayLabelWidth, kScheduleDayLabelHeight);
    m_days[size_t(d)] = l;
  }
  m_pAllCheck = RecBottomButton(this, IDC_REC_ALL_CHECK, kTextAllCheck, 2);
  m_pReturnAll = RecBottomButton(this, IDC_REC_RETURN_ALL, kTextReturnAll, 103);
  m_pPrev = RecBottomButton(this, IDC_REC_EXTRA, kTextPrev, 304);
  connect(m_pAllCheck, &QAbstractButton::clicked, this, &CRecScheduleDlg::OnAllCheck);
  connect(m_pReturnAll, &QAbstractButton::clicked, this, &CRecScheduleDlg::OnReturnAll);
  connect(m_pPrev, &QAbstractButton::clicked, this, &CRecScheduleDlg::OnPrev);

  m_pGrid = new CScheduleGrid(this, [this](const CellPress& p) { OnPress(p); });
  m_pGrid->setGeometry(kScheduleGridX, kScheduleGridY, kScheduleGridWidth, kScheduleGridHeight);
  // Mode 0 loads the on/off bitmaps, so ApplyMouse of the base control would edit cells.
  m_pGrid->LoadBitmaps(0);
  // The week is shown (and its stray values written 1) with or without a
  // recorder session.
  m_model.Open(*Frame()->m_pRecord);
  // The grid is shown from the model right after Open, so it reflects the record as Open left it.
  m_pGrid->ShowCells(m_model.Grid());
  // The week goes as a whole: a record that ends inside it offers none of it.
  ShowField({m_pGrid, m_pAllCheck, m_pReturnAll}, {FieldId::kSchedule, kScheduleBytes - 1});
}

void CRecScheduleDlg::OnPress(const CellPress& press) {
  // Each action writes the record through the model and then copies the model's cells into the
  // grid.
  m_model.Press(*Frame()->m_pRecord, press);
  m_pGrid->ShowCells(m_model.Grid());
}

void CRecScheduleDlg::OnAllCheck() {
  m_model.AllCheck(*Frame()->m_pRecord);
  m_pGrid->ShowCells(m_model.Grid());
}

void CRecScheduleDlg::OnReturnAll() {
  m_model.ReturnAll(*Frame()->m_pRecord);
  m_pGrid->ShowCells(m_model.Grid());
}

// This goes back to a different slot than the motion page's OnPrev.
void CRecScheduleDlg::OnPrev() { Frame()->ShowPage(SetupSlot::kRecGrid3); }

}  // namespace vidarc
