/*
 * Builds and runs the remote setup frame. The constructor creates the tab buttons and wires them
 * and OK, Cancel and Close; OnInitDialog skins them, reads the recorder facts and opens the
 * Display tab. Tabs keep one live menu, ShowPage keeps one page in the slot table, and the Open
 * methods put one popup in its slot after closing the open ones. Slider and number popups hand
 * values back through ClosePopups and the Route methods, which reach a page only while it is still
 * in the slot table. EndFrame sets m_bEnded once, after which popup openers, OK and reply delivery
 * do nothing.
 */
#include "setup/frame/remotesetup.h"

#include <QMouseEvent>

#include "setup/frame/setupwindows.h"
#include "ui/respack.h"
#include "ui/skinedit.h"
#include "ui/skin.h"

namespace vidarc {

namespace {

constexpr uint32_t kFrameBack = 1650;
constexpr uint32_t kOkCancelStrip = 2260;
constexpr uint32_t kCloseStrip = 1651;
constexpr uint32_t kTextOK = 5541;
constexpr uint32_t kTextCancel = 5542;
// Left edges of the four tab buttons, indexed by SetupMenu value; each button is 71 wide.
constexpr int kTabX[4] = {22, 93, 164, 235};

// OK and Cancel share the bitmap strip, bold font and four text colours and differ only in text.
void SetUpOkCancel(CSkinTextButton& b, uint32_t text) {
  b.LoadBitmaps(kOkCancelStrip);
  b.SetFont(9, 0, 700, QStringLiteral("Arial Bold"));
  b.SetTextColours(0xFFFFFF, 0xF1EB62, 0xF1EB62, 0xBEB9B3);
  b.SetText(0, ResText(text), true);
}

}  // namespace

CRemoteSetupDlg::CRemoteSetupDlg(const Links& links, ConfigRecord record, uint8_t alpha, QWidget* parent)
    : CSkinDialog(parent),
      m_pRecord(nullptr),
      m_btnOK(this, IDOK),
      m_btnCancel(this, IDCANCEL),
      m_btnClose(this, IDC_SETUP_CLOSE),
      m_links(links),
      m_byAlpha(alpha),
      m_exchange(links.owner, GetSafeHwnd(), std::move(record)) {
  // m_pRecord points into the exchange's own record, so it is valid while the exchange lives.
  m_pRecord = &m_exchange.Record();
  m_byVerMajor = m_exchange.Record().Version().major;
  m_byVerMinor = m_exchange.Record().Version().minor;
  setMouseTracking(true);
  // Each button captures its index, so a click on button t opens SetupMenu(t).
  for (int t = 0; t < 4; ++t) {
    auto* b = new CSkinButton(this, IDC_SETUP_TAB_FIRST + t);
    m_btnTabs[size_t(t)] = b;
    connect(b, &QAbstractButton::clicked, this, [this, t] { OnTab(SetupMenu(t)); });
  }
  connect(&m_btnOK, &QAbstractButton::clicked, this, &CRemoteSetupDlg::OnOK);
  connect(&m_btnCancel, &QAbstractButton::clicked, this, &CRemoteSetupDlg::OnCancel);
  // Close ends the frame exactly as Cancel does.
  connect(&m_btnClose, &QAbstractButton::clicked, this, &CRemoteSetupDlg::OnCancel);
}

CRemoteSetupDlg::~CRemoteSetupDlg() {
  // Popups go without delivering: the pages they would deliver to go too.
  for (size_t s = 0; s < m_slots.size(); ++s) delete m_slots[s].data();
  // The exchange wipes the record and the bytes to send as it goes.
}

int CRemoteSetupDlg::DoModal() {
  OnInitDialog();
  // If the frame already ended during OnInitDialog, exec is not entered and the result set by done
  // decides.
  if (m_bEnded) return result() == IDOK ? IDOK : IDCANCEL;
  return exec() == IDOK ? IDOK : IDCANCEL;
}

void CRemoteSetupDlg::OnInitDialog() {
  // Runs once, since both DoModal and tests may call it.
  if (m_bStarted) return;
  m_bStarted = true;
  SetBackground(ResBitmap(kFrameBack), QRect(0, 0, kSetupFrameWidth, kSetupFrameHeight), true);
  SetDragRect(QRect(0, 0, kSetupFrameWidth, kSetupFrameHeight));
  for (const SetupMenuDef& m : SetupMenus()) {
    CSkinButton* b = m_btnTabs[size_t(m.menu)];
    b->LoadBitmaps(uint32_t(m.tabBitmap));
    b->setGeometry(kTabX[int(m.menu)], 1, 71, 65);
  }
  SetUpOkCancel(m_btnOK, kTextOK);
  SetUpOkCancel(m_btnCancel, kTextCancel);
  m_btnOK.setGeometry(400, 516, 97, 22);
  m_btnCancel.setGeometry(501, 516, 97, 22);
  m_btnClose.LoadBitmaps(kCloseStrip);
  m_btnClose.setGeometry(580, 12, 26, 26);
  SizeAndCentre(kSetupFrameWidth, kSetupFrameHeight);

  // The product number is read only from a connected session; otherwise the facts come from the
  // record's version alone.
  std::optional<uint8_t> product;
  if (Owner() && Owner()->Session().IsConnected()) product = Owner()->Session().ProductNumber();
  m_facts = MakeSetupFacts(m_exchange.Record().Version(), product);
  // These public copies mirror m_facts for the pages that read them.
  m_nTimeDelay = 0;
  m_nModelClass = m_facts.m_nModelClass;
  m_nLowRateStep = m_facts.m_nLowRateStep;
  m_bCamCapFlags = m_facts.m_bCamCapFlags;
  OnDisplayTab();
  ApplyOpacity(m_byAlpha);
}

CSetupMenuDlg* CRemoteSetupDlg::Menu(SetupMenu menu) const {
  return static_cast<CSetupMenuDlg*>(m_menus[size_t(menu)].data());
}

PageContext CRemoteSetupDlg::Context() const {
  PageContext c;
  c.facts = m_facts;
  std::optional<uint8_t> channels;
  // With no connected session, PageRowCount decides the rows without a channel count.
  if (Owner() && Owner()->Session().IsConnected()) channels = uint8_t(Owner()->Session().ChannelCount());
  c.rows = PageRowCount(channels);
  return c;
}

// ---- Tabs and openers ----

void CRemoteSetupDlg::OnTab(SetupMenu menu) {
  // An open slider box or number entry is applied before its page can go.
  ClosePopups();
  for (CSkinButton* b : m_btnTabs) b->SetState(0);
  m_btnTabs[size_t(menu)]->SetState(1);
  // Other menus are hidden at once; deleteLater defers their deletion to the event loop, so a
  // click still being handled inside one can finish.
  for (size_t m = 0; m < m_menus.size(); ++m) {
    if (SetupMenu(m) == menu || !m_menus[m]) continue;
    QWidget* w = m_menus[m].data();
    m_menus[m] = nullptr;
    w->hide();
    w->deleteLater();
  }
  // Reselecting the current tab reshows its menu rather than building another.
  if (m_menus[size_t(menu)]) {
    m_menus[size_t(menu)]->show();
    return;
  }
  auto* w = new CSetupMenuDlg(this, menu);
  m_menus[size_t(menu)] = w;
  w->show();
}

void CRemoteSetupDlg::ShowPage(SetupSlot slot, const SetupPageArgs& args) {
  // Popup slots and slots out of range are refused; popups have their own openers.
  if (IsPopupSlot(slot) || int(slot) < 0 || int(slot) >= kSetupPageSlots) return;
  ClosePopups();
  m_pageArgs = args;
  QWidget* own = Slot(slot);
  // An open page of this slot is kept and reshown, not rebuilt, although the new args are still
  // stored.
  DestroyOtherPages(own);
  if (own) {
    own->show();
    return;
  }
  QWidget* page = nullptr;
  // Sources are asked in order. Within a source, the window factory is tried before the rows
  // factory, and the first thing made ends the search.
  for (const SetupPageSource& source : m_pageSources) {
    if (source.window) page = source.window(this, slot);
    if (page) break;
    if (auto rows = source.rows ? source.rows(slot, Context(), m_exchange.Record()) : nullptr) {
      page = new CSetupRowPageDlg(this, std::move(rows));
      break;
    }
  }
  // When no source makes the slot, a placeholder fills it.
  if (!page) page = new CSetupPlaceholderDlg(this, slot);
  m_slots[size_t(slot)] = page;
  page->setGeometry(kSetupPageX, kSetupPageY, kSetupPageWidth, kSetupPageHeight);
  page->show();
}

void CRemoteSetupDlg::DestroySlot(SetupSlot slot) {
  QWidget* w = m_slots[size_t(slot)].data();
  if (!w) return;
  // Clearing first makes a second call for the same slot return at once.
  m_slots[size_t(slot)] = nullptr;
  // Out of sight at once; deleted once the event that asked for it is over
  // (it may be the window's own).
  w->hide();
  w->deleteLater();
}

void CRemoteSetupDlg::DestroyOtherPages(QWidget* keep) {
  for (const SetupSlotDef& d : SetupSlots()) {
    QWidget* w = Slot(d.slot);
    if (!w || w == keep) continue;
    // What a page still holds typed goes into the record before it goes.
    if (auto* page = dynamic_cast<ISetupCommitPage*>(w); page && !m_bEnded && !IsPopupSlot(d.slot)) page->CommitEdits();
    DestroySlot(d.slot);
  }
}

void CRemoteSetupDlg::OnOK() {
  if (m_bEnded) return;
  // Values on an open slider box or number entry are applied first.
  ClosePopups();
  DestroyOtherPages(nullptr);
  EndFrame(IDOK);
}

void CRemoteSetupDlg::OnCancel() { EndFrame(IDCANCEL); }

void CRemoteSetupDlg::EndFrame(int result) {
  if (m_bEnded) return;
  m_bEnded = true;
  // Cancel: the popups go without delivering; nothing is kept to send.
  for (const SetupSlotDef& d : SetupSlots()) DestroySlot(d.slot);
  m_exchange.EndExchange(result == IDOK);
  done(result);
}

LRESULT CRemoteSetupDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CLOSE:
      // The connection's close request: the frame ends as Cancel.
      OnCancel();
      return 0;
    case WM_RECORDER_REPLY:
      // Each reply goes to the page shown if it waits on one; the rest is
      // taken and dropped so the queue does not grow.
      for (auto& r : m_exchange.TakeReplies()) {
        // After the frame ends, replies are still taken and wiped but not delivered. Each reply
        // goes to the first visible slot window that takes replies, and to that one only.
        if (!m_bEnded)
          for (const QPointer<QWidget>& w : m_slots)
            if (auto* page = dynamic_cast<ISetupReplyPage*>(w.data()); page && w->isVisible()) {
              page->OnRecorderReply(*r);
              break;
            }
        // The payload is wiped whether or not a page took the reply.
        WipeBytes(r->payload);
      }
      return 0;
    default:
      return CSkinDialog::OnMessage(msg, wParam, lParam);
  }
}

