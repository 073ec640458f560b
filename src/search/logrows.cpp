/*
 * Turns a split log record into the five texts of a list row and serves those rows to a Qt table
 * view. BuildLogRow writes the number and the time itself, and per panel lets FillTypeColumns pick
 * the type text from the lowest sub-type bit and read the two record texts from fixed offsets;
 * every cell is then cut to kLogCellChars. LogListModel keeps the shared table and the
 * row-to-record indexes from ListLogRows. It builds a row's texts each time data() or RowTexts
 * asks, with the date format and text lookup fixed when it was made.
 */
#include "search/logrows.h"

#include <cstdio>

#include "search/eventlist.h"
#include "util/text.h"
#include "util/timeconv.h"

namespace vidarc {

namespace {

// The type column's texts: the lowest set sub-type bit among 0 to the last
// bit of the type picks the text.
constexpr uint32_t kPowerTexts[3] = {5110, 5111, 5112};
constexpr uint32_t kRecordTexts[5] = {5113, 5114, 5115, 5116, 5117};
constexpr uint32_t kClientTexts[8] = {5122, 5123, 5124, 5125, 5126, 5127, 5128, 5129};
constexpr uint32_t kEventTexts[5] = {5130, 5131, 5132, 5133, 5134};

// Operation entries: most bits have one text; two name the camera, one has
// two texts.
struct OperationText {
  // kText uses id alone, kCameraName and kCameraRecord ignore id and format the camera number from
  // CamInfo, and kTwoTexts joins id and second.
  enum Form { kText, kCameraName, kCameraRecord, kTwoTexts } form;
  uint32_t id;
  uint32_t second = 0;
};
// Indexed by sub-type bit 0-20, so the table must keep 21 entries in bit order; entries 13, 17 and
// 20 are the special forms that line up with kOpCameraName, kOpCameraRecord and kOpValueSchedule.
constexpr OperationText kOperationTexts[21] = {
    {OperationText::kText, 5118},         {OperationText::kText, 5119},
    {OperationText::kText, 5120},         {OperationText::kText, 5121},
    {OperationText::kText, 5121},         {OperationText::kText, 5585},
    {OperationText::kText, 5890},         {OperationText::kText, 5090},
    {OperationText::kText, 5891},         {OperationText::kText, 5585},
    {OperationText::kText, 5362},         {OperationText::kText, 5363},
    {OperationText::kText, 5364},         {OperationText::kCameraName, 0},
    {OperationText::kText, 5680},         {OperationText::kText, 5209},
    {OperationText::kText, 5681},         {OperationText::kCameraRecord, 0},
    {OperationText::kText, 5139},         {OperationText::kText, 5209},
    {OperationText::kTwoTexts, 5209, 5686},
};
constexpr uint32_t kArchiveText = 5585;

// Looked-up type texts get a leading space here; the camera formats below write theirs into the
// format string.
QString Blank(const LogTextLookup& text, uint32_t id) { return QLatin1Char(' ') + text(id); }

QString TypeText(const LogTextLookup& text, const uint32_t* ids, int count, int bit) {
  // A bit of -1 (none set) or one past the table leaves the type cell empty.
  return bit >= 0 && bit < count ? Blank(text, ids[bit]) : QString();
}

QString OperationTypeText(const LogTextLookup& text, int bit, uint32_t camInfo) {
  // This range check keeps kOperationTexts from being indexed outside its 21 entries.
  if (bit < 0 || bit > 20) return {};
  const OperationText& t = kOperationTexts[bit];
  switch (t.form) {
    case OperationText::kText: return Blank(text, t.id);
    // The camera number is printed as two digits, so 5 gives " Cam05 Name".
    case OperationText::kCameraName: return QString::asprintf(" Cam%02u Name", camInfo);
    case OperationText::kCameraRecord: return QString::asprintf(" Cam%02u Rec", camInfo);
    case OperationText::kTwoTexts: return Blank(text, t.id) + Blank(text, t.second);
  }
  return {};
}

QString RecordText(const RemoteLogRecord& r, size_t offset, size_t maxBytes = kLogBlockSize) {
  return BytesToText(r.TextAt(offset, maxBytes));
}

// The type column and the two text columns of a record formatted as `type`.
void FillTypeColumns(LogRow& row, const RemoteLogRecord& r, LogType type, const LogTextLookup& text) {
  const uint32_t sub = r.SubtypeBits();
  switch (type) {
    case LogType::kPower: {
      // Power looks at bits 0-2 only, and only bit 1 fills the last column; the other power
      // entries leave it empty.
      const int bit = LowestSetBit(sub, 2);
      row[2] = TypeText(text, kPowerTexts, 3, bit);
      row[3] = RecordText(r, kLogTextB);
      if (bit == 1) row[4] = RecordText(r, kLogTextA);
      return;
    }
    case LogType::kRecord:
      row[2] = TypeText(text, kRecordTexts, 5, LowestSetBit(sub, 4));
      row[3] = RecordText(r, kLogTextB);
      row[4] = RecordText(r, kLogTextA);
      return;
    case LogType::kOperation: {
      const int bit = LowestSetBit(sub, 20);
      row[2] = OperationTypeText(text, bit, r.CamInfo());
      // Sub-type 20 reads its fourth column from 32 bytes at offset 208 and its last column from
      // at most 16 bytes at offset 24, in place of the usual texts.
      if (bit == kOpValueSchedule) {
        row[3] = RecordText(r, kLogTextC, 32);
        row[4] = RecordText(r, kLogTextA, 16);
      } else {
        row[3] = RecordText(r, kLogTextB);
        // Password (2) and user setup (8) entries leave the last column empty.
        if (bit != kOpPassword && bit != kOpUserSetup) row[4] = RecordText(r, kLogTextA);
      }
      return;
    }
    case LogType::kClient:
      row[2] = TypeText(text, kClientTexts, 8, LowestSetBit(sub, 7));
      row[3] = RecordText(r, kLogTextB);
      row[4] = RecordText(r, kLogTextA);
      return;
    case LogType::kEvent:
      row[2] = TypeText(text, kEventTexts, 5, LowestSetBit(sub, 4));
      row[3] = RecordText(r, kLogTextB);
      // Event rows show the channel list built from the low 16 bits of the camera mask, not a
      // record text.
      row[4] = QString::fromLatin1(ChannelListText(r.CamInfo() & 0xFFFF));
      return;
  }
}

}  // namespace

QString FormatLogTime(int dateFormat, uint32_t t) {
  DateTimeFields f;
  // The cast to int32_t is made only below 2^31, where it keeps the value unchanged.
  TimeToFields(t < 0x80000000u ? int32_t(t) : 0, &f);
  // Any setting other than 0 or 1 is folded to 2; for example 7 gives day-month-year.
  const int order = dateFormat == 0 ? 0 : dateFormat == 1 ? 1 : 2;
  char clock[16];
  std::snprintf(clock, sizeof clock, " %02d:%02d:%02d", f.hour, f.minute, f.second);
  // Month and day are passed one higher than the fields hold, so a field month of 0 is passed as
  // 1.
  return QString::fromStdString(FormatDate(order, f.year, f.month + 1, f.day + 1) + clock);
}

LogRow BuildLogRow(const RemoteLogRecord& r, LogPanelKind panel, int dateFormat, const LogTextLookup& text,
                   LogRowUse use) {
  LogRow row;
  // Zero-padded to five digits, so log number 42 shows as 00042; longer numbers are not cut here.
  row[0] = QString::asprintf("%05u", r.LogNo());
  row[1] = FormatLogTime(dateFormat, r.LogTime());
  switch (panel) {
    case LogPanelKind::kAll:
      // A record with no type bit among 0-4 keeps its type and text cells empty.
      if (auto type = LowestLogType(r)) FillTypeColumns(row, r, *type, text);
      break;
    case LogPanelKind::kPower: FillTypeColumns(row, r, LogType::kPower, text); break;
    case LogPanelKind::kRecord: FillTypeColumns(row, r, LogType::kRecord, text); break;
    case LogPanelKind::kOperation: FillTypeColumns(row, r, LogType::kOperation, text); break;
    case LogPanelKind::kClient: FillTypeColumns(row, r, LogType::kClient, text); break;
    case LogPanelKind::kEvent: FillTypeColumns(row, r, LogType::kEvent, text); break;
    case LogPanelKind::kArchive:
      // Only this cell differs between list and print: the list gets the leading space, the
      // printout does not.
      row[2] = use == LogRowUse::kPrint ? text(kArchiveText) : Blank(text, kArchiveText);
      row[3] = RecordText(r, kLogTextB);
      row[4] = RecordText(r, kLogTextA);
      break;
  }
  // The limit applies to every cell, including the number and the time.
  for (QString& cell : row) cell.truncate(kLogCellChars);
  return row;
}

// A null table is replaced by an empty one, so m_records is never null. m_rowRecord is declared
// after m_records, so its initialiser reads the replaced table. The viewer is used only here,
// which fixes the rows for the model's lifetime.
LogListModel::LogListModel(LogPanelKind panel, LogTable records, const LogViewer& viewer, int dateFormat,
                           LogTextLookup text, QObject* parent)
    : QAbstractTableModel(parent),
      m_panel(panel),
      m_records(records ? std::move(records) : MakeLogTable({})),
      m_nDateFormat(dateFormat),
      m_text(std::move(text)),
      m_rowRecord(ListLogRows(panel, *m_records, viewer)) {}

int LogListModel::RowRecord(int row) const {
  return row >= 0 && row < RowCount() ? m_rowRecord[size_t(row)] : -1;
}

const RemoteLogRecord* LogListModel::Record(int recordIndex) const {
  // RowRecord's -1 for a row outside the list lands here and gives null.
  return recordIndex >= 0 && recordIndex < int(m_records->size()) ? &(*m_records)[size_t(recordIndex)] : nullptr;
}

const RemoteLogRecord* LogListModel::RowLogRecord(int row) const { return Record(RowRecord(row)); }

LogRow LogListModel::RowTexts(int row, LogRowUse use) const {
  const RemoteLogRecord* r = RowLogRecord(row);
  return r ? BuildLogRow(*r, m_panel, m_nDateFormat, m_text, use) : LogRow{};
}

std::optional<int> LogListModel::FindReturnRow(std::optional<uint32_t> logNo) const {
  if (!logNo || m_rowRecord.empty()) return std::nullopt;
  const int count = int(m_records->size());
  int found = -1;
  // Searches from the table's end, so when numbers repeat the record with the highest index wins.
  for (int i = count - 1; i >= 0; --i) {
    if ((*m_records)[size_t(i)].LogNo() == *logNo) {
      found = i;
      break;
    }
  }
  if (found < 0) return std::nullopt;
  // p is the row the record would have if every record were listed, since rows run from the last
  // index down.
  const int p = count - 1 - found;
  // Hidden records only move a row upward, so the search starts at p (or the last row) and goes
  // toward row 0. With 10 records and found 6, p is 3; if record 8 is hidden, the rows hold 9, 7,
  // 6, and the record is found at row 2.
  for (int row = std::min(p, RowCount() - 1); row >= 0; --row)
    if (m_rowRecord[size_t(row)] == found) return row;
  // When the record is not listed, the row at its unfiltered position is used if the list has that
  // row.
  if (p < RowCount()) return p;
  return std::nullopt;
}

// The list is flat: a valid parent has no rows and no columns.
int LogListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : RowCount(); }

int LogListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kLogColumns; }

QVariant LogListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.column() < 0 || index.column() >= kLogColumns)
    return {};
  // Each cell request builds the whole row again and returns one column of it.
  return RowTexts(index.row())[size_t(index.column())];
}

}  // namespace vidarc
