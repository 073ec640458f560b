// The record More page and the copy camera settings dialog: thin views over
// RecMoreModel and CopyCamModel.
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>

#include "setup/frame/ownerbox.h"
#include "setup/record/recordviews.h"
#include "setup/record/recviewutil.h"
#include "ui/messagedlg.h"
#include "ui/respack.h"
#include "ui/skin.h"
#include "ui/skinbutton.h"
#include "ui/skincheck.h"
#include "ui/skinedit.h"
#include "ui/skinlabel.h"

namespace vidarc {

// ---- Record More page ------------------------------------------------------------

CRecMoreDlg::CRecMoreDlg(CRemoteSetupDlg* frame) : CSetupPageWnd(frame, kMoreBackground), m_model(frame->Context()) {
  // The camera buttons form two rows of eight. Camera 9, for example, sits at x 8 + 49 = 57 and y
  // 33. Buttons at or above the row count are hidden.
  for (int c = 0; c < kMaxPageRows; ++c) {
    CSkinTextButton* b = RecCameraButton(this, IDC_REC_ON_FIRST + c, c);
    b->setGeometry(MoreCameraButtonX(c), MoreCameraButtonY(c), 45, 22);
    b->setVisible(c < m_model.Rows());
    connect(b, &QAbstractButton::clicked, this, [this, c] { SelectCamera(c); });
    m_cameras[size_t(c)] = b;
  }
  for (int k = 0; k < 2 * kMoreRows; ++k) {
    CSkinLabel* l = RecValueLabel(this, IDC_REC_LABEL_FIRST + k, true);
    // Labels 0-3 form the camera-choice column and labels 4-7 the two-way column; label k belongs
    // to row k % 4.
    const int r = k % kMoreRows;
    if (k < kMoreRows)
      l->setGeometry(kMoreChoiceX, kMoreLabelY + 23 * r, kMoreChoiceWidth, kMoreLabelHeight);
    else
      l->setGeometry(kMoreTwoWayX, kMoreLabelY + 23 * r, kMoreTwoWayWidth, kMoreLabelHeight);
    connect(l, &CSkinLabel::clicked, this, [this, k] { OpenRowList(k); });
    m_labels[size_t(k)] = l;
  }
  for (int r = 0; r < kMoreRows; ++r) {
    auto* e = new CDigitEdit(this, IDC_REC_NUMBER_FIRST + r);
    e->SetTextColor(0x783C3C);
    e->setGeometry(kMoreEditX, kMoreEditY + 23 * r, kMoreEditWidth, kMoreEditHeight);
    // The filter catches FocusOut, which commits that edit's number.
    e->installEventFilter(this);
    connect(e, &QLineEdit::textChanged, this, [this, r](const QString& text) {
      // m_bShowing is set while the page fills the edits itself. Without it, every refresh would
      // mark all rows typed, and the next commit would rewrite values the operator never touched.
      if (!m_bShowing) m_model.EditChanged(r, text.toStdString());
    });
    m_edits[size_t(r)] = e;
  }
  // Prev sits at the extra button's place and returns to the first record grid page.
  m_pPrev = RecBottomButton(this, IDC_REC_EXTRA, kTextPrev, 304);
  connect(m_pPrev, &QAbstractButton::clicked, this, &CRecMoreDlg::OnPrev);
  m_model.Open(*Frame()->m_pRecord);
  ShowCamera();
}

void CRecMoreDlg::ShowCamera() {
  const ConfigRecord& record = *Frame()->m_pRecord;
  for (int c = 0; c < kMaxPageRows; ++c) m_cameras[size_t(c)]->SetState(c == m_model.Camera() ? 1 : 0);
  for (int k = 0; k < 2 * kMoreRows; ++k) m_labels[size_t(k)]->SetText(PageString(m_model.Label(record, k).text));
  m_bShowing = true;
  for (int r = 0; r < kMoreRows; ++r) m_edits[size_t(r)]->setText(QString::fromStdString(m_model.EditText(r)));
  m_bShowing = false;
  // The camera's rows past the end of a short record look disabled.
  const int base = kMoreRows * m_model.Camera();
  for (int r = 0; r < kMoreRows; ++r) {
    ShowField({m_labels[size_t(r)]}, {FieldId::kMoreCamera, base + r});
    ShowField({m_labels[size_t(kMoreRows + r)]}, {FieldId::kMoreTwoWay, base + r});
    ShowField({m_edits[size_t(r)]}, {FieldId::kMoreNumber, base + r});
  }
}

void CRecMoreDlg::SelectCamera(int camera) {
  // The returned change is not used; ShowCamera reloads the labels and edits in every case.
  m_model.SelectCamera(*Frame()->m_pRecord, camera);
  ShowCamera();
}

void CRecMoreDlg::OpenRowList(int label) {
  if (label < 0 || label >= 2 * kMoreRows) return;
  CSkinLabel* l = m_labels[size_t(label)];
  // A label with empty text opens no list.
  if (l->Text().isEmpty()) return;
  const ListOffer offer = m_model.Offer(*Frame()->m_pRecord, label);
  OpenListUnder(Frame(), this, l, offer, label, false);
}

void CRecMoreDlg::OnListChosen(int row, int index) {
  m_model.ListChosen(*Frame()->m_pRecord, row, index);
  // Every label is refreshed after a choice, whether it was stored or refused.
  for (int k = 0; k < 2 * kMoreRows; ++k)
    m_labels[size_t(k)]->SetText(PageString(m_model.Label(*Frame()->m_pRecord, k).text));
}

void CRecMoreDlg::OnEditFocusLost(int row) {
  m_model.EditFocusLost(*Frame()->m_pRecord, row);
  // The edit gets the stored form of its number, and the guard keeps this write from marking the
  // row typed again.
  m_bShowing = true;
  m_edits[size_t(row)]->setText(QString::fromStdString(m_model.EditText(row)));
  m_bShowing = false;
}

// Stores every typed row and then redraws the camera. Per the model's header, this must run before
// the frame stores the record or replaces the page.
void CRecMoreDlg::CommitEdits() {
  m_model.Commit(*Frame()->m_pRecord);
  ShowCamera();
}

void CRecMoreDlg::OnPrev() { Frame()->ShowPage(SetupSlot::kRecGrid1); }

bool CRecMoreDlg::eventFilter(QObject* watched, QEvent* e) {
  // A FocusOut from any of the four edits commits that row; the event is still passed on.
  if (e->type() == QEvent::FocusOut)
    for (int r = 0; r < kMoreRows; ++r)
      if (watched == m_edits[size_t(r)]) OnEditFocusLost(r);
  return QWidget::eventFilter(watched, e);
}

// ---- Copy camera settings -----------------------------------------------------------

namespace {

// The main window's box (its message-box opacity, and it knows a box is
// open); over a frame without such an owner, a box of the frame's opacity.
void RunCopyErrorBox(QWidget* over, const std::vector<CopyErrorLine>& lines) {
  // Each error line becomes a resource text, with a leading space when the line asks for one.
  StatusBoxContent content;
  for (const CopyErrorLine& l : lines)
    content.lines.push_back((l.leadingSpace ? QStringLiteral(" ") : QString()) + ResText(uint32_t(l.textId)));
  content.buttons = StatusButtons::kOk;
  auto* frame = qobject_cast<CRemoteSetupDlg*>(over);
  // A frame with a linked owner box runs the box there. Otherwise a modal box is built with the
  // frame's opacity.
  if (IOwnerMessageBox* owner = frame ? frame->Linked().box : nullptr) {
    owner->RunStatusBox(over, content);
    return;
  }
  // Opacity 0.5 gives 127, since 127.5 is truncated, and a null parent gives 255.
  CSkinMessageDlg box(over, uint8_t(over ? over->windowOpacity() * 255.0 : 255.0));
  box.SetContent(content);
  box.DoModal();
}

// The box routine can be replaced through SetCopyErrorBox, and passing null restores this default.
CopyErrorBox g_copyErrorBox = &RunCopyErrorBox;

}  // namespace

void SetCopyErrorBox(CopyErrorBox box) { g_copyErrorBox = box ? box : &RunCopyErrorBox; }

CCopyCamDlg::CCopyCamDlg(CRemoteSetupDlg* frame, int kind, int profile)
    : CSetupPageWnd(frame, kCopyBackground), m_model(kind, profile, frame->Context()) {
  // Rows at or above the model's count are built but hidden, together with their labels.
  for (int i = 0; i < kMaxPageRows; ++i) {
    const int dy = 23 * i;
    const bool shown = i < m_model.Rows();
    CSkinCheckBox* radio = RecCheckBox(this, IDC_COPY_SOURCE_FIRST + i, true, 1);
    radio->move(kCopySourceX, kCopyBoxY + dy);
    connect(radio, &QAbstractButton::clicked, this, [this, i] { m_model.SetSource(i); });
    CSkinCheckBox* target = RecCheckBox(this, IDC_REC_CHECK_FIRST + i);
    target->move(kCopyTargetX, kCopyBoxY + dy);
    connect(target, &QAbstractButton::clicked, this,
            [this, i] { m_model.SetTarget(i, m_targets[size_t(i)]->GetCheck() != 0); });
    CSkinLabel* source = RecPlainLabel(this, IDC_REC_LABEL_FIRST + i, 0x785A5A);
    source->SetText(PageString(CameraLabel(i)));
    source->setGeometry(kCopySourceLabelX, kCopyLabelY + dy, kCopyLabelWidth, 14);
    CSkinLabel* targetLabel = RecPlainLabel(this, IDC_REC_VALUE_FIRST + i, 0x783C3C);
    targetLabel->SetText(PageString(CameraLabel(i)));
    targetLabel->setGeometry(kCopyTargetLabelX, kCopyLabelY + dy, kCopyLabelWidth, 14);
    for (QWidget* w : std::initializer_list<QWidget*>{radio, target, source, targetLabel}) w->setVisible(shown);
    m_sources[size_t(i)] = radio;
    m_targets[size_t(i)] = target;
  }
  // The first camera is the source until another is chosen.
  m_sources[0]->SetCheck(1);
  m_model.SetSource(0);
  m_pSave = RecBottomButton(this, IDC_REC_EXTRA, kCopySaveText, kCopySaveX);
  m_pCancel = RecBottomButton(this, IDC_REC_COPY_CAM, kCopyCancelText, kCopyCancelX);
  connect(m_pSave, &QAbstractButton::clicked, this, &CCopyCamDlg::OnSave);
  connect(m_pCancel, &QAbstractButton::clicked, this, &CCopyCamDlg::OnCancel);
}

// On kNothing the dialog stays open, on kRefused it shows the error box, and on kReopen it goes to
// the page the model names.
void CCopyCamDlg::OnSave() {
  const CopyOutcome outcome = m_model.Save(*Frame()->m_pRecord);
  switch (outcome.kind) {
    case CopyOutcome::kNothing:
      return;
    case CopyOutcome::kRefused:
      ShowCopyError(outcome.errorCode);
      return;
    case CopyOutcome::kReopen:
      Reopen(outcome);
      return;
  }
}

void CCopyCamDlg::OnCancel() { Reopen(m_model.Cancel()); }

void CCopyCamDlg::Reopen(const CopyOutcome& outcome) {
  // The page reopens with copy kind 0 and the outcome's profile.
  Frame()->ShowPage(outcome.reopen, SetupPageArgs{0, outcome.profile});
}

void CCopyCamDlg::ShowCopyError(int code) { g_copyErrorBox(Frame(), CopyErrorLines(code)); }

}  // namespace vidarc
