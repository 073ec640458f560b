#pragma once
// The copy of one camera's settings to other cameras of one record grid page
// (template 1056). Each copy kind is a row of one table: the page's record
// arrays (and, for kind 1 on records that have it, the More block); the plan
// copies the source camera's entries to the ticked targets in working
// arrays, checks them against the camera states and the frame-rate budget,
// and writes them only when the check passes. Nothing is written before.
//
// The check (`CheckCopy`) answers 0 (copy), 1 (a camera not in use would
// record; only where the record has the capability bytes) or 2 (over the
// budget; codes above 2 weigh 4, as in the budget).
//
// User-interface thread only.
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "setup/frame/pagemodel.h"

namespace vidarc {

struct CopyKindDef {
  int kind;
  FieldId resolution;
  FieldId rate;  // the On/Off array on kind 5: it stands in for the rates
  FieldId audio;
  std::optional<FieldId> sensitivity;
  bool moreBlock;  // kind 1: the More page's block of each camera
  SetupSlot reopens;
};
std::span<const CopyKindDef> CopyKinds();

using CameraBytes = std::array<uint32_t, kMaxPageRows>;

// 0: the copy may be written; 1: a shown camera not in use (state 0, with the
// capability bytes) would keep a rate or audio; 2: the weighted rates exceed
// the total (not checked on kinds 1, 2 and 4 while the alarm mode is 0).
int CheckCopy(const ConfigRecord& record, const PageContext& ctx, int kind, const CameraBytes& resolutions,
              const CameraBytes& rates, const CameraBytes& audio);

// The lines of the error box: text ids, the last of code 2 after a space.
struct CopyErrorLine {
  int textId;
  bool leadingSpace;
  bool operator==(const CopyErrorLine&) const = default;
};
std::vector<CopyErrorLine> CopyErrorLines(int code);

// Layout (page pixels; row i at + 23 i).
constexpr int kCopyBackground = 1721;
constexpr int kCopySourceX = 46, kCopyTargetX = 226, kCopyBoxY = 7, kCopyBoxSize = 15;
constexpr int kCopySourceLabelX = 68, kCopyTargetLabelX = 248, kCopyLabelY = 9, kCopyLabelWidth = 70;
constexpr int kCopySaveX = 204, kCopyCancelX = 304, kCopyButtonY = 396;
constexpr int kCopySaveText = 6125, kCopyCancelText = 5542;
constexpr int kCopySourceBitmaps[3] = {2341, 2340, 2342};  // clear, checked, mask
constexpr int kCopyTargetBitmaps[3] = {1693, 1692, 1694};

struct CopyOutcome {
  enum Kind : uint8_t {
    kNothing,  // no target: nothing written, the dialog stays
    kRefused,  // the check failed: show the box, nothing written, the dialog stays
    kReopen,   // written (Save) or left (Cancel): reopen the calling page
  };
  Kind kind = kNothing;
  int errorCode = 0;
  PageChange change;
  SetupSlot reopen = SetupSlot::kRecGrid0;
  int profile = 0;  // handed back to page 163's opener
};

class CopyCamModel {
 public:
  CopyCamModel(int kind, int profile, const PageContext& context);

  int Kind() const { return m_nKind; }
  int Rows() const { return m_ctx.rows; }
  // The source radio (the first camera is chosen when the dialog opens).
  void SetSource(int camera);
  int Source() const { return m_nSource; }
  void SetTarget(int camera, bool ticked);
  RowMask Targets() const { return m_targets; }

  CopyOutcome Save(ConfigRecord& record) const;
  CopyOutcome Cancel() const;

 private:
  const CopyKindDef& Def() const;

  int m_nKind;
  int m_nProfile;
  PageContext m_ctx;
  int m_nSource = 0;
  RowMask m_targets = 0;
};

}  // namespace vidarc
