/*
 * Table-driven checks of the input validators: which width and height pairs count as a resolution,
 * which strings are only digits and dots, how dotted IPv4 text is normalized in place, how a bare
 * name matches a path's file name, and which names pass as file names.
 */
#include "util/checks.h"

#include <gtest/gtest.h>

namespace vidarc {
namespace {

TEST(IsValidResolution, Table) {
  // Width and height are judged as a pair: 704 passes with 240 and 576 but not with 120, and 176
  // passes with 120 but not with 240.
  struct { int w, h; bool ok; } cases[] = {
      {720, 480, true}, {180, 144, true}, {176, 120, true}, {352, 240, true}, {360, 288, true},
      {704, 240, true}, {704, 576, true}, {720, 288, true},
      {704, 120, false}, {176, 240, false}, {352, 480, false}, {0, 0, false}, {4080, 4080, false},
      {720, 577, false}, {-720, 480, false},
  };
  for (auto c : cases) EXPECT_EQ(IsValidResolution(c.w, c.h), c.ok) << c.w << "x" << c.h;
}

// Only the character set is checked, so the empty string and three dots pass while letters or a
// trailing space fail.
TEST(IsIpString, DigitsAndDotsOnly) {
  EXPECT_TRUE(IsIpString(""));
  EXPECT_TRUE(IsIpString("192.168.1.1"));
  EXPECT_TRUE(IsIpString("..."));
  EXPECT_FALSE(IsIpString("host.example"));
  EXPECT_FALSE(IsIpString("1.2.3.4 "));
}

TEST(NormalizeIp, Table) {
  struct { const char* in; bool ok; const char* out; } cases[] = {
      {"010.001.000.099", true, "10.1.0.99"},
      {"192.168.1.20", true, "192.168.1.20"},
      {"0.0.0.0", true, ""},
      {"255.255.255.255", true, "255.255.255.255"},
      // Refused, never rewritten into another host.
      {"256.1.1.1", false, "256.1.1.1"},
      {"192.168.1", false, "192.168.1"},
      {"1.2.3.4.5", false, "1.2.3.4.5"},
      {"1..2.3", false, "1..2.3"},
      {"", false, ""},
      {"a.b.c.d", false, "a.b.c.d"},
      {"0001.2.3.4", false, "0001.2.3.4"},
      {"1.2.3.4.", false, "1.2.3.4."},
  };
  for (auto c : cases) {
    std::string s = c.in;
    EXPECT_EQ(NormalizeIp(s), c.ok) << c.in;
    EXPECT_EQ(s, c.out) << c.in;
  }
}

// The name is compared with case against the last path component without its extension, under
// either backslash or slash separators.
TEST(IsSameFileName, Table) {
  EXPECT_TRUE(IsSameFileName("rec_001", "D:\\Download\\rec_001.idx"));
  EXPECT_FALSE(IsSameFileName("REC_001", "D:\\Download\\rec_001.idx"));
  EXPECT_TRUE(IsSameFileName("rec_001", "/home/op/Download/rec_001.vid"));
  EXPECT_TRUE(IsSameFileName("rec_001", "rec_001.aud"));
  EXPECT_FALSE(IsSameFileName("rec", "a.b"));
}

// Empty names, "." and "..", and names holding a separator or a newline are refused; spaces and an
// extension are allowed.
TEST(IsSafeFileName, Table) {
  EXPECT_TRUE(IsSafeFileName("rec_001"));
  EXPECT_TRUE(IsSafeFileName("Camera 1.jpg"));
  EXPECT_FALSE(IsSafeFileName(""));
  EXPECT_FALSE(IsSafeFileName(".."));
  EXPECT_FALSE(IsSafeFileName("."));
  EXPECT_FALSE(IsSafeFileName("../etc"));
  EXPECT_FALSE(IsSafeFileName("a\\b"));
  EXPECT_FALSE(IsSafeFileName(std::string("a\nb")));
}

}  // namespace
}  // namespace vidarc
