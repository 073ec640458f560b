// Random actions of the System pages' models on random records, with random
// system-information and DST blocks and random sessions: whatever the
// record's length, version and bytes, a page writes only legal values of
// its own fields (the basic page also the rates a new standard resets), only
// cameras it shows, only inside the elements it reports, never past what
// the client keeps; a login at or above the user count writes nothing on
// the account pages, and no login locks itself out.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "setup/system/accountpage.h"
#include "setup/system/autodelete.h"
#include "setup/system/basicpage.h"
#include "setup/system/dstpage.h"
#include "setup/system/livechannel.h"
#include "setup/system/ntppage.h"
#include "setup/system/ptzpages.h"
#include "setup/system/sensorpages.h"
#include "propertyrun.h"
#include "systemfixtures.h"
#include "util/calendar.h"

namespace vidarc {
namespace {

// Records of the versions around these pages' gates, of lengths that end
// inside their stretches.
std::vector<uint8_t> RandomRecord(std::mt19937& rng) {
  static const RecordVersion kVersions[] = {{1, 5}, {2, 1}, {2, 2}, {2, 4}, {2, 7},  {3, 0},  {3, 1},  {3, 5},
                                            {3, 7}, {3, 8}, {3, 9}, {3, 12}, {3, 13}, {3, 14}, {3, 24}, {3, 29}};
  // The lengths run from an empty record and a 2-byte one up to 70000 bytes, so the pages meet
  // records cut short at many points.
  static const size_t kLengths[] = {0, 2, 700, 3220, 4200, 4525, 5500, 9200, 10184, 10284, 70000};
  return test::RandomRecordBytes(rng, kVersions, kLengths);
}

// System information as a recorder might send it: the fixtures, random
// blocks of the right sizes, or nothing.
SysEtcSnapshot RandomSysEtc(std::mt19937& rng) {
  // Values 2 and 3 both reach the default case, so half the snapshots are random blocks, a quarter
  // are the fixtures and a quarter are empty.
  switch (rng() % 4) {
    // rng() % 2 becomes the bool that decides whether SYS_ETC_INFO_EX is taken too.
    case 0: return test::FixtureSysEtc(rng() % 2);
    case 1: return {};
    default: {
      SysEtcSnapshot s;
      std::vector<uint8_t> info(kSysEtcInfoSize), ex(kSysEtcInfoExSize);
      // Three in four info bytes stay in 0-7; the fourth may be any byte 0-255, mixing small
      // values with large ones.
      for (auto& x : info) x = uint8_t(rng() % 4 == 0 ? rng() : rng() % 8);
      // One ex byte in three is zero and the rest are letters from 'A' to 'A'+59, so names end at
      // scattered zeros and some are empty.
      for (auto& x : ex) x = uint8_t(rng() % 3 == 0 ? 0 : 'A' + rng() % 60);
      TakeSysEtcInfo(s, info.data(), info.size());
      // Half the snapshots get the ex block, and a quarter of those are one byte short;
      // TakeSysEtcInfoEx clears the block on that size, as the blocks test shows.
      if (rng() % 2) TakeSysEtcInfoEx(s, ex.data(), rng() % 4 ? ex.size() : ex.size() - 1);
      return s;
    }
  }
}

// Half the time this is the fixture table; otherwise the bytes are filled directly, without
// passing through TakeDstInfo.
DstInfoTable RandomDstInfo(std::mt19937& rng) {
  if (rng() % 2) return test::FixtureDstInfo();
  DstInfoTable t;
  // Two bytes in three are 0-11, which fit a month, so some rule points pass the range checks and
  // others fail them.
  for (auto& x : t.bytes) x = uint8_t(rng() % 3 == 0 ? rng() : rng() % 12);
  return t;
}

// The fields a page may write besides its own.
bool AlsoWrites(SetupSlot page, FieldId f) {
  // Only the basic page has extra fields, and only those that StandardResetFields lists; every
  // other page may write nothing beyond its own.
  if (page != SetupSlot::kBasicSetup) return false;
  const auto reset = StandardResetFields();
  return std::find(reset.begin(), reset.end(), f) != reset.end();
}

// These fields are kept once per camera, so CheckChange requires their index to be below the shown
// row count.
bool PerCamera(FieldId f) {
  static const FieldId kFields[] = {FieldId::kPtzId,        FieldId::kPtzProtocol,   FieldId::kPtzBaud,
                                    FieldId::kPanLowSpeed,  FieldId::kPanHighSpeed,  FieldId::kTiltLowSpeed,
                                    FieldId::kTiltHighSpeed, FieldId::kSensorType,   FieldId::kSensorSecond,
                                    FieldId::kRate0,        FieldId::kRate1,         FieldId::kRate2,
                                    FieldId::kRate3,        FieldId::kRate4};
  return std::find(std::begin(kFields), std::end(kFields), f) != std::end(kFields);
}

void CheckChange(const std::vector<uint8_t>& before, const ConfigRecord& r, const PageChange& change, SetupSlot page,
                 int rows, const std::string& what) {
  SCOPED_TRACE(what);
  // An empty string from test::WriteProblem is the pass; any text it returns is printed by the
  // failing EXPECT.
  const std::string problem = test::WriteProblem(before, r, change, rows);
  EXPECT_EQ(problem, "");
  for (const FieldRef& w : change.written) {
    const FieldDef& f = Field(w.field);
    // A written field must be owned by this slot or be one of the basic page's extras.
    EXPECT_TRUE(f.owner == page || AlsoWrites(page, w.field)) << f.name << " written by slot " << int(page);
    if (PerCamera(w.field)) EXPECT_LT(w.index, rows) << f.name << " of a hidden camera";
    // Only index % 16 is checked: index 21 gives 5, so it passes only when at least 6 rows are
    // shown.
    if (w.field == FieldId::kLiveChannel) EXPECT_LT(w.index % 16, rows) << "a hidden camera's live channel";
  }
}

// What keeps the logged-in user usable: its right rows 1 and 6, its level
// and its ID.
struct Lifeline {
  // Each value holds only 0 or 1 (whether the stored value is nonzero), so the <= checks below ask
  // only that nothing went from set to cleared.
  uint32_t right1 = 0, right6 = 0, level = 0;
  std::string id;
  bool operator==(const Lifeline&) const = default;
};
Lifeline LifelineOf(const ConfigRecord& r, const AccountFacts& f) {
  Lifeline l;
  UserFields u;
  // A login outside 0..userCount-1, or one without user fields, leaves an all-zero Lifeline with
  // an empty ID, which the lock-out check always lets pass.
  if (f.login < 0 || f.login >= f.userCount || !UserFieldsOf(f.layout, f.login, u)) return l;
  l.id = r.GetText(u.id, u.index);
  // Rights and level are read only for the table layout; for other layouts they stay 0, so only
  // the ID is compared.
  if (f.layout == AccountLayout::kTable) {
    const FieldRef r1 = RightField(u, f.login, 1), r6 = RightField(u, f.login, 6);
    l.right1 = r.Get(r1.field, r1.index) != 0;
    l.right6 = r.Get(r6.field, r6.index) != 0;
    l.level = r.Get(u.level, u.index) != 0;
  }
  return l;
}

// Joins zero to two pieces, for example "7093" then "1234", so empty, short, long and repeated
// digits occur, and runs them through the password edit rules.
std::string RandomDigits(std::mt19937& rng) {
  static const char* kPieces[] = {"1", "2", "12", "7093", "8416", "1234", "5678", "0", "99999999"};
  std::string t;
  const int n = int(rng() % 3);
  for (int i = 0; i < n; ++i) t += kPieces[rng() % std::size(kPieces)];
  return ApplyNameEdit("", t, kPasswordRules).text;
}

TEST(SystemProperty, SystemPagesWriteOnlyTheirOwnLegalFieldsOfShownRows) {
  // Collects each slot that wrote at least once, so the end of the test can insist that every
  // page's writes were exercised.
  std::set<SetupSlot> wrote;
  const std::vector<std::string> denied = DefaultPasswordDenyList();
  for (uint32_t seed = 1; seed <= 80; ++seed) {
    // Each seed restarts the generator, so the seed named in a trace starts the same sequence of
    // draws again.
    std::mt19937 rng(seed);
    const std::vector<uint8_t> bytes = RandomRecord(rng);
    ConfigRecord r;
    r.Load(bytes.data(), bytes.size());
    const SysEtcSnapshot info = RandomSysEtc(rng);
    const DstInfoTable presets = RandomDstInfo(rng);
    // One session in six is absent. Otherwise a quarter of logins are drawn from -1 to 28, to
    // reach logins outside the user table, and the rest from 0 to 2. Channels run 0-19, and one
    // session in five has freePasswords set.
    const Session session =
        rng() % 6 == 0 ? std::nullopt
                       : test::MakeSession(rng() % 4 == 0 ? int(rng() % 30) - 1 : int(rng() % 3), uint8_t(rng() % 20),
                                           uint8_t(rng() % 2), rng() % 5 == 0);
    PageContext ctx;
    // Every row check below uses this count, taken from the session's channels or from
    // PageRowCount's no-session case.
    ctx.rows = PageRowCount(session ? std::optional<uint8_t>(session->channelNum) : std::nullopt);
    // With a session, MakeSetupFacts also gets a random value 0-9; without one, nullopt.
    ctx.facts = MakeSetupFacts(r.Version(), session ? std::optional<uint8_t>(uint8_t(rng() % 10)) : std::nullopt);
    const BasicFlags basic = MakeBasicFlags(ctx.facts, session);
    AccountPageState account = OpenAccountPage(MakeAccountFacts(r.Version(), session), rng() % 4 == 0, int(rng() % 30));
    LiveChannelState live(r.Version(), int(rng() % 28), session, ctx);
    DstPageState dst;
    NtpPageState ntp{MakeNtpFacts(r.Version()), 0};
    PtzSetupState ptz(ctx);
    PtzSpeedState speed(ctx);
    PtzControllerState controller;
    TickRows sensors(ctx.rows);
    // Opened once per record, before any step, so later put-backs restore what the record held at
    // this point.
    SensorEtcState etc = OpenSensorEtc(r, session);
    // The protocol lists see the system information only when there is a session; otherwise they
    // are built from nullptr.
    const PtzProtocols cameraProtocols(session ? &info : nullptr, PtzTable::kCamera);
    const PtzProtocols controllerProtocols(session ? &info : nullptr, PtzTable::kController);
    const int year = 2000 + int(rng() % 38);
    for (int step = 0; step < 90; ++step) {
      // Both row and index start at -1, so every page also meets a negative position.
      const int row = int(rng() % 18) - 1;
      const int index = int(rng() % 34) - 1;
      const bool on = rng() % 2;
      // Each tick set has a one-in-four chance of setting one of rows 0-15 to a random state, so
      // the actions on ticked rows meet varied selections.
      for (TickRows* t : {&live.ticks, &ptz.ticks, &speed.ticks, &sensors})
        if (rng() % 4 == 0) t->SetTick(int(rng() % 16), rng() % 2);
      // The snapshot and the lifeline are taken before the step, so the checks compare exactly
      // what this step changed.
      const std::vector<uint8_t> before = r.Store();
      const Lifeline lifeline = LifelineOf(r, account.facts);
      PageChange change;
      SetupSlot page = SetupSlot::kNoPage;
      std::string what;
      // rng() % 19 gives 0-18; only 18 reaches the default case, the sensor etc page.
      switch (rng() % 19) {
        case 0:
          page = SetupSlot::kBasicSetup;
          // The read results are discarded; these calls only run the read paths on this record
          // before the write.
          for (int k = 0; k < kBasicListRows; ++k) {
            (void)BasicValue(r, basic, info, BasicRow(k));
            (void)BasicOffer(r, basic, info, BasicRow(k));
          }
          change = BasicChosen(r, basic, ctx, info, int(rng() % 8) - 1, index);
          what = "basic list";
          break;
        case 1:
          page = SetupSlot::kBasicSetup;
          (void)BasicKShown(r);
          (void)BasicKNo(r, basic);
          // Two times in three this picks a K value from -10 to 119989, crossing kKSetting's limit
          // of 99999; otherwise it takes the Yes path.
          change = rng() % 3 ? BasicKChosen(r, basic, int(rng() % 2), int(rng() % 120000) - 10) : BasicKYes(r, basic);
          what = "basic K";
          break;
        case 2:
          page = SetupSlot::kAutoDelete;
          (void)AutoDeleteText(AutoDeletePosition(r));
          // Moves from -10 to 119 cross both ends of the legal 0-99.
          change = AutoDeleteMoved(r, int(rng() % 130) - 10);
          what = "auto delete";
          break;
        case 3:
          page = SetupSlot::kSmartSetup;
          (void)SmartShown(r);
          change = rng() % 2 ? SmartMoved(r, int(rng() % 130) - 10) : SmartSetOnOff(r, int(rng() % 3), on);
          what = "smart";
          break;
        case 4: {
          page = SetupSlot::kAccountSetup;
          // One step in four points the edit at the login's own account, so the lock-out check
          // meets self-edits.
          if (rng() % 4 == 0) account.user = account.facts.login;
          const AccountListAnswer a = AccountOpenList(r, account, int(rng() % 8) - 1);
          // A pick may equal entries.size(), one past the last entry; without an offer, the step's
          // index goes to a random row.
          const int pick = a.offer ? int(rng() % (a.offer->entries.size() + 1)) : index;
          change = AccountListChosen(r, account, a.offer ? a.offer->row : int(rng() % 6), pick).change;
          what = "account list";
          break;
        }
        case 5: {
          page = SetupSlot::kAccountSetup;
          const std::string pw = RandomDigits(rng);
          const std::string id = ApplyNameEdit("", rng() % 2 ? "admin" : "u" + std::to_string(rng() % 30),
                                               kAccountIdRules).text;
          // The confirmation matches the password three times in four and is otherwise "1".
          const AccountEdits edits{id, pw, rng() % 4 ? std::string_view(pw) : std::string_view("1")};
          (void)AccountAddEnabled(account, edits, denied);
          change = AccountAdd(r, account, edits, denied).change;
          what = "account add";
          break;
        }
        case 6:
          page = SetupSlot::kAccountSetup;
          if (rng() % 3 == 0) account.user = account.facts.login;  // its own rights too
          (void)AccountRightTicked(r, account.facts, account.user, row & 7);
          change = AccountRightClicked(r, account, int(rng() % 11) - 1, on).change;
          what = "account right";
          break;
        case 7: {
          page = SetupSlot::kAccountSetup;
          AccountSelectTab(account, int(rng() % 4) - 1);
          const std::string pw = RandomDigits(rng);
          change = ArchiveChange(r, account, pw, rng() % 3 ? pw : "2");
          what = "archive";
          break;
        }
        case 8:
          page = SetupSlot::kLiveChannelAuth;
          if (rng() % 4 == 0) LiveChannelAllCheck(live);
          (void)LiveChannelLooks(r, live, row);
          change = LiveChannelSetOnOff(r, live, row, on);
          what = "live channel";
          break;
        case 9:
          page = SetupSlot::kDstSetup;
          // One step in five reopens the page; the rest set the form with the random on flag.
          if (rng() % 5 == 0) change = DstOpen(r, dst, year);
          else change = DstSetForm(r, dst, on, year);
          what = "dst open";
          break;
        case 10: {
          page = SetupSlot::kDstSetup;
          const int k = int(rng() % 11) - 1;
          (void)DstValue(r, dst, k);
          const std::optional<ListOffer> o = DstOffer(r, dst, year, k);
          // Two picks in three fall inside an offered list; otherwise the step's index is used,
          // which may be -1 or lie beyond the list.
          change = DstListChosen(r, dst, year, k, o && rng() % 3 ? int(rng() % o->entries.size()) : index);
          what = "dst list";
          break;
        }
        case 11: {
          page = SetupSlot::kDstSetup;
          const int k = int(rng() % 11) - 1;
          (void)DstTimeOffer(r, k);
          // Both numbers reach past their ranges at each end: -5 to 34 and -5 to 64.
          change = DstTimeChosen(r, dst, k, int(rng() % 40) - 5, int(rng() % 70) - 5);
          // Days stop at 28, so every month of every year gives a real date.
          const int64_t now = WallValue(year, int(rng() % 12), 1 + int(rng() % 28), int(rng() % 24), 0);
          // The confirm's writes are appended, so CheckChange judges both writes as one change of
          // the DST page.
          if (DstCommitNeeded(r, dst, now)) {
            const PageChange c = DstConfirmed(r, on);
            change.written.insert(change.written.end(), c.written.begin(), c.written.end());
          }
          what = "dst time";
          break;
        }
        case 12: {
          page = SetupSlot::kNtpSetup;
          NtpSelectTab(ntp, r, int(rng() % 3));
          (void)NtpModeValue(r, ntp.facts);
          (void)NtpServerFieldOf(r);
          (void)CityTime(r, presets, NtpZone(r, ntp.facts), int64_t(rng() % 2000000000));
          change = NtpListChosen(r, ntp, int(rng() % 4) - 1, index).change;
          what = "ntp list";
          break;
        }
        case 13: {
          page = SetupSlot::kNtpSetup;
          // A name of 0-39 copies of one letter, so lengths up to, at and past the 32-byte server
          // name are tried.
          std::string name = std::string(rng() % 40, char('a' + rng() % 26));
          change = rng() % 2 ? NtpServerNameEdited(r, name)
                             : NtpServerAddressEdited(r, {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 7});
          what = "ntp server";
          break;
        }
        case 14:
          page = SetupSlot::kPtzSetup;
          if (rng() % 4 == 0) PtzSelectTab(ptz, PtzTab(rng() % 3));
          (void)PtzValue(r, ptz, cameraProtocols, row);
          (void)PtzOffer(r, ptz, cameraProtocols, row);
          // Slider values from -20 to 279 reach below zero and well above the small counts used
          // elsewhere.
          change = rng() % 3 ? PtzListChosen(r, ptz, cameraProtocols, row, index)
                             : PtzIdSliderMove(r, ptz, row, int(rng() % 300) - 20);
          what = "ptz setup";
          break;
        case 15:
          page = SetupSlot::kPtzSpeed;
          if (rng() % 4 == 0) PtzSpeedSelectTab(speed, int(rng() % 5) - 1);
          (void)PtzSpeedPosition(r, speed.tab, row);
          change = PtzSpeedSliderMove(r, speed, row, int(rng() % 14) - 2).change;
          what = "ptz speed";
          break;
        case 16:
          page = SetupSlot::kPtzController;
          controller.tab = PtzTab(rng() % 3);
          (void)ControllerValue(r, controller, controllerProtocols);
          change = rng() % 3 ? ControllerListChosen(r, controller, controllerProtocols, index)
                             : ControllerIdSliderMove(r, int(rng() % 300) - 20);
          what = "ptz controller";
          break;
        case 17:
          page = SetupSlot::kSensorSetup;
          (void)SensorValue(r, int(rng() % 34) - 1);
          // Types from -1 to 3 cross both ends of the legal 0-2.
          change = rng() % 2 ? SensorSetType(r, sensors, row, int(rng() % 5) - 1)
                             : SensorListChosen(r, sensors, int(rng() % 34) - 1, int(rng() % 5) - 1);
          what = "sensor";
          break;
        default:
          page = SetupSlot::kSensorEtc;
          SensorEtcSelectTab(etc, SensorEtcTab(rng() % 2));
          (void)SensorEtcShown(r, etc);
          // List entries run from -1 to 18, and values from -10 to 1189 cross the alarm timer's
          // legal 1-999.
          change = rng() % 2 ? SensorEtcListChosen(r, etc, int(rng() % 3) - 1, int(rng() % 20) - 1)
                             : SensorEtcValueChosen(r, etc, int(rng() % 2), int(rng() % 1200) - 10);
          what = "sensor etc";
          break;
      }
      const std::string trace = what + " (seed " + std::to_string(seed) + ", step " + std::to_string(step) + ")";
      CheckChange(before, r, change, page, ctx.rows, trace);
      // Account steps get two more checks: the login keeps what its Lifeline held, and a login
      // outside the user table writes nothing.
      if (page == SetupSlot::kAccountSetup) {
        const Lifeline now = LifelineOf(r, account.facts);
        // An empty ID before lets any ID pass; a nonempty one must stay nonempty.
        EXPECT_TRUE(lifeline.right1 <= now.right1 && lifeline.right6 <= now.right6 && lifeline.level <= now.level &&
                    (lifeline.id.empty() || !now.id.empty()))
            << trace << ": the login locked itself out";
        if (account.facts.login >= account.facts.userCount || account.facts.login < 0)
          EXPECT_TRUE(change.written.empty()) << trace << ": a login without a user wrote";
      }
      if (!change.written.empty()) wrote.insert(page);
      // Stops the whole test at the first failing step, so the last trace printed names the seed
      // and step to replay.
      if (::testing::Test::HasFailure()) return;
    }
  }
  // 80 seeds of 90 steps give each of the 19 cases about 379 draws; a slot that never wrote across
  // them fails here.
  for (SetupSlot page : {SetupSlot::kBasicSetup, SetupSlot::kAutoDelete, SetupSlot::kSmartSetup,
                         SetupSlot::kAccountSetup, SetupSlot::kLiveChannelAuth, SetupSlot::kDstSetup,
                         SetupSlot::kNtpSetup, SetupSlot::kPtzSetup, SetupSlot::kPtzSpeed, SetupSlot::kPtzController,
                         SetupSlot::kSensorSetup, SetupSlot::kSensorEtc})
    EXPECT_TRUE(wrote.count(page)) << "no action of slot " << int(page) << " wrote anything";
}

}  // namespace
}  // namespace vidarc
