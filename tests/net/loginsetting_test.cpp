/*
 * Tests the login settings against a registry file in a fresh temporary directory, so each first
 * load sees nothing stored: defaults, a save-and-load round trip with an empty stored password,
 * the port rule and address resolution.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "net/loginsetting.h"
#include "platform/registry.h"
#include "util/text.h"

using namespace vidarc;

class LoginSetting : public ::testing::Test {
 protected:
  // SetUp runs before each test, so no test sees another's saved values.
  void SetUp() override { SetRegistryFile(TextToBytes(m_dir.path()) + "/reg.conf"); }
  QTemporaryDir m_dir;
};

TEST_F(LoginSetting, FirstRunThenRoundTripWithoutPassword) {
  ServerSetting s = LoadServerSetting();
  EXPECT_TRUE(s.defaultPort);
  EXPECT_EQ(2000, s.port);
  EXPECT_EQ("", s.address);
  EXPECT_EQ("", s.userId);
  EXPECT_EQ("", s.description);

  SaveServerSetting("Recorder.Example", 2000, "admin", "front door");
  s = LoadServerSetting();
  EXPECT_FALSE(s.defaultPort);  // a stored port shows the port from now on
  EXPECT_EQ(2000, s.port);
  EXPECT_EQ("Recorder.Example", s.address);
  EXPECT_EQ("admin", s.userId);
  EXPECT_EQ("front door", s.description);
  std::string pw = "x";
  // pw starts as "x" so the check proves the save wrote an empty Password value.
  ASSERT_TRUE(RegGetString(kServerIpKey, "Password", pw));
  EXPECT_EQ("", pw);
}

TEST_F(LoginSetting, PortRule) {
  struct {
    bool def;
    const char* text;
    int port;
    bool valid;
  } cases[] = {{true, "", 2000, true},        {true, "7000", 2000, true},  {false, "65534", 65534, true},
               {false, "1", 1, true},         {false, "65535", 65535, false}, {false, "0", 0, false},
               {false, "abc", 0, false},      {false, "", 0, false},       {false, "12a", 0, false},
               {false, "99999999999", 0, false}};
  for (auto c : cases) {
    // With the default ticked the text is ignored; bad, empty or overflowing text gives 0, which
    // is invalid, as is 65535.
    EXPECT_EQ(c.port, PortFromText(c.def, c.text)) << c.text;
    EXPECT_EQ(c.valid, IsValidPort(PortFromText(c.def, c.text))) << c.text;
  }
}

TEST_F(LoginSetting, NamesResolveAddressesStayAsTyped) {
  // Names resolve; dotted text keeps its zeros, and an unresolvable name returns unchanged.
  EXPECT_EQ("127.0.0.1", ResolveAddress("localhost"));
  EXPECT_EQ("192.168.001.010", ResolveAddress("192.168.001.010"));
  EXPECT_EQ("", ResolveAddress(""));
  EXPECT_EQ("no-such-host.invalid", ResolveAddress("no-such-host.invalid"));
}
