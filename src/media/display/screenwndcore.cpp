#include "media/display/screenwndcore.h"

#include <QFontMetrics>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "util/text.h"

namespace vidarc {

namespace {

bool ValidChannel(int c) { return c >= 0 && c < kMaxChannels; }

}  // namespace

CScreenCore::CScreenCore(IScreenOwner& owner) : m_owner(owner), m_osd(*this), m_geometry(*this) {
  LayoutPagesForCount(16, m_nPages);
  m_geometry.PlacePanes(m_geometry.WindowRect(), m_geometry.m_nBorder);
}

CScreenCore::~CScreenCore() = default;

void CScreenCore::InvalidateWindow(bool erase) {
  if (erase) m_wMissingMask = 0;
  Invalidate(erase);
}

// ---------------------------------------------------------------- panes

void CScreenCore::GetLayout(int* code, WORD* pageMask) const {
  if (code) *code = m_nLayout;
  if (pageMask) *pageMask = m_wPageMask;
}

void CScreenCore::ResetPaneOrder() {
  m_paneOrder.ResetPaneOrder();
  InvalidateWindow(true);
}

bool CScreenCore::SetAvailableMask(WORD mask, bool resetOrder) {
  const WORD old = m_wAvailableMask.exchange(mask);
  m_wSignalMask = mask;
  if (resetOrder && mask == 0) m_paneOrder.ResetPaneOrder();
  return old != mask;
}

void CScreenCore::MarkFrameShown(int channel) {
  if (!ValidChannel(channel)) return;
  const WORD bit = WORD(1u << channel);
  m_wAvailableMask |= bit;
  m_wSignalMask |= bit;
  m_wFrameMask |= bit;
}

WORD CScreenCore::GetShownMask() const {
  const WORD page = m_wPageMask;
  WORD shown = 0;
  for (int c = 0; c < kMaxChannels; ++c) {
    const int p = m_paneOrder.FindPanePosition(c);
    if (p >= 0 && (page & (1u << p))) shown |= WORD(1u << c);
  }
  return shown;
}

bool CScreenCore::IsChannelShown(int channel, WORD mask) const {
  if (!ValidChannel(channel) || !(mask & (1u << channel))) return false;
  const int p = m_paneOrder.FindPanePosition(channel);
  return p >= 0 && (m_wPageMask & (1u << p));
}

bool CScreenCore::IsChannelHidden(int channel) const {
  return ValidChannel(channel) && ((Session().HiddenMask() >> channel) & 1);
}

void CScreenCore::UpdatePageMask() {
  const int code = m_nLayout;
  m_wPageMask = LayoutPageMask(code, m_nPage, m_nChannelCount);
  if (code == 6) m_geometry.SetCode6Rects();
  // The PTZ camera follows the page: the first shown channel that the
  // recorder still sends.
  if (Session().IsConnected() && m_owner.IsPtzPanelLive()) {
    const WORD page = m_wPageMask;
    const WORD drop = Session().LiveDropMask();
    for (int p = 0; p < kMaxChannels; ++p) {
      if (!(page & (1u << p))) continue;
      const int c = m_paneOrder.m_nPaneOrder[p];
      if (drop & (1u << c)) continue;
      m_owner.SetPtzChannel(c);
      break;
    }
  }
  InvalidateWindow(true);
}

bool CScreenCore::PageHasAvailable() const {
  const WORD avail = m_wAvailableMask;
  WORD positions = 0;
  for (int c = 0; c < kMaxChannels; ++c) {
    if (!(avail & (1u << c))) continue;
    const int p = m_paneOrder.FindPanePosition(c);
    if (p >= 0) positions |= WORD(1u << p);
  }
  return (positions & m_wPageMask) != 0;
}

void CScreenCore::StepPage(int code) {
  const int pages = m_nPages[code];
  int page = m_nPage + 1;
  if (page >= pages) page = 0;
  m_nPage = page;
}

bool CScreenCore::SetLayout(int code) {
  if (code < 0 || code >= kLayoutCount) return false;
  if (code != m_nLayout) {
    m_nLayout = code;
    m_nPage = 0;
  } else if (!m_bHoldPage) {
    StepPage(code);
  }
  return SettleOnAvailablePage(code);
}

bool CScreenCore::SetLayoutPage(int code, int page) {
  if (code < 0 || code >= kLayoutCount) return false;
  m_nPage = std::max(0, page);
  m_nLayout = code;
  return SettleOnAvailablePage(code);
}

bool CScreenCore::SettleOnAvailablePage(int code) {
  UpdatePageMask();
  if (m_wAvailableMask == 0) return false;
  for (int tries = 0; tries < 17; ++tries) {
    if (PageHasAvailable()) return true;
    StepPage(code);
    UpdatePageMask();
  }
  if (PageHasAvailable()) return true;
  m_nPage = 0;
  UpdatePageMask();
  return true;
}

bool CScreenCore::ShowSingleChannel(int channel) {
  if (!ValidChannel(channel) || !(m_wAvailableMask & (1u << channel))) return false;
  const int p = m_paneOrder.FindPanePosition(channel);
  if (p < 0) return false;
  m_nLayout = 0;
  m_nPage = p;
  m_wPageMask = WORD(1u << p);
  if (Session().IsConnected() && m_owner.IsPtzPanelLive() && m_owner.PtzChannel() != channel)
    m_owner.SetPtzChannel(channel);
  if (!(m_owner.HasLocalPlayer() && m_owner.IsLocalPlayerPaused())) m_wSignalMask = 0;
  InvalidateWindow(true);
  m_owner.ShowSingleChannelButtons(channel);
  m_bHoldPage = true;
  return true;
}

// ---------------------------------------------------------------- pictures

void CScreenCore::CreateFrameBuffers(int count) {
  StartFrameRateTimer();
  m_bGpuOk = ProbeGpu();
  m_bYuvMode = m_bGpuOk;
  m_nChannelCount = count;
  LayoutPagesForCount(count, m_nPages);
  DrawModeChanged();
}

bool CScreenCore::SetDrawMode(bool yuv) {
  const bool before = m_bYuvMode;
  const bool ok = m_bGpuOk || !yuv;
  m_bYuvMode = m_bGpuOk && yuv;
  if (before != m_bYuvMode) {
    DrawModeChanged();
    InvalidateWindow(true);
  }
  return ok;
}

void CScreenCore::Publish(VideoPicture& picture) {
  const int c = picture.channel;
  if (!ValidChannel(c) || !picture.IsValid()) return;
  const uint32_t time = picture.frameTime;
  // The picture waits in its slot even for a pane that is not shown, so
  // that a page change shows the channel's last picture (a paused player
  // sends no more); only a shown pane of a channel with video is repainted
  // (MarkFrameShown gives the channel video), and only such a picture is
  // waited for by a repaint.
  const int p = m_paneOrder.FindPanePosition(c);
  const bool onPage = p >= 0 && (m_wPageMask & (1u << p));
  const uint64_t serial = m_pictures.Post(picture, onPage && PaintingLately());
  m_osd.m_nOsdTime[c] = time;
  ++m_osd.m_nFrameCount[c];
  MarkFrameShown(c);
  if (!onPage || !(m_wAvailableMask & (1u << c))) return;
  m_wMissingMask &= WORD(~(1u << c));
  if (m_pictures.m_pPaneObserver)
    m_pictures.m_pPaneObserver(m_pictures.m_pPaneObserverContext, c, CScreenPictures::kPaneHandedOver, serial, time);
  MarkChannelChanged(c);
}

namespace {

int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void CScreenCore::NotePanesPainted() { m_nLastPaintMs = std::max<int64_t>(SteadyMs(), 1); }

bool CScreenCore::PaintingLately() const {
  const int64_t last = m_nLastPaintMs.load();
  return last != 0 && SteadyMs() - last < kPaintingLapseMs;
}

bool CScreenCore::PictureWaiting(int channel, IPictureWaiter* waiter) {
  return ValidChannel(channel) && m_pictures.Waiting(channel, waiter);
}

void CScreenCore::ForgetWaiter(int channel, IPictureWaiter* waiter) {
  if (ValidChannel(channel)) m_pictures.Forget(channel, waiter);
}

void CScreenCore::MarkChannelChanged(int channel) {
  const WORD old = m_wChangedMask.fetch_or(WORD(1u << channel));
  if (old == 0) RequestRepaint();
}

void CScreenCore::PaintMissingPanes(WORD mask) {
  const WORD page = m_wPageMask;
  WORD missing = 0;
  for (int p = 0; p < kMaxChannels; ++p) {
    if (!(page & (1u << p))) continue;
    const int c = m_paneOrder.m_nPaneOrder[p];
    if (!(mask & (1u << c))) missing |= WORD(1u << c);
  }
  if (!missing) return;
  m_wMissingMask |= missing;
  for (int c = 0; c < kMaxChannels; ++c)
    if (missing & (1u << c)) MarkChannelChanged(c);
}

}  // namespace vidarc
