// libFuzzer target: configuration records as a recorder might send them,
// through everything the setup frame does without a window.
//
// Input: two control bytes, then the record.
//   byte 0  bits 0-3: the page row count's channel number (4, 8, 16 or
//                     anything else); bit 4: no recorder session;
//           bits 5-7: the product number's low bits (model class)
//   byte 1  the ticked rows, one bit per row pair; modulo 9, less one, the
//           logged-in user of the System pages (-1 to 7)
//
// The record is loaded as the payload of DB_INFO_ACK (its CRC-32 made here
// so that the load goes through) and must store back byte for byte. Then
// every field is read, the gates and the frame's facts are taken, the menus
// planned, and page writes made on the shown rows: the shared row writes and
// the Display and Event pages' models (each page shows every row, writes
// only legal values of its own fields and no hidden camera; name edits take
// parts of the input as typed text; the test mail is the header and the mail
// block as it stands), then the System pages' models (config_system.h: the
// recorder's system information and DST presets come from the record's
// bytes past 10284, the logged-in user from byte 1). After them the record
// keeps its length and the bytes past what the client keeps. The raw input
// is also offered as a payload with whatever CRC it carries, and the popups'
// models take parts of it as a request.
//
// Last, the record pages' models work on the record as received: the last
// (up to) 64 bytes of the input, two at a time, pick a page and an operator
// action with its arguments, and every action is checked as the property
// run checks it (tests/setup/propertyrun.h, tests/setup/record/recordinvariants.h).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "config/configrecord.h"
#include "setup/frame/pagemodel.h"
#include "setup/frame/pages/camerapages.h"
#include "setup/frame/pages/displayoptionpage.h"
#include "setup/frame/pages/eventactionpages.h"
#include "setup/frame/pages/mailpages.h"
#include "setup/frame/pages/nameedit.h"
#include "setup/frame/pages/sequencepage.h"
#include "setup/frame/setupmenus.h"
#include "setup/frame/setuppopups.h"
#include "propertyrun.h"
#include "recordinvariants.h"
#include "util/bytes.h"
#include "util/crc32.h"

#include "config_system.h"

using namespace vidarc;

