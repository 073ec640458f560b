/*
 * Models the account settings page without widgets. It derives facts from the record version and
 * the session (layout, user count, tabs, ninth right, live channel), and AccountMay decides which
 * login may act on which user. UserFieldsOf maps each user to its record fields, and list choices,
 * right ticks, Add and the archive password become record writes listed in a PageChange.
 * AccountPageState holds the shown user, the user whose edits are open (-1 for none), the tab and
 * rowHasId. AccountOpenList sets rowHasId and AccountListChosen relies on it, so a list must be
 * opened before its choice is handled.
 */
#include "setup/system/accountpage.h"

#include <string.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace vidarc {

namespace {

using F = FieldId;
using A = AccountAction;

// The two level entries; a list position (0 or 1) is also the level value stored.
constexpr int kLevelTexts[2] = {5340, 5344};
constexpr int kFirstTableUsers = 6;  // users 0-5 in the first table, 6-26 in the second

bool IsTable(AccountLayout l) { return l == AccountLayout::kTable; }

// A copy of one secret text element for a comparison, wiped when it goes.
class SecretCopy {
 public:
  // An absent element leaves the copy empty. Otherwise at most 32 bytes of the field are read, and
  // the length ends at the first zero byte, or at the width read when there is none; a 40-byte
  // field yields 32.
  SecretCopy(const ConfigRecord& record, FieldId field, int index) {
    if (!record.Present(field, index)) return;
    const FieldDef& f = Field(field);
    const size_t width = std::min<size_t>(f.width, m_bytes.size());
    record.ReadBytes(ElementOffset(f, index), std::span<uint8_t>(m_bytes.data(), width));
    const void* zero = std::memchr(m_bytes.data(), 0, width);
    m_length = zero ? size_t(static_cast<const uint8_t*>(zero) - m_bytes.data()) : width;
  }
  // Wipes all 32 bytes, including those past the length, so nothing of the secret stays in the
  // buffer.
  ~SecretCopy() { explicit_bzero(m_bytes.data(), m_bytes.size()); }
  // Copying is deleted so the secret sits in one buffer only, the one the destructor wipes.
  SecretCopy(const SecretCopy&) = delete;
  SecretCopy& operator=(const SecretCopy&) = delete;
  std::string_view View() const { return {reinterpret_cast<const char*>(m_bytes.data()), m_length}; }

 private:
  std::array<uint8_t, 32> m_bytes{};
  size_t m_length = 0;
};

// Sizes are compared first, then each byte after tolower on its unsigned char value; "Abc" equals
// "aBC" but not "abc ".
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Returns a prefix of at most n characters; a shorter string comes back unchanged.
std::string_view Cut(std::string_view s, size_t n) { return s.substr(0, std::min(s.size(), n)); }

bool ValidUser(const AccountFacts& f, int user) { return user >= 0 && user < f.userCount; }

bool May(const AccountPageState& s, int user, AccountAct act) {
  return AccountMay(s.facts.version, s.facts.layout, s.facts.login, user, act);
}

void CloseEdits(AccountPageState& s) { s.editUser = -1; }

// No ID gives Add alone, an ID without the right to delete gives Edit, otherwise Edit then Delete.
// Position 0 is Add or Edit and 1 is Delete, as IdAction expects.
std::vector<PageText> IdActions(bool hasId, bool mayDelete) {
  if (!hasId) return {Res(kTextIdAdd)};
  if (!mayDelete) return {Res(kTextIdEdit)};
  return {Res(kTextIdEdit), Res(kTextIdDelete)};
}

void Record(PageChange& change, const FieldRef& ref) { change.written.push_back(ref); }

}  // namespace

// ---- Facts ---------------------------------------------------------------------------

AccountLayout AccountLayoutOf(RecordVersion v, const Session& session) {
  // With no session, the layout is always two users.
  if (!session) return AccountLayout::kTwoUsers;
  // Below 2.2, or exactly 2.2 when the session's product minor is 0, the layout is two users; any
  // other 2.x is five users, and 3.0 up is the table.
  if (!AtLeast(v, 2, 2) || (v.major == 2 && v.minor == 2 && session->productMinorVer == 0))
    return AccountLayout::kTwoUsers;
  if (v.major < 3) return AccountLayout::kFiveUsers;
  return AccountLayout::kTable;
}

