// Opening a recording whose index says its clock went back, with a long
// pair table, through the real main window (offscreen): the window's
// longest stall while it lists, opens, plays and seeks in it, and how long
// Quit takes while that work is underway.
//
// The set: one segment of VIDARC_OPEN_PAIRS pairs (default 4,000,000; a
// frame a second on one camera, QCIF key frames of 16 bytes), the first half
// from 2023-11-14 on, the second half from thirty days before (its end
// before its start), written once by the recording writer into
// VIDARC_OPEN_DIR (default ./local-open-bench/<pairs>, kept for the next
// run) and warm in the page cache when measured.
//
// BM_OpenGoingBack runs VIDARC_OPEN_ROUNDS rounds (default 1) of:
//   list    the local search window's File List opened on the folder
//           (a fresh main window, the process's first reading of the set):
//           from the press to its rows
//   play    its row played: from the Play press to the first picture's time
//           on the playback clock
//   seek    the position slider dropped in the middle (a second of the
//           stretch after the clock went back), then Quit pressed at once:
//           Quit's own time
//   gap     a second main window opens the set at a second between its two
//           stretches (as the time line or the date panel asks), where the
//           search looks at every pair: from the opening to the first
//           picture's time
//   quit    a third one opens it there and Quit is pressed as soon as the
//           window answers: from the opening to Quit's return
// The window's stall is the longest time between two turns of a 1 ms timer
// on its thread. Counters (milliseconds, the worst round): list_ms,
// list_stall_ms, play_stall_ms, first_picture_ms, seek_quit_ms,
// gap_picture_ms, quit_after_play_ms,
// stall_ms (the longest of all; goal: a few tens of milliseconds whatever
// the pairs) and load_avg.
//
//   bench_local_open   (from the build's bin folder)
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/maindlg.h"
#include "app/mainlocalplay.h"
#include "app/mainplaybar.h"
#include "app/mainskin.h"
#include "benchrig.h"
#include "platform/registry.h"
#include "recordings/localplay.h"
#include "recordings/playlist.h"
#include "recordings/recwriter.h"
#include "resources/controlids.h"
#include "search/localsearchdlg.h"
#include "tests/app/mainaccess.h"
#include "tests/recordings/recfixture.h"
#include "ui/skinbutton.h"
#include "ui/skinslider.h"
#include "util/text.h"

using namespace vidarc;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kStart = 1700000000u;  // 2023-11-14 22:13:20
constexpr uint32_t kBack = 30 * 86400;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// The folder holding the set ("back"), written when missing.
std::string MakeSet(int pairs) {
  const char* env = std::getenv("VIDARC_OPEN_DIR");
  const std::string dir = (env && *env ? std::string(env) : std::string("local-open-bench/") + std::to_string(pairs));
  const std::string done = dir + "/written";
  if (fs::exists(done)) return dir;
  fs::remove_all(dir);
  fs::create_directories(dir);
  RecWriterSetup s;
  s.folder = dir;
  s.baseName = "back";
  s.mode = RecWriterMode::kLiveBackup;
  s.codec = RecCodec::kH264;
  s.limits.rollOverOffset = 0xF0000000u;
  CRecSetWriter w(s);
  const int half = pairs / 2;
  for (int i = 0; i < pairs; ++i) {
    const uint32_t t = i < half ? kStart + uint32_t(i) : kStart - kBack + uint32_t(i - half);
    auto q = rectest::QueuedFrame(rectest::QcifFrame(0, t, 0, true, uint8_t(i), 1, "kestra16d", 16));
    if (w.Put(q) != RecPut::kWritten) {
      std::fprintf(stderr, "the writer refused frame %d\n", i);
      std::exit(1);
    }
  }
  w.Close();
  rectest::WriteFile(done, {});
  return dir;
}

