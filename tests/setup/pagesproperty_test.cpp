// Random actions of the Display and Event pages' models on random records:
// whatever the record's length, version and bytes, whatever rows are ticked
// and however many cameras the recorder has, a page writes only legal values
// of its own fields (the camera status page also the record grids' bytes it
// clears), only cameras it shows, only inside the elements it reports, and
// never past what the client keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "configfixtures.h"
#include "setup/frame/pages/camerapages.h"
#include "setup/frame/pages/displayoptionpage.h"
#include "setup/frame/pages/eventactionpages.h"
#include "setup/frame/pages/mailpages.h"
#include "setup/frame/pages/nameedit.h"
#include "setup/frame/pages/sequencepage.h"

namespace vidarc {
namespace {

// Records of the versions around these pages' gates (and any other now and
// then), of lengths that end inside their fields, with bytes mostly small so
// that stored values fall both inside and outside the pages' lists.
std::vector<uint8_t> RandomRecord(std::mt19937& rng) {
  // Versions on either side of the page gates, such as 3.18 against 3.19, plus 0.0.
  static const RecordVersion kVersions[] = {{0, 0},  {2, 4},  {2, 5},  {2, 7},  {3, 0},  {3, 1},  {3, 4},
                                            {3, 11}, {3, 13}, {3, 14}, {3, 17}, {3, 19}, {3, 21}, {3, 23}};
  // Lengths 0 and 2 leave nothing past the version bytes, and 10284 is the length the blank
  // records elsewhere use.
  static const size_t kLengths[] = {0, 2, 100, 620, 3700, 4470, 5424, 10180, 10230, 10284, 70000};
  // One record in three takes any length below 12000 instead.
  const size_t n = rng() % 3 == 0 ? rng() % 12000 : kLengths[rng() % std::size(kLengths)];
  std::vector<uint8_t> b(n);
  // Two bytes in three are 0, 1 or 2; the rest are any byte.
  for (auto& x : b) x = uint8_t(rng() % 3 == 0 ? rng() : rng() % 3);
  // One record in five takes a random version outside the list.
  const RecordVersion v = rng() % 5 == 0 ? RecordVersion{uint8_t(rng()), uint8_t(rng())}
                                         : kVersions[rng() % std::size(kVersions)];
  // A record of 0 or 1 byte has no room for the version bytes, so they are left out.
  if (n > 0) b[0] = v.major;
  if (n > 1) b[1] = v.minor;
  return b;
}

// Every changed byte lies in an element the action reported; every reported
// element is one the record has, holding a legal value (a text its zero).
void CheckChange(const std::vector<uint8_t>& before, const ConfigRecord& r, const PageChange& change, int rows,
                 const std::string& what) {
  SCOPED_TRACE(what);
  const std::vector<uint8_t> after = r.Store();
  // An action never grows or shrinks the stored record.
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [at, value] : test::ChangedBytes(before, after)) {
    ASSERT_LT(at, kConfigRecordMax) << "a byte past what the client keeps changed";
    FieldId id;
    int index;
    // FieldAt maps a byte offset to the field and element holding it.
    ASSERT_TRUE(FieldAt(at, id, index)) << "byte " << at << " outside every field changed";
    EXPECT_NE(std::find(change.written.begin(), change.written.end(), FieldRef{id, index}), change.written.end())
        << "byte " << at << " of " << Field(id).name << "[" << index << "] changed unreported";
  }
  for (const FieldRef& w : change.written) {
    const FieldDef& f = Field(w.field);
    EXPECT_TRUE(r.Present(w.field, w.index)) << f.name;
    if (f.type == FieldType::kText) {
      // A text must be shorter than its width, so its zero still fits in the field.
      EXPECT_LT(r.GetText(w.field, w.index).size(), size_t(f.width)) << f.name;
    } else {
      EXPECT_TRUE(IsLegal(w.field, r.Get(w.field, w.index))) << f.name << " = " << r.Get(w.field, w.index);
    }
  }
  // The mask keeps the low rows bits: for 8 rows, 0x00FF, so any bit from 8 up fails.
  EXPECT_EQ(change.rows & ~RowMask((1u << rows) - 1), 0) << "a hidden row changed";
}

// The per-camera arrays of these pages: an element at or above the page's
// row count is a camera the page does not show, and must never be written.
bool PerCamera(FieldId f) {
  static const FieldId kCameraFields[] = {FieldId::kHue,       FieldId::kSaturation,    FieldId::kContrast,
                                          FieldId::kBrightness, FieldId::kCovert,       FieldId::kCameraTitle,
                                          FieldId::kDwell,      FieldId::kEventSequence, FieldId::kCameraState,
                                          FieldId::kAttachImage};
  if (std::find(std::begin(kCameraFields), std::end(kCameraFields), f) != std::end(kCameraFields)) return true;
  // The grids the camera status page clears on state 0 are also held per camera.
  const auto cleared = ClearedByStateZero();
  return std::find(cleared.begin(), cleared.end(), f) != cleared.end();
}

// Every element a page's action wrote belongs to that page, or (state 0 of
// the camera status page) to the record grids it clears.
void CheckOwnerAndRows(const PageChange& change, SetupSlot page, int rows, const std::string& what) {
  SCOPED_TRACE(what);
  const auto cleared = ClearedByStateZero();
  for (const FieldRef& w : change.written) {
    const bool clears = page == SetupSlot::kCameraStatus &&
                        std::find(cleared.begin(), cleared.end(), w.field) != cleared.end();
    // A write counts as the page's own only if the field's owner slot is the page, except for the
    // cleared grids on the camera status page.
    EXPECT_TRUE(Field(w.field).owner == page || clears) << Field(w.field).name << " written by slot " << int(page);
    if (PerCamera(w.field)) {
      EXPECT_LT(w.index, rows) << Field(w.field).name << " of a hidden camera";
    }
  }
}

std::string RandomText(std::mt19937& rng) {
  static const std::string kPieces[] = {"cam", "A", "q", "@", ",", "\xE9", "7", " ", "-", "\x01"};
  std::string t;
  // Up to 11 pieces, including a comma, 0xE9 and 0x01, which the name rules refuse.
  const int n = int(rng() % 12);
  for (int i = 0; i < n; ++i) t += kPieces[rng() % std::size(kPieces)];
  // One text in eight gets up to 139 more w's, past both the 32- and 128-byte widths.
  if (rng() % 8 == 0) t += std::string(rng() % 140, 'w');
  return t;
}

TEST(PageProperty, DisplayAndEventPagesWriteOnlyTheirOwnLegalFieldsOfShownRows) {
  std::set<SetupSlot> wrote;  // pages whose actions wrote something, so that no check above is idle
  // Fixed seeds make every failure reproducible from the seed and step in the trace.
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    const std::vector<uint8_t> bytes = RandomRecord(rng);
    ConfigRecord r;
    r.Load(bytes.data(), bytes.size());
    PageContext ctx;
    // Channel counts 0 to 19 cover both counts kept as rows (4, 8 and 16) and the others that fall
    // back to 16.
    ctx.rows = PageRowCount(uint8_t(rng() % 20));
    ctx.facts = MakeSetupFacts(r.Version(), uint8_t(rng() % 10));
    CovertPageState covert(ctx);
    ColorPageState color(ctx);
    CameraStatusState status(ctx);
    SequencePageState sequence(ctx);
    DisplayOptionState display;
    AttachImageState attach(ctx);
    for (int step = 0; step < 80; ++step) {
      // Row -1 and rows past the shown count are tried as well, and the same holds for index -1
      // and indexes past each list.
      const int row = int(rng() % 18) - 1;
      const bool on = rng() % 2;
      const int index = int(rng() % 12) - 1;
      // Ticks land on any of the 16 rows, even rows the page hides, which TickRows must ignore.
      for (TickRows* t : {&covert.ticks, &color.ticks, &status.ticks, &attach.ticks})
        if (rng() % 4 == 0) t->SetTick(int(rng() % 16), rng() % 2);
      if (rng() % 10 == 0) status.ticks.AllCheck();
      // Taken before the page's reads, so a read that wrote would show as an unreported change.
      const std::vector<uint8_t> before = r.Store();
      PageChange change;
      SetupSlot page = SetupSlot::kNoPage;
      std::string what;
      switch (rng() % 16) {
        case 0:
          page = SetupSlot::kCameraCovert;
          (void)CovertLooks(r, row);
          change = CovertSetOnOff(r, covert, row, on);
          what = "covert";
          break;
        case 1:
          page = SetupSlot::kCameraColor;
          if (rng() % 4 == 0) ColorSelectTab(color, int(rng() % 6) - 1);
          (void)ColorPosition(r, color.tab, row);
          // Two steps in three move a slider to a value from -30 to 129, past both ends of 0 to
          // 100. The rest reset the tab.
          change = rng() % 3 ? ColorSliderMove(r, color, row, int(rng() % 160) - 30) : ColorReset(r, color);
          what = "colour";
          break;
        case 2: {
          page = SetupSlot::kCameraName;
          const std::string shown = TitleShown(r, row);
          EXPECT_LE(shown.size(), 31u);
          const NameEditResult e = ApplyNameEdit(shown, shown + RandomText(rng), kCameraTitleRules);
          // One edit in five skips the edit rules and passes raw random text, so TitleEdited
          // itself must keep the field legal.
          change = TitleEdited(r, ctx, row, rng() % 5 ? e.text : RandomText(rng));
          what = "title";
          break;
        }
        case 3: {
          page = SetupSlot::kCameraStatus;
          (void)StateText(r, row);
          const StatePlan plan = PlanStateChoice(r, status, row, index);
          // Even the plan may not reach a row the page hides.
          EXPECT_EQ(plan.rows & ~RowMask((1u << ctx.rows) - 1), 0);
          change = ApplyStateChoice(r, status, row, index);
          if (!plan.askFirst) {
            // Without the question nothing but state bytes changes.
            for (const auto& [at, value] : test::ChangedBytes(before, r.Store()))
              EXPECT_TRUE(at >= 10172 && at < 10188) << at;
          }
          what = "camera status";
          break;
        }
        case 4:
          page = SetupSlot::kSequence;
          if (rng() % 3 == 0) OpenSequenceTab(sequence, r, ctx, SequenceTab(rng() % 3));
          if (rng() % 3 == 0) SetSequenceTick(sequence, r, row, on);
          switch (rng() % 3) {
            case 0:
              // Modes -1 to 13 span both sides of the legal 0 to 6.
              change = SelectMode(r, sequence, ctx, int(rng() % 15) - 1);
              break;
            case 1:
              // Dwell values -20 to 279 reach past the legal 0 to 240.
              change = MoveDwell(r, sequence, ctx, row, int(rng() % 300) - 20).change;
              break;
            default:
              change = SetEventSequence(r, sequence, row, on);
              break;
          }
          (void)PlanDurationTab(r, ctx);
          what = "sequence";
          break;
        case 5:
          page = SetupSlot::kDisplayEtc;
          (void)EtcValue(r, row & 1);
          change = EtcChosen(r, int(rng() % 4) - 1, index);
          what = "etc";
          break;
        case 6:
          page = SetupSlot::kDisplayOption;
          // Every display row is read, to catch a read that writes.
          for (const DisplayRowDef& d : DisplayRowDefs()) (void)DisplayValue(r, d.row);
          change = DisplayChosen(r, int(rng() % 11) - 1, index);
          what = "display option list";
          break;
        case 7:
          page = SetupSlot::kDisplayOption;
          if (rng() % 3 == 0) DisplayAllCheck(display, r.Version());
          DisplaySetTick(display, r.Version(), int(rng() % 5) - 1, on);
          change = DisplaySetOnOff(r, display, int(rng() % 6) - 1, rng() % 2);
          what = "display option on/off";
          break;
        case 8: {
          page = SetupSlot::kMailSetup;
          // Indexes -1 and 4 fall outside the four texts.
          const int i = int(rng() % 6) - 1;
          const std::string shown = MailTextShown(r, i);
          EXPECT_LE(shown.size(), 127u);
          // Random text is put in front of the shown text, so the limit cuts its tail.
          const NameEditResult e = ApplyNameEdit(shown, RandomText(rng) + shown, kMailTextRules);
          change = MailTextEdited(r, i, e.text);
          what = "mail text";
          break;
        }
        case 9:
          page = SetupSlot::kMailSetup;
          (void)MailOptionValue(r);
          change = MailOptionChosen(r, row, index);
          what = "mail option";
          break;
        case 10:
          page = SetupSlot::kMailChange;
          (void)MailTimeText(r, MailTime(rng() % 4));
          // Hours from -5 to 34, minutes and seconds from -5 to 64, fall on both sides of the
          // legal ranges.
          change = MailTimeChosen(r, int(rng() % 9), int(rng() % 40) - 5, int(rng() % 70) - 5, int(rng() % 70) - 5);
          what = "mail time";
          break;
        case 11:
          page = SetupSlot::kMailChange;
          (void)MailWeekValue(r);
          // Only row 6 is the weekday row; the other rows must write nothing.
          change = MailWeekChosen(r, int(rng() % 8), index);
          what = "mail weekday";
          break;
        case 12:
        case 13: {
          const int p = int(rng() % 5) - 1;
          // Only p 1 and 2 pick their own pages; -1, 0 and 3 count as the third page, whose fields
          // are then all these actions may write.
          page = p == 1 ? SetupSlot::kEventAction1 : p == 2 ? SetupSlot::kEventAction2 : SetupSlot::kEventAction3;
          const EventLine line = EventLine(rng() % 9);
          (void)EventLooks(r, p, line);
          (void)EventDurationText(r, p);
          change = rng() % 2 ? EventSetOnOff(r, p, line, on).change : EventListChosen(r, p, int(rng() % 4) - 1, index);
          what = "event action page " + std::to_string(p);
          break;
        }
        case 14:
          page = SetupSlot::kAttachImage;
          change = AttachSetOnOff(r, attach, row, on);
          what = "attach image";
          break;
        default: {
          // The test mail reads the mail block as it stands and changes nothing.
          const TestMailMessage m = BuildTestMail(r);
          ASSERT_EQ(m.Bytes().size(), 532u);
          std::vector<uint8_t> block(516);
          // The payload must match the record's 516 bytes from 3512, with no header or edits of
          // its own.
          r.ReadBytes(3512, block);
          EXPECT_TRUE(std::equal(block.begin(), block.end(), m.Payload().begin()));
          what = "test mail";
          break;
        }
      }
      const std::string trace = what + " (seed " + std::to_string(seed) + ", step " + std::to_string(step) + ")";
      CheckChange(before, r, change, ctx.rows, trace);
      CheckOwnerAndRows(change, page, ctx.rows, trace);
      // Recorded only on an actual write, for the coverage check at the end.
      if (!change.written.empty()) wrote.insert(page);
      // The first failure ends the run, so one bad step does not flood the output.
      if (::testing::Test::HasFailure()) return;
    }
  }
  // Each of the 13 slots must have written at least once over 60 seeds of 80 steps, or its checks
  // above were never tested.
  for (SetupSlot page : {SetupSlot::kCameraCovert, SetupSlot::kCameraColor, SetupSlot::kCameraName,
                         SetupSlot::kCameraStatus, SetupSlot::kSequence, SetupSlot::kDisplayEtc,
                         SetupSlot::kDisplayOption, SetupSlot::kMailSetup, SetupSlot::kMailChange,
                         SetupSlot::kEventAction1, SetupSlot::kEventAction2, SetupSlot::kEventAction3,
                         SetupSlot::kAttachImage})
    EXPECT_TRUE(wrote.count(page)) << "no action of slot " << int(page) << " wrote anything";
}

}  // namespace
}  // namespace vidarc
