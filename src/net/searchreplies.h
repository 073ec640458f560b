#pragma once
// The remote search capability of a connection: the recorder's month, day,
// event, log, system and status replies and their refusals, collected whole
// for the remote search window, and what the connection keeps for that
// window between its openings (the search store). The receive thread
// collects a reply in its own bounded buffer and hands the whole reply to
// the window's sink; it never writes the window.
#include <cstddef>
#include <cstdint>

#include "net/collector.h"
#include "net/commandtable.h"
#include "net/netlink.h"
#include "net/searchstore.h"

namespace vidarc {

// The eight replies collected whole for the remote search window.
bool IsSearchReply(uint16_t command);

class CSearchReplies {
 public:
  explicit CSearchReplies(INetLink& link) : m_link(link) {}
  CSearchReplies(const CSearchReplies&) = delete;
  CSearchReplies& operator=(const CSearchReplies&) = delete;

  void Register(CCommandTable& table);

  // What the connection keeps for the window (any thread).
  CSearchStore& Store() { return m_search; }
  const CSearchStore& Store() const { return m_search; }

 private:
  // Receive handlers: each reads its whole payload and returns false only
  // when a read failed.
  bool RecvFn_SearchReply(const NetHeader& h);
  bool RecvFn_SearchRefusal(const NetHeader& h);

  INetLink& m_link;
  // The reply being collected (receive thread only).
  static constexpr size_t kSearchReplyCapacity = 2400000;
  CCollector m_searchCollector{kSearchReplyCapacity};
  uint16_t m_nSearchCollecting = 0;
  CSearchStore m_search;
};

}  // namespace vidarc
