#pragma once
// The record More page (template 998): for one camera at a time, four rows
// of a camera choice, a two-way choice and a number 1-999 (record bytes
// 5132-5387). A camera already chosen in another row of the same camera is
// refused silently; "none" may stand in several rows.
//
// Numbers are typed into edits. The model keeps what each edit holds and
// stores a typed number in an explicit commit step: when its edit loses the
// focus, before another camera is shown, and before the frame stores the
// record or another page replaces this one. The text is read by a checked
// parse; anything that is not a number from 1 to 999 stores 1. A number
// never typed is not stored again, so a value outside 1-999 that the
// recorder sent stays until the operator changes it.
//
// User-interface thread only.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "setup/frame/pagemodel.h"
#include "setup/frame/pages/pagetext.h"

namespace vidarc {

constexpr int kMoreRows = 4;
constexpr int kMoreNumberMin = 1, kMoreNumberMax = 999;
// Layout (page pixels).
constexpr int kMoreBackground = 1677;
constexpr int kMoreCameraButtonBitmap = 2084;
constexpr int MoreCameraButtonX(int c) { return 8 + 49 * (c % 8); }
constexpr int MoreCameraButtonY(int c) { return c < 8 ? 6 : 33; }
constexpr int kMoreChoiceX = 20, kMoreChoiceWidth = 114;
constexpr int kMoreTwoWayX = 165, kMoreTwoWayWidth = 127;
constexpr int kMoreLabelY = 75, kMoreLabelHeight = 14;  // row r at + 23 r
constexpr int kMoreEditX = 325, kMoreEditY = 73, kMoreEditWidth = 70, kMoreEditHeight = 17;
constexpr int kMoreListWidth = 150;
constexpr int kMoreCameraText = 5009;  // "%s %d": the text and the camera number
constexpr int kMoreTwoWayTexts[2] = {5760, 5767};

class RecMoreModel {
 public:
  explicit RecMoreModel(const PageContext& context);

  // Shows camera 0.
  void Open(const ConfigRecord& record);
  // A camera button: commits what was typed for the camera shown so far,
  // then shows `camera` (cameras at or above the row count are refused).
  PageChange SelectCamera(ConfigRecord& record, int camera);
  int Camera() const { return m_nCamera; }
  int Rows() const { return m_ctx.rows; }

  // Label `label` (0-3 camera choices, 4-7 two-way choices).
  ValueShown Label(const ConfigRecord& record, int label) const;
  // The list label `label` opens: none and cameras 1 to the row count, or
  // the two two-way texts; width 150.
  ListOffer Offer(const ConfigRecord& record, int label) const;
  // Entry `index` of label's list chosen.
  PageChange ListChosen(ConfigRecord& record, int label, int index);

  // The text of number edit `row` changed (the view forwards every change).
  void EditChanged(int row, std::string_view text);
  const std::string& EditText(int row) const { return m_texts[size_t(row & 3)]; }
  // Edit `row` lost the focus: its number is stored when it was typed.
  PageChange EditFocusLost(ConfigRecord& record, int row);
  // Stores every number typed and not yet stored.
  PageChange Commit(ConfigRecord& record);

 private:
  void ShowCamera(const ConfigRecord& record);
  PageChange CommitRow(ConfigRecord& record, int row);

  PageContext m_ctx;
  int m_nCamera = 0;
  std::array<std::string, kMoreRows> m_texts;
  uint8_t m_typed = 0;  // bit r: edit r was typed into since it was last stored or shown
};

// A typed number as the page stores it: 1-999, else 1.
int MoreNumberOf(std::string_view text);

}  // namespace vidarc
