#pragma once
// What the play buttons and the playback clock of remote playback
// (mainremoteplay.h) ask of local playback (mainlocalplay.h). Local
// playback is handed remote playback in turn, so remote playback knows it
// only through this and the two do not include each other.
//
// User-interface thread only.

namespace vidarc {

class CLocalPlayThread;
class CLocalPlayHost;

class ILocalPlayControl {
 public:
  virtual ~ILocalPlayControl() = default;
  // The running local player; null while none runs.
  virtual CLocalPlayThread* LocalPlayer() const = 0;
  // Its host (the decoding threads and the play time); null while none runs.
  virtual CLocalPlayHost* LocalPlayHost() const = 0;
  // A player command and the looks it gives the controls.
  virtual void LocalPlayControl(int code) = 0;
  virtual void StopLocalPlay(bool keepSubBar) = 0;
  virtual void ClearPlayList() = 0;
};

}  // namespace vidarc
