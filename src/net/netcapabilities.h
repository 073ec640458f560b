#pragma once
// The capabilities of one connection, and the order they are made in. Each
// is a class of its own that owns its state, its senders and its handlers;
// the connection lends every one of them its link (INetLink: sending under
// its send lock, the payload of the message being handled, its reports),
// and Register has each enter its own commands in the connection's table.
//
// The order matters, because the parts hold references to one another and
// are destroyed in reverse: the session's facts come first, since most of
// the others read them; then the login, and the session as its readers see
// it, which answers from the parts after it but reads none of them before
// the connection is made; then the capabilities that stand alone; then what
// live video and remote playback share (the decoding threads, the sound
// and the rules between the two), made before both and destroyed after
// both; then live video and the remote player, which the shared part is
// told of once both are made; last the search windows' link and the rights
// notices, which reach into the others.
//
// Threads: each part states its own contract in its header; the holder adds
// none. It is made and destroyed with the connection, while none of the
// connection's threads runs.
#include "net/commandtable.h"
#include "net/configexchange.h"
#include "net/firmwarerequest.h"
#include "net/hellowatch.h"
#include "net/keepalive.h"
#include "net/livereceiver.h"
#include "net/loginexchange.h"
#include "net/netlink.h"
#include "net/netowner.h"
#include "net/panestreams.h"
#include "net/ptzcontrol.h"
#include "net/recorderclock.h"
#include "net/recorderrights.h"
#include "net/recordingstate.h"
#include "net/remoteplay.h"
#include "net/replysink.h"
#include "net/searchlink.h"
#include "net/searchreplies.h"
#include "net/sessionfacts.h"
#include "net/sessionview.h"
#include "net/transfer.h"
#include "net/twowayaudio.h"

namespace vidarc {

class CNetCapabilities {
 public:
  // What of the connection itself the parts use besides its link.
  struct Connection {
    CHelloWatch& hello;
    CKeepAlive& keepAlive;
    CReplySinks& sinks;
  };
  CNetCapabilities(INetLink& link, INetOwner* owner, const Connection& connection)
      : m_link(link), m_owner(owner), m_connection(connection) {
    m_streams.Attach(m_live, m_play);
  }
  CNetCapabilities(const CNetCapabilities&) = delete;
  CNetCapabilities& operator=(const CNetCapabilities&) = delete;

  // Every part enters its commands in the table.
  void Register(CCommandTable& table);

 private:
  INetLink& m_link;
  INetOwner* m_owner;
  const Connection m_connection;

 public:
  // The login and the recorder's records, under the facts' one lock.
  CSessionFacts m_facts{m_link};
  // The hello's answer and the goodbye, the login flags and the audio bit.
  CLoginExchange m_login{m_link, m_owner, {m_connection.hello, m_connection.keepAlive, m_facts, m_rights, m_live}};
  // The session as its readers see it; it answers from the parts below,
  // which it reads only once the connection is made.
  CSessionView m_session{
      {m_login, m_facts, m_rights, m_live, m_play, m_streams, m_recording, m_config, m_clock, m_transfer,
       m_connection.sinks}};

  // The firmware request that waits for the recorder, for as long as the
  // connection lasts.
  CFirmwareRequest m_firmware{m_link};
  CConfigExchange m_config{m_link, m_owner};
  CSearchReplies m_searchReplies{m_link};
  CTransfer m_transfer{m_link};
  CRecordingState m_recording{m_link};
  CTwoWayAudio m_audio{m_link, m_owner};
  CRecorderClock m_clock{m_link, m_session, m_owner};
  CPtzControl m_ptz{m_link, m_session, m_owner};
  // The decoding threads and the sound that live video and remote playback
  // feed, and the rules that pass the panes between them; it outlives both.
  CPaneStreams m_streams{m_link, m_session, m_owner, m_facts};
  // The live half.
  CLiveReceiver m_live{m_link, m_session, m_owner, {m_streams, m_ptz}};
  // Remote playback.
  CRemotePlayer m_play{m_link, m_session, m_owner, {m_streams, m_searchReplies.Store(), m_facts}};
  CSearchLink m_searchLink{m_searchReplies.Store(), m_play, m_transfer};
  // The notices about the account and its cameras; it stops and closes what
  // the account may no longer do.
  CRecorderRights m_rights{m_link, m_facts, m_owner, {m_session, m_transfer, m_ptz, m_live, m_searchReplies.Store()}};
};

}  // namespace vidarc
