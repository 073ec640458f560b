#pragma once
// The connection's session as its readers see it (IRecorderSession): the
// display window, the decoding threads, the status box, the toolbar and
// the capabilities that read one another's state; and what the rights gate
// of the toolbar's commands reads (CommandState). It owns nothing: each
// answer comes from the part that owns the fact (the session's facts, the
// rights, live video, remote playback, the sound those two share,
// recording, the configuration exchange, the clock notices, the download, the windows' sinks) or from
// the login (CLoginExchange).
//
// Threads: every getter may be called from any thread; the parts keep their
// facts in atomics or copy them out under their own locks; the connection
// that owns them outlives this view.
#include <atomic>
#include <cstdint>
#include <string>

#include "net/rights.h"
#include "util/session.h"

namespace vidarc {

class CSessionFacts;
class CLoginExchange;
class CRecorderRights;
class CLiveReceiver;
class CRemotePlayer;
class CPaneStreams;
class CRecordingState;
class CConfigExchange;
class CRecorderClock;
class CTransfer;
class CReplySinks;

class CSessionView : public IRecorderSession {
 public:
  // The connection's flags and parts; none is read before the connection
  // is made.
  struct Sources {
    const CLoginExchange& login;
    const CSessionFacts& facts;
    const CRecorderRights& rights;
    const CLiveReceiver& live;
    const CRemotePlayer& play;
    const CPaneStreams& streams;
    const CRecordingState& recording;
    const CConfigExchange& config;
    const CRecorderClock& clock;
    const CTransfer& transfer;
    const CReplySinks& sinks;
  };
  explicit CSessionView(const Sources& sources) : m_src(sources) {}
  CSessionView(const CSessionView&) = delete;
  CSessionView& operator=(const CSessionView&) = delete;

  bool IsConnected() const override { return true; }
  bool IsLoggedIn() const override;
  bool IsHelloDone() const override;
  bool IsLiveOn() const override;
  bool IsRemotePlayOn() const override;
  bool IsRecordOn() const override;
  bool IsDbRequestPending() const override;
  uint16_t LiveDropMask() const override;
  uint16_t CovertMask() const override;
  uint16_t HiddenMask() const override;
  uint32_t AudioMask() const override;
  int AudioChannel() const override;
  std::string CameraName(int channel) const override;
  // CAM_INFO_CHANGE's byte of the channel (1 for every camera until the
  // recorder reports them).
  int CameraInfo(int channel) const override;
  int ModelFamily() const override;
  uint8_t ProductNumber() const override;
  int ChannelCount() const override;
  bool HasRight(int row) const override;
  int PlayMode() const override;
  int PlaySpeed() const override;
  uint32_t PlayTime() const override;

  // What the rights gate of the toolbar's commands reads (rights.h).
  CommandFacts CommandState() const;

 private:
  Sources m_src;
};

}  // namespace vidarc