// ---- Popups ----

void CRemoteSetupDlg::OpenPickList(QWidget* page, int row, const PickListRequest& request, bool grid) {
  // Closing first lets an open slider or number entry deliver before the new popup takes a slot;
  // after the frame ends, nothing opens.
  ClosePopups();
  if (m_bEnded) return;
  auto* w = new CSetupPickListDlg(this, page, row, request, grid);
  m_slots[size_t(SetupSlot::kPickList)] = w;
  w->show();
}

void CRemoteSetupDlg::OpenSlider(QWidget* page, int row, const ValuePopupRequest& request, bool timeMode) {
  ClosePopups();
  if (m_bEnded) return;
  auto* w = new CSetupSliderDlg(this, page, row, request, timeMode);
  m_slots[size_t(SetupSlot::kSlider)] = w;
  w->show();
}

void CRemoteSetupDlg::OpenNumberEntry(QWidget* page, int row, const PickListRequest& request, int minimum,
                                      int maximum) {
  ClosePopups();
  if (m_bEnded) return;
  auto* w = new CSetupNumberDlg(this, page, row, request, minimum, maximum);
  m_slots[size_t(SetupSlot::kNumberEntry)] = w;
  w->show();
  // Focus goes to the edit so typing reaches it at once.
  w->Edit()->setFocus();
}