namespace {

[[noreturn]] void Fail(const char* what) {
  fprintf(stderr, "config_fuzz: %s\n", what);
  __builtin_trap();
}

void ReadEverything(const ConfigRecord& r) {
  volatile uint32_t sink = 0;
  for (const FieldDef& f : ConfigFields()) {
    for (int i = -1; i <= f.count; ++i) {
      const bool present = r.Present(f.id, i);
      const uint32_t v = r.Get(f.id, i);
      const std::string text = r.GetText(f.id, i);
      if (!present && (v != 0 || !text.empty())) Fail("an absent field read something");
      if (present && !GatePasses(f.gate, r.Version())) Fail("a field present past its gate");
      if (text.size() > f.width) Fail("a text longer than its field");
      if (f.width < 4 && v >> (8 * f.width)) Fail("a value wider than its field");
      sink = sink + v + uint32_t(text.size()) + (IsLegal(f.id, v) ? 1u : 0u);
    }
  }
  (void)sink;
}

void CheckWrites(const PageChange& c, int rows, SetupSlot page) {
  const auto cleared = ClearedByStateZero();
  for (const FieldRef& w : c.written) {
    const FieldDef& f = Field(w.field);
    const bool clears = std::find(cleared.begin(), cleared.end(), w.field) != cleared.end();
    if (f.owner != page && !(page == SetupSlot::kCameraStatus && clears)) Fail("a page wrote another page's field");
    if (f.count == 16 && w.index >= rows) Fail("a page wrote a camera it does not show");
  }
  if (c.rows & ~RowMask((1u << rows) - 1)) Fail("a hidden row changed");
}

void CheckLegal(const ConfigRecord& r, const PageChange& c) {
  for (const FieldRef& w : c.written) {
    const FieldDef& f = Field(w.field);
    if (f.type == FieldType::kText) {
      if (r.GetText(w.field, w.index).size() >= f.width) Fail("a text written without its zero");
    } else if (!IsLegal(w.field, r.Get(w.field, w.index))) {
      Fail("an illegal value was written");
    }
  }
}

void Check(const ConfigRecord& r, const PageChange& c, int rows, SetupSlot page) {
  CheckWrites(c, rows, page);
  CheckLegal(r, c);
}

// Every page's reads on every row, then a round of its actions.
void DrivePages(ConfigRecord& r, const PageContext& ctx, uint8_t tickBits, std::string_view typed) {
  const int rows = ctx.rows;
  const RecordVersion v = r.Version();
  for (int row = -1; row <= 16; ++row) {
    if (TitleShown(r, row).size() > 31) Fail("a title shown past 31 characters");
    if (ColorPosition(r, row & 3, row) > 100) Fail("a colour past 100");
    if (DwellPosition(r, row) > 240) Fail("a dwell past 240");
    (void)StateText(r, row);
    if (StateOffer(r, row).entries.size() != 2) Fail("the state list");
  }
  for (int i = -1; i <= 4; ++i)
    if (MailTextShown(r, i).size() > 127) Fail("a mail text shown past 127 characters");
  for (const DisplayRowDef& d : DisplayRowDefs()) {
    const ValueShown shown = DisplayValue(r, d.row);
    if (d.pickRow >= 0 && shown.placeholder != (r.Get(d.field) >= DisplayEntries(d.row).size()))
      Fail("a list value and its placeholder disagree");
  }
  if (MailOptionValue(r).placeholder != (r.Get(FieldId::kMailOption) > 2)) Fail("the mail option's placeholder");
  if (MailWeekValue(r).placeholder != (r.Get(FieldId::kMailWeekEntry) > 6)) Fail("the weekday's placeholder");
  for (int page = 1; page <= 3; ++page) {
    for (const EventLinePlace& p : PlanEventActionLines(page, v)) {
      FieldId f;
      int index;
      if (!EventLineField(page, p.line, f, index)) Fail("a line without its field");
    }
    (void)EventDurationText(r, page);
  }
  (void)PlanMailTimes(MailTimesModeOf(r));
  for (int t = 0; t < 4; ++t) (void)MailTimeText(r, MailTime(t));

  // The test mail reads and changes nothing.
  {
    const std::vector<uint8_t> before = r.Store();
    const TestMailMessage m = BuildTestMail(r);
    static const uint8_t kHeader[16] = {0, 0, 0xA9, 0x80, 0, 0, 2, 4};
    if (m.Bytes().size() != 532 || !std::equal(m.Header().begin(), m.Header().end(), kHeader))
      Fail("the test mail's header");
    std::vector<uint8_t> block(516);
    r.ReadBytes(3512, block);
    if (!std::equal(block.begin(), block.end(), m.Payload().begin())) Fail("the test mail's payload");
    if (r.Store() != before) Fail("building the test mail changed the record");
  }

  TickedPageState ticked(ctx);
  for (int k = 0; k < 16; ++k) ticked.ticks.SetTick(k, (tickBits >> (k / 2)) & 1);
  ColorPageState color(ctx);
  color.ticks = ticked.ticks;
  SequencePageState sequence(ctx);
  DisplayOptionState display;
  DisplayAllCheck(display, v);
  for (int row = 0; row < 16; ++row) {
    const uint8_t b = typed.empty() ? uint8_t(row) : uint8_t(typed[size_t(row) % typed.size()]);
    Check(r, CovertSetOnOff(r, ticked, row, b & 1), rows, SetupSlot::kCameraCovert);
    ColorSelectTab(color, b & 3);
    color.ticks = ticked.ticks;
    Check(r, ColorSliderMove(r, color, row, int(b) - 60), rows, SetupSlot::kCameraColor);
    if (row == 5) Check(r, ColorReset(r, color), rows, SetupSlot::kCameraColor);
    const std::string title = TitleShown(r, row);
    const NameEditResult e = ApplyNameEdit(title, title.substr(0, b % 8) + std::string(typed.substr(0, b % 40)),
                                           kCameraTitleRules);
    if (e.text.size() > std::max<size_t>(30, title.size())) Fail("a title grew past the typing limit");
    Check(r, TitleEdited(r, ctx, row, e.text), rows, SetupSlot::kCameraName);
    if (PlanStateChoice(r, ticked, row, b & 1).rows & ~RowMask((1u << rows) - 1)) Fail("a hidden camera's state");
    Check(r, ApplyStateChoice(r, ticked, row, b & 1), rows, SetupSlot::kCameraStatus);
    OpenSequenceTab(sequence, r, ctx, SequenceTab(b % 3));
    SetSequenceTick(sequence, r, row, b & 2);
    Check(r, SelectMode(r, sequence, ctx, b % 9), rows, SetupSlot::kSequence);
    Check(r, MoveDwell(r, sequence, ctx, row, int(b)).change, rows, SetupSlot::kSequence);
    Check(r, SetEventSequence(r, sequence, row, b & 4), rows, SetupSlot::kSequence);
    Check(r, EtcChosen(r, row & 1, b % 5), rows, SetupSlot::kDisplayEtc);
    Check(r, DisplayChosen(r, row % 10, b % 8), rows, SetupSlot::kDisplayOption);
    Check(r, DisplaySetOnOff(r, display, row & 3, b & 1), rows, SetupSlot::kDisplayOption);
    Check(r, AttachSetOnOff(r, ticked, row, b & 8), rows, SetupSlot::kAttachImage);
    const int page = 1 + row % 3;
    const SetupSlot slot =
        page == 1 ? SetupSlot::kEventAction1 : page == 2 ? SetupSlot::kEventAction2 : SetupSlot::kEventAction3;
    Check(r, EventSetOnOff(r, page, EventLine(b % 9), b & 16).change, rows, slot);
    Check(r, EventListChosen(r, page, b % 3, b % 11), rows, slot);
    Check(r, MailOptionChosen(r, row, b % 4), rows, SetupSlot::kMailSetup);
    Check(r, MailTimeChosen(r, b % 9, b % 30, b % 64, row * 4), rows, SetupSlot::kMailChange);
    Check(r, MailWeekChosen(r, 6, b % 8), rows, SetupSlot::kMailChange);
  }
  for (int i = 0; i < 4; ++i) {
    const std::string text = MailTextShown(r, i);
    const NameEditResult e = ApplyNameEdit(text, std::string(typed.substr(0, 130)) + text, kMailTextRules);
    if (e.text.size() > std::max<size_t>(120, text.size())) Fail("a mail text grew past the typing limit");
    Check(r, MailTextEdited(r, i, e.text), rows, SetupSlot::kMailSetup);
  }
}

// The record pages' models driven by `ops`, two bytes an action.
void RecordPages(const std::vector<uint8_t>& original, const PageContext& ctx, const uint8_t* ops, size_t n) {
  ConfigRecord r;
  r.Load(original.data(), original.size());
  // Each action is checked by the page's own rules at once; what every page
  // action keeps is checked once at the end over everything the actions
  // reported written (a record copy per action would slow the run tenfold).
  PageChange all;
  auto check = [&](const PageChange& change, const std::string& problem) {
    if (!problem.empty()) {
      fprintf(stderr, "config_fuzz: %s\n", problem.c_str());
      __builtin_trap();
    }
    all.written.insert(all.written.end(), change.written.begin(), change.written.end());
  };
  const int kind = n > 0 ? ops[0] % 6 : 0;
  RecGridModel grid(GridKindOf(kind), ctx);
  MotionRegionModel motion(ctx);
  RecScheduleModel week;
  RecordSetupModel settings(ctx);
  RecMoreModel more(ctx);
  GridUpdate u = grid.Open(r);
  check(u.change, test::GridProblem(grid, ctx, r, u.change, u.show));
  PageChange c = motion.Open(r);
  check(c, test::MotionProblem(motion, r, c));
  c = week.Open(r);
  check(c, test::ScheduleProblem(week, r, c));
  settings.Open(r);
  more.Open(r);

  static const int kCodes[] = {kCodeQuality, kCodeAlarmMode, kCodeNonAlarmResolution, kCodeNonAlarmFps,
                               kCodePostAlarmDuration, kCodePreAlarmResolution, kCodePreAlarmFps,
                               kCodePreAlarmDuration};
  static const char* const kTexts[] = {"", "0", "7", "999", "1000", "-1", "x", "123456789012345678901234567890"};
  for (size_t i = 1; i + 1 < n; i += 2) {
    const uint8_t a = ops[i], b = ops[i + 1];
    const int row = int(b & 0x1F) - 8;  // now and then outside the page
    const int value = int(b >> 3);
    switch (a % 16) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 4:
      case 5:
        switch (a % 16) {
          case 0:
            u = grid.SelectTab(r, int(b % 6) - 1);
            break;
          case 1:
            u = grid.SetTick(r, row, a & 0x80);
            break;
          case 2:
            u = grid.SliderMoved(r, row, int(b) - 40);
            break;
          case 3:
            u = grid.ResolutionClicked(r, row, int(a >> 6) - 1);
            break;
          case 4:
            u = grid.OnOffClicked(r, row, a & 0x80);
            break;
          default:
            u = (a & 0x80) ? grid.AllCheck(r) : grid.ReturnAll(r);
            break;
        }
        check(u.change, test::GridProblem(grid, ctx, r, u.change, u.show));
        break;
      case 6: {
        const int optionRow = int(a >> 5) % 6;
        const int index = int(b % 9) - 1;
        c = RecOptionChosen(r, optionRow, index);
        check(c, optionRow < kRecOptionRows ? test::OptionProblem(r, c, optionRow, index) : "");
        break;
      }
      case 7:
      case 8: {
        const CellPress press{int(a) * 2 - 60, int(b) * 2 - 60, int(b) * 3 - 100, int(a) * 3 - 100, (a & 1) != 0};
        if (a % 16 == 7) {
          c = motion.Press(r, press);
          check(c, test::MotionProblem(motion, r, c));
        } else {
          c = week.Press(r, press);
          check(c, test::ScheduleProblem(week, r, c));
        }
        break;
      }
      case 9:
        c = (b & 1) ? motion.SelectCamera(r, row) : ((b & 2) ? motion.AllCheck(r) : motion.ReturnAll(r));
        check(c, test::MotionProblem(motion, r, c));
        break;
      case 10:
        c = (b & 1) ? week.AllCheck(r) : week.ReturnAll(r);
        check(c, test::ScheduleProblem(week, r, c));
        break;
      case 11: {
        const int code = kCodes[b % 8];
        (void)settings.OpenRow(r, code);
        c = (a & 0x80) ? settings.NumberChosen(r, code, int(b) - 5) : settings.ListChosen(r, code, value - 2);
        if (a & 0x40) {
          const PageChange onOff = settings.SetOnOff(r, value % 3, b & 1);
          c.written.insert(c.written.end(), onOff.written.begin(), onOff.written.end());
        }
        check(c, test::RecordSetupProblem(ctx, r, c));
        break;
      }
      case 12: {
        CopyCamModel copy(a >> 5, 0, ctx);
        copy.SetSource(row);
        for (int t = 0; t < 16; ++t) copy.SetTarget(t, ((a ^ b) >> (t % 8)) & 1);
        const CopyOutcome out = (b & 0x80) ? copy.Cancel() : copy.Save(r);
        check(out.change, test::CopyProblem(copy, ctx, r, out));
        break;
      }
      default: {
        const std::vector<uint8_t> before = r.Store();
        switch (a % 4) {
          case 0:
            c = more.SelectCamera(r, row);
            break;
          case 1:
            c = more.ListChosen(r, int(a >> 4) % 9 - 1, value - 1);
            break;
          case 2:
            more.EditChanged(row & 3, kTexts[b % 8]);
            c = {};
            break;
          default:
            c = (b & 1) ? more.Commit(r) : more.EditFocusLost(r, row);
            break;
        }
        check(c, test::MoreProblem(more, before, r, c));
        break;
      }
    }
  }
  check({}, test::WriteProblem(original, r, all, kMaxPageRows));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t control = data[0];
  const uint8_t tickBits = data[1];
  const uint8_t* record = data + 2;
  const size_t length = size - 2;

