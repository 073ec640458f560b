// Random operations of the record pages' models on random records: whatever
// the record's length, version and bytes, the recorder's model and channel
// count, and whatever the operator does, every action writes only legal
// values into elements it reports, and keeps what the record pages promise
// (recordinvariants.h).
#include <gtest/gtest.h>

#include <random>

#include "propertyrun.h"
#include "recordinvariants.h"
#include "setup/record/recoption.h"

namespace vidarc {
namespace {

using test::WriteProblem;

// One seeded generator makes both the record and every later choice, so a seed reproduces a whole
// run. The order of rng() calls is part of each seed's run: adding or moving a draw changes every
// case.
struct RandomRun {
  std::mt19937 rng;
  ConfigRecord record;
  PageContext ctx;

  explicit RandomRun(uint32_t seed) : rng(seed) {
    const std::vector<uint8_t> bytes = test::RandomRecordBytes(rng);
    // The record must be loaded before the facts are built, because MakeSetupFacts reads its
    // version.
    record.Load(bytes.data(), bytes.size());
    // Now and then every camera in use, so the budget has rows to work on.
    if (rng() % 3 == 0)
      for (int c = 0; c < 16; ++c) record.Set(FieldId::kCameraState, c, 1);
    // For about one seed in five (rng() % 5 == 0) there is no product; otherwise a product 0 to 9
    // is drawn.
    const std::optional<uint8_t> product = rng() % 5 ? std::optional<uint8_t>(uint8_t(rng() % 10)) : std::nullopt;
    ctx.facts = MakeSetupFacts(record.Version(), product);
    // A channel count 0 to 19 is drawn only when there is a product. Without one, PageRowCount
    // gets nullopt and no draw is used.
    ctx.rows = PageRowCount(product ? std::optional<uint8_t>(uint8_t(rng() % 20)) : std::nullopt);
  }
  // Both bounds are included: Pick(-1, 17) draws from 19 values. hi must not be below lo, or the
  // modulus wraps.
  int Pick(int lo, int hi) { return lo + int(rng() % uint32_t(hi - lo + 1)); }
  bool Coin() { return rng() % 2; }
  CellPress Press() {
    // Coordinates run 10 past each edge on both sides. The flag is set for about one press in
    // three.
    return {Pick(-10, 420), Pick(-10, 420), Pick(-10, 420), Pick(-10, 420), rng() % 3 == 0};
  }
  std::string Text() {
    // Empty, boundary, negative, mixed and 20-digit texts; the last is larger than any 64-bit
    // unsigned value.
    static const char* const kTexts[] = {"", "0", "1", "999", "1000", "66000", "-3", "12a", "99999999999999999999"};
    return kTexts[rng() % std::size(kTexts)];
  }
};

// 60 seeds of 50 actions give 3000 random actions per test, besides the opens.
constexpr uint32_t kSeeds = 60;
constexpr int kSteps = 50;

// Reads seed and step from the caller's scope, so each test declares both. An empty problem string
// passes. ASSERT returns from the test at the first problem, and the message names the seed and
// step to replay.
#define CHECK_STEP(problem, what)                                                     \
  do {                                                                                \
    const std::string p_ = (problem);                                                 \
    ASSERT_EQ(p_, "") << what << " (seed " << seed << ", step " << step << ")";        \
  } while (0)

TEST(RecordPagesProperty, GridActions) {
  for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
    RandomRun run(seed);
    RecGridModel m(GridKindOf(run.Pick(0, 5)), run.ctx);
    // Step stays -1 while Open is checked, marking a failure before any action.
    int step = -1;
    // The snapshot lets WriteProblem compare the bytes after an action with what the action
    // reports it changed.
    std::vector<uint8_t> before = run.record.Store();
    GridUpdate u = m.Open(run.record);
    CHECK_STEP(WriteProblem(before, run.record, u.change, run.ctx.rows), "open");
    CHECK_STEP(test::GridProblem(m, run.ctx, run.record, u.change, u.show), "open");
    for (step = 0; step < kSteps; ++step) {
      before = run.record.Store();
      // The row is drawn on every step, even for actions that ignore it, and runs one past each
      // end of 0 to 16.
      const int row = run.Pick(-1, 17);
      const char* what = "";
      // Cases 2 and 3 both move the slider, so slider moves come twice as often as any other
      // action.
      switch (run.rng() % 8) {
        case 0:
          u = m.SelectTab(run.record, run.Pick(-1, 4)), what = "tab";
          break;
        case 1:
          u = m.SetTick(run.record, row, run.Coin()), what = "tick";
          break;
        case 2:
        case 3:
          u = m.SliderMoved(run.record, row, run.Pick(-5, 100)), what = "slider";
          break;
        case 4:
          u = m.ResolutionClicked(run.record, row, run.Pick(-1, 3)), what = "resolution";
          break;
        case 5:
          u = m.OnOffClicked(run.record, row, run.Coin()), what = "on/off";
          break;
        case 6:
          u = m.AllCheck(run.record), what = "all check";
          break;
        default:
          u = m.ReturnAll(run.record), what = "return all";
          break;
      }
      CHECK_STEP(WriteProblem(before, run.record, u.change, run.ctx.rows), what);
      CHECK_STEP(test::GridProblem(m, run.ctx, run.record, u.change, u.show), what);
    }
  }
}

TEST(RecordPagesProperty, OptionsAndGridPages) {
  for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
    RandomRun run(seed);
    // Both models act on the same record, so each one's checks also see the other's writes.
    MotionRegionModel motion(run.ctx);
    RecScheduleModel week;
    int step = -1;
    std::vector<uint8_t> before = run.record.Store();
    PageChange c = motion.Open(run.record);
    // The two problem strings are concatenated, so the step passes only when both are empty.
    CHECK_STEP(WriteProblem(before, run.record, c, run.ctx.rows) + test::MotionProblem(motion, run.record, c),
               "motion open");
    before = run.record.Store();
    c = week.Open(run.record);
    CHECK_STEP(WriteProblem(before, run.record, c, run.ctx.rows) + test::ScheduleProblem(week, run.record, c),
               "schedule open");
    for (step = 0; step < kSteps; ++step) {
      before = run.record.Store();
      // Cases 0, 4, 5 and the default check their own result and continue; only cases 1 to 3 reach
      // the motion check after the switch.
      switch (run.rng() % 7) {
        case 0: {
          const int row = run.Pick(-1, 5), index = run.Pick(-1, 7);
          c = RecOptionChosen(run.record, row, index);
          // The option is checked against kMaxPageRows, not ctx.rows. OptionProblem runs only for
          // rows 0 to 4, and other rows are checked for their writes alone.
          CHECK_STEP(WriteProblem(before, run.record, c, kMaxPageRows) +
                         (row >= 0 && row < 5 ? test::OptionProblem(run.record, c, row, index) : ""),
                     "option");
          continue;
        }
        case 1:
          c = motion.SelectCamera(run.record, run.Pick(-1, 17));
          break;
        case 2:
          c = motion.Press(run.record, run.Press());
          break;
        case 3:
          c = run.Coin() ? motion.AllCheck(run.record) : motion.ReturnAll(run.record);
          break;
        case 4:
        case 5:
          c = week.Press(run.record, run.Press());
          CHECK_STEP(WriteProblem(before, run.record, c, run.ctx.rows) + test::ScheduleProblem(week, run.record, c),
                     "schedule");
          continue;
        default:
          c = run.Coin() ? week.AllCheck(run.record) : week.ReturnAll(run.record);
          CHECK_STEP(WriteProblem(before, run.record, c, run.ctx.rows) + test::ScheduleProblem(week, run.record, c),
                     "schedule all");
          continue;
      }
      CHECK_STEP(WriteProblem(before, run.record, c, run.ctx.rows) + test::MotionProblem(motion, run.record, c),
                 "motion");
    }
  }
}

