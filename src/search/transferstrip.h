#pragma once
// The transfer progress strip without its widget: the main window keeps one
// strip per job (the download from the recorder, the copy to removable
// media) and drives it from the job's BEGIN, POS and END messages; the
// strip's Stop ends its own job and no other. The strip closes when the job
// posts its END, never on Stop itself.
#include <cstdint>

namespace vidarc {

enum class TransferJob { kDownload, kCopy };

// The strip's look: 354 x 40, a fixed alpha of 200, the bar at (20, 11)
// 280 wide, Stop at (320, 6) 28 x 28.
constexpr int kStripWidth = 354;
constexpr int kStripHeight = 40;
constexpr uint8_t kStripAlpha = 200;
constexpr int kStripBarX = 20, kStripBarY = 11, kStripBarWidth = 280;
constexpr int kStripStopX = 320, kStripStopY = 6, kStripStopSize = 28;

class TransferStripState {
 public:
  explicit TransferStripState(TransferJob job) : m_job(job) {}

  TransferJob Job() const { return m_job; }
  bool Shown() const { return m_bShown; }

  // BEGIN with the job's total in KB: a new strip replaces any strip still
  // shown (true: make it, at the centre of the main window). A download's
  // strip is made only while connected.
  bool Begin(uint32_t totalKB, bool connected);
  // POS with the KB done so far; false (ignored) without a strip.
  bool Position(uint32_t doneKB);
  // END: false when there was no strip to close.
  bool End();

  // The bar's range 0..BarMax() and position as the progress bar takes
  // them: the KB figures, halved together until the total fits an int; the
  // position never past the end, so that a job that outgrows its size
  // shows 100 %.
  int BarMax() const;
  int BarPos() const;

  uint32_t TotalKB() const { return m_nTotalKB; }
  uint32_t DoneKB() const { return m_nDoneKB; }

 private:
  int Scaled(uint32_t kb) const;

  TransferJob m_job;
  bool m_bShown = false;
  uint32_t m_nTotalKB = 0;
  uint32_t m_nDoneKB = 0;
};

// What the strip's Stop stops: the download strip the download (through
// the connection, only while there is one), the copy strip the copy.
struct StripStop {
  bool stopTransfer = false;
  bool stopCopy = false;
};
StripStop StopOfStrip(TransferJob job, bool connected);

// Keeping a dragged strip (or the playback sub-toolbar) on the display
// area: a window within 20 pixels of an edge of `place` (screen
// coordinates) is put against it; left and top are tested first, right and
// bottom with the position already moved.
struct WindowPlace {
  int x = 0, y = 0, cx = 0, cy = 0;
  bool operator==(const WindowPlace&) const = default;
};
struct PlaceEdges {
  int left = 0, top = 0, right = 0, bottom = 0;
};
WindowPlace SnapToPlace(WindowPlace w, const PlaceEdges& place);

}  // namespace vidarc
