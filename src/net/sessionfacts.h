#pragma once
// The session's facts: the login as the operator gave it, the recorder's
// hello record and what follows from it (model family, newer firmware,
// view-channel support, flag 6), the camera names and the two system
// blocks. It registers the system blocks' commands.
//
// Threads: the login is written on the user-interface thread before the
// connect thread starts (the password also by the rights notices). The
// receive thread writes the rest. Everything sits under one lock, which the
// rights notices share for their own tables (Lock() and the ...Locked
// members), so that a reader never sees half a notice; any thread reads
// through getters that copy out.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "net/commandtable.h"
#include "net/helloinfo.h"
#include "net/netlink.h"
#include "net/protocol.h"
#include "net/statusinfo.h"
#include "util/session.h"

namespace vidarc {

// The second system-information block (SYS_ETC_INFO_EX) as the recorder
// sent it; the System pages build their list positions from it
// (setup/system/systemblocks.h).
struct EtcInfo {
  bool valid = false;  // a block of the right size came
  uint8_t block[kSysEtcInfoExSize] = {};
};

class CSessionFacts {
 public:
  explicit CSessionFacts(INetLink& link) : m_link(link) {}
  CSessionFacts(const CSessionFacts&) = delete;
  CSessionFacts& operator=(const CSessionFacts&) = delete;

  void Register(CCommandTable& table);

  // Copies the login in, each cut to its field (address 127, ID and password
  // 15, description 259 characters). Before the connect.
  void SetLogin(const char* address, uint16_t port, const char* userId, const char* password,
                const char* description);
  // Written before the connect thread starts; read as they are.
  const char* Address() const { return m_szAddress; }
  uint16_t Port() const { return m_nPort; }
  const char* UserId() const { return m_szUserID; }
  // The password of the hello record (connect thread, before any notice).
  const char* PasswordForHello() const { return m_szPassword; }
  // Whether a typed password is the account's stored one (exact).
  bool PasswordMatches(const std::string& typed) const;

  // ---- The hello (receive thread) ----
  // Takes the hello answer (a record of the wrong size leaves the old one)
  // and returns the record as it now stands.
  HelloInfo TakeHello(const uint8_t* payload, size_t size);
  // A channel count the client cannot show is taken as 16.
  void SetChannelCount(int n);
  // The flags that follow from the accepted record.
  void TakeFeatures(const HelloInfo& hello);

  // ---- Readers (any thread) ----
  HelloInfo Hello() const;
  int ChannelCount() const;
  std::string CameraName(int channel) const;
  uint8_t ProductNumber() const;
  int ModelFamily() const { return m_nModelFamily.load(); }
  bool IsNewerFirmware() const { return m_bNewerFirmware.load(); }
  bool IsViewChSupported() const { return m_bViewChSupported.load(); }
  int HelloFlag6() const { return m_nHelloFlag6.load(); }
  // The recorder's blocks read by the setup pages.
  std::array<uint8_t, kSysEtcInfoSize> SysEtcInfo() const;
  EtcInfo SysEtcInfoEx() const;
  // The login's address, port and site description with the hello record,
  // for the search window's system panel.
  SystemInfoSource SystemInfo() const;

  // ---- Under Lock(), for the rights notices ----
  std::mutex& Lock() const { return m_csFacts; }
  const HelloInfo& HelloLocked() const { return m_hello; }
  // The account's password as the recorder keeps it (its first 8 bytes).
  void SetPasswordLocked(const void* eight);
  void SetCameraNameLocked(int channel, const uint8_t* name32);
  // The teardown: the password goes from memory.
  void WipePasswordLocked();

 private:
  friend struct CScreenNetTestAccess;

  bool RecvFn_SysEtcInfo(const NetHeader& h);
  bool RecvFn_SysEtcInfoEx(const NetHeader& h);

  INetLink& m_link;

  // The login (written before the connect thread starts; the password also
  // by the rights notices, under m_csFacts).
  char m_szAddress[128] = {};
  uint16_t m_nPort = 0;
  char m_szUserID[16] = {};
  char m_szPassword[16] = {};
  char m_szDescription[260] = {};

  // The recorder's records, under m_csFacts.
  mutable std::mutex m_csFacts;
  HelloInfo m_hello;
  char m_szCameraName[16][32] = {};
  uint8_t m_SysEtcInfo[kSysEtcInfoSize] = {};
  EtcInfo m_etcInfo;

  std::atomic<bool> m_bNewerFirmware{false};
  std::atomic<bool> m_bViewChSupported{false};
  std::atomic<int> m_nHelloFlag6{0};
  std::atomic<int> m_nModelFamily{kFamilyUnknown};
};

}  // namespace vidarc
