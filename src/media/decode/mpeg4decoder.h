#pragma once
// The MPEG-4 path: xvidcore loaded at run time (mp4core.dll, the system's
// libxvidcore.so.4), reached through xvid_global and xvid_decore only.
#include <cstddef>
#include <cstdint>

#include "media/decode/picturedecoder.h"
#include "platform/library.h"

namespace vidarc {

// The structure version the program hands to every xvidcore call.
constexpr int kXvidVersion = 0x10183;
constexpr size_t kVolHeaderSize = 30;

// The video object and video object layer headers that the recorder leaves
// out, for a picture of width x height (heights 480 and 576 are interlaced).
void MakeVolHeader(int width, int height, uint8_t out[kVolHeaderSize]);

class CMpeg4Decoder : public IPictureDecoder {
 public:
  explicit CMpeg4Decoder(HMODULE mp4core) : m_module(mp4core) {}
  ~CMpeg4Decoder() override { Close(); }

  DecoderKind Kind() const override { return kDecoderMpeg4; }
  bool Open() override;
  size_t StreamHeader(int width, int height, const uint8_t* data, size_t n, uint8_t* out, size_t capacity) override;
  bool Decode(const uint8_t* buffer, size_t n, int width, int height, uint8_t* frame, PlaneOrder* order) override;
  // The MPEG-4 pictures are deinterlaced by the caller instead.
  bool DoubleLinesOnOutput(bool) override { return false; }
  void Close() override;

  bool HasDecoder() const { return m_handle != nullptr; }

 private:
  using XvidFn = int (*)(void* handle, int op, void* param1, void* param2);
  HMODULE m_module;
  XvidFn m_global = nullptr;
  XvidFn m_decore = nullptr;
  void* m_handle = nullptr;
  // The picture size the decoder took from the last video object layer it
  // read (0 x 0 before the first one). Its output is written at that size,
  // so nothing is decoded while it does not fit the frame buffer.
  int m_layerWidth = 0;
  int m_layerHeight = 0;
};

}  // namespace vidarc
