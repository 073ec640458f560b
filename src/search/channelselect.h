#pragma once
// The channel selection panels (search and download): one row per recorder
// channel with a check box, On and Off. On and Off change the search
// window's channel mask at once; the check boxes only group rows, so that On
// or Off on a checked row applies to every checked row. Bits from the row
// count up are never changed.
#include <array>
#include <cstdint>
#include <string>

#include "search/paneltools.h"

namespace vidarc {

constexpr int kMaxChannelRows = 16;

class ChannelSelectModel {
 public:
  // `rows`: the recorder's channel count (16 without a connection), at most
  // 16; `mask`: the search window's channel mask, bit n = channel n + 1.
  ChannelSelectModel(int rows, uint32_t mask);

  int Rows() const { return m_nRows; }
  bool RowShown(int row) const { return row >= 0 && row < m_nRows; }
  uint32_t Mask() const { return m_nMask; }
  // On lit (and Off dark) when the row's bit is set.
  bool IsOn(int row) const { return RowShown(row) && (m_nMask & (1u << row)) != 0; }
  bool IsChecked(int row) const { return RowShown(row) && m_checked[size_t(row)]; }

  // The user's click on a row's check box.
  void SetChecked(int row, bool checked);
  // On and Off of a row; they return the new mask for the search window.
  uint32_t OnChannelOn(int row);
  uint32_t OnChannelOff(int row);
  void OnAllCheck();
  void OnReturnAll();

  // The row's name: the resource text for "channel" and the number in two
  // digits.
  static std::string RowName(const std::string& channelText, int row);
  // Where a row's controls are: the On and Off buttons, the check box and
  // the name (at x 28 on the search panel, 26 on the download panel).
  static PanelRect OnButtonRect(int row) { return {135, 6 + 23 * row, 100, 17}; }
  static PanelRect OffButtonRect(int row) { return {236, 6 + 23 * row, 100, 17}; }
  static PanelRect CheckRect(int row) { return {6, 7 + 23 * row, 15, 15}; }
  static PanelRect NameRect(int row, int x) { return {x, 9 + 23 * row, 60, 14}; }

 private:
  uint32_t Apply(int row, bool on);

  int m_nRows;
  uint32_t m_nMask;
  std::array<bool, kMaxChannelRows> m_checked{};
};

}  // namespace vidarc
