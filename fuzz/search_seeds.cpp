// Writes the seed corpus of search_fuzz into the folder given (the files in
// fuzz/corpus/search were made by it): each seed is the 16-byte head that
// search_fuzz.cpp describes, a month table, a day table and a script.
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "util/bytes.h"

using namespace vidarc;

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t Utc(int y, int mo1, int d1, int h = 0, int mi = 0) {
  struct tm t {};
  t.tm_year = y - 1900; t.tm_mon = mo1 - 1; t.tm_mday = d1; t.tm_hour = h; t.tm_min = mi;
  return uint32_t(timegm(&t));
}

Bytes Month(uint32_t year, std::vector<std::pair<int, int>> days) {
  Bytes b(376, 0);
  PutBE32(b.data(), year);
  for (auto [m, d] : days) b[size_t(4 + 31 * m + d)] = 1;
  return b;
}

Bytes Day(uint32_t mask, uint8_t type, uint32_t start, uint32_t end, uint8_t id = 0) {
  Bytes b(24, 0);
  PutBE32(b.data(), mask);
  b[4] = type;
  b[8] = id;
  b[15] = id;
  PutBE32(b.data() + 16, start);
  PutBE32(b.data() + 20, end);
  return b;
}

Bytes Seed(int pcYear, int format, uint16_t mask, int channels, uint8_t state, const std::vector<Bytes>& months,
           const std::vector<Bytes>& days, const Bytes& script, int16_t row = 0, uint32_t start = 0) {
  Bytes m, d;
  for (const Bytes& b : months) m.insert(m.end(), b.begin(), b.end());
  for (const Bytes& b : days) d.insert(d.end(), b.begin(), b.end());
  Bytes out(16, 0);
  out[0] = uint8_t((pcYear - 1990) & 63);
  out[1] = uint8_t(format);
  PutBE16(out.data() + 2, mask);
  out[4] = uint8_t(channels);
  out[5] = state;
  PutBE16(out.data() + 6, uint16_t(m.size()));
  PutBE16(out.data() + 8, uint16_t(d.size()));
  PutBE16(out.data() + 10, uint16_t(row));
  PutBE32(out.data() + 12, start);
  out.insert(out.end(), m.begin(), m.end());
  out.insert(out.end(), d.begin(), d.end());
  out.insert(out.end(), script.begin(), script.end());
  return out;
}

// Script helpers: an action byte and its arguments.
void S16(Bytes& s, int v) { s.push_back(uint8_t(v >> 8)); s.push_back(uint8_t(v)); }
void U32(Bytes& s, uint32_t v) { for (int i = 3; i >= 0; --i) s.push_back(uint8_t(v >> (8 * i))); }
Bytes Zooms() {
  Bytes s;
  s.push_back(11);                       // paint
  s.push_back(4); S16(s, 200); S16(s, 100);  // press
  s.push_back(5); S16(s, 203); s.push_back(1);  // drag
  s.push_back(6); S16(s, 203);           // release: zoom in
  s.push_back(11);
  s.push_back(8); S16(s, 120);           // wheel
  s.push_back(9); s.push_back(1);        // Right
  s.push_back(7);                        // zoom out
  s.push_back(4); S16(s, 401); S16(s, 100);
  s.push_back(6); S16(s, 401);           // click at 24:00:00
  s.push_back(11);
  s.push_back(12); S16(s, 300); S16(s, 320);
  return s;
}

