#pragma once
// The Info strip's two panels without their widgets: the recorder's status
// reply (disk sizes, the state of each channel and up to four extra disks)
// and the system information known from the login, each as the rows of a
// three-column list.
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/helloinfo.h"
#include "search/logrows.h"

namespace vidarc {

using InfoRow = std::array<QString, 3>;
constexpr std::array<int, 3> kStatusColumnWidths = {130, 170, 100};
constexpr std::array<int, 3> kSystemColumnWidths = {130, 140, 120};
constexpr int kInfoListControl = 915;

// STATUS_INFO_ACK: 16 bytes, or 28 with four extra disks.
constexpr size_t kStatusReplySize = 16;
constexpr size_t kStatusReplyExtraSize = 28;
constexpr int kExtraDisks = 4;

struct StatusInfo {
  uint32_t channelMask = 0;  // bit n = channel n + 1
  uint32_t state = 0;        // 0-5
  uint32_t diskA = 0;        // MB
  uint32_t diskB = 0;        // MB
  bool extraDisks = false;   // the reply carried the extra disks
  std::array<uint8_t, kExtraDisks> present{};
  std::array<uint8_t, kExtraDisks> value{};
  std::array<uint8_t, kExtraDisks> diskState{};  // 0, 1 or 2
};

// None for a reply under 16 bytes (no panel). The extra disks are read
// only from a reply of 28 bytes or more.
std::optional<StatusInfo> ParseStatusInfo(const uint8_t* reply, size_t length);

// A size in MB: "%5d MByte" below 1024 MB, "%5d GByte" below 1024 GB,
// "%6.2f TByte" from there.
QString FormatDiskSize(uint64_t mb);
// A - B, never below 0.
uint32_t DiskDifference(uint32_t a, uint32_t b);

// The status panel's rows: the three sizes, an empty row, the state, one
// row per channel (`channelCount`, 16 without a connection, at most 16),
// then the extra disks that are present.
std::vector<InfoRow> BuildStatusRows(const StatusInfo& s, std::optional<int> channelCount, const LogTextLookup& text);

// What the system panel shows: the login's address, port and site
// description and the recorder's hello record.
struct SystemInfoSource {
  std::string address;
  int port = 0;
  std::string description;
  HelloInfo hello;
};
// The bounded login fields of the connection (128 and 260 bytes) as a
// source.
SystemInfoSource MakeSystemInfoSource(const char* address, size_t addressSize, int port, const char* description,
                                      size_t descriptionSize, const HelloInfo& hello);

// The system panel's rows; none without a connection.
std::vector<InfoRow> BuildSystemRows(const SystemInfoSource* source, const LogTextLookup& text);

}  // namespace vidarc
