#pragma once
// The recorder's notices about the account and its cameras: the
// configuration notice (camera names, covert cameras, the older recorders'
// password), the two rights notices (the account's rights, slot and
// password), the live-view and preset rights, and the alarm notice. It owns
// the rights tables, the account names, the covert and hidden masks, and
// registers those commands.
//
// The rights notices carry every account's password. Only what is read is
// kept: the rights bytes, the names and the account's slot; the logged-in
// account's own password goes to the session facts (the password prompt
// compares with it), and every other byte of a notice is wiped once the
// notice has been applied. The configuration notice's copy of the
// password is wiped the same way.
//
// Threads: the receive thread runs the handlers; any thread reads. The
// tables sit under the session facts' lock (CSessionFacts::Lock), which
// they share with the hello record the rules read, so that a reader never
// sees half a notice.
#include <array>
#include <atomic>
#include <cstdint>

#include "net/commandtable.h"
#include "net/netlink.h"
#include "net/netowner.h"
#include "net/rights.h"
#include "net/sessionfacts.h"
#include "util/session.h"

namespace vidarc {

class CLiveReceiver;
class CPtzControl;
class CSearchStore;
class CTransfer;

constexpr int kRightSlots = 56;
constexpr size_t kDbChangeSize = 596;
constexpr size_t kLiveRightsSize = 928;
constexpr size_t kPresetRightsSize = 58;

class CRecorderRights {
 public:
  // What the rights notices stop or close besides their own state.
  struct Parts {
    const IRecorderSession& session;
    CTransfer& transfer;
    CPtzControl& ptz;
    CLiveReceiver& live;
    CSearchStore& search;
  };
  CRecorderRights(INetLink& link, CSessionFacts& facts, INetOwner* owner, const Parts& parts);
  CRecorderRights(const CRecorderRights&) = delete;
  CRecorderRights& operator=(const CRecorderRights&) = delete;

  void Register(CCommandTable& table);

  // ---- Readers (any thread) ----
  bool HasRight(int row) const;
  // The account's preset right (Set and Dome of the keypad).
  bool HasPresetRight() const;
  std::array<uint8_t, kPresetRightsSize> PresetRights() const;
  int UserSlot() const { return m_nUserSlot.load(); }
  uint16_t CovertMask() const { return m_wCovertMask.load(); }
  uint16_t HiddenMask() const { return m_wHiddenMask.load(); }
  // The rights rows of the account's slot, under the facts' lock.
  void FillRightsLocked(CommandFacts& f) const;
  // The teardown: the configuration notice goes from memory (under the
  // facts' lock).
  void WipeLocked();

 private:
  bool RecvFn_DbChange(const NetHeader& h);
  bool RecvFn_RightChange(const NetHeader& h);
  bool RecvFn_RightChange2(const NetHeader& h);
  bool RecvFn_NetLiveChChange(const NetHeader& h);
  bool RecvFn_AlarmNotice(const NetHeader& h);
  bool RecvFn_PresetRights(const NetHeader& h);

  // The rights notices after their own layout was read: the account's slot
  // among `names` (slot numbers from firstSlot; `usable` says which may log
  // in), its password, and the covert channels it may not see. False when
  // the account is gone: the connection ends.
  bool ApplyRights(const char (*names)[32], const char (*passwords)[32], const bool* usable, int count,
                   int firstSlot, uint16_t* lastCovert, bool olderRules);
  // The hidden channels from the covert flags, the rights and the live rights
  // (under the facts' lock).
  uint16_t HiddenChannelsLocked(bool maySeeCovert) const;
  bool MaySeeCovertLocked() const;

  INetLink& m_link;
  CSessionFacts& m_facts;
  INetOwner* m_owner;
  Parts m_parts;

  // Under m_facts.Lock().
  uint8_t m_byRights[kRightRows][kRightSlots];  // every byte 1 until the recorder sends its own
  char m_szAccountName[27][32] = {};
  uint8_t m_DbChange[kDbChangeSize] = {};
  uint8_t m_byLiveRights[kLiveRightsSize];     // every byte 1 until the recorder sends its own
  uint8_t m_PresetRights[kPresetRightsSize];   // every byte 1 until the recorder sends its own
  bool m_bStoredHidden[16] = {};
  uint16_t m_wCovertSeen = 0;   // the covert flags at the last RIGHT_CHANGE
  uint16_t m_wCovertSeen2 = 0;  // and at the last RIGHT_CHANGE2
  std::atomic<int> m_nUserSlot{0};
  std::atomic<uint16_t> m_wCovertMask{0};
  std::atomic<uint16_t> m_wHiddenMask{0};
};

}  // namespace vidarc
