#include "setup/frame/setupexchange.h"

#include <utility>

namespace vidarc {

CSetupExchange::CSetupExchange(IRecorderWindowOwner* owner, HWND frame, ConfigRecord record)
    : m_record(std::move(record)), m_replies(frame), m_registration(owner, ReplyWindow::kRemoteSetup, &m_replies) {}

// Both records wipe their bytes as they go.
CSetupExchange::~CSetupExchange() = default;

void CSetupExchange::EndExchange(bool ok) {
  if (ok)
    m_toSend = std::move(m_record);
  else
    m_record.Wipe();
}

}  // namespace vidarc
