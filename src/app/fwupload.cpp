#include "app/fwupload.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "net/firmware.h"
#include "net/netsender.h"
#include "net/protocol.h"
#include "net/recorderwindow.h"

namespace vidarc {

namespace {

// WM_FW_UPLOAD_PROGRESS's wParam: the row above the percentage.
WPARAM FwProgress(int row, int percent) { return (WPARAM(row) << 8) | WPARAM(percent & 0xFF); }

}  // namespace

CFwUpload::~CFwUpload() { Stop(); }

void CFwUpload::Start(IRecorderWindowOwner* owner, HWND dlg, std::string path, int row) {
  m_bAbort = false;
  m_bUploadEnded = false;
  m_bImageOpen = false;
  m_upload = std::thread(&CFwUpload::UploadThread, this, owner, dlg, std::move(path), row);
}

void CFwUpload::UploadThread(IRecorderWindowOwner* owner, HWND me, std::string path, int row) {
  INetSender* sender = owner ? owner->Sender() : nullptr;
  int state = kFwUploadCutShort;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd >= 0 && sender && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
      uint64_t(st.st_size) <= kFwMaxImageSize) {
    const uint64_t size = uint64_t(st.st_size);
    uint64_t remaining = size;
    std::vector<uint8_t> buf(kNetHeaderSize + kFwChunkSize);
    while (remaining > 0 && !m_bAbort) {
      const FwChunk chunk = NextFwChunk(remaining);
      size_t got = 0;
      while (got < chunk.size) {
        const ssize_t k = ::read(fd, buf.data() + kNetHeaderSize + got, chunk.size - got);
        if (k <= 0) break;
        got += size_t(k);
      }
      // A file that shrank would end with a short last message: stop.
      if (got < chunk.size) break;
      NetHeader h = MakeHeader(FW_DATA, uint16_t(got));
      h.SetLastFragment(chunk.last);
      EncodeHeader(h, buf.data());
      // From the first byte the socket may take, the recorder holds part of
      // the image.
      m_bImageOpen = true;
      // Stop gives a send the recorder does not take up at once: the window
      // that waits for this thread is never held by the recorder.
      if (!sender->SendRawUntil(buf.data(), kNetHeaderSize + got, m_bAbort)) break;  // the connection ends by itself
      remaining -= got;
      if (chunk.last) {
        state = kFwUploadComplete;
        PostMessage(me, WM_FW_UPLOAD_PROGRESS, FwProgress(row, 100), kFwUploadComplete);
        break;
      }
      PostMessage(me, WM_FW_UPLOAD_PROGRESS, FwProgress(row, int((size - remaining) * 100 / size)), kFwUploadRunning);
      std::this_thread::yield();
    }
  }
  if (fd >= 0) ::close(fd);
  // Cut short by itself (not by Stop, which reports its own end).
  if (state != kFwUploadComplete && !m_bAbort) PostMessage(me, WM_FW_UPLOAD_PROGRESS, FwProgress(row, 0), kFwUploadCutShort);
  m_bAbort = true;
  m_bUploadEnded = true;
}

void CFwUpload::Stop() {
  m_bAbort = true;
  if (m_upload.joinable()) m_upload.join();
}

}  // namespace vidarc
