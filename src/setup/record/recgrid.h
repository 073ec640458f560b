#pragma once
// The six record grid pages (templates 163 to 168) as one model. Each page
// is a row of `GridKinds()`: its record arrays, tabs, extra button, budget
// rule and copy kind; the model does every operator action over the record
// and the page's small state (open tab, ticked rows) and answers with what
// the rows now show, so one thin view serves all six pages.
//
// The record stays consistent at every write, not only once a tab is shown:
// - with the capability bytes (3.14 on), a camera not in use (state 0) gets
//   no rate, no On and no audio, and is never part of a group;
// - a row written rate 0, or switched off on page 168, has its audio written
//   0 in the same action;
// - All Check ticks only rows whose box is shown and enabled.
// The writes the pages make when a tab is shown stay as they are.
//
// User-interface thread only, like the page that holds it.
#include <array>
#include <optional>
#include <span>

#include "setup/frame/pagemodel.h"
#include "setup/frame/pages/pagetext.h"
#include "setup/record/ratebudget.h"

namespace vidarc {

enum class GridTab : uint8_t { kResolution, kRate, kAudio, kSensitivity, kOnOff, kDays };
enum class GridExtra : uint8_t { kNone, kMore, kRegion, kSet };

struct GridTabDef {
  GridTab tab;
  int x;
  int width;
  int bitmap;
  int textId;
};

struct GridKind {
  int copyKind;  // 0-5: the record type, and the kind handed to the copy dialog
  SetupSlot slot;
  int templateId;
  int menuButton;  // the Rec menu button that opens it
  FieldId resolution;
  // The rate array; on page 168 the On/Off array, which stands where the
  // others have their rates.
  FieldId rate;
  bool onOffPage;
  FieldId audio;
  std::optional<FieldId> fourth;  // sensitivity, or page 168's Days byte
  int tabCount;
  std::array<GridTabDef, 4> tabs;
  GridExtra extra;  // button 482
  int extraTextId;
  RecordVersion extraFrom;  // shown from this record version
  LimitRule limit;
  bool fpsWhileDragging;  // a dragged rate reads "%d fps" until the tab is shown again
  int sliderX;
  int cameraLabelX;
};

std::span<const GridKind> GridKinds();
// The kind of a copy kind 0-5 (any other number gives kind 0).
const GridKind& GridKindOf(int copyKind);

// Layout shared by the six pages (page pixels; row i at + kGridRowPitch x i).
constexpr int kGridRowPitch = 23;
constexpr int kGridBackground = 1720;
constexpr int kGridDaysBackground = 1722;
constexpr int kGridTabY = 0, kGridTabHeight = 24;
constexpr int kGridCheckX = 6, kGridCheckY = 30, kGridCheckSize = 15;
constexpr int kGridCameraLabelY = 32, kGridCameraLabelWidth = 50, kGridCameraLabelHeight = 14;
constexpr int kGridResolutionX[3] = {90, 191, 292};
constexpr int kGridResolutionTexts[3] = {5688, 5689, 5690};
constexpr int kGridButtonY = 29, kGridButtonWidth = 100, kGridButtonHeight = 17;
constexpr int kGridSliderY = 33, kGridSliderWidth = 190, kGridSliderHeight = 9;
constexpr int kGridValueX = 315, kGridValueY = 31, kGridValueWidth = 72, kGridValueHeight = 14;
constexpr int kGridOnX = 135, kGridOffX = 236;
constexpr int kGridBottomY = 396, kGridBottomWidth = 97, kGridBottomHeight = 22;
constexpr int kGridAllCheckX = 2, kGridReturnAllX = 103, kGridCopyCamX = 204, kGridExtraX = 304;
constexpr int kGridBottomBitmap = 2258;
constexpr int kGridCopyCamText = 6124;
constexpr int kGridRateUnitText = 5643;   // "%d %s" of a rate
constexpr int kGridDaysUnitText = 5342;   // "%d %s" of the Days
constexpr int kGridDaysLineTexts[2] = {5884, 5885};  // drawn over the Days background
constexpr int kGridSensitivityTexts[4] = {0, 5206, 5205, 5204};  // by slider position
constexpr int kGridRateChannel = 1695, kGridRateActive = 1696, kGridSensitivityActive = 1661;

// "%d %s" of a number and a resource text, as the value labels show it.
inline PageText NumberAndText(int number, int textId) { return Fmt(std::to_string(number) + " %s", textId); }

struct SliderShow {
  bool shown = false;
  bool enabled = false;
  int lo = 0, hi = 0;
  int position = 0;
  bool operator==(const SliderShow&) const = default;
};

struct GridRowShow {
  bool shown = false;  // check box and camera label
  // The record holds the row's element of this tab: a row past the end of
  // a short record looks disabled throughout (and its box, slider and
  // buttons are disabled with it).
  bool held = true;
  bool tickEnabled = false;
  bool ticked = false;
  int litResolution = -1;  // the lit resolution button, 0-2; -1 while they are hidden
  SliderShow slider;
  PageText value;  // the value label beside the slider
  bool onOffShown = false;
  bool onOffEnabled = false;
  OnOffLooks looks{0, 1};
};

struct GridShow {
  int tab = 0;  // index into the kind's tabs
  std::array<int, 4> tabLooks{};
  bool resolutionTabEnabled = true;
  bool allCheckShown = true;
  bool returnAllShown = true;
  bool extraShown = false;
  int background = kGridBackground;
  bool daysTexts = false;  // texts 5884 and 5885 over the Days background
  SliderShow days;         // page 168's one slider, on the Days tab
  PageText daysValue;
  std::array<GridRowShow, kMaxPageRows> rows{};
};

// What an action wrote and what the page now shows.
struct GridUpdate {
  PageChange change;
  GridShow show;
};

class RecGridModel {
 public:
  // `profile` is what the page was opened with (page 163 hands it to the
  // copy dialog; every caller passes 0).
  RecGridModel(const GridKind& kind, const PageContext& context, int profile = 0);

