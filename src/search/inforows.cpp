/*
 * Turns the status reply and the login's system facts into rows of three texts for the Info
 * panels, reading every fixed caption through the given text lookup. Both builders append rows in
 * display order and cut every cell to kLogCellChars at the end.
 */
#include "search/inforows.h"

#include <algorithm>
#include <ctime>

#include "util/bytes.h"
#include "util/text.h"

namespace vidarc {

QString FormatDiskSize(uint64_t mb) {
  if (mb < 1024) return QString::asprintf("%5llu MByte", static_cast<unsigned long long>(mb));
  // The shift divides by 1024 and drops the rest: 5000 MB gives 4 GByte, and 2,000,000 MB gives
  // 1953 GB, shown as 1.91 TByte.
  const uint64_t gb = mb >> 10;
  if (gb < 1024) return QString::asprintf("%5llu GByte", static_cast<unsigned long long>(gb));
  return QString::asprintf("%6.2f TByte", double(gb) / 1024.0);
}

uint32_t DiskDifference(uint32_t a, uint32_t b) { return a > b ? a - b : 0; }

namespace {

uint32_t StateTextId(uint32_t state) {
  constexpr uint32_t ids[6] = {5138, 5139, 5140, 5142, 5141, 5143};
  // States 0-5 pick from the table; any higher state falls back to 5144, the id also shown for a
  // channel whose mask bit is clear.
  return state < 6 ? ids[state] : 5144;
}

InfoRow Row(const QString& a, const QString& b = QString(), const QString& c = QString()) { return {a, b, c}; }

}  // namespace

std::vector<InfoRow> BuildStatusRows(const StatusInfo& s, std::optional<int> channelCount, const LogTextLookup& text) {
  std::vector<InfoRow> rows;
  rows.push_back(Row(text(5135), FormatDiskSize(s.diskA)));
  rows.push_back(Row(text(5136), FormatDiskSize(DiskDifference(s.diskA, s.diskB))));
  rows.push_back(Row(text(5137), FormatDiskSize(s.diskB)));
  rows.push_back(Row(QString()));
  const QString state = text(StateTextId(s.state));
  rows.push_back(Row(state));
  // Without a channel count 16 rows are made; bit n of the channel mask decides whether channel
  // n+1 shows the state text.
  const int channels = std::clamp(channelCount.value_or(16), 0, 16);
  for (int n = 0; n < channels; ++n)
    rows.push_back(Row(QString::asprintf("%s %02d", qPrintable(text(5152)), n + 1),
                       (s.channelMask & (1u << n)) ? state : text(5144)));
  if (s.extraDisks) {
    rows.push_back(Row(QString()));
    for (int i = 0; i < kExtraDisks; ++i) {
      if (s.present[size_t(i)] == 0) continue;
      const uint8_t value = s.value[size_t(i)];
      rows.push_back(Row(QString::asprintf("%s%d", qPrintable(text(6183)), i + 1), text(5870),
                         value != 0 ? QString::asprintf("%d %s", value, qPrintable(text(5871))) : text(5872)));
      // Disk states 0-2 reuse the texts from 5872 upwards; a higher state is shown as its number.
      const uint8_t st = s.diskState[size_t(i)];
      rows.push_back(Row(QString(), text(5837), st <= 2 ? text(5872 + st) : QString::number(st)));
    }
  }
  for (InfoRow& r : rows)
    for (QString& cell : r) cell.truncate(kLogCellChars);
  return rows;
}

namespace {

QString FirmwareTime(uint32_t v) {
  // Values at or above 2^31 count as 0 and are read as UTC, so they show "1970  0101  0000".
  const time_t t = v < 0x80000000u ? time_t(v) : 0;
  struct tm g {};
  gmtime_r(&t, &g);
  return QString::asprintf("%04d  %02d%02d  %02d%02d", g.tm_year + 1900, g.tm_mon + 1, g.tm_mday, g.tm_hour, g.tm_min);
}

}  // namespace

std::vector<InfoRow> BuildSystemRows(const SystemInfoSource* source, const LogTextLookup& text) {
  std::vector<InfoRow> rows;
  if (source == nullptr) return rows;
  const HelloInfo& h = source->hello;
  rows.push_back(Row(text(5497), BytesToText(source->address)));
  rows.push_back(Row(text(5540), QString::number(source->port)));
  rows.push_back(Row(text(5881), BytesToText(source->description)));
  rows.push_back(Row(text(5145), QString::asprintf("%02x:%02x:%02x:%02x:%02x:%02x", h.mac[0], h.mac[1], h.mac[2],
                                                   h.mac[3], h.mac[4], h.mac[5])
                                     .toUpper()));
  rows.push_back(Row(QString()));
  struct Part {
    int part;
    uint32_t textId;
  };
  // Firmware parts are listed in the order 0, 3, 4, 2, 5, 6; part 1 never appears, and part 2 only
  // when product_major_ver is above 0 or product_minor_ver above 1.
  constexpr Part kParts[6] = {{0, 5146}, {3, 5147}, {4, 5148}, {2, 5149}, {5, 5150}, {6, 5151}};
  for (const Part& p : kParts) {
    if (p.part == 2 && !(h.product_major_ver > 0 || h.product_minor_ver > 1)) continue;
    rows.push_back(Row(text(p.textId), FirmwareTime(h.FirmVer[p.part]), FieldToText(h.FirmName[p.part], 32)));
  }
  for (InfoRow& r : rows)
    for (QString& cell : r) cell.truncate(kLogCellChars);
  return rows;
}

}  // namespace vidarc