int AccountUserCount(RecordVersion v, AccountLayout layout) {
  switch (layout) {
    case AccountLayout::kTwoUsers: return 2;
    case AccountLayout::kFiveUsers: return 5;
    // The table holds 27 users from 3.9; before that only the six of the first field set.
    case AccountLayout::kTable: return AtLeast(v, 3, 9) ? 27 : 6;
  }
  return 0;
}

AccountFacts MakeAccountFacts(RecordVersion v, const Session& session) {
  AccountFacts f;
  f.version = v;
  f.layout = AccountLayoutOf(v, session);
  f.userCount = AccountUserCount(v, f.layout);
  const bool table = IsTable(f.layout);
  // Tabs (3.1), the ninth right (3.12) and the live channel (3.7) each need the table layout as
  // well as the version.
  f.tabs = table && AtLeast(v, 3, 1);
  f.right9 = table && AtLeast(v, 3, 12);
  f.liveChannel = table && AtLeast(v, 3, 7);
  f.login = session ? session->loginUser : 0;
  f.freePasswords = session && session->freePasswords;
  return f;
}

// ---- Permissions -------------------------------------------------------------------

bool AccountMay(RecordVersion v, AccountLayout layout, int login, int user, const AccountAct& act) {
  // Login and user must both lie below the layout's count; in a table before 3.9 the count is 6,
  // so user 6 is refused for every action.
  const int count = AccountUserCount(v, layout);
  if (login < 0 || login >= count || user < 0 || user >= count) return false;
  const bool self = user == login;
  // Older layouts: user 0 chooses or changes any row, others only their own; only user 0 deletes,
  // and never its own ID.
  if (!IsTable(layout)) {
    switch (act.action) {
      case A::kChooseUser:
      case A::kChangeId:
        return login == 0 || self;
      case A::kDeleteId:
        return login == 0 && !self;
      default:
        return false;
    }
  }
  const bool v31 = AtLeast(v, 3, 1);
  // User 0 acts on everybody, user 1 on users 2 and up (the 3.1 rule).
  const bool rule31 = login == 0 || (login == 1 && user >= 2);
  // Version 3.0: users 0 and 1 act on users 1 and up.
  const bool rule30 = login <= 1 && user >= 1;
  switch (act.action) {
    case A::kChooseUser:
      // Login 0 may choose anyone, login 1 anyone but user 0, and every other login only itself.
      return login == 0 || (login == 1 && user >= 1) || self;
    case A::kChangeId:
      return v31 ? rule31 : rule30;
    case A::kDeleteId:
      // Deleting exists only before 3.1, under the 3.0 rule, and never for one's own ID.
      return !v31 && rule30 && !self;
    case A::kSetLevel:
      // Nobody lowers their own level to 0. From 3.1, login 0 sets the level of users 1 and up and
      // login 1 that of users 2 and up.
      if (self && act.value == 0) return false;
      return v31 ? (login == 0 ? user >= 1 : rule31) : rule30;
    case A::kSetAutoLogout:
      return v31 && rule31;
    case A::kSetRight:
      // Rights run 0 to kNinthRight, the ninth only from 3.12. A login may not clear its own right
      // 1 or 6; otherwise the 3.1 rule applies at every version.
      if (act.right < 0 || act.right > kNinthRight) return false;
      if (act.right == kNinthRight && !AtLeast(v, 3, 12)) return false;
      if (self && act.value == 0 && (act.right == 1 || act.right == 6)) return false;
      return rule31;
    case A::kArchivePassword:
      // The archive password is only for login 0, from 3.1.
      return v31 && login == 0;
    case A::kLiveChannel:
      return AtLeast(v, 3, 7) && rule31;
  }
  return false;
}

// ---- Fields --------------------------------------------------------------------------

