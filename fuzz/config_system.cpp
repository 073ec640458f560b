/*
 * Exercises the System pages' models on a configuration record, with the recorder's facts taken
 * from the raw input. The recorder's information blocks are read from fixed offsets past the
 * record, when the input is long enough, and their accessors are probed beyond their ranges. Every
 * page is then read, and sixteen rounds of actions follow, driven by input bytes. Each write is
 * checked against the page that made it by Check, and the account actions are also checked so that
 * the login never loses its own rights. All writes are gathered and compared with the record as it
 * stood before the rounds, and the first four input bytes are parsed as a time reply.
 */
#include "config_system.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "setup/system/accountpage.h"
#include "setup/system/autodelete.h"
#include "setup/system/basicpage.h"
#include "setup/system/dstpage.h"
#include "setup/system/livechannel.h"
#include "setup/system/ntppage.h"
#include "setup/system/ptzpages.h"
#include "setup/system/sensorpages.h"
#include "setup/system/timequery.h"
#include "propertyrun.h"
#include "util/calendar.h"

using namespace vidarc;

namespace {

// Prints the reason with this file's label, then traps so that the fuzzer records a crash.
[[noreturn]] void Fail(const char* what) {
  fprintf(stderr, "config_fuzz (System pages): %s\n", what);
  __builtin_trap();
}

// The three blocks lie back to back from byte 10284: the system information block, its extension,
// then the DST presets, each one starting where the previous one ends.
constexpr size_t kSysEtcAt = 10284;
constexpr size_t kSysEtcExAt = kSysEtcAt + kSysEtcInfoSize;
constexpr size_t kDstInfoAt = kSysEtcExAt + kSysEtcInfoExSize;

// Fields indexed by camera, for which an index at or above the shown row count names a hidden
// camera.
bool PerCamera(FieldId f) {
  switch (f) {
    case FieldId::kPtzId:
    case FieldId::kPtzProtocol:
    case FieldId::kPtzBaud:
    case FieldId::kPanLowSpeed:
    case FieldId::kPanHighSpeed:
    case FieldId::kTiltLowSpeed:
    case FieldId::kTiltHighSpeed:
    case FieldId::kSensorType:
    case FieldId::kSensorSecond:
    case FieldId::kRate0:
    case FieldId::kRate1:
    case FieldId::kRate2:
    case FieldId::kRate3:
    case FieldId::kRate4:
      return true;
    default:
      return false;
  }
}

// Rules for each write: the field must belong to the page, except that Basic setup may write the
// standard reset fields. The field must be present. A camera index must be below the row count.
// Text must leave room for its terminator. Any other value that is not full text must be legal, or
// equal to what `opened` held.
void Check(const ConfigRecord& r, const ConfigRecord& opened, const PageChange& c, int rows, SetupSlot page) {
  const auto reset = StandardResetFields();
  for (const FieldRef& w : c.written) {
    const FieldDef& f = Field(w.field);
    const bool resets = page == SetupSlot::kBasicSetup && std::find(reset.begin(), reset.end(), w.field) != reset.end();
    if (f.owner != page && !resets) Fail("a page wrote another page's field");
    if (!r.Present(w.field, w.index)) Fail("a page wrote an absent field");
    if (PerCamera(w.field) && w.index >= rows) Fail("a page wrote a camera it does not show");
    // The live channel index is taken modulo 16 to get its camera, so index 35 with four rows
    // gives camera 3, which is shown.
    if (w.field == FieldId::kLiveChannel && w.index % 16 >= rows) Fail("a hidden camera's live channel");
    if (f.type == FieldType::kText) {
      if (r.GetText(w.field, w.index).size() >= f.width) Fail("a text written without its zero");
    } else if (f.type != FieldType::kTextFull && !IsLegal(w.field, r.Get(w.field, w.index)) &&
               !(opened.Present(w.field, w.index) && opened.Get(w.field, w.index) == r.Get(w.field, w.index))) {
      // A page may put back a value as the record held it, legal or not.
      Fail("an illegal value was written");
    }
  }
  // With rows = 4 the shown mask is (1 << 4) - 1 = 0xF, so any changed row bit above bit 3 fails.
  if (c.rows & ~RowMask((1u << rows) - 1)) Fail("a hidden row changed");
}

// The login's own right rows 1 and 6, level and ID: what keeps it usable.
std::string Lifeline(const ConfigRecord& r, const AccountFacts& f) {
  UserFields u;
  // An empty string is returned for a login outside the user table or without its fields, so
  // LostLifeline finds nothing to lose.
  if (f.login < 0 || f.login >= f.userCount || !UserFieldsOf(f.layout, f.login, u)) return {};
  // One character per fact, so that the strings compare place by place.
  std::string l = r.GetText(u.id, u.index).empty() ? "-" : "i";
  // Only the table layout adds the right and level facts; for example "i16L" means an ID, both
  // rights and a level. Other layouts yield only "i" or "-".
  if (f.layout == AccountLayout::kTable) {
    const FieldRef r1 = RightField(u, f.login, 1), r6 = RightField(u, f.login, 6);
    l += r.Get(r1.field, r1.index) ? "1" : "-";
    l += r.Get(r6.field, r6.index) ? "6" : "-";
    l += r.Get(u.level, u.index) ? "L" : "-";
  }
  return l;
}

// A loss is a place that was set before and is '-' after. Gaining facts never fails, and only the
// shorter length is compared.
bool LostLifeline(const std::string& before, const std::string& after) {
  for (size_t i = 0; i < before.size() && i < after.size(); ++i)
    if (before[i] != '-' && after[i] == '-') return true;
  return false;
}

}  // namespace

