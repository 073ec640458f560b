/*
 * Checks ParseSparseHex, which builds a byte vector from "offset: bytes" lines with an optional
 * length, "#" comments, "byte*count" repeats and quoted text. Unwritten bytes are zero. A failed
 * parse returns false with a message naming the line or the problem.
 */
#include "sparsehex.h"

#include <gtest/gtest.h>

namespace vidarc::sim {
namespace {

TEST(SparseHex, BytesRepeatsTextAndLength) {
  std::vector<uint8_t> b;
  std::string error;
  ASSERT_TRUE(ParseSparseHex("# header\n"
                             "length 12\n"
                             "0: 03 1d   # version\n"
                             "4: ab*3\n"
                             "7: \"A#B\" 00 # a quoted '#' is text\n",
                             b, error))
      << error;
  // Bytes 2–3 were never written and stay zero; "length 12" pads the end with two zeros after
  // offset 9.
  EXPECT_EQ(b, (std::vector<uint8_t>{0x03, 0x1D, 0, 0, 0xAB, 0xAB, 0xAB, 'A', '#', 'B', 0, 0}));
  ASSERT_TRUE(ParseSparseHex("5: 01\n", b, error));
  // Without a length the vector ends at the last written byte, here 6 bytes, and b's earlier
  // content is replaced.
  EXPECT_EQ(b, (std::vector<uint8_t>{0, 0, 0, 0, 0, 1}));
  ASSERT_TRUE(ParseSparseHex("length 0\n", b, error));
  EXPECT_TRUE(b.empty());
}

TEST(SparseHex, MistakesNameTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"0: 01\n1: 0g\n", "line 2"},
      {"0: 01 02\n1: 03\n", "written twice"},
      {"length 2\n0: 01 02 03\n", "past the length"},
      {"0x10: 01\n", "expected OFFSET"},
      {"0: 1\n", "hex byte"},
      {"0: 01*0\n", "repeat"},
      {"0: \"open\n", "unterminated"},
      {"length 99999999\n", "length too large"},
      {"1048576: 01\n", "offset beyond"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b;
    std::string error;
    EXPECT_FALSE(ParseSparseHex(c.text, b, error)) << c.text;
    // Only a fragment of each message is matched, so wording around it may change.
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
  }
}

}  // namespace
}  // namespace vidarc::sim
