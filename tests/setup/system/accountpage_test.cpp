// The client account page: layouts by version, who may change what, the
// users' fields at their offsets, Add with its checks, the ID actions, the
// rights boxes, the archive password, and the password deny-list.
#include "setup/system/accountpage.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/registry.h"
#include "setup/system/systemsettings.h"
#include "systemfixtures.h"
#include "util/text.h"

namespace vidarc {
namespace {

using test::BytesAt;
using test::FixtureRecord;
using test::MakeSession;
using test::TextAt;
using A = AccountAction;

// Used by every Add check below; with it, "7093" and "8416" are refused unless the recorder frees
// passwords.
const std::vector<std::string> kDenied = DefaultPasswordDenyList();

AccountPageState Open(const ConfigRecord& r, const Session& session, bool fromLive = false, int user = 0) {
  // fromLive with user reopens on that user after the live channel page (see
  // OpensOnTheLoggedInUserOfTheTable).
  return OpenAccountPage(MakeAccountFacts(r.Version(), session), fromLive, user);
}

TEST(AccountPage, LayoutAndFactsByVersion) {
  struct Case {
    RecordVersion v;
    Session session;
    AccountLayout layout;
    int users;
    bool tabs, right9, live;
  };
  // Read down the cases: two users before 2.2, then five at 2.2 only when the session's third
  // value is 1. The table layout starts at 3.0, but only with a session. Tabs come from 3.1, live
  // channels from 3.7, 27 users from 3.9 and the ninth right from 3.12.
  const Case cases[] = {
      {{2, 1}, MakeSession(), AccountLayout::kTwoUsers, 2, false, false, false},
      {{2, 2}, MakeSession(0, 16, 0), AccountLayout::kTwoUsers, 2, false, false, false},
      {{2, 2}, MakeSession(0, 16, 1), AccountLayout::kFiveUsers, 5, false, false, false},
      {{2, 9}, MakeSession(), AccountLayout::kFiveUsers, 5, false, false, false},
      {{3, 0}, MakeSession(), AccountLayout::kTable, 6, false, false, false},
      {{3, 0}, std::nullopt, AccountLayout::kTwoUsers, 2, false, false, false},
      {{3, 1}, MakeSession(), AccountLayout::kTable, 6, true, false, false},
      {{3, 6}, MakeSession(), AccountLayout::kTable, 6, true, false, false},
      {{3, 7}, MakeSession(), AccountLayout::kTable, 6, true, false, true},
      {{3, 8}, MakeSession(), AccountLayout::kTable, 6, true, false, true},
      {{3, 9}, MakeSession(), AccountLayout::kTable, 27, true, false, true},
      {{3, 12}, MakeSession(), AccountLayout::kTable, 27, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.v.major) << "." << int(c.v.minor));
    const AccountFacts f = MakeAccountFacts(c.v, c.session);
    EXPECT_EQ(f.layout, c.layout);
    EXPECT_EQ(f.userCount, c.users);
    EXPECT_EQ(f.tabs, c.tabs);
    EXPECT_EQ(f.right9, c.right9);
    EXPECT_EQ(f.liveChannel, c.live);
  }
}

TEST(AccountPage, Permissions) {
  struct Case {
    RecordVersion v;
    AccountLayout layout;
    int login, user;
    AccountAct act;
    bool may;
  };
  const auto T = AccountLayout::kTable;
  // An AccountAct is action, right, value; −1 marks no right, as for levels.
  const Case cases[] = {
      // 3.5, user 1 logged in: the list offers users 1 and up; user 1's own
      // ID, level, times and rights stay; users 2 and up are changed.
      {{3, 5}, T, 1, 0, {A::kChooseUser}, false},
      {{3, 5}, T, 1, 1, {A::kChooseUser}, true},
      {{3, 5}, T, 1, 5, {A::kChooseUser}, true},
      {{3, 5}, T, 1, 1, {A::kChangeId}, false},
      {{3, 5}, T, 1, 2, {A::kChangeId}, true},
      {{3, 5}, T, 1, 1, {A::kSetLevel, -1, 1}, false},
      {{3, 5}, T, 1, 2, {A::kSetLevel, -1, 0}, true},
      {{3, 5}, T, 1, 1, {A::kSetAutoLogout}, false},
      {{3, 5}, T, 1, 3, {A::kSetAutoLogout}, true},
      {{3, 5}, T, 1, 1, {A::kSetRight, 2, 1}, false},
      {{3, 5}, T, 1, 2, {A::kSetRight, 2, 0}, true},
      {{3, 5}, T, 1, 1, {A::kArchivePassword}, false},
      {{3, 5}, T, 1, 2, {A::kDeleteId}, false},   // no delete from 3.1
      // User 0: everybody, but never its own level (from 3.1).
      {{3, 5}, T, 0, 0, {A::kChangeId}, true},
      {{3, 5}, T, 0, 0, {A::kSetLevel, -1, 1}, false},
      {{3, 5}, T, 0, 1, {A::kSetLevel, -1, 0}, true},
      {{3, 5}, T, 0, 0, {A::kArchivePassword}, true},
      {{3, 0}, T, 0, 0, {A::kArchivePassword}, false},
      // Nobody locks themselves out: rows 1 and 6 of their own rights.
      {{3, 5}, T, 0, 0, {A::kSetRight, 1, 0}, false},
      {{3, 5}, T, 0, 0, {A::kSetRight, 6, 0}, false},
      {{3, 5}, T, 0, 0, {A::kSetRight, 1, 1}, true},
      {{3, 5}, T, 0, 0, {A::kSetRight, 2, 0}, true},
      {{3, 5}, T, 0, 3, {A::kSetRight, 1, 0}, true},
      // 3.0: rights follow the 3.1 rule; IDs and levels the 3.0 rule; no
      // own ID is deleted.
      {{3, 0}, T, 0, 0, {A::kSetRight, 3, 1}, true},
      {{3, 0}, T, 1, 1, {A::kSetRight, 3, 1}, false},
      {{3, 0}, T, 1, 2, {A::kSetRight, 3, 1}, true},
      {{3, 0}, T, 0, 0, {A::kChangeId}, false},
      {{3, 0}, T, 0, 0, {A::kSetLevel, -1, 1}, false},
      {{3, 0}, T, 1, 1, {A::kChangeId}, true},
      {{3, 0}, T, 1, 1, {A::kDeleteId}, false},
      {{3, 0}, T, 1, 2, {A::kDeleteId}, true},
      {{3, 0}, T, 1, 1, {A::kSetLevel, -1, 0}, false},  // its own level to 0
      {{3, 0}, T, 2, 3, {A::kSetRight, 3, 1}, false},
      {{3, 0}, T, 0, 2, {A::kSetAutoLogout}, false},
      // The ninth right from 3.12.
      {{3, 11}, T, 0, 2, {A::kSetRight, kNinthRight, 1}, false},
      {{3, 12}, T, 0, 2, {A::kSetRight, kNinthRight, 1}, true},
      {{3, 12}, T, 0, 2, {A::kSetRight, 9, 1}, false},
      // Users 2 and up see themselves and change nothing.
      {{3, 9}, T, 6, 6, {A::kChooseUser}, true},
      {{3, 9}, T, 6, 7, {A::kChooseUser}, false},
      {{3, 9}, T, 6, 6, {A::kChangeId}, false},
      {{3, 9}, T, 0, 26, {A::kChangeId}, true},
      {{3, 9}, T, 0, 27, {A::kChangeId}, false},
      // A login at or above the user count does nothing at all.
      {{3, 8}, T, 6, 6, {A::kChooseUser}, false},
      {{3, 8}, T, 6, 2, {A::kChangeId}, false},
      {{3, 5}, T, -1, 2, {A::kChangeId}, false},
      // Live channels: user 0 every user, user 1 users 2 and up, from 3.7.
      {{3, 7}, T, 0, 0, {A::kLiveChannel}, true},
      {{3, 7}, T, 1, 0, {A::kLiveChannel}, false},
      {{3, 7}, T, 1, 1, {A::kLiveChannel}, false},
      {{3, 7}, T, 1, 2, {A::kLiveChannel}, true},
      {{3, 7}, T, 2, 5, {A::kLiveChannel}, false},
      {{3, 6}, T, 0, 2, {A::kLiveChannel}, false},
      // The older layouts: user 0 edits every row, the others their own.
      {{2, 5}, AccountLayout::kFiveUsers, 0, 4, {A::kChangeId}, true},
      {{2, 5}, AccountLayout::kFiveUsers, 0, 4, {A::kDeleteId}, true},
      {{2, 5}, AccountLayout::kFiveUsers, 0, 0, {A::kDeleteId}, false},
      {{2, 5}, AccountLayout::kFiveUsers, 2, 2, {A::kChangeId}, true},
      {{2, 5}, AccountLayout::kFiveUsers, 2, 3, {A::kChangeId}, false},
      {{2, 5}, AccountLayout::kFiveUsers, 2, 2, {A::kDeleteId}, false},
      {{2, 5}, AccountLayout::kFiveUsers, 0, 5, {A::kChangeId}, false},
      {{2, 5}, AccountLayout::kFiveUsers, 0, 1, {A::kSetRight, 1, 1}, false},
      {{1, 5}, AccountLayout::kTwoUsers, 0, 1, {A::kChangeId}, true},
      {{1, 5}, AccountLayout::kTwoUsers, 0, 2, {A::kChangeId}, false},
      {{1, 5}, AccountLayout::kTwoUsers, 2, 2, {A::kChangeId}, false},
  };
  for (const Case& c : cases) {
    // The message prints every input, so a failing row can be found among the many cases.
    EXPECT_EQ(AccountMay(c.v, c.layout, c.login, c.user, c.act), c.may)
        << int(c.v.major) << "." << int(c.v.minor) << " layout " << int(c.layout) << " login " << c.login << " user "
        << c.user << " action " << int(c.act.action) << " right " << c.act.right << " value " << c.act.value;
  }
}

TEST(AccountPage, UsersAtTheirOffsets) {
  struct Case {
    int user;
    size_t id, password, level, right3, autoFirst, autoSecond, ninth;
  };
  // In the first table IDs and passwords step 32 per user (4596 + 5 × 32 = 4756) and levels,
  // rights and times step 1. Users 6 and up live in a second table, and the ninth right runs 10108
  // + user for every user.
  const Case cases[] = {
      {0, 4596, 4852, 4588, 4548, 5108, 5116, 10108},
      {5, 4756, 5012, 4593, 4553, 5113, 5121, 10113},
      {6, 5874, 7474, 5824, 5574, 9074, 9124, 10114},
      {7, 5906, 7506, 5825, 5575, 9075, 9125, 10115},
      {26, 6514, 8114, 5844, 5594, 9094, 9144, 10134},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    UserFields u;
    ASSERT_TRUE(UserFieldsOf(AccountLayout::kTable, c.user, u));
    EXPECT_EQ(ElementOffset(Field(u.id), u.index), c.id);
    EXPECT_EQ(ElementOffset(Field(u.password), u.index), c.password);
    EXPECT_EQ(ElementOffset(Field(u.level), u.index), c.level);
    EXPECT_EQ(ElementOffset(Field(u.autoFirst), u.index), c.autoFirst);
    EXPECT_EQ(ElementOffset(Field(u.autoSecond), u.index), c.autoSecond);
    // Rights are kept eight per right, so right 3 of user 0 is at 4524 + 8 × 3 = 4548.
    const FieldRef right3 = RightField(u, c.user, 3);
    EXPECT_EQ(ElementOffset(Field(right3.field), right3.index), c.right3);
    const FieldRef ninth = RightField(u, c.user, kNinthRight);
    EXPECT_EQ(ElementOffset(Field(ninth.field), ninth.index), c.ninth);
  }
  UserFields u;
  // The table ends at user 26 and the five-user layout at user 4.
  EXPECT_FALSE(UserFieldsOf(AccountLayout::kTable, 27, u));
  EXPECT_FALSE(UserFieldsOf(AccountLayout::kFiveUsers, 5, u));
  ASSERT_TRUE(UserFieldsOf(AccountLayout::kFiveUsers, 4, u));
  // Row 4 of the five-user layout: 2768 + 4 × 32 for the ID, 2928 + 4 × 32 for the password.
  EXPECT_EQ(ElementOffset(Field(u.id), u.index), 2768u + 128);
  EXPECT_EQ(ElementOffset(Field(u.password), u.index), 2928u + 128);
}

TEST(AccountPage, SecondTableUsersAreFoundFrom5424) {
  ConfigRecord r = FixtureRecord("system-3-9");
  const AccountFacts f = MakeAccountFacts(r.Version(), MakeSession());
  EXPECT_EQ(AccountIdShown(r, f, 7), "SEVEN");
  EXPECT_EQ(AccountIdShown(r, f, 26), "LAST");
  // The system-3-9 record ticks rights 0, 1 and 6 of user 7 and not right 1 of user 6.
  EXPECT_TRUE(AccountRightTicked(r, f, 7, 0));
  EXPECT_TRUE(AccountRightTicked(r, f, 7, 1));
  EXPECT_TRUE(AccountRightTicked(r, f, 7, 6));
  EXPECT_FALSE(AccountRightTicked(r, f, 7, 2));
  EXPECT_FALSE(AccountRightTicked(r, f, 6, 1));
  EXPECT_EQ(AccountLevelShown(r, f, 7).text, Res(5344));
  EXPECT_EQ(AccountAutoLogoutShown(r, f, 7, 0).text, Lit("30m"));
}

TEST(AccountPage, OpensOnTheLoggedInUserOfTheTable) {
  ConfigRecord r = FixtureRecord("system-3-9");
  EXPECT_EQ(Open(r, MakeSession(7)).user, 7);
  EXPECT_EQ(Open(r, MakeSession(0), true, 12).user, 12);  // back from the live channel page
  // A login past the 27 users falls back to user 0, as does any login on the older layouts.
  EXPECT_EQ(Open(r, MakeSession(40)).user, 0);
  ConfigRecord old = FixtureRecord("system-2-5");
  EXPECT_EQ(Open(old, MakeSession(3)).user, 0);
}

TEST(AccountPage, UserListByLogin) {
  ConfigRecord r = FixtureRecord("system-3-5");
  AccountPageState s0 = Open(r, MakeSession(0));
  const AccountListAnswer a0 = AccountOpenList(r, s0, 0);
  ASSERT_TRUE(a0.offer);
  // List 0 picks the user. Login 0 at 3.5 sees all six; the entries from the third on are
  // formatted from text 5485 with a number.
  EXPECT_EQ(a0.offer->entries.size(), 6u);
  EXPECT_EQ(a0.offer->entries[0], Res(5850));
  EXPECT_EQ(a0.offer->entries[1], Res(5851));
  EXPECT_EQ(a0.offer->entries[2], Fmt("%s1", 5485));
  EXPECT_EQ(a0.offer->width, 150);
  AccountPageState s1 = Open(r, MakeSession(1));
  EXPECT_EQ(s1.user, 1);
  const AccountListAnswer a1 = AccountOpenList(r, s1, 0);
  ASSERT_TRUE(a1.offer);
  // Login 1's list starts at itself, so choosing entry 1 moves to user 2.
  EXPECT_EQ(a1.offer->entries.size(), 5u);  // users 1-5
  EXPECT_EQ(a1.offer->current, 0);
  const AccountChoice c = AccountListChosen(r, s1, 0, 1);
  EXPECT_TRUE(c.showUser);
  EXPECT_EQ(s1.user, 2);
  AccountPageState s3 = Open(r, MakeSession(3));
  // Login 3 gets no list, and a choice is ignored with the user left as it was.
  EXPECT_FALSE(AccountOpenList(r, s3, 0).offer);
  EXPECT_FALSE(AccountListChosen(r, s3, 0, 0).showUser);
  EXPECT_EQ(s3.user, 3);
}

TEST(AccountPage, IdListsAndEditsByVersion) {
  // From 3.1 the ID label offers Edit alone.
  ConfigRecord r = FixtureRecord("system-3-5");
  AccountPageState s = Open(r, MakeSession(0));
  s.user = 2;
  AccountListAnswer a = AccountOpenList(r, s, 1);
  ASSERT_TRUE(a.offer);
  // List 1 is the ID list. Choosing Edit opens the edits on the row's current ID and records the
  // edited user in editUser.
  EXPECT_EQ(a.offer->entries, (std::vector<PageText>{Res(5241)}));
  EXPECT_TRUE(a.closeEdits);
  AccountChoice c = AccountListChosen(r, s, 1, 0);
  EXPECT_TRUE(c.openEdits);
  EXPECT_EQ(c.editId, "guest");
  EXPECT_EQ(s.editUser, 2);
  EXPECT_TRUE(AccountListChosen(r, s, 1, 1).change.Empty());  // no second entry
  // 3.0: Edit and Delete for an ID, Add without one.
  ConfigRecord r30 = FixtureRecord("system-3-0");
  AccountPageState t = Open(r30, MakeSession(0));
  t.user = 2;
  EXPECT_EQ(AccountOpenList(r30, t, 1).offer->entries, (std::vector<PageText>{Res(5241), Res(5242)}));
  t.user = 4;
  // User 4 in the 3.0 record has no ID, so only Add is offered, and it opens empty edits.
  EXPECT_EQ(AccountOpenList(r30, t, 1).offer->entries, (std::vector<PageText>{Res(5240)}));
  const AccountChoice add = AccountListChosen(r30, t, 1, 0);
  EXPECT_TRUE(add.openEdits);
  EXPECT_EQ(add.editId, "");
  // User 1 on 3.0 edits its own ID but is not offered its deletion.
  AccountPageState u = Open(r30, MakeSession(1));
  EXPECT_EQ(AccountOpenList(r30, u, 1).offer->entries, (std::vector<PageText>{Res(5241)}));
  // Level and auto log-out lists; the times only with tabs.
  s.user = 2;
  const AccountListAnswer level = AccountOpenList(r, s, 2);
  EXPECT_EQ(level.offer->entries, (std::vector<PageText>{Res(5340), Res(5344)}));
  // List 2 sets the level; list 6 holds the second auto log-out time. On 3.0, without tabs, list 5
  // is not offered.
  EXPECT_EQ(level.offer->row, 2);
  const AccountListAnswer second = AccountOpenList(r, s, 6);
  EXPECT_EQ(second.offer->row, 4);
  EXPECT_EQ(second.offer->width, 120);
  EXPECT_EQ(second.offer->entries.back(), Lit("1h"));
  EXPECT_FALSE(AccountOpenList(r30, t, 5).offer);
}

TEST(AccountPage, DeletingAnIdClearsItsPasswordToo) {
  ConfigRecord r = FixtureRecord("system-3-0");
  AccountPageState s = Open(r, MakeSession(0));
  s.user = 2;
  ASSERT_TRUE(AccountOpenList(r, s, 1).offer);
  const std::vector<uint8_t> before = r.Store();
  const AccountChoice c = AccountListChosen(r, s, 1, 1);
  // User 2's ID sits at 4596 + 64 = 4660 and its password at 4852 + 64 = 4916; both 32-byte fields
  // are zeroed and no other byte changes.
  EXPECT_EQ(c.change.written, (std::vector<FieldRef>{{FieldId::kUserId, 2}, {FieldId::kPassword, 2}}));
  EXPECT_EQ(BytesAt(r, 4660, 32), std::vector<uint8_t>(32, 0));
  EXPECT_EQ(BytesAt(r, 4916, 32), std::vector<uint8_t>(32, 0));
  for (const auto& [at, value] : test::ChangedBytes(before, r.Store()))
    EXPECT_TRUE((at >= 4660 && at < 4692) || (at >= 4916 && at < 4948)) << at;
  // The older layouts too: row 1 of the two-user layout.
  ConfigRecord old = FixtureRecord("system-1-5");
  AccountPageState o = Open(old, MakeSession(0));
  const AccountListAnswer a = AccountOpenList(old, o, 1);
  ASSERT_TRUE(a.offer);
  EXPECT_EQ(a.offer->entries, (std::vector<PageText>{Res(5241), Res(5242)}));
  AccountListChosen(old, o, 1, 1);
  // Deleting row 1 of the two-user layout clears 2800 and 2960 but leaves row 0's "ADMIN" at 2768.
  EXPECT_EQ(TextAt(old, 2800), "");
  EXPECT_EQ(BytesAt(old, 2960, 32), std::vector<uint8_t>(32, 0));
  EXPECT_EQ(TextAt(old, 2768), "ADMIN");
}

TEST(AccountPage, AddIsEnabledByTheEditsAndTheDenyList) {
  ConfigRecord r = FixtureRecord("system-3-5");
  AccountPageState s = Open(r, MakeSession(0));
  s.user = 3;
  struct Case {
    bool open;
    AccountEdits edits;
    bool free;
    bool enabled;
  };
  // Add needs edits open on this user, a non-empty ID, and a non-empty password equal to its
  // confirmation that is not on the deny list unless passwords are freed.
  const Case cases[] = {
      {true, {"OPER", "4444", "4444"}, false, true},
      {false, {"OPER", "4444", "4444"}, false, false},  // the edits are closed
      {true, {"", "4444", "4444"}, false, false},
      {true, {"OPER", "", ""}, false, false},
      {true, {"OPER", "4444", "444"}, false, false},
      {true, {"OPER", "7093", "7093"}, false, false},
      {true, {"OPER", "8416", "8416"}, false, false},
      {true, {"OPER", "7093", "7093"}, true, true},     // the recorder frees passwords
  };
  for (const Case& c : cases) {
    s.editUser = c.open ? 3 : -1;
    s.facts.freePasswords = c.free;
    EXPECT_EQ(AccountAddEnabled(s, c.edits, kDenied), c.enabled)
        << c.edits.id << "/" << c.edits.password << "/" << c.edits.confirm << " open " << c.open << " free " << c.free;
  }
  // The older layouts take any password.
  ConfigRecord old = FixtureRecord("system-2-5");
  AccountPageState o = Open(old, MakeSession(0));
  o.editUser = 3;
  EXPECT_TRUE(AccountAddEnabled(o, {"OPER", "7093", "7093"}, kDenied));
  // A login whose rights changed since the edits opened: nothing.
  s.editUser = 3;
  s.facts.freePasswords = false;
  // Login 4 may not change user 3, so a change of login after the edits opened disables Add.
  s.facts.login = 4;
  EXPECT_FALSE(AccountAddEnabled(s, {"OPER", "4444", "4444"}, kDenied));
}

TEST(AccountPage, BothRefusalsLookAlikeAndWriteNothing) {
  ConfigRecord r = FixtureRecord("system-3-5");
  const std::vector<uint8_t> before = r.Store();
  AccountPageState s = Open(r, MakeSession(0));
  s.user = 3;
  s.editUser = 3;
  // Another user's ID in other letters' case; another user's password.
  const AccountAddAnswer id = AccountAdd(r, s, {"GUEST", "4444", "4444"}, kDenied);
  const AccountAddAnswer password = AccountAdd(r, s, {"NEWNAME", "5678", "5678"}, kDenied);
  for (const AccountAddAnswer& a : {id, password}) {
    // Both refusals give the same answer, so it does not tell which field clashed; the edits stay
    // open.
    EXPECT_EQ(a.outcome, AccountAddAnswer::kRefused);
    EXPECT_TRUE(a.clearPasswords);
    EXPECT_TRUE(a.focusId);
    EXPECT_FALSE(a.closeEdits);
    EXPECT_TRUE(a.change.Empty());
  }
  EXPECT_EQ(s.editUser, 3);
  EXPECT_EQ(r.Store(), before);
  // The user's own ID and password are no duplicates.
  s.user = s.editUser = 2;
  // Each comparison skips the user's own row, so keeping one's own ID and password is allowed.
  EXPECT_EQ(AccountAdd(r, s, {"GUEST", "2222", "2222"}, kDenied).outcome, AccountAddAnswer::kStored);
  // With passwords freed only IDs are compared.
  s.user = s.editUser = 3;
  s.facts.freePasswords = true;
  EXPECT_EQ(AccountAdd(r, s, {"NEWNAME", "5678", "5678"}, kDenied).outcome, AccountAddAnswer::kStored);
}

TEST(AccountPage, AddStoresZeroedFieldsAndClosesTheEdits) {
  ConfigRecord r = FixtureRecord("system-3-5");
  AccountPageState s = Open(r, MakeSession(0));
  s.user = 2;
  ASSERT_TRUE(AccountOpenList(r, s, 1).offer);
  ASSERT_TRUE(AccountListChosen(r, s, 1, 0).openEdits);
  const std::vector<uint8_t> before = r.Store();
  const AccountAddAnswer a = AccountAdd(r, s, {"VISITOR", "4321", "4321"}, kDenied);
  EXPECT_EQ(a.outcome, AccountAddAnswer::kStored);
  EXPECT_TRUE(a.closeEdits);
  EXPECT_EQ(s.editUser, -1);
  // Add writes exactly the ID and the password, each zero-padded to 32 bytes, and sets editUser to
  // −1.
  EXPECT_EQ(a.change.written, (std::vector<FieldRef>{{FieldId::kUserId, 2}, {FieldId::kPassword, 2}}));
  std::vector<uint8_t> id(32, 0), pw(32, 0);
  std::copy_n("VISITOR", 7, id.begin());
  std::copy_n("4321", 4, pw.begin());
  EXPECT_EQ(BytesAt(r, 4660, 32), id);
  EXPECT_EQ(BytesAt(r, 4916, 32), pw);
  for (const auto& [at, value] : test::ChangedBytes(before, r.Store()))
    EXPECT_TRUE((at >= 4660 && at < 4692) || (at >= 4916 && at < 4948)) << at;
  // A second Add without reopening the edits does nothing.
  EXPECT_EQ(AccountAdd(r, s, {"OTHER", "1111", "1111"}, kDenied).outcome, AccountAddAnswer::kNotAllowed);
}

TEST(AccountPage, AShorterNameOrPasswordLeavesNoResidue) {
  ConfigRecord r = FixtureRecord("system-2-5");  // row 2 holds old bytes after both zeros
  AccountPageState s = Open(r, MakeSession(0));
  ASSERT_TRUE(AccountOpenList(r, s, 2).offer);
  ASSERT_TRUE(AccountListChosen(r, s, 2, 0).openEdits);
  // The older layouts compare IDs exactly: "GUEST" is not "guest".
  const AccountAddAnswer a = AccountAdd(r, s, {"GUEST", "12", "12"}, kDenied);
  EXPECT_EQ(a.outcome, AccountAddAnswer::kStored);
  std::vector<uint8_t> id(32, 0), pw(32, 0);
  std::copy_n("GUEST", 5, id.begin());
  std::copy_n("12", 2, pw.begin());
  // Row 2 sits at 2768 + 64 and 2928 + 64; all 32 bytes are written, so the record's old bytes
  // past the new text are cleared.
  EXPECT_EQ(BytesAt(r, 2832, 32), id);
  EXPECT_EQ(BytesAt(r, 2992, 32), pw);
  // A name another row has exactly is refused.
  ASSERT_TRUE(AccountOpenList(r, s, 3).offer);
  ASSERT_TRUE(AccountListChosen(r, s, 3, 0).openEdits);
  EXPECT_EQ(AccountAdd(r, s, {"ADMIN", "55", "55"}, kDenied).outcome, AccountAddAnswer::kRefused);
}

TEST(AccountPage, OlderLayoutsLetOtherLoginsEditOnlyTheirOwnRow) {
  ConfigRecord r = FixtureRecord("system-2-5");
  AccountPageState s = Open(r, MakeSession(1));
  // In the five-user layout login 1 is offered only list 1, its own row, and choices on other rows
  // change nothing.
  EXPECT_FALSE(AccountOpenList(r, s, 0).offer);
  EXPECT_FALSE(AccountOpenList(r, s, 2).offer);
  const AccountListAnswer own = AccountOpenList(r, s, 1);
  ASSERT_TRUE(own.offer);
  EXPECT_EQ(own.offer->entries, (std::vector<PageText>{Res(5241)}));  // no deleting its own ID
  EXPECT_TRUE(AccountListChosen(r, s, 2, 0).change.Empty());
  EXPECT_FALSE(AccountListChosen(r, s, 2, 0).openEdits);
  EXPECT_TRUE(AccountListChosen(r, s, 1, 0).openEdits);
  EXPECT_EQ(AccountAdd(r, s, {"GUEST2", "77", "77"}, kDenied).outcome, AccountAddAnswer::kStored);
  // The stored ID lands at row 1's 2800.
  EXPECT_EQ(TextAt(r, 2800), "GUEST2");
}

TEST(AccountPage, RightsBoxesInScreenOrder) {
  const std::vector<RightBox> v31 = AccountRightBoxes({3, 1});
  ASSERT_EQ(v31.size(), 8u);
  // From 3.1 the boxes follow screen order, not right order: the first box holds right 1 and the
  // fourth right 0. The last value is the box's y.
  EXPECT_EQ(v31[0], (RightBox{492, 802, 5121, 1, 168}));
  EXPECT_EQ(v31[3], (RightBox{490, 800, 5026, 0, 237}));
  EXPECT_EQ(v31[7], (RightBox{495, 805, 5859, 7, 329}));
  const std::vector<RightBox> v312 = AccountRightBoxes({3, 12});
  ASSERT_EQ(v312.size(), 9u);
  EXPECT_EQ(v312[8], (RightBox{498, 814, 5763, kNinthRight, 352}));
  const std::vector<RightBox> v30 = AccountRightBoxes({3, 0});
  ASSERT_EQ(v30.size(), 8u);
  for (size_t k = 0; k < v30.size(); ++k) {
    // On 3.0 the boxes follow the rights in order, 23 pixels apart from y 191.
    EXPECT_EQ(v30[k].boxId, 490 + int(k));
    EXPECT_EQ(v30[k].y, 191 + 23 * int(k));
  }
  EXPECT_EQ(v30[0].captionText, 5855);
  // Every row once, whatever the order.
  std::vector<int> rows;
  for (const RightBox& b : v31) rows.push_back(b.right);
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(AccountPage, ARefusedRightClickIsUndone) {
  ConfigRecord r = FixtureRecord("system-3-5");
  AccountPageState s = Open(r, MakeSession(1));  // on user 1, its own
  const std::vector<uint8_t> before = r.Store();
  RightAnswer a = AccountRightClicked(r, s, 2, false);
  // A refused click answers with the tick the record holds, so the box is set back and nothing is
  // written.
  EXPECT_TRUE(a.ticked);  // set back to what the record holds
  EXPECT_TRUE(a.change.Empty());
  EXPECT_EQ(r.Store(), before);
  s.user = 2;
  a = AccountRightClicked(r, s, 3, true);
  EXPECT_TRUE(a.ticked);
  // Right 3 of user 2 is rights index 8 × 3 + 2 = 26, byte 4524 + 26 = 4550.
  EXPECT_EQ(a.change.written, (std::vector<FieldRef>{{FieldId::kRights, 8 * 3 + 2}}));
  EXPECT_EQ(BytesAt(r, 4550, 1), std::vector<uint8_t>{1});
  // User 0 keeps its own remote-setup right.
  AccountPageState admin = Open(r, MakeSession(0));
  a = AccountRightClicked(r, admin, 1, false);
  EXPECT_TRUE(a.ticked);
  // Login 0 may not untick its own right 1, so byte 4532 keeps 1.
  EXPECT_EQ(BytesAt(r, 4532, 1), std::vector<uint8_t>{1});
  a = AccountRightClicked(r, admin, 3, true);
  EXPECT_EQ(a.change.written.size(), 1u);
  // A ninth right before 3.12: never.
  EXPECT_TRUE(AccountRightClicked(r, admin, kNinthRight, true).change.Empty());
}

TEST(AccountPage, LevelsAndTimesOutsideTheirListsShowThePlaceholder) {
  ConfigRecord r = FixtureRecord("system-3-5");
  const std::vector<uint8_t> before = r.Store();
  const AccountFacts f = MakeAccountFacts(r.Version(), MakeSession());
  // A stored level or time that is in no list shows a placeholder; showing it writes nothing.
  EXPECT_TRUE(AccountLevelShown(r, f, 4).placeholder);
  EXPECT_TRUE(AccountAutoLogoutShown(r, f, 4, 0).placeholder);
  EXPECT_EQ(AccountAutoLogoutShown(r, f, 3, 0).text, Lit("1h"));
  EXPECT_EQ(AccountAutoLogoutShown(r, f, 0, 1).text, Lit("1h"));
  EXPECT_EQ(r.Store(), before);
  AccountPageState s = Open(r, MakeSession(0));
  s.user = 4;
  // The level list of such a user marks no current entry (−1).
  EXPECT_EQ(AccountOpenList(r, s, 2).offer->current, -1);
  EXPECT_EQ(AccountListChosen(r, s, 2, 1).change.written, (std::vector<FieldRef>{{FieldId::kLevel, 4}}));
  EXPECT_EQ(AccountListChosen(r, s, 3, 2).change.written, (std::vector<FieldRef>{{FieldId::kAutoLogoutFirst, 4}}));
  // Entries past the end of a list (4 in list 3, 2 in the level list) write nothing.
  EXPECT_TRUE(AccountListChosen(r, s, 3, 4).change.Empty());
  EXPECT_TRUE(AccountListChosen(r, s, 2, 2).change.Empty());
}

// A record that ends inside the account table: a user is edited only when
// the record holds both the ID and the password, so that the recorder never
// gets a new ID with the old password; nothing past the end is written.
TEST(AccountPage, AShortRecordTakesNoAccountItDoesNotHoldWhole) {
  struct Case {
    size_t length;
    int user;
    bool held;
  };
  // User 3's password ends at 4979 (4852 + 96 + 31), inside 5000 bytes. User 4's ID is 4724–4755
  // and its password 4980–5011, so exactly 5012 bytes hold it.
  const Case cases[] = {
      {5000, 3, true},   // password 4948-4979
      {5000, 4, false},  // ID 4724-4755 held, password 4980-5011 cut
      {5011, 4, false},  // the password's last byte missing
      {5012, 4, true},
      {4740, 4, false},  // the ID itself cut
      {5000, 5, false},  // neither
  };
  const std::vector<uint8_t> whole = FixtureRecord("system-3-9").Store();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " bytes, user " << c.user);
    ConfigRecord r;
    // Load takes only the first length bytes of the whole record.
    r.Load(whole.data(), c.length);
    AccountPageState s = Open(r, MakeSession(0));
    EXPECT_EQ(AccountUserHeld(r, s.facts, c.user), c.held);
    s.user = c.user;
    const std::vector<uint8_t> before = r.Store();
    EXPECT_EQ(AccountOpenList(r, s, 1).offer.has_value(), c.held) << "the ID's list";
    // Add on edits opened before (or however else): all or nothing.
    s.editUser = c.user;
    const AccountAddAnswer a = AccountAdd(r, s, {"NEWID", "9753", "9753"}, kDenied);
    EXPECT_EQ(a.outcome, c.held ? AccountAddAnswer::kStored : AccountAddAnswer::kNotHeld);
    if (!c.held) {
      EXPECT_TRUE(a.change.Empty());
      EXPECT_FALSE(a.closeEdits);
      EXPECT_EQ(r.Store(), before) << "nothing written";
      // Deleting is refused the same way.
      s.rowHasId = true;
      EXPECT_TRUE(AccountListChosen(r, s, 1, 1).change.Empty());
      EXPECT_EQ(r.Store(), before);
    }
  }
  // The archive password at 5388-5419.
  for (const size_t length : {size_t(5000), size_t(5419), size_t(5420)}) {
    SCOPED_TRACE(length);
    ConfigRecord r;
    r.Load(whole.data(), length);
    const AccountPageState s = Open(r, MakeSession(0));
    const bool held = length >= 5420;
    EXPECT_EQ(AccountArchiveHeld(r), held);
    const std::vector<uint8_t> before = r.Store();
    EXPECT_EQ(ArchiveChange(r, s, "1357", "1357").Empty(), !held);
    if (!held) EXPECT_EQ(r.Store(), before);
  }
}