bool UserFieldsOf(AccountLayout layout, int user, UserFields& out) {
  // Older layouts use one field pair indexed by user 0-4, with kCount marking no level,
  // auto-logout or rights fields.
  if (user < 0) return false;
  if (!IsTable(layout)) {
    if (user >= 5) return false;
    out = {F::kOldUserId, F::kOldPassword, user, F::kCount, F::kCount, F::kCount, F::kCount, 0, 0};
    return true;
  }
  if (user < kFirstTableUsers) {
    // Users 0-5 use the first field set, with right r of user n at index n + 8r.
    out = {F::kUserId, F::kPassword, user, F::kLevel, F::kAutoLogoutFirst, F::kAutoLogoutSecond, F::kRights, user, 8};
    return true;
  }
  // Users 6-26 use the second set at e = user - 6, with rights at e + 50r; user 8's right 3 is
  // kRights2 index 152.
  const int e = user - kFirstTableUsers;
  if (e >= 21) return false;
  out = {F::kUserId2, F::kPassword2, e, F::kLevel2, F::kAutoLogoutFirst2, F::kAutoLogoutSecond2, F::kRights2, e, 50};
  return true;
}

FieldRef RightField(const UserFields& u, int user, int right) {
  // The ninth right is indexed by the user number itself, not by the per-set index.
  if (right == kNinthRight) return {F::kNinthRight, user};
  return {u.rights, u.rightsBase + right * u.rightsStride};
}

bool AccountUserHeld(const ConfigRecord& record, const AccountFacts& facts, int user) {
  UserFields u;
  if (!ValidUser(facts, user) || !UserFieldsOf(facts.layout, user, u)) return false;
  // A user counts as held only when both the ID and the password elements are present.
  return record.Present(u.id, u.index) && record.Present(u.password, u.index);
}

bool AccountArchiveHeld(const ConfigRecord& record) { return record.Present(F::kArchivePassword, 0); }

// ---- Page state --------------------------------------------------------------------

AccountPageState OpenAccountPage(const AccountFacts& facts, bool fromLiveChannel, int user) {
  AccountPageState s;
  s.facts = facts;
  // Only the table tracks a current user. Opened from the live channel, the page starts on the
  // given user, otherwise on the login; an invalid user falls back to 0.
  if (IsTable(facts.layout)) {
    s.user = fromLiveChannel ? user : facts.login;
    if (!ValidUser(facts, s.user)) s.user = 0;
  }
  return s;
}

// ---- What the page shows -----------------------------------------------------------

PageText AccountUserName(int user) {
  if (user == 0) return Res(kTextUser0);
  if (user == 1) return Res(kTextUser1);
  // User n from 2 up shows the user text followed by n - 1, so user 2 reads as that text with 1.
  return Fmt("%s" + std::to_string(user - 1), kTextUser);
}

PageText AccountRowCaption(int row) { return Fmt("%s " + std::to_string(row + 1), kTextUser); }

std::string AccountIdShown(const ConfigRecord& record, const AccountFacts& facts, int user) {
  UserFields u;
  if (!ValidUser(facts, user) || !UserFieldsOf(facts.layout, user, u)) return {};
  return ShownText(record, u.id, u.index);
}

ValueShown AccountLevelShown(const ConfigRecord& record, const AccountFacts& facts, int user) {
  UserFields u;
  if (!IsTable(facts.layout) || !ValidUser(facts, user) || !UserFieldsOf(facts.layout, user, u))
    return {Lit(kPlaceholderText), true};
  const std::vector<PageText> entries = {Res(kLevelTexts[0]), Res(kLevelTexts[1])};
  return ShowListValue(record.Get(u.level, u.index), entries);
}

ValueShown AccountAutoLogoutShown(const ConfigRecord& record, const AccountFacts& facts, int user, int which) {
  UserFields u;
  // which 0 is the first auto-logout value and 1 the second; anything else shows the placeholder.
  if (!facts.tabs || !ValidUser(facts, user) || !UserFieldsOf(facts.layout, user, u) || which < 0 || which > 1)
    return {Lit(kPlaceholderText), true};
  std::vector<PageText> entries;
  for (const char* t : kAutoLogoutTexts) entries.push_back(Lit(t));
  return ShowListValue(record.Get(which == 0 ? u.autoFirst : u.autoSecond, u.index), entries);
}

bool AccountRightTicked(const ConfigRecord& record, const AccountFacts& facts, int user, int right) {
  UserFields u;
  if (!IsTable(facts.layout) || !ValidUser(facts, user) || !UserFieldsOf(facts.layout, user, u)) return false;
  // The ninth right reads as unticked unless the facts allow it.
  if (right < 0 || right > kNinthRight || (right == kNinthRight && !facts.right9)) return false;
  const FieldRef f = RightField(u, user, right);
  return record.Get(f.field, f.index) != 0;
}