void CRemoteSetupDlg::ClosePopups() {
  // The finish step: the value is taken from the popup's model and handed
  // over before the popup goes, never from its destruction.
  if (auto* s = qobject_cast<CSetupSliderDlg*>(Slot(SetupSlot::kSlider))) {
    // The result, owner page and row are read before DestroySlot hides the popup and queues its
    // deletion.
    const auto r = s->Model().Finish();
    QWidget* page = s->OwnerPage();
    const int row = s->Row();
    DestroySlot(SetupSlot::kSlider);
    RoutePopupSlider(page, row, r[0], r[1], r[2]);
  }
  // The pick list closes without handing anything over.
  DestroySlot(SetupSlot::kPickList);
  if (auto* n = qobject_cast<CSetupNumberDlg*>(Slot(SetupSlot::kNumberEntry))) {
    const int value = n->Model().Finish();
    QWidget* page = n->OwnerPage();
    const int row = n->Row();
    DestroySlot(SetupSlot::kNumberEntry);
    RoutePopupNumber(page, row, value);
  }
}

namespace {

// The open page that `page` is, or null when it went.
ISetupPage* LivePage(const std::array<QPointer<QWidget>, kSetupSlotCount>& table, QWidget* page) {
  // Only page slots holding this very window match, so a page destroyed since its popup opened
  // gets nothing.
  if (!page) return nullptr;
  for (int s = 0; s < kSetupPageSlots; ++s)
    if (table[size_t(s)].data() == page) return dynamic_cast<ISetupPage*>(page);
  return nullptr;
}

}  // namespace

