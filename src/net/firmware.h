#pragma once
// Firmware images as the firmware dialog finds and sends them, free of
// widgets: what makes a file an image and for which part of the recorder,
// which version it carries, the rows of the dialog, the FW_UPDATE_REQ body,
// the scan of the Upgrade folder and how an image is cut into FW_DATA
// messages.
//
// An image file is outside input: only its first 256 bytes are read to
// recognise it, every text in them is read within those bytes, and a file
// that is empty, cannot be opened or is not a regular file is never offered.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "net/helloinfo.h"

namespace vidarc {

constexpr size_t kFwHeadSize = 256;
constexpr size_t kFwChunkSize = 8000;
constexpr size_t kFwRequestSize = 56;
constexpr int kFwRows = 6;
constexpr int kFwMainType = 0;

// Whether the recorder has the extra part (a sixth row).
bool HasExtraFirmwarePart(const HelloInfo& hello);
// Row -> part type and back (-1: no mapping).
int FwRowToType(int row, bool extraPart);
int FwTypeToRow(int type, bool extraPart);
// The text that names a row's part: each part keeps the name it has on a
// recorder with the extra part (text 5180 + that row), so that a recorder
// without it still shows every image on a row named for its part. 0: the
// row carries no part.
constexpr uint32_t kFwRowTextFirst = 5180;
uint32_t FwRowText(int row, bool extraPart);

// The build time in a main image's text: the date after the first "(" as
// "Mon dd yyyy hh:mm:ss" (month abbreviation in English, case counts;
// leading blanks before the numbers allowed), read as a local time value.
// Nothing when there is no "(" before the first NUL or the month is unknown.
std::optional<uint32_t> ParseBuildDate(const uint8_t* head, size_t n);

// What an image is for.
struct FwImage {
  bool partImage = false;  // "VBoot" at bytes 3-7
  int type = -1;           // part type (index into the hello's parts)
  uint32_t version = 0;    // part image: its version word; main image: its build time
  uint8_t name[32] = {};   // the request's name field
};
// Recognises the first `n` (at most 256) bytes of a file; nothing when the
// file is no image of one of the recorder's parts.
std::optional<FwImage> RecognizeFirmwareImage(const uint8_t* head, size_t n, const HelloInfo& hello);

// The 56-byte FW_UPDATE_REQ body.
std::array<uint8_t, kFwRequestSize> BuildFwUpdateRequest(const FwImage& image);

// One row's image waiting to be sent.
struct FwImageSlot {
  bool marked = false;
  std::string path;
  uint32_t version = 0;
  int type = -1;
  std::array<uint8_t, kFwRequestSize> request{};
};
using FwSlotTable = std::array<FwImageSlot, 20>;

// Offers a file to the table: true when it is an image newer than both the
// recorder's part and the image already in its row's slot (that slot then
// holds it).
bool OfferFirmwareImage(const std::string& path, const HelloInfo& hello, FwSlotTable& table);
// Scans a folder (regular files only): the number of files offered with
// success. The table is cleared first.
int ScanUpgradeFolder(const std::string& folder, const HelloInfo& hello, FwSlotTable& table);

// The next FW_DATA message of an image with `remaining` bytes left: its
// payload size and whether it is the last.
struct FwChunk {
  size_t size = 0;
  bool last = false;
};
FwChunk NextFwChunk(uint64_t remaining);

}  // namespace vidarc
