#pragma once
// The H.264 decoder library's contract. The program loads the library at run
// time ("H264_D1.dll" through the platform layer) and looks the three
// functions up by name (and the view below, where the library has it); this
// header gives their shape and the block layout both sides rely on.
// (The view and the lent picture below are looked up the same way.)
//
// The block is 48 bytes that the caller owns, zeroes before the first call
// and hands to every call. The caller writes two words; the rest is the
// library's:
//   byte 16: non-zero while a decoder is open on the block (library's)
//   byte 20: set to 1 by the caller
//   byte 24: output format, kH264OutI420 or kH264OutBgr24 (caller's)
// Every word is a native 32-bit integer.
#include <cstddef>
#include <cstdint>

constexpr size_t kH264BlockSize = 48;
constexpr size_t kH264BlockOpenWord = 16;
constexpr size_t kH264BlockOneWord = 20;
constexpr size_t kH264BlockFormatWord = 24;

// Output formats.
constexpr int32_t kH264OutI420 = 0;   // Y plane, then U, then V; each chroma plane a quarter of Y
constexpr int32_t kH264OutBgr24 = 3;  // 3 bytes a pixel: blue, green, red; top row first

// The output buffer always has room for a 720 x 576 picture in 24-bit form
// (the channel's frame buffer); bigger pictures are refused.
constexpr int kH264MaxWidth = 720;
constexpr int kH264MaxHeight = 576;
constexpr size_t kH264OutputCapacity = size_t(kH264MaxWidth) * kH264MaxHeight * 3;

// Results of PT_H264dec_GetOneFrame.
constexpr int kH264Picture = 0;        // a picture is in the output
constexpr int kH264PictureAlt = 5;     // also a picture (older builds answer this)
constexpr int kH264CallAgain = 1;      // call once more with the same arguments
constexpr int kH264NoPicture = 2;      // no picture from these bytes (yet): drop
constexpr int kH264BadData = 3;        // the bytes could not be decoded: drop
constexpr int kH264TooLarge = 4;       // the picture does not fit the output: drop
constexpr int kH264Reopen = -5;        // close, open again and call again

// Our build of the library has a fourth function, PT_H264dec_GetOneFrameView:
// the same decoding, but the picture stays in the library and the caller
// gets its planes, so that a caller that lays the picture out itself copies
// it once. The planes are 4:2:0 (Y, then U and V of half the width and
// height, rounded up), each row `stride` bytes apart; they stay valid until
// the next call on the block. The results are those of
// PT_H264dec_GetOneFrame; the output format word is not read.
struct H264Planes {
  const uint8_t* plane[3];
  int32_t stride[3];
  int32_t width;
  int32_t height;
};

// It also lends the picture itself: PT_H264dec_GetOneFrameRef decodes as the
// view does and gives the caller, in *frame, a reference of its own to the
// picture. Its planes then stay as they are, whatever the block decodes
// next, until the caller hands the reference to PT_H264dec_ReleaseFrame
// (from any thread, also after Uninit); the decoder writes its next
// pictures elsewhere. *frame is null unless the result is kH264Picture.
extern "C" {
using PT_H264dec_GetOneFrameRef_t = int (*)(void* block, const uint8_t* data, int length, H264Planes* view,
                                            void** frame);
using PT_H264dec_ReleaseFrame_t = void (*)(void* frame);
using PT_H264dec_GetOneFrameView_t = int (*)(void* block, const uint8_t* data, int length, H264Planes* view);
using PT_H264dec_Init_t = int (*)(void* block);
using PT_H264dec_GetOneFrame_t = int (*)(void* block, const uint8_t* data, int length, uint8_t* output);
using PT_H264dec_Uninit_t = int (*)(void* block);
}
