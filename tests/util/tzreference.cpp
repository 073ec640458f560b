/*
 * Runs the system zdump tool for one zone and turns its verbose listing into daylight-saving
 * transitions that tests compare against. ZoneTransitions reads the pipe line by line, ParseLine
 * keeps the UT time, isdst flag and gmtoff of each line it understands, and ParseZdumpTime turns
 * the UT date text into seconds through WallValue. Two lines one second apart whose isdst flags
 * differ become one transition.
 */
#include "tzreference.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

#include "util/calendar.h"

namespace vidarc::test {

namespace {

// "Sun Mar 30 01:00:00 2008" -> seconds since 1970.
bool ParseZdumpTime(const std::string& text, int64_t& out) {
  // Month names must match exactly; the index passed to WallValue is zero-based (Jan -> 0), and
  // the weekday is read but not used.
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char weekday[8], month[8];
  int day, hour, minute, second, year;
  // %7s keeps each word within its 8-byte buffer; a line without all seven fields is refused.
  if (std::sscanf(text.c_str(), "%7s %7s %d %d:%d:%d %d", weekday, month, &day, &hour, &minute, &second, &year) != 7)
    return false;
  for (int m = 0; m < 12; ++m) {
    if (std::strcmp(month, kMonths[m]) == 0) {
      out = WallValue(year, m, day, hour, minute, second);
      return true;
    }
  }
  return false;
}

struct Line {
  int64_t utc;
  bool dst;
  int gmtoff;
};

bool ParseLine(const std::string& line, Line& out) {
  // "<zone>  Sun Mar 30 01:00:00 2008 UT = Sun Mar 30 02:00:00 2008 BST isdst=1 gmtoff=3600"
  const size_t ut = line.find(" UT = ");
  const size_t isdst = line.find("isdst=");
  const size_t gmtoff = line.find("gmtoff=");
  if (ut == std::string::npos || isdst == std::string::npos || gmtoff == std::string::npos) return false;
  // The zone name is the first word, so the UT time runs from the first non-space after it up to "
  // UT = ".
  const size_t firstSpace = line.find(' ');
  const size_t start = line.find_first_not_of(' ', firstSpace);
  if (!ParseZdumpTime(line.substr(start, ut - start), out.utc)) return false;
  out.dst = line[isdst + 6] == '1';
  // atoi stops at the first non-digit, so the newline kept by fgets does no harm.
  out.gmtoff = std::atoi(line.c_str() + gmtoff + 7);
  return true;
}

}  // namespace

std::vector<TzTransition> ZoneTransitions(const std::string& zone, int firstYear, int lastYear, std::string& error) {
  std::vector<TzTransition> out;
  const std::string command =
      "zdump -v -c " + std::to_string(firstYear) + "," + std::to_string(lastYear + 1) + " " + zone + " 2>&1";
  // pclose as the deleter closes the pipe on every return path.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) {
    error = "zdump could not be started";
    return out;
  }
  std::vector<Line> lines;
  char buf[512];
  while (std::fgets(buf, sizeof buf, pipe.get())) {
    Line l;
    if (ParseLine(buf, l)) lines.push_back(l);
  }
  // zdump lists each transition as the last second before it and the first
  // second after it.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    // Lines at t and t+1 with isdst 0 then 1 and gmtoff 0 then 3600 yield {t+1, true, 0, 3600};
    // lines that are not adjacent or keep the same flag are skipped.
    if (lines[i + 1].utc != lines[i].utc + 1 || lines[i].dst == lines[i + 1].dst) continue;
    out.push_back({lines[i + 1].utc, lines[i + 1].dst, lines[i].gmtoff, lines[i + 1].gmtoff});
  }
  if (out.empty()) error = "zdump listed no transitions for " + zone + " (is tzdata installed?)";
  return out;
}

}  // namespace vidarc::test
