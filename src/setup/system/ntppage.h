#pragma once
// Model of the NTP page and its city clock.
//
// NTP tab (from record version 2.1): how the recorder sets its clock from a
// time server: a mode (off, on / RFC 868, SNTP from 3.5), the kind of
// server (the recorder's default, a domain name, an IP address) and the
// name or address. City tab (or the whole page below 2.1): a time zone
// (1-24) whose clock the page shows, computed on the PC from a time server's
// answer (or the PC's clock), the zone's offset and, while the recorder's
// daylight-saving rule is in force, its offset.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/frame/pagemodel.h"
#include "setup/frame/pages/nameedit.h"
#include "setup/frame/pages/pagetext.h"
#include "setup/system/systemblocks.h"
#include "setup/system/systempage.h"

namespace vidarc {

// ---- City zones ---------------------------------------------------------------------

constexpr int kCityZones = 25;        // 0 none, 1-24
constexpr int kCityListZones = 24;    // the list offers 0-23; 24 is shown when stored
constexpr int kTextCityFirst = 5779;  // zone z: text 5779 + z (zone 0 see CityName)
constexpr int kCityMapBitmap = 1782;  // zone z highlighted: bitmap 1782 + z
constexpr int kCityTimer = 999;
constexpr int kCityTimerMs = 200;

// The zone's offset to UTC in seconds (zone 24: +9:30); nullopt for 0 and
// for a zone above 24.
std::optional<int> CityZoneOffset(int zone);
// Where the zone's highlight goes on the map: x1-x2 over y 97-297 (map
// rectangle 13, 97, 393, 297); nullopt for zone 0, 24 and above.
struct CityStrip {
  int x1, x2;
  bool operator==(const CityStrip&) const = default;
};
std::optional<CityStrip> CityZoneStrip(int zone);

// The city's time now: `utcNow` shifted by the zone's offset and, while the
// record's DST rule (manual, or its preset from `presets`) is in force, by
// the DST offset. A wall-clock value; nullopt for a zone without an offset.
std::optional<int64_t> CityTime(const ConfigRecord& record, const DstInfoTable& presets, int zone, int64_t utcNow);
// The clock's text by the date order of byte 2661: 1 month-day-year, 2
// day-month-year, else year-month-day, two spaces, then hh:mm:ss.
std::string FormatCityTime(int64_t wallValue, uint32_t dateOrder);

// The running clock: started from a city time, it shows a new second each
// time the tick passes one.
class CityClock {
 public:
  void Start(int64_t cityTime, uint64_t tickMs);
  void Stop() { m_running = false; }
  bool Running() const { return m_running; }
  int64_t Time() const { return m_tCityTime; }
  // The timer: the new time when a new second is due, else nullopt.
  std::optional<int64_t> OnTimer(uint64_t tickMs);

 private:
  bool m_running = false;
  int64_t m_tCityBase = 0;
  int64_t m_nBaseSecond = 0;
  int64_t m_tCityTime = 0;
  int64_t m_nShownSeconds = 0;
};

// ---- The page --------------------------------------------------------------------------

struct NtpFacts {
  bool ntp = false;   // from 2.1: the NTP tab, the zone at 4140 (else 4040)
  bool sntp = false;  // from 3.5
};
NtpFacts MakeNtpFacts(RecordVersion version);

struct NtpPageState {
  NtpFacts facts;
  int tab = 0;  // 0 NTP, 1 City (the city-only page has no tabs)
};

constexpr int kNtpCityRow = 0, kNtpModeRow = 1, kNtpKindRow = 2;

// The stored zone, and the name its label shows (zone 0: text 5243, or
// 5340 below 2.1; a zone above 24 the placeholder).
int NtpZone(const ConfigRecord& record, const NtpFacts& facts);
PageText CityName(const NtpFacts& facts, uint32_t zone);
ListOffer NtpCityOffer(const ConfigRecord& record, const NtpFacts& facts);

// NTP tab.
PageText NtpModeValue(const ConfigRecord& record, const NtpFacts& facts);
PageText NtpKindValue(const ConfigRecord& record);
std::optional<ListOffer> NtpModeOffer(const ConfigRecord& record, const NtpFacts& facts);
std::optional<ListOffer> NtpKindOffer(const ConfigRecord& record, const NtpFacts& facts);
// A mode the version knows (0-1, 0-2 from 3.5) that is not off; a mode out
// of its list derives nothing and shows only the mode row.
bool NtpModeOn(const ConfigRecord& record, const NtpFacts& facts);
// The City tab opens while the mode is on.
bool CityTabEnabled(const ConfigRecord& record, const NtpFacts& facts);

// What the server row shows by the kind: the recorder's default server
// (read-only), the domain name (editable, focused), the IP address; any
// other kind an empty, disabled edit.
struct NtpServerField {
  enum Kind { kDefaultName, kDomainName, kAddress, kNone } kind = kNone;
  std::string text;                // the edit's text
  std::array<uint8_t, 4> address{};  // the IP control's fields
  bool operator==(const NtpServerField&) const = default;
};
NtpServerField NtpServerFieldOf(const ConfigRecord& record);

struct NtpAnswer {
  PageChange change;
  bool relayout = false;     // the NTP tab's rows change
  bool startClock = false;   // a city was chosen: query the time and start the clock
};
NtpAnswer NtpListChosen(ConfigRecord& record, NtpPageState& state, int row, int index);
// The domain name edit (kind 1 only): 32 bytes, zero-padded, a 32-character
// name without a zero; the bytes after it are never touched.
constexpr NameEditRules kServerNameRules{32, false};
PageChange NtpServerNameEdited(ConfigRecord& record, std::string_view text);
// The IP control's four fields (kind 2 only).
PageChange NtpServerAddressEdited(ConfigRecord& record, const std::array<uint8_t, 4>& address);
bool NtpSelectTab(NtpPageState& state, const ConfigRecord& record, int tab);
int NtpBackground(const ConfigRecord& record, const NtpPageState& state);

// One field of the IP control: digits only, at most three, never above 255.
std::string ApplyOctetEdit(std::string_view text);

}  // namespace vidarc