void DriveSystemPages(ConfigRecord& r, const PageContext& ctx, bool session, int login, uint8_t tickBits,
                      const uint8_t* record, size_t length) {
  const int rows = ctx.rows;
  SysEtcSnapshot info;
  DstInfoTable presets;
  // Each block is taken only when the input reaches its end; otherwise `info` and `presets` stay
  // as constructed.
  if (length >= kSysEtcExAt) TakeSysEtcInfo(info, record + kSysEtcAt, kSysEtcInfoSize);
  if (length >= kDstInfoAt) TakeSysEtcInfoEx(info, record + kSysEtcExAt, kSysEtcInfoExSize);
  if (length >= kDstInfoAt + kDstInfoSize) TakeDstInfo(presets, record + kDstInfoAt, kDstInfoSize);
  Session facts;
  // Without a session, `facts` stays default. With one, the login is byte 1 modulo 9 less one,
  // giving -1 to 7.
  if (session) facts = SessionFacts{uint8_t(rows), uint8_t(tickBits & 1), login, (tickBits & 2) != 0};

  // The recorder's blocks through their accessors.
  for (int p = -1; p <= 64; ++p) {
    // Positions -1 and 64 probe both sides of the 64-entry table.
    if (RecorderLanguageName(info, p).size() > kSysEtcNameSize) Fail("a name past its 16 bytes");
    (void)RecorderProtocolName(info, PtzTable::kController, p);
  }
  for (int m = -1; m <= 256; ++m) {
    DstPresetRule rule;
    // A preset counts only when DstPresetOfMode reports one; its start and end must both be valid
    // rule points.
    if (DstPresetOfMode(presets, m, rule) && (!ValidRulePoint(rule.start) || !ValidRulePoint(rule.end)))
      Fail("an invalid preset rule");
  }
  const BasicFlags basic = MakeBasicFlags(ctx.facts, facts);
  for (const LanguageEntry& e : LanguageList(info))
    if (e.position < 0 || e.position > 63) Fail("a language outside the table");
  // Without a session both protocol tables are built with no recorder information.
  const PtzProtocols cameras(session ? &info : nullptr, PtzTable::kCamera);
  const PtzProtocols controllers(session ? &info : nullptr, PtzTable::kController);
  for (int p = 0; p < 64; ++p) {
    if (cameras.BaudCount(p) < 1 || cameras.BaudCount(p) > 6) Fail("a baud count outside 1-6");
    const int pos = cameras.ProtocolToListPos(p);
    // A protocol that has a list position must map back to itself.
    if (pos >= 0 && cameras.ListPosToProtocol(pos) != p) Fail("list positions and protocols disagree");
  }

  // Reads of every page.
  for (int k = 0; k < kBasicListRows; ++k) {
    const ValueShown v = BasicValue(r, basic, info, BasicRow(k));
    const std::optional<ListOffer> o = BasicOffer(r, basic, info, BasicRow(k));
    if (o && o->current >= int(o->entries.size())) Fail("a list's current entry past its end");
    (void)v;
  }
  (void)BasicKShown(r);
  (void)AutoDeleteText(AutoDeletePosition(r));
  (void)SmartShown(r);
  const NtpFacts ntpFacts = MakeNtpFacts(r.Version());
  const int64_t utc = int64_t(r.Get(FieldId::kRecorderClock));
  // Zones -1 and 26 probe past the ends. A found time must lie between 12 hours behind UTC and 38
  // hours ahead; for utc = 0 that is -43200 to 136800.
  for (int zone = -1; zone <= 26; ++zone) {
    const std::optional<int64_t> t = CityTime(r, presets, zone, utc);
    if (t && (*t < utc - 12 * 3600 || *t > utc + 14 * 3600 + 24 * 3600)) Fail("a city time far from its zone");
    if (t) (void)FormatCityTime(*t, r.Get(FieldId::kDateOrder));
  }
  (void)NtpServerFieldOf(r);
  (void)NtpModeValue(r, ntpFacts);
  DstPageState dst;
  for (int k = -1; k <= 10; ++k) (void)DstValue(r, dst, k);
  (void)IsDstEndNear(r, utc);

  // A round of actions.
  const std::vector<std::string> denied = DefaultPasswordDenyList();
  TickRows ticks(rows);
  for (int k = 0; k < 16; ++k) ticks.SetTick(k, (tickBits >> (k / 2)) & 1);
  AccountPageState account = OpenAccountPage(MakeAccountFacts(r.Version(), facts), false, 0);
  LiveChannelState live(r.Version(), tickBits % 28, facts, ctx);
  live.ticks = ticks;
  PtzSetupState ptz(ctx);
  ptz.ticks = ticks;
  PtzSpeedState speed(ctx);
  speed.ticks = ticks;
  PtzControllerState controller;
  NtpPageState ntp{ntpFacts, 0};
  SensorEtcState etc = OpenSensorEtc(r, facts);
  // The year for the DST pages is 2000 plus the stored basic number.
  const int year = 2000 + int(r.Get(FieldId::kBasicNumber));
  // Every action is checked for its page, and all of them together as the
  // property runs check an action (one copy of the record keeps the run
  // fast).
  std::vector<uint8_t> before = r.Store();
  ConfigRecord opened;
  opened.Load(before.data(), before.size());
  PageChange all;
  const auto check = [&](const PageChange& change, SetupSlot page) {
    Check(r, opened, change, rows, page);
    all.written.insert(all.written.end(), change.written.begin(), change.written.end());
    all.rows = RowMask(all.rows | change.rows);
  };
  for (int row = 0; row < 16; ++row) {
    // The input byte is mixed with row * 37 so that uniform input still varies by row; a zero byte
    // on row 1 gives 37.
    const uint8_t b = (length ? record[size_t(row) % length] : 0) ^ uint8_t(row * 37);
    const std::string lifeline = Lifeline(r, account.facts);
    // With no valid login, any account write fails the check in accountCheck.
    const bool noUser = account.facts.login < 0 || account.facts.login >= account.facts.userCount;
    const auto accountCheck = [&](const PageChange& change) {
      check(change, SetupSlot::kAccountSetup);
      if (noUser && !change.written.empty()) Fail("a login without a user wrote an account");
      // Checked after each action so that a report names the one that did it.
      if (LostLifeline(lifeline, Lifeline(r, account.facts))) Fail("a login locked itself out");
    };
    check(BasicChosen(r, basic, ctx, info, row % 7, b % 20), SetupSlot::kBasicSetup);
    check(BasicKChosen(r, basic, 0, int(b) * 419), SetupSlot::kBasicSetup);
    check(AutoDeleteMoved(r, b), SetupSlot::kAutoDelete);
    check(SmartSetOnOff(r, row & 1, b & 1), SetupSlot::kSmartSetup);
    check(SmartMoved(r, b), SetupSlot::kSmartSetup);
    const AccountListAnswer a = AccountOpenList(r, account, row % 7);
    // The pick stays inside the offered entries; with no offer it is b % 4.
    const int pick = a.offer && !a.offer->entries.empty() ? b % int(a.offer->entries.size()) : b % 4;
    accountCheck(AccountListChosen(r, account, a.offer ? a.offer->row : row % 5, pick).change);
    const std::string pw = std::to_string(b % 10) + std::to_string(row);
    const AccountAddAnswer added = AccountAdd(r, account, {row & 1 ? "ADMIN" : "USER", pw, pw}, denied);
    accountCheck(added.change);
    // Every third row selects the login's own user, so the right clicks and the archive change
    // that follow act on the login itself.
    if (row % 3 == 0) account.user = account.facts.login;
    accountCheck(AccountRightClicked(r, account, b % 10, b & 1).change);
    AccountSelectTab(account, b % 3);
    accountCheck(ArchiveChange(r, account, pw, pw));
    if (LostLifeline(lifeline, Lifeline(r, account.facts))) Fail("a login locked itself out");
    check(LiveChannelSetOnOff(r, live, row, b & 1), SetupSlot::kLiveChannelAuth);
    if (row == 0) check(DstOpen(r, dst, year), SetupSlot::kDstSetup);
    check(DstListChosen(r, dst, year, row % 9, b % 32), SetupSlot::kDstSetup);
    check(DstTimeChosen(r, dst, 4 + row % 6, b % 26, b % 61), SetupSlot::kDstSetup);
    // DstConfirmed runs only when the page reports that a commit is needed at the recorder's
    // clock.
    if (DstCommitNeeded(r, dst, utc)) check(DstConfirmed(r, b & 1), SetupSlot::kDstSetup);
    NtpSelectTab(ntp, r, row & 1);
    check(NtpListChosen(r, ntp, row % 3, b % 26).change, SetupSlot::kNtpSetup);
    // The server name is the first b % 40 bytes of the input, taken as typed text.
    check(NtpServerNameEdited(r, std::string(reinterpret_cast<const char*>(record), std::min<size_t>(length, b % 40))),
          SetupSlot::kNtpSetup);
    check(NtpServerAddressEdited(r, {b, uint8_t(row), 1, 2}), SetupSlot::kNtpSetup);
    PtzSelectTab(ptz, PtzTab(b % 3));
    ptz.ticks = ticks;
    (void)PtzValue(r, ptz, cameras, row);
    check(PtzListChosen(r, ptz, cameras, row, b % 10), SetupSlot::kPtzSetup);
    check(PtzIdSliderMove(r, ptz, row, b), SetupSlot::kPtzSetup);
    PtzSpeedSelectTab(speed, b % 4);
    speed.ticks = ticks;
    check(PtzSpeedSliderMove(r, speed, row, b % 12).change, SetupSlot::kPtzSpeed);
    controller.tab = PtzTab(row % 3);
    check(ControllerListChosen(r, controller, controllers, b % 9), SetupSlot::kPtzController);
    check(SensorSetType(r, ticks, row, b % 4), SetupSlot::kSensorSetup);
    check(SensorListChosen(r, ticks, row * 2, b % 4), SetupSlot::kSensorSetup);
    SensorEtcSelectTab(etc, SensorEtcTab(row & 1));
    check(SensorEtcListChosen(r, etc, row % 2, b % 20), SetupSlot::kSensorEtc);
    check(SensorEtcValueChosen(r, etc, 0, int(b) * 5), SetupSlot::kSensorEtc);
  }
  // The record after all rounds must differ from `before` only where the gathered writes and rows
  // allow.
  const std::string problem = test::WriteProblem(before, r, all, rows);
  if (!problem.empty()) Fail(problem.c_str());

  // The time protocol's parse over the input.
  int64_t t;
  // Only inputs of at least four bytes are parsed; a reply that parses must not give a negative
  // time.
  if (length >= 4 && ParseTimeReply(std::span<const uint8_t>(record, 4), t) && t < 0) Fail("a time before 1970");
}
