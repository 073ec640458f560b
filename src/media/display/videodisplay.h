/*
 * Adapts a CScreenCore to IVideoDisplay by forwarding each call to the core's methods or reading
 * and writing its public fields directly. The adapter keeps no state beyond the borrowed pointer,
 * so every effect lands in the core. Several calls touch core fields with no lock taken here;
 * ChannelLock is the only synchronisation it hands out.
 */
#pragma once
// The decoding threads' view of the display window: IVideoDisplay over the
// display's core (CScreenWnd is one).
#include "media/display/screenwndcore.h"
#include "media/decode/videohost.h"

namespace vidarc {

class CScreenVideoDisplay : public IVideoDisplay {
 public:
  // The core is borrowed and never null-checked; it must outlive this adapter.
  explicit CScreenVideoDisplay(CScreenCore* screen) : m_screen(screen) {}

  int DisplayMode() override { return m_screen->m_nDisplayMode; }
  int OsdFontPointSize() override;
  // Writes the core's flag directly, with no lock and no repaint call.
  void ClearZoom() override { m_screen->m_bZoomed = false; }
  void SetDecoderKind(int kind) override { m_screen->m_nDecoderKind = kind; }
  void SetOsdTime(int channel, uint32_t time) override;
  // channel & 15 masks the index to 0..15 instead of checking it: channel 17 gets lock 1 and -1
  // gets lock 15.
  std::mutex& ChannelLock(int channel) override { return m_screen->m_csChannel[channel & 15]; }
  void SetPictureSize(int channel, int width, int height) override;
  bool EnsureChannelSurface(int channel, int width, int height) override {
    return m_screen->EnsureChannelSurface(channel, width, height);
  }
  bool IsYuvMode() override { return m_screen->IsYuvMode(); }
  uint8_t* GetFrameBuffer(int channel) override { return m_screen->GetFrameBuffer(channel); }
  void ClearFrameBuffer(int channel) override { m_screen->ClearFrameBuffer(channel); }
  void MarkFrameShown(int channel) override { m_screen->MarkFrameShown(channel); }
  void DrawChannel(int channel) override { m_screen->DrawChannel(channel); }
  void ConvertToRgb(int channel, int width, int height) override { m_screen->ConvertToRgb(channel, width, height); }
  void FlipRgb(int channel, int width, int height) override { m_screen->FlipRgb(channel, width, height); }
  void DoubleLines(int channel, int width, int height, bool rgb) override {
    m_screen->DoubleLines(channel, width, height, rgb);
  }
  void DeinterlaceLuma(int width, int height, uint8_t* luma) override;
  int GetPaneWidth(int channel) override;
  int GetCaptionStyle() override;
  std::string DrawChannelName(int channel, const std::string& name) override;
  int GetFps(int channel) override { return m_screen->GetFps(channel); }
  void CountFrame(int channel) override { m_screen->CountFrame(channel); }
  void StoreCaption(int channel, const std::string& line1, uint32_t colour1, const std::string& line2,
                    uint32_t colour2) override;
  void SetModeLineWidth(int channel, int pixels) override { m_screen->SetModeLineWidth(channel, pixels); }
  // Every call from the decoding side passes false as the core's fourth argument.
  void SetAudioMark(int channel, int state, int x) override { m_screen->SetAudioMark(channel, state, x, false); }

 private:
  CScreenCore* m_screen;
};

}  // namespace vidarc
