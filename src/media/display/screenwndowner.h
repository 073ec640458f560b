#pragma once
// What the display window asks of its owner (the main window): the recorder
// session, and what only the owner knows: its sound device, the operator's
// camera names, its local player and PTZ panel, its buttons, its resources.
// Every method is the owner's to answer; tests use the shared fakes.
//
// Called on the user-interface thread only.
#include <QImage>
#include <QString>
#include <cstdint>
#include <string>

#include "media/session.h"

namespace vidarc {

class IScreenOwner {
 public:
  virtual ~IScreenOwner() = default;

  // The recorder session (NoSession() while there is no connection).
  virtual const IRecorderSession& Session() const = 0;

  virtual bool HasSoundDevice() const = 0;
  // The operator's own name for a camera (empty when none), as bytes.
  virtual std::string CameraName(int channel) const = 0;

  // The local player: whether it runs, is paused, and its speed code.
  virtual bool HasLocalPlayer() const = 0;
  virtual bool IsLocalPlayerPaused() const = 0;
  virtual bool GetLocalPlayerSpeed(int* speed) const = 0;

  // PTZ: the panel is open during live video; the PTZ camera and the
  // panel's state (0 none, 1 no PTZ there, 2 PTZ there).
  virtual bool IsPtzPanelLive() const = 0;
  virtual int PtzChannel() const = 0;
  virtual int PtzState() const = 0;
  // Makes a channel the PTZ camera and tells the recorder.
  virtual void SetPtzChannel(int channel) = 0;

  // Lights the channel's button and the one-pane split button.
  virtual void ShowSingleChannelButtons(int channel) = 0;
  // The draw mode changed: the decoding threads start again, so that the
  // decoders' output follows the mode.
  virtual void RestartDecoding() = 0;

  // Mark bitmaps and texts by id.
  virtual QImage ResourceBitmap(int id) const = 0;
  virtual QString ResourceText(int id) const = 0;
};

}  // namespace vidarc
