// The client account and live channel pages.
#include <QLineEdit>

#include "setup/frame/ownerbox.h"
#include "setup/system/systemsettings.h"
#include "setup/system/systemviews.h"
#include "ui/messagedlg.h"
#include "ui/respack.h"
#include "ui/skinbutton.h"
#include "ui/skincheck.h"
#include "ui/skinedit.h"
#include "ui/skinlabel.h"
#include "util/bytes.h"

namespace vidarc {

namespace {

// The Add and Change buttons share one place at the bottom right (304, 396); ShowTab shows Add
// only on the Account tab and Change only on the Archive Log tab, so they never overlap on screen.
constexpr int kLiveChButton = 480, kAddButton = 482, kChangeButton = 483;
constexpr int kTabFirst = 470;
// Indexed by tab: 0 Account, 1 Auto Log-out, 2 Archive Log; buttons get ids kTabFirst + tab, so
// 470-472.
constexpr uint32_t kTabBitmaps[3] = {2252, 2253, 2254};
constexpr int kTabTexts[3] = {5861, 5930, 5931};
constexpr uint32_t kOnBitmap = 2136, kOffBitmap = 2137;
// Where the account page hands the user over to the live channel page and
// back: a property of the frame, read once by the page it opens.
constexpr const char* kLiveChannelUser = "vidarc.liveChannelUser";
constexpr const char* kAccountFromLive = "vidarc.accountFromLive";

// Drops the place's control id; only the rectangle reaches Qt.
QRect Place(const ControlPlace& p) { return {p.x, p.y, p.width, p.height}; }

// An edit's text as the model takes it: one byte a character, with no
// temporary copy (the caller wipes it).
std::string EditText(const QLineEdit* e) { return SecretEditBytes(e); }

// Tells the operator that nothing was stored, in the main window's box.
void SayNotStored(CRemoteSetupDlg* frame, int text) {
  // A one-line box with an OK button; the text id is one of the kText...NotHeld constants.
  StatusBoxContent content;
  content.lines.push_back(ResText(uint32_t(text)));
  content.buttons = StatusButtons::kOk;
  // The main window's owner box takes it when linked; otherwise a modal skin dialog opens.
  if (IOwnerMessageBox* owner = frame->Linked().box) {
    owner->RunStatusBox(frame, content);
    return;
  }
  // The dialog's opacity is the frame's scaled to a byte: 1.0 gives 255, 0.5 gives 127 (127.5
  // truncated).
  CSkinMessageDlg box(frame, uint8_t(frame->windowOpacity() * 255.0));
  box.SetContent(content);
  box.DoModal();
}

}  // namespace

// ---- Account page --------------------------------------------------------------------

CAccountSetupDlg::CAccountSetupDlg(CRemoteSetupDlg* frame, bool fromLiveChannel, int user)
    : CSystemPageDlg(frame, 1684),
      m_state(OpenAccountPage(MakeAccountFacts(frame->m_pRecord->Version(), Recorder().Facts()), fromLiveChannel,
                              user)),
      m_denied(LoadPasswordDenyList()) {
  // The table builds one user's values, rights and tabs; the older layouts build one caption and
  // ID label per row. Both then share the three ID and password edits and Add.
  const AccountFacts& f = m_state.facts;
  const bool table = f.layout == AccountLayout::kTable;
  if (table) {
    static constexpr int kCaptionTexts[7] = {5852, 5701, 5853, 5486, 5487, 5488, 5854};
    // Captions 790-796 run down at 23 pixels a row: k = 6 lands at y 170.
    for (int k = 0; k < 7; ++k) Caption(790 + k, {20, 32 + 23 * k, 110, 14}, Res(kCaptionTexts[k]));
    for (int k = 0; k < 3; ++k) {
      // Labels 797-799 show user, ID and level; clicking label k opens list type k, matching the
      // model's types 0, 1 and 2.
      CSkinLabel* v = Value(797 + k, {154, 31 + 23 * k, 230, 14});
      connect(v, &CSkinLabel::clicked, this, [this, k] { OnLabel(k); });
    }
    m_boxes = AccountRightBoxes(f.version);
    for (const RightBox& b : m_boxes) {
      // Before 3.12 the ninth box is never created, so later lookups of its control come back
      // empty and ShowUser skips it.
      if (b.right == kNinthRight && !f.right9) continue;
      CSkinCheckBox* c = Check(b.boxId, 154, b.y);
      Caption(b.captionId, {194, b.y, 160, 14}, Res(b.captionText));
      const int right = b.right;
      connect(c, &QAbstractButton::clicked, this, [this, right] { OnRightClicked(right); });
    }
    if (f.tabs) {
      for (int t = 0; t < 3; ++t) {
        // Three tabs 133 pixels wide from x 2: the last spans x 268-401.
        CSkinTextButton* b = TextButton(kTabFirst + t, kTabBitmaps[t], {2 + 133 * t, 0, 133, 24}, Res(kTabTexts[t]),
                                        0, true, kTabColours);
        connect(b, &QAbstractButton::clicked, this, [this, t] { OnTab(t); });
      }
      // Auto Log-out tab: captions 808-809, and value labels 810-811 that open list types 5 and 6.
      Caption(808, {20, 32, 110, 14}, Res(5928));
      Caption(809, {20, 55, 110, 14}, Res(5603));
      for (int k = 0; k < 2; ++k) {
        CSkinLabel* v = Value(810 + k, {154, 31 + 23 * k, 230, 14});
        connect(v, &CSkinLabel::clicked, this, [this, k] { OnLabel(5 + k); });
      }
      // Archive Log tab: captions 812-813 and the two digit edits 533-534, kept as m_pEdit[3] and
      // m_pEdit[4].
      Caption(812, {20, 32, 110, 14}, Res(5487));
      Caption(813, {20, 55, 110, 14}, Res(5488));
      for (int k = 0; k < 2; ++k) {
        auto* e = new CDigitEdit(this);
        SetDlgCtrlID(e, 533 + k);
        e->setGeometry(154, 29 + 23 * k, 230, 17);
        e->SetTypingLimit(8);
        e->setEchoMode(QLineEdit::Password);
        e->SetTextColor(0x783C3C);
        connect(e, &QLineEdit::textChanged, this, [this] { UpdateChangeButton(); });
        m_pEdit[3 + k] = e;
      }
      CSkinTextButton* change =
          TextButton(kChangeButton, kBarButtonBitmap, {304, 396, 97, 22}, Res(5929), 0, true, kBarColours);
      connect(change, &QAbstractButton::clicked, this, &CAccountSetupDlg::OnChangeArchivePassword);
      // A record that ends before the archive password cannot take one.
      const bool archive = AccountArchiveHeld(Record());
      // The archive edits and Change look disabled when the record ends before the archive
      // password.
      for (QWidget* w : {static_cast<QWidget*>(m_pEdit[3]), static_cast<QWidget*>(m_pEdit[4]),
                         static_cast<QWidget*>(change)})
        ShowHeld(w, archive);
    }
    CSkinTextButton* live =
        TextButton(kLiveChButton, kBarButtonBitmap, {2, 396, 97, 22}, Res(6086), 0, true, kBarColours);
    connect(live, &QAbstractButton::clicked, this, &CAccountSetupDlg::OnLiveChannel);
  } else {
    // Clicking a row's ID label opens list type equal to the row.
    for (const AccountOldRow& r : AccountOldRows(f.layout)) {
      Caption(r.caption.id, Place(r.caption), AccountRowCaption(r.row));
      CSkinLabel* v = Value(r.idLabel.id, Place(r.idLabel));
      const int row = r.row;
      connect(v, &CSkinLabel::clicked, this, [this, row] { OnLabel(row); });
    }
  }
  // The table's edit captions are already among 790-796 (texts 5486-5488), so captions are placed
  // only for the older layouts.
  const AccountEditPlaces edits = AccountEditPlacesOf(f.layout);
  for (int k = 0; k < 3; ++k) {
    if (!table) Caption(edits.captions[k].id, Place(edits.captions[k]), Res(kAccountEditCaptionTexts[k]));
    // Edit 530 takes ID characters; 531 and 532 take digits and echo as a password.
    CSkinEdit* e = k == 0 ? static_cast<CSkinEdit*>(new CNameEdit(this)) : new CDigitEdit(this);
    SetDlgCtrlID(e, 530 + k);
    e->setGeometry(Place(edits.edits[k]));
    e->SetTypingLimit(8);  // typing only: a longer stored ID shows whole
    e->SetTextColor(0x783C3C);
    if (k > 0) e->setEchoMode(QLineEdit::Password);
    // Every change, the page's own included, re-checks Add.
    connect(e, &QLineEdit::textChanged, this, [this, k, e](const QString& text) {
      // Typing lower case sets the upper-case text, which fires this slot again; that second call
      // sees no change in case and re-checks Add, so returning here avoids checking twice.
      if (k == 0 && text != text.toUpper()) {
        e->setText(text.toUpper());
        return;
      }
      UpdateAddButton();
    });
    m_pEdit[k] = e;
  }
  CSkinTextButton* add = TextButton(kAddButton, kBarButtonBitmap, {304, 396, 97, 22}, Res(5240), 0, true, kBarColours);
  connect(add, &QAbstractButton::clicked, this, &CAccountSetupDlg::OnAdd);
  // Must follow the creation of m_pEdit[0..2], which CloseEdits and ShowUser use; the page opens
  // with the edits empty and Add off.
  CloseEdits();
  ShowUser();
  ShowTab();
}

CAccountSetupDlg::~CAccountSetupDlg() {
  // The edits' texts go with the page; nothing of a password stays behind.
  for (CSkinEdit* e : m_pEdit) WipeEditText(e);
}

// Empties each edit's text, then disables it.
void CAccountSetupDlg::CloseEdits() {
  for (int k = 0; k < 3; ++k) {
    WipeEditText(m_pEdit[k]);
    m_pEdit[k]->setEnabled(false);
  }
  // Add is switched off outright after the re-check, whatever the check decided.
  UpdateAddButton();
  if (auto* add = static_cast<CSkinTextButton*>(Control(kAddButton))) add->EnableButton(false);
}

// The ID edit gets the stored ID with the focus and all its text selected, so typing replaces it.
void CAccountSetupDlg::OpenEdits(const std::string& id) {
  for (int k = 0; k < 3; ++k) m_pEdit[k]->setEnabled(true);
  m_pEdit[0]->setText(QString::fromStdString(id));
  m_pEdit[0]->setFocus();
  m_pEdit[0]->selectAll();
  // Re-checks Add for the user the choice just opened.
  UpdateAddButton();
}

// Works on copies of the three texts; the password and confirmation copies are wiped as soon as
// the check has its answer.
void CAccountSetupDlg::UpdateAddButton() {
  std::string id = EditText(m_pEdit[0]), pw = EditText(m_pEdit[1]), confirm = EditText(m_pEdit[2]);
  const bool on = AccountAddEnabled(m_state, {id, pw, confirm}, m_denied);
  SecureWipe(pw);
  SecureWipe(confirm);
  if (auto* add = static_cast<CSkinTextButton*>(Control(kAddButton))) add->EnableButton(on);
}

void CAccountSetupDlg::UpdateChangeButton() {
  // Layouts without the Archive Log tab have no archive edits; nothing to check.
  if (!m_pEdit[3]) return;
  std::string pw = EditText(m_pEdit[3]), confirm = EditText(m_pEdit[4]);
  // Change also needs the record to hold the archive password.
  const bool on = ArchiveChangeEnabled(m_state, pw, confirm) && AccountArchiveHeld(Record());
  SecureWipe(pw);
  SecureWipe(confirm);
  if (auto* b = static_cast<CSkinTextButton*>(Control(kChangeButton))) b->EnableButton(on);
}

void CAccountSetupDlg::ShowUser() {
  const AccountFacts& f = m_state.facts;
  // Older layouts show every row's ID at once, each disabled-looking when the record does not hold
  // that user whole.
  if (f.layout != AccountLayout::kTable) {
    for (const AccountOldRow& r : AccountOldRows(f.layout))
      if (auto* l = static_cast<CSkinLabel*>(Control(r.idLabel.id))) {
        l->SetText(QString::fromStdString(AccountIdShown(Record(), f, r.row)));
        ShowHeld(l, AccountUserHeld(Record(), f, r.row));
      }
    return;
  }
  // The table shows only the chosen user: name in 797, ID in 798, level in 799.
  const int u = m_state.user;
  static_cast<CSkinLabel*>(Control(797))->SetText(Shown(AccountUserName(u)));
  static_cast<CSkinLabel*>(Control(798))->SetText(QString::fromStdString(AccountIdShown(Record(), f, u)));
  static_cast<CSkinLabel*>(Control(799))->SetText(Shown(AccountLevelShown(Record(), f, u).text));
  for (const RightBox& b : m_boxes)
    if (auto* c = static_cast<CSkinCheckBox*>(Control(b.boxId)))
      c->SetCheck(AccountRightTicked(Record(), f, u, b.right) ? 1 : 0);
  // Labels 810-811 exist only with tabs, so before 3.1 the lookups find nothing.
  for (int k = 0; k < 2; ++k)
    if (auto* l = static_cast<CSkinLabel*>(Control(810 + k)))
      l->SetText(Shown(AccountAutoLogoutShown(Record(), f, u, k).text));
  // What a short record does not hold of this user looks disabled.
  ShowHeld(Control(798), AccountUserHeld(Record(), f, u));
  UserFields fields;
  // A user the layout lacks has no fields; the controls keep no field binding.
  if (!UserFieldsOf(f.layout, u, fields)) return;
  // Binds each control to its record element: level and the two auto log-out times at the user's
  // index, each right at RightField's element.
  ShowField({Control(799)}, {fields.level, fields.index});
  for (const RightBox& b : m_boxes) ShowField({Control(b.boxId)}, RightField(fields, u, b.right));
  ShowField({Control(810)}, {fields.autoFirst, fields.index});
  ShowField({Control(811)}, {fields.autoSecond, fields.index});
}

void CAccountSetupDlg::ShowTab() {
  const AccountFacts& f = m_state.facts;
  SetBackground(AccountBackground(m_state));
  if (f.layout != AccountLayout::kTable) return;
  // Without tabs (3.0) the Account tab's controls always show.
  const int tab = f.tabs ? m_state.tab : 0;
  auto show = [this](int id, bool on) {
    if (QWidget* w = Control(id)) w->setVisible(on);
  };
  // 790-799 are the Account tab's captions and value labels.
  for (int id = 790; id <= 799; ++id) show(id, tab == 0);
  for (const RightBox& b : m_boxes) {
    show(b.boxId, tab == 0);
    show(b.captionId, tab == 0);
  }
  for (int k = 0; k < 3; ++k) m_pEdit[k]->setVisible(tab == 0);
  show(kAddButton, tab == 0);
  // Live CH follows its own rule rather than the tab alone.
  show(kLiveChButton, AccountLiveChannelShown(m_state));
  for (int id = 808; id <= 811; ++id) show(id, tab == 1);
  for (int id = 812; id <= 813; ++id) show(id, tab == 2);
  show(533, tab == 2);
  show(534, tab == 2);
  show(kChangeButton, tab == 2);
  if (f.tabs)
    for (int t = 0; t < 3; ++t)
      if (auto* b = static_cast<CSkinTextButton*>(Control(kTabFirst + t))) {
        // Enabling sets the normal look, so the open tab is lit after it.
        b->EnableButton(AccountTabEnabled(m_state, t));
        b->SetState(t == tab ? 1 : 0);
      }
  // Opening the Archive Log tab puts the focus in the first password edit and re-checks Change.
  if (tab == 2 && m_pEdit[3]) {
    m_pEdit[3]->setFocus();
    UpdateChangeButton();
  }
  update();
}

void CAccountSetupDlg::OnTab(int tab) {
  // Popups close even when the tab is refused.
  Frame()->ClosePopups();
  if (!AccountSelectTab(m_state, tab)) return;
  ShowTab();
}

void CAccountSetupDlg::OnLabel(int type) {
  const AccountListAnswer a = AccountOpenList(Record(), m_state, type);
  // The model may close the edits even when no list opens.
  if (a.closeEdits) CloseEdits();
  if (!a.offer) return;
  QWidget* anchor = nullptr;
  if (m_state.facts.layout == AccountLayout::kTable) {
    // Table types index their label; types 3 and 4 have no label of their own.
    const int ids[7] = {797, 798, 799, 0, 0, 810, 811};
    if (type >= 0 && type < 7) anchor = Control(ids[type]);
  } else {
    const std::vector<AccountOldRow> rows = AccountOldRows(m_state.facts.layout);
    if (type >= 0 && size_t(type) < rows.size()) anchor = Control(rows[size_t(type)].idLabel.id);
  }
  OpenList(anchor, *a.offer);
}

void CAccountSetupDlg::OnListChosen(int row, int index) {
  const AccountChoice c = AccountListChosen(Record(), m_state, row, index);
  // Closing comes before the refresh, and opening after it, so the ID edit's text and focus
  // survive ShowUser.
  if (c.closeEdits) CloseEdits();
  ShowUser();
  if (c.openEdits) OpenEdits(c.editId);
}

void CAccountSetupDlg::OnAdd() {
  std::string id = EditText(m_pEdit[0]), pw = EditText(m_pEdit[1]), confirm = EditText(m_pEdit[2]);
  const AccountAddAnswer a = AccountAdd(Record(), m_state, {id, pw, confirm}, m_denied);
  SecureWipe(pw);
  SecureWipe(confirm);
  // Nothing was written: the edits close, the labels refresh and the operator is told.
  if (a.outcome == AccountAddAnswer::kNotHeld) {
    CloseEdits();
    ShowUser();
    SayNotStored(Frame(), kTextUserNotHeld);
    return;
  }
  if (a.closeEdits) {
    CloseEdits();
  } else if (a.clearPasswords) {
    // A refused Add keeps the ID but empties both passwords; the re-check then finds Add off,
    // since the password is empty.
    WipeEditText(m_pEdit[1]);
    WipeEditText(m_pEdit[2]);
    UpdateAddButton();
  }
  if (a.focusId) {
    m_pEdit[0]->setFocus();
    m_pEdit[0]->selectAll();
  }
  // Shows the stored ID, or the unchanged one after a refusal.
  ShowUser();
}

void CAccountSetupDlg::OnChangeArchivePassword() {
  if (!m_pEdit[3]) return;
  std::string pw = EditText(m_pEdit[3]), confirm = EditText(m_pEdit[4]);
  // Both answers come from the same copies, taken before they are wiped.
  const bool enabled = ArchiveChangeEnabled(m_state, pw, confirm);
  const bool stored = !ArchiveChange(Record(), m_state, pw, confirm).Empty();
  SecureWipe(pw);
  SecureWipe(confirm);
  // When Change was not allowed the edits keep their texts; otherwise they are emptied whether or
  // not anything was stored.
  if (!enabled) return;
  WipeEditText(m_pEdit[3]);
  WipeEditText(m_pEdit[4]);
  UpdateChangeButton();
  if (!stored) SayNotStored(Frame(), kTextArchiveNotHeld);
}

void CAccountSetupDlg::OnRightClicked(int right) {
  for (const RightBox& b : m_boxes) {
    if (b.right != right) continue;
    auto* c = static_cast<CSkinCheckBox*>(Control(b.boxId));
    if (!c) return;
    // The box already shows the clicked state; the model answers what it must show, the record's
    // value when the change is not allowed.
    const RightAnswer a = AccountRightClicked(Record(), m_state, right, c->GetCheck() != 0);
    c->SetCheck(a.ticked ? 1 : 0);
    return;
  }
}

void CAccountSetupDlg::OnLiveChannel() {
  // Re-checks the rule in case the button was pressed where it should not show.
  if (!AccountLiveChannelShown(m_state)) return;
  // Handed over through the frame; TakeHandedUser reads and clears it when the live channel page
  // opens.
  Frame()->setProperty(kLiveChannelUser, m_state.user);
  Frame()->ShowPage(SetupSlot::kLiveChannelAuth);
}

// ---- Live channel page ---------------------------------------------------------------

CLiveChannelAuthDlg::CLiveChannelAuthDlg(CRemoteSetupDlg* frame, int user)
    : CSystemPageDlg(frame, kLiveChannelBackground),
      m_state(frame->m_pRecord->Version(), user, Recorder().Facts(), frame->Context()) {
  // One row per tick row at 23-pixel steps: check box 490+i, caption 790+i, On 550+i, Off 570+i.
  for (int i = 0; i < m_state.ticks.Rows(); ++i) {
    CSkinCheckBox* c = Check(490 + i, 6, 7 + 23 * i);
    connect(c, &QAbstractButton::clicked, this, [this, i, c] {
      // A tick changes only the page state, not the record.
      LiveChannelSetTick(m_state, i, c->GetCheck() != 0);
      Refresh();
    });
    Caption(790 + i, {28, 9 + 23 * i, 60, 14}, CameraLabel(i));
    CSkinTextButton* on = TextButton(550 + i, kOnBitmap, {135, 6 + 23 * i, 100, 17}, Res(kTextOn), 38, false,
                                     kBarColours);
    CSkinTextButton* off = TextButton(570 + i, kOffBitmap, {236, 6 + 23 * i, 100, 17}, Res(kTextOff), 38, false,
                                      kBarColours);
    connect(on, &QAbstractButton::clicked, this, [this, i] { SetOnOff(i, true); });
    connect(off, &QAbstractButton::clicked, this, [this, i] { SetOnOff(i, false); });
    // Each user has 16 live channel elements: user 2, row 3 binds element 35.
    ShowField({c, Control(790 + i), on, off}, {FieldId::kLiveChannel, 16 * m_state.user + i});
  }
  CSkinTextButton* all = TextButton(480, kBarButtonBitmap, {2, 396, 97, 22}, Res(kTextAllCheck), 0, true, kBarColours);
  CSkinTextButton* none =
      TextButton(481, kBarButtonBitmap, {103, 396, 97, 22}, Res(kTextReturnAll), 0, true, kBarColours);
  CSkinTextButton* prev =
      TextButton(kLiveChannelPrev, kBarButtonBitmap, {304, 396, 97, 22}, Res(kTextPrev), 0, true, kBarColours);
  connect(all, &QAbstractButton::clicked, this, &CLiveChannelAuthDlg::OnAllCheck);
  connect(none, &QAbstractButton::clicked, this, &CLiveChannelAuthDlg::OnReturnAll);
  connect(prev, &QAbstractButton::clicked, this, &CLiveChannelAuthDlg::OnPrev);
  Refresh();
}

void CLiveChannelAuthDlg::Refresh() {
  for (int i = 0; i < m_state.ticks.Rows(); ++i) {
    // On and off looks come from the record with the page state; the tick from the state alone.
    const OnOffLooks l = LiveChannelLooks(Record(), m_state, i);
    static_cast<CSkinTextButton*>(Control(550 + i))->SetState(l.on);
    static_cast<CSkinTextButton*>(Control(570 + i))->SetState(l.off);
    static_cast<CSkinCheckBox*>(Control(490 + i))->SetCheck(m_state.ticks.Ticked(i) ? 1 : 0);
  }
}

void CLiveChannelAuthDlg::SetOnOff(int row, bool on) {
  // The On and Off buttons are what write the record.
  LiveChannelSetOnOff(Record(), m_state, row, on);
  Refresh();
}

void CLiveChannelAuthDlg::OnAllCheck() {
  // Ticks every row in the page state only.
  LiveChannelAllCheck(m_state);
  Refresh();
}

void CLiveChannelAuthDlg::OnReturnAll() {
  LiveChannelReturnAll(m_state);
  Refresh();
}

void CLiveChannelAuthDlg::OnPrev() {
  // The account page reopens on this user, as if back from the live channel page.
  Frame()->setProperty(kAccountFromLive, m_state.user);
  Frame()->ShowPage(SetupSlot::kAccountSetup);
}

// The two pages' openers read the user handed over, once.
int TakeHandedUser(CRemoteSetupDlg* frame, bool toLiveChannel, bool& handed) {
  // The key depends on the direction: to the live channel page or back to the account page.
  const char* key = toLiveChannel ? kLiveChannelUser : kAccountFromLive;
  const QVariant v = frame->property(key);
  handed = v.isValid();
  // Cleared after reading, so a later open without a handover sees no value, gets handed false and
  // user 0.
  frame->setProperty(key, QVariant());
  return handed ? v.toInt() : 0;
}

}  // namespace vidarc
