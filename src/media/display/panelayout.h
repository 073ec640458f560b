#pragma once
// The display's layout state: the layout code and its page, the pages of
// every layout for the channel count, which positions the page shows, which
// channels are available, have a signal and have shown video, whether the
// next press of the same split button keeps the page, and whether a double
// click zoomed one pane. It owns the pane order (CPaneOrder, which channel
// each position shows) and the pane rectangles (CPaneGeometry). The display
// (CScreenCore) owns one; the mouse, the painter and the hand-over of
// pictures read it.
//
// Threads: everything changes on the user-interface thread, where the owner
// and the session are asked. Decoding threads read the page mask, the
// available mask and the pane order, and mark the channel of a picture
// handed over as having video (MarkFrameShown): those are atomics, so a
// reader sees a position's or a mask's old value or its new one.
#include <atomic>
#include <cstdint>

#include "media/display/layout.h"
#include "media/display/panegeometry.h"
#include "media/display/paneorder.h"
#include "media/display/screensurface.h"
#include "media/display/screenwndowner.h"

namespace vidarc {

using WORD = uint16_t;

class CPaneLayout {
 public:
  // What the layout asks when its page changes or one channel is shown
  // alone; all of them outlive it.
  struct Parts {
    const IScreenSession& session;      // connected, dropped and hidden channels
    IScreenPtz& ptz;                    // the PTZ camera follows the page
    const IScreenLocalPlayer& player;   // a paused player keeps its signal marks
    IScreenCommands& commands;          // the buttons of one channel shown alone
    IPaneRepaint& repaint;              // the window painted again
  };
  explicit CPaneLayout(const Parts& parts);
  CPaneLayout(const CPaneLayout&) = delete;
  CPaneLayout& operator=(const CPaneLayout&) = delete;

  // ---------------- layouts and pages ----------------
  void GetLayout(int* code, WORD* pageMask) const;
  int GetLayoutPage() const { return m_nPage; }
  bool SetLayout(int code);
  bool SetLayoutPage(int code, int page);
  bool ShowSingleChannel(int channel);
  void SetHoldPage(bool hold) { m_bHoldPage = hold; }
  // The channel count and the page table that follows from it.
  void SetChannelCount(int count);
  // Recomputes the page mask from layout, page and channel count, moves the
  // nine-pane layout's shared positions, picks the PTZ channel and repaints.
  void UpdatePageMask();

  // ---------------- panes ----------------
  // Which channel each position shows.
  CPaneOrder& PaneOrder() { return m_paneOrder; }
  const CPaneOrder& PaneOrder() const { return m_paneOrder; }
  // Every position shows its own channel again; the window is repainted.
  void ResetPaneOrder();
  // The window and pane rectangles.
  CPaneGeometry& Geometry() { return m_geometry; }
  const CPaneGeometry& Geometry() const { return m_geometry; }

  // ---------------- channels ----------------
  void GetAvailableMask(WORD* mask) const { *mask = m_wAvailableMask; }
  bool SetAvailableMask(WORD mask, bool resetOrder);
  void SetSignalMask(WORD mask) { m_wSignalMask = mask; }
  // Any thread: the channel is available, has a signal and has shown video.
  void MarkFrameShown(int channel);
  void ClearFrameMask() { m_wFrameMask = 0; }
  WORD GetShownMask() const;
  bool IsChannelShown(int channel, WORD mask) const;
  // A covert camera the account may not see, or a channel it may not watch
  // live (the session's fact).
  bool IsChannelHidden(int channel) const;

  std::atomic<int> m_nChannelCount{16};
  std::atomic<int> m_nLayout{14};
  std::atomic<int> m_nPage{0};
  int m_nPages[kLayoutCount] = {};
  std::atomic<WORD> m_wPageMask{0};
  std::atomic<WORD> m_wAvailableMask{0};
  std::atomic<WORD> m_wSignalMask{0};
  std::atomic<WORD> m_wFrameMask{0};
  std::atomic<bool> m_bHoldPage{true};
  std::atomic<bool> m_bZoomed{false};

 private:
  bool PageHasAvailable() const;
  void StepPage(int code);
  // From the current page on, the first page of layout `code` that shows an
  // available channel (the first page when none does); false when no
  // channel is available at all.
  bool SettleOnAvailablePage(int code);
  const IRecorderSession& Session() const { return m_parts.session.Session(); }

  Parts m_parts;
  CPaneOrder m_paneOrder;
  CPaneGeometry m_geometry{m_nLayout, m_nPage, m_paneOrder};
};

}  // namespace vidarc