  // The raw bytes as a payload: loads only with a matching CRC.
  {
    ConfigRecord raw;
    if (raw.LoadPayload(record, length) && raw.Store() != std::vector<uint8_t>(record + 4, record + length))
      Fail("a payload loaded other bytes");
  }

  std::vector<uint8_t> payload(4);
  payload.insert(payload.end(), record, record + length);
  PutBE32(payload.data(), Crc32(0, record, length));
  ConfigRecord r;
  if (!r.LoadPayload(payload.data(), payload.size())) Fail("a payload with its own CRC was refused");
  const std::vector<uint8_t> original(record, record + length);
  if (r.Store() != original) Fail("store after load changed the record");
  if (r.StorePayload() != payload) Fail("the payload built back differs");

  ReadEverything(r);
  const std::string dump = r.RedactedHex(length > 100 ? length - 100 : 0, 200);
  (void)dump;

  const bool session = !(control & 0x10);
  const std::optional<uint8_t> product = session ? std::optional<uint8_t>(control >> 5) : std::nullopt;
  const SetupFacts facts = MakeSetupFacts(r.Version(), product);
  for (const SetupMenuDef& m : SetupMenus()) {
    for (const MenuButtonPlace& p : PlanMenu(m.menu, facts))
      if (p.y < 0 || p.y + p.height > kMenuHeight) Fail("a menu button outside its menu");
  }

