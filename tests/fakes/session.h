/*
 * Implements the recorder session interface for tests: each query returns one of the public
 * fields, so a test changes what the code under test sees by storing into that field. The camera
 * name alone is a std::string, which cannot be atomic, so it sits behind a private mutex and
 * changes only through SetCameraName. The constructor grants every rights row, so a test withholds
 * a right by clearing one element.
 */
#pragma once
// A recorder session whose facts the test sets: every field is an atomic
// (or guarded), so decoding threads and the display may read it while the
// test changes it.
#include <atomic>
#include <mutex>
#include <string>

#include "util/session.h"

namespace fakes {

class Session : public vidarc::IRecorderSession {
 public:
  Session() {
    // The rights array has no initializer of its own, so this loop gives every row a defined value
    // of true before any reader can ask.
    for (auto& r : rights) r = true;
  }
  bool IsConnected() const override { return connected; }
  bool IsLoggedIn() const override { return loggedIn; }
  bool IsHelloDone() const override { return helloDone; }
  bool IsLiveOn() const override { return liveOn; }
  bool IsRemotePlayOn() const override { return remotePlayOn; }
  bool IsRecordOn() const override { return recordOn; }
  bool IsDbRequestPending() const override { return dbPending; }
  uint16_t LiveDropMask() const override { return dropMask; }
  uint16_t CovertMask() const override { return covertMask; }
  uint16_t HiddenMask() const override { return hiddenMask; }
  uint32_t AudioMask() const override { return audioMask; }
  int AudioChannel() const override { return audioChannel; }
  // The channel argument is ignored: every channel reports the same name, and CameraInfo below
  // does the same.
  std::string CameraName(int) const override {
    std::lock_guard<std::mutex> g(m);
    return cameraName;
  }
  int CameraInfo(int) const override { return cameraInfo; }
  int ModelFamily() const override { return family; }
  uint8_t ProductNumber() const override { return productNumber; }
  int ChannelCount() const override { return channelCount; }
  // A row outside 0 to kRightRows - 1 answers false without touching the array, so HasRight(-1)
  // and HasRight(kRightRows) are both false.
  bool HasRight(int row) const override { return row >= 0 && row < vidarc::kRightRows && rights[row]; }
  int PlayMode() const override { return playMode; }
  int PlaySpeed() const override { return playSpeed; }
  uint32_t PlayTime() const override { return playTime; }

  // The write takes the same mutex as CameraName, so a reader on another thread never sees a
  // partly assigned string.
  void SetCameraName(const std::string& n) {
    std::lock_guard<std::mutex> g(m);
    cameraName = n;
  }

  // The defaults describe a connected, logged-in session that has finished its hello, with live
  // view, remote play and recording off and no database request pending.
  std::atomic<bool> connected{true}, loggedIn{true}, helloDone{true}, liveOn{false}, remotePlayOn{false},
      recordOn{false}, dbPending{false};
  std::atomic<uint16_t> dropMask{0}, covertMask{0}, hiddenMask{0};
  std::atomic<uint32_t> audioMask{0};
  std::atomic<int> audioChannel{-1}, cameraInfo{1}, family{4}, playMode{0}, playSpeed{0};
  std::atomic<uint32_t> playTime{0};
  std::atomic<uint8_t> productNumber{4};
  std::atomic<int> channelCount{16};
  std::atomic<bool> rights[vidarc::kRightRows];

 private:
  // It is mutable so the const CameraName can lock it.
  mutable std::mutex m;
  std::string cameraName = "REC";
};

}  // namespace fakes
