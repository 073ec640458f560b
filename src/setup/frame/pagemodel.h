#pragma once
// The contract of a setup page's model. A page is a thin view over a model;
// the model is plain functions over the frame's ConfigRecord and a small
// page state (ticked rows, open tab, chosen user and the like), each taking
// the operator's action and returning what changed, so that the view only
// redraws what the answer names:
//
//   PageChange OnSomething(ConfigRecord& record, SomePageState& state,
//                          const PageContext& context, ...arguments);
//
// A model reads fields with ConfigRecord::Get and GetText (an absent field
// reads 0) and shows a placeholder for a value that IsLegal refuses, keeping
// the stored value until the operator changes it. It writes only through
// Set and SetText, which never write an absent or read-only field or an
// illegal value; a refused write is not reported as written. Models keep no
// copy of the record and send nothing.
#include <string>
#include <vector>

#include "config/configrecord.h"
#include "setup/frame/pagerows.h"
#include "setup/frame/setupfacts.h"

namespace vidarc {

// What a page reads besides the record and its own state.
struct PageContext {
  SetupFacts facts;
  int rows = kMaxPageRows;  // m_nChannels: 4, 8 or 16; 16 without a recorder session
};

struct PageChange {
  std::vector<FieldRef> written;  // record elements written, in order
  RowMask rows = 0;               // rows whose controls show a new value
  bool Empty() const { return written.empty() && rows == 0; }
};

// A text element as a page's edit shows it: up to its zero, and at most
// width - 1 characters, so that a field filled to its last byte without a
// zero shows what a write can give back. An absent element shows empty.
std::string ShownText(const ConfigRecord& record, FieldId field, int index);

// The shared row writes of the pages. Row r's element is `base + r` of the
// field (base selects a user's or a camera's block). Each applies the group
// rule over `ticks` and writes only elements the record has.

// An On/Off press on row `row`.
PageChange SetOnOffRows(ConfigRecord& record, FieldId field, int base, const TickRows& ticks, int row, bool on,
                        const OnOffMapping& map = {});
// A value chosen on row `row` (a slider move or a pick-list choice).
PageChange SetValueRows(ConfigRecord& record, FieldId field, int base, const TickRows& ticks, int row,
                        uint32_t value);

}  // namespace vidarc
