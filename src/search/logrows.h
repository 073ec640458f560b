#pragma once
// The texts of a log row: one builder for the lists, the printout and the
// first row of the detail list, so that the three never disagree. And the
// list model of the log panels over a split table.
#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "search/logrecords.h"

namespace vidarc {

// A resource text by id: the program passes the resource pack's lookup,
// tests a table of their own.
using LogTextLookup = std::function<QString(uint32_t id)>;

// Five cells: number, date and time, type, fourth and last column.
constexpr int kLogColumns = 5;
using LogRow = std::array<QString, kLogColumns>;
// A list cell holds at most this many characters.
constexpr int kLogCellChars = 127;

// Column widths of the log lists and of the detail list.
constexpr std::array<int, kLogColumns> kLogColumnWidths = {50, 150, 120, 70, 336};
constexpr std::array<int, kLogColumns> kLogDetailColumnWidths = {50, 150, 200, 70, 336};

// "yyyy-mm-dd hh:mm:ss" with the date in the order of the setting: 0
// year-month-day, 1 month-day-year, any other day-month-year. A time of 2^31
// or above counts as 0 (1970-01-01 00:00:00).
QString FormatLogTime(int dateFormat, uint32_t t);

// The list shows the Archive panel's type text with a leading blank, the
// printout without; every other text is the same in both.
enum class LogRowUse { kList, kPrint };

// The row of a record in a panel's list. The All panel formats a record by
// its lowest type bit (none set: only the number and the time); the typed
// panels by their own type; the Archive panel as a backup entry. The detail
// list's first row is the Operation panel's row.
LogRow BuildLogRow(const RemoteLogRecord& r, LogPanelKind panel, int dateFormat, const LogTextLookup& text,
                   LogRowUse use = LogRowUse::kList);

// One log panel's list: the records the panel lists for the viewer, the
// last record first. Cell texts are built when they are looked at.
class LogListModel : public QAbstractTableModel {
 public:
  LogListModel(LogPanelKind panel, LogTable records, const LogViewer& viewer, int dateFormat, LogTextLookup text,
               QObject* parent = nullptr);

  LogPanelKind Panel() const { return m_panel; }
  const LogTable& Table() const { return m_records; }
  int RowCount() const { return int(m_rowRecord.size()); }
  // The index in the table of a row's record; -1 outside the list.
  int RowRecord(int row) const;
  const RemoteLogRecord* RowLogRecord(int row) const;
  // The record at a table index; null outside the table.
  const RemoteLogRecord* Record(int recordIndex) const;
  LogRow RowTexts(int row, LogRowUse use = LogRowUse::kList) const;

  // The row to select again when the panel comes back from a detail view:
  // the newest record with that number; its row, searched from where it
  // would be with nothing hidden towards the top; that row itself when the
  // record is not listed. None without a number, a record or a row.
  std::optional<int> FindReturnRow(std::optional<uint32_t> logNo) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  LogPanelKind m_panel;
  LogTable m_records;
  int m_nDateFormat;
  LogTextLookup m_text;
  std::vector<int> m_rowRecord;
};

}  // namespace vidarc
