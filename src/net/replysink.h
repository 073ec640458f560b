#pragma once
// How the connection reaches the windows that talk to the recorder (remote
// search and its prompt, remote setup, firmware upgrade, the clock, the PTZ
// panel and pads): each such window registers a reply sink with the
// connection while it is open. The connection posts whole replies to it,
// never a buffer it goes on filling, and asks it to close.
//
// Threads: the connection calls a sink from its receive thread (replies) or
// the user-interface thread (closing), always under the sink lock of its
// CReplySinks, so a window that unregisters its sink (SetReplySink with
// null) knows that no call is under way any more. A sink only keeps what it
// gets and posts to its window; it never blocks.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "net/protocol.h"
#include "platform/messages.h"

namespace vidarc {

// The windows a connection posts to.
enum class ReplyWindow : int {
  kRemoteSearch = 0,
  kRemoteSearchPrompt,  // the remote search window's modal prompt
  kRemoteSetup,
  kFirmware,
  kClock,
  kPtzPanel,
  kPtzPad,
  kDomePad,
};
constexpr int kReplyWindows = 8;

// One whole reply of the recorder: its header (host order) and payload.
struct RecorderReply {
  NetHeader header;
  std::vector<uint8_t> payload;
};

// A reply that carries only the recorder's reason for it (4 bytes, big
// endian): how refusals and bare answers reach the window waiting on them.
std::unique_ptr<RecorderReply> ReasonReply(const NetHeader& h, int reason);

class IReplySink {
 public:
  virtual ~IReplySink() = default;
  // A whole reply for this window.
  virtual void PostReply(std::unique_ptr<RecorderReply> reply) = 0;
  // The connection asks the window to close (its teardown, a withdrawn
  // right, a reset of the recorder's setup).
  virtual void PostClose() = 0;
  // A notice for the window that is no reply: WM_RIGHT_TABS after a rights
  // change, wParam the tabs it keeps; WM_FW_ANSWER_OVERDUE, wParam the
  // firmware request's stage whose answer did not come in time;
  // WM_FW_CONNECTION_ENDED, wParam how the firmware request stood when the
  // connection ended.
  virtual void PostNotice(UINT msg, WPARAM wParam) = 0;
};

// The sinks of a connection's windows, one place per window. It owns the
// registrations and their lock; the connection and its capabilities reach
// the windows only through it.
//
// Threads: any thread; every call holds m_csSinks for as long as it uses a
// sink.
class CReplySinks {
 public:
  CReplySinks() = default;
  CReplySinks(const CReplySinks&) = delete;
  CReplySinks& operator=(const CReplySinks&) = delete;

  // Registers (or, with null, unregisters) the sink of a window; the
  // connection posts that window's replies to it and asks it to close.
  void SetReplySink(ReplyWindow which, IReplySink* sink);
  bool HasReplySink(ReplyWindow which) const;
  // Hands a whole reply to a registered window; false when it is not open.
  bool PostReply(ReplyWindow which, std::unique_ptr<RecorderReply> reply);
  // Asks a registered window to close.
  void CloseWindow(ReplyWindow which);
  // Posts a notice to a registered window; false (nothing posted) when it
  // is not open.
  bool NotifyWindow(ReplyWindow which, UINT msg, WPARAM wParam);

 private:
  mutable std::mutex m_csSinks;
  std::array<IReplySink*, kReplyWindows> m_sinks{};
};

// The usual sink: keeps the replies in order and wakes its window with
// WM_RECORDER_REPLY; the window takes them on its user-interface thread. A
// close request posts WM_CLOSE to the window.
class CReplyQueue : public IReplySink {
 public:
  explicit CReplyQueue(HWND window) : m_window(window) {}
  void PostReply(std::unique_ptr<RecorderReply> reply) override;
  void PostClose() override;
  void PostNotice(UINT msg, WPARAM wParam) override;
  // The replies waiting, oldest first (user-interface thread).
  std::vector<std::unique_ptr<RecorderReply>> TakeReplies();

 private:
  HWND m_window;
  std::mutex m_lock;
  std::deque<std::unique_ptr<RecorderReply>> m_replies;
};

}  // namespace vidarc
