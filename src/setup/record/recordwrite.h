#pragma once
// The one way the record pages write an element: through the field table
// (never an absent, read-only or illegal value), only when the value
// differs, and reported in the page's change when written.
#include "setup/frame/pagemodel.h"

namespace vidarc {

inline bool WriteChanged(ConfigRecord& record, PageChange& change, FieldId field, int index, uint32_t value) {
  if (record.Present(field, index) && record.Get(field, index) == value) return false;
  if (!record.Set(field, index, value)) return false;
  change.written.push_back({field, index});
  return true;
}

}  // namespace vidarc
