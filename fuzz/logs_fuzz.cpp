// libFuzzer target: the recorder's log and status replies, whatever they
// hold, through the widget-free parts of the log, detail, status and system
// panels: the split, the hiding rule, every panel's row texts (list and
// print), the selection and Details rules, every detail formatter, the
// schedule and region tables, the status rows and the system rows. Each
// promise is checked; a broken one traps.
//
// Input:
//   byte 0   the date-format setting (byte % 4; 3 is no known setting)
//   byte 1   bit 0 connected, bit 1 newer recorder, bit 2 a local player
//            exists, bits 3-7 the account slot
//   byte 2   the recorder's channel count (byte % 20; 19: no connection)
//   byte 3   the status reply's length
//   then     the status reply, then the log reply (the rest); the log
//            reply's first bytes also fill the hello record and the login
//            fields of the system rows.
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "search/logdetails.h"
#include "search/logpanels.h"
#include "search/logrows.h"
#include "search/inforows.h"
#include "util/bytes.h"

using namespace vidarc;

namespace {

[[noreturn]] void Fail(const char* what) {
  fprintf(stderr, "logs_fuzz: %s\n", what);
  __builtin_trap();
}

void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

// Resource texts with format characters in them: a text is never a format.
QString Text(uint32_t id) { return QStringLiteral("%1%s%n%d") + QString::number(id); }

void CheckCells(const LogRow& row) {
  for (const QString& c : row) Check(c.size() <= kLogCellChars, "log cell longer than 127 characters");
}

void CheckRecord(const RemoteLogRecord& r, int index, int dateFormat, const LogViewer& viewer, bool localPlayer) {
  for (int p = 0; p < kLogPanelCount; ++p) {
    const LogPanelKind panel = LogPanelKind(p);
    LogPanelLists(panel, r, viewer);
    const LogRow list = BuildLogRow(r, panel, dateFormat, Text, LogRowUse::kList);
    const LogRow print = BuildLogRow(r, panel, dateFormat, Text, LogRowUse::kPrint);
    CheckCells(list);
    CheckCells(print);
    Check(list[0] == print[0] && list[1] == print[1], "print and list disagree");
    Check(list[0].size() >= 5 && list[1].size() == 19, "number or time text");
    if (panel != LogPanelKind::kArchive) Check(list == print, "print and list disagree outside the Archive panel");

    const LogPanelSelection sel = OnLogItemChanged(panel, {}, &r, index, localPlayer);
    const auto open = RouteLogDetails(panel, sel, r);
    Check(sel.details == open.has_value(), "Details enabled without a view, or a view without Details");
    if (panel == LogPanelKind::kPower || panel == LogPanelKind::kRecord || panel == LogPanelKind::kClient)
      Check(sel == LogPanelSelection{}, "a panel without buttons changed its selection");
    if (sel.play) Check(!localPlayer, "Play enabled beside a local player");
    if (open && open->view == LogDetailView::kList) {
      const LogDetailList d = BuildLogDetailList(r, open->third, dateFormat, Text);
      Check(d.rows.size() >= 2 && d.rows.size() <= 40, "detail rows");
    }
  }

  // The formatter of the record's own sub-type and one more, chosen by its
  // last byte, whatever the record holds.
  for (int sub : {LowestSetBit(r.SubtypeBits(), 20), r.Byte(kLogBlockSize - 1) % 22}) {
    const LogDetailList d = BuildLogDetailList(r, sub, dateFormat, Text);
    Check(d.rows.size() >= 2 && d.rows.size() <= 40, "detail rows");
    Check(!d.showRegion || sub == kOpCameraRecord, "Region button outside sub-type 17");
    for (const LogRow& row : d.rows) CheckCells(row);
  }
  Check(!FormatProfileCodes(r.BE32At(88 + 4 * (r.Byte(254) % 16)), Text).isEmpty(), "profile text");

  for (int mode = 0; mode < 3; ++mode) {
    for (bool newTable : {false, true}) {
      const ScheduleTable t = UnpackScheduleTable(r, mode, newTable);
      for (uint8_t v : t) {
        Check(v <= (mode == 1 ? 15 : 1), "schedule cell value");
        Check(LimitScheduleValue(mode, v) <= (mode == 1 ? 8 : 1), "schedule cell shown");
      }
    }
  }
  for (bool newMask : {false, true})
    for (uint8_t v : UnpackRegionGrid(r, newMask)) Check(v <= 1, "region cell");
  const int ch = RegionChannel(r.CamInfo());
  Check(ch >= 0 && ch < 16, "region channel");

  const PlayRequestPlan play = PlanLogPlay(r, 0xFFFF, LogPanelKind::kEvent);
  Check(play.body.channelMask == r.CamInfo() && play.body.start == r.LogTime(), "log play body");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int dateFormat = data[0] % 4;
  const bool connected = data[1] & 1;
  const LogViewer viewer = MakeLogViewer(connected, data[1] & 2, data[1] >> 3);
  const bool localPlayer = data[1] & 4;
  const int channels = data[2] % 20;
  size_t pos = 4;
  const size_t statusLen = std::min<size_t>(data[3], size - pos);
  const uint8_t* status = data + pos;
  pos += statusLen;
  const uint8_t* log = data + pos;
  const size_t logLen = size - pos;

  // The status reply.
  const auto info = ParseStatusInfo(status, statusLen);
  Check(info.has_value() == (statusLen >= 16), "status reply taken by its length");
  if (info) {
    Check(!info->extraDisks || statusLen >= 28, "extra disks from a short reply");
    const auto rows = BuildStatusRows(*info, channels == 19 ? std::nullopt : std::optional<int>(channels), Text);
    Check(rows.size() <= 5 + 16 + 1 + 8, "status rows");
    for (const InfoRow& r : rows)
      for (const QString& c : r) Check(c.size() <= kLogCellChars, "status cell");
    Check(FormatDiskSize(DiskDifference(info->diskA, info->diskB)).size() <= 16, "disk size text");
  }

  // The system rows from whatever the log reply's first bytes hold.
  HelloInfo hello;
  const size_t n = std::min(logLen, sizeof hello.FirmName);
  std::memcpy(hello.FirmName, log, n);
  if (logLen >= 8) {
    hello.product_major_ver = log[0];
    hello.product_minor_ver = log[1];
    std::memcpy(hello.mac, log + 2, 6);
  }
  for (int i = 0; i < kFirmParts && logLen >= size_t(4 * i + 4); ++i) hello.FirmVer[i] = GetBE32(log + 4 * i);
  const SystemInfoSource src = MakeSystemInfoSource(reinterpret_cast<const char*>(log), std::min<size_t>(logLen, 128),
                                                    channels, reinterpret_cast<const char*>(log),
                                                    std::min<size_t>(logLen, 260), hello);
  const auto sys = BuildSystemRows(connected ? &src : nullptr, Text);
  Check(connected ? sys.size() >= 10 && sys.size() <= 11 : sys.empty(), "system rows");
  for (const InfoRow& r : sys)
    for (const QString& c : r) Check(c.size() <= kLogCellChars, "system cell");

  // The log reply.
  const std::vector<RemoteLogRecord> records = SplitLogRecords(log, logLen);
  if (logLen < 8 || GetBE32(log + 4) == 0) {
    Check(records.empty(), "records from a reply without a record size");
  } else {
    Check(records.size() == std::min<size_t>(logLen / GetBE32(log + 4), kMaxLogRecords), "record count");
  }
  const LogTable table = MakeLogTable(records);
  // The heavy checks on the first records; the lists over all of them.
  for (size_t i = 0; i < records.size() && i < 48; ++i) CheckRecord(records[i], int(i), dateFormat, viewer, localPlayer);
  for (int p = 0; p < kLogPanelCount; ++p) {
    const LogListModel model(LogPanelKind(p), table, viewer, dateFormat, Text);
    Check(model.RowCount() <= int(records.size()), "more rows than records");
    for (int row = 0; row < model.RowCount(); row += 97) CheckCells(model.RowTexts(row, LogRowUse::kPrint));
    if (!records.empty()) {
      const auto back = model.FindReturnRow(records.back().LogNo());
      Check(!back || (*back >= 0 && *back < model.RowCount()), "return row outside the list");
    }
  }
  return 0;
}
