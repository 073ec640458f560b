// The values the Display and Event pages may write, as the field table holds
// them: the property run and the fuzzer check every page write against it.
#include <gtest/gtest.h>

#include "config/configrecord.h"
#include "setup/frame/pages/pagetext.h"

namespace vidarc {
namespace {

// Each field gets sample values on both sides of its range or set. Dwell legal values are only
// certain steps, and event duration 2 is a fixed list.
TEST(PageFields, LegalValuesOfTheDisplayAndEventPages) {
  struct Case {
    FieldId field;
    std::vector<uint32_t> legal, illegal;
  };
  const Case cases[] = {
      {FieldId::kHue, {0, 50, 100}, {101, 255}},
      {FieldId::kBrightness, {0, 100}, {101}},
      {FieldId::kCovert, {0, 1}, {2}},
      {FieldId::kSequenceMode, {0, 6}, {7, 9}},
      {FieldId::kDwell, {0, 1, 4, 5, 10, 15, 235, 240}, {6, 7, 11, 63, 238, 245, 250}},
      {FieldId::kEventSequence, {0, 1}, {2}},
      {FieldId::kDisplayList636, {0, 3}, {4}},
      {FieldId::kDisplayList639, {0, 6}, {7}},
      {FieldId::kDisplayList5125, {0, 1}, {2}},
      {FieldId::kDisplayList5421, {0, 4}, {5, 9}},
      {FieldId::kDisplayList10224, {0, 2}, {3}},
      {FieldId::kEtcFirst, {0, 1}, {2}},
      {FieldId::kEtcSecond, {0, 3}, {4}},
      {FieldId::kCameraState, {0, 1}, {2, 7}},
      {FieldId::kMailOption, {0, 1, 2}, {3, 5}},
      {FieldId::kMailTimeHour, {0, 23}, {24, 30}},
      {FieldId::kMailTimeMinute, {0, 59}, {60}},
      {FieldId::kMailTime4Second, {0, 59}, {60}},
      {FieldId::kMailWeekEntry, {0, 6}, {7, 9}},
      {FieldId::kEventDuration2, {5, 10, 30, 60, 90, 120, 150, 180, 210, 240}, {0, 6, 3000000000u}},
      {FieldId::kEventDuration3, {5, 240}, {241}},
      {FieldId::kEventOptionThird, {0, 2}, {3}},
      {FieldId::kEventActions1, {0, 1}, {2}},
      {FieldId::kEventLateThird, {0, 1}, {2}},
      {FieldId::kAttachImage, {0, 1}, {2}},
  };
  for (const Case& c : cases) {
    for (uint32_t v : c.legal) EXPECT_TRUE(IsLegal(c.field, v)) << Field(c.field).name << " " << v;
    for (uint32_t v : c.illegal) EXPECT_FALSE(IsLegal(c.field, v)) << Field(c.field).name << " " << v;
  }
  // Titles: 31 characters and a zero in 32 bytes; mail texts 127 and a zero in 128.
  EXPECT_EQ(Field(FieldId::kCameraTitle).width, 32);
  EXPECT_EQ(Field(FieldId::kCameraTitle).type, FieldType::kText);
  EXPECT_EQ(Field(FieldId::kMailText).width, 128);
  EXPECT_EQ(Field(FieldId::kMailText).type, FieldType::kText);
  // The mail text field is marked secret, which the other fields here are not checked for.
  EXPECT_TRUE(Field(FieldId::kMailText).secret);
}

TEST(PageText, FormatsOverResourceTexts) {
  // Only ids 1 and 2 have text; any other id, including kTextCamera as the first cameras' labels
  // show, looks up as empty.
  const auto lookup = [](int id) -> std::string { return id == 1 ? "one" : id == 2 ? "two" : ""; };
  struct Case {
    PageText text;
    std::string want;
  };
  // A %s with no argument left becomes empty, as "one two " shows, and %% gives one %.
  const Case cases[] = {
      {Res(1), "one"},          {Lit("240"), "240"},     {Fmt("PTZ %s", 2), "PTZ two"},
      {Fmt("%s %s", 1, 2), "one two"}, {Fmt("%s/%s", 2, 1), "two/one"}, {Fmt("5%s", 1), "5one"},
      {Fmt("%s %s %s", 1, 2), "one two "}, {Lit("100%%"), "100%"},   {Res(9), ""},
      {CameraLabel(0), "01"},   {CameraLabel(15), "16"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatPageText(c.text, lookup), c.want) << c.text.format;
  EXPECT_EQ(CameraLabel(4), (PageText{"%s05", kTextCamera, 0}));
  // CameraLabel numbers cameras from 1 with two digits after the camera text.
  EXPECT_EQ(FormatPageText(CameraLabel(4), [](int) { return std::string("CAM"); }), "CAM05");
}

}  // namespace
}  // namespace vidarc
