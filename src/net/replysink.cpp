#include "net/replysink.h"

#include "util/bytes.h"

namespace vidarc {

std::unique_ptr<RecorderReply> ReasonReply(const NetHeader& h, int reason) {
  auto reply = std::make_unique<RecorderReply>();
  reply->header = h;
  reply->payload.resize(4);
  PutBE32(reply->payload.data(), uint32_t(reason));
  return reply;
}

void CReplyQueue::PostReply(std::unique_ptr<RecorderReply> reply) {
  if (!reply) return;
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_replies.push_back(std::move(reply));
  }
  PostMessage(m_window, WM_RECORDER_REPLY);
}

void CReplyQueue::PostClose() { PostMessage(m_window, WM_CLOSE); }

void CReplyQueue::PostNotice(UINT msg, WPARAM wParam) { PostMessage(m_window, msg, wParam); }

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
