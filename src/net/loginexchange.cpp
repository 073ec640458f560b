/*
 * Answers the recorder's login replies: the hello's answer fills the session's facts and, for an
 * accepted model, sets the login flags, asks for live video and starts the keep-alive, while the
 * goodbye ends the session with its reason. All flags are atomics; m_bSessionOpen decides whether
 * Logout, called in the teardown, still writes the logout record, so each session gets at most one
 * ending record in the local log.
 */
#include "net/loginexchange.h"

#include <cstring>
#include <vector>

#include "net/helloinfo.h"
#include "net/hellowatch.h"
#include "net/keepalive.h"
#include "net/livereceiver.h"
#include "net/recorderrights.h"
#include "net/sessionfacts.h"
#include "platform/trace.h"
#include "ui/statusbox.h"

namespace vidarc {

CLoginExchange::CLoginExchange(INetLink& link, INetOwner* owner, const Parts& parts)
    : m_link(link),
      m_owner(owner),
      m_hello(parts.hello),
      m_keepAlive(parts.keepAlive),
      m_facts(parts.facts),
      m_rights(parts.rights),
      m_live(parts.live) {}

void CLoginExchange::Register(CCommandTable& table) {
  table.Register(HELLO48_ACK, [this](const NetHeader& h) { return RecvFn_Hello48Ack(h); });
  table.Register(BYE48, [this](const NetHeader& h) { return RecvFn_Bye48(h); });
}

void CLoginExchange::WriteLog(unsigned event) {
  // The user ID is copied as 16 bytes into the zeroed 32-byte text, so the rest stays zero
  // padding.
  char id[32] = {};
  char address[128] = {};
  std::memcpy(id, m_facts.UserId(), 16);
  std::memcpy(address, m_facts.Address(), 128);
  m_owner->WriteLocalLog(kLogRecordSize, kLogGroupConnection, event, 0, id, address);
}

void CLoginExchange::ApplyAudioBit(const NetHeader& h) {
  const bool on = h.AudioBit();
  // An unchanged bit returns early, so the live receiver hears only changes.
  if (on == m_bAudioOn.load()) return;
  m_live.OnAudioBit(on);
  // The button look is posted only when this exchange is what changed the flag.
  if (on != m_bAudioOn.exchange(on)) m_link.PostButtonLook(IDC_BTN_AUDIO, on ? ButtonLook::kLit : ButtonLook::kNormal);
}

void CLoginExchange::ReceiveEnded() {
  m_bAudioOn = false;
  m_link.PostButtonLook(IDC_BTN_AUDIO, ButtonLook::kNormal);
}

bool CLoginExchange::RecvFn_Hello48Ack(const NetHeader& h) {
  size_t size = h.PayloadSize();
  std::vector<uint8_t> payload(size);
  // A zero-size payload reads nothing, and TakeHello then gets a size of 0.
  if (size && !m_link.ReadPayload(payload.data(), size)) return false;
  m_hello.Answered();
  // The recorder took the login: whichever way the session ends now, the
  // teardown writes its logout record.
  m_bSessionOpen = true;
  HelloInfo hello = m_facts.TakeHello(payload.data(), size);
  Trace("connection: protocol %u.%u, front %u\n", hello.protocol_major_ver, hello.protocol_minor_ver,
        hello.front_ver);
  // A refused model returns true, since the read succeeded, but leaves the login flags unset; the
  // session stays open, so the teardown still writes its logout record.
  if (!IsAcceptedFamily(m_facts.ModelFamily())) {
    PostMessage(m_owner->NetOwnerWindow(), WM_PLAIN_MESSAGE_BOX, kPlainBoxModelRefused, 0);
    m_link.PostStatus(kStatusConnectionLost, kLostReported);
    return true;
  }
  // Any other channel count, for example 6, is treated as 16 in both the hello and the facts.
  if (hello.channel_num != 4 && hello.channel_num != 8 && hello.channel_num != 16) {
    hello.channel_num = 16;
    m_facts.SetChannelCount(16);
  }
  m_facts.TakeFeatures(hello);
  // Logged in only once the record is complete, so that no reader sees a
  // half-filled record.
  m_bLoggedIn = true;
  m_link.PostButtonLook(IDC_BTN_LIVE, ButtonLook::kNormal);
  // While the local player runs, no live request goes out.
  if (!m_owner->HasLocalPlayer()) m_live.SendLiveRequest();
  WriteLog(kLogLogin);
  m_keepAlive.StartKeepAlive();
  m_bHelloDone = true;
  return true;
}

bool CLoginExchange::RecvFn_Bye48(const NetHeader& h) {
  // Cleared before the reason is read, so even a failed read leaves the session logged out.
  m_bLoggedIn = false;
  int reason = m_link.ReadReason(h);
  if (reason == kReasonReadFailed) return false;
  m_hello.Answered();
  Trace("connection: goodbye, reason %d\n", reason);
  StatusReport st;
  if (RefusalStatus(BYE48, reason, st)) m_link.PostStatus(st.kind, st.code);
  // The goodbye's own record ends the session.
  m_bSessionOpen = false;
  WriteLog(kLogConnectionFailed);
  return true;
}

void CLoginExchange::Logout() {
  m_bLoggedIn = false;
  // The exchange lets only the first Logout of an open session write the logout record.
  if (m_bSessionOpen.exchange(false)) WriteLog(kLogLogout);
  WipePassword();
}

void CLoginExchange::WipePassword() {
  // The password and the rights are wiped together under the facts' one lock.
  std::lock_guard<std::mutex> g(m_facts.Lock());
  m_facts.WipePasswordLocked();
  m_rights.WipeLocked();
}

}  // namespace vidarc