void CRemoteSetupDlg::RoutePopupList(QWidget* page, int row, int index) {
  // Index -1 delivers nothing.
  if (index == -1) return;
  if (ISetupPage* p = LivePage(m_slots, page)) p->OnListChosen(row, index);
}

void CRemoteSetupDlg::RoutePopupSlider(QWidget* page, int row, int first, int second, int third) {
  if (ISetupPage* p = LivePage(m_slots, page)) p->OnNumberChosen(row, first, second, third);
}

void CRemoteSetupDlg::RoutePopupNumber(QWidget* page, int row, int value) {
  if (ISetupPage* p = LivePage(m_slots, page)) p->OnValueChosen(row, value);
}

// ---- The bare surface ----

void CRemoteSetupDlg::OnFrameHit(const QPoint& pos) {
  // Only a hit on the frame's own area with no child under it closes the popups.
  if (QRect(0, 0, kSetupFrameWidth, kSetupFrameHeight).contains(pos) && !childAt(pos)) ClosePopups();
}

void CRemoteSetupDlg::mousePressEvent(QMouseEvent* e) {
  OnFrameHit(e->position().toPoint());
  CSkinDialog::mousePressEvent(e);
}

void CRemoteSetupDlg::mouseMoveEvent(QMouseEvent* e) {
  // With mouse tracking on, merely moving over bare surface closes the popups, as a press does.
  OnFrameHit(e->position().toPoint());
  CSkinDialog::mouseMoveEvent(e);
}

}  // namespace vidarc
