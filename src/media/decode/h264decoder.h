#pragma once
// The H.264 path: the program's decoder library (H264_D1.dll, our
// libH264_D1.so) reached by name, with the parameter sets that the program
// writes in front of the key frame that starts each stream.
#include <cstddef>
#include <cstdint>

#include "platform/h264dec/h264dec.h"
#include "media/decode/h264header.h"
#include "media/decode/picturedecoder.h"
#include "platform/library.h"

namespace vidarc {

class CH264Decoder : public IPictureDecoder {
 public:
  // How often one picture may be answered "call again" or "open again"
  // before it is dropped.
  static constexpr int kMaxCallAgain = 4;
  static constexpr int kMaxReopen = 2;

  struct Functions {
    PT_H264dec_Init_t init = nullptr;
    PT_H264dec_GetOneFrame_t getOneFrame = nullptr;
    PT_H264dec_Uninit_t uninit = nullptr;
    // Optional: the planes left in the library (our build has it); planar
    // pictures are then copied once, straight into the caller's layout.
    PT_H264dec_GetOneFrameView_t getOneFrameView = nullptr;
    // Optional, both or neither: planar pictures lent by reference (our
    // build has them), not copied at all.
    PT_H264dec_GetOneFrameRef_t getOneFrameRef = nullptr;
    PT_H264dec_ReleaseFrame_t releaseFrame = nullptr;
  };
  // The functions looked up by name in the library (none when it is null or
  // lacks one of the three it must have).
  static Functions Lookup(HMODULE library);

  // rgb: the display draws RGB, so the library writes BGR24 (top row first).
  CH264Decoder(HMODULE library, bool rgb) : CH264Decoder(Lookup(library), rgb) {}
  CH264Decoder(const Functions& functions, bool rgb);
  ~CH264Decoder() override { Close(); }

  DecoderKind Kind() const override { return kDecoderH264; }
  bool Open() override;
  size_t StreamHeader(int width, int height, const uint8_t* data, size_t n, uint8_t* out, size_t capacity) override;
  bool Decode(const uint8_t* buffer, size_t n, int width, int height, uint8_t* frame, PlaneOrder* order) override;
  // Planar pictures of at least width x height are lent where the library
  // lends them; the rest are copied as Decode copies them.
  bool DecodeOrLend(const uint8_t* buffer, size_t n, int width, int height, uint8_t* frame, PlaneOrder* order,
                    PictureLoan* loan) override;
  // Planar output from the library's planes doubles the lines as it copies.
  bool DoubleLinesOnOutput(bool wanted) override;
  void Close() override;

  // The block as the library sees it (tests read its words).
  const uint8_t* Block() const { return m_block; }
  int LastResult() const { return m_lastResult; }

 private:
  int32_t Word(size_t at) const;
  // One call of the library with its retries; `lent` receives the reference
  // when the lending call is used.
  bool Run(const uint8_t* buffer, size_t n, int width, int height, uint8_t* frame, void** lent,
           PictureLoan* loan);
  PT_H264dec_Init_t m_init = nullptr;
  PT_H264dec_GetOneFrame_t m_getOneFrame = nullptr;
  PT_H264dec_Uninit_t m_uninit = nullptr;
  PT_H264dec_GetOneFrameView_t m_view = nullptr;
  PT_H264dec_GetOneFrameRef_t m_ref = nullptr;
  PT_H264dec_ReleaseFrame_t m_release = nullptr;
  bool m_doubleLines = false;
  alignas(8) uint8_t m_block[kH264BlockSize];
  PlaneOrder m_order;
  CH264HeaderWriter m_headerWriter;
  int m_lastResult = 0;
};

}  // namespace vidarc
