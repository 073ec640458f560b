#pragma once
// What the search windows ask of the connection (ISearchConnection): the
// store that outlives them, the channels they chose last, whether a
// download runs, and the Play requests of the search panels and the go-to.
// It owns no state of its own: the store, the remote player and the
// download are the connection's.
//
// Threads: the user-interface thread.
#include <cstdint>

#include "net/remoteplay.h"
#include "net/requests.h"
#include "net/searchstore.h"
#include "net/transfer.h"

namespace vidarc {

class CSearchLink final : public ISearchConnection {
 public:
  CSearchLink(CSearchStore& store, CRemotePlayer& play, const CTransfer& transfer)
      : m_store(store), m_play(play), m_transfer(transfer) {}
  CSearchLink(const CSearchLink&) = delete;
  CSearchLink& operator=(const CSearchLink&) = delete;

  CSearchStore& Store() override { return m_store; }
  void SetSearchChannelMask(uint32_t mask) override { m_play.Request().SetSearchChannelMask(mask); }
  bool IsTransferOn() const override { return m_transfer.IsTransferOn(); }
  bool StartSearchPlay(const SearchPlayStart& start) override;

  // Asks the recorder to play back `channels` (bit n = channel n + 1) from
  // `from` (recorder time), every record type, open end (the go-to form).
  // False when nothing was sent (a local player runs, or a playback runs).
  bool StartRemotePlay(uint32_t channels, uint32_t from);
  // The same for any Play: the request, its body and the play state it
  // leaves, as the search panels plan them (net/requests.h).
  bool StartRemotePlay(const PlayRequestPlan& plan);

 private:
  CSearchStore& m_store;
  CRemotePlayer& m_play;
  const CTransfer& m_transfer;
};

}  // namespace vidarc
