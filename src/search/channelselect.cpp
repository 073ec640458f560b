/*
 * Keeps the rows' check marks and the channel mask. On and Off go through Apply, which changes the
 * bit of the clicked row and, when that row is checked, the bits of every checked row.
 */
#include "search/channelselect.h"

#include <algorithm>
#include <cstdio>

namespace vidarc {

ChannelSelectModel::ChannelSelectModel(int rows, uint32_t mask)
    : m_nRows(std::clamp(rows, 0, kMaxChannelRows)), m_nMask(mask) {}

void ChannelSelectModel::SetChecked(int row, bool checked) {
  if (RowShown(row)) m_checked[size_t(row)] = checked;
}

uint32_t ChannelSelectModel::Apply(int row, bool on) {
  if (!RowShown(row)) return m_nMask;
  const bool group = m_checked[size_t(row)];
  for (int i = 0; i < m_nRows; ++i) {
    // With rows 1 and 3 checked, On at row 3 sets bits 1 and 3, while On at unchecked row 2 sets
    // only bit 2. Bits from m_nRows up are never touched.
    if (i != row && !(group && m_checked[size_t(i)])) continue;
    if (on) m_nMask |= 1u << i;
    else m_nMask &= ~(1u << i);
  }
  return m_nMask;
}

uint32_t ChannelSelectModel::OnChannelOn(int row) { return Apply(row, true); }
uint32_t ChannelSelectModel::OnChannelOff(int row) { return Apply(row, false); }

void ChannelSelectModel::OnAllCheck() {
  for (int i = 0; i < m_nRows; ++i) m_checked[size_t(i)] = true;
}

void ChannelSelectModel::OnReturnAll() { m_checked.fill(false); }

std::string ChannelSelectModel::RowName(const std::string& channelText, int row) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", row + 1);
  return channelText + buf;
}

}  // namespace vidarc
