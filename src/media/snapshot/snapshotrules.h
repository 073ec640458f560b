#pragma once
// The rules of a snapshot as plain functions: which channels a press saves,
// the caption made from a picture's time, the file's name and extension, the
// longest path that is written, the part of the picture that is kept, and
// where the caption goes. The savers and the display window only gather
// inputs and act on the answers.
#include <cstdint>
#include <optional>
#include <string>

#include "util/timeconv.h"

namespace vidarc {

// The snapshot format of the local settings (m_nSaveFormat). Any value other
// than JPEG and BMP is written as TIFF.
enum SnapshotFormat { kSnapshotJpeg = 0, kSnapshotBmp = 1, kSnapshotTiff = 2 };
// ".jpg", ".bmp" or ".tif".
const char* SnapshotExtension(int format);

// Every saved picture is this size.
constexpr int kSnapshotWidth = 800;
constexpr int kSnapshotHeight = 600;
// The caption font's height in pixels, as the negative "character height" of
// a font record: -(16 x 1.33 + 0.5) truncated.
constexpr int kCaptionFontHeight = -21;
// The caption colour, 0x00BBGGRR: green and blue full, red none (cyan).
constexpr uint32_t kCaptionColour = 0xFFFF00;
// The caption text and the operator's name are cut to these lengths.
constexpr int kCaptionMaxChars = 259;
constexpr int kSnapshotNameMaxChars = 100;
// The longest full path a snapshot is written to, in characters.
constexpr int kSnapshotPathMaxChars = 259;
// The picture folder under the data folder.
constexpr const char* kSavedFolderName = "Saved";

// The channels one press saves, as a channel mask: every channel whose pane
// position is on the current page (bit p of pageMask for position p,
// paneOrder[p] its channel), that is available and that has a picture.
uint16_t SnapshotChannels(uint16_t pageMask, const int paneOrder[16], uint16_t availableMask,
                          uint16_t pictureMask);

// The caption of a picture whose time (a local time value, seconds since 1970
// read as UTC) is `time`, by the date format: 0 year-month-day, 1
// month-day-year, 2 day-month-year, two blanks, then the time; any other
// format gives an empty caption. A negative time counts as 0.
std::string SnapshotCaption(int64_t time, int dateFormat);

// The file name without the extension: the operator's name, "_" and the
// channel number (channel + 1, two digits); without a name the date and time
// `now` (local wall clock) as fourteen digits, "_00" and the channel number.
// Nothing for a channel outside 0-15 or a name that is no valid file name
// (a path separator, a control character, "." or ".."); a name is cut to
// kSnapshotNameMaxChars characters first.
std::optional<std::string> SnapshotBaseName(const std::string& name, int channel, const DateTimeFields& now);

// folder + "/" + base name + extension; nothing when that is longer than
// kSnapshotPathMaxChars characters (counted as Unicode characters).
std::optional<std::string> SnapshotPath(const std::string& folder, const std::string& baseName, int format);

// The part of a w x h picture that is stretched to the saved size: the
// margins a recorder's picture carries are cut away. Empty (w or h 0) for a
// picture too small to have that part.
struct SnapshotCrop {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const SnapshotCrop&) const = default;
};
SnapshotCrop SnapshotCropFor(int width, int height);

// Where the caption's top-left corner goes on the saved picture: roughly
// centred, estimating a character as half the font height wide; 3 pixels
// from the top, or ending 10 pixels above the bottom edge.
struct CaptionOrigin {
  int x = 0, y = 0;
  bool operator==(const CaptionOrigin&) const = default;
};
CaptionOrigin SnapshotCaptionOrigin(int captionChars, bool atTop, int pictureWidth = kSnapshotWidth,
                                    int pictureHeight = kSnapshotHeight, int fontHeight = kCaptionFontHeight);

}  // namespace vidarc
