#include "net/firmwarerequest.h"

#include <algorithm>
#include <memory>

#include "net/noticerules.h"
#include "platform/trace.h"
#include "ui/statusbox.h"
#include "util/bytes.h"

namespace vidarc {

FwAnswerAction FirmwareAnswerRule(const FwRequestState& s, uint16_t command) {
  FwAnswerAction a;
  auto take = [&a](FwStage next, int boxKind = 0, int boxCode = 0) {
    a.taken = true;
    a.next = next;
    a.boxKind = boxKind;
    a.boxCode = boxCode;
  };
  const bool imageOut = s.stage == FwStage::kImage || s.stage == FwStage::kWriting || s.stage == FwStage::kAbandoned;
  switch (command) {
    case FW_UPDATE_ACK:
      if (s.stage != FwStage::kAccept) break;
      if (!s.withdrawn) {
        take(FwStage::kImage);
        break;
      }
      // A request given up before its acceptance gets no image, and the
      // recorder would wait for one without end.
      take(FwStage::kAbandoned, kStatusFirmwareResult, kFirmwareLateAcceptance);
      a.endConnection = true;
      break;
    case FW_UPDATE_NACK:
      if (s.stage == FwStage::kAccept) take(FwStage::kNone);
      break;
    case FW_DATA_RX_DONE:
      if (s.stage == FwStage::kImage) take(FwStage::kWriting);
      break;
    case FW_DATA_RX_FAIL:
      if (imageOut) take(FwStage::kNone, kStatusFirmwareResult, 4);
      break;
    case FW_UPDATE_FAIL:
      if (imageOut) take(FwStage::kNone, kStatusFirmwareResult, 3);
      break;
    case FW_UPDATE_DONE:
      // Only an image that went out whole can have been written.
      if (s.stage == FwStage::kWriting || (s.stage == FwStage::kImage && s.sentWhole))
        take(FwStage::kNone, kStatusFirmwareResult, 5);
      break;
    default:
      break;
  }
  return a;
}

FwExpiryAction FirmwareExpiryRule(const FwRequestState& s) {
  FwExpiryAction a;
  a.next = s.stage;
  switch (s.stage) {
    case FwStage::kAccept:
      // A request given up before its acceptance: no dialog waits for it,
      // but no other part can go until the recorder answers it or the
      // connection ends, and the operator is told so, dialog or not.
      if (s.withdrawn) {
        a.boxKind = kStatusFirmwareResult;
        a.boxCode = kFirmwareCancelledUnanswered;
      } else {
        a.toDialog = true;
      }
      break;
    case FwStage::kImage:
      // The recorder never said it has the whole image: it is given up.
      a.next = FwStage::kAbandoned;
      a.toDialog = true;
      break;
    case FwStage::kWriting:
      // The recorder may still be writing: worth a box with no dialog.
      a.toDialog = true;
      a.boxKind = kStatusFirmwareWriteWait;
      a.boxCode = std::min((s.waitMs + 999) / 1000, 0xFFFF);
      break;
    default:
      break;
  }
  return a;
}

bool FirmwareRequestHeld(const FwRequestState& s) {
  return (s.stage == FwStage::kAccept && s.withdrawn) || s.stage == FwStage::kAbandoned;
}

void CFirmwareRequest::Register(CCommandTable& table) {
  table.Register({FW_UPDATE_ACK, FW_UPDATE_NACK, FW_DATA_RX_DONE, FW_DATA_RX_FAIL, FW_UPDATE_DONE, FW_UPDATE_FAIL},
                 [this](const NetHeader& h) { return RecvFn_FirmwareReply(h); });
}

void CFirmwareRequest::AwaitLocked(int limitMs, Clock::time_point now) {
  m_state.overdue = false;
  m_state.waitMs = limitMs;
  m_bWaiting = limitMs > 0;
  m_deadline = now + std::chrono::milliseconds(limitMs);
}

bool CFirmwareRequest::Send(int type, const std::array<uint8_t, kFwRequestSize>& body) {
  {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_state.stage != FwStage::kNone) return false;
    // Waiting before the send, so that the answer can never come first.
    m_state = FwRequestState{};
    m_state.stage = FwStage::kAccept;
    m_state.type = type;
    m_state.version = GetBE32(body.data() + 4);
    AwaitLocked(m_limits.acceptMs);
  }
  if (m_link.Send(FW_UPDATE_REQ, body.data(), body.size())) return true;
  std::lock_guard<std::mutex> g(m_lock);
  if (m_state.stage == FwStage::kAccept && m_state.type == type) {
    m_state = FwRequestState{};
    m_bWaiting = false;
  }
  return false;
}

void CFirmwareRequest::ImageSent() {
  std::lock_guard<std::mutex> g(m_lock);
  if (m_state.stage != FwStage::kImage || m_state.sentWhole) return;
  m_state.sentWhole = true;
  AwaitLocked(m_limits.imageMs);
}

void CFirmwareRequest::Withdraw() {
  std::lock_guard<std::mutex> g(m_lock);
  switch (m_state.stage) {
    case FwStage::kAccept:
      // Nobody waits for the acceptance any more; a late one starts nothing.
      // Its wait runs on: the request holds every other part back until
      // the recorder answers it, and the operator is told when it did not.
      m_state.withdrawn = true;
      break;
    case FwStage::kImage:
      m_state.stage = FwStage::kAbandoned;
      m_bWaiting = false;
      break;
    default:
      break;  // an image being written is the recorder's until it says
  }
}

