#include "setup/frame/setupexchange.h"

#include <algorithm>

namespace vidarc {

CSetupExchange::CSetupExchange(IRecorderWindowOwner* owner, HWND frame, uint8_t* configBuf, size_t length)
    : m_pConfig(configBuf), m_replies(frame), m_registration(owner, ReplyWindow::kRemoteSetup, &m_replies) {
  m_record.Load(configBuf, configBuf ? std::min(length, kConfigRecordMax) : 0);
}

CSetupExchange::~CSetupExchange() {
  m_record.Wipe();
  WipeBytes(m_sendBytes);
}

void CSetupExchange::StoreRecord() {
  m_sendBytes = m_record.Store();
  if (m_pConfig) {
    const size_t n = std::min(m_sendBytes.size(), kConfigRecordMax);
    std::copy_n(m_sendBytes.begin(), n, m_pConfig);
  }
}

void CSetupExchange::EndExchange(bool ok) {
  m_record.Wipe();
  if (!ok) WipeRecordToSend();
}

}  // namespace vidarc