// ---- Pick lists --------------------------------------------------------------------

AccountListAnswer AccountOpenList(const ConfigRecord& record, AccountPageState& s, int type) {
  AccountListAnswer a;
  const AccountFacts& f = s.facts;
  if (!IsTable(f.layout)) {
    // In the older layouts the list type is the row, that is, the user. The list opens only when
    // the login may change that row's ID and both of its fields are present.
    const int row = type;
    if (!ValidUser(f, row) || !May(s, row, {A::kChangeId}) || !AccountUserHeld(record, f, row)) return a;
    CloseEdits(s);
    a.closeEdits = true;
    // rowHasId is set here and decides later whether index 1 may delete.
    s.rowHasId = !AccountIdShown(record, f, row).empty();
    ListOffer o;
    o.row = row;
    o.entries = IdActions(s.rowHasId, May(s, row, {A::kDeleteId}));
    o.width = 140;
    a.offer = std::move(o);
    return a;
  }
  ListOffer o;
  switch (type) {
    case 0: {
      // Only logins 0 and 1 get the user list. Login 1's list starts at user 1, so a position is
      // user - first; with login 1 and user 3 shown, current is 2, and a shown user before first
      // gives -1.
      if (f.login > 1 || !ValidUser(f, f.login)) return a;
      const int first = f.login == 0 ? 0 : 1;
      for (int u = first; u < f.userCount; ++u) o.entries.push_back(AccountUserName(u));
      o.row = 0;
      o.width = 150;
      o.current = s.user >= first ? s.user - first : -1;
      a.offer = std::move(o);
      return a;
    }
    case 1: {
      if (!May(s, s.user, {A::kChangeId}) || !AccountUserHeld(record, f, s.user)) return a;
      CloseEdits(s);
      a.closeEdits = true;
      if (AtLeast(f.version, 3, 1)) {
        // From 3.1 the ID list offers Edit alone, and rowHasId is forced true so the edit starts
        // from the stored ID.
        s.rowHasId = true;
        o.entries = {Res(kTextIdEdit)};
      } else {
        s.rowHasId = !AccountIdShown(record, f, s.user).empty();
        o.entries = IdActions(s.rowHasId, May(s, s.user, {A::kDeleteId}));
      }
      o.row = 1;
      o.width = 140;
      a.offer = std::move(o);
      return a;
    }
    case 2: {
      // Probing with value 1 keeps the self-to-0 rule from hiding the list; the chosen value is
      // checked in AccountListChosen.
      if (!May(s, s.user, {A::kSetLevel, -1, 1})) return a;
      UserFields u;
      if (!UserFieldsOf(f.layout, s.user, u)) return a;
      a.offer = OfferList(2, {Res(kLevelTexts[0]), Res(kLevelTexts[1])}, 140, record.Get(u.level, u.index));
      return a;
    }
    case 5:
    case 6: {
      if (!f.tabs || !May(s, s.user, {A::kSetAutoLogout})) return a;
      UserFields u;
      if (!UserFieldsOf(f.layout, s.user, u)) return a;
      std::vector<PageText> entries;
      for (const char* t : kAutoLogoutTexts) entries.push_back(Lit(t));
      const uint32_t stored = record.Get(type == 5 ? u.autoFirst : u.autoSecond, u.index);
      // Types 5 and 6 offer lists with row codes 3 and 4, the codes AccountListChosen handles.
      a.offer = OfferList(type == 5 ? 3 : 4, std::move(entries), 120, stored);
      return a;
    }
    default:
      return a;
  }
}

