/*
 * Keeps the logged-in account's rights as the recorder's notices report them, and turns them into
 * the channels the account may not watch and the windows and transfers it must lose. Handlers run
 * on the receive thread. Each reads its full payload first, so a notice of the wrong size is
 * dropped without losing the stream's place. The handlers store the bytes under the session facts'
 * lock and act on windows and owners only after releasing it. RIGHT_CHANGE fills slots 0-5 and
 * RIGHT_CHANGE2 fills slots 6-26. ApplyRights then finds the account's slot by name, takes its
 * password and plans what to close. DB_CHANGE supplies the covert flags and camera names, and
 * NETLIVE_CH_CHANGE the per-channel watch rights. These two feed the hidden-channel mask.
 */
#include "net/recorderrights.h"

#include <cstring>
#include <vector>

#include "net/livereceiver.h"
#include "net/noticerules.h"
#include "net/ptzcontrol.h"
#include "net/searchstore.h"
#include "net/transfer.h"
#include "platform/trace.h"
#include "util/bytes.h"
#include "util/text.h"

namespace vidarc {

namespace {

// These are exact sizes: 584 = 328 + 8 × 32 passwords, and 3650 = 2050 + 50 × 32.
constexpr size_t kRightChangeSize = 584;
constexpr size_t kRightChange2Size = 3650;
// RIGHT_CHANGE: rows of 8 slots, then 8 names and 8 passwords of 32 bytes.
constexpr int kRightChangeSlots = 8;
// A row has 8 slots, but only the first 6 rights bytes are stored from this notice. All 8 names
// are still matched against the login in ApplyRights.
constexpr int kRightChangeCopied = 6;  // slots 0-5 are taken from it
// 72 = 9 rows of 8 bytes; the 8 names then end at 72 + 256 = 328, where the passwords start.
constexpr size_t kRightChangeNames = 72;
constexpr size_t kRightChangePasswords = 328;
// RIGHT_CHANGE2: rows of 50 bytes whose first 21 are slots 6-26, then the
// names and the passwords of those slots.
constexpr int kRightChange2Slots = 21;
constexpr int kRightChange2First = 6;
constexpr size_t kRightChange2Row = 50;
// 450 = 9 rows of 50 bytes. Names and passwords each take 50 × 32 bytes (450 + 1600 = 2050), of
// which only the first 21 entries are read.
constexpr size_t kRightChange2Names = 450;
constexpr size_t kRightChange2Passwords = 2050;
// DB_CHANGE: the account's password (older recorders).
constexpr size_t kDbChangePassword = 532;
// These are the 8 bytes at 532 of a stored DB_CHANGE copy; they are wiped once the facts hold the
// password.
constexpr size_t kDbChangePasswordSize = 8;

// A notice's payload that holds passwords is wiped on every way out of its
// handler, a dropped or half-read one too.
class WipeOnExit {
 public:
  // The guard only holds a reference, so it must be declared after the vector it wipes. Being
  // destroyed first, it then wipes before the vector frees its memory.
  explicit WipeOnExit(std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
  WipeOnExit(const WipeOnExit&) = delete;
  WipeOnExit& operator=(const WipeOnExit&) = delete;
  ~WipeOnExit() { SecureWipe(m_bytes.data(), m_bytes.size()); }

 private:
  std::vector<uint8_t>& m_bytes;
};

}  // namespace

// Rights, live rights and preset rights start as all ones, so until the notices replace them each
// slot counts as holding every right.
CRecorderRights::CRecorderRights(INetLink& link, CSessionFacts& facts, INetOwner* owner, const Parts& parts)
    : m_link(link), m_facts(facts), m_owner(owner), m_parts(parts) {
  std::memset(m_byRights, 1, sizeof(m_byRights));
  std::memset(m_byLiveRights, 1, sizeof(m_byLiveRights));
  std::memset(m_PresetRights, 1, sizeof(m_PresetRights));
}

void CRecorderRights::Register(CCommandTable& table) {
  table.Register(DB_CHANGE, [this](const NetHeader& h) { return RecvFn_DbChange(h); });
  table.Register(RIGHT_CHANGE, [this](const NetHeader& h) { return RecvFn_RightChange(h); });
  table.Register(RIGHT_CHANGE2, [this](const NetHeader& h) { return RecvFn_RightChange2(h); });
  table.Register(NETLIVE_CH_CHANGE, [this](const NetHeader& h) { return RecvFn_NetLiveChChange(h); });
  table.Register(ALARM_NOTICE, [this](const NetHeader& h) { return RecvFn_AlarmNotice(h); });
  table.Register(RIGHT_PRESET_CHANGE, [this](const NetHeader& h) { return RecvFn_PresetRights(h); });
}

// This returns false while no slot has been matched, for example before the first rights notice or
// after the account vanished. It takes the facts' lock itself, so it must not be called while that
// lock is held.
bool CRecorderRights::HasRight(int row) const {
  const int slot = m_nUserSlot.load();
  if (row < 0 || row >= kRightRows || slot < 0 || slot >= kRightSlots) return false;
  std::lock_guard<std::mutex> g(m_facts.Lock());
  return m_byRights[row][slot] != 0;
}

bool CRecorderRights::HasPresetRight() const {
  const int slot = m_nUserSlot.load();
  if (slot < 0 || slot >= int(sizeof m_PresetRights)) return false;
  std::lock_guard<std::mutex> g(m_facts.Lock());
  return m_PresetRights[slot] != 0;
}

std::array<uint8_t, kPresetRightsSize> CRecorderRights::PresetRights() const {
  std::array<uint8_t, kPresetRightsSize> r;
  std::lock_guard<std::mutex> g(m_facts.Lock());
  std::memcpy(r.data(), m_PresetRights, r.size());
  return r;
}

// The caller holds the facts' lock. A row is reported false for every right while the slot is
// unknown.
void CRecorderRights::FillRightsLocked(CommandFacts& f) const {
  const int slot = m_nUserSlot.load();
  for (int r = 0; r < kRightRows; ++r) f.rights[r] = slot >= 0 && slot < kRightSlots && m_byRights[r][slot] != 0;
}

void CRecorderRights::WipeLocked() { SecureWipe(m_DbChange, sizeof(m_DbChange)); }

// Recorders with major version 0 decide visibility by the hello's account number alone. Others use
// the slot's covert row, and an unmatched slot may not see covert cameras.
bool CRecorderRights::MaySeeCovertLocked() const {
  const HelloInfo& hello = m_facts.HelloLocked();
  if (hello.product_major_ver == 0) return hello.account == 0;
  const int slot = m_nUserSlot.load();
  return slot >= 0 && slot < kRightSlots && m_byRights[kRightCovert][slot] != 0;
}

// Only channels 0 to channel_num-1 are worked out, with a channel count outside 1-16 meaning 16;
// higher bits keep their value from m_wHiddenMask. A channel is hidden when it is covert and may
// not be seen, or when the slot's live-rights byte is zero. Example: slot 2 and channel 5 read
// byte 2 × 16 + 5 = 37. With no slot, no channel is watchable.
uint16_t CRecorderRights::HiddenChannelsLocked(bool maySeeCovert) const {
  const HelloInfo& hello = m_facts.HelloLocked();
  const int slot = m_nUserSlot.load();
  const int channels = hello.channel_num > 0 && hello.channel_num <= 16 ? hello.channel_num : 16;
  uint16_t hidden = m_wHiddenMask.load();
  for (int c = 0; c < channels; ++c) {
    const bool covert = m_DbChange[4 + c] == 1;
    const size_t at = size_t(slot) * 16 + size_t(c);
    const bool watch = slot >= 0 && at < kLiveRightsSize && m_byLiveRights[at] != 0;
    const bool h = (!maySeeCovert && covert) || !watch;
    hidden = h ? uint16_t(hidden | (1u << c)) : uint16_t(hidden & ~(1u << c));
  }
  return hidden;
}

bool CRecorderRights::RecvFn_DbChange(const NetHeader& h) {
  const size_t size = h.PayloadSize();
  std::vector<uint8_t> p(size);
  const WipeOnExit wipe(p);
  // The payload is read before its size is checked, so a dropped notice still consumes its bytes.
  if (size && !m_link.ReadPayload(p.data(), size)) return false;
  if (size != kDbChangeSize) {
    Trace("connection: configuration notice of %zu bytes dropped\n", size);
    return true;
  }
  bool changed = false;
  {
    std::lock_guard<std::mutex> g(m_facts.Lock());
    const HelloInfo& hello = m_facts.HelloLocked();
    std::memcpy(m_DbChange, p.data(), kDbChangeSize);
    const uint32_t first = GetBE32(p.data());
    // Only the first word is stored in host order; bytes 4-19 are the per-channel covert flags
    // (value 1).
    std::memcpy(m_DbChange, &first, 4);
    const int channels = hello.channel_num > 0 && hello.channel_num <= 16 ? hello.channel_num : 16;
    // Camera names are 32-byte fields at 20 + 32 × channel.
    for (int c = 0; c < channels; ++c) m_facts.SetCameraNameLocked(c, p.data() + 20 + 32 * size_t(c));
    uint16_t covert = 0;
    for (int c = 0; c < 16; ++c)
      if (m_DbChange[4 + c] == 1) covert |= uint16_t(1u << c);
    m_wCovertMask = covert;
    const bool maySee = MaySeeCovertLocked();
    const uint16_t hidden = HiddenChannelsLocked(maySee);
    // Only channels within the count are compared, so a change to bits above it does not set
    // changed.
    for (int c = 0; c < channels; ++c) changed = changed || (((hidden >> c) & 1) != m_bStoredHidden[c]);
    m_wHiddenMask = hidden;
    // The state just applied is what the next notice compares with, so that
    // a camera uncovered later is repainted too.
    for (int c = 0; c < channels; ++c) m_bStoredHidden[c] = (hidden >> c) & 1;
    // Only recorders with major version 0 carry the account's password in this notice.
    if (hello.product_major_ver == 0) m_facts.SetPasswordLocked(p.data() + kDbChangePassword);
    // The facts hold the password; the notice's copy is read by nothing.
    SecureWipe(m_DbChange + kDbChangePassword, kDbChangePasswordSize);
  }
  // The repaint runs after the lock is released.
  if (changed) m_owner->HiddenChannelsChanged(false);
  return true;
}

bool CRecorderRights::ApplyRights(const char (*names)[32], const char (*passwords)[32], const bool* usable, int count,
                             int firstSlot, uint16_t* lastCovert, bool olderRules) {
  // The logged-in account: the first slot whose name is the login's, if
  // the account may log in at all.
  const std::string user = AsciiLower(FieldToBytes(m_facts.UserId(), 16));
  // The slot stays -1 unless a matching name is also marked usable.
  int slot = -1;
  uint16_t covert = 0;
  bool covertChanged = false;
  {
    std::lock_guard<std::mutex> g(m_facts.Lock());
    for (int i = 0; i < count; ++i) {
      if (AsciiLower(FieldToBytes(names[i], 32)) != user) continue;
      if (usable[i]) slot = firstSlot + i;
      // The first matching name decides. If that entry may not log in, a later entry with the same
      // name is not tried.
      break;
    }
    if (slot >= 0) {
      m_nUserSlot = slot;
      // passwords is indexed from this notice's first slot: slot 8 under RIGHT_CHANGE2 reads
      // passwords[2].
      m_facts.SetPasswordLocked(passwords[slot - firstSlot]);
      // Covert cameras are only added to the hidden mask when the slot lacks the covert right.
      // Bits are only ORed in here, never cleared. Each notice kind keeps its own last covert mask
      // in *lastCovert.
      if (m_byRights[kRightCovert][slot] == 0) {
        // Covert cameras go hidden; a change of them starts the picture over.
        for (int c = 0; c < 16; ++c)
          if (m_DbChange[4 + c] == 1) covert |= uint16_t(1u << c);
        m_wHiddenMask = uint16_t(m_wHiddenMask.load() | covert);
        covertChanged = covert != *lastCovert;
        *lastCovert = covert;
      }
    }
  }
  // With no usable slot the receive thread stops after this message and the status is posted.
  // Nothing below runs, and both callers ignore the false.
  if (slot < 0) {
    Trace("connection: the account is no longer on the recorder\n");
    m_link.StopReceiving();  // the receive thread ends after this message and reports it
    m_link.PostStatus(kStatusNoRight, 0);
    return false;
  }
  if (!HasRight(kRightSetup)) m_link.Sinks().CloseWindow(ReplyWindow::kRemoteSetup);

  // The search and download rights: what the account may no longer do is
  // closed or stopped.
  SearchRightsFacts f;
  {
    std::lock_guard<std::mutex> g(m_facts.Lock());
    const HelloInfo& hello = m_facts.HelloLocked();
    // The older-recorder rule applies only when the caller asks for it (RIGHT_CHANGE does,
    // RIGHT_CHANGE2 does not). It covers versions below 1 and exactly 1.0.
    f.olderRecorder = olderRules && (hello.product_major_ver < 1 ||
                                     (hello.product_major_ver == 1 && hello.product_minor_ver == 0));
  }
  f.newerFirmware = m_facts.IsNewerFirmware();
  // HasRight takes the facts' lock itself, which is why these calls sit outside the locked block
  // above.
  f.search = HasRight(kRightSearch);
  f.download = HasRight(kRightBackup);
  f.playbackRuns = m_parts.session.IsRemotePlayOn();
  f.downloadRuns = m_parts.transfer.IsTransferOn();
  const SearchRightsActions a = PlanSearchRights(f);
  if (a.closeSearchPrompt) m_link.Sinks().CloseWindow(ReplyWindow::kRemoteSearchPrompt);
  if (a.closeSearch) m_link.Sinks().CloseWindow(ReplyWindow::kRemoteSearch);
  if (a.closePasswordPrompt) m_owner->ClosePasswordPrompt();
  if (a.stopPlayback) PostMessage(m_owner->NetOwnerWindow(), WM_RIGHT_CLOSE_PLAY, 0, 0);
  if (a.stopTransfer) m_parts.transfer.StopTransfer();
  if (a.rightTabs >= 0) m_link.Sinks().NotifyWindow(ReplyWindow::kRemoteSearch, WM_RIGHT_TABS, WPARAM(a.rightTabs));
  // Without the search right nothing of a playback is kept to reopen.
  if (a.clearPlayState) m_parts.search.ClearPlayState();

  // Without the PTZ right the main window's PTZ command of the panel's mode
  // refuses and closes the pads.
  if (!HasRight(kRightPtz) && IsWindow(m_parts.ptz.PtzPanel()))
    PostMessage(m_owner->NetOwnerWindow(), WM_COMMAND, WPARAM(m_parts.ptz.PtzMode() == kPtzModeZoom ? IDC_ZOOM : IDC_PAN));
  // A change in covert cameras starts a new live stream serial before the display is told to start
  // over.
  if (covertChanged) {
    m_parts.live.NewStreamSerial();
    m_owner->HiddenChannelsChanged(true);
  }
  return true;
}

bool CRecorderRights::RecvFn_RightChange(const NetHeader& h) {
  const size_t size = h.PayloadSize();
  std::vector<uint8_t> p(size);
  const WipeOnExit wipe(p);
  if (size && !m_link.ReadPayload(p.data(), size)) return false;
  if (size != kRightChangeSize) {
    Trace("connection: rights notice of %zu bytes dropped\n", size);
    return true;
  }
  char names[kRightChangeSlots][32], passwords[kRightChangeSlots][32];
  std::memcpy(names, p.data() + kRightChangeNames, sizeof names);
  std::memcpy(passwords, p.data() + kRightChangePasswords, sizeof passwords);
  {
    std::lock_guard<std::mutex> g(m_facts.Lock());
    for (int r = 0; r < kRightRows; ++r)
      for (int s = 0; s < kRightChangeCopied; ++s) m_byRights[r][s] = p[size_t(r) * kRightChangeSlots + size_t(s)];
    for (int s = 0; s < kRightChangeCopied; ++s) std::memcpy(m_szAccountName[s], names[s], 32);
  }
  // An account may log in when its bytes in rows 6 and 8 of this notice are set.
  bool usable[kRightChangeSlots];
  // kRightUsable and kRightUsable2 name the two rows whose bytes must both be nonzero.
  for (int s = 0; s < kRightChangeSlots; ++s)
    usable[s] = p[size_t(kRightUsable) * kRightChangeSlots + size_t(s)] != 0 &&
                p[size_t(kRightUsable2) * kRightChangeSlots + size_t(s)] != 0;
  // Every password but the account's own (which the facts take) goes now.
  ApplyRights(names, passwords, usable, kRightChangeSlots, 0, &m_wCovertSeen, true);
  // The local copy of the passwords is wiped here; p is wiped by its guard on return.
  SecureWipe(passwords, sizeof passwords);
  return true;
}

bool CRecorderRights::RecvFn_RightChange2(const NetHeader& h) {
  const size_t size = h.PayloadSize();
  std::vector<uint8_t> p(size);
  const WipeOnExit wipe(p);
  if (size && !m_link.ReadPayload(p.data(), size)) return false;
  if (size != kRightChange2Size) {
    Trace("connection: rights notice of %zu bytes dropped\n", size);
    return true;
  }
  char names[kRightChange2Slots][32], passwords[kRightChange2Slots][32];
  std::memcpy(names, p.data() + kRightChange2Names, sizeof names);
  std::memcpy(passwords, p.data() + kRightChange2Passwords, sizeof passwords);
  {
    std::lock_guard<std::mutex> g(m_facts.Lock());
    for (int r = 0; r < kRightRows; ++r)
      for (int i = 0; i < kRightChange2Slots; ++i)
        m_byRights[r][kRightChange2First + i] = p[size_t(r) * kRightChange2Row + size_t(i)];
    for (int i = 0; i < kRightChange2Slots; ++i) std::memcpy(m_szAccountName[kRightChange2First + i], names[i], 32);
  }
  bool usable[kRightChange2Slots];
  for (int i = 0; i < kRightChange2Slots; ++i)
    usable[i] = p[size_t(kRightUsable) * kRightChange2Row + size_t(i)] != 0 &&
                p[size_t(kRightUsable2) * kRightChange2Row + size_t(i)] != 0;
  ApplyRights(names, passwords, usable, kRightChange2Slots, kRightChange2First, &m_wCovertSeen2, false);
  SecureWipe(passwords, sizeof passwords);
  return true;
}

bool CRecorderRights::RecvFn_NetLiveChChange(const NetHeader& h) {
  const size_t size = h.PayloadSize();
  std::vector<uint8_t> p(size);
  if (size && !m_link.ReadPayload(p.data(), size)) return false;
  std::lock_guard<std::mutex> g(m_facts.Lock());
  // The table is cleared first, so a payload of the wrong size leaves every byte zero. Every
  // channel then counts as unwatchable the next time the hidden mask is worked out. This handler
  // does not recompute the mask itself.
  std::memset(m_byLiveRights, 0, sizeof m_byLiveRights);
  if (size == kLiveRightsSize) std::memcpy(m_byLiveRights, p.data(), kLiveRightsSize);
  return true;
}

bool CRecorderRights::RecvFn_AlarmNotice(const NetHeader& h) {
  // The payload's content is discarded; only the notice itself is posted to the owner window.
  if (!m_link.DropPayload(h.PayloadSize())) return false;
  PostMessage(m_owner->NetOwnerWindow(), WM_ALARM_NOTICE, 0, 0);
  return true;
}

bool CRecorderRights::RecvFn_PresetRights(const NetHeader& h) {
  std::vector<uint8_t> p(h.PayloadSize());
  // The payload is read in full before the locked copy, as in the other handlers.
  if (!p.empty() && !m_link.ReadPayload(p.data(), p.size())) return false;
  std::lock_guard<std::mutex> g(m_facts.Lock());
  TakeBlock(m_PresetRights, sizeof m_PresetRights, p);
  return true;
}

}  // namespace vidarc