// The longest time between two turns of the window's thread.
class StallProbe {
 public:
  StallProbe() {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      const auto now = Clock::now();
      m_max = std::max(m_max, Ms(m_last, now));
      m_last = now;
    });
  }
  void Start() {
    Reset();
    m_timer.start();
  }
  void Reset() {
    m_last = Clock::now();
    m_max = 0;
  }
  // The longest gap so far, the one still open included.
  double Max() const { return std::max(m_max, Ms(m_last, Clock::now())); }

 private:
  QTimer m_timer;
  Clock::time_point m_last;
  double m_max = 0;
};

bool Pump(const std::function<bool()>& done, int timeoutMs) {
  const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (Clock::now() > until) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

void Mouse(QWidget* w, QEvent::Type type, QPoint at) {
  QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

struct Round {
  double list = 0, listStall = 0, gapPicture = 0, playStall = 0, firstPicture = 0, seekQuit = 0, quitAfterPlay = 0, stall = 0;
};

// A main window over the home folder, not connected.
std::unique_ptr<CMainDlg> MakeWindow() {
  auto dlg = std::make_unique<CMainDlg>();
  dlg->SetConnectAtStart(false);
  dlg->OnInitDialog();
  Pump([] { return false; }, 200);
  return dlg;
}

// Opens the local search window with its button, lists the sets (File List)
// and plays the set's row; `listed` and `played` are told when each is
// pressed, `shown` when the row shows. Returns once the search window has
// closed.
bool PlayFromList(CMainDlg& dlg, const std::function<void()>& listed, const std::function<void()>& played,
                  const std::function<void()>& shown = [] {}) {
  int step = 0;
  QTimer driver;
  driver.setInterval(5);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    auto* w = dynamic_cast<CLocalSearchDlg*>(QApplication::activeModalWidget());
    if (!w) return;
    auto* fl = dynamic_cast<CLocalFileListDlg*>(w->Panel());
    if (step == 0) {
      listed();
      w->Strip()->Button(4)->click();
      step = 1;
    } else if (step == 1 && fl && fl->RowCount() > 0) {
      shown();
      fl->SelectRow(0);
      played();
      fl->PlayButton()->click();
      step = 2;
    }
  });
  driver.start();
  PartsOf(dlg).Skin().Button(IDC_LSEARCH)->click();
  driver.stop();
  return step == 2;
}

