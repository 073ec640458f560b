// The window's state: each fact emits one typed change when it changes and
// none when it is set to what it is; the display's mode lives where the
// display window and its decoding threads read it, and a change made on
// another thread (the connection's) is stored at once and told on the
// window's thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <functional>
#include <thread>
#include <vector>

#include "app/mainstate.h"
#include "fakes/barecore.h"
#include "fakes/screenowner.h"
#include "media/display/screenwndcore.h"
#include "recordings/localplay.h"

namespace vidarc {
namespace {

TEST(MainState, EachFactTellsEachChangeOnceWithItsValue) {
  CMainState state;
  std::vector<std::string> told;
  QObject::connect(&state, &CMainState::ConnectedChanged, [&](bool on) { told.push_back("connected " + std::to_string(on)); });
  QObject::connect(&state, &CMainState::LocalPlayChanged, [&](int s) { told.push_back("local " + std::to_string(s)); });
  QObject::connect(&state, &CMainState::LocalSpeedChanged, [&](int s) { told.push_back("speed " + std::to_string(s)); });
  QObject::connect(&state, &CMainState::DisplayModeChanged, [&](int m) { told.push_back("mode " + std::to_string(m)); });

  struct Case {
    const char* name;
    std::function<void()> set;
    std::vector<std::string> told;  // what the set tells, in order
  };
  const Case cases[] = {
      {"connect", [&] { state.SetConnected(true); }, {"connected 1"}},
      {"again", [&] { state.SetConnected(true); }, {}},
      {"player", [&] { state.SetLocalPlay(LPLAY_FORWARD); }, {"local 3"}},
      {"pause", [&] { state.SetLocalPlay(LPLAY_PAUSE); }, {"local 4"}},
      {"speed", [&] { state.SetLocalSpeed(2); }, {"speed 2"}},
      {"same speed", [&] { state.SetLocalSpeed(2); }, {}},
      {"no player", [&] { state.SetLocalPlay(kNoLocalPlayer); }, {"local -1"}},
      {"mode", [&] { state.SetDisplayMode(kDisplayLocalPlay); }, {"mode 3"}},
      {"same mode", [&] { state.SetDisplayMode(kDisplayLocalPlay); }, {}},
      {"disconnect", [&] { state.SetConnected(false); }, {"connected 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    told.clear();
    c.set();
    EXPECT_EQ(told, c.told);
  }
  EXPECT_FALSE(state.Connected());
  EXPECT_FALSE(state.LocalPlayOn());
  EXPECT_EQ(state.LocalSpeed(), 2);
  EXPECT_EQ(state.DisplayMode(), kDisplayLocalPlay);
}

TEST(MainState, TheDisplaysModeIsTheDisplayWindowsOwnAndAnotherThreadsChangeIsToldHere) {
  fakes::ScreenOwner owner;
  fakes::BareCore display{owner};
  CMainState state;
  // Set before the display window is made, the mode goes with it.
  state.SetDisplayMode(kDisplayLive);
  state.SetDisplay(&display);
  EXPECT_EQ(display.m_nDisplayMode.load(), kDisplayLive);

  std::vector<int> told;
  std::vector<bool> onThisThread;
  QObject::connect(&state, &CMainState::DisplayModeChanged, [&](int mode) {
    told.push_back(mode);
    onThisThread.push_back(QThread::currentThread() == state.thread());
  });
  std::thread receive([&] { state.SetDisplayMode(kDisplayRemotePlay); });
  receive.join();
  // Stored at once, where the display window's decoding threads read it.
  EXPECT_EQ(display.m_nDisplayMode.load(), kDisplayRemotePlay);
  EXPECT_EQ(state.DisplayMode(), kDisplayRemotePlay);
  EXPECT_TRUE(told.empty()) << "told before the window's thread takes it";
  QCoreApplication::processEvents();
  EXPECT_EQ(told, std::vector<int>{kDisplayRemotePlay});
  EXPECT_EQ(onThisThread, std::vector<bool>{true});
}

}  // namespace
}  // namespace vidarc
