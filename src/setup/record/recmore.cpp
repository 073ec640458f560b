/*
 * Holds the More page's state for one camera at a time: each of four rows has a camera choice and
 * a two-way choice stored as list indexes, plus a typed number held as text until committed. A
 * row's record element is kMoreRows × camera + row, so camera 2 row 3 is element 11. EditChanged
 * keeps the text and marks the row typed. CommitRow parses the text, turns bad input into 1 and
 * writes only marked rows. SelectCamera commits before switching, so typed numbers land in the
 * previous camera's slots, and ShowCamera then reloads the texts and clears the marks.
 */
#include "setup/record/recmore.h"

#include "setup/frame/setuppopups.h"
#include "setup/record/recordwrite.h"

namespace vidarc {

// Examples: "42" gives 42, while "1000", "0" or "abc" each give 1.
int MoreNumberOf(std::string_view text) {
  long long n = 0;
  if (!ParseDecimal(text, n) || n < kMoreNumberMin || n > kMoreNumberMax) return kMoreNumberMin;
  return int(n);
}

// The row count is normalised through TickRows, and the camera-button and list limits use the
// normalised count.
RecMoreModel::RecMoreModel(const PageContext& context) : m_ctx(context) { m_ctx.rows = TickRows(context.rows).Rows(); }

void RecMoreModel::Open(const ConfigRecord& record) {
  m_nCamera = 0;
  ShowCamera(record);
}

// Reloading throws away untyped text and all typed marks, so callers must commit first when a
// change should be kept.
void RecMoreModel::ShowCamera(const ConfigRecord& record) {
  for (int r = 0; r < kMoreRows; ++r)
    m_texts[size_t(r)] = std::to_string(record.Get(FieldId::kMoreNumber, kMoreRows * m_nCamera + r));
  m_typed = 0;
}

PageChange RecMoreModel::SelectCamera(ConfigRecord& record, int camera) {
  // A refused camera changes nothing; it does not even commit.
  if (camera < 0 || camera >= m_ctx.rows) return {};
  PageChange change = Commit(record);
  m_nCamera = camera;
  ShowCamera(record);
  return change;
}

namespace {

PageText CameraChoice(int camera) {
  return camera == 0 ? Res(kTextOff) : Fmt("%s " + std::to_string(camera), kMoreCameraText);
}

std::vector<PageText> TwoWayTexts() { return {Res(kMoreTwoWayTexts[0]), Res(kMoreTwoWayTexts[1])}; }

// Labels 0-3 read kMoreCamera and labels 4-7 read kMoreTwoWay at the same row. For camera 1, label
// 6 reads two-way element 4 + 2 = 6.
uint32_t Stored(const ConfigRecord& record, int camera, int label) {
  return label < kMoreRows ? record.Get(FieldId::kMoreCamera, kMoreRows * camera + label)
                           : record.Get(FieldId::kMoreTwoWay, kMoreRows * camera + label - kMoreRows);
}

}  // namespace

ValueShown RecMoreModel::Label(const ConfigRecord& record, int label) const {
  if (label < 0 || label >= 2 * kMoreRows) return {};
  const uint32_t v = Stored(record, m_nCamera, label);
  if (label >= kMoreRows) return ShowListValue(v, TwoWayTexts());
  // Any camera 1-16 shows its number, also one past this recorder's count.
  if (!IsLegal(FieldId::kMoreCamera, v)) return {Lit(kPlaceholderText), true};
  return {CameraChoice(int(v)), false};
}

ListOffer RecMoreModel::Offer(const ConfigRecord& record, int label) const {
  if (label < 0 || label >= 2 * kMoreRows) return {};
  std::vector<PageText> list;
  if (label >= kMoreRows) {
    list = TwoWayTexts();
  } else {
    // The list has rows + 1 entries, Off first, so an entry's index equals the camera number
    // stored.
    for (int c = 0; c <= m_ctx.rows; ++c) list.push_back(CameraChoice(c));
  }
  return OfferList(label, std::move(list), kMoreListWidth, Stored(record, m_nCamera, label));
}

PageChange RecMoreModel::ListChosen(ConfigRecord& record, int label, int index) {
  PageChange change;
  if (index < 0 || size_t(index) >= Offer(record, label).entries.size()) return change;
  const int base = kMoreRows * m_nCamera;
  if (label < kMoreRows) {
    // A camera chosen in another row of this camera is refused, silently.
    for (int r = 0; r < kMoreRows; ++r)
      if (index > 0 && r != label && record.Get(FieldId::kMoreCamera, base + r) == uint32_t(index)) return change;
    WriteChanged(record, change, FieldId::kMoreCamera, base + label, uint32_t(index));
  } else {
    WriteChanged(record, change, FieldId::kMoreTwoWay, base + label - kMoreRows, uint32_t(index));
  }
  // label % kMoreRows maps both columns to their row; label 5, for example, marks row 1.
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
  // The edit text becomes the stored number, so "abc" reads "1" after a commit.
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
    // The written fields and row bits of each row's commit are gathered into one change.
    change.written.insert(change.written.end(), c.written.begin(), c.written.end());
    change.rows = RowMask(change.rows | c.rows);
  }
  return change;
}

}  // namespace vidarc
