#pragma once
// What the connection needs of the window that owns it: what only the owner
// can answer or do. The main window implements it; tests use the shared
// null owner.
//
// The connection never touches a widget: from its threads it only posts
// messages to NetOwnerWindow() (WM_STATUS_BOX, WM_SET_BUTTON_LOOK,
// WM_PLAIN_MESSAGE_BOX, WM_LIVE_VIEW) and calls the methods marked "any
// thread".
#include <cstdint>
#include <memory>

#include "media/livesinks.h"
#include "net/ptzrequests.h"
#include "net/ptzpadapi.h"
#include "platform/messages.h"
#include "resources/controlids.h"

namespace vidarc {

class IVideoDisplay;

// wParam of WM_PLAIN_MESSAGE_BOX posted by the connection.
constexpr WPARAM kPlainBoxModelRefused = 1;
// The text of a plain message box posted by the connection (null when the
// number is not the connection's).
const char* NetPlainBoxText(WPARAM which);

// Local event log records written by the connection: group 2, with the user
// ID in the 32-byte text and the recorder address in the 128-byte text.
constexpr unsigned kLogRecordSize = 184;
constexpr unsigned kLogGroupConnection = 2;
constexpr unsigned kLogLogin = 1;
constexpr unsigned kLogLogout = 2;
constexpr unsigned kLogConnectionFailed = 4;

// How a download ended, as the connection saw it.
enum class TransferEnd {
  kDone,            // TRANS_ON_DONE
  kRecorderFailed,  // TRANS_ON_FAIL
  kConnectionLost,  // the connection went (or was closed) first
  kStopped,         // Stop, or the program stopped it
  kNoData,          // no usable data came for the download watch's time
};

// The download writer: takes each whole TRANS_DATA message as a record and
// writes the file set on its own thread.
class IDownloadWriter {
 public:
  virtual ~IDownloadWriter() = default;
  // Entries the writer saw queued before its last take; the receive thread
  // paces itself by it.
  virtual size_t SeenQueueCount() const = 0;
  // False when the writer has ended (the record is freed).
  virtual bool Append(std::unique_ptr<uint8_t[]> record, size_t size) = 0;
  // Lets the queue drain (bounded), closes the set and ends the thread;
  // `why` is how the download ended.
  virtual void Stop(TransferEnd why) = 0;
};

class INetOwner {
 public:
  virtual ~INetOwner() = default;

  // Where the connection posts its reports (any thread).
  virtual HWND NetOwnerWindow() const = 0;

  // Appends a record to the local event log (any thread). text32 and
  // text128 are zero-padded buffers of 32 and 128 bytes, or null.
  virtual void WriteLocalLog(unsigned recordSize, unsigned group, unsigned event, unsigned reserved,
                             const char* text32, const char* text128) = 0;

  // Whether the local player runs; no live request goes out then (any thread).
  virtual bool HasLocalPlayer() const = 0;

  // Any thread: a rights notice took rights away. The password prompt
  // closes.
  virtual void ClosePasswordPrompt() = 0;

  // User-interface thread, during the teardown.
  virtual HWND PasswordPromptWindow() const = 0;
  virtual void LeaveFullScreen() = 0;

  // ---- Live video ----
  // Where the decoding threads hand their pictures; null: no decoding thread
  // is made and frames are only counted (any thread).
  virtual IVideoDisplay* LiveDisplay() = 0;
  // The display window's shown channels (any thread).
  virtual uint16_t ShownChannelMask() const = 0;
  // The display window's side of live video. The connection calls these from
  // its receive thread or the user-interface thread; the owner applies them
  // on its user-interface thread.
  //   LiveStarting: no channel available, pane order reset, live view mode,
  //     layout and page counts chosen by the recorder's channel count.
  //   LiveChannels: the channels the recorder sends (no pane order reset).
  //   LiveEnded: no channel available, pane order reset, view mode 0, the
  //     sixteen-pane layout.
  //   ApplySavedLayout: the saved screen layout, which may ask the recorder
  //     for other channels.
  //   HiddenChannelsChanged: the hidden channels changed (repaint); with
  //     resetAvailable also no channel available and the pane order reset.
  virtual void LiveStarting(int channelNum) = 0;
  virtual void LiveChannels(uint16_t mask) = 0;
  virtual void LiveEnded() = 0;
  virtual void ApplySavedLayout() = 0;
  virtual void HiddenChannelsChanged(bool resetAvailable) = 0;
  //   AudioMaskChanged: the channels with sound in the last audio block
  //     changed; the owner hands the mask to CLiveReceiver::OnAudioMask on
  //     its user-interface thread, which owns the audio channel's choice.
  virtual void AudioMaskChanged(uint16_t mask) = 0;

  // ---- PTZ pads (user-interface thread) ----
  // The display window's current page: which positions are on it and the
  // channel shown at each (the connection fills in the rest).
  virtual PtzChannelInput PtzPage() const = 0;
  // Makes a pad, places it at its first place and shows it; its handle, or
  // kNoWindow when none could be made. The panel is made in `mode`.
  virtual HWND MakePtzPad(PtzPad pad, int mode) = 0;

  // ---- Remote playback (the connection's receive or user-interface thread) ----
  //   PlaybackStarting: the display window is in remote-playback mode when
  //     this returns (so the decoding threads made next see it); the rest is
  //     posted: no channel available, pane order reset, layout by the
  //     recorder's channel count, the playback buttons, the clock and the
  //     remote playback sub-toolbar.
  //   PlaybackEnded: no channel available, pane order reset, view mode 0,
  //     the sixteen-pane layout, the playback buttons disabled (but the
  //     recording switch), the sub-toolbar gone.
  // The channels the recorder plays back come with LiveChannels.
  virtual void PlaybackStarting(int channelNum) = 0;
  virtual void PlaybackEnded() = 0;
  //   PlaybackCommandDone: a playback command (pause, step, speed) has gone
  //     out; the display window paints again (posted).
  virtual void PlaybackCommandDone() = 0;

  // ---- Sound ----
  virtual bool HasSoundDevice() const = 0;
  // A new live (or playback) audio thread; null when there is none to make.
  virtual std::unique_ptr<ILiveAudioSink> MakeAudioThread(bool live) = 0;
};

}  // namespace vidarc
