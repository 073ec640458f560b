/*
 * Reads login accounts and rights notices straight out of a recorder configuration record, whose
 * layout depends on the version in its first two bytes. It also builds the default
 * system-information block, sends the profile's system-information blocks for CRecorderSim, and
 * runs a loopback RFC 868 time server. The record readers check bounds: a byte beyond the record's
 * end reads as zero or ends a text, so a short record gives empty IDs and zero rights instead of
 * failing. The time server accepts connections one at a time on its own thread and answers each by
 * the mode and time set under its lock.
 */
#include "system_sim.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <iterator>

#include "util/bytes.h"
#include "util/text.h"

namespace vidarc::sim {

namespace {

// Record offsets of the account areas. kTable1Size is 9 rights rows of 8 slots plus 8 IDs and 8
// passwords of 32 bytes each, 72 + 256 + 256 = 584; kTable2Size is the same for 50 slots, 450 +
// 1600 + 1600 = 3650.
constexpr size_t kOldIds = 2768, kOldPasswords = 2928;
constexpr size_t kTable1 = 4524, kTable1Size = 584;
constexpr size_t kTable2 = 5424, kTable2Size = 3650;

// Reads text up to a zero byte, `width` characters or the record's end, whichever comes first.
std::string TextAt(const std::vector<uint8_t>& r, size_t at, size_t width) {
  std::string s;
  for (size_t i = 0; i < width && at + i < r.size() && r[at + i] != 0; ++i) s.push_back(char(r[at + i]));
  return s;
}

// Bytes 0 and 1 are major and minor, so 03 09 gives 777 and passes for 3.9. A record of fewer than
// two bytes is below every version.
bool AtLeast(const std::vector<uint8_t>& r, int major, int minor) {
  return r.size() >= 2 && (r[0] * 256 + r[1]) >= major * 256 + minor;
}

// Slots of one table: rights rows of `stride` bytes, the level row, then
// the IDs and passwords of `stride` slots.
void TableAccounts(const std::vector<uint8_t>& r, size_t base, size_t stride, int count,
                   std::vector<Account>& out) {
  // With stride 8 at 4524, the IDs start at 4596 and the passwords at 4852. Slot s takes byte s of
  // each of the nine rights rows.
  const size_t ids = base + 9 * stride, passwords = ids + 32 * stride;
  for (int s = 0; s < count; ++s) {
    Account a;
    a.id = TextAt(r, ids + 32 * size_t(s), 32);
    // An empty ID marks a free slot; the slots after it are still read.
    if (a.id.empty()) continue;
    a.password = TextAt(r, passwords + 32 * size_t(s), 32);
    for (int row = 0; row < 9; ++row) {
      const size_t at = base + size_t(row) * stride + size_t(s);
      a.rights[size_t(row)] = at < r.size() ? r[at] : 0;
    }
    out.push_back(a);
  }
}

std::vector<uint8_t> Slice(const std::vector<uint8_t>& r, size_t at, size_t n) {
  std::vector<uint8_t> p(n, 0);
  for (size_t i = 0; i < n && at + i < r.size(); ++i) p[i] = r[at + i];
  return p;
}

}  // namespace

std::vector<Account> AccountsOfRecord(const std::vector<uint8_t>& r) {
  std::vector<Account> out;
  if (!AtLeast(r, 3, 0)) {
    for (int u = 0; u < 5; ++u) {
      Account a;
      a.id = TextAt(r, kOldIds + 32 * size_t(u), 32);
      if (a.id.empty()) continue;
      a.password = TextAt(r, kOldPasswords + 32 * size_t(u), 32);
      out.push_back(a);
    }
    return out;
  }
  // The first table's rows have 8 slots, of which users 0-5 are used.
  std::vector<Account> first;
  // Only six of the table's eight slots are users. From 3.9 the 21 users of the second table
  // follow, as users 6-26.
  TableAccounts(r, kTable1, 8, 6, first);
  out = first;
  if (AtLeast(r, 3, 9)) TableAccounts(r, kTable2, 50, 21, out);
  return out;
}

int AccountSlotOfRecord(const std::vector<uint8_t>& r, const std::string& id) {
  if (!AtLeast(r, 3, 0)) return -1;
  // The ID offsets are the ones TableAccounts uses: 4524 + 9 x 8 = 4596 for users 0-5, and 5424 +
  // 9 x 50 = 5874 for users 6-26, which are slot u - 6 of the second table.
  const int users = AtLeast(r, 3, 9) ? 27 : 6;
  for (int u = 0; u < users; ++u) {
    const size_t at = u < 6 ? 4596 + 32 * size_t(u) : 5874 + 32 * size_t(u - 6);
    // An empty id never matches, not even a free slot whose ID is also empty.
    if (!id.empty() && AsciiLower(TextAt(r, at, 32)) == AsciiLower(id)) return u;
  }
  return -1;
}

std::vector<uint8_t> RightsNoticeOfRecord(const std::vector<uint8_t>& r) {
  if (!AtLeast(r, 3, 0)) return {};
  // Slice pads with zeros, so a record cut short still gives a notice of the full size.
  return Slice(r, kTable1, kTable1Size);
}

std::vector<uint8_t> RightsNotice2OfRecord(const std::vector<uint8_t>& r) {
  if (!AtLeast(r, 3, 9)) return {};
  return Slice(r, kTable2, kTable2Size);
}

std::vector<uint8_t> DefaultSysEtcInfo() {
  // Everything not set below stays zero: languages from byte 0, camera protocol pairs from byte 64
  // and controller pairs from byte 192, each pair a name code and then a baud count.
  std::vector<uint8_t> b(kSysEtcInfoSize, 0);
  // Languages by list position: the built-in English, French, German,
  // Italian, Spanish and Portuguese.
  const uint8_t languages[] = {1, 3, 4, 5, 9, 12};
  for (size_t i = 0; i < sizeof languages; ++i) b[i] = languages[i];
  // Camera protocols (name code, baud count): Pelco-D and Pelco-P up to
  // 9600, Vista PD and Vitek up to 19200.
  const uint8_t cameras[][2] = {{2, 3}, {1, 3}, {3, 4}, {6, 4}};
  for (size_t i = 0; i < std::size(cameras); ++i) {
    b[64 + 2 * i] = cameras[i][0];
    b[65 + 2 * i] = cameras[i][1];
  }
  // Controllers: Tavik-KB up to 9600, Vista KBD up to 4800.
  const uint8_t controllers[][2] = {{1, 3}, {2, 2}};
  for (size_t i = 0; i < std::size(controllers); ++i) {
    b[192 + 2 * i] = controllers[i][0];
    b[193 + 2 * i] = controllers[i][1];
  }
  return b;
}

bool CRecorderSim::SendSysEtc() {
  bool ok = true;
  // SendMessage is evaluated before `ok`, so the second block is still sent when the first fails.
  // The result is false if either send failed.
  if (!m_profile.sysEtcInfo.empty()) ok = SendMessage(SYS_ETC_INFO, m_profile.sysEtcInfo) && ok;
  if (!m_profile.sysEtcInfoEx.empty()) ok = SendMessage(SYS_ETC_INFO_EX, m_profile.sysEtcInfoEx) && ok;
  return ok;
}

// ---- Time server ---------------------------------------------------------------

CTimeServerSim::CTimeServerSim() = default;
CTimeServerSim::~CTimeServerSim() { Stop(); }

bool CTimeServerSim::Start(uint16_t port) {
  m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listen < 0) return false;
  int on = 1;
  // SO_REUSEADDR lets a test bind a port again soon after an earlier server on it has closed.
  setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sa.sin_port = htons(port);
  if (::bind(m_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(m_listen, 8) != 0) {
    ::close(m_listen);
    m_listen = -1;
    return false;
  }
  socklen_t len = sizeof sa;
  // With port 0 the kernel picks a free port, which is read back here for Port().
  getsockname(m_listen, reinterpret_cast<sockaddr*>(&sa), &len);
  m_port = ntohs(sa.sin_port);
  m_thread = std::thread([this] { Loop(); });
  return true;
}

void CTimeServerSim::Stop() {
  // The thread is joined before the listening socket is closed, since Loop keeps polling that
  // socket until it sees m_stop.
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
  if (m_listen >= 0) ::close(m_listen);
  m_listen = -1;
}

void CTimeServerSim::SetTime(int64_t t) {
  std::lock_guard<std::mutex> g(m_lock);
  m_time = t;
}

void CTimeServerSim::SetMode(Mode mode) {
  std::lock_guard<std::mutex> g(m_lock);
  m_mode = mode;
}

void CTimeServerSim::Loop() {
  std::vector<int> silent;  // connections kept open without an answer
  while (!m_stop) {
    pollfd p{m_listen, POLLIN, 0};
    // The 50 ms poll lets the loop notice m_stop even when no connection arrives.
    if (::poll(&p, 1, 50) <= 0) continue;
    const int c = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) continue;
    ++m_connections;
    Mode mode;
    int64_t t;
    {
      std::lock_guard<std::mutex> g(m_lock);
      mode = m_mode;
      t = m_time ? m_time : int64_t(std::time(nullptr));
    }
    uint8_t b[4];
    // RFC 868 counts from 1900, so the 2208988800 seconds between 1900 and 1970 are added to the
    // Unix time, truncated to 32 bits.
    PutBE32(b, uint32_t(uint64_t(t) + 2208988800u));
    switch (mode) {
      case Mode::kAnswer: ::send(c, b, 4, MSG_NOSIGNAL); break;
      case Mode::kThreeBytes: ::send(c, b, 3, MSG_NOSIGNAL); break;
      // Sends one byte every 100 ms, so a client must gather the four bytes over several reads.
      case Mode::kDribble:
        for (int i = 0; i < 4 && !m_stop; ++i) {
          ::send(c, b + i, 1, MSG_NOSIGNAL);
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        break;
      // The connection is kept open and unanswered until the loop ends; the continue skips the
      // close below.
      case Mode::kSilent: silent.push_back(c); continue;
      case Mode::kRefuse: {
        // SO_LINGER with a zero timeout makes the close below reset the connection instead of
        // ending it normally.
        linger l{1, 0};  // a reset instead of an answer
        setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        break;
      }
    }
    ::close(c);
  }
  for (int c : silent) ::close(c);
}

}  // namespace vidarc::sim