  const int rows = PageRowCount(session ? std::optional<uint8_t>(control & 0x0F) : std::nullopt);
  TickRows ticks(rows);
  for (int k = 0; k < 16; ++k) ticks.SetTick(k, (tickBits >> (k / 2)) & 1);
  for (int row = 0; row < 16; ++row) {
    (void)LooksFor(r.Get(FieldId::kCovert, row));
    PageChange c = SetOnOffRows(r, FieldId::kCovert, 0, ticks, row, row & 1);
    c = SetValueRows(r, FieldId::kHue, 0, ticks, row, uint32_t(row * 7));
    c = SetValueRows(r, FieldId::kMoreNumber, 4 * row, ticks, row & 3, uint32_t(row * 61 + 1));
    c = SetOnOffRows(r, FieldId::kLiveChannel, 16 * row, ticks, row, true);
    if (c.rows & ~RowMask((1u << rows) - 1)) Fail("a hidden row changed");
    for (const FieldRef& w : c.written)
      if (!IsLegal(w.field, r.Get(w.field, w.index))) Fail("an illegal value was written");
  }
  const std::string_view head(reinterpret_cast<const char*>(record), std::min<size_t>(length, 40));
  PageContext context;
  context.facts = facts;
  context.rows = rows;
  DrivePages(r, context, tickBits, std::string_view(reinterpret_cast<const char*>(record), std::min<size_t>(length, 160)));
  DriveSystemPages(r, context, session, int(tickBits % 9) - 1, tickBits, record, length);
  r.SetText(FieldId::kPassword, 0, "fuzz");
  r.SetText(FieldId::kCameraTitle, 15, head);
  const std::vector<uint8_t> edited = r.Store();
  if (edited.size() != length) Fail("the record changed its length");
  if (length > kConfigRecordMax && !std::equal(edited.begin() + long(kConfigRecordMax), edited.end(),
                                               original.begin() + long(kConfigRecordMax)))
    Fail("the tail changed");
  ReadEverything(r);
  r.WipeSecrets();
  if (r.Present(FieldId::kPassword) && !r.GetText(FieldId::kPassword).empty()) Fail("a password survived the wipe");

