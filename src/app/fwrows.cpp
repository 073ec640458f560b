/*
 * Builds the firmware dialog's rows and carries out the run's calls on them. The constructor lays
 * out kFwRows rows, each a tick, a name label, a progress bar and a result label. The other
 * methods reach those widgets by row index, next to the slot table that says whether each row's
 * image is still to send. ShowOffered joins the scan's marks with the connection request's last
 * answer for each part and clears the mark of a part already written. Ticked, AnyTicked and the
 * tick-locking methods then work from those marks and ticks.
 */
#include "app/fwrows.h"

#include <QAbstractButton>

#include "net/firmwarerequest.h"
#include "net/protocol.h"
#include "ui/reshelpers.h"
#include "ui/respack.h"
#include "ui/skincheck.h"
#include "ui/skinlabel.h"
#include "ui/skinslider.h"

namespace vidarc {

namespace {

// Each widget kind takes consecutive control ids from its base, one per row: row 2's tick is
// kCheckFirst + 2 and its result label kResultFirst + 2.
constexpr int kCheckFirst = 490;
constexpr int kLabelFirst = 790;
constexpr int kProgressFirst = 796;
constexpr int kResultFirst = 802;
constexpr COLORREF kRowText = 0x783C3C;

// The rows' result texts (the rows' names: FwRowText).
constexpr uint32_t kTextCancelled = 5190, kTextNoSpace = 5191, kTextWrongImage = 5192;
constexpr uint32_t kTextFailed = 5193, kTextDone = 5194, kTextRefused = 5083;
constexpr uint32_t kTextRefusedFor = 5189;  // a refusal whose reason has no text of its own
// The connection ended while the recorder had the whole image.
constexpr uint32_t kTextResultUnknown = 5197;

// The text of a row for the recorder's last answer about its part.
QString AnswerText(uint16_t answer, int reason) {
  // Only a done, a failure or a refusal gives text; any other answer gives an empty string, which
  // clears a row's result.
  switch (answer) {
    case FW_UPDATE_DONE:
      return ResText(kTextDone);
    case FW_UPDATE_FAIL:
    case FW_DATA_RX_FAIL:
      return ResText(kTextFailed);
    case FW_UPDATE_NACK:
      if (reason == 1) return ResText(kTextRefused);
      if (reason == 17) return ResText(kTextNoSpace);
      if (reason == 18) return ResText(kTextWrongImage);
      // A reason without a text of its own goes into the general refusal text's placeholder, so
      // reason 5 shows its number.
      return ResText(kTextRefusedFor).arg(reason);
    default:
      return {};
  }
}

// kNone gives 0, which ShowResult turns into an empty text that clears the row.
uint32_t ResultText(FwRowResult result) {
  switch (result) {
    case FwRowResult::kFailed:
      return kTextFailed;
    case FwRowResult::kCancelled:
      return kTextCancelled;
    case FwRowResult::kDone:
      return kTextDone;
    case FwRowResult::kResultUnknown:
      return kTextResultUnknown;
    case FwRowResult::kNone:
      break;
  }
  return 0;
}

}  // namespace

CFwRowTable::CFwRowTable(QWidget* dialog, bool extraPart, std::function<void()> ticked) : m_bExtraPart(extraPart) {
  for (int r = 0; r < kFwRows; ++r) {
    // Rows start 19 pixels down and 23 apart, so row 2 sits at y 65; the tick is drawn one pixel
    // higher.
    const int y = 19 + 23 * r;
    auto* check = new CSkinCheckBox(dialog, kCheckFirst + r);
    check->SetBitmaps(1693, 1692, 1693, 1693, 1693, 1694, 0, 0, 0);
    check->setGeometry(18, y - 1, 15, 15);
    // Each tick's click holds its own copy of `ticked`.
    QObject::connect(check, &QAbstractButton::clicked, dialog, [ticked] { ticked(); });
    m_checks[size_t(r)] = check;
    auto label = [dialog](int id, int x, int y, int w) {
      auto* l = new CSkinLabel(dialog, id);
      l->SetBitmap(0, 1700);
      l->SetStyle(kRowText, kRowText, 0, 0, true, 9, QStringLiteral("Arial Bold"));
      l->setGeometry(x, y, w, 14);
      return l;
    };
    m_labels[size_t(r)] = label(kLabelFirst + r, 38, y, 78);
    // A zero text id leaves the row's name blank.
    if (const uint32_t text = FwRowText(r, m_bExtraPart)) m_labels[size_t(r)]->SetText(ResText(text));
    auto* bar = new CSkinProgress(dialog, kProgressFirst + r);
    bar->LoadBackBitmap(1644);
    bar->LoadFillBitmap(1645);
    bar->SetRange(0, 100);
    // When the back bitmap has no height, the bar falls back to 14 pixels.
    bar->setGeometry(94, y, 140, ResBitmap(1644).height() > 0 ? ResBitmap(1644).height() : 14);
    m_progress[size_t(r)] = bar;
    m_results[size_t(r)] = label(kResultFirst + r, 243, y, 132);
  }
}

int CFwRowTable::RowOfPart(int type) const { return FwTypeToRow(type, m_bExtraPart); }

bool CFwRowTable::ShowOffered(const CFirmwareRequest* request) {
  bool any = false;
  for (int r = 0; r < kFwRows; ++r) {
    const int type = FwRowToType(r, m_bExtraPart);
    FwImageSlot& slot = m_slots[size_t(r)];
    // The recorder's last word on the part while this connection lasts: a
    // part it wrote is not offered again, unless a newer image waits for it.
    const FwPartResult last = request && type >= 0 ? request->Result(type) : FwPartResult{};
    // A part marked with version 7 and last done at version 5 stays offered; done at 7 or later,
    // or not marked at all, counts as written.
    const bool written = last.answer == FW_UPDATE_DONE && (!slot.marked || slot.version <= last.version);
    if (written) slot.marked = false;
    // A row without a part (type below 0) is never offered, even when its slot is marked.
    const bool marked = type >= 0 && slot.marked;
    m_checks[size_t(r)]->SetCheck(marked ? 1 : 0);
    m_checks[size_t(r)]->setEnabled(marked);
    m_progress[size_t(r)]->SetTextStyle(marked || written, kRowText);
    if (written) m_progress[size_t(r)]->SetPos(100);
    // A zero answer leaves the result text as it was.
    if (last.answer != 0) m_results[size_t(r)]->SetText(AnswerText(last.answer, last.reason));
    any = any || marked;
  }
  return any;
}

void CFwRowTable::ShowWaiting(int row, bool writing, bool overdue) {
  // Its part is not offered again: the recorder has (or waits for) it.
  m_slots[size_t(row)].marked = false;
  m_checks[size_t(row)]->SetCheck(1);
  m_checks[size_t(row)]->setEnabled(false);
  m_progress[size_t(row)]->SetTextStyle(true, kRowText);
  if (writing) {
    m_progress[size_t(row)]->SetPos(100);
    ShowResult(row, overdue ? FwRowResult::kFailed : FwRowResult::kNone);
  } else {
    // Given up by the dialog it was sent from; the recorder has not said
    // its last word on it.
    ShowResult(row, FwRowResult::kCancelled);
  }
}

bool CFwRowTable::Ticked(int row) const { return m_checks[size_t(row)]->GetCheck() != 0; }

bool CFwRowTable::AnyTicked() const {
  bool any = false;
  for (int r = 0; r < kFwRows; ++r)
    any = any || (m_checks[size_t(r)]->GetCheck() && m_checks[size_t(r)]->isEnabled());
  return any;
}

void CFwRowTable::LockTicks() {
  for (CSkinCheckBox* c : m_checks) c->setEnabled(false);
}

void CFwRowTable::FreeMarkedTicks() {
  // Only rows still marked get a usable tick back; each tick keeps its check state.
  for (int r = 0; r < kFwRows; ++r) m_checks[size_t(r)]->setEnabled(m_slots[size_t(r)].marked);
}

void CFwRowTable::ShowProgress(int row, int percent) { m_progress[size_t(row)]->SetPos(percent); }

void CFwRowTable::ShowResult(int row, FwRowResult result) {
  const uint32_t textId = ResultText(result);
  // This setter ignores a row outside 0 to kFwRows-1, such as an open row of -1; the other setters
  // need a row in range.
  if (row >= 0 && row < kFwRows) m_results[size_t(row)]->SetText(textId ? ResText(textId) : QString());
}

void CFwRowTable::ShowRefusal(int row, int reason) {
  m_results[size_t(row)]->SetText(AnswerText(FW_UPDATE_NACK, reason));
}

// An empty text means no result, so ShowResult with kNone makes this false again.
bool CFwRowTable::ResultShown(int row) const { return !m_results[size_t(row)]->Text().isEmpty(); }

}  // namespace vidarc
