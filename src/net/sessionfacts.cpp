/*
 * Holds the login and the recorder's records for one session. The login is copied in before the
 * connect. The hello record arrives through TakeHello and its flags through TakeFeatures; the two
 * system blocks arrive through handlers registered on the command table. Records sit under
 * m_csFacts and getters copy them out under it, while the feature flags are atomics read without
 * it; the ...Locked members expect the caller to hold Lock().
 */
#include "net/sessionfacts.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "net/noticerules.h"
#include "platform/trace.h"
#include "util/bytes.h"
#include "util/text.h"

namespace vidarc {

void CSessionFacts::Register(CCommandTable& table) {
  table.Register(SYS_ETC_INFO, [this](const NetHeader& h) { return RecvFn_SysEtcInfo(h); });
  table.Register(SYS_ETC_INFO_EX, [this](const NetHeader& h) { return RecvFn_SysEtcInfoEx(h); });
}

void CSessionFacts::SetLogin(const char* address, uint16_t port, const char* userId, const char* password,
                             const char* description) {
  CopyToField(m_szAddress, sizeof(m_szAddress), address ? address : "");
  m_nPort = port;
  CopyToField(m_szUserID, sizeof(m_szUserID), userId ? userId : "");
  CopyToField(m_szPassword, sizeof(m_szPassword), password ? password : "");
  CopyToField(m_szDescription, sizeof(m_szDescription), description ? description : "");
}

bool CSessionFacts::PasswordMatches(const std::string& typed) const {
  std::lock_guard<std::mutex> g(m_csFacts);
  // Compared where it is: no copy of the password is made.
  return typed == std::string_view(m_szPassword, strnlen(m_szPassword, sizeof m_szPassword));
}

HelloInfo CSessionFacts::TakeHello(const uint8_t* payload, size_t size) {
  std::lock_guard<std::mutex> g(m_csFacts);
  // Only a record of exactly kHelloInfoSize is parsed; any other size keeps the previous record
  // and model family and returns those.
  if (size == kHelloInfoSize) {
    ParseHelloInfo(payload, m_hello);
    m_nModelFamily = ModelFamilyOf(m_hello.product_number);
  } else {
    Trace("connection: hello answer of %zu bytes\n", size);
  }
  return m_hello;
}

void CSessionFacts::SetChannelCount(int n) {
  std::lock_guard<std::mutex> g(m_csFacts);
  m_hello.channel_num = n;
}

void CSessionFacts::TakeFeatures(const HelloInfo& hello) {
  // Firmware counts as newer above version 1.1: 1.2 and 2.0 give true, 1.1 and 0.9 give false.
  m_bNewerFirmware = hello.product_major_ver > 1 || (hello.product_major_ver == 1 && hello.product_minor_ver > 1);
  m_bViewChSupported = (hello.features >> 3) & 1;
  m_nHelloFlag6 = (hello.features >> 6) & 1;
}

SystemInfoSource CSessionFacts::SystemInfo() const {
  return MakeSystemInfoSource(m_szAddress, sizeof m_szAddress, m_nPort, m_szDescription, sizeof m_szDescription,
                              Hello());
}

uint8_t CSessionFacts::ProductNumber() const {
  std::lock_guard<std::mutex> g(m_csFacts);
  return m_hello.product_number;
}

HelloInfo CSessionFacts::Hello() const {
  std::lock_guard<std::mutex> g(m_csFacts);
  return m_hello;
}

int CSessionFacts::ChannelCount() const {
  std::lock_guard<std::mutex> g(m_csFacts);
  const int n = m_hello.channel_num;
  // A count of 0, a negative one or one above 16 reads as 16; 8 stays 8.
  return n <= 0 || n > 16 ? 16 : n;
}

std::string CSessionFacts::CameraName(int channel) const {
  if (channel < 0 || channel > 15) return {};
  std::lock_guard<std::mutex> g(m_csFacts);
  return FieldToBytes(m_szCameraName[channel], 32);
}

std::array<uint8_t, kSysEtcInfoSize> CSessionFacts::SysEtcInfo() const {
  std::array<uint8_t, kSysEtcInfoSize> r;
  std::lock_guard<std::mutex> g(m_csFacts);
  std::memcpy(r.data(), m_SysEtcInfo, r.size());
  return r;
}

EtcInfo CSessionFacts::SysEtcInfoEx() const {
  std::lock_guard<std::mutex> g(m_csFacts);
  return m_etcInfo;
}

void CSessionFacts::SetPasswordLocked(const void* eight) {
  // The field is zeroed first, so the 8 copied bytes are followed by zeros up to 16.
  std::memset(m_szPassword, 0, sizeof m_szPassword);
  std::memcpy(m_szPassword, eight, 8);
}

void CSessionFacts::SetCameraNameLocked(int channel, const uint8_t* name32) {
  // The caller holds Lock() and passes a channel from 0 to 15; the bounds are not checked here.
  std::memcpy(m_szCameraName[channel], name32, 32);
}

void CSessionFacts::WipePasswordLocked() { SecureWipe(m_szPassword, sizeof(m_szPassword)); }

bool CSessionFacts::RecvFn_SysEtcInfo(const NetHeader& h) {
  // The payload is read whole before the lock is taken, so the lock is never held across a network
  // read; an empty payload skips the read.
  std::vector<uint8_t> p(h.PayloadSize());
  if (!p.empty() && !m_link.ReadPayload(p.data(), p.size())) return false;
  std::lock_guard<std::mutex> g(m_csFacts);
  TakeBlock(m_SysEtcInfo, sizeof m_SysEtcInfo, p);
  return true;
}

bool CSessionFacts::RecvFn_SysEtcInfoEx(const NetHeader& h) {
  std::vector<uint8_t> p(h.PayloadSize());
  if (!p.empty() && !m_link.ReadPayload(p.data(), p.size())) return false;
  std::lock_guard<std::mutex> g(m_csFacts);
  TakeBlock(m_etcInfo.block, sizeof m_etcInfo.block, p);
  // valid is set only when the payload had exactly kSysEtcInfoExSize bytes; the block is taken
  // either way.
  m_etcInfo.valid = p.size() == kSysEtcInfoExSize;
  return true;
}

}  // namespace vidarc
