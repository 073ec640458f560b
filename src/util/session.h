#pragma once
// The facts about the recorder that the display window, the decoding
// threads, the status box and the toolbar read, in one interface. The
// connection's session view implements it; NoSession() stands for the time
// without a connection, so that a reader never tests for a null pointer.
//
// Threads: every getter may be called from any thread. The connection keeps
// each fact in an atomic or copies it out under its own lock, so a reader
// never holds a reference into the connection's state.
#include <cstdint>
#include <string>

namespace vidarc {

// The rows of an account's rights (one byte per account slot, 1 granted).
enum RightRow : int {
  kRightRecord = 0,
  kRightSetup = 1,  // also the firmware upgrade and the relay
  kRightSearch = 2,
  kRightBackup = 3,
  kRightPtz = 4,
  kRightCovert = 5,  // seeing covert cameras
  kRightUsable = 6,  // rows 6 and 8 both set: the account may log in at all
  kRightReboot = 7,
  kRightUsable2 = 8,
};
constexpr int kRightRows = 9;

class IRecorderSession {
 public:
  virtual ~IRecorderSession() = default;

  // A connection exists (it may still be connecting or logging in).
  virtual bool IsConnected() const = 0;
  // The recorder accepted the login.
  virtual bool IsLoggedIn() const = 0;
  // The recorder's hello answer has been taken and accepted.
  virtual bool IsHelloDone() const = 0;
  virtual bool IsLiveOn() const = 0;
  virtual bool IsRemotePlayOn() const = 0;
  virtual bool IsRecordOn() const = 0;
  // A configuration exchange (setup, firmware) is under way.
  virtual bool IsDbRequestPending() const = 0;

  // Channels the recorder reported lost at its last live channel report
  // (each with a decoding thread), and its covert cameras.
  virtual uint16_t LiveDropMask() const = 0;
  virtual uint16_t CovertMask() const = 0;
  // Channels shown hidden: covert cameras the account may not see, and
  // channels it may not watch live.
  virtual uint16_t HiddenMask() const = 0;

  // The channels with sound in the last audio block (0 while the recorder's
  // sound is off), and the channel whose sound plays (-1 none).
  virtual uint32_t AudioMask() const = 0;
  virtual int AudioChannel() const = 0;

  // The recorder's name of a camera (empty when it gave none) and its camera
  // byte (1: the camera is there).
  virtual std::string CameraName(int channel) const = 0;
  virtual int CameraInfo(int channel) const = 0;
  // ModelFamily of net/helloinfo.h (0 until the hello answer).
  virtual int ModelFamily() const = 0;
  // The hello answer's product number (0 before the answer) and camera
  // count (4, 8 or 16; 16 for any other count).
  virtual uint8_t ProductNumber() const = 0;
  virtual int ChannelCount() const = 0;
  // Row `row` of the logged-in account's rights.
  virtual bool HasRight(int row) const = 0;

  // Remote playback: the last playback command (LocalPlayCode values), the
  // speed code the pane marks show (0 paused, 1 normal, 2-6 fast forward,
  // -1 to -6 backward, 10 and 11 slow) and the playback clock's time.
  virtual int PlayMode() const = 0;
  virtual int PlaySpeed() const = 0;
  virtual uint32_t PlayTime() const = 0;
};

// The session while there is no connection: nothing on, nothing granted.
const IRecorderSession& NoSession();

// Whether a live frame of `channel` is dropped before it is decoded: live
// video runs and the recorder reported the channel lost, or the channel is a
// covert camera the account may not see.
inline bool IsLiveFrameDropped(const IRecorderSession& s, int channel) {
  if (channel < 0 || channel > 15 || !s.IsLiveOn()) return false;
  const uint16_t bit = uint16_t(1u << channel);
  return (s.LiveDropMask() & bit) || ((s.CovertMask() & bit) && !s.HasRight(kRightCovert));
}

}  // namespace vidarc
