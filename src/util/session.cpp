/*
 * Supplies the no-connection session: a stateless implementation whose every getter gives the
 * nothing-on answer, returned by reference from one shared instance.
 */
#include "util/session.h"

namespace vidarc {

namespace {

class CNoSession final : public IRecorderSession {
 public:
  bool IsConnected() const override { return false; }
  bool IsLoggedIn() const override { return false; }
  bool IsHelloDone() const override { return false; }
  bool IsLiveOn() const override { return false; }
  bool IsRemotePlayOn() const override { return false; }
  bool IsRecordOn() const override { return false; }
  bool IsDbRequestPending() const override { return false; }
  uint16_t LiveDropMask() const override { return 0; }
  uint16_t CovertMask() const override { return 0; }
  uint16_t HiddenMask() const override { return 0; }
  uint32_t AudioMask() const override { return 0; }
  // -1 is the interface's value for no channel playing sound.
  int AudioChannel() const override { return -1; }
  std::string CameraName(int) const override { return {}; }
  int CameraInfo(int) const override { return 0; }
  int ModelFamily() const override { return 0; }
  uint8_t ProductNumber() const override { return 0; }
  // 16, the count the interface gives for anything but 4 or 8, since there is no hello answer.
  int ChannelCount() const override { return 16; }
  bool HasRight(int) const override { return false; }
  int PlayMode() const override { return 0; }
  int PlaySpeed() const override { return 0; }
  uint32_t PlayTime() const override { return 0; }
};

}  // namespace

const IRecorderSession& NoSession() {
  // A function-local static, built once on the first call as the language requires, and kept to
  // program end, so returned references stay valid.
  static const CNoSession none;
  return none;
}

}  // namespace vidarc
