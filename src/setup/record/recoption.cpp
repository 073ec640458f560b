/*
 * Turns the record option rows' stored values into what the page shows and stores the user's
 * choices. RecOptionList fixes the values each row may hold. RecOptionShown and RecOptionOffer
 * turn a row's stored value into its label text and a pick list with the current entry marked.
 * RecOptionChosen stores a choice and clears the same type from every other row. All of them work
 * through the record's kRecordOption field, which holds one slot per row.
 */
#include "setup/record/recoption.h"

#include <algorithm>

namespace vidarc {

namespace {

std::vector<PageText> TypeTexts() {
  std::vector<PageText> texts;
  for (int id : kRecordTypeTexts) texts.push_back(Res(id));
  return texts;
}

}  // namespace

ValueShown RecOptionShown(const ConfigRecord& record, int row) {
  if (row < 0 || row >= kRecOptionRows) return {};
  return ShowListValue(record.Get(FieldId::kRecordOption, row), TypeTexts());
}

std::vector<int> RecOptionList(int row) {
  if (row < 0 || row >= kRecOptionRows) return {};
  // Row 0 lists types 0-5 and row 1 lists types 0-4, so they get seven and six entries including
  // none.
  const int types = row == 0 ? kRecordTypes : kRecordTypes - 1;
  std::vector<int> values;
  for (int v = 0; v < types; ++v) values.push_back(v);
  values.push_back(kRecordTypeNone);
  return values;
}

ListOffer RecOptionOffer(const ConfigRecord& record, int row) {
  std::vector<PageText> texts;
  const std::vector<int> values = RecOptionList(row);
  for (int v : values) texts.push_back(Res(kRecordTypeTexts[v]));
  const uint32_t stored = record.Get(FieldId::kRecordOption, row);
  // The stored value is matched against the row's own list rather than used as an index, because
  // rows 1-4 omit type 5.
  const auto at = std::find(values.begin(), values.end(), int(stored));
  ListOffer offer = OfferList(row, std::move(texts), kRecOptionListWidth, 0);
  // A stored value the row's list lacks, such as 5 in rows 1-4 or a byte above 6, leaves no entry
  // marked (-1).
  offer.current = at == values.end() ? -1 : int(at - values.begin());
  return offer;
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
  // None may repeat across rows, so choosing it clears nothing elsewhere.
  if (value == kRecordTypeNone) return change;
  for (int i = 0; i < kRecOptionRows; ++i) {
    // Rows with no stored slot are skipped, so Set is only tried on slots the record holds.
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
