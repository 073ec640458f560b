/*
 * Changes layout and page on the user-interface thread and keeps the page mask in step with them.
 * Every layout or page change goes through UpdatePageMask, which recomputes the mask, moves layout
 * 6's rectangles, points the PTZ camera at the page's first channel that is still sent, and
 * repaints. SetLayout and SetLayoutPage then step forward to a page that shows an available
 * channel. ShowSingleChannel sets layout 0 directly, with the page equal to the channel's
 * position.
 */
#include "media/display/panelayout.h"

#include <algorithm>

namespace vidarc {

namespace {

bool ValidChannel(int c) { return c >= 0 && c < kMaxChannels; }

}  // namespace

CPaneLayout::CPaneLayout(const Parts& parts) : m_parts(parts) {
  // The page table starts for sixteen channels, and the panes are placed in the default window
  // rectangle, so lookups work before the first resize.
  LayoutPagesForCount(16, m_nPages);
  m_geometry.PlacePanes(m_geometry.WindowRect(), m_geometry.m_nBorder);
}

void CPaneLayout::GetLayout(int* code, WORD* pageMask) const {
  if (code) *code = m_nLayout;
  if (pageMask) *pageMask = m_wPageMask;
}

void CPaneLayout::SetChannelCount(int count) {
  m_nChannelCount = count;
  // The page mask keeps its value until UpdatePageMask runs.
  LayoutPagesForCount(count, m_nPages);
}

void CPaneLayout::ResetPaneOrder() {
  m_paneOrder.ResetPaneOrder();
  m_parts.repaint.RepaintAll();
}

bool CPaneLayout::SetAvailableMask(WORD mask, bool resetOrder) {
  // The exchange returns the old mask, so the caller learns whether availability changed. The
  // signal mask is overwritten with the same value.
  const WORD old = m_wAvailableMask.exchange(mask);
  m_wSignalMask = mask;
  if (resetOrder && mask == 0) m_paneOrder.ResetPaneOrder();
  return old != mask;
}

void CPaneLayout::MarkFrameShown(int channel) {
  if (!ValidChannel(channel)) return;
  const WORD bit = WORD(1u << channel);
  // Each |= is an atomic OR, so decoding threads that mark different channels at once keep each
  // other's bits.
  m_wAvailableMask |= bit;
  m_wSignalMask |= bit;
  m_wFrameMask |= bit;
}

WORD CPaneLayout::GetShownMask() const {
  const WORD page = m_wPageMask;
  WORD shown = 0;
  for (int c = 0; c < kMaxChannels; ++c) {
    const int p = m_paneOrder.FindPanePosition(c);
    if (p >= 0 && (page & (1u << p))) shown |= WORD(1u << c);
  }
  return shown;
}

bool CPaneLayout::IsChannelShown(int channel, WORD mask) const {
  if (!ValidChannel(channel) || !(mask & (1u << channel))) return false;
  const int p = m_paneOrder.FindPanePosition(channel);
  return p >= 0 && (m_wPageMask & (1u << p));
}

bool CPaneLayout::IsChannelHidden(int channel) const {
  return ValidChannel(channel) && ((Session().HiddenMask() >> channel) & 1);
}

void CPaneLayout::UpdatePageMask() {
  const int code = m_nLayout;
  m_wPageMask = LayoutPageMask(code, m_nPage, m_nChannelCount);
  if (code == 6) m_geometry.SetCode6Rects();
  // The PTZ camera follows the page: the first shown channel that the
  // recorder still sends.
  if (Session().IsConnected() && m_parts.ptz.IsPtzPanelLive()) {
    const WORD page = m_wPageMask;
    const WORD drop = Session().LiveDropMask();
    for (int p = 0; p < kMaxChannels; ++p) {
      if (!(page & (1u << p))) continue;
      const int c = m_paneOrder.m_nPaneOrder[p];
      // Dropped channels are skipped. If every shown channel is dropped, the PTZ channel stays as
      // it was.
      if (drop & (1u << c)) continue;
      m_parts.ptz.SetPtzChannel(c);
      break;
    }
  }
  m_parts.repaint.RepaintAll();
}

bool CPaneLayout::PageHasAvailable() const {
  const WORD avail = m_wAvailableMask;
  // The page mask is by position, so available channels are first mapped to their positions.
  WORD positions = 0;
  for (int c = 0; c < kMaxChannels; ++c) {
    if (!(avail & (1u << c))) continue;
    const int p = m_paneOrder.FindPanePosition(c);
    if (p >= 0) positions |= WORD(1u << p);
  }
  return (positions & m_wPageMask) != 0;
}

void CPaneLayout::StepPage(int code) {
  const int pages = m_nPages[code];
  int page = m_nPage + 1;
  // Wraps to the first page: with 4 pages, page 3 steps to 0.
  if (page >= pages) page = 0;
  m_nPage = page;
}

bool CPaneLayout::SetLayout(int code) {
  if (code < 0 || code >= kLayoutCount) return false;
  // A new layout starts at page 0. Pressing the current layout again steps to the next page,
  // unless the page is held.
  if (code != m_nLayout) {
    m_nLayout = code;
    m_nPage = 0;
  } else if (!m_bHoldPage) {
    StepPage(code);
  }
  return SettleOnAvailablePage(code);
}

bool CPaneLayout::SetLayoutPage(int code, int page) {
  if (code < 0 || code >= kLayoutCount) return false;
  m_nPage = std::max(0, page);
  m_nLayout = code;
  return SettleOnAvailablePage(code);
}

bool CPaneLayout::SettleOnAvailablePage(int code) {
  UpdatePageMask();
  // No channel is available: the recomputed mask stays and false is returned.
  if (m_wAvailableMask == 0) return false;
  for (int tries = 0; tries < 17; ++tries) {
    if (PageHasAvailable()) return true;
    StepPage(code);
    UpdatePageMask();
  }
  if (PageHasAvailable()) return true;
  // No page after the steps shows an available channel, so page 0 is used. The result is still
  // true, since some channel is available.
  m_nPage = 0;
  UpdatePageMask();
  return true;
}

bool CPaneLayout::ShowSingleChannel(int channel) {
  if (!ValidChannel(channel) || !(m_wAvailableMask & (1u << channel))) return false;
  const int p = m_paneOrder.FindPanePosition(channel);
  if (p < 0) return false;
  m_nLayout = 0;
  m_nPage = p;
  // Only the channel's position is shown: a channel at position 5 gives page 5 and mask 0x0020.
  m_wPageMask = WORD(1u << p);
  if (Session().IsConnected() && m_parts.ptz.IsPtzPanelLive() && m_parts.ptz.PtzChannel() != channel)
    m_parts.ptz.SetPtzChannel(channel);
  // The signal marks are cleared, unless a local player exists and is paused.
  if (!(m_parts.player.HasLocalPlayer() && m_parts.player.IsLocalPlayerPaused())) m_wSignalMask = 0;
  m_parts.repaint.RepaintAll();
  m_parts.commands.ShowSingleChannelButtons(channel);
  m_bHoldPage = true;
  return true;
}

}  // namespace vidarc