namespace {

// Index 0 of an ID list opens the edits on the user; index 1 (with an ID
// shown) clears the ID, and with it the password, which no ID can use.
AccountChoice IdAction(ConfigRecord& record, AccountPageState& s, int user, int index) {
  AccountChoice c;
  UserFields u;
  // Both actions need the user's fields present. In the older layouts, acting on a row also makes
  // it the current user.
  if (!UserFieldsOf(s.facts.layout, user, u) || !AccountUserHeld(record, s.facts, user)) return c;
  if (index == 0 && May(s, user, {A::kChangeId})) {
    if (!IsTable(s.facts.layout)) s.user = user;
    s.editUser = user;
    c.openEdits = true;
    // The edit starts from the stored ID when one is shown, otherwise empty.
    c.editId = s.rowHasId ? AccountIdShown(record, s.facts, user) : std::string();
    return c;
  }
  if (index == 1 && s.rowHasId && May(s, user, {A::kDeleteId})) {
    if (!IsTable(s.facts.layout)) s.user = user;
    CloseEdits(s);
    c.closeEdits = true;
    // Each clear is reported only when SetTextZeroed reports that it wrote.
    if (record.SetTextZeroed(u.id, u.index, "")) Record(c.change, {u.id, u.index});
    if (record.SetTextZeroed(u.password, u.index, "")) Record(c.change, {u.password, u.index});
    s.rowHasId = false;
  }
  return c;
}

}  // namespace

AccountChoice AccountListChosen(ConfigRecord& record, AccountPageState& s, int rowCode, int index) {
  AccountChoice c;
  const AccountFacts& f = s.facts;
  // A negative index changes nothing.
  if (index < 0) return c;
  if (!IsTable(f.layout)) {
    if (!ValidUser(f, rowCode)) return c;
    return IdAction(record, s, rowCode, index);
  }
  UserFields u;
  switch (rowCode) {
    case 0: {
      // Adds back the list's first user, reversing AccountOpenList; login 1 choosing index 0
      // selects user 1.
      const int user = index + (f.login == 0 ? 0 : 1);
      if (f.login > 1 || !ValidUser(f, user) || !May(s, user, {A::kChooseUser})) return c;
      s.user = user;
      CloseEdits(s);
      c.showUser = true;
      c.closeEdits = true;
      return c;
    }
    case 1:
      return IdAction(record, s, s.user, index);
    case 2:
      // Only indices 0 and 1 are levels. Permission is checked with the chosen value, so setting
      // one's own level to 0 is refused.
      if (index > 1 || !UserFieldsOf(f.layout, s.user, u)) return c;
      if (!May(s, s.user, {A::kSetLevel, -1, uint32_t(index)})) return c;
      if (record.Set(u.level, u.index, uint32_t(index))) Record(c.change, {u.level, u.index});
      return c;
    case 3:
    case 4: {
      // Auto-logout takes indices 0-3 only.
      if (index > 3 || !f.tabs || !UserFieldsOf(f.layout, s.user, u)) return c;
      if (!May(s, s.user, {A::kSetAutoLogout})) return c;
      const FieldId field = rowCode == 3 ? u.autoFirst : u.autoSecond;
      if (record.Set(field, u.index, uint32_t(index))) Record(c.change, {field, u.index});
      return c;
    }
    default:
      return c;
  }
}

// ---- ID, password, Add -------------------------------------------------------------

std::vector<std::string> DefaultPasswordDenyList() { return {"7093", "8416"}; }

bool AccountAddEnabled(const AccountPageState& s, const AccountEdits& e, std::span<const std::string> denied) {
  // Add stays disabled unless edits are open on a user the login may change, all three texts are
  // non-empty, and the password equals the confirmation exactly.
  if (s.editUser < 0 || !ValidUser(s.facts, s.editUser) || !May(s, s.editUser, {A::kChangeId})) return false;
  if (e.id.empty() || e.password.empty() || e.confirm.empty() || e.password != e.confirm) return false;
  // In the table, unless passwords are freed, a password exactly equal (case counts) to any denied
  // entry disables Add.
  if (IsTable(s.facts.layout) && !s.facts.freePasswords) {
    for (const std::string& d : denied)
      if (e.password == d) return false;
  }
  return true;
}

