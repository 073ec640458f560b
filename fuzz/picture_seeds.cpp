// Writes the seed corpus of picture_fuzz into the folder given (the files in
// fuzz/corpus/picture were made by it): small TIFF files of the kinds the
// viewer meets, written with libtiff in both byte orders.
#include <tiffio.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// One TIFF file to write: its fields go straight into libtiff tags, and rowsPerStrip is read only
// for strip files (the tiled entry gives 0).
struct Seed {
  const char* name;
  const char* mode;  // "wb" big-endian, "wl" little-endian
  uint32_t w, h;
  uint16_t samples, bits, photometric, compression;
  bool alpha;   // the last sample is unassociated alpha
  bool tiled;   // 16 x 16 tiles instead of strips
  uint32_t rowsPerStrip;
};

// Each entry becomes one file under its name in the folder; the tiled one, 20 x 18, leaves partial
// tiles on its right and bottom edges.
const Seed kSeeds[] = {
    {"rgb_mm_packbits", "wb", 8, 6, 3, 8, PHOTOMETRIC_RGB, COMPRESSION_PACKBITS, false, false, 1},
    {"rgb_ii_none", "wl", 7, 5, 3, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, false, false, 2},
    {"grey_mm", "wb", 9, 4, 1, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_PACKBITS, false, false, 4},
    {"white_ii_1bit", "wl", 16, 3, 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_NONE, false, false, 3},
    {"rgba_ii", "wl", 5, 5, 4, 8, PHOTOMETRIC_RGB, COMPRESSION_PACKBITS, true, false, 5},
    {"rgb16_mm", "wb", 4, 4, 3, 16, PHOTOMETRIC_RGB, COMPRESSION_NONE, false, false, 4},
    {"rgb_tiled_lzw", "wl", 20, 18, 3, 8, PHOTOMETRIC_RGB, COMPRESSION_LZW, false, true, 0},
    {"palette_mm", "wb", 6, 6, 1, 8, PHOTOMETRIC_PALETTE, COMPRESSION_NONE, false, false, 6},
    {"grey_deflate", "wl", 10, 10, 1, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_ADOBE_DEFLATE, false, false, 10},
};

// The layout tags must all be set before TIFFTileSize or any write, since libtiff sizes tiles and
// strips from them; returns false if the open or any write fails.
bool Write(const Seed& s, const std::string& path) {
  TIFF* tif = TIFFOpen(path.c_str(), s.mode);
  if (!tif) return false;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, s.w);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, s.h);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, s.bits);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, s.samples);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, s.photometric);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, s.compression);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  if (s.alpha) {
    const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    // The tag takes a count and an array; with four samples of RGB, the fourth is the alpha.
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  if (s.photometric == PHOTOMETRIC_PALETTE) {
    std::vector<uint16_t> r(256), g(256), b(256);
    // A colormap of 256 entries for 8 bits, scaled by 257 into 16-bit values: i = 255 gives red
    // 65535 and green 0.
    for (int i = 0; i < 256; ++i) r[i] = uint16_t(i * 257), g[i] = uint16_t((255 - i) * 257), b[i] = uint16_t((i * 7 % 256) * 257);
    TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
  }
  // Bits rounded up to whole bytes: 16 pixels of 1 bit give (16 + 7) / 8 = 2, and 4 pixels of
  // three 16-bit samples give 24.
  const size_t rowBytes = (size_t(s.w) * s.samples * s.bits + 7) / 8;
  bool ok = true;
  if (s.tiled) {
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
    // For 16 x 16 tiles of three 8-bit samples this is 768 bytes.
    std::vector<uint8_t> tile(size_t(TIFFTileSize(tif)));
    for (uint32_t y = 0; y < s.h && ok; y += 16)
      for (uint32_t x = 0; x < s.w && ok; x += 16) {
        for (size_t i = 0; i < tile.size(); ++i) tile[i] = uint8_t(x + y + i * 3);
        // TIFFWriteTile returns -1 on failure, which stops both loops.
        ok = TIFFWriteTile(tif, tile.data(), x, y, 0, 0) >= 0;
      }
  } else {
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, s.rowsPerStrip);
    std::vector<uint8_t> row(rowBytes);
    for (uint32_t y = 0; y < s.h && ok; ++y) {
      for (size_t i = 0; i < rowBytes; ++i) row[i] = uint8_t(y * 31 + i * 7);
      // Rows go in order, as compressed strips need; 1 is success.
      ok = TIFFWriteScanline(tif, row.data(), y, 0) == 1;
    }
  }
  // Closing writes the directory, and frees the handle even after a failed write.
  TIFFClose(tif);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: picture_seeds FOLDER\n");
    return 2;
  }
  // The first failure ends the run with 1; files already written stay.
  for (const Seed& s : kSeeds) {
    const std::string path = std::string(argv[1]) + "/" + s.name;
    if (!Write(s, path)) {
      std::fprintf(stderr, "could not write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
