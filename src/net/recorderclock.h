#pragma once
// The recorder's clock notices and camera presence as a connection receives
// them: the recorder's time (DVR_TIME_ACK, posted to the DST page that
// asked), its DST table (DST_INFO, first word kept in host order) and which
// cameras are there (CAM_INFO_CHANGE).
//
// Threads: the receive thread runs the handlers; any thread reads the
// table and the presence (copied out under m_csClock); the DST page is set
// on the user-interface thread.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "util/session.h"
#include "net/commandtable.h"
#include "net/netlink.h"
#include "net/netowner.h"
#include "net/clockrecords.h"

namespace vidarc {

class CRecorderClock {
 public:
  CRecorderClock(INetLink& link, const IRecorderSession& session, INetOwner* owner);
  CRecorderClock(const CRecorderClock&) = delete;
  CRecorderClock& operator=(const CRecorderClock&) = delete;

  void Register(CCommandTable& table);

  // DST entry `index` of the recorder's table (invalid when out of range).
  DstRule DstEntry(int index) const;
  // The first word of the table, in host order.
  uint32_t DstWord() const;
  // The DST page that the recorder's time goes to (kNoWindow: none).
  void SetDstPage(HWND page) { m_hDstPage = page; }
  // CAM_INFO_CHANGE's byte of the channel (1 for every camera until the
  // recorder reports them; 0 out of range).
  int CameraInfo(int channel) const;

 private:
  bool RecvFn_DvrTimeAck(const NetHeader& h);
  bool RecvFn_DstInfo(const NetHeader& h);
  bool RecvFn_CamInfoChange(const NetHeader& h);

  INetLink& m_link;
  const IRecorderSession& m_session;
  INetOwner* m_owner;
  mutable std::mutex m_csClock;
  uint8_t m_DstInfo[kDstInfoSize] = {};
  uint8_t m_CamInfo[kCamInfoSize];
  std::atomic<HWND> m_hDstPage{kNoWindow};
};

}  // namespace vidarc