AccountAddAnswer AccountAdd(ConfigRecord& record, AccountPageState& s, const AccountEdits& edits,
                            std::span<const std::string> denied) {
  AccountAddAnswer a;
  if (!AccountAddEnabled(s, edits, denied)) return a;
  const int user = s.editUser;
  UserFields u;
  if (!UserFieldsOf(s.facts.layout, user, u)) return a;
  if (!AccountUserHeld(record, s.facts, user)) {
    // Half an account is worse than none: the ID without its password.
    a.outcome = AccountAddAnswer::kNotHeld;
    return a;
  }
  // Typed IDs and passwords are cut to 30 bytes before they are stored or compared.
  constexpr size_t kTyped = 30;
  // A stored ID that was not edited (the edit shows it in capitals) goes
  // back whole, however long.
  const std::string stored = ShownText(record, u.id, u.index);
  const std::string_view id = EqualNoCase(edits.id, stored) ? edits.id : Cut(edits.id, kTyped);
  const std::string_view password = Cut(edits.password, kTyped);
  const bool table = IsTable(s.facts.layout);
  bool refused = false;
  // The IDs of the other users (the table: ignoring case; the older
  // layouts: exactly, over all five rows).
  const int others = table ? s.facts.userCount : 5;
  // The older layouts check rows 0-4 even with two users, since UserFieldsOf accepts any user
  // below 5. The cut ID is what is compared.
  for (int j = 0; j < others && !refused; ++j) {
    UserFields o;
    if (j == user || !UserFieldsOf(s.facts.layout, j, o)) continue;
    const std::string other = ShownText(record, o.id, o.index);
    refused = table ? EqualNoCase(other, id) : other == id;
  }
  // The table's passwords must differ too, unless the recorder frees them.
  if (table && !s.facts.freePasswords) {
    for (int j = 0; j < s.facts.userCount && !refused; ++j) {
      UserFields o;
      if (j == user || !UserFieldsOf(s.facts.layout, j, o)) continue;
      const SecretCopy other(record, o.password, o.index);
      // An empty stored password never conflicts; the comparison ignores case, and each copy is
      // wiped as the loop moves on.
      refused = !other.View().empty() && EqualNoCase(other.View(), password);
    }
  }
  // A refusal writes nothing and leaves the edits open, with the passwords cleared and focus on
  // the ID.
  if (refused) {
    a.outcome = AccountAddAnswer::kRefused;
    a.clearPasswords = true;
    a.focusId = true;
    return a;
  }
  // Each write is reported only when SetTextZeroed reports success; the edits then close.
  if (record.SetTextZeroed(u.id, u.index, id)) Record(a.change, {u.id, u.index});
  if (record.SetTextZeroed(u.password, u.index, password)) Record(a.change, {u.password, u.index});
  a.outcome = AccountAddAnswer::kStored;
  a.closeEdits = true;
  a.clearPasswords = true;
  CloseEdits(s);
  return a;
}

bool ArchiveChangeEnabled(const AccountPageState& s, std::string_view password, std::string_view confirm) {
  // Needs the tabs and the archive permission, so only login 0 from 3.1, plus a non-empty password
  // that exactly matches its confirmation.
  if (!s.facts.tabs || !May(s, s.facts.login, {A::kArchivePassword})) return false;
  return !password.empty() && password == confirm;
}

PageChange ArchiveChange(ConfigRecord& record, const AccountPageState& s, std::string_view password,
                         std::string_view confirm) {
  PageChange change;
  if (!ArchiveChangeEnabled(s, password, confirm)) return change;
  // The archive password is cut to 32 bytes.
  if (record.SetTextZeroed(F::kArchivePassword, 0, Cut(password, 32))) Record(change, {F::kArchivePassword, 0});
  return change;
}

// ---- Rights -------------------------------------------------------------------------

std::vector<RightBox> AccountRightBoxes(RecordVersion v) {
  if (!AtLeast(v, 3, 1)) {
    // By control id, one row every 23 pixels from y 191.
    const RightBox byId[] = {{490, 800, 5855, 0, 0}, {491, 801, 5856, 5, 0}, {492, 802, 5121, 1, 0},
                             {493, 803, 5857, 6, 0}, {494, 804, 5858, 2, 0}, {495, 805, 5859, 7, 0},
                             {496, 806, 5860, 4, 0}, {497, 807, 5585, 3, 0}};
    std::vector<RightBox> boxes;
    for (size_t k = 0; k < std::size(byId); ++k) {
      RightBox b = byId[k];
      // Before 3.1 the boxes keep control-id order, and y follows from position: the eighth box (k
      // = 7) sits at 191 + 161 = 352.
      b.y = 191 + 23 * int(k);
      boxes.push_back(b);
    }
    return boxes;
  }
  // From 3.1 the boxes are reordered with fixed y from 168 to 329; the ninth joins at 352 from
  // 3.12.
  std::vector<RightBox> boxes = {{492, 802, 5121, 1, 168}, {494, 804, 5858, 2, 191}, {497, 807, 5585, 3, 214},
                                 {490, 800, 5026, 0, 237}, {496, 806, 5860, 4, 260}, {493, 803, 5857, 6, 283},
                                 {491, 801, 5856, 5, 306}, {495, 805, 5859, 7, 329}};
  if (AtLeast(v, 3, 12)) boxes.push_back({498, 814, 5763, kNinthRight, 352});
  return boxes;
}

