#include "util/text.h"

#include <gtest/gtest.h>

namespace vidarc {
namespace {

TEST(Text, EveryByteSurvivesARoundTrip) {
  std::string all;
  for (int i = 1; i < 256; ++i) all += char(i);
  EXPECT_EQ(TextToBytes(BytesToText(all)), all);
}

TEST(Text, FieldsStopAtNulAndAreCut) {
  char field[8];
  CopyToField(field, sizeof field, "abcdefghij");
  EXPECT_EQ(FieldToBytes(field, sizeof field), "abcdefg");
  EXPECT_EQ(field[7], 0);
  CopyToField(field, sizeof field, "ab");
  EXPECT_EQ(FieldToBytes(field, sizeof field), "ab");
  for (int i = 2; i < 8; ++i) EXPECT_EQ(field[i], 0);
  // A field without a NUL is read to its end, never past it.
  char full[4] = {'w', 'x', 'y', 'z'};
  EXPECT_EQ(FieldToBytes(full, sizeof full), "wxyz");
  EXPECT_EQ(FieldToText(full, sizeof full), QStringLiteral("wxyz"));
}

// IDs and names from the recorder are compared without regard to the case of
// their ASCII letters; other bytes (Latin-1 letters among them) are never
// changed, whatever the locale says.
TEST(Text, AsciiCaseLeavesOtherBytesAlone) {
  EXPECT_EQ(AsciiLower("AdMiN-09_Z"), "admin-09_z");
  EXPECT_EQ(AsciiUpper("cam 7 zz"), "CAM 7 ZZ");
  const std::string latin1 = "\xC0\xE9\xDF@[`{";
  EXPECT_EQ(AsciiLower(latin1), latin1);
  EXPECT_EQ(AsciiUpper(latin1), latin1);
}

}  // namespace
}  // namespace vidarc
