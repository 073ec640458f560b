/*
 * Answers each reader's question by forwarding to the part that owns the fact, keeping no state of
 * its own. CommandState is the one method that gathers facts from several parts into a single
 * CommandFacts snapshot for the toolbar's rights gate.
 */
#include "net/sessionview.h"

#include "net/configexchange.h"
#include "net/livereceiver.h"
#include "net/loginexchange.h"
#include "net/panestreams.h"
#include "net/recorderclock.h"
#include "net/recorderrights.h"
#include "net/recordingstate.h"
#include "net/remoteplay.h"
#include "net/replysink.h"
#include "net/sessionfacts.h"
#include "net/transfer.h"

namespace vidarc {

bool CSessionView::IsLoggedIn() const { return m_src.login.IsLoggedIn(); }
bool CSessionView::IsHelloDone() const { return m_src.login.IsHelloDone(); }
bool CSessionView::IsLiveOn() const { return m_src.live.IsLiveOn(); }
bool CSessionView::IsRemotePlayOn() const { return m_src.play.Progress().IsOn(); }
bool CSessionView::IsRecordOn() const { return m_src.recording.IsRecordOn(); }
bool CSessionView::IsDbRequestPending() const { return m_src.config.IsDbRequestPending(); }
uint16_t CSessionView::LiveDropMask() const { return m_src.live.LiveDropMask(); }
uint16_t CSessionView::CovertMask() const { return m_src.rights.CovertMask(); }
uint16_t CSessionView::HiddenMask() const { return m_src.rights.HiddenMask(); }
uint32_t CSessionView::AudioMask() const { return m_src.streams.Audio().AudioMask(); }
int CSessionView::AudioChannel() const { return m_src.streams.Audio().AudioChannel(); }
std::string CSessionView::CameraName(int channel) const { return m_src.facts.CameraName(channel); }
int CSessionView::CameraInfo(int channel) const { return m_src.clock.CameraInfo(channel); }
int CSessionView::ModelFamily() const { return m_src.facts.ModelFamily(); }
uint8_t CSessionView::ProductNumber() const { return m_src.facts.ProductNumber(); }
int CSessionView::ChannelCount() const { return m_src.facts.ChannelCount(); }
bool CSessionView::HasRight(int row) const { return m_src.rights.HasRight(row); }
int CSessionView::PlayMode() const { return m_src.play.Progress().PlayMode(); }
// The speed readers see is the play step the remote playback reports.
int CSessionView::PlaySpeed() const { return m_src.play.Progress().PlayStep(); }
uint32_t CSessionView::PlayTime() const { return m_src.play.Progress().PlayTime(); }

CommandFacts CSessionView::CommandState() const {
  // The flags set before the lock are read one at a time from their parts, so they are not taken
  // at one instant with each other.
  CommandFacts f;
  f.loggedIn = m_src.login.IsLoggedIn();
  f.liveOn = IsLiveOn();
  f.transferOn = m_src.transfer.IsTransferOn();
  f.dbRequestPending = m_src.config.IsDbRequestPending();
  f.relayState = m_src.config.RelayState();
  f.searchWindowOpen = m_src.sinks.HasReplySink(ReplyWindow::kRemoteSearch);
  f.firmwareWindowOpen = m_src.sinks.HasReplySink(ReplyWindow::kFirmware);
  // The facts lock is held until the method returns. The hello's version and account and the
  // rights filled by FillRightsLocked therefore come from one state, since the rights notices
  // write their tables under this same lock.
  std::lock_guard<std::mutex> g(m_src.facts.Lock());
  const HelloInfo& hello = m_src.facts.HelloLocked();
  f.productMajor = hello.product_major_ver;
  f.productMinor = hello.product_minor_ver;
  f.account = hello.account;
  m_src.rights.FillRightsLocked(f);
  return f;
}

}  // namespace vidarc
