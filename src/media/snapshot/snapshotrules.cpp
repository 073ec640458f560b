/*
 * Computes each snapshot rule from its arguments alone. Only SnapshotBaseName reaches outside this
 * file, to the skinned edit's file-name check.
 */
#include "media/snapshot/snapshotrules.h"

#include <QString>
#include <cstdio>

#include "ui/skinedit.h"

namespace vidarc {

const char* SnapshotExtension(int format) {
  switch (format) {
    case kSnapshotJpeg: return ".jpg";
    case kSnapshotBmp: return ".bmp";
    default: return ".tif";
  }
}

uint16_t SnapshotChannels(uint16_t pageMask, const int paneOrder[16], uint16_t availableMask,
                          uint16_t pictureMask) {
  uint16_t mask = 0;
  for (int p = 0; p < 16; ++p) {
    // Bit p of pageMask is a pane position. paneOrder[p] turns it into a channel, and the
    // available and picture masks are both tested by that channel. Example: pageMask 0x3 with
    // paneOrder {5, 2, ...}, and only bit 5 set in both other masks, gives 0x20.
    if (!(pageMask & (1u << p))) continue;
    const int c = paneOrder[p];
    // A position mapped outside 0-15, such as -1, is skipped, so each shift stays within the
    // 16-bit masks.
    if (c < 0 || c > 15) continue;
    if ((availableMask & (1u << c)) && (pictureMask & (1u << c))) mask |= uint16_t(1u << c);
  }
  return mask;
}

std::string SnapshotCaption(int64_t time, int dateFormat) {
  if (dateFormat < 0 || dateFormat > 2) return std::string();
  if (time < 0) time = 0;
  // The time is clamped to the int32_t range that TimeToFields takes.
  if (time > INT32_MAX) time = INT32_MAX;
  DateTimeFields f;
  TimeToFields(int32_t(time), &f);
  // The fields count month and day from 0, so 1 is added to each for display.
  const int year = f.year, month = f.month + 1, day = f.day + 1;
  int a = year, b = month, c = day;
  if (dateFormat == 1) a = month, b = day, c = year;
  if (dateFormat == 2) a = day, b = month, c = year;
  char text[kCaptionMaxChars + 1];
  // The buffer holds kCaptionMaxChars characters, so snprintf cuts anything longer. Example:
  // format 2 with month field 2 and day field 4 prints "05-03-" and then the four-digit year.
  std::snprintf(text, sizeof text, dateFormat == 0 ? "%04d-%02d-%02d  %02d:%02d:%02d" : "%02d-%02d-%04d  %02d:%02d:%02d",
                a, b, c, f.hour, f.minute, f.second);
  return text;
}

std::optional<std::string> SnapshotBaseName(const std::string& name, int channel, const DateTimeFields& now) {
  if (channel < 0 || channel > 15) return std::nullopt;
  char text[64];
  // The year is taken modulo 10000 so it stays four digits. Channel 0 ends the name in "_0001".
  if (name.empty()) {
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d_00%02d", now.year % 10000, now.month + 1,
                  now.day + 1, now.hour, now.minute, now.second, channel + 1);
    return std::string(text);
  }
  const QString cut = QString::fromStdString(name).left(kSnapshotNameMaxChars);
  // The name is cut before the check, so a bad character past the 100th character does not reject
  // it.
  if (!CFileNameEdit::IsValidFileName(cut)) return std::nullopt;
  // Example: channel 3 gives the suffix "_04".
  std::snprintf(text, sizeof text, "_%02d", channel + 1);
  return cut.toStdString() + text;
}

std::optional<std::string> SnapshotPath(const std::string& folder, const std::string& baseName, int format) {
  std::string path = folder;
  // A slash is added only when one is missing, so a folder with or without a trailing slash gives
  // the same path. An empty folder yields a path starting at "/".
  if (path.empty() || path.back() != '/') path += '/';
  path += baseName;
  path += SnapshotExtension(format);
  // toUcs4 counts code points, not UTF-8 bytes, so a name of multibyte characters is measured by
  // its characters.
  if (QString::fromStdString(path).toUcs4().size() > kSnapshotPathMaxChars) return std::nullopt;
  return path;
}

SnapshotCrop SnapshotCropFor(int width, int height) {
  // Pictures up to 700 pixels wide (CIF and below) carry narrower margins.
  SnapshotCrop c = width <= 700 ? SnapshotCrop{6, 6, width - 11, height - 10}
                                : SnapshotCrop{12, 12, width - 22, height - 20};
  // Example: a picture 11 pixels wide gives w 0, so the crop is empty.
  if (c.w <= 0 || c.h <= 0) return SnapshotCrop{};
  return c;
}

CaptionOrigin SnapshotCaptionOrigin(int captionChars, bool atTop, int pictureWidth, int pictureHeight,
                                    int fontHeight) {
  CaptionOrigin o;
  // fontHeight is negative by default, so the width term is subtracted. Example: 20 characters at
  // -21 give 20 * -21 / 2 = -210, so x = (800 - 210) / 2 = 295, which centres a 210-pixel
  // estimate.
  o.x = (pictureWidth + captionChars * fontHeight / 2) / 2;
  // Example: with the defaults the bottom position is 600 - 21 - 10 = 569. The 21-pixel text then
  // ends at 590, which is 10 pixels above the edge.
  o.y = atTop ? 3 : pictureHeight + fontHeight - 10;
  return o;
}

}  // namespace vidarc
