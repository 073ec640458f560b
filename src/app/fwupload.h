#pragma once
// The transfer of one firmware image to the recorder, free of widgets: the
// upload thread that reads the image and streams it as FW_DATA messages of
// at most 8000 bytes through the connection's locked sender, and whether
// the recorder holds part of an image it has not yet confirmed. (The wait
// for the recorder's answers is the connection's firmware request's.)
//
// An upload that cannot finish (Stop, a short read, a failed send) never
// sends the last-fragment flag: the recorder would take a truncated image.
// Its progress and its end reach the window given to Start as
// WM_FW_UPLOAD_PROGRESS (wParam: row << 8 | percent, lParam: FwUploadState).
//
// Ownership: the firmware dialog owns it and decides what is sent when; it
// holds neither the connection nor the image file between uploads.
//
// Threads: every member is called on the user-interface thread. The upload
// thread only reads the image, sends through INetSender, posts its progress
// and sets the atomic flags; it touches no window. It is joined by Stop and
// by the destructor.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/messages.h"

namespace vidarc {

class IRecorderWindowOwner;

// lParam of WM_FW_UPLOAD_PROGRESS (wParam: row << 8 | percent).
enum FwUploadState : int { kFwUploadRunning = 0, kFwUploadComplete = 1, kFwUploadCutShort = 2 };

// The largest image sent (far beyond any part of the recorder).
constexpr uint64_t kFwMaxImageSize = 128ull << 20;

class CFwUpload {
 public:
  CFwUpload() = default;
  ~CFwUpload();
  CFwUpload(const CFwUpload&) = delete;
  CFwUpload& operator=(const CFwUpload&) = delete;

  // Starts the upload thread for the image at `path` (row `row`); its
  // progress goes to `dlg`. A finished thread must have been joined (Stop).
  void Start(IRecorderWindowOwner* owner, HWND dlg, std::string path, int row);
  // Stops an upload and waits for its thread (any time).
  void Stop();
  // Asks a running upload to stop without waiting for it. A send the
  // recorder does not take gives up at once (the connection then ends).
  void Abort() { m_bAbort = true; }
  bool Uploading() const { return m_upload.joinable() && !m_bUploadEnded; }

  // Some of the current image went into the socket and the recorder has not
  // yet said that it has all of it or failed.
  bool ImageOpen() const { return m_bImageOpen.load(); }
  // The recorder confirmed or gave up the image.
  void CloseImage() { m_bImageOpen = false; }
  // Whether the image was open; it counts as closed afterwards.
  bool TakeImageOpen() { return m_bImageOpen.exchange(false); }

 private:
  void UploadThread(IRecorderWindowOwner* owner, HWND me, std::string path, int row);

  std::thread m_upload;
  std::atomic<bool> m_bAbort{true};
  std::atomic<bool> m_bUploadEnded{true};
  // Set by the upload thread from the first byte the socket may take.
  std::atomic<bool> m_bImageOpen{false};
};

}  // namespace vidarc