FwRequestState CFirmwareRequest::State() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_state;
}

FwPartResult CFirmwareRequest::Result(int type) const {
  std::lock_guard<std::mutex> g(m_lock);
  if (type < 0 || size_t(type) >= m_results.size()) return {};
  return m_results[size_t(type)];
}

void CFirmwareRequest::SetAnswerLimits(const AnswerLimits& limits) {
  std::lock_guard<std::mutex> g(m_lock);
  m_limits = limits;
}

CFirmwareRequest::AnswerLimits CFirmwareRequest::Limits() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_limits;
}

void CFirmwareRequest::SetWriteWaitSeconds(int seconds) {
  std::lock_guard<std::mutex> g(m_lock);
  m_limits.writeMs = std::max(1, seconds) * 1000;
}

void CFirmwareRequest::ExpireWait(Clock::time_point now) {
  FwStage stage;
  FwExpiryAction a;
  {
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_bWaiting || now < m_deadline) return;
    m_bWaiting = false;
    m_state.overdue = true;
    stage = m_state.stage;
    a = FirmwareExpiryRule(m_state);
    m_state.stage = a.next;
  }
  Trace("firmware: no answer from the recorder in its time (stage %d)\n", int(stage));
  if (a.toDialog && m_link.Sinks().NotifyWindow(ReplyWindow::kFirmware, WM_FW_ANSWER_OVERDUE, WPARAM(stage))) return;
  if (a.boxKind != 0) m_link.PostStatus(a.boxKind, a.boxCode);
}

bool CFirmwareRequest::RecvFn_FirmwareReply(const NetHeader& h) {
  const uint16_t command = h.Command();
  int reason = 0;
  if (FirmwareReplyHasReason(command)) {
    reason = m_link.ReadReason(h);
    if (reason == kReasonReadFailed) return false;
  } else if (!m_link.DropPayload(h.PayloadSize())) {
    return false;
  }
  FwAnswerAction a;
  {
    std::lock_guard<std::mutex> g(m_lock);
    a = FirmwareAnswerRule(m_state, command);
    if (!a.taken) {
      Trace("firmware: answer %u that no request waits for dropped\n", unsigned(command));
      return true;
    }
    if (a.next == FwStage::kNone) {
      // The recorder's last word on this part, for as long as the
      // connection lasts.
      if (m_state.type >= 0 && size_t(m_state.type) < m_results.size())
        m_results[size_t(m_state.type)] = FwPartResult{command, reason, m_state.version};
      m_state = FwRequestState{};
    } else {
      m_state.stage = a.next;
    }
    // The next wait: the writing once the image is confirmed whole; an
    // accepted image is the dialog's to send, and its confirmation is
    // awaited once it went out whole (ImageSent).
    if (a.next == FwStage::kWriting) {
      AwaitLocked(m_limits.writeMs);
    } else {
      m_bWaiting = false;
      m_state.overdue = false;
    }
  }
  // An acceptance nobody waits for any more starts nothing; any other
  // answer goes to the open dialog.
  if (!a.endConnection && m_link.Sinks().PostReply(ReplyWindow::kFirmware, ReasonReply(h, reason))) return true;
  if (command == FW_UPDATE_ACK && !a.endConnection) {
    // No dialog to send the accepted image: it will not come.
    Withdraw();
    a.boxKind = kStatusFirmwareResult;
    a.boxCode = kFirmwareLateAcceptance;
    a.endConnection = true;
  }
  // The recorder waits for an image that will not come: the connection
  // ends (so that it drops the request), then the box says why.
  if (a.endConnection) {
    Trace("firmware: an acceptance that no dialog sends an image for; the connection ends\n");
    m_link.PostStatus(kStatusConnectionLost, kLostQuiet);
  }
  if (a.boxKind != 0) m_link.PostStatus(a.boxKind, a.boxCode);
  return true;
}

void CFirmwareRequest::ConnectionEnded() {
  FwRequestState s;
  {
    std::lock_guard<std::mutex> g(m_lock);
    s = m_state;
    m_state = FwRequestState{};
    m_bWaiting = false;
  }
  // The recorder that has (or may have) the whole image may be writing it;
  // one given up by the dialog was ended with the connection on purpose.
  FwConnectionEnd end = kFwEndedIdle;
  if (s.stage == FwStage::kWriting || (s.stage == FwStage::kImage && s.sentWhole))
    end = kFwEndedResultUnknown;
  else if (s.stage != FwStage::kNone)
    end = kFwEndedNotSent;
  if (end != kFwEndedIdle) Trace("firmware: the connection ended while a request waited (stage %d)\n", int(s.stage));
  if (m_link.Sinks().NotifyWindow(ReplyWindow::kFirmware, WM_FW_CONNECTION_ENDED, WPARAM(end))) return;
  // No dialog: the operator who closed it while the recorder wrote is told
  // that the answer will not come.
  if (end == kFwEndedResultUnknown) m_link.PostStatus(kStatusFirmwareResult, kFirmwareResultUnknown);
}

}  // namespace vidarc
