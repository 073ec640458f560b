/*
 * Answers the search window's questions about the recorder from the links it was opened with, and
 * falls back to fixed defaults when a link or the connection is missing. Connection() needs both
 * owner and searches, and the version and channel queries return early without it. The channel
 * mask is held here. The constructor seeds it from the running playback, or else all channels.
 * Panels may change it, and only HandBackChannelMask sends it to the connection.
 */
#include "search/searchrecorder.h"

#include "net/recorderwindow.h"
#include "net/searchstore.h"
#include "net/sessionfacts.h"

namespace vidarc {

namespace {

// Bit i stands for channel i, so 4 channels give 0xF; 32 or more take the full mask, because
// shifting a 32-bit 1 by 32 is undefined.
uint32_t AllChannels(int count) { return count >= 32 ? 0xFFFFFFFFu : (1u << count) - 1; }

}  // namespace

// The play state at construction decides which channels the first search covers.
CSearchRecorder::CSearchRecorder(const SearchLinks& links) : m_links(links) { SearchPlaybackChannels(); }

ISearchConnection* CSearchRecorder::Connection() const {
  return m_links.owner && m_links.searches ? m_links.searches->SearchConnection() : nullptr;
}

RemotePlayState CSearchRecorder::PlayState() const {
  ISearchConnection* c = Connection();
  return c ? c->Store().PlayState() : RemotePlayState{};
}

void CSearchRecorder::ClearPlayState() {
  if (ISearchConnection* c = Connection()) c->Store().ClearPlayState();
}

int CSearchRecorder::ChannelCount() const {
  // Without a connection the count is 16, even when the owner has facts.
  if (!m_links.owner || !Connection()) return 16;
  const CSessionFacts* facts = m_links.owner->Facts();
  const int n = facts ? facts->ChannelCount() : 16;
  // A count of 0 or less, or above 16, also falls back to 16.
  return n > 0 && n <= 16 ? n : 16;
}

int CSearchRecorder::DateFormat() const { return m_links.owner ? m_links.owner->DateFormat() : 0; }

bool CSearchRecorder::LocalPlayerRuns() const { return m_links.owner && m_links.owner->HasLocalPlayer(); }

bool CSearchRecorder::NewerRecorder() const {
  if (!m_links.owner || !Connection()) return false;
  const CSessionFacts* facts = m_links.owner->Facts();
  return facts && facts->IsNewerFirmware();
}

bool CSearchRecorder::Newer() const {
  if (!m_links.owner || !Connection()) return false;
  const CSessionFacts* facts = m_links.owner->Facts();
  if (!facts) return false;
  const HelloInfo h = facts->Hello();
  // Version 1.0 and below give false; 1.1 and 2.0 give true.
  return h.product_major_ver > 1 || (h.product_major_ver == 1 && h.product_minor_ver > 0);
}

void CSearchRecorder::SearchPlaybackChannels() {
  const RemotePlayState rp = PlayState();
  // Only an active play state narrows the search; otherwise every channel up to ChannelCount is
  // set.
  m_nChannelMask = rp.Active() ? rp.channelMask : AllChannels(ChannelCount());
}

void CSearchRecorder::SearchAllChannels() { m_nChannelMask = AllChannels(ChannelCount()); }

void CSearchRecorder::HandBackChannelMask() {
  if (ISearchConnection* c = Connection()) c->SetSearchChannelMask(m_nChannelMask);
}

}  // namespace vidarc