RightAnswer AccountRightClicked(ConfigRecord& record, const AccountPageState& s, int right, bool ticked) {
  RightAnswer a;
  // The answer starts from the stored state, so a refused or failed click puts the box back as it
  // was.
  a.ticked = AccountRightTicked(record, s.facts, s.user, right);
  UserFields u;
  if (!IsTable(s.facts.layout) || !UserFieldsOf(s.facts.layout, s.user, u)) return a;
  if (!May(s, s.user, {A::kSetRight, right, ticked ? 1u : 0u})) return a;
  const FieldRef f = RightField(u, s.user, right);
  // Only a successful write reports the change and takes the requested state.
  if (record.Set(f.field, f.index, ticked ? 1 : 0)) {
    Record(a.change, f);
    a.ticked = ticked;
  }
  return a;
}

// ---- Tabs and layout --------------------------------------------------------------------

bool AccountTabEnabled(const AccountPageState& s, int tab) {
  // Tabs 0-2 exist only with tabs; tab 2 also needs the archive permission.
  if (!s.facts.tabs || tab < 0 || tab > 2) return false;
  return tab != 2 || May(s, s.facts.login, {A::kArchivePassword});
}

bool AccountSelectTab(AccountPageState& s, int tab) {
  if (!AccountTabEnabled(s, tab)) return false;
  s.tab = tab;
  return true;
}

int AccountBackground(const AccountPageState& s) {
  // With tabs the background follows the tab, and tab 0's also depends on the ninth right;
  // otherwise it follows the layout.
  if (s.facts.tabs) {
    if (s.tab == 1) return 1844;
    if (s.tab == 2) return 1845;
    return s.facts.right9 ? 1843 : 1842;
  }
  switch (s.facts.layout) {
    case AccountLayout::kTwoUsers: return 1684;
    case AccountLayout::kFiveUsers: return 1685;
    case AccountLayout::kTable: return 1687;
  }
  return 1684;
}

// The live channel control shows only in the table from 3.7, and only on tab 0.
bool AccountLiveChannelShown(const AccountPageState& s) { return s.facts.liveChannel && s.tab == 0; }

std::vector<AccountOldRow> AccountOldRows(AccountLayout layout) {
  static constexpr int kCaptions[5] = {790, 791, 797, 798, 799};
  static constexpr int kIdLabels[5] = {795, 796, 800, 801, 802};
  std::vector<AccountOldRow> rows;
  // The table gets no old rows; the two- and five-user layouts place their rows 23 pixels apart.
  const int n = layout == AccountLayout::kTwoUsers ? 2 : layout == AccountLayout::kFiveUsers ? 5 : 0;
  for (int r = 0; r < n; ++r)
    rows.push_back({r, {kCaptions[r], 20, 9 + 23 * r, 110, 14}, {kIdLabels[r], 154, 8 + 23 * r, 230, 14}});
  return rows;
}

AccountEditPlaces AccountEditPlacesOf(AccountLayout layout) {
  // The table's edits sit under the user, ID and level rows; the five-user
  // layout's under its rows, and the two-user layout's 46 pixels higher.
  const int editY = layout == AccountLayout::kFiveUsers ? 144 : 98;
  // Caption ids run from 793 in the table and from 792 otherwise. The edits are 530-532, each 23
  // pixels below the last; the five-user layout's third edit sits at y 190.
  const int captionId = layout == AccountLayout::kTable ? 793 : 792;
  AccountEditPlaces p;
  for (int k = 0; k < 3; ++k) {
    p.captions[k] = {captionId + k, 20, editY + 3 + 23 * k, 110, 14};
    p.edits[k] = {530 + k, 154, editY + 23 * k, 230, 17};
  }
  return p;
}

}  // namespace vidarc
