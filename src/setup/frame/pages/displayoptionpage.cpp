/*
 * Models the display option page from a table of row definitions and a set of version bands. Each
 * DisplayRow has one definition naming its field and label and either a pick-list row or an On/Off
 * row, the other being -1. The record's version picks a band, which gives the background and which
 * rows appear, in order, with their y. A pick-list choice writes the entry's index into the row's
 * field. An On/Off press writes 1 or 0 under the group rule, restricted to the On/Off rows the
 * band shows.
 */
#include "setup/frame/pages/displayoptionpage.h"

#include <algorithm>

namespace vidarc {

namespace {

using R = DisplayRow;
using F = FieldId;

// DisplayDef indexes this table by the enum's value, so entries must stay in DisplayRow order.
const std::vector<DisplayRowDef>& Defs() {
  static const std::vector<DisplayRowDef> kDefs = {
      {R::k636, F::kDisplayList636, Res(5450), 790, 0, 791, 160, -1},
      {R::k637, F::kDisplayOnOff637, Res(5900), 792, -1, 0, 0, 0},
      {R::k638, F::kDisplayOnOff638, Res(5452), 793, -1, 0, 0, 1},
      {R::k639, F::kDisplayList639, Res(5811), 794, 1, 795, 60, -1},
      {R::k5124, F::kDisplayList5124, Res(5901), 796, 2, 797, 160, -1},
      {R::k5125, F::kDisplayList5125, Res(5121), 798, 3, 799, 100, -1},
      {R::k5126, F::kDisplayList5126, Res(5903), 800, 4, 801, 100, -1},
      {R::k5421, F::kDisplayList5421, Fmt("PTZ %s", 6052), 802, 5, 803, 100, -1},
      {R::k5422, F::kDisplayList5422, Fmt("PTZ %s", 5668), 804, 6, 805, 150, -1},
      {R::k10228, F::kDisplayList10228, Res(6053), 806, 7, 807, 160, -1},
      {R::k10229, F::kDisplayOnOff10229, Fmt("PTZ %s", 6054), 808, -1, 0, 0, 2},
      {R::k10230, F::kDisplayOnOff10230, Fmt("%s %s", 5030, 6054), 809, -1, 0, 0, 3},
      {R::k10224, F::kDisplayList10224, Res(5880), 810, 8, 811, 220, -1},
  };
  return kDefs;
}

// List A: Off, 5 and 10 seconds, and always.
std::vector<PageText> ListA() {
  // The stored value is the entry's index: 0 Off, 1 five seconds, 2 ten seconds, 3 the last entry.
  return {Res(kTextOff), Fmt("5%s", kTextSeconds), Fmt("10%s", kTextSeconds), Res(5343)};
}
std::vector<PageText> TwoMinutes() { return {Fmt("1%s", kTextMinutes), Fmt("5%s", kTextMinutes)}; }

struct Band {
  RecordVersion from;
  int background;
  std::vector<DisplayRowPlace> rows;
};

// The rows of each version band, top to bottom, with their y.
const std::vector<Band>& Bands() {
  // Bands are listed in ascending version. A record at 3.20 reads the 3.1 band with its seven
  // rows, and 3.21 or later reads the thirteen-row band.
  static const std::vector<Band> kBands = {
      {{0, 0}, 1860, {{R::k636, 9}, {R::k637, 32}, {R::k638, 55}, {R::k639, 78}}},
      {{3, 1},
       1861,
       {{R::k636, 9}, {R::k637, 32}, {R::k638, 55}, {R::k5124, 78}, {R::k5125, 101}, {R::k5126, 124}, {R::k639, 147}}},
      {{3, 21},
       1863,
       {{R::k636, 9},
        {R::k10228, 32},
        {R::k10229, 55},
        {R::k10230, 78},
        {R::k637, 101},
        {R::k638, 124},
        {R::k5124, 147},
        {R::k5421, 170},
        {R::k5422, 193},
        {R::k5125, 216},
        {R::k5126, 239},
        {R::k639, 262},
        {R::k10224, 285}}},
  };
  return kBands;
}

const Band& BandOf(RecordVersion version) {
  // A version below every band still gets the first band. The loop keeps the last band reached, so
  // the list must stay ascending.
  const Band* band = &Bands().front();
  for (const Band& b : Bands())
    if (AtLeast(version, b.from.major, b.from.minor)) band = &b;
  return *band;
}

RowMask ShownOnOffRows(RecordVersion version) {
  RowMask mask = 0;
  for (const DisplayRowPlace& p : BandOf(version).rows) {
    // Pick-list rows carry -1 here and add no bit.
    const int r = DisplayDef(p.row).onOffRow;
    if (r >= 0) mask = RowMask(mask | (1u << r));
  }
  return mask;
}

}  // namespace

std::span<const DisplayRowDef> DisplayRowDefs() { return Defs(); }

const DisplayRowDef& DisplayDef(DisplayRow row) { return Defs()[size_t(row)]; }

const DisplayRowDef* DisplayListRow(int pickRow) {
  for (const DisplayRowDef& d : Defs())
    if (d.pickRow >= 0 && d.pickRow == pickRow) return &d;
  return nullptr;
}

const DisplayRowDef* DisplayOnOffRow(int onOffRow) {
  for (const DisplayRowDef& d : Defs())
    if (d.onOffRow >= 0 && d.onOffRow == onOffRow) return &d;
  return nullptr;
}

const std::vector<PageText>& DisplayEntries(DisplayRow row) {
  static const std::vector<PageText> kListA = ListA();
  static const std::vector<PageText> kDigits = {Lit("0"), Lit("1"), Lit("2"), Lit("3"), Lit("4"), Lit("5"), Lit("6")};
  static const std::vector<PageText> kMinutes = TwoMinutes();
  static const std::vector<PageText> kPtzReturn = {Res(kTextOff), Fmt("30%s", kTextSeconds), Fmt("1%s", kTextMinutes),
                                                   Fmt("5%s", kTextMinutes), Fmt("10%s", kTextMinutes)};
  static const std::vector<PageText> kPtzMode = {Res(kTextOff), Res(5928), Res(5603), Res(5600)};
  static const std::vector<PageText> k10224 = {Fmt("%s/%s", 5880, 5423), Res(5880), Res(5423)};
  // On/Off rows and any other row without a list get this empty list.
  static const std::vector<PageText> kNone;
  switch (row) {
    case R::k636:
    case R::k5124:
    case R::k10228:
      return kListA;
    case R::k639:
      return kDigits;
    case R::k5125:
    case R::k5126:
      return kMinutes;
    case R::k5421:
      return kPtzReturn;
    case R::k5422:
      return kPtzMode;
    case R::k10224:
      return k10224;
    default:
      return kNone;
  }
}

DisplayOptionLayout PlanDisplayOption(RecordVersion version) {
  const Band& band = BandOf(version);
  return {band.background, band.rows};
}

bool DisplayRowShown(RecordVersion version, DisplayRow row) {
  const auto& rows = BandOf(version).rows;
  return std::any_of(rows.begin(), rows.end(), [&](const DisplayRowPlace& p) { return p.row == row; });
}

ValueShown DisplayValue(const ConfigRecord& record, DisplayRow row) {
  return ShowListValue(record.Get(DisplayDef(row).field), DisplayEntries(row));
}

ListOffer DisplayOffer(const ConfigRecord& record, DisplayRow row) {
  const DisplayRowDef& d = DisplayDef(row);
  return OfferList(d.pickRow, DisplayEntries(row), d.listWidth, record.Get(d.field));
}

PageChange DisplayChosen(ConfigRecord& record, int pickRow, int index) {
  PageChange change;
  const DisplayRowDef* d = DisplayListRow(pickRow);
  // An unknown pick row, or a row the record's band does not show, writes nothing.
  if (!d || !DisplayRowShown(record.Version(), d->row)) return change;
  if (index < 0 || size_t(index) >= DisplayEntries(d->row).size()) return change;
  // Display fields live at element 0, and the stored value is the chosen entry's index.
  if (record.Set(d->field, 0, uint32_t(index))) change.written.push_back({d->field, 0});
  return change;
}

OnOffLooks DisplayOnOffLooks(const ConfigRecord& record, int onOffRow) {
  const DisplayRowDef* d = DisplayOnOffRow(onOffRow);
  // An unknown On/Off row reads as 0, which lights Off under the default mapping.
  return LooksFor(d ? record.Get(d->field) : 0);
}

void DisplaySetTick(DisplayOptionState& state, RecordVersion version, int onOffRow, bool ticked) {
  if (onOffRow < 0 || onOffRow >= kDisplayOnOffRows) return;
  // Ticking a row the band hides is refused; clearing a tick is not.
  if (ticked && !(ShownOnOffRows(version) & (1u << onOffRow))) return;
  state.ticks.SetTick(onOffRow, ticked);
}

void DisplayAllCheck(DisplayOptionState& state, RecordVersion version) { state.ticks.AllCheck(ShownOnOffRows(version)); }

PageChange DisplaySetOnOff(ConfigRecord& record, DisplayOptionState& state, int onOffRow, bool on) {
  PageChange change;
  const RowMask shown = ShownOnOffRows(record.Version());
  if (onOffRow < 0 || onOffRow >= kDisplayOnOffRows || !(shown & (1u << onOffRow))) return change;
  // The group is masked by the shown rows, so a tick left on a hidden row is never written. On the
  // 3.21 band, with rows 1 and 3 ticked, a press on row 3 writes both fields, while a press on an
  // unticked row 0 writes row 0 alone.
  for (int r : RowsOf(RowMask(state.ticks.GroupOf(onOffRow) & shown))) {
    // Every r here comes from a shown row, which ShownOnOffRows built from definitions, so the
    // lookup finds an entry.
    const FieldId field = DisplayOnOffRow(r)->field;
    if (!record.Set(field, 0, on ? 1 : 0)) continue;
    change.written.push_back({field, 0});
    change.rows = RowMask(change.rows | (1u << r));
  }
  return change;
}

}  // namespace vidarc