TEST(AccountPage, ArchivePasswordForUserZero) {
  ConfigRecord r = FixtureRecord("system-3-5");
  AccountPageState s = Open(r, MakeSession(0));
  EXPECT_TRUE(AccountTabEnabled(s, 2));
  EXPECT_TRUE(AccountSelectTab(s, 2));
  // Tab 2, the archive tab, is open to login 0 only and uses background 1845; 3.0 has no tabs and
  // uses 1687.
  EXPECT_EQ(AccountBackground(s), 1845);
  // The change needs a non-empty password equal to its confirmation.
  EXPECT_FALSE(ArchiveChangeEnabled(s, "1357", "1358"));
  EXPECT_FALSE(ArchiveChangeEnabled(s, "", ""));
  EXPECT_TRUE(ArchiveChangeEnabled(s, "1357", "1357"));
  // Written as one 32-byte zero-padded field.
  EXPECT_EQ(ArchiveChange(r, s, "1357", "1357").written, (std::vector<FieldRef>{{FieldId::kArchivePassword, 0}}));
  std::vector<uint8_t> want(32, 0);
  std::copy_n("1357", 4, want.begin());
  EXPECT_EQ(BytesAt(r, 5388, 32), want);
  EXPECT_EQ(BytesAt(r, 5420, 1), std::vector<uint8_t>{0});  // the byte after it stays
  AccountPageState other = Open(r, MakeSession(1));
  EXPECT_FALSE(AccountTabEnabled(other, 2));
  EXPECT_FALSE(AccountSelectTab(other, 2));
  EXPECT_TRUE(ArchiveChange(r, other, "2468", "2468").Empty());
  // No tabs on 3.0.
  ConfigRecord r30 = FixtureRecord("system-3-0");
  AccountPageState t = Open(r30, MakeSession(0));
  EXPECT_FALSE(AccountSelectTab(t, 1));
  EXPECT_EQ(AccountBackground(t), 1687);
}