  const GridKind& Kind() const { return m_kind; }
  int Tab() const { return m_nTab; }
  int Rows() const { return m_ctx.rows; }
  int AudioRows() const;
  int Profile() const { return m_nProfile; }
  RowMask Ticked() const { return m_ticks.Mask(); }

  // Opening: the Resolution tab from record version 2.0, else the second tab
  // with the Resolution tab disabled.
  GridUpdate Open(ConfigRecord& record);
  // A tab button (index into the kind's tabs). Unticks every row except on
  // the Days tab; the Resolution tab is refused before 2.0.
  GridUpdate SelectTab(ConfigRecord& record, int tab);
  // A row's check box; refused on a row whose box is hidden or disabled.
  GridUpdate SetTick(ConfigRecord& record, int row, bool ticked);
  // A slider moved to `position` (the slider's own, already in its range):
  // a row's rate or sensitivity slider, or (row ignored) the Days slider.
  GridUpdate SliderMoved(ConfigRecord& record, int row, int position);
  // Resolution button of code 0-2 on `row`.
  GridUpdate ResolutionClicked(ConfigRecord& record, int row, int code);
  // The On and Off buttons of `row` (audio; On/Off on page 168's second tab).
  GridUpdate OnOffClicked(ConfigRecord& record, int row, bool on);
  GridUpdate AllCheck(ConfigRecord& record);
  GridUpdate ReturnAll(ConfigRecord& record);

  // What the page shows for the record as it stands.
  GridShow Show(const ConfigRecord& record) const;

 private:
  GridTab TabKind() const { return m_kind.tabs[size_t(m_nTab)].tab; }
  BudgetContext Budget(const ConfigRecord& record) const;
  BudgetRows RowsForBudget(const ConfigRecord& record) const;
  bool Idle(const ConfigRecord& record, int row) const;
  bool RowOn(const ConfigRecord& record, int row) const;  // a rate above 0, or switched on
  RowMask ShownRows() const;
  RowMask EnabledRows(const ConfigRecord& record) const;  // boxes shown and enabled on this tab
  bool Held(const ConfigRecord& record, int row) const;    // the record holds the row's element of this tab
  GridUpdate Done(const ConfigRecord& record, PageChange change) const;
  void Write(ConfigRecord& record, PageChange& change, FieldId field, int row, uint32_t value) const;
  PageChange ShowTabWrites(ConfigRecord& record);

  const GridKind& m_kind;
  PageContext m_ctx;
  int m_nProfile;
  int m_nTab = 0;
  TickRows m_ticks;
  RowMask m_fpsRows = 0;  // rows whose value reads "%d fps" after a drag
};

}  // namespace vidarc
