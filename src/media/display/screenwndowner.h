#pragma once
// What the display window asks of the main window, the connection and the
// local player. The main window implements it (and forwards to its
// connection and player); every default answers "not there", so that the
// display window works alone, in tests, before those pieces are connected.
//
// Called on the user-interface thread, except CameraName, which decoding
// threads reach through CScreenCore::DrawChannelName (it must be safe to call
// from any thread).
#include <QImage>
#include <QString>
#include <cstdint>
#include <string>

namespace vidarc {

class IScreenOwner {
 public:
  virtual ~IScreenOwner() = default;

  // --- the connection (all false / 0 without one) ---
  virtual bool HasConnection() const { return false; }
  virtual bool IsLiveOn() const { return false; }
  // Remote playback on a connection whose hello has been accepted.
  virtual bool IsRemotePlayOn() const { return false; }
  virtual bool IsHelloDone() const { return false; }
  virtual uint16_t LiveDropMask() const { return 0; }
  // The recorder's camera byte of a channel (1: the camera is there).
  virtual int CameraInfo(int /*channel*/) const { return 0; }
  // PTZ: the panel is open and live video is on.
  virtual bool IsPtzPanelLive() const { return false; }
  virtual int PtzChannel() const { return -1; }
  virtual int PtzState() const { return 0; }
  // Makes a channel the PTZ camera and tells the recorder.
  virtual void SetPtzChannel(int /*channel*/) {}
  // Remote playback speed step (0 while paused); false without a connection.
  virtual bool GetPlayStep(int* /*step*/) const { return false; }

  // --- the local player ---
  virtual bool HasLocalPlayer() const { return false; }
  virtual bool IsLocalPlayerPaused() const { return false; }
  virtual bool GetLocalPlayerSpeed(int* /*speed*/) const { return false; }

  // --- the main window ---
  virtual bool HasSoundDevice() const { return false; }
  // The operator's own name for a camera (empty when none), as bytes.
  virtual std::string CameraName(int /*channel*/) const { return {}; }
  // Lights the channel's button and the one-pane split button.
  virtual void ShowSingleChannelButtons(int /*channel*/) {}
  // The draw mode changed: stop and start the decoding threads so that the
  // decoders' output follows the mode.
  virtual void RestartDecoding() {}

  // --- resources (mark bitmaps and texts by id); by default the resource
  // pack (user-interface thread only) ---
  virtual QImage ResourceBitmap(int id) const;
  virtual QString ResourceText(int id) const;
};

}  // namespace vidarc
