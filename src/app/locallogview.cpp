/*
 * Turns local log records into the log panel's five-column rows and builds the print job over
 * those rows. A record's type text is found through a small table keyed by group bit, with up to
 * three event texts per group, each looked up through the caller's text function. Only connection
 * records copy their two texts into columns 3 and 4.
 */
#include "app/locallogview.h"

namespace vidarc {
namespace {

struct GroupTexts {
  uint32_t group;
  std::array<uint32_t, 3> events;  // text of event bit 0, 1, 2 (0: none)
};
// Entries are tried in table order, which is ascending bit order, so the first match is the lowest
// set group bit. A text id of 0 means that event bit has no text.
constexpr GroupTexts kGroupTexts[] = {
    {LOCALLOG_PROGRAM, {5360, 5361, 0}},
    // 5362-5364 are the recorder log's types: the client's own connection
    // events take texts of their own.
    {LOCALLOG_CONNECT, {6160, 6161, 6162}},
    {LOCALLOG_PLAYBACK, {5365, 5366, 0}},
    {LOCALLOG_SETTINGS, {5004, 5368, 0}},
};

// Each byte becomes one Latin-1 character, so every byte value maps to a character.
QString Latin1(const std::string& s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

}  // namespace

LogRow LocalLogRow(const LocalLogRecord& r, int number, int dateFormat, const LogTextLookup& text) {
  LogRow row;
  row[0] = QString::asprintf("%04d", number);
  row[1] = FormatLogTime(dateFormat, uint32_t(r.time));
  // A record whose group matches no entry, or whose event bits have no text, keeps columns 2 to 4
  // empty.
  for (const GroupTexts& g : kGroupTexts) {
    if (!(r.group & g.group)) continue;
    for (size_t bit = 0; bit < g.events.size(); ++bit) {
      // The lowest event bit that has a text wins. In the connect group, event 6 (bits 1 and 2)
      // gives text 6161.
      if ((r.event & (1u << bit)) && g.events[bit] != 0) {
        row[2] = QLatin1Char(' ') + text(g.events[bit]);
        break;
      }
    }
    if (g.group == LOCALLOG_CONNECT) {
      row[3] = Latin1(r.text32);
      row[4] = Latin1(r.text128);
    }
    break;  // the lowest group bit decides
  }
  return row;
}

std::vector<LogRow> LocalLogRows(const std::vector<LocalLogRecord>& records, int dateFormat,
                                 const LogTextLookup& text) {
  std::vector<LogRow> rows;
  rows.reserve(records.size());
  // Walks backwards so that row 0 is the newest record, while the number stays the record's
  // 1-based place from the oldest. With three records, the rows read 0003, 0002, 0001.
  for (size_t k = records.size(); k > 0; --k) rows.push_back(LocalLogRow(records[k - 1], int(k), dateFormat, text));
  return rows;
}

LogPrintJob MakeLocalLogPrintJob(const std::vector<LogRow>& rows, const LogTextLookup& text) {
  LogPrintJob job;
  job.documentName = QString::fromLatin1(kLocalLogDocument);
  job.title = text(kLocalLogTitleText);
  job.layout = kLocalLogPageLayout;
  job.rowCount = int(rows.size());
  // rows[i] is read without a range check, so the printer may ask only for i below rowCount.
  job.row = [&rows](int i) { return rows[size_t(i)]; };
  return job;
}

}  // namespace vidarc
