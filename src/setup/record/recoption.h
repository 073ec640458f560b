#pragma once
// The record option page (template 169): five ordered rows, each naming one
// of the six record types (the six record grid pages) or none. A type chosen
// in one row is taken away from every other row that held it; "none" may
// stand in any number of rows. Only row 0 offers the sixth type.
//
// A stored byte above 6 shows the framework's placeholder; its list still
// opens, and the byte stays until a choice replaces it. A record that
// arrives with a repeated type is shown as it is; the repeat goes only when
// a choice touches that type.
#include <array>
#include <vector>

#include "setup/frame/pagemodel.h"
#include "setup/frame/pages/pagetext.h"

namespace vidarc {

constexpr int kRecOptionRows = 5;
constexpr int kRecordTypes = 6;  // 0-5: the grid pages 163-168
constexpr int kRecordTypeNone = 6;
// The text of each stored value 0-6 (the Rec menu's texts, then "none").
constexpr int kRecordTypeTexts[7] = {5208, 5130, 5131, 5209, 5132, 5210, 5144};
constexpr int kRecOptionRowTexts[kRecOptionRows] = {5467, 5468, 5469, 5470, 5471};
constexpr int kRecOptionBackground = 1672;
constexpr int kRecOptionListWidth = 166;
constexpr int kRecOptionLabelX = 15, kRecOptionLabelWidth = 80;
constexpr int kRecOptionValueX = 165, kRecOptionValueWidth = 190;

// What a row's value label shows.
ValueShown RecOptionShown(const ConfigRecord& record, int row);

// The list a row opens: the stored value each entry stands for, in order.
// Row 0: types 0-5 and none; rows 1-4: types 0-4 and none.
std::vector<int> RecOptionList(int row);
// The pick list the row's value label opens: its texts, width 166, and the
// entry the stored value names.
ListOffer RecOptionOffer(const ConfigRecord& record, int row);

// The entry `index` of row's list was chosen: the row takes its value and
// every other row holding that type becomes none. An index outside the
// row's list changes nothing.
PageChange RecOptionChosen(ConfigRecord& record, int row, int index);

}  // namespace vidarc
