#pragma once
// The on-screen display drawn over a pane: caption lines, the audio, PTZ,
// speed and watermark marks, the watermark warning and the video-loss label.
#include <QImage>
#include <QRect>
#include <string>
#include <vector>

class QPainter;

namespace vidarc {

class CScreenCore;

// Mark bitmap ids (each a mask id followed by its image id).
constexpr int kMarkSpeedPause = 1600;
constexpr int kMarkSpeedForward = 1602;
constexpr int kMarkSpeedBackward = 1606;
constexpr int kMarkAudioSelected = 1610;
constexpr int kMarkAudioAvailable = 1612;
constexpr int kMarkPtzYes = 1733;
constexpr int kMarkPtzNo = 1735;
constexpr int kMarkSlow1 = 2291;
constexpr int kMarkSlow2 = 2293;
constexpr int kMarkWatermarkOk = 2303;
constexpr int kMarkWatermarkNone = 2305;
constexpr int kTextWatermarkWarning = 6062;

// One mark to draw: the pair whose mask is maskId, its columns from srcX
// (width pixels, 0: to the bitmap's end), at x offset dx from the mark point.
struct MarkDraw {
  int maskId;
  int srcX;
  int width;
  int dx;
  bool operator==(const MarkDraw&) const = default;
};

// The draws of the speed mark for a speed code.
std::vector<MarkDraw> SpeedMarkDraws(int speed);

// The label of a video-loss pane for a caption style ("" for none).
std::string VideoLossText(int channel, int style);

// Combines a mask (drawn AND) and an image (drawn OR) into one picture with
// alpha: white mask pixels are transparent.
QImage CombineMark(const QImage& mask, const QImage& image);

// What DrawPaneOsd draws, for tests: the texts and marks in order.
struct OsdItem {
  enum Kind { kText, kMark, kWarning } kind;
  int x, y;
  std::string text;  // texts
  int maskId = 0;    // marks
  unsigned colour = 0;
  int srcX = 0;      // marks: first bitmap column and width (0: to the end)
  int width = 0;
};
std::vector<OsdItem> PlanPaneOsd(const QRect& r, CScreenCore& screen, int channel);

// Draws the OSD of a drawn pane at r.
void DrawPaneOsd(QPainter& p, const QRect& r, CScreenCore& screen, int channel);
// Draws the video-loss label of a pane at r.
void DrawVideoLossText(QPainter& p, const QRect& r, CScreenCore& screen, int channel);

}  // namespace vidarc
