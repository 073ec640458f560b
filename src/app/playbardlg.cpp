/*
 * Builds the sub-toolbar from the owner's bitmaps, places its controls from its BarFacts, and
 * turns each press into a call on the owner. Local mode and whether the playback came from an
 * event list are fixed when the bar is made; only the naming flag changes later, and each change
 * runs Layout again. moveEvent pulls every drag back to the place SnapTo finds in the display
 * area, and m_bSnapping keeps the bar's own moves from being snapped again. Marking a range and
 * adding a bookmark each take two presses, and the state between the presses stays in the bar.
 */
#include "app/playbardlg.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMoveEvent>
#include <QPainter>

#include "platform/messages.h"
#include "ui/skinbutton.h"
#include "platform/msgids.h"
#include "util/text.h"

namespace vidarc {

CPlaybackSubBarDlg::CPlaybackSubBarDlg(IPlayBarOwner& owner, uint8_t alpha, bool local, QWidget* parent)
    : CSkinDialog(parent), m_owner(owner) {
  m_facts.local = local;
  // Read once here; a later change to the event list does not change this bar's layout.
  m_facts.listPlay = owner.PlayBarEvents().on;
  setWindowFlag(Qt::Tool, true);
  setModal(false);
  m_left = owner.PlayBarBitmap(kBarLeftCap);
  m_middle = owner.PlayBarBitmap(kBarMiddle);
  m_right = owner.PlayBarBitmap(kBarRightCap);
  m_groove = owner.PlayBarBitmap(kBarGroove);
  // Button ids run on from kBarSlowBack, so id - kBarSlowBack is the slot in m_buttons that Button
  // reads back.
  for (int i = 0; i < 7; ++i) {
    const int id = kBarSlowBack + i;
    auto* b = new CSkinButton(this, id);
    b->SetStripPixmap(owner.PlayBarBitmap(BarButtonBitmap(id)));
    connect(b, &QAbstractButton::clicked, this, [this, id] { OnButton(id); });
    m_buttons[size_t(i)] = b;
  }
  m_pEdit = new QLineEdit(this);
  // The same 259-character limit is applied again when the name is stored.
  m_pEdit->setMaxLength(259);
  Layout();
  ApplyOpacity(alpha);
}

CPlaybackSubBarDlg::~CPlaybackSubBarDlg() = default;

CSkinButton* CPlaybackSubBarDlg::Button(int id) const {
  if (id < kBarSlowBack || id > kBarNext) return nullptr;
  return m_buttons[size_t(id - kBarSlowBack)];
}

void CPlaybackSubBarDlg::Layout() {
  const QPoint origin = m_owner.PlayBarOrigin();
  const int w = BarWidth(m_facts);
  // setGeometry raises a move event, which must not be snapped.
  m_bSnapping = true;  // the bar's own place is not a drop
  setGeometry(origin.x() + BarLeftOffset(m_facts), origin.y() + kBarTopOffset, w, kBarHeight);
  m_bSnapping = false;
  setFixedSize(w, kBarHeight);
  SetDragRect(QRect(0, 0, w, kBarHeight));
  for (int id : kBarControls) {
    const BarControlPlace p = PlaceBarControl(id, m_facts);
    QWidget* c = id == kBarNameEdit ? static_cast<QWidget*>(m_pEdit) : Button(id);
    c->setGeometry(p.rect.x, p.rect.y, p.rect.w, p.rect.h);
    c->setVisible(p.shown);
  }
  update();
}

void CPlaybackSubBarDlg::OnEraseBkgnd(QPainter& dc) {
  const BarPaint p = PaintBar(m_facts);
  dc.drawPixmap(0, 0, m_left);
  dc.drawPixmap(QRect(p.middleFrom, 0, p.middleTo - p.middleFrom, kBarHeight), m_middle);
  for (int g : {p.groove1, p.groove2})
    if (g >= 0) dc.drawPixmap(g, 0, m_groove);
  dc.drawPixmap(p.rightCap, 0, m_right);
}

void CPlaybackSubBarDlg::keyPressEvent(QKeyEvent* e) {
  // Enter neither presses a button nor closes the bar; Escape only ends
  // naming; Alt+F4 is swallowed.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return;
  if (e->key() == Qt::Key_Escape) {
    if (m_facts.naming) EndNaming();
    return;
  }
  if (e->key() == Qt::Key_F4 && (e->modifiers() & Qt::AltModifier)) return;
  CSkinDialog::keyPressEvent(e);
}

QPoint CPlaybackSubBarDlg::SnapTo(int x, int y) const {
  const QRect a = m_owner.PlayBarArea();
  // With no display area, the bar stays where it was dropped.
  if (a.isEmpty()) return {x, y};
  const BarPoint p = SnapBar(x, y, width(), height(), {a.x(), a.y(), a.width(), a.height()});
  return {p.x, p.y};
}

void CPlaybackSubBarDlg::moveEvent(QMoveEvent* e) {
  CSkinDialog::moveEvent(e);
  if (m_bSnapping) return;
  const QPoint to = SnapTo(e->pos().x(), e->pos().y());
  if (to != e->pos()) {
    // move raises moveEvent again, and the flag makes that second call return at once.
    m_bSnapping = true;
    move(to);
    m_bSnapping = false;
  }
}

void CPlaybackSubBarDlg::OnButton(int id) {
  switch (id) {
    case kBarSlowBack:
    case kBarSlowForward:
      // 10 and 11 are the owner's slow backward and slow forward codes.
      if (m_facts.local) m_owner.LocalPlayControl(id == kBarSlowBack ? 10 : 11);
      return;
    case kBarMark:
      if (!m_facts.local) OnMark();
      return;
    case kBarBookmark:
      if (m_facts.local) OnBookmark();
      return;
    case kBarBookmarkList:
      if (m_facts.local) m_owner.OpenBookmarkList();
      return;
    case kBarPrevious:
    case kBarNext: {
      // Only while the display's event list is set: an event list's Play
      // set it, another Play emptied it since.
      const DisplayEventList& events = m_owner.PlayBarEvents();
      // Both flags are needed: the bar's own flag fixed at creation and the list's current flag.
      if (!m_facts.listPlay || !events.on) return;
      const bool next = id == kBarNext;
      if (m_facts.local) {
        m_owner.JumpLocalRecording(next);
        return;
      }
      // PlanRemoteEventJump decides from the list and the play time whether a request is sent, and
      // which time and kind it carries.
      const RemoteEventJump j = PlanRemoteEventJump(events, m_owner.PlayBarTime());
      if (j.send) m_owner.JumpRemoteEvent(next, j.time, j.kind);
      return;
    }
    default:
      return;
  }
}

void CPlaybackSubBarDlg::OnMark() {
  const int32_t t = m_owner.PlayBarTime();
  // Without a play time, a press neither sets nor closes a mark.
  if (t <= 0) return;
  if (!m_bMarkSet) {
    Button(kBarMark)->SetState(1);
    m_nMarkFrom = t;
    m_bMarkSet = true;
    return;
  }
  Button(kBarMark)->SetState(0);
  m_nMarkTo = t;
  // Marks at 500 and then at 300 give the range 300 to 500.
  if (m_nMarkFrom > m_nMarkTo) std::swap(m_nMarkFrom, m_nMarkTo);
  const int32_t from = m_nMarkFrom, to = m_nMarkTo;
  m_bMarkSet = false;
  // Cleared so that the next press starts a new pair.
  m_nMarkFrom = m_nMarkTo = 0;
  m_owner.OpenBackupRange(from, to);
}

void CPlaybackSubBarDlg::OnBookmark() {
  if (!m_facts.naming) {
    m_record = BookmarkRecord{};
    const SlotResult r = FindFreeBookmarkSlot(m_owner.LogFolder() + "/" + kBookmarkFileName);
    // A file error and a full file both report kStatusBookmarksFull, with code 1 and code 0
    // respectively.
    if (r.error) {
      m_owner.PlayBarStatus(kStatusBookmarksFull, 1);
      return;
    }
    m_nSlot = r.slot;
    if (m_nSlot < 0) {
      m_owner.PlayBarStatus(kStatusBookmarksFull, 0);
      return;
    }
    m_pEdit->clear();
    m_facts.naming = true;
    Layout();
    m_pEdit->setFocus();
    // The time and path are taken when naming starts, not when the name is confirmed.
    const int32_t t = m_owner.PlayBarTime();
    m_record.time = t > 0 ? uint32_t(t) : 0;
    m_record.path = m_owner.PlayingRecordingPath();
    return;
  }
  const std::string name = TextToBytes(m_pEdit->text());
  if (name.empty()) return;  // an empty name keeps the edit open
  m_facts.naming = false;
  if (m_nSlot != -1) {
    m_record.inUse = true;
    m_record.name = name.substr(0, 259);
    // A failed write is reported as code 1, the same as a failed slot search.
    if (!WriteBookmark(m_owner.LogFolder(), m_nSlot, m_record)) m_owner.PlayBarStatus(kStatusBookmarksFull, 1);
  }
  Layout();
}

// Escape ends naming without saving; the chosen slot and record stay until the next bookmark press
// overwrites them.
void CPlaybackSubBarDlg::EndNaming() {
  m_facts.naming = false;
  Layout();
}

}  // namespace vidarc
