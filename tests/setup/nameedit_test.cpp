/*
 * Checks ApplyNameEdit, which takes the text before and after a keystroke or paste and returns the
 * filtered text, the cursor and whether anything changed. Camera titles are uppercased and mail
 * texts keep their case. Characters outside the allowed set are dropped, and typed or pasted text
 * is cut at the rules' limit. A longer received text is kept as long as an edit does not add to
 * it. IsNameChar is checked for every byte value.
 */
#include "setup/frame/pages/nameedit.h"

#include <gtest/gtest.h>

#include <string>

namespace vidarc {
namespace {

// Thirty-one characters, one more than a title may be typed to; k30 is its first 30.
const std::string k31 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234";
const std::string k30 = k31.substr(0, 30);

TEST(NameEdit, TypingAndPastingAreFilteredCappedAndCut) {
  struct Case {
    const char* what;
    std::string before, after;
    NameEditRules rules;
    std::string text;
    size_t cursor;
  };
  // The cursor lands after the text that was inserted and kept. In "paste over a selection" it
  // lands after HEABC, at 5. Mail texts may be typed to 120 characters, though received ones of up
  // to 127 stay whole.
  const Case cases[] = {
      {"typed letter in capitals", "", "a", kCameraTitleRules, "A", 1},
      {"mail texts keep their case", "", "a", kMailTextRules, "a", 1},
      {"a comma is refused", "CAM", "CAM,", kCameraTitleRules, "CAM", 3},
      {"every allowed sign", "", "a-b.c/d@e_f 9", kCameraTitleRules, "A-B.C/D@E_F 9", 13},
      {"paste filtered", "", "ab,(c) d", kCameraTitleRules, "ABC D", 5},
      {"inserted in the middle", "CAM1", "CAxM1", kCameraTitleRules, "CAXM1", 3},
      {"paste over a selection", "HELLO", "HEabcO", kCameraTitleRules, "HEABCO", 5},
      {"repeated letters", "AA", "AAa", kCameraTitleRules, "AAA", 3},
      {"an 8-bit character is refused", "CAM", "CAM\xE9", kCameraTitleRules, "CAM", 3},
      {"backspace", "CAM1", "CAM", kCameraTitleRules, "CAM", 3},
      {"the 31st typed character is refused", k30, k30 + "X", kCameraTitleRules, k30, 30},
      {"a paste is cut at the limit", "ABC", "ABC" + std::string(40, 'q'), kCameraTitleRules,
       "ABC" + std::string(27, 'Q'), 30},
      {"a received 31-character title takes no more", k31, k31 + "X", kCameraTitleRules, k31, 31},
      {"and shrinks when edited", k31, k30, kCameraTitleRules, k30, 30},
      {"a selection replaced by a long paste", k31, std::string(40, 'z'), kCameraTitleRules, std::string(30, 'Z'),
       30},
      {"the 121st mail character is refused", std::string(120, 'm'), std::string(120, 'm') + "n", kMailTextRules,
       std::string(120, 'm'), 120},
      {"a 127-character mail text stays whole", std::string(127, 'm'), std::string(126, 'm'), kMailTextRules,
       std::string(126, 'm'), 126},
  };
  for (const Case& c : cases) {
    const NameEditResult r = ApplyNameEdit(c.before, c.after, c.rules);
    EXPECT_EQ(r.text, c.text) << c.what;
    EXPECT_EQ(r.cursor, c.cursor) << c.what;
    // The change flag follows the resulting text only, so a refused keystroke reports no change.
    EXPECT_EQ(r.changed, c.text != c.before) << c.what;
  }
}

TEST(NameEdit, NameCharacters) {
  // All 256 byte values are tried, so any byte from 128 up, as char, must be refused.
  for (int c = 0; c < 256; ++c) {
    const char ch = char(c);
    const bool want = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                      std::string(" -./@_").find(ch) != std::string::npos;
    EXPECT_EQ(IsNameChar(ch), want) << c;
  }
}

}  // namespace
}  // namespace vidarc
