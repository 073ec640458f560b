// The Save button's side in the display window: the pictures of the shown
// panes are copied at the press, before the name is asked for, so that the
// snapshots show the moment of the press.
#include <cstring>

#include "media/display/screenwnd.h"
#include "media/snapshot/snapshotprompt.h"
#include "media/snapshot/snapshotrules.h"
#include "media/snapshot/snapshotsaver.h"

namespace vidarc {

// Gives the snapshot its own copy of a decoded picture. The planar 4:2:0 orders and bottom-up BGR
// go through SnapshotPictureFromFrameBuffer, with kFrameBufferBytes as the buffer's size. Top-down
// BGR is copied row by row here. An invalid picture, or an order not listed, gives a default
// SnapshotPicture, which SaveShownPanes drops by its form.
SnapshotPicture SnapshotPictureOf(const VideoPicture& pic, const std::string& caption) {
  if (!pic.IsValid()) return {};
  // A lent picture is read from a copy laid out as a buffer picture.
  if (pic.IsLent()) return SnapshotPictureOf(pic.Copy(), caption);
  const uint8_t* buf = pic.buffer.get();
  switch (pic.order) {
    case PlaneOrder::kI420:
    case PlaneOrder::kYv12:
      // The two planar orders differ only in which chroma plane comes first: kYv12 maps to kVFirst
      // and kI420 to kUFirst.
      return SnapshotPictureFromFrameBuffer(buf, kFrameBufferBytes, pic.width, pic.height, false,
                                            pic.order == PlaneOrder::kYv12 ? ChromaOrder::kVFirst
                                                                           : ChromaOrder::kUFirst,
                                            caption);
    case PlaneOrder::kBgr24BottomUp:
      return SnapshotPictureFromFrameBuffer(buf, kFrameBufferBytes, pic.width, pic.height, true,
                                            ChromaOrder::kUFirst, caption);
    case PlaneOrder::kBgr24TopDown: {
      SnapshotPicture p;
      QImage img(pic.width, pic.height, QImage::Format_BGR888);
      if (img.isNull()) return p;
      // Rows in buf are packed with no padding, so a 704-wide row takes 704 x 3 = 2112 bytes. The
      // QImage's own rows may be padded, which is why each row is copied on its own.
      const size_t line = size_t(pic.width) * 3;
      for (int row = 0; row < pic.height; ++row) std::memcpy(img.scanLine(row), buf + size_t(row) * line, line);
      p.form = SnapshotPicture::Form::kRgb;
      p.width = pic.width;
      p.height = pic.height;
      p.rgb = img;
      p.caption = caption.substr(0, kCaptionMaxChars);
      return p;
    }
  }
  return {};
}

// The pictures are taken before the name prompt runs. A Cancel drops them and returns 0. Otherwise
// the return is the number of savers started, which is fewer than the pictures when a channel's
// slot still holds a saver.
int CScreenWnd::SaveShownPanes(CSnapshotSlots* savers, const ShownPanesSave& how) {
  if (!savers) return 0;
  int order[kMaxChannels];
  uint16_t withPicture = 0;
  for (int p = 0; p < kMaxChannels; ++p) {
    order[p] = Layout().PaneOrder().m_nPaneOrder[p];
    // withPicture is indexed by channel (order[p]), not by pane position, because SnapshotChannels
    // tests pictureMask by channel.
    if (m_painter.PaneShowsPicture(p)) withPicture |= uint16_t(1u << order[p]);
  }
  const uint16_t marked = SnapshotChannels(Layout().m_wPageMask, order, Layout().m_wAvailableMask, withPicture);
  std::vector<ChannelSnapshot> pictures;
  for (int c = 0; c < kMaxChannels; ++c) {
    if (!(marked & (1u << c))) continue;
    VideoPicture copy;
    // A channel whose picture cannot be copied is skipped without any message.
    if (!Pictures().CopyPicture(c, &copy)) continue;
    ChannelSnapshot shot;
    shot.channel = c;
    shot.picture = SnapshotPictureOf(copy, SnapshotCaption(int32_t(Osd().m_nOsdTime[c].load()), how.dateFormat));
    if (shot.picture.form != SnapshotPicture::Form::kNone) pictures.push_back(std::move(shot));
  }
  const std::optional<std::string> name = AskSnapshotName(this, how.promptAlpha);
  if (!name) return 0;
  return StartSnapshotSavers(savers, std::move(pictures), how.format, *name, how.folder);
}

}  // namespace vidarc