TEST(AccountPage, LiveChannelButtonFrom37OnTheAccountTab) {
  for (const auto& [v, shown] : {std::pair{RecordVersion{3, 6}, false}, {RecordVersion{3, 7}, true}}) {
    AccountPageState s = OpenAccountPage(MakeAccountFacts(v, MakeSession()), false, 0);
    // The live channel button shows from 3.7 and only on the first tab; selecting tab 1 hides it.
    EXPECT_EQ(AccountLiveChannelShown(s), shown) << int(v.minor);
    AccountSelectTab(s, 1);
    EXPECT_FALSE(AccountLiveChannelShown(s));
  }
}

TEST(AccountPage, OlderLayoutPlaces) {
  const std::vector<AccountOldRow> five = AccountOldRows(AccountLayout::kFiveUsers);
  ASSERT_EQ(five.size(), 5u);
  // Each older row holds the row number and two placements, one for its ID and one for its
  // password.
  EXPECT_EQ(five[2], (AccountOldRow{2, {797, 20, 55, 110, 14}, {800, 154, 54, 230, 14}}));
  EXPECT_EQ(AccountOldRows(AccountLayout::kTwoUsers).size(), 2u);
  EXPECT_EQ(AccountEditPlacesOf(AccountLayout::kFiveUsers).edits[0], (ControlPlace{530, 154, 144, 230, 17}));
  EXPECT_EQ(AccountEditPlacesOf(AccountLayout::kTwoUsers).edits[2], (ControlPlace{532, 154, 144, 230, 17}));
  EXPECT_EQ(AccountEditPlacesOf(AccountLayout::kTable).captions[0], (ControlPlace{793, 20, 101, 110, 14}));
  // The caption counts from one: row 4 is "user 5".
  EXPECT_EQ(AccountRowCaption(4), Fmt("%s 5", kTextUser));
}

