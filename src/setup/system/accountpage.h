#pragma once
// Model of the client account page: the recorder's user accounts in the
// configuration record. Three layouts by record version: two or five users
// with an ID and a password each (below 3.0), or a table of 6 users (27 from
// 3.9) with an ID, a password, a level, eight rights (nine from 3.12), two
// auto log-out times (from 3.1), live channels (from 3.7) and one archive
// password (from 3.1).
//
// Who may change what is one pure rule, `AccountMay`, over the version, the
// layout, the logged-in user and the user being changed; every action of the
// page asks it again when it writes, whatever the view let through.
//
// Passwords (the archive password too) live in the record, in the recorder's
// format, and nowhere else: the model reads them only to compare, in copies
// it wipes, never returns them, and tells the view to clear its password
// edits after each use. Every ID and password field is zeroed before it is
// written, so a shorter one leaves nothing of the longer one behind.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "setup/frame/pagemodel.h"
#include "setup/frame/pages/nameedit.h"
#include "setup/frame/pages/pagetext.h"
#include "setup/system/systemblocks.h"
#include "setup/system/systempage.h"

namespace vidarc {

// ---- Facts fixed when the page opens ----------------------------------------------

enum class AccountLayout : int { kTwoUsers = 0, kFiveUsers = 1, kTable = 2 };

// The layout: two users below 2.2 (and at 2.2 with minor product version
// 0), five users below 3.0, the table from 3.0. Two users without a session.
AccountLayout AccountLayoutOf(RecordVersion version, const Session& session);
// The users (rows) of a layout: 2, 5, or 6 (27 from 3.9).
int AccountUserCount(RecordVersion version, AccountLayout layout);

struct AccountFacts {
  RecordVersion version;
  AccountLayout layout = AccountLayout::kTwoUsers;
  bool tabs = false;         // from 3.1 (Account, Auto Log-out, Archive Log)
  int userCount = 2;
  bool right9 = false;       // from 3.12
  bool liveChannel = false;  // Live CH from 3.7
  int login = 0;             // the logged-in user (the session's account slot)
  bool freePasswords = false;
};
AccountFacts MakeAccountFacts(RecordVersion version, const Session& session);

// ---- Permissions -------------------------------------------------------------------

enum class AccountAction : uint8_t {
  kChooseUser,       // show the user (the user list)
  kChangeId,         // a new ID and password (the edits and Add)
  kDeleteId,         // clear the ID (and its password)
  kSetLevel,         // value: the new level
  kSetAutoLogout,
  kSetRight,         // right: row 0-7, or 8 the ninth right; value: 1 grant, 0 revoke
  kArchivePassword,
  kLiveChannel,      // the live channel page's switches of the user
};
struct AccountAct {
  AccountAction action;
  int right = -1;
  uint32_t value = 1;
};
constexpr int kNinthRight = 8;

// Whether the logged-in user `login` may act on user `user`:
// - a login at or above the layout's user count (or below 0) does nothing;
// - layouts of two and five users: user 0 edits every row, any other login
//   its own row only; nobody deletes their own ID;
// - the table: user 0 acts on every user, user 1 on users 2 and up, the
//   others on nobody, with these exceptions: the user list shows user 0 all
//   users, user 1 users 1 and up, the others themselves; levels of user 0 are
//   never chosen (3.1 on); on 3.0 users 0 and 1 change IDs and levels of
//   users 1 and up and may delete IDs; auto log-out and the archive password
//   (user 0 only) from 3.1; live channels from 3.7; nobody revokes their own
//   right rows 1 (remote setup) or 6, clears their own level or deletes their
//   own ID, which would lock them out.
bool AccountMay(RecordVersion version, AccountLayout layout, int login, int user, const AccountAct& act);

// ---- The record's fields of a user ---------------------------------------------------

struct UserFields {
  FieldId id, password;
  int index;  // element of the ID and password fields
  // The table only:
  FieldId level, autoFirst, autoSecond, rights;
  int rightsBase;    // element of right row 0
  int rightsStride;  // elements from one right row to the next
};
// False for a user the layout does not have.
bool UserFieldsOf(AccountLayout layout, int user, UserFields& out);
// The element of a right (row 0-7, or the ninth).
FieldRef RightField(const UserFields& u, int user, int right);
// Whether the record holds both the ID and the password of `user` (a short
// record may end before or between them). The ID's list opens, and Add
// stores, only on a user held whole: an ID stored without its password
// would go to the recorder with the old one.
bool AccountUserHeld(const ConfigRecord& record, const AccountFacts& facts, int user);
// Whether the record holds the archive password.
bool AccountArchiveHeld(const ConfigRecord& record);

// ---- Page state --------------------------------------------------------------------

struct AccountPageState {
  AccountFacts facts;
  int user = 0;      // m_nUser: the user shown (the table), the row chosen (older layouts)
  int tab = 0;       // 0 Account, 1 Auto Log-out, 2 Archive Log
  bool rowHasId = false;
  int editUser = -1;  // whose ID and password edits are open; -1 when they are closed
};
// The page as it opens from the System menu, or back from the live channel
// page on `user`. The table opens on the logged-in user (user 0 when that
// is no user of the table).
AccountPageState OpenAccountPage(const AccountFacts& facts, bool fromLiveChannel, int user);

// ---- What the page shows -----------------------------------------------------------

constexpr int kTextUser0 = 5850;
constexpr int kTextUser1 = 5851;
constexpr int kTextUser = 5485;
constexpr int kTextIdAdd = 5240, kTextIdEdit = 5241, kTextIdDelete = 5242;
// The boxes of an Add or Change that the record cannot take.
constexpr int kTextUserNotHeld = 6198;
constexpr int kTextArchiveNotHeld = 6199;
constexpr std::array<const char*, 4> kAutoLogoutTexts = {"Off", "15m", "30m", "1h"};

// The table's user names: texts 5850 and 5851, then text 5485 and 1, 2, ...
PageText AccountUserName(int user);
// The older layouts' row captions: text 5485, a space and the row from 1.
PageText AccountRowCaption(int row);
// The ID as its label shows it (at most 31 characters); empty for a user
// the layout does not have.
std::string AccountIdShown(const ConfigRecord& record, const AccountFacts& facts, int user);
ValueShown AccountLevelShown(const ConfigRecord& record, const AccountFacts& facts, int user);
// which: 0 first (local), 1 second (client) auto log-out time.
ValueShown AccountAutoLogoutShown(const ConfigRecord& record, const AccountFacts& facts, int user, int which);
// A rights box is ticked while its byte is not 0 (the recorder grants on
// any value but 0).
bool AccountRightTicked(const ConfigRecord& record, const AccountFacts& facts, int user, int right);

// ---- Pick lists --------------------------------------------------------------------

// Value-label types: older layouts 0-4 (one per row); the table 0 user,
// 1 ID, 2 level, 5 and 6 the auto log-out times. The list's row code is the
// type, except 3 and 4 for the auto log-out times.
struct AccountListAnswer {
  std::optional<ListOffer> offer;  // nothing opens without one
  bool closeEdits = false;         // empty and disable the three edits and Add
};
AccountListAnswer AccountOpenList(const ConfigRecord& record, AccountPageState& state, int type);

struct AccountChoice {
  PageChange change;
  bool showUser = false;   // another user is shown: re-read every value
  bool openEdits = false;  // enable the three edits, the ID edit showing `editId` with the focus
  std::string editId;
  bool closeEdits = false;
};
AccountChoice AccountListChosen(ConfigRecord& record, AccountPageState& state, int rowCode, int index);

// ---- ID, password, Add -------------------------------------------------------------

// The ID edit: name characters in capitals; the password edits: digits. All
// of them at most 8 characters.
constexpr NameEditRules kAccountIdRules{8, true};
constexpr NameEditRules kPasswordRules{8, false, true};

// What the three edits hold (the view's texts; never kept).
struct AccountEdits {
  std::string_view id, password, confirm;
};
// The passwords the table refuses unless the recorder frees them: "7093"
// and "8416", unless the local setting names others (systemsettings.h).
std::vector<std::string> DefaultPasswordDenyList();

// Add is enabled while the edits are open on a user the login may change,
// the three texts are not empty, the password equals its confirmation and,
// on the table (unless the recorder frees passwords), the password is not
// on the deny-list. Checked on every change of any of the three edits.
bool AccountAddEnabled(const AccountPageState& state, const AccountEdits& edits,
                       std::span<const std::string> denied);

// Add. A user whose ID and password the record does not both hold is not
// written at all (kNotHeld; the view says so). An ID another user has (ignoring case on the table, exactly on the
// older layouts), or on the table a password another user has, is refused,
// and both refusals look alike: the password edits are cleared and the ID
// edit takes the focus. Stored: the ID and password go into the user's
// fields (each zeroed first) and the three edits are emptied and disabled.
struct AccountAddAnswer {
  enum Outcome { kNotAllowed, kRefused, kNotHeld, kStored } outcome = kNotAllowed;
  PageChange change;
  bool clearPasswords = false;  // empty the password and confirmation edits
  bool closeEdits = false;      // empty and disable all three
  bool focusId = false;         // focus the ID edit and select its text
};
AccountAddAnswer AccountAdd(ConfigRecord& record, AccountPageState& state, const AccountEdits& edits,
                            std::span<const std::string> denied);

// The archive password (user 0 from 3.1): Change is enabled while both
// texts are not empty and equal; it stores the password (zero-padded in its
// 32 bytes) and the view empties both edits. Nothing is written (an empty
// change) when the record does not hold it; the edits then stay.
bool ArchiveChangeEnabled(const AccountPageState& state, std::string_view password, std::string_view confirm);
PageChange ArchiveChange(ConfigRecord& record, const AccountPageState& state, std::string_view password,
                         std::string_view confirm);

// ---- Rights -------------------------------------------------------------------------

struct RightBox {
  int boxId;       // check box 490-498
  int captionId;   // label 800-807, 814
  int captionText;
  int right;       // row 0-7, or 8 the ninth
  int y;           // check box at x 154, caption at x 194
  bool operator==(const RightBox&) const = default;
};
// The boxes in screen order: the 3.1 order (with the ninth from 3.12), or
// on 3.0 by control id from y 191.
std::vector<RightBox> AccountRightBoxes(RecordVersion version);

// A box was clicked and now shows `ticked`. Allowed: the byte becomes 1 or 0.
// Not allowed: the box is set back to what the record holds.
struct RightAnswer {
  PageChange change;
  bool ticked = false;  // what the box shows now
};
RightAnswer AccountRightClicked(ConfigRecord& record, const AccountPageState& state, int right, bool ticked);

// ---- Tabs and layout --------------------------------------------------------------------

// The Archive Log tab opens for user 0 alone; the tabs exist from 3.1.
bool AccountTabEnabled(const AccountPageState& state, int tab);
bool AccountSelectTab(AccountPageState& state, int tab);
int AccountBackground(const AccountPageState& state);
// Live CH shows on the Account tab from 3.7.
bool AccountLiveChannelShown(const AccountPageState& state);

// The older layouts' rows: caption and ID label of each row, and the edits
// with their captions below them.
struct AccountOldRow {
  int row;
  ControlPlace caption, idLabel;
  bool operator==(const AccountOldRow&) const = default;
};
constexpr int kAccountEditCaptionTexts[3] = {5486, 5487, 5488};  // ID, password, confirmation
struct AccountEditPlaces {
  ControlPlace captions[3];
  ControlPlace edits[3];  // 530 ID, 531 password, 532 confirmation
};
std::vector<AccountOldRow> AccountOldRows(AccountLayout layout);
AccountEditPlaces AccountEditPlacesOf(AccountLayout layout);

}  // namespace vidarc
