#pragma once
// A page described as rows, for the one generic page view of the setup
// frame. Most setup pages are a column of rows, each a label with either an
// On/Off pair, a value label that opens the pick list, or a slider, with
// optional row check boxes that join rows into a group (pagerows.h). A page
// model that can say this implements IRowPage; the view draws the rows it
// describes, hands the operator's actions back and redraws the rows the
// answer names. The page model itself stays plain functions over the record
// (pagemodel.h); IRowPage is only the adapter the view talks to.
//
// User-interface thread only; an IRowPage belongs to one page view.
#include <memory>
#include <optional>
#include <vector>

#include "setup/frame/pagemodel.h"
#include "setup/frame/pages/pagetext.h"

namespace vidarc {

// kNumber and kSliderBox rows show their value in a label that opens the
// number entry or the slider box over [lo, hi].
enum class RowKind { kOnOff, kList, kSlider, kNumber, kSliderBox };

// One shown row as the view draws it (page pixels).
struct RowLine {
  RowKind kind = RowKind::kOnOff;
  PageText label;
  int y = 0;         // the label's top
  int tickRow = -1;  // the row's check box (490 + tickRow), -1 for none
  // What the row's value control shows: an On/Off pair's looks, a list
  // row's value, or a slider's position within [lo, hi].
  OnOffLooks looks{0, 1};
  ValueShown value;
  int position = 0, lo = 0, hi = 0;
  // Where the row's controls stand across the page: the name label's left
  // and width, the left of the On button (Off 101 pixels further) and the
  // value label or slider's left and width. Most pages keep these.
  int labelX = 26, labelWidth = 105;
  int onX = 135;
  int valueX = 135, valueWidth = 200;
  // A unit after the value ("fps", "sec"), in a label of its own at unitX.
  PageText unit;
  int unitX = 0;
  // The record element the row edits: a row whose element lies past the
  // end of a short record looks disabled and takes no click.
  std::optional<FieldRef> field;
};

class IRowPage {
 public:
  virtual ~IRowPage() = default;
  // The page's background bitmap.
  virtual int Background() const = 0;
  // The rows shown, in the order the view places them; row codes below are
  // indexes into this list.
  virtual std::vector<RowLine> Describe(const ConfigRecord& record) const = 0;
  // Row check boxes: whether the page has any, their state, All Check and
  // Return All. A page without check boxes ignores the changes.
  virtual bool HasTicks() const = 0;
  virtual bool Ticked(int tickRow) const = 0;
  virtual void SetTick(int tickRow, bool ticked) = 0;
  virtual void AllCheck() = 0;
  virtual void ReturnAll() = 0;
  // The operator's actions on row `line` (an index into Describe's rows).
  virtual PageChange OnOnOff(ConfigRecord& record, int line, bool on) = 0;
  virtual ListOffer Offer(const ConfigRecord& record, int line) const = 0;
  virtual PageChange OnListChosen(ConfigRecord& record, int line, int index) = 0;
  virtual PageChange OnSlider(ConfigRecord& record, int line, int position) = 0;
  // A number entry's value, or a slider box's three results.
  virtual PageChange OnValueChosen(ConfigRecord& record, int line, int value) = 0;
  virtual PageChange OnNumberChosen(ConfigRecord& record, int line, int first, int second, int third) = 0;
};

// Makes the row page of a slot, or null for a slot without one.
using RowPageFactory =
    std::unique_ptr<IRowPage> (*)(SetupSlot slot, const PageContext& context, const ConfigRecord& record);

// Row pages of the pages built so far, or null for a slot that has none.
std::unique_ptr<IRowPage> MakeRowPage(SetupSlot slot, const PageContext& context, const ConfigRecord& record);

// Where the rows of a camera page stand: row r's label at y = top + pitch x r.
constexpr int kRowTop = 9;
constexpr int kRowPitch = 23;

}  // namespace vidarc
