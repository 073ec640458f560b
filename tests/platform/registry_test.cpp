#include "platform/registry.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "util/text.h"

namespace vidarc {
namespace {

const std::string kKey = "Software\\Ostrel\\Vidarc\\LocalSetup";

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    SetRegistryFile(TextToBytes(m_dir.path()) + "/reg.conf");
  }
  QTemporaryDir m_dir;
};

TEST_F(Registry, TypedValuesRoundTrip) {
  EXPECT_TRUE(RegSetString(kKey, "Location", std::string("C:\\Vid\xE9o", 8)));
  EXPECT_TRUE(RegSetDword(kKey, "DrawMode", 0xFFFFFFFEu));
  std::vector<uint8_t> bin = {0, 1, 2, 255, 0, 128};
  EXPECT_TRUE(RegSetBinary(kKey, "Opacity", bin));

  std::string s;
  uint32_t d = 0;
  std::vector<uint8_t> b;
  EXPECT_TRUE(RegGetString(kKey, "Location", s));
  EXPECT_EQ(s, std::string("C:\\Vid\xE9o", 8));
  EXPECT_TRUE(RegGetDword(kKey, "DrawMode", d));
  EXPECT_EQ(d, 0xFFFFFFFEu);
  EXPECT_TRUE(RegGetBinary(kKey, "Opacity", b));
  EXPECT_EQ(b, bin);
}

TEST_F(Registry, MissingOrWrongTypeIsNotFound) {
  std::string s;
  uint32_t d = 7;
  EXPECT_FALSE(RegGetString(kKey, "Nothing", s));
  EXPECT_TRUE(RegSetString(kKey, "Name", "x"));
  EXPECT_FALSE(RegGetDword(kKey, "Name", d));
  EXPECT_EQ(d, 7u);
  EXPECT_TRUE(RegDeleteValue(kKey, "Name"));
  EXPECT_FALSE(RegGetString(kKey, "Name", s));
}

TEST_F(Registry, KeysAreSeparate) {
  EXPECT_TRUE(RegSetString("Software\\Ostrel\\Vidarc\\IPSetup", "ServerIP", "10.0.0.1"));
  std::string s;
  EXPECT_FALSE(RegGetString(kKey, "ServerIP", s));
  EXPECT_TRUE(RegGetString("Software\\Ostrel\\Vidarc\\IPSetup", "ServerIP", s));
  EXPECT_EQ(s, "10.0.0.1");
}

}  // namespace
}  // namespace vidarc
