#pragma once
// The local log panel's rows and printout over the records of the bounded
// log reader (locallog.h): the list shows the newest record first, numbered
// from the oldest (1); the printout is the list's rows on the log pages.
#include <vector>

#include "app/locallog.h"
#include "search/logprint.h"
#include "search/logrows.h"

namespace vidarc {

// The printout's document name, its title text and the Print button's text
// (the pack's 5527 and 5604 are a month name and a record kind).
constexpr const char* kLocalLogDocument = "Local Log";
constexpr uint32_t kLocalLogTitleText = 6158;
constexpr uint32_t kLocalLogPrintText = 6159;

// The row of a record numbered `number`: "%04d", the time by the date
// format (as the log lists), and by the lowest group bit and within it the
// lowest event bit the type text with one leading blank; a connection
// record adds its two texts.
LogRow LocalLogRow(const LocalLogRecord& r, int number, int dateFormat, const LogTextLookup& text);

// The list's rows: `records` oldest first, row 0 the newest.
std::vector<LogRow> LocalLogRows(const std::vector<LocalLogRecord>& records, int dateFormat,
                                 const LogTextLookup& text);

// The print job of the list's rows (which must outlive it).
LogPrintJob MakeLocalLogPrintJob(const std::vector<LogRow>& rows, const LogTextLookup& text);

}  // namespace vidarc
