#pragma once
// What the remote search window and its panels read of the main window and
// the connection: the links the window is opened with, the facts read
// through them (the recorder's version and channels, the operator's date
// order, whether a local recording plays, the remote playback's origin) and
// the channels the search is for, which go back to the connection when the
// window ends, for the next search. Each link may be null: the window then
// works without a recorder, starts no download, shows no still. The window
// (CRemoteSearchDlg) owns one.
//
// Threads: user-interface thread only.
#include <cstdint>

#include "net/playstate.h"

namespace vidarc {

class IRecorderWindowOwner;
class ISearchConnection;
class ISearchConnections;
class IDownloadHost;
class IChannelStills;

// The connection's sender, session, facts and reply sink (owner), the
// search windows' connection, the download panels' host and the motion
// view's channel stills.
struct SearchLinks {
  IRecorderWindowOwner* owner = nullptr;
  ISearchConnections* searches = nullptr;
  IDownloadHost* downloads = nullptr;
  IChannelStills* stills = nullptr;
};

class CSearchRecorder {
 public:
  // The channels searched start as the running playback's, else all.
  explicit CSearchRecorder(const SearchLinks& links);
  CSearchRecorder(const CSearchRecorder&) = delete;
  CSearchRecorder& operator=(const CSearchRecorder&) = delete;

  const SearchLinks& Links() const { return m_links; }
  // The search windows' connection; null without a recorder.
  ISearchConnection* Connection() const;
  // Where the running remote playback came from (none without a recorder).
  RemotePlayState PlayState() const;
  void ClearPlayState();
  // The recorder's channels (16 without a recorder or a count in range).
  int ChannelCount() const;
  int DateFormat() const;
  // At least 1.1.
  bool Newer() const;
  // Above 1.1: the recorder keeps an archive log.
  bool NewerRecorder() const;
  // A local recording plays: the Play buttons look disabled.
  bool LocalPlayerRuns() const;

  // ---- The channels searched ----
  uint32_t ChannelMask() const { return m_nChannelMask; }
  void SetChannelMask(uint32_t mask) { m_nChannelMask = mask; }
  // The running playback's channels, else all of them.
  void SearchPlaybackChannels();
  void SearchAllChannels();
  // The window ends: the mask goes back to the connection.
  void HandBackChannelMask();

 private:
  const SearchLinks m_links;
  uint32_t m_nChannelMask = 0;
};

}  // namespace vidarc