bool Write(const std::string& dir, const char* name, const Bytes& b) {
  const std::string path = dir + "/" + name;
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = fwrite(b.data(), 1, b.size(), f) == b.size();
  return fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: search_seeds FOLDER\n");
    return 2;
  }
  const std::string dir = argv[1];
  const uint32_t D = Utc(2009, 3, 7);
  bool ok = true;

  // An archive: two years, a duplicate year, flags only past a month's end;
  // a day with a stretch over midnight, one over the whole month and one of
  // the same day a month earlier.
  {
    Bytes script = {2, 6};  // click the 7th
    Bytes z = Zooms();
    script.insert(script.end(), z.begin(), z.end());
    ok &= Write(dir, "archive", Seed(2009, 0, 0xFFFF, 16, 0,
                                     {Month(2008, {{10, 3}}), Month(2009, {{1, 29}, {1, 30}}), Month(2009, {{2, 6}, {2, 7}})},
                                     {Day(0x1, 0x01, D - 3600, D + 3600), Day(0x3, 0x05, Utc(2009, 2, 20), Utc(2009, 3, 20)),
                                      Day(0x8, 0x20, Utc(2009, 2, 7, 10), Utc(2009, 2, 7, 11)),
                                      Day(0x8000, 0x02, D + 86000, D + 90000)},
                                     script));
  }
  // Nothing anywhere, a clock past 2037.
  ok &= Write(dir, "empty_late_clock", Seed(2045, 1, 0x000F, 4, 0, {}, {}, {1, 0, 9, 23, 2, 0}));
  // Events of the three kinds and an unknown one, during an event playback.
  {
    Bytes script = {13, 1, 14, 0, 1, 1, 15, 13, 0, 14, 0, 0, 1, 15, 3, 13, 2};
    ok &= Write(dir, "events", Seed(2009, 2, 0x0003, 8, 0x03, {},
                                    {Day(0x1, 1, D + 100, D + 200, 1), Day(0x2, 2, D + 300, D + 400, 2),
                                     Day(0x1, 1, D + 500, D + 600, 3), Day(0x3, 4, D + 700, D + 800, 4),
                                     Day(0x1, 8, D + 900, D + 1000, 5), Day(0x10, 1, D, D + 1, 6)},
                                    script, 1, D + 300));
  }
  // The go-to panel and the channel panel.
  ok &= Write(dir, "goto_channels", Seed(1995, 0, 0x00FF, 8, 0, {}, {},
                                         {16, 0, 17, 1, 3, 17, 2, 32, 18, 10, 30, 45, 19, 20, 1, 1, 20, 2, 1, 21, 2, 0,
                                          22, 1, 21, 5, 1, 22, 0, 19}));
  // The download panels: a day's time range edited, sized and backed up,
  // an event sized, a date range opened on a playback's mark and sized on
  // an optical data folder; a strip that outgrows its size.
  {
    Bytes s = {2, 6, 25, 3, 25, 0, 1};
    s.push_back(24); S16(s, 300); S16(s, 200); s.push_back(0); S16(s, 300); S16(s, 300);
    s.insert(s.end(), {26, 0, 29, 0, 0}); U32(s, 51200); s.insert(s.end(), {40, 0});
    s.insert(s.end(), {30, 0, 4, 4, 'g', 'a', 't', 'e'});
    s.insert(s.end(), {27, 1, 1, 27, 0}); S16(s, 0); s.push_back(1);
    s.insert(s.end(), {29, 1, 1}); U32(s, 2048); s.insert(s.end(), {40, 0, 30, 1, 4, 0});
    s.insert(s.end(), {28, 1, 2, 5, 1, 28, 0, 7, 11, 31, 1, 1});
    s.insert(s.end(), {29, 2, 2}); U32(s, 700); s.insert(s.end(), {0, 0});
    s.insert(s.end(), {31, 0}); U32(s, 1000); s.push_back(1);
    s.insert(s.end(), {31, 1}); U32(s, 1700);
    s.insert(s.end(), {31, 2});
    ok &= Write(dir, "downloads", Seed(2009, 0, 0xFFFF, 16, 0x10, {Month(2009, {{2, 6}})},
                                       {Day(0x3, 0x01, D + 3600, D + 7200), Day(0x1, 2, D + 300, D + 400, 2),
                                        Day(0x2, 2, D + 500, D + 900, 3), Day(0x1, 1, D + 1000, D + 1100, 4)},
                                       s, 0, D + 36000));
  }
  return ok ? 0 : 1;
}
