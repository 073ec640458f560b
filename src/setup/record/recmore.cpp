#include "setup/record/recmore.h"

#include "setup/frame/setuppopups.h"
#include "setup/record/recordwrite.h"

namespace vidarc {

int MoreNumberOf(std::string_view text) {
  long long n = 0;
  if (!ParseDecimal(text, n) || n < kMoreNumberMin || n > kMoreNumberMax) return kMoreNumberMin;
  return int(n);
}

RecMoreModel::RecMoreModel(const PageContext& context) : m_ctx(context) { m_ctx.rows = TickRows(context.rows).Rows(); }

void RecMoreModel::Open(const ConfigRecord& record) {
  m_nCamera = 0;
  ShowCamera(record);
}

void RecMoreModel::ShowCamera(const ConfigRecord& record) {
  for (int r = 0; r < kMoreRows; ++r)
    m_texts[size_t(r)] = std::to_string(record.Get(FieldId::kMoreNumber, kMoreRows * m_nCamera + r));
  m_typed = 0;
}

PageChange RecMoreModel::SelectCamera(ConfigRecord& record, int camera) {
  if (camera < 0 || camera >= m_ctx.rows) return {};
  PageChange change = Commit(record);
  m_nCamera = camera;
  ShowCamera(record);
  return change;
}

ShownText RecMoreModel::Label(const ConfigRecord& record, int label) const {
  if (label < 0 || label >= 2 * kMoreRows) return {};
  if (label < kMoreRows) {
    const uint32_t v = record.Get(FieldId::kMoreCamera, kMoreRows * m_nCamera + label);
    if (v == 0) return ShownText::Text(kMoreNoneText);
    return IsLegal(FieldId::kMoreCamera, v) ? ShownText::TextNumber(kMoreCameraText, int(v)) : ShownText::Placeholder();
  }
  const uint32_t v = record.Get(FieldId::kMoreTwoWay, kMoreRows * m_nCamera + label - kMoreRows);
  return v <= 1 ? ShownText::Text(kMoreTwoWayTexts[v]) : ShownText::Placeholder();
}

std::vector<ShownText> RecMoreModel::List(int label) const {
  std::vector<ShownText> list;
  if (label < 0 || label >= 2 * kMoreRows) return list;
  if (label >= kMoreRows) return {ShownText::Text(kMoreTwoWayTexts[0]), ShownText::Text(kMoreTwoWayTexts[1])};
  list.push_back(ShownText::Text(kMoreNoneText));
  for (int c = 1; c <= m_ctx.rows; ++c) list.push_back(ShownText::TextNumber(kMoreCameraText, c));
  return list;
}

PageChange RecMoreModel::ListChosen(ConfigRecord& record, int label, int index) {
  PageChange change;
  if (index < 0 || size_t(index) >= List(label).size()) return change;
  const int base = kMoreRows * m_nCamera;
  if (label < kMoreRows) {
    // A camera chosen in another row of this camera is refused, silently.
    for (int r = 0; r < kMoreRows; ++r)
      if (index > 0 && r != label && record.Get(FieldId::kMoreCamera, base + r) == uint32_t(index)) return change;
    WriteChanged(record, change, FieldId::kMoreCamera, base + label, uint32_t(index));
  } else {
    WriteChanged(record, change, FieldId::kMoreTwoWay, base + label - kMoreRows, uint32_t(index));
  }
  change.rows = RowMask(1u << (label % kMoreRows));
  return change;
}

void RecMoreModel::EditChanged(int row, std::string_view text) {
  if (row < 0 || row >= kMoreRows) return;
  m_texts[size_t(row)] = std::string(text);
  m_typed = uint8_t(m_typed | (1u << row));
}

PageChange RecMoreModel::CommitRow(ConfigRecord& record, int row) {
  PageChange change;
  if (row < 0 || row >= kMoreRows || !((m_typed >> row) & 1)) return change;
  const int n = MoreNumberOf(m_texts[size_t(row)]);
  WriteChanged(record, change, FieldId::kMoreNumber, kMoreRows * m_nCamera + row, uint32_t(n));
  m_texts[size_t(row)] = std::to_string(n);
  m_typed = uint8_t(m_typed & ~(1u << row));
  change.rows = RowMask(1u << row);
  return change;
}

PageChange RecMoreModel::EditFocusLost(ConfigRecord& record, int row) { return CommitRow(record, row); }

PageChange RecMoreModel::Commit(ConfigRecord& record) {
  PageChange change;
  for (int r = 0; r < kMoreRows; ++r) {
    PageChange c = CommitRow(record, r);
    change.written.insert(change.written.end(), c.written.begin(), c.written.end());
    change.rows = RowMask(change.rows | c.rows);
  }
  return change;
}

}  // namespace vidarc
