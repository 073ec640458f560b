// The sound streams on the system's default devices. Without a device they
// refuse to open and take nothing; with one they play what they are given
// and record in whole buffers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/sound.h"
#include "pump.h"

using namespace vidarc;

namespace {
constexpr PcmFormat kStereo{8000, 2, 16};
constexpr PcmFormat kMono{8000, 1, 16};
}  // namespace

TEST(SoundOutput, OpensOnlyWithADeviceAndPlaysWhatItTakes) {
  auto out = MakeSoundOutput();
  std::vector<uint8_t> batch(8000, 0);  // a quarter of a second
  if (!HasSoundOutput()) {
    EXPECT_FALSE(out->Open(kStereo, 16 * batch.size()));
    EXPECT_EQ(out->Write(batch.data(), batch.size()), 0u);
    EXPECT_EQ(out->Queued(), 0u);
    out->SetVolume(0.5f);
    out->Drop();
    out->Close();
    GTEST_SKIP() << "no sound output device here";
  }
  ASSERT_TRUE(out->Open(kStereo, 16 * batch.size()));
  out->SetVolume(0.25f);
  EXPECT_EQ(out->Write(batch.data(), batch.size()), batch.size());
  EXPECT_GT(out->Queued(), 0u);
  // It plays out: nothing is left after a while.
  EXPECT_TRUE(testutil::Pump([&] { return out->Queued() == 0; }));
  EXPECT_EQ(out->Write(batch.data(), batch.size()), batch.size());
  out->Drop();
  EXPECT_EQ(out->Queued(), 0u);
  // Room for 16 batches (and what the device itself holds): 24 written at
  // once do not all fit.
  size_t taken = 0;
  for (int i = 0; i < 24; ++i) taken += out->Write(batch.data(), batch.size());
  EXPECT_GE(taken, 16 * batch.size());
  EXPECT_LT(taken, 24 * batch.size());
  out->Close();
  EXPECT_EQ(out->Write(batch.data(), batch.size()), 0u);
}

TEST(SoundCapture, OpensOnlyWithADeviceAndDeliversWholeBuffers) {
  struct Sink : ISoundCaptureSink {
    void OnCaptured(const uint8_t*, size_t bytes) override {
      if (bytes != 4096) wrongSize = true;
      ++buffers;
    }
    void OnCaptureFailed() override { failed = true; }
    std::atomic<int> buffers{0};
    std::atomic<bool> wrongSize{false};
    std::atomic<bool> failed{false};
  } sink;
  auto in = MakeSoundCapture();
  if (!HasSoundInput()) {
    EXPECT_FALSE(in->Open(kMono, 4096, &sink));
    in->Close();
    EXPECT_EQ(sink.buffers, 0);
    GTEST_SKIP() << "no sound input device here";
  }
  ASSERT_TRUE(in->Open(kMono, 4096, &sink));
  EXPECT_TRUE(testutil::Pump([&] { return sink.buffers >= 2; }));
  in->Close();
  const int after = sink.buffers;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(sink.buffers, after);
  EXPECT_FALSE(sink.wrongSize);
  EXPECT_FALSE(sink.failed);
}
