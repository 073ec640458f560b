#include "media/display/panefeed.h"

#include <algorithm>
#include <chrono>

#include "media/display/panelayout.h"
#include "media/display/screenosd.h"
#include "media/display/screenpictures.h"

namespace vidarc {

namespace {

bool ValidChannel(int c) { return c >= 0 && c < kMaxChannels; }

int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void CPaneFeed::Publish(VideoPicture& picture) {
  const int c = picture.channel;
  if (!ValidChannel(c) || !picture.IsValid()) return;
  const uint32_t time = picture.frameTime;
  CPaneLayout& layout = m_parts.layout;
  CScreenPictures& pictures = m_parts.pictures;
  // The picture waits in its slot even for a pane that is not shown, so
  // that a page change shows the channel's last picture (a paused player
  // sends no more); only a shown pane of a channel with video is repainted
  // (MarkFrameShown gives the channel video), and only such a picture is
  // waited for by a repaint.
  const int p = layout.PaneOrder().FindPanePosition(c);
  const bool onPage = p >= 0 && (layout.m_wPageMask & (1u << p));
  const uint64_t serial = pictures.Post(picture, onPage && PaintingLately());
  m_parts.osd.CountFrame(c, time);
  layout.MarkFrameShown(c);
  if (!onPage || !(layout.m_wAvailableMask & (1u << c))) return;
  m_wMissingMask &= WORD(~(1u << c));
  if (pictures.m_pPaneObserver)
    pictures.m_pPaneObserver(pictures.m_pPaneObserverContext, c, CScreenPictures::kPaneHandedOver, serial, time);
  MarkChannelChanged(c);
}

void CPaneFeed::NotePanesPainted() { m_nLastPaintMs = std::max<int64_t>(SteadyMs(), 1); }

bool CPaneFeed::PaintingLately() const {
  const int64_t last = m_nLastPaintMs.load();
  return last != 0 && SteadyMs() - last < kPaintingLapseMs;
}

bool CPaneFeed::PictureWaiting(int channel, IPictureWaiter* waiter) {
  return ValidChannel(channel) && m_parts.pictures.Waiting(channel, waiter);
}

void CPaneFeed::ForgetWaiter(int channel, IPictureWaiter* waiter) {
  if (ValidChannel(channel)) m_parts.pictures.Forget(channel, waiter);
}

void CPaneFeed::MarkChannelChanged(int channel) {
  const WORD old = m_wChangedMask.fetch_or(WORD(1u << channel));
  if (old == 0) m_parts.surface.RequestRepaint();
}

void CPaneFeed::PaintMissingPanes(WORD mask) {
  const CPaneLayout& layout = m_parts.layout;
  const WORD page = layout.m_wPageMask;
  WORD missing = 0;
  for (int p = 0; p < kMaxChannels; ++p) {
    if (!(page & (1u << p))) continue;
    const int c = layout.PaneOrder().m_nPaneOrder[p];
    if (!(mask & (1u << c))) missing |= WORD(1u << c);
  }
  if (!missing) return;
  m_wMissingMask |= missing;
  for (int c = 0; c < kMaxChannels; ++c)
    if (missing & (1u << c)) MarkChannelChanged(c);
}

}  // namespace vidarc
