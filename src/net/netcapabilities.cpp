/*
 * Has every capability enter its own commands in the connection's command table, one part after
 * another in the order listed, each through its own Register.
 */
#include "net/netcapabilities.h"

namespace vidarc {

void CNetCapabilities::Register(CCommandTable& table) {
  m_login.Register(table);
  m_live.Register(table);
  m_recording.Register(table);
  m_rights.Register(table);
  m_play.Register(table);
  m_searchReplies.Register(table);
  m_transfer.Register(table);
  m_facts.Register(table);
  m_config.Register(table);
  m_firmware.Register(table);
  m_ptz.Register(table);
  m_audio.Register(table);
  m_clock.Register(table);
}

}  // namespace vidarc
