#pragma once
// The general record settings page (template 162): rows of a label and a
// value, laid out by the record's version, whose values are chosen from pick
// lists, the slider box (post-alarm duration) or On/Off buttons. Choosing a
// resolution also sets the matching rate to its default, and two choices
// rewrite the rate arrays of the record grid pages through the budget.
//
// A stored byte outside its list (quality, resolution, alarm mode) shows the
// framework's placeholder; its list still opens and the byte stays until a
// choice replaces it. A stored rate or duration not in its list shows the
// list's first entry ("0"), as the page always did.
//
// User-interface thread only.
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "setup/frame/pagemodel.h"
#include "setup/frame/pages/pagetext.h"
#include "setup/record/ratebudget.h"

namespace vidarc {

enum class RecordRow : uint8_t {
  kWatermark,
  kHdd,
  kQuality,
  kAlarmMode,
  kNonAlarmResolution,
  kNonAlarmFps,
  kPostAlarmDuration,
  kPreAlarmResolution,
  kPreAlarmFps,
  kPreAlarmDuration,
};
constexpr int kRecordRowCount = 10;

// Row codes: what a value label hands to its popup and gets back.
constexpr int kCodeQuality = 8, kCodeAlarmMode = 9, kCodeNonAlarmResolution = 10, kCodeNonAlarmFps = 11,
              kCodePostAlarmDuration = 12, kCodePreAlarmResolution = 17, kCodePreAlarmFps = 19,
              kCodePreAlarmDuration = 21;

enum class RecordChooser : uint8_t { kButtons, kPickList, kSlider };

struct RecordRowDef {
  RecordRow row;
  int labelId;
  int valueId;  // the value label, or the On button (Off is + 20)
  int unitId;   // 0: none
  int unitText;
  int code;     // -1 for the On/Off rows
  int labelText;    // below 3.1
  int labelText31;  // from 3.1
  FieldId field;
  RecordChooser chooser;
  int listWidth;
};
std::span<const RecordRowDef> RecordRows();
const RecordRowDef& RecordRowOf(RecordRow row);

// A row placed at position p (page pixels).
struct RecordRowPlace {
  RecordRow row;
  int position;
  int labelX, labelY, labelWidth, labelHeight;
  int valueX, valueY, valueWidth, valueHeight;  // the value label, or the On button
  int offX;                                      // the Off button (On/Off rows)
  int unitX, unitY, unitWidth, unitHeight;       // the unit label, when the row has one
  int labelText;
};
// The rows of the record's version, top to bottom.
std::vector<RecordRowPlace> RecordLayout(RecordVersion v);
int RecordBackground(RecordVersion v);  // 1666, 1667 or 1668

// The page's choice lists.
enum class RecordList : uint8_t { kResolution, kRate, kPreAlarmDuration, kQuality, kAlarmMode };
std::vector<PageText> RecordChoices(RecordList list, bool pal, int lowRateStep);

// The default rate of a resolution choice (code 10 or 17) and its text.
// From 3.1 by the index (1, 3, then 5 or L); below 3.1, for code 17 on
// model classes 0 and 1, the budget's largest step not above T / (w x n),
// n being 4, 8 or 16 by the camera count. Otherwise rate 0 and no text.
struct DefaultRate {
  int rate = 0;
  PageText text;  // empty with no default
};
DefaultRate GetDefaultRate(const ConfigRecord& record, const PageContext& ctx, int code, int index);
// A list position to the value it stores (an index past the end gives 0),
// and a stored value to the list position it shows (unknown values give 0).
int IndexToValue(const ConfigRecord& record, const PageContext& ctx, int code, int index);
int ValueToIndex(const ConfigRecord& record, int code, uint32_t value);

// What a click on a value label opens: a pick list (its row code, entries,
// width and the entry the stored value names), or the slider box in single
// mode (its width, value and range).
struct RecordPopup {
  enum Kind : uint8_t { kNone, kPickList, kSlider } kind = kNone;
  ListOffer list;
  int width = 0;
  int value = 0, lo = 0, hi = 0;
};

struct RecordSetupShow {
  // By value label: 797 quality, 798 alarm mode, 799 non-alarmed resolution,
  // 800 non-alarmed rate, 801 post-alarm duration, 806 pre-alarm resolution,
  // 808 pre-alarm rate, 810 pre-alarm duration.
  std::array<ValueShown, kRecordRowCount> value;  // by RecordRow
  OnOffLooks watermark{0, 1};
  OnOffLooks hdd{0, 1};
};

class RecordSetupModel {
 public:
  explicit RecordSetupModel(const PageContext& context) : m_ctx(context) {}

  // Fills the value labels from the record.
  void Open(const ConfigRecord& record);
  const RecordSetupShow& Show() const { return m_show; }

  // A click on the value label of `code`. Nothing opens while the label
  // shows no text, and the non-alarmed rate is refused under alarm mode 1
  // from 3.1.
  RecordPopup OpenRow(const ConfigRecord& record, int code) const;
  // A pick-list entry chosen on the row of `code` (an index outside what
  // the row offered changes nothing).
  PageChange ListChosen(ConfigRecord& record, int code, int index);
  // The slider box's value (code 12): stored when it lies in the version's
  // range, 1-99 from 3.1, else 10-240.
  PageChange NumberChosen(ConfigRecord& record, int code, int value);
  // The On and Off buttons of the watermark (0) and HDD (1) rows.
  PageChange SetOnOff(ConfigRecord& record, int n, bool on);

 private:
  PageText RateText(const ConfigRecord& record, uint32_t value, int code) const;
  std::vector<PageText> Offered(const ConfigRecord& record, int code) const;
  PageChange ResetForAlarmMode(ConfigRecord& record);

  PageContext m_ctx;
  RecordSetupShow m_show;
};

}  // namespace vidarc
