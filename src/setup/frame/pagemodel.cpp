/*
 * Shared helpers of the page models: a text field clipped the way an edit shows it, and the
 * group-rule row writes that return the elements written and the rows to redraw.
 */
#include "setup/frame/pagemodel.h"

namespace vidarc {

std::string ShownText(const ConfigRecord& record, FieldId field, int index) {
  std::string text = record.GetText(field, index);
  const FieldDef& f = Field(field);
  // Only text fields are clipped. For a width of 32, a 32-character value shows its first 31.
  if (f.type == FieldType::kText && text.size() >= f.width) text.resize(size_t(f.width) - 1);
  return text;
}

PageChange SetValueRows(ConfigRecord& record, FieldId field, int base, const TickRows& ticks, int row,
                        uint32_t value) {
  PageChange change;
  for (int r : RowsOf(ticks.GroupOf(row))) {
    // A refused write, for an absent element or an illegal value, is neither listed nor marks its
    // row.
    if (!record.Set(field, base + r, value)) continue;
    change.written.push_back({field, base + r});
    change.rows = RowMask(change.rows | (1u << r));
  }
  return change;
}

PageChange SetOnOffRows(ConfigRecord& record, FieldId field, int base, const TickRows& ticks, int row, bool on,
                        const OnOffMapping& map) {
  return SetValueRows(record, field, base, ticks, row, on ? map.onValue : map.offValue);
}

}  // namespace vidarc
