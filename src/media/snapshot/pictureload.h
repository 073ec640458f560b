#pragma once
// Loading a saved picture for the preview and the viewer, without widgets:
// .bmp and .jpg files through Qt's image reader, .tif files through libtiff.
// Pictures come out as QImage::Format_RGB32, top row first; anything that
// cannot be loaded completely and safely gives a null image.
//
// Every file here is outside input: sizes are checked in 64 bits before
// anything is allocated, a picture whose pixels would take more than
// kMaxPictureBytes is refused, and a picture that fails to read part-way
// loads nothing.
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vidarc {

// The most memory one loaded picture may take (its 32-bit pixels).
constexpr uint64_t kMaxPictureBytes = 256ull * 1024 * 1024;

// How a path is read, by the lower-cased path: ".tif" anywhere in it means
// TIFF; otherwise ".bmp" or ".jpg" anywhere means the image reader;
// anything else is not loaded.
enum class PictureKind { kNone, kTiff, kImage };
PictureKind PictureKindOf(const std::string& path);

// The picture of a file by its kind; null when it is not a regular file or
// does not load.
QImage LoadPictureFile(const std::string& path);

// A TIFF file or TIFF bytes, read whole with libtiff's RGBA reader. Colours
// of a picture without alpha are lowered by the premultiplication with an
// alpha of 255 (at most one step); a picture with alpha is shown over black.
QImage LoadTiffFile(const std::string& path);
QImage LoadTiffBytes(const uint8_t* data, size_t size);

// A BMP or JPEG file (decided by its content, not its name; any other
// content is refused), read with the reader's allocation limit on. A JPEG
// without its end marker (a truncated file) is refused.
QImage LoadBmpOrJpegFile(const std::string& path);

}  // namespace vidarc
