#include "media/decode/mpeg4decoder.h"

#include <xvid.h>

#include <cstring>

namespace vidarc {

namespace {

// Video object start code, video object layer start code, then the layer
// header for 704 x 240: object type 4, verid 2, low delay, time increment
// resolution 30000, MPEG quantisation, resync markers off.
constexpr uint8_t kVolTemplate[kVolHeaderSize] = {
    0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x20, 0x02, 0x48, 0x0D, 0xC0, 0x00, 0x40, 0x00,
    0x40, 0x00, 0x40, 0x00, 0x80, 0x00, 0x97, 0x53, 0x0A, 0x2C, 0x08, 0x3C, 0x28, 0x8C, 0x1F};

constexpr int kMaxDecodeCalls = 3;

bool HasLayerStartCode(const uint8_t* p, size_t n) {
  for (size_t i = 0; i + 3 < n; ++i)
    if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1 && (p[i + 3] & 0xF0) == 0x20) return true;
  return false;
}

}  // namespace

void MakeVolHeader(int w, int h, uint8_t out[kVolHeaderSize]) {
  std::memcpy(out, kVolTemplate, kVolHeaderSize);
  out[23] = uint8_t((w >> 12) + 0x0A);
  out[24] = uint8_t((w >> 4) & 0xFF);
  out[25] = uint8_t(((w & 0x0F) << 4) + 8 + ((h >> 10) & 7));
  out[26] = uint8_t((h >> 2) & 0xFF);
  out[27] = uint8_t(((h & 3) << 6) + ((h == 480 || h == 576) ? 0x38 : 0x28));
}

bool CMpeg4Decoder::Open() {
  Close();
  if (!m_module) return false;
  m_global = reinterpret_cast<XvidFn>(GetProcAddress(m_module, "xvid_global"));
  m_decore = reinterpret_cast<XvidFn>(GetProcAddress(m_module, "xvid_decore"));
  if (!m_global || !m_decore) return false;

  xvid_gbl_init_t init;
  std::memset(&init, 0, sizeof init);
  init.version = kXvidVersion;
  m_global(nullptr, XVID_GBL_INIT, &init, nullptr);

  xvid_dec_create_t create;
  std::memset(&create, 0, sizeof create);
  create.version = kXvidVersion;
  if (m_decore(nullptr, XVID_DEC_CREATE, &create, nullptr) < 0 || !create.handle) return false;
  m_handle = create.handle;
  m_layerWidth = m_layerHeight = 0;
  return true;
}

void CMpeg4Decoder::Close() {
  if (m_handle && m_decore) m_decore(m_handle, XVID_DEC_DESTROY, nullptr, nullptr);
  m_handle = nullptr;
}

size_t CMpeg4Decoder::StreamHeader(int width, int height, const uint8_t* data, size_t n, uint8_t* out,
                                   size_t capacity) {
  // Only a key frame that starts with a zero byte lacks its own headers.
  if (!data || n == 0 || data[0] != 0 || capacity < kVolHeaderSize) return 0;
  MakeVolHeader(width, height, out);
  return kVolHeaderSize;
}

bool CMpeg4Decoder::Decode(const uint8_t* buffer, size_t n, int width, int height, uint8_t* frame,
                           PlaneOrder* order) {
  if (order) *order = PlaneOrder::kYv12;
  if (!m_handle || !buffer || !frame) return false;
  // Before the decoder knows a size, only bytes that carry a layer header can
  // give it one.
  if (m_layerWidth == 0 && !HasLayerStartCode(buffer, n)) return false;

  xvid_dec_frame_t dec;
  std::memset(&dec, 0, sizeof dec);
  dec.version = kXvidVersion;
  dec.general = XVID_LOWDELAY;
  dec.output.csp = XVID_CSP_YV12;
  dec.output.plane[0] = frame;
  dec.output.stride[0] = width;
  xvid_dec_stats_t stats;

  size_t used = 0;
  for (int call = 0; call < kMaxDecodeCalls && used < n; ++call) {
    if (m_layerWidth > kMaxPictureWidth || m_layerHeight > kMaxPictureHeight) return false;
    std::memset(&stats, 0, sizeof stats);
    stats.version = kXvidVersion;
    dec.bitstream = const_cast<uint8_t*>(buffer + used);
    dec.length = int(n - used);  // never past the data
    const int r = m_decore(m_handle, XVID_DEC_DECODE, &dec, &stats);
    if (r < 0) break;
    if (stats.type == XVID_TYPE_VOL) {
      m_layerWidth = stats.data.vol.width;
      m_layerHeight = stats.data.vol.height;
      // A layer that does not fit the frame buffer stops here; so does one
      // that says another size than the frame information (its output would
      // not be the picture the display expects).
      if (m_layerWidth <= 0 || m_layerHeight <= 0 || m_layerWidth > kMaxPictureWidth ||
          m_layerHeight > kMaxPictureHeight)
        return false;
      if (m_layerWidth != width || m_layerHeight != height) return false;
    }
    if (r == 0) break;
    used += size_t(r);
    if (stats.type >= 1) break;
  }
  return true;
}

}  // namespace vidarc
