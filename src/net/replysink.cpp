/*
 * Routes the connection's replies, notices and close requests to the windows that talk to the
 * recorder. CReplySinks keeps one sink pointer per window under a single mutex, and calls each
 * sink while holding it, so an unregistering window waits for any call under way. CReplyQueue
 * stores each reply under its own lock, then wakes its window with a posted message. The window
 * drains the queue with TakeReplies.
 */
#include "net/replysink.h"

#include "util/bytes.h"

namespace vidarc {

std::unique_ptr<RecorderReply> ReasonReply(const NetHeader& h, int reason) {
  auto reply = std::make_unique<RecorderReply>();
  reply->header = h;
  reply->payload.resize(4);
  // The reason goes big-endian: 5 becomes 00 00 00 05.
  PutBE32(reply->payload.data(), uint32_t(reason));
  return reply;
}

void CReplySinks::SetReplySink(ReplyWindow which, IReplySink* sink) {
  const int i = int(which);
  // A window outside the table registers nothing.
  if (i < 0 || i >= kReplyWindows) return;
  std::lock_guard<std::mutex> g(m_csSinks);
  m_sinks[size_t(i)] = sink;
}

bool CReplySinks::HasReplySink(ReplyWindow which) const {
  const int i = int(which);
  if (i < 0 || i >= kReplyWindows) return false;
  std::lock_guard<std::mutex> g(m_csSinks);
  return m_sinks[size_t(i)] != nullptr;
}

void CReplySinks::CloseWindow(ReplyWindow which) {
  std::lock_guard<std::mutex> g(m_csSinks);
  if (IReplySink* sink = m_sinks[size_t(which)]) sink->PostClose();
}

bool CReplySinks::PostReply(ReplyWindow which, std::unique_ptr<RecorderReply> reply) {
  const int i = int(which);
  if (i < 0 || i >= kReplyWindows) return false;
  std::lock_guard<std::mutex> g(m_csSinks);
  IReplySink* sink = m_sinks[size_t(i)];
  if (!sink) return false;
  sink->PostReply(std::move(reply));
  return true;
}

bool CReplySinks::NotifyWindow(ReplyWindow which, UINT msg, WPARAM wParam) {
  std::lock_guard<std::mutex> g(m_csSinks);
  IReplySink* sink = m_sinks[size_t(which)];
  if (sink) sink->PostNotice(msg, wParam);
  // True only when a sink was registered and got the notice.
  return sink != nullptr;
}

void CReplyQueue::PostReply(std::unique_ptr<RecorderReply> reply) {
  // A null reply is dropped and wakes nothing.
  if (!reply) return;
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_replies.push_back(std::move(reply));
  }
  // Posted after the lock is released. One reply may drain several wakes' worth, so a later wake
  // can find the queue empty.
  PostMessage(m_window, WM_RECORDER_REPLY);
}

void CReplyQueue::PostClose() { PostMessage(m_window, WM_CLOSE); }

void CReplyQueue::PostNotice(UINT msg, WPARAM wParam) { PostMessage(m_window, msg, wParam); }

// Moves every waiting reply out under the lock, oldest first; an empty vector when none waits.
std::vector<std::unique_ptr<RecorderReply>> CReplyQueue::TakeReplies() {
  std::vector<std::unique_ptr<RecorderReply>> out;
  std::lock_guard<std::mutex> g(m_lock);
  while (!m_replies.empty()) {
    out.push_back(std::move(m_replies.front()));
    m_replies.pop_front();
  }
  return out;
}

}  // namespace vidarc
