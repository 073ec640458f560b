#pragma once
// The on-screen display drawn over a pane: caption lines, the audio, PTZ,
// speed and watermark marks, the watermark warning and the video-loss label.
// The display window gathers a pane's state into PaneOsdInput at paint
// time; what is drawn follows from it alone.
#include <QFont>
#include <QImage>
#include <QRect>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPainter;

namespace vidarc {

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

// The colours of the two caption lines (0x00BBGGRR).
constexpr unsigned kCaptionColour1 = 0x00FF00;
constexpr unsigned kCaptionColour2 = 0xFFFF00;
// The longest caption line kept.
constexpr size_t kMaxCaption = 259;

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

// The width a picture is named by in its caption (352 wide is a 360 picture).
int ShownWidth(int width);

// The two caption lines of a pane showing a picture of width x height:
// style 0 "name WxH" and the mode line ("LIVE  25" with the frame rate),
// style 1 the name alone, style 2 nothing. `name` is already prepared for
// the pane (CScreenOsd::DrawChannelName).
struct PaneCaption {
  std::string line1, line2;
};
PaneCaption PlanPaneCaption(int mode, int style, const std::string& name, int width, int height, int fps);

// What the audio mark shows for a pane: -1 no mark, 0 the selected audio
// channel, 1 audio available; `previous` when the rule leaves it as it was.
// channelState: 2 the selected audio channel, 1 audio available, other
// values leave the mark. Playback needs the play command (3 forward) and
// the normal speed (1).
struct AudioMarkFacts {
  bool source = false;     // the mode's source of sound exists (the connection, the player)
  uint32_t audioMask = 0;  // channels with sound in the last block
  int playMode = 0;
  int speed = 0;
  int channelState = 0;
};
int PlanAudioMark(int mode, const AudioMarkFacts& f, int previous);

// A pane's state at paint time.
struct PaneOsdInput {
  QRect rect;
  int mode = 0;   // display mode
  int style = 0;  // caption style
  PaneCaption caption;
  unsigned colour1 = kCaptionColour1, colour2 = kCaptionColour2;
  int fontHeight = -17;  // the OSD font's height (negative, as the font was asked for)
  bool soundDevice = false;
  int audioState = -1;  // PlanAudioMark
  int audioMarkX = 0;   // offset of the audio mark from the pane's left
  bool audioMarkTop = false;
  bool connection = false;
  int ptzState = 0;     // 0 none, 1 no PTZ, 2 PTZ
  bool ptzChannel = false;  // the pane shows the PTZ camera
  int speed = 0;
  int modeLineWidth = 0;
  int watermark = -1;   // local playback: -1 none, 0 none found, 1 valid, 2 damaged
  std::string warningText;
};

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
std::vector<OsdItem> PlanPaneOsd(const PaneOsdInput& in);

// The caption texts laid out once and drawn again as they are while they
// stay the same: a pane repainted for every new picture does not shape its
// unchanged captions again. Drawn with the painter's pen, exactly as
// QPainter::drawText draws the same text at the same baseline. Holds at
// most kMaxTexts layouts; the one least recently drawn goes first.
class COsdTextCache {
 public:
  static constexpr size_t kMaxTexts = 64;
  COsdTextCache();
  ~COsdTextCache();
  COsdTextCache(const COsdTextCache&) = delete;
  COsdTextCache& operator=(const COsdTextCache&) = delete;
  // Draws `text` (UTF-8) in `font` with its baseline's left end at (x, baseline).
  void Draw(QPainter& p, int x, int baseline, const std::string& text, const QFont& font);
  size_t Size() const { return m_entries.size(); }

 private:
  struct Entry;
  std::vector<std::unique_ptr<Entry>> m_entries;
  uint64_t m_clock = 0;
};

// Draws planned items over a pane at r with the OSD font; marks come from
// `mark` by mask id (a null picture is skipped). Texts go through `texts`
// when one is given.
using MarkLookup = std::function<QImage(int maskId)>;
void DrawPaneOsd(QPainter& p, const QRect& r, const std::vector<OsdItem>& items, const QFont& font,
                 const MarkLookup& mark, COsdTextCache* texts = nullptr);
// Draws the video-loss label of a pane at r.
void DrawVideoLossText(QPainter& p, const QRect& r, const std::string& text, const QFont& font);

}  // namespace vidarc