TEST(AccountPage, EditRules) {
  // IDs are uppercased and cut to 8 characters. Passwords keep digits only, also cut to 8, and the
  // typed text replaces the current one.
  EXPECT_EQ(ApplyNameEdit("", "guest1", kAccountIdRules).text, "GUEST1");
  EXPECT_EQ(ApplyNameEdit("", "averylongname", kAccountIdRules).text, "AVERYLON");
  EXPECT_EQ(ApplyNameEdit("", "12a3-4", kPasswordRules).text, "1234");
  EXPECT_EQ(ApplyNameEdit("1234", "1234567890", kPasswordRules).text, "12345678");
}

class PasswordDenyList : public ::testing::Test {
 protected:
  // Every test gets its own temporary directory, so registry values never carry over between
  // tests.
  void SetUp() override { SetRegistryFile(TextToBytes(m_dir.path()) + "/reg.conf"); }
  QTemporaryDir m_dir;
};

TEST_F(PasswordDenyList, DefaultsAndTheLocalSetting) {
  // Unset gives the defaults; a set value splits on commas, with spaces trimmed and empty parts
  // dropped. An empty value gives an empty list, not the defaults.
  EXPECT_EQ(LoadPasswordDenyList(), (std::vector<std::string>{"7093", "8416"}));
  ASSERT_TRUE(RegSetString(kAccountSetupKey, kPasswordDenyValue, "1111, 2222 ,,3333"));
  EXPECT_EQ(LoadPasswordDenyList(), (std::vector<std::string>{"1111", "2222", "3333"}));
  ASSERT_TRUE(RegSetString(kAccountSetupKey, kPasswordDenyValue, ""));
  EXPECT_EQ(LoadPasswordDenyList(), std::vector<std::string>{});
}

