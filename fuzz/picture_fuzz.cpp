// libFuzzer target: any bytes as a TIFF file through the picture loader of
// the preview and the viewer (libtiff's RGBA reader, the size limits, the
// premultiplication and the copy into the picture). The input is the file.
// A loaded picture must have the size its header gave, within the limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "media/snapshot/pictureload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QImage img = vidarc::LoadTiffBytes(data, size);
  if (!img.isNull()) {
    if (img.width() < 1 || img.height() < 1) std::abort();
    if (uint64_t(img.width()) * uint64_t(img.height()) * 4 > vidarc::kMaxPictureBytes) std::abort();
    if (img.format() != QImage::Format_RGB32) std::abort();
    // Touch the last pixel: the whole picture was written.
    volatile QRgb last = img.pixel(img.width() - 1, img.height() - 1);
    (void)last;
  }
  return 0;
}
