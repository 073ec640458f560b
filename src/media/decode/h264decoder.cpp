/*
 * CH264Decoder binds the decoder library's functions by name and keeps the library's state block,
 * with its one word and output-format word preset. It decodes a buffer into the caller's frame or
 * lends the library's planes. Lookup and the constructor drop every function that cannot be used,
 * so DecodeOrLend tries the lending call first, then the view call, then the plain one. Open
 * reinitialises the block. StreamHeader writes the parameter sets with the header writer and does
 * not use the library.
 */
#include "media/decode/h264decoder.h"

#include <cstring>

#include "media/decode/pixel.h"

namespace vidarc {

CH264Decoder::Functions CH264Decoder::Lookup(HMODULE library) {
  Functions f;
  if (!library) return f;
  f.init = reinterpret_cast<PT_H264dec_Init_t>(GetProcAddress(library, "PT_H264dec_Init"));
  f.getOneFrame = reinterpret_cast<PT_H264dec_GetOneFrame_t>(GetProcAddress(library, "PT_H264dec_GetOneFrame"));
  f.uninit = reinterpret_cast<PT_H264dec_Uninit_t>(GetProcAddress(library, "PT_H264dec_Uninit"));
  // Lacking any of the three required functions discards everything, including the optional
  // functions that would have been looked up next.
  if (!f.init || !f.getOneFrame || !f.uninit) return Functions{};
  f.getOneFrameView =
      reinterpret_cast<PT_H264dec_GetOneFrameView_t>(GetProcAddress(library, "PT_H264dec_GetOneFrameView"));
  f.getOneFrameRef =
      reinterpret_cast<PT_H264dec_GetOneFrameRef_t>(GetProcAddress(library, "PT_H264dec_GetOneFrameRef"));
  f.releaseFrame = reinterpret_cast<PT_H264dec_ReleaseFrame_t>(GetProcAddress(library, "PT_H264dec_ReleaseFrame"));
  // The lending pair is kept only together: one without the other clears both.
  if (!f.getOneFrameRef || !f.releaseFrame) f.getOneFrameRef = nullptr, f.releaseFrame = nullptr;
  return f;
}

CH264Decoder::CH264Decoder(const Functions& functions, bool rgb)
    : m_init(functions.init),
      m_getOneFrame(functions.getOneFrame),
      m_uninit(functions.uninit),
      m_view(functions.getOneFrameView),
      m_ref(functions.getOneFrameRef),
      m_release(functions.releaseFrame),
      m_order(rgb ? PlaneOrder::kBgr24TopDown : PlaneOrder::kI420) {
  // The same rules hold for functions passed in directly, so a partial set behaves like no
  // library.
  if (!m_init || !m_getOneFrame || !m_uninit)
    m_init = nullptr, m_getOneFrame = nullptr, m_uninit = nullptr, m_view = nullptr, m_ref = nullptr;
  // 24-bit pictures are the library's to convert.
  if (m_order != PlaneOrder::kI420) m_view = nullptr, m_ref = nullptr;
  if (!m_ref || !m_release) m_ref = nullptr, m_release = nullptr;
  std::memset(m_block, 0, sizeof m_block);
  // The block starts zeroed; then the one word and the output-format word are written at their
  // offsets.
  const int32_t one = 1, format = rgb ? kH264OutBgr24 : kH264OutI420;
  std::memcpy(m_block + kH264BlockOneWord, &one, 4);
  std::memcpy(m_block + kH264BlockFormatWord, &format, 4);
}

int32_t CH264Decoder::Word(size_t at) const {
  int32_t v;
  std::memcpy(&v, m_block + at, 4);
  return v;
}

bool CH264Decoder::Open() {
  if (!m_init) return true;  // no library: nothing to open, nothing to report
  m_uninit(m_block);
  return m_init(m_block) == 0;
}

bool CH264Decoder::DoubleLinesOnOutput(bool wanted) {
  // Only where the copy out of the library is this decoder's own.
  m_doubleLines = wanted && m_view && m_getOneFrame;
  return m_doubleLines;
}

void CH264Decoder::Close() {
  // Uninit is called only when the block's open word is nonzero.
  if (m_uninit && Word(kH264BlockOpenWord) != 0) m_uninit(m_block);
}

size_t CH264Decoder::StreamHeader(int width, int height, const uint8_t*, size_t, uint8_t* out, size_t capacity) {
  size_t n = 0;
  // Failure returns 0, which callers read as no header. The stream data arguments are ignored.
  return m_headerWriter.MakeHeaders(width, height, out, capacity, &n) ? n : 0;
}

bool CH264Decoder::Decode(const uint8_t* buffer, size_t n, int width, int height, uint8_t* frame,
                          PlaneOrder* order) {
  return DecodeOrLend(buffer, n, width, height, frame, order, nullptr);
}

bool CH264Decoder::DecodeOrLend(const uint8_t* buffer, size_t n, int width, int height, uint8_t* frame,
                                PlaneOrder* order, PictureLoan* loan) {
  if (order) *order = m_order;
  if (loan) *loan = PictureLoan{};
  // Without the library the picture counts as decoded: the pane shows a
  // cleared picture with its captions.
  if (!m_getOneFrame) {
    if (frame && FitsFrameBuffer(width, height)) std::memset(frame, 0, PictureBytes(m_order, width, height));
    // Recorded as a picture, so LastResult reads as it does after a decode.
    m_lastResult = kH264Picture;
    return true;
  }
  // The length must fit the library's int parameter.
  if (!buffer || !frame || n == 0 || n > size_t(INT32_MAX)) return false;
  // Lending needs both a loan to fill and the lending call.
  const bool lend = loan && m_ref;
  int callAgain = 0, reopen = 0;
  for (;;) {
    H264Planes view{};
    void* lent = nullptr;
    const int r = lend     ? m_ref(m_block, buffer, int(n), &view, &lent)
                  : m_view ? m_view(m_block, buffer, int(n), &view)
                           : m_getOneFrame(m_block, buffer, int(n), frame);
    m_lastResult = r;
    // Whatever is not handed on goes back to the library.
    std::unique_ptr<void, ReleaseLoan> hold(lent, ReleaseLoan{m_release});
    if (r == kH264Picture || r == kH264PictureAlt) {
      // The plain call has already written the picture into frame.
      if (!m_view && !lend) return true;
      // The planes as the library decoded them: the picture's own size,
      // which never exceeds the frame buffer.
      if (view.width <= 0 || view.height <= 0 || view.width > kH264MaxWidth || view.height > kH264MaxHeight)
        return false;
      // Example: a 704 x 480 view for a 704 x 480 frame is lent. A 704 x 240 view is copied into
      // frame, and its reference is released when hold leaves scope.
      if (hold && view.width >= width && view.height >= height) {
        loan->hold = std::move(hold);
        for (int i = 0; i < 3; ++i) {
          loan->plane[i] = view.plane[i];
          loan->stride[i] = view.stride[i];
        }
        return true;
      }
      // A picture smaller than its frame said is copied, so that nothing
      // reads beyond its planes.
      PackI420(view.plane, view.stride, view.width, view.height, m_doubleLines, frame);
      return true;
    }
    // Example: with kMaxCallAgain at 4, the fifth call-again answer for one picture ends with
    // false. Any reference from the failed call has already been released by hold.
    if (r == kH264CallAgain && ++callAgain <= kMaxCallAgain) continue;
    if (r == kH264Reopen && ++reopen <= kMaxReopen) {
      // The block is reinitialised in place and the same buffer decoded again, at most kMaxReopen
      // times. The init result is not checked here; a further failure shows in the next answer.
      m_uninit(m_block);
      m_init(m_block);
      continue;
    }
    return false;
  }
}

}  // namespace vidarc
