#include "setup/record/recoption.h"

namespace vidarc {

ShownText RecOptionShown(const ConfigRecord& record, int row) {
  if (row < 0 || row >= kRecOptionRows) return {};
  const uint32_t v = record.Get(FieldId::kRecordOption, row);
  return v <= kRecordTypeNone ? ShownText::Text(kRecordTypeTexts[v]) : ShownText::Placeholder();
}

std::vector<int> RecOptionList(int row) {
  if (row < 0 || row >= kRecOptionRows) return {};
  const int types = row == 0 ? kRecordTypes : kRecordTypes - 1;
  std::vector<int> values;
  for (int v = 0; v < types; ++v) values.push_back(v);
  values.push_back(kRecordTypeNone);
  return values;
}

std::vector<ShownText> RecOptionListTexts(int row) {
  std::vector<ShownText> texts;
  for (int v : RecOptionList(row)) texts.push_back(ShownText::Text(kRecordTypeTexts[v]));
  return texts;
}

PageChange RecOptionChosen(ConfigRecord& record, int row, int index) {
  PageChange change;
  const std::vector<int> list = RecOptionList(row);
  if (index < 0 || size_t(index) >= list.size()) return change;
  const uint32_t value = uint32_t(list[size_t(index)]);
  // Chosen again, the value is stored again all the same.
  if (record.Set(FieldId::kRecordOption, row, value)) {
    change.written.push_back({FieldId::kRecordOption, row});
    change.rows = RowMask(1u << row);
  }
  if (value == kRecordTypeNone) return change;
  for (int i = 0; i < kRecOptionRows; ++i) {
    if (i == row || record.Get(FieldId::kRecordOption, i) != value || !record.Present(FieldId::kRecordOption, i))
      continue;
    if (record.Set(FieldId::kRecordOption, i, kRecordTypeNone)) {
      change.written.push_back({FieldId::kRecordOption, i});
      change.rows = RowMask(change.rows | (1u << i));
    }
  }
  return change;
}

}  // namespace vidarc
