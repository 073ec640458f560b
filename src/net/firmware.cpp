/*
 * Recognises firmware images from a file's first 256 bytes, maps them to dialog rows through a
 * fixed table, and builds the FW_UPDATE_REQ body. ScanUpgradeFolder offers each directory entry
 * through OfferFirmwareImage. That call reads the head, identifies the part and keeps per row only
 * the newest image above the recorder's version. NextFwChunk then cuts the chosen image into
 * messages of at most 8000 bytes.
 */
#include "net/firmware.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "util/bytes.h"
#include "util/timeconv.h"

namespace vidarc {

namespace {

// Rows 0-5: the part type with the extra part, and without (-1: the row is
// never used).
constexpr int kRowTypes[kFwRows][2] = {{0, 0}, {3, 3}, {4, 4}, {2, 5}, {5, 6}, {6, -1}};

// A decimal number at `at` within the text, after leading blanks; reading
// stops at the first non-digit.
int NumberAt(const char* text, size_t len, size_t at) {
  while (at < len && text[at] == ' ') ++at;
  int v = 0;
  // At most nine digits are read, so v stays below 10^9 and fits an int; a position past the text,
  // or one with no digits, gives 0.
  for (int digits = 0; at < len && text[at] >= '0' && text[at] <= '9' && digits < 9; ++at, ++digits)
    v = v * 10 + (text[at] - '0');
  return v;
}

}  // namespace

bool HasExtraFirmwarePart(const HelloInfo& hello) {
  // For example, version 0.2 or 1.0 has the extra part and 0.1 does not.
  return hello.product_major_ver > 0 || hello.product_minor_ver > 1;
}

int FwRowToType(int row, bool extraPart) {
  if (row < 0 || row >= kFwRows) return -1;
  // Without the extra part row 5 maps to -1, so that row stays empty.
  return kRowTypes[row][extraPart ? 0 : 1];
}

int FwTypeToRow(int type, bool extraPart) {
  if (type < 0) return -1;
  for (int r = 0; r < kFwRows; ++r)
    if (kRowTypes[r][extraPart ? 0 : 1] == type) return r;
  return -1;
}

uint32_t FwRowText(int row, bool extraPart) {
  // Example without the extra part: row 3 is type 5, which sits on row 4 of the extra-part layout,
  // giving text 5184.
  const int named = FwTypeToRow(FwRowToType(row, extraPart), true);
  return named < 0 ? 0 : kFwRowTextFirst + uint32_t(named);
}

std::optional<uint32_t> ParseBuildDate(const uint8_t* head, size_t n) {
  if (n > kFwHeadSize) n = kFwHeadSize;
  const char* text = reinterpret_cast<const char*>(head);
  size_t len = 0;
  while (len < n && text[len] != 0) ++len;
  size_t open = 0;
  while (open < len && text[open] != '(') ++open;
  // The three month letters after "(" must lie inside the text.
  if (open >= len || open + 4 > len) return std::nullopt;
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int month = -1;
  for (int m = 0; m < 12; ++m)
    if (std::memcmp(text + open + 1, kMonths[m], 3) == 0) month = m;
  if (month < 0) return std::nullopt;
  DateTimeFields f;
  f.month = month;
  // The day is stored counted from zero.
  f.day = NumberAt(text, len, open + 5) - 1;
  f.year = NumberAt(text, len, open + 8);
  f.hour = NumberAt(text, len, open + 15);
  f.minute = NumberAt(text, len, open + 18);
  f.second = NumberAt(text, len, open + 21);
  // Local standard time plus the local offset to UTC: the date as a local
  // time value.
  const int64_t t = FieldsAsUtc(f);
  // A time before 1970 or past the 32-bit range cannot be a version word.
  if (t < 0 || t > int64_t(UINT32_MAX)) return std::nullopt;
  return uint32_t(t);
}

std::optional<FwImage> RecognizeFirmwareImage(const uint8_t* head, size_t n, const HelloInfo& hello) {
  if (n > kFwHeadSize) n = kFwHeadSize;
  FwImage img;
  // A part image needs its 32-byte name at bytes 32-63, so 64 bytes are required.
  if (n >= 64 && std::memcmp(head + 3, "VBoot", 5) == 0) {
    img.partImage = true;
    img.version = GetBE32(head + 8);
    char name[33] = {};
    std::memcpy(name, head + 32, 32);
    for (int t = 0; t < kFirmParts; ++t) {
      char part[33] = {};
      std::memcpy(part, hello.FirmName[t], 32);
      // The first hello part whose name matches exactly gives the type.
      if (std::strcmp(part, name) == 0) {
        img.type = t;
        break;
      }
    }
    if (img.type < 0) return std::nullopt;
    std::memcpy(img.name, head + 32, 32);
    return img;
  }
  if (n < 15) return std::nullopt;
  char model[12] = {};
  // Bytes 4-14 must equal the hello's first part name up to its NUL.
  std::memcpy(model, head + 4, 11);
  char part0[33] = {};
  std::memcpy(part0, hello.FirmName[0], 32);
  if (std::strcmp(model, part0) != 0) return std::nullopt;
  const std::optional<uint32_t> built = ParseBuildDate(head, n);
  if (!built) return std::nullopt;
  img.type = kFwMainType;
  img.version = *built;
  std::memcpy(img.name, head, 15);
  return img;
}

std::array<uint8_t, kFwRequestSize> BuildFwUpdateRequest(const FwImage& image) {
  std::array<uint8_t, kFwRequestSize> b{};
  PutBE32(b.data() + 4, image.version);
  b[16] = uint8_t(image.type);
  // The name fills bytes 21-52, and every byte not set stays zero.
  std::memcpy(b.data() + 21, image.name, 32);
  return b;
}

bool OfferFirmwareImage(const std::string& path, const HelloInfo& hello, FwSlotTable& table) {
  // O_NONBLOCK keeps a FIFO or device from stalling the open; those are rejected by the
  // regular-file check below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  uint8_t head[kFwHeadSize] = {};
  size_t n = 0;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    while (n < sizeof head) {
      const ssize_t k = ::read(fd, head + n, sizeof head - n);
      if (k <= 0) break;
      n += size_t(k);
    }
  }
  ::close(fd);
  if (n == 0) return false;
  const std::optional<FwImage> img = RecognizeFirmwareImage(head, n, hello);
  if (!img) return false;
  const int row = FwTypeToRow(img->type, HasExtraFirmwarePart(hello));
  if (row < 0) return false;  // a part without a row is never offered
  FwImageSlot& slot = table[size_t(row)];
  // The version must be strictly newer. For example, files with versions 5 then 7 leave 7 in the
  // slot, while 7 then 5 rejects 5.
  if (img->version <= hello.FirmVer[img->type] || (slot.marked && img->version <= slot.version)) return false;
  slot.marked = true;
  slot.path = path;
  slot.version = img->version;
  slot.type = img->type;
  slot.request = BuildFwUpdateRequest(*img);
  return true;
}

int ScanUpgradeFolder(const std::string& folder, const HelloInfo& hello, FwSlotTable& table) {
  // The table is cleared even when the folder cannot be opened.
  table = FwSlotTable{};
  DIR* d = ::opendir(folder.c_str());
  if (!d) return 0;
  int found = 0;
  while (const dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    path += e->d_name;
    // An image that replaces an earlier one in the same slot counts too, so the result can exceed
    // the number of filled slots.
    if (OfferFirmwareImage(path, hello, table)) ++found;
  }
  ::closedir(d);
  return found;
}

FwChunk NextFwChunk(uint64_t remaining) {
  // Example: 20000 bytes go as 8000, 8000, then 4000 (last); exactly 8000 is a single last chunk,
  // and 0 gives an empty last chunk.
  if (remaining <= kFwChunkSize) return {size_t(remaining), true};
  return {kFwChunkSize, false};
}

}  // namespace vidarc
