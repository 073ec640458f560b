#pragma once
// The Info strip's two panels without their widgets: the recorder's status
// reply and the system information known from the login (both read by the
// connection, net/statusinfo.h), each as the rows of a three-column list.
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/statusinfo.h"
#include "search/logrows.h"

namespace vidarc {

using InfoRow = std::array<QString, 3>;
constexpr std::array<int, 3> kStatusColumnWidths = {130, 170, 100};
constexpr std::array<int, 3> kSystemColumnWidths = {130, 140, 120};
constexpr int kInfoListControl = 915;

// A size in MB: "%5d MByte" below 1024 MB, "%5d GByte" below 1024 GB,
// "%6.2f TByte" from there.
QString FormatDiskSize(uint64_t mb);
// A - B, never below 0.
uint32_t DiskDifference(uint32_t a, uint32_t b);

// The status panel's rows: the three sizes, an empty row, the state, one
// row per channel (`channelCount`, 16 without a connection, at most 16),
// then the extra disks that are present.
std::vector<InfoRow> BuildStatusRows(const StatusInfo& s, std::optional<int> channelCount, const LogTextLookup& text);

// The system panel's rows; none without a connection.
std::vector<InfoRow> BuildSystemRows(const SystemInfoSource* source, const LogTextLookup& text);

}  // namespace vidarc
