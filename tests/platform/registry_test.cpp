/*
 * Checks the settings store that stands in for the registry: typed values stored under
 * backslash-separated keys in one file, chosen per test in a temporary directory. Values
 * round-trip byte-exact, reads of a missing value or the wrong type fail without touching the
 * output, and keys do not share values. A file larger than kRegistryFileLimit is not parsed: it is
 * renamed aside under an unused suffix, the rename is reported through the debug sink, and the
 * next write starts a new small file.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/trace.h"
#include "util/text.h"

namespace vidarc {
namespace {

const std::string kKey = "Software\\Ostrel\\Vidarc\\LocalSetup";

// Each test gets its own directory and file, so no values carry over between tests.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    SetRegistryFile(TextToBytes(m_dir.path()) + "/reg.conf");
  }
  QTemporaryDir m_dir;
};

TEST_F(Registry, TypedValuesRoundTrip) {
  // The explicit length of 8 keeps the non-ASCII byte, which must come back unchanged.
  EXPECT_TRUE(RegSetString(kKey, "Location", std::string("C:\\Vid\xE9o", 8)));
  // A value near the top of the 32-bit range shows there is no sign or width loss.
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
  // Reading a string value as a DWORD fails and leaves d at its earlier 7.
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

std::string g_reported;
// Appends, so every report made while handling one case is kept.
void Capture(const char* text, size_t length) { g_reported.append(text, length); }

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A settings file far larger than the program writes is never parsed: it is
// set aside whole, reported, and the settings start again from a new file.
TEST_F(Registry, OversizedFileIsSetAsideNotRead) {
  namespace fs = std::filesystem;
  const std::string file = RegistryFile();
  const std::string ours = "[Software]\nOstrel\\Vidarc\\LocalSetup\\Name=@ByteArray(sold)\n";
  std::string manyKeys = "[General]\n";
  // The key lines keep a valid syntax but grow past 3 MiB, so size alone must trigger the
  // set-aside.
  for (int i = 0; manyKeys.size() < 3u * 1024 * 1024; ++i) manyKeys += "k" + std::to_string(i) + "=v\n";
  std::string junk(kRegistryFileLimit + 1, '\0');
  // A varying byte pattern one byte past the limit; since it is never parsed, its content does not
  // matter.
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = char(i * 131 % 256);
  struct Case {
    const char* what;
    std::string bytes;
    uint64_t sparseSize;  // grown to this size with a hole (0: as written)
    const char* asideSuffix;
  };
  // Each aside takes the next free suffix, because the earlier ones are still present: .too-large
  // first, then .1, then .2.
  const Case cases[] = {
      {"a file of many keys", ours + manyKeys, 0, ".too-large"},
      {"one byte past the limit", junk, 0, ".too-large.1"},  // the first one is kept
      {"a large sparse file", ours, 512ull << 20, ".too-large.2"},
  };
  SetDebugSink(&Capture);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
    // Growing the file with a hole makes it 512 MiB on paper without writing the data, so only its
    // size is compared below.
    if (c.sparseSize) fs::resize_file(file, c.sparseSize);
    const uint64_t size = fs::file_size(file);
    g_reported.clear();

    std::string s;
    // The first read after the file is replaced is the one that finds the file oversized and sets
    // it aside.
    EXPECT_FALSE(RegGetString(kKey, "Name", s));  // the file's value is not taken
    const std::string aside = file + c.asideSuffix;
    // RegistrySetAside returns the path of the most recent aside.
    EXPECT_EQ(aside, RegistrySetAside());
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_EQ(size, fs::file_size(aside));
    if (!c.sparseSize) {
      EXPECT_EQ(c.bytes, Slurp(aside));
    }
    EXPECT_NE(std::string::npos, g_reported.find(aside));
    EXPECT_FALSE(fs::exists(file));

    EXPECT_TRUE(RegSetString(kKey, "Name", "new"));
    EXPECT_TRUE(RegGetString(kKey, "Name", s));
    EXPECT_EQ("new", s);
    // The rewrite holds only the new value, far below the limit.
    EXPECT_LT(fs::file_size(file), 1024u);
  }
  SetDebugSink(nullptr);
  // The first aside survives the later cases.
  EXPECT_TRUE(fs::exists(file + ".too-large"));
}

// The limit is inclusive: a file of exactly kRegistryFileLimit bytes is parsed, and nothing is set
// aside.
TEST_F(Registry, FileAtTheLimitIsRead) {
  std::string bytes = "[Software]\nOstrel\\Vidarc\\LocalSetup\\Name=@ByteArray(skept)\n";
  while (bytes.size() < kRegistryFileLimit) bytes += std::string(std::min<size_t>(100, kRegistryFileLimit - bytes.size() - 1), ';') + "\n";
  // Newline padding brings the file to exactly the limit.
  bytes.resize(kRegistryFileLimit, '\n');
  std::ofstream(RegistryFile(), std::ios::binary | std::ios::trunc) << bytes;
  std::string s;
  EXPECT_TRUE(RegGetString(kKey, "Name", s));
  EXPECT_EQ("kept", s);
  EXPECT_TRUE(RegistrySetAside().empty());
}

}  // namespace
}  // namespace vidarc