void BM_OpenGoingBack(benchmark::State& state) {
  const int pairs = EnvInt("VIDARC_OPEN_PAIRS", 4000000);
  const int rounds = std::max(1, EnvInt("VIDARC_OPEN_ROUNDS", 1));
  const std::string setDir = fs::absolute(MakeSet(pairs)).string();
  QTemporaryDir home;
  const std::string root = TextToBytes(home.path());
  setenv("VIDARC_HOME", root.c_str(), 1);
  SetRegistryFile(root + "/reg.conf");
  fs::create_directories(root + "/Vidarc");
  fs::create_directory_symlink(setDir, root + "/Vidarc/Download");
  Round worst;
  for (auto _ : state) {
    for (int r = 0; r < rounds; ++r) {
      Round rd;
      StallProbe probe;
      {
        auto dlg = MakeWindow();
        probe.Start();
        Clock::time_point pressed, listPressed;
        double listStall = 0;
        const bool ok = PlayFromList(
            *dlg,
            [&] {
              probe.Reset();
              listPressed = Clock::now();
            },
            [&] {
              listStall = probe.Max();
              probe.Reset();
              pressed = Clock::now();
            },
            [&] { rd.list = Ms(listPressed, Clock::now()); });
        if (!ok) state.SkipWithError("the file list did not play the set");
        rd.listStall = listStall;
        auto& lp = PartsOf(*dlg).LocalPlay();
        const bool shown = Pump([&] { return lp.LocalPlayer() && PartsOf(*dlg).PlayBar().PlayBarTime() != 0; }, 600000);
        rd.firstPicture = Ms(pressed, Clock::now());
        rd.playStall = probe.Max();
        if (!shown) state.SkipWithError("no picture");
        // The slider dropped in the middle, and Quit at once.
        CSkinSlider* s = PartsOf(*dlg).Skin().Slider(IDC_POS_SLIDER);
        Pump([&] { return s->GetRangeMax() > 0; }, 10000);
        const int y = s->height() / 2;
        probe.Reset();
        Mouse(s, QEvent::MouseButtonPress, QPoint(s->PosToPixel(s->GetPos()), y));
        Mouse(s, QEvent::MouseMove, QPoint(s->PosToPixel(s->GetRangeMax() * 3 / 4), y));
        Mouse(s, QEvent::MouseButtonRelease, QPoint(s->PosToPixel(s->GetRangeMax() * 3 / 4), y));
        Pump([] { return false; }, 50);
        const auto quit = Clock::now();
        PartsOf(*dlg).Skin().Button(IDC_QUIT)->click();
        rd.seekQuit = Ms(quit, Clock::now());
        rd.stall = std::max({rd.listStall, rd.playStall, probe.Max()});
      }
      // A second between the two stretches: the search for it looks at
      // every pair.
      RecordingEntry gap;
      gap.playFrom = int32_t(kStart - 1);
      {
        auto dlg = MakeWindow();
        probe.Reset();
        const auto pressed = Clock::now();
        PartsOf(*dlg).LocalPlay().OpenRecording(gap);
        if (!Pump([&] { return PartsOf(*dlg).PlayBar().PlayBarTime() != 0; }, 600000))
          state.SkipWithError("no picture from the gap");
        rd.gapPicture = Ms(pressed, Clock::now());
        rd.stall = std::max(rd.stall, probe.Max());
        PartsOf(*dlg).Skin().Button(IDC_QUIT)->click();
      }
      {
        auto dlg = MakeWindow();
        probe.Reset();
        const auto pressed = Clock::now();
        PartsOf(*dlg).LocalPlay().OpenRecording(gap);
        QApplication::processEvents();
        PartsOf(*dlg).Skin().Button(IDC_QUIT)->click();
        rd.quitAfterPlay = Ms(pressed, Clock::now());
        rd.stall = std::max(rd.stall, probe.Max());
      }
      std::printf("round %d: list %.0f ms, list stall %.0f ms, play stall %.0f ms, first picture %.0f ms, quit after seek %.0f ms, "
                  "gap picture %.0f ms, quit after play %.0f ms, longest stall %.0f ms\n",
                  r, rd.list, rd.listStall, rd.playStall, rd.firstPicture, rd.seekQuit, rd.gapPicture, rd.quitAfterPlay,
                  rd.stall);
      std::fflush(stdout);
      worst.list = std::max(worst.list, rd.list);
      worst.listStall = std::max(worst.listStall, rd.listStall);
      worst.playStall = std::max(worst.playStall, rd.playStall);
      worst.firstPicture = std::max(worst.firstPicture, rd.firstPicture);
      worst.seekQuit = std::max(worst.seekQuit, rd.seekQuit);
      worst.quitAfterPlay = std::max(worst.quitAfterPlay, rd.quitAfterPlay);
      worst.gapPicture = std::max(worst.gapPicture, rd.gapPicture);
      worst.stall = std::max(worst.stall, rd.stall);
    }
  }
  state.counters["pairs"] = pairs;
  state.counters["list_ms"] = worst.list;
  state.counters["list_stall_ms"] = worst.listStall;
  state.counters["play_stall_ms"] = worst.playStall;
  state.counters["first_picture_ms"] = worst.firstPicture;
  state.counters["seek_quit_ms"] = worst.seekQuit;
  state.counters["gap_picture_ms"] = worst.gapPicture;
  state.counters["quit_after_play_ms"] = worst.quitAfterPlay;
  state.counters["stall_ms"] = worst.stall;
  state.counters["load_avg"] = benchrig::LoadAverage();
  unsetenv("VIDARC_HOME");
}
BENCHMARK(BM_OpenGoingBack)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchrig::RunBenchmarks<QApplication>(argc, argv); }
