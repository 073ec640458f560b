// The playback sub-toolbar over an owner of the test's own: Previous and
// Next read the display's event list through the owner at every press, so a
// list emptied or changed after the bar was made is what counts.
#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include "app/playbardlg.h"
#include "ui/skinbutton.h"

namespace vidarc {
namespace {

class Owner : public IPlayBarOwner {
 public:
  int32_t PlayBarTime() const override { return time; }
  QRect PlayBarArea() const override { return {}; }
  QPoint PlayBarOrigin() const override { return {}; }
  QPixmap PlayBarBitmap(int) const override { return {}; }
  void OpenBackupRange(int32_t, int32_t) override {}
  const DisplayEventList& PlayBarEvents() const override { return events; }
  void JumpRemoteEvent(bool next, uint32_t t, uint8_t kind) override { remote = std::make_tuple(next, t, kind); }
  void LocalPlayControl(int) override {}
  void OpenBookmarkList() override {}
  void JumpLocalRecording(bool next) override { local = next; }
  std::string PlayingRecordingPath() const override { return {}; }
  std::string LogFolder() const override { return "/nonexistent"; }
  void PlayBarStatus(int, int) override {}

  int32_t time = 1236384130;
  DisplayEventList events;
  std::optional<std::tuple<bool, uint32_t, uint8_t>> remote;
  std::optional<bool> local;
};

TEST(PlayBarDialog, RemoteJumpsReadTheDisplaysEventListAtEachPress) {
  Owner o;
  o.events.on = true;
  o.events.kind = 2;
  CPlaybackSubBarDlg bar(o, 255, false);
  EXPECT_TRUE(bar.IsListPlay());
  EXPECT_EQ(bar.width(), 202);
  EXPECT_TRUE(bar.Button(kBarNext)->isVisibleTo(&bar));

  bar.OnButton(kBarNext);
  EXPECT_EQ(o.remote, std::make_tuple(true, 1236384130u, uint8_t(2)));
  // The list's kind as it stands now, not as it was when the bar was made.
  o.events.kind = 4;
  o.time = 1236384200;
  bar.OnButton(kBarPrevious);
  EXPECT_EQ(o.remote, std::make_tuple(false, 1236384200u, uint8_t(4)));
  // No play time: nothing.
  o.remote.reset();
  o.time = 0;
  bar.OnButton(kBarNext);
  EXPECT_FALSE(o.remote);
  // The list emptied (another Play): the buttons do nothing.
  o.time = 1236384300;
  o.events.FreeFileEntries();
  bar.OnButton(kBarNext);
  bar.OnButton(kBarPrevious);
  EXPECT_FALSE(o.remote);
}

TEST(PlayBarDialog, WithoutAnEventListTheBarHasNoJumps) {
  Owner o;
  CPlaybackSubBarDlg remote(o, 255, false);
  EXPECT_FALSE(remote.IsListPlay());
  EXPECT_EQ(remote.width(), 55);
  EXPECT_FALSE(remote.Button(kBarNext)->isVisibleTo(&remote));
  // A list set after the bar was made does not change its layout or wake
  // its hidden buttons.
  o.events.on = true;
  o.events.kind = 1;
  remote.OnButton(kBarNext);
  EXPECT_FALSE(o.remote);

  CPlaybackSubBarDlg local(o, 255, true);
  EXPECT_TRUE(local.IsListPlay());
  EXPECT_EQ(local.width(), 390);
  local.OnButton(kBarPrevious);
  EXPECT_EQ(o.local, false);
  o.local.reset();
  o.events.on = false;
  local.OnButton(kBarNext);
  EXPECT_FALSE(o.local);
}

}  // namespace
}  // namespace vidarc
