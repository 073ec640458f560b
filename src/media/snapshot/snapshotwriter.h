#pragma once
// Turns one channel's picture into a snapshot file: converts it to RGB,
// cuts the margins away and stretches it to 800 x 600, writes the caption
// and encodes it as JPEG (libjpeg), BMP (written here) or TIFF (libtiff).
//
// The writer keeps no state between calls and touches no window, so each
// saver thread uses its own. Every write and the close are checked; a file
// that could not be written completely is removed, and the outcome says why.
#include <QFont>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media/snapshot/snapshotrules.h"

namespace vidarc {

// The order of the two chroma planes after the luma plane.
enum class ChromaOrder { kUFirst, kVFirst };

// One channel's picture as handed over for saving: planar YUV 4:2:0 or an
// RGB picture, its size and its caption. A plain value: the saver owns it.
struct SnapshotPicture {
  enum class Form { kNone, kYuv420, kRgb };
  Form form = Form::kNone;
  int width = 0, height = 0;
  // kYuv420: Y (width x height bytes), then two chroma planes of
  // width/2 x height/2 bytes in `chroma` order.
  std::vector<uint8_t> planes;
  ChromaOrder chroma = ChromaOrder::kUFirst;
  // kRgb: the picture top row first, in any QImage format.
  QImage rgb;
  // At most kCaptionMaxChars characters.
  std::string caption;
};

// A picture taken from a channel frame buffer as the decoders leave it:
// with `rgb` the first w x h x 3 bytes are blue, green, red bottom row
// first; otherwise planar 4:2:0 with the chroma planes in `chroma` order.
// An empty picture (form kNone) when w x h does not fit `size` bytes.
SnapshotPicture SnapshotPictureFromFrameBuffer(const uint8_t* buffer, size_t size, int w, int h, bool rgb,
                                               ChromaOrder chroma, const std::string& caption);

// How the saved picture looks.
struct SnapshotStyle {
  int width = kSnapshotWidth, height = kSnapshotHeight;
  bool caption = true;
  bool captionAtTop = false;
  uint32_t captionColour = kCaptionColour;  // 0x00BBGGRR
  int captionFontHeight = kCaptionFontHeight;
};

// What became of one snapshot.
struct SnapshotOutcome {
  int channel = -1;
  bool saved = false;
  std::string path;      // the file written, or the one meant
  std::string fileName;  // its name without the folder
  std::string reason;    // why it was not saved (empty when saved)
};

class CSnapshotWriter {
 public:
  // Renders `picture` and writes it to folder/baseName plus the format's
  // extension (SnapshotPath). The outcome's channel is left to the caller.
  SnapshotOutcome ConvertAndSave(const SnapshotPicture& picture, int format, const std::string& folder,
                                 const std::string& baseName, const SnapshotStyle& style = SnapshotStyle());

  // The saved picture (Format_RGB32, style size) before encoding; null for a
  // picture that is empty, malformed or too small to crop, with the reason.
  QImage RenderPicture(const SnapshotPicture& picture, const SnapshotStyle& style, std::string* reason) const;
  // Writes the caption onto a rendered picture.
  void DrawCaption(QImage* canvas, const std::string& caption, const SnapshotStyle& style) const;

  // The encoders, each over a rendered picture; false with the reason, and
  // no file left behind, when anything failed.
  static bool WriteBmp(const QImage& picture, const std::string& path, std::string* reason);
  static bool WriteJpeg(const QImage& picture, const std::string& path, std::string* reason);
  static bool WriteTiff(const QImage& picture, const std::string& path, std::string* reason);

  // The caption font: the "Tahoma" stand-in, weight 400, fontHeight as the
  // negative character height in pixels.
  static QFont CaptionFont(int fontHeight = kCaptionFontHeight);
};

}  // namespace vidarc