  // The record pages on the record as received.
  PageContext pageContext;
  pageContext.facts = facts;
  pageContext.rows = rows;
  const size_t opCount = std::min<size_t>(length, 64);
  RecordPages(original, pageContext, record + length - opCount, opCount);

  // The popups' models over parts of the input.
  const int count = length > 0 ? int(int8_t(record[0])) : 0;
  const PickListLayout pick = PlanPickList(count, 40 + int(tickBits), (control & 1) != 0);
  for (int slot = 0; slot < 40; ++slot) {
    const int entry = PickEntryAt(pick, count / 3, slot);
    if (entry >= pick.count) Fail("a pick-list label beyond the texts");
  }
  NumberEntryModel number(1, 99999, head.substr(0, 24));
  if (number.Finish() < 1 || number.Finish() > 99999) Fail("a number entry outside its range");
  SliderBoxModel slider((control & 2) != 0, count, {count, int(tickBits) - 100, int(control) * 3});
  slider.Move(0, count * 5);
  slider.StepDown();
  for (int row = 0; row < slider.Rows(); ++row) {
    const SliderRange range = slider.RangeOf(row);
    if (slider.Position(row) < range.lo || slider.Position(row) > range.hi) Fail("a trackbar outside its range");
  }
  const PopupPoint at = PlacePopup({count, count, 50, 14}, {int(tickBits), 3}, pick.width, pick.windowHeight,
                                   {0, 0, 1920, 1080});
  if (pick.width <= 1920 && pick.windowHeight <= 1080 &&
      (at.x < 0 || at.y < 0 || at.x + pick.width > 1920 || at.y + pick.windowHeight > 1080))
    Fail("a popup off the screen");
  return 0;
}