// The trial run's time settings: set only while the operator has set none.
TEST_F(PasswordDenyList, TimeSettingsArePointedAtTheTrialServerOnlyWhileUnset) {
  // With nothing set, the host and port are written and true is returned; a second call returns
  // false and keeps port 3700.
  ASSERT_TRUE(PointUnsetTimeServerSettings("127.0.0.1", 3700));
  TimeServerSettings s = LoadTimeServerSettings();
  EXPECT_EQ(s.hosts[0], "127.0.0.1");
  EXPECT_EQ(s.hosts[1], "");
  EXPECT_EQ(s.port, 3700);
  EXPECT_FALSE(PointUnsetTimeServerSettings("127.0.0.1", 3800));
  EXPECT_EQ(LoadTimeServerSettings().port, 3700);
  // One setting of the operator's is enough to leave them all.
  for (const char* value : {"Host1", "Host2", "Port"}) {
    // Each pass switches to a fresh file, so exactly one operator setting exists when the call is
    // made.
    SetRegistryFile(TextToBytes(m_dir.path()) + "/" + value + ".conf");
    if (std::string(value) == "Port") {
      ASSERT_TRUE(RegSetDword(kTimeServerKey, value, 37));
    } else {
      ASSERT_TRUE(RegSetString(kTimeServerKey, value, "time.example.org"));
    }
    EXPECT_FALSE(PointUnsetTimeServerSettings("127.0.0.1", 3700)) << value;
    std::string host;
    // Host1 is read back as set only in the pass that wrote it, showing the refused call wrote
    // nothing.
    EXPECT_EQ(RegGetString(kTimeServerKey, "Host1", host), std::string(value) == "Host1") << value;
  }
}

}  // namespace
}  // namespace vidarc