TEST(RecordPagesProperty, SettingsCopyAndMore) {
  // Codes -1 and 3 are drawn alongside the named codes.
  static const int kCodes[] = {-1, 3, kCodeQuality, kCodeAlarmMode, kCodeNonAlarmResolution, kCodeNonAlarmFps,
                               kCodePostAlarmDuration, kCodePreAlarmResolution, kCodePreAlarmFps,
                               kCodePreAlarmDuration};
  for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
    RandomRun run(seed);
    RecordSetupModel settings(run.ctx);
    // Both models are opened once per seed, and their opening changes are not checked.
    settings.Open(run.record);
    RecMoreModel more(run.ctx);
    more.Open(run.record);
    int step = -1;
    for (step = 0; step < kSteps; ++step) {
      std::vector<uint8_t> before = run.record.Store();
      switch (run.rng() % 6) {
        case 0: {
          const int code = kCodes[run.rng() % std::size(kCodes)];
          (void)settings.OpenRow(run.record, code);
          const PageChange c = run.Coin() ? settings.ListChosen(run.record, code, run.Pick(-1, 8))
                                          : settings.NumberChosen(run.record, code, run.Pick(-5, 300));
          CHECK_STEP(WriteProblem(before, run.record, c, kMaxPageRows) +
                         test::RecordSetupProblem(run.ctx, run.record, c),
                     "settings");
          break;
        }
        case 1: {
          const PageChange c = settings.SetOnOff(run.record, run.Pick(-1, 2), run.Coin());
          CHECK_STEP(WriteProblem(before, run.record, c, kMaxPageRows) +
                         test::RecordSetupProblem(run.ctx, run.record, c),
                     "settings on/off");
          break;
        }
        case 2: {
          // A fresh copy model each time, so no copy state carries between steps. Targets -1 to 16
          // are each ticked with chance one in four.
          CopyCamModel copy(run.Pick(-1, 6), 0, run.ctx);
          copy.SetSource(run.Pick(-1, 17));
          for (int t = 0; t < 18; ++t) copy.SetTarget(t - 1, run.rng() % 4 == 0);
          const CopyOutcome out = run.Coin() ? copy.Save(run.record) : copy.Cancel();
          CHECK_STEP(WriteProblem(before, run.record, out.change, run.ctx.rows) +
                         test::CopyProblem(copy, run.ctx, run.record, out),
                     "copy");
          break;
        }
        default: {
          // EditChanged returns nothing, so that case is checked against this default-constructed
          // change.
          PageChange c;
          switch (run.rng() % 5) {
            case 0:
              c = more.SelectCamera(run.record, run.Pick(-1, 17));
              break;
            case 1:
              c = more.ListChosen(run.record, run.Pick(-1, 8), run.Pick(-1, 18));
              break;
            case 2:
              more.EditChanged(run.Pick(-1, 4), run.Text());
              break;
            case 3:
              c = more.EditFocusLost(run.record, run.Pick(-1, 4));
              break;
            default:
              c = more.Commit(run.record);
              break;
          }
          CHECK_STEP(WriteProblem(before, run.record, c, kMaxPageRows) +
                         test::MoreProblem(more, before, run.record, c),
                     "more");
          break;
        }
      }
    }
  }
}

}  // namespace
}  // namespace vidarc
