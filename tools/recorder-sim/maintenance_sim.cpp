// The recorder's side of recording control, the relay and the maintenance
// commands: REC_ON_REQ / REC_OFF_REQ switch recording (or are refused),
// SET_DB_UPDATABLE takes a relay block of the right size and reports the new
// relay state, DB_INIT_REQ returns the record to the one it started with (or
// is refused) and REBOOT_REQ is acknowledged, and a test mail
// (SEND_TEST_MAIL_REQ, kept with every message received) is answered as the
// profile says. The test mail carries the mail account's credentials: the
// recorder keeps it only among the received messages and prints nothing of it.
#include <vector>

#include "config_sim.h"
#include "recorder_sim.h"
#include "util/bytes.h"

namespace vidarc::sim {

bool CRecorderSim::Recording() {
  const int r = m_recording.load();
  return r < 0 ? m_profile.recording : r != 0;
}

bool CRecorderSim::SendRelayBlock() {
  std::vector<uint8_t> p(8176, 0);
  const int r = m_relayState.load();
  p[0] = r < 0 ? m_profile.relayState : uint8_t(r);
  return SendMessage(DB_UPDATABLE, p);
}

void CRecorderSim::AttachMaintenance() {
  auto record = [](bool on) {
    return [on](CRecorderSim& s, const Message&) {
      if (s.m_profile.recordRefusal != 0) {
        s.SendReason(on ? REC_ON_NACK : REC_OFF_NACK, s.m_profile.recordRefusal);
        return;
      }
      s.m_recording = on ? 1 : 0;
      // 51 / 52: switched; the client reads the state from the value.
      s.SendReason(on ? REC_ON_ACK : REC_OFF_ACK, on ? 51 : 52);
    };
  };
  SetHandler(REC_ON_REQ, record(true));
  SetHandler(REC_OFF_REQ, record(false));
  SetHandler(SET_DB_UPDATABLE, [](CRecorderSim& s, const Message& m) {
    if (s.m_profile.relayRefusal != 0) {
      s.SendReason(SET_DB_UPDATABLE_NACK, s.m_profile.relayRefusal);
      return;
    }
    if (m.payload.size() != 8176) {
      s.SendReason(SET_DB_UPDATABLE_NACK, 1);
      return;
    }
    s.m_relayState = m.payload[0];
    s.SendMessage(SET_DB_UPDATABLE_ACK);
    s.SendRelayBlock();
  });
  SetHandler(SEND_TEST_MAIL_REQ, [](CRecorderSim& s, const Message& m) {
    constexpr size_t kTestMailSize = 516;
    const int reason = m.payload.size() != kTestMailSize ? 1 : s.m_profile.testMailRefusal;
    if (reason != 0) {
      s.SendReason(SEND_TEST_MAIL_NACK, reason);
      return;
    }
    s.SendMessage(SEND_TEST_MAIL_ACK);
  });
  SetHandler(DB_INIT_REQ, [](CRecorderSim& s, const Message&) {
    if (s.m_profile.dbInitRefusal != 0) {
      s.SendReason(DB_INIT_NACK, s.m_profile.dbInitRefusal);
      return;
    }
    // The recorder returns to the configuration it started with.
    s.config().SetRecord(s.m_profile.record);
    s.SendMessage(DB_INIT_ACK);
  });
  SetHandler(REBOOT_REQ, [](CRecorderSim& s, const Message&) { s.SendMessage(REBOOT_ACK); });
}

}  // namespace vidarc::sim
