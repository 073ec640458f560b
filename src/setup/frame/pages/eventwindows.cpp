// The Event menu's page windows: mail settings, mail times, the three
// event-action pages and attached images.
//
// The mail texts hold the mail account's credentials: the page reads them
// from the record for its edits and writes the operator's edits back, and
// wipes its working copies; nothing of them is traced or kept elsewhere.
#include <string.h>

#include <QAbstractButton>
#include <QEvent>
#include <QMouseEvent>

#include "net/netsender.h"
#include "setup/frame/pages/nameedit.h"
#include "setup/frame/pages/pagewindows.h"
#include "ui/skinbutton.h"
#include "ui/skincheck.h"
#include "ui/skinedit.h"
#include "ui/skinlabel.h"

namespace vidarc {

namespace {

// Bottom-button ids on every page here; kIdThird carries whichever button sits at the right,
// whether Prev, Send Test Mail or Attach Image.
constexpr int kIdAllCheck = 480, kIdReturnAll = 481, kIdThird = 482;
// First ids of the per-row control runs: row r's check box, edit, On, Off and caption take the
// first id plus r, so row 2's Off button is 572 and its caption 792.
constexpr int kCheckFirst = 490, kEditFirst = 530, kOnFirst = 550, kOffFirst = 570, kLabelFirst = 790;
const QRect kAllCheckAt(2, 396, 97, 22), kReturnAllAt(103, 396, 97, 22), kThirdAt(304, 396, 97, 22);
// The wide slot covers x 241-401, so it ends where kThirdAt ends and stands in for it on pages
// whose right-hand button needs more width.
const QRect kWideAt(241, 396, 160, 22);

// Zeroes the characters with explicit_bzero before clearing, since clear alone leaves them in the
// buffer and a plain memset may be dropped as a dead store.
void Wipe(std::string& s) {
  if (!s.empty()) explicit_bzero(s.data(), s.size());
  s.clear();
}

// The same for the Latin-1 copies taken from an edit's text.
void Wipe(QByteArray& b) {
  if (!b.isEmpty()) explicit_bzero(b.data(), size_t(b.size()));
  b.clear();
}

}  // namespace

// ---- Mail settings ----------------------------------------------------------------

CMailSetupDlg::CMailSetupDlg(CRemoteSetupDlg* frame) : CSetupPageWnd(frame, 1689) {
  for (int i = 0; i < 3; ++i)
    Caption(kLabelFirst + i, ResString(5485) + " " + QString::number(i + 1), QRect(12, 9 + 23 * i, 130, 14));
  Caption(793, ResString(5500), QRect(12, 78, 130, 14));
  Caption(794, ResString(5501), QRect(12, 101, 130, 14));
  for (int i = 0; i < kMailTextCount; ++i) {
    // No typing limit on the edit itself: it would cut a longer text the
    // recorder sent; the limit applies to what the operator adds.
    CNameEdit* e = Edit(kEditFirst + i, QRect(167, 6 + 23 * i, 225, 17));
    // The text is copied into the edit, then the local copy is zeroed so the credential is held
    // only by the edit.
    std::string text = MailTextShown(Record(), i);
    e->setText(QString::fromLatin1(text.data(), qsizetype(text.size())));
    Wipe(text);
    // An element the record does not hold cannot be typed into.
    e->setReadOnly(!Record().Present(FieldId::kMailText, i));
    ShowField({Control(kLabelFirst + i), e}, {FieldId::kMailText, i});
    // Routes the edit's events through eventFilter, so a FocusIn there can close popups.
    e->installEventFilter(this);
    // textEdited fires only for the operator's typing, not for setText, so the setText calls here
    // and in OnTextEdited do not re-enter this handler.
    connect(e, &QLineEdit::textEdited, this, [this, i] { OnTextEdited(i); });
  }
  // Option value label; a click opens the option list and the choice comes back through
  // OnListChosen.
  CSkinLabel* option = Value(795, QRect(167, 100, 225, 14), true);
  connect(option, &CSkinLabel::clicked, this, &CMailSetupDlg::OnOptionClick);
  CSkinTextButton* change = Bottom(kIdAllCheck, kTextMailChange, kAllCheckAt);
  // Change is hidden for records older than 3.19.
  change->setVisible(MailChangeShown(Record().Version()));
  connect(change, &QAbstractButton::clicked, this, &CMailSetupDlg::OnChange);
  connect(Bottom(kIdThird, kTextSendTestMail, kWideAt, 2259), &QAbstractButton::clicked, this,
          &CMailSetupDlg::SendTestMail);
  // Fills the option label once all controls exist.
  ShowOption();
}

bool CMailSetupDlg::eventFilter(QObject* o, QEvent* e) {
  // An edit taking the focus closes the frame's popups.
  if (e->type() == QEvent::FocusIn) Frame()->ClosePopups();
  // Hands the event on unchanged; the filter only watches, so the edit still takes the focus.
  return CSetupPageWnd::eventFilter(o, e);
}

// Lets ApplyNameEdit keep only the allowed characters the operator inserted, within the typing
// limit. For example, with "ab" stored and "c!" typed at the end, "!" is dropped, the edit is
// reset to "abc" with the cursor at 3, and the record gets "abc".
void CMailSetupDlg::OnTextEdited(int i) {
  CNameEdit* e = Control<CNameEdit>(kEditFirst + i);
  // Does nothing if the control is absent.
  if (!e) return;
  std::string before = MailTextShown(Record(), i);
  QByteArray after = e->text().toLatin1();
  NameEditResult r = ApplyNameEdit(before, std::string_view(after.constData(), size_t(after.size())), kMailTextRules);
  QString shown = QString::fromLatin1(r.text.data(), qsizetype(r.text.size()));
  // The edit is reset only when filtering changed its text, because setText puts the cursor at the
  // end; the cursor is then put back after the kept insertion.
  if (shown != e->text()) {
    e->setText(shown);
    e->setCursorPosition(int(r.cursor));
  }
  // The record is written only when the result differs from what it held.
  if (r.changed) MailTextEdited(Record(), i, r.text);
  // Every working copy of the credential is zeroed before returning.
  Wipe(before);
  Wipe(after);
  Wipe(r.text);
  WipeText(shown);  // unless the edit took it
}

void CMailSetupDlg::ShowOption() { Control<CSkinLabel>(795)->SetText(Shown(MailOptionValue(Record()).text)); }

// Opens the list at label 795; the choice arrives in OnListChosen.
void CMailSetupDlg::OnOptionClick() { OpenList(Control<CSkinLabel>(795), MailOptionOffer(Record())); }

// The row code is ignored and an out-of-range index writes nothing; the label is redrawn either
// way.
void CMailSetupDlg::OnListChosen(int row, int index) {
  MailOptionChosen(Record(), row, index);
  ShowOption();
}

// The mail-times page reads its mode from the option byte when it is built.
void CMailSetupDlg::OnChange() { Frame()->ShowPage(SetupSlot::kMailChange); }

// Sends nothing unless the frame has an owner, its session is logged in and a sender exists.
// Header and payload go out in one SendRaw call.
void CMailSetupDlg::SendTestMail() {
  IRecorderWindowOwner* owner = Frame()->Owner();
  if (!owner || !owner->Session().IsLoggedIn()) return;
  INetSender* sender = owner->Sender();
  if (!sender) return;
  // The message wipes itself when it goes out of scope.
  const TestMailMessage message = BuildTestMail(Record());
  sender->SendRaw(message.Bytes().data(), message.Bytes().size());
}

// ---- Mail times -------------------------------------------------------------------

CMailChangeDlg::CMailChangeDlg(CRemoteSetupDlg* frame)
    : CSetupPageWnd(frame, kMailTimesBackground),
      m_nMode(MailTimesModeOf(*frame->m_pRecord)),
      m_layout(PlanMailTimes(m_nMode)) {
  // Strips come as left/top/right/bottom and become x, y, width, height: {0, 5, 403, 28} gives
  // QRect(0, 5, 403, 23).
  std::vector<QRect> strips;
  for (const MailTimesStrip& s : m_layout.strips)
    strips.push_back(QRect(s.left, s.top, s.right - s.left, s.bottom - s.top));
  // The first strip's bitmap is used for all of them; each mode's plan gives one bitmap, and a
  // plan with no strips sets none.
  if (!m_layout.strips.empty()) SetStrips(m_layout.strips.front().bitmap, strips);
  // A label with a text id is a fixed caption; one with text 0 is a clickable value keyed by its
  // row code.
  for (const MailTimesLabel& l : m_layout.labels) {
    const QRect at(l.x, l.y, l.width, l.height);
    if (l.text != 0) {
      Caption(l.id, ResString(l.text), at);
      continue;
    }
    CSkinLabel* v = Value(l.id, at, true);
    // The id is copied so the lambda does not capture the loop reference.
    const int id = l.id;
    connect(v, &CSkinLabel::clicked, this, [this, id] { OnValueClick(id); });
    // Ties the value label to the last field of its row: the seconds of a time, or the weekday
    // entry.
    ShowField({v}, MailRowLastField(l.rowCode));
  }
  connect(Bottom(kIdThird, kTextPrev, kThirdAt), &QAbstractButton::clicked, this, &CMailChangeDlg::OnPrev);
  // Moving the mouse over the page closes an open popup.
  setMouseTracking(true);
  Refresh();
}

// Captions are skipped; the weekday row shows its list text and a time row shows "hh : mm : ss". A
// row code that is neither is left as it is.
void CMailChangeDlg::Refresh() {
  for (const MailTimesLabel& l : m_layout.labels) {
    if (l.text != 0) continue;
    CSkinLabel* v = Control<CSkinLabel>(l.id);
    MailTime time;
    if (l.rowCode == kMailWeekRow)
      v->SetText(Shown(MailWeekValue(Record()).text));
    else if (MailTimeOfRow(l.rowCode, time))
      v->SetText(QString::fromStdString(MailTimeText(Record(), time)));
  }
}

// Finds the value label by id. The weekday row opens a list; a time row opens the slider box with
// the stored hour, minute and second. The box carries the row code (in mode 1, label 794 → row 5 →
// time 3), so OnNumberChosen knows which time to write.
void CMailChangeDlg::OnValueClick(int id) {
  for (const MailTimesLabel& l : m_layout.labels) {
    if (l.id != id || l.text != 0) continue;
    CSkinLabel* v = Control<CSkinLabel>(id);
    if (l.rowCode == kMailWeekRow) {
      OpenList(v, MailWeekOffer(Record()));
      return;
    }
    MailTime time;
    if (!MailTimeOfRow(l.rowCode, time)) return;
    const TimeRequest t = MailTimeRequest(Record(), time);
    CRemoteSetupDlg::ValuePopupRequest req;
    req.count = t.rows;
    req.values = t.values;
    // The popup is given the label's rectangle in screen coordinates and the point where it was
    // clicked.
    req.anchor = QRect(v->mapToGlobal(QPoint(0, 0)), v->size());
    req.click = v->m_ptClick;
    req.width = t.width;
    Frame()->OpenSlider(this, t.row, req, t.timeMode);
    return;
  }
}

// Closes any open slider or list before leaving, so none stays over the mail page.
void CMailChangeDlg::OnPrev() {
  Frame()->ClosePopups();
  Frame()->ShowPage(SetupSlot::kMailSetup);
}

// MailWeekChosen ignores any row code but the weekday's, so a stray choice only triggers a redraw.
void CMailChangeDlg::OnListChosen(int row, int index) {
  MailWeekChosen(Record(), row, index);
  Refresh();
}

// The slider's result is written field by field, and values a field refuses are kept out of the
// record.
void CMailChangeDlg::OnNumberChosen(int row, int hour, int minute, int second) {
  MailTimeChosen(Record(), row, hour, minute, second);
  Refresh();
}

void CMailChangeDlg::mouseMoveEvent(QMouseEvent* e) {
  Frame()->ClosePopups();
  CSetupPageWnd::mouseMoveEvent(e);
}

// ---- Event actions ----------------------------------------------------------------

namespace {

constexpr int kDurationValueId = 795, kDurationUnitId = 796, kOptionValueId = 801;

}  // namespace

// The lines and their order come from the page number and the record's version, fixed when the
// page is built.
CEventActionDlg::CEventActionDlg(CRemoteSetupDlg* frame, int page)
    : CSetupPageWnd(frame, kEventBackground),
      m_nPage(page),
      m_lines(PlanEventActionLines(page, frame->m_pRecord->Version())) {
  std::vector<QRect> strips;
  const EventOnOffTexts texts = EventOnOffTextsOf(page);
  for (const EventLinePlace& p : m_lines) {
    // The strip sits one pixel above the line: the line at y 29 gets QRect(2, 28, 400, 19).
    strips.push_back(QRect(2, p.y - 1, 400, 19));
    Caption(p.captionId, ResString(p.captionText), QRect(14, p.y + 3, 130, 14));
    // An action row gets an On/Off pair, 550 + r and 570 + r. The lambdas capture the line, not
    // the row, since EventSetOnOff works by line.
    if (p.buttonRow >= 0) {
      const EventLine line = p.line;
      CSkinTextButton* on = OnOff(kOnFirst + p.buttonRow, true, texts.on, QRect(175, p.y, 100, 17));
      CSkinTextButton* off = OnOff(kOffFirst + p.buttonRow, false, texts.off, QRect(276, p.y, 100, 17));
      connect(on, &QAbstractButton::clicked, this, [this, line] { SetOnOff(line, true); });
      connect(off, &QAbstractButton::clicked, this, [this, line] { SetOnOff(line, false); });
    } else if (p.line == EventLine::kDuration) {
      CSkinLabel* v = Value(kDurationValueId, QRect(225, p.y + 2, 100, 14), true);
      connect(v, &CSkinLabel::clicked, this, &CEventActionDlg::OnDurationClick);
      // The seconds unit is a plain label and does not open anything.
      Value(kDurationUnitId, QRect(350, p.y + 2, 40, 14), false)->SetText(ResString(kTextSeconds));
    } else if (p.line == EventLine::kOption) {
      CSkinLabel* v = Value(kOptionValueId, QRect(225, p.y + 2, 100, 14), true);
      connect(v, &CSkinLabel::clicked, this, &CEventActionDlg::OnOptionClick);
    }
    // `field` is read only when EventLineField returns true.
    FieldId field;
    int index = 0;
    if (EventLineField(page, p.line, field, index)) {
      // Unused control slots are passed as nullptr: action rows bind caption, On and Off; the
      // duration and option lines bind caption and value.
      QWidget* value = p.buttonRow >= 0                  ? nullptr
                       : p.line == EventLine::kDuration ? Control(kDurationValueId)
                       : p.line == EventLine::kOption   ? Control(kOptionValueId)
                                                        : nullptr;
      QWidget* on = p.buttonRow >= 0 ? Control(kOnFirst + p.buttonRow) : nullptr;
      QWidget* off = p.buttonRow >= 0 ? Control(kOffFirst + p.buttonRow) : nullptr;
      ShowField({Control(p.captionId), value, on, off}, {field, index});
    }
  }
  // Strips are set once, after every line has added its own.
  SetStrips(kEventStripBitmap, strips);
  // Attach Image appears only on the first page and only from 3.19.
  if (AttachImageShown(page, Record().Version()))
    connect(Bottom(kIdThird, kTextAttachImage, kWideAt, 2259), &QAbstractButton::clicked, this,
            &CEventActionDlg::OnAttachImage);
  Refresh();
}

void CEventActionDlg::Refresh() {
  for (const EventLinePlace& p : m_lines) {
    if (p.buttonRow >= 0) {
      const OnOffLooks looks = EventLooks(Record(), m_nPage, p.line);
      Control<CSkinTextButton>(kOnFirst + p.buttonRow)->SetState(looks.on);
      Control<CSkinTextButton>(kOffFirst + p.buttonRow)->SetState(looks.off);
    } else if (p.line == EventLine::kDuration) {
      Control<CSkinLabel>(kDurationValueId)->SetText(QString::fromStdString(EventDurationText(Record(), m_nPage)));
    } else if (p.line == EventLine::kOption) {
      Control<CSkinLabel>(kOptionValueId)->SetText(Shown(EventOptionValue(Record()).text));
    }
  }
}

// On pages 2 and 3 the answer also asks for the frame's popups to close. Refresh then redraws both
// buttons of every row.
void CEventActionDlg::SetOnOff(EventLine line, bool on) {
  const EventOnOffAnswer answer = EventSetOnOff(Record(), m_nPage, line, on);
  if (answer.closePopups) Frame()->ClosePopups();
  Refresh();
}

void CEventActionDlg::OnDurationClick() {
  OpenList(Control<CSkinLabel>(kDurationValueId), EventDurationOffer(Record(), m_nPage));
}

void CEventActionDlg::OnOptionClick() { OpenList(Control<CSkinLabel>(kOptionValueId), EventOptionOffer(Record())); }

void CEventActionDlg::OnAttachImage() { Frame()->ShowPage(SetupSlot::kAttachImage); }

// Row code 0 is the duration and 1 the option; any other code writes nothing, and the labels are
// redrawn either way.
void CEventActionDlg::OnListChosen(int row, int index) {
  EventListChosen(Record(), m_nPage, row, index);
  Refresh();
}

// ---- Attached images --------------------------------------------------------------

CAttachImageDlg::CAttachImageDlg(CRemoteSetupDlg* frame) : CSetupPageWnd(frame, 1721), m_state(frame->Context()) {
  for (int c = 0; c < m_state.ticks.Rows(); ++c) {
    CSkinCheckBox* box = Check(kCheckFirst + c, 6, 7 + 23 * c);
    connect(box, &QAbstractButton::clicked, this, [this, c] { OnTick(c); });
    Caption(kLabelFirst + c, Shown(CameraLabel(c)), QRect(28, 9 + 23 * c, 60, 14));
    CSkinTextButton* on = OnOff(kOnFirst + c, true, kTextOn, QRect(135, 6 + 23 * c, 100, 17));
    CSkinTextButton* off = OnOff(kOffFirst + c, false, kTextOff, QRect(236, 6 + 23 * c, 100, 17));
    connect(on, &QAbstractButton::clicked, this, [this, c] { SetOnOff(c, true); });
    connect(off, &QAbstractButton::clicked, this, [this, c] { SetOnOff(c, false); });
    ShowField({box, Control(kLabelFirst + c), on, off}, {FieldId::kAttachImage, c});
  }
  connect(Bottom(kIdAllCheck, kTextAllCheck, kAllCheckAt), &QAbstractButton::clicked, this,
          &CAttachImageDlg::OnAllCheck);
  connect(Bottom(kIdReturnAll, kTextReturnAll, kReturnAllAt), &QAbstractButton::clicked, this,
          &CAttachImageDlg::OnReturnAll);
  connect(Bottom(kIdThird, kTextPrev, kThirdAt), &QAbstractButton::clicked, this, &CAttachImageDlg::OnPrev);
  Refresh();
}

// Besides the On/Off looks, the check boxes are synced to the tick state, which is how All Check
// and Return All become visible.
void CAttachImageDlg::Refresh() {
  for (int c = 0; c < m_state.ticks.Rows(); ++c) {
    const OnOffLooks looks = AttachLooks(Record(), c);
    Control<CSkinTextButton>(kOnFirst + c)->SetState(looks.on);
    Control<CSkinTextButton>(kOffFirst + c)->SetState(looks.off);
    Control<CSkinCheckBox>(kCheckFirst + c)->SetCheck(m_state.ticks.Ticked(c) ? 1 : 0);
  }
}

// The tick state is passed along with the row, so the write can take the ticked rows into account.
void CAttachImageDlg::SetOnOff(int row, bool on) {
  AttachSetOnOff(Record(), m_state, row, on);
  Refresh();
}

// Only the state is updated here; the box already shows its new tick, so no redraw is needed.
void CAttachImageDlg::OnTick(int row) {
  m_state.ticks.SetTick(row, Control<CSkinCheckBox>(kCheckFirst + row)->GetCheck() != 0);
}

void CAttachImageDlg::OnAllCheck() {
  m_state.ticks.AllCheck();
  Refresh();
}

void CAttachImageDlg::OnReturnAll() {
  m_state.ticks.ReturnAll();
  Refresh();
}

// Returns to event page 1, the only page with the Attach Image button.
void CAttachImageDlg::OnPrev() { Frame()->ShowPage(SetupSlot::kEventAction1); }

// ---- The factory ------------------------------------------------------------------

QWidget* MakeSetupPageWindow(CRemoteSetupDlg* frame, SetupSlot slot) {
  // Pages are built by slot; the three event pages share one class, told apart by page number. An
  // unknown slot gives nullptr.
  switch (slot) {
    case SetupSlot::kCameraColor: return new CCameraColorDlg(frame);
    case SetupSlot::kCameraName: return new CCameraNameDlg(frame);
    case SetupSlot::kSequence: return new CSequenceDlg(frame);
    case SetupSlot::kDisplayEtc: return new CDisplayEtcDlg(frame);
    case SetupSlot::kCameraStatus: return new CCameraStatusDlg(frame);
    case SetupSlot::kMailSetup: return new CMailSetupDlg(frame);
    case SetupSlot::kMailChange: return new CMailChangeDlg(frame);
    case SetupSlot::kEventAction1: return new CEventActionDlg(frame, 1);
    case SetupSlot::kEventAction2: return new CEventActionDlg(frame, 2);
    case SetupSlot::kEventAction3: return new CEventActionDlg(frame, 3);
    case SetupSlot::kAttachImage: return new CAttachImageDlg(frame);
    default: return nullptr;
  }
}

}  // namespace vidarc
