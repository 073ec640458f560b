// The bookmark panel's table over BookMarkInfo.log: records written with
// the playback bar's codec, pruned, deleted, renamed and saved without the
// file ever shrinking.
#include "app/bookmarks.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "util/text.h"

namespace vidarc {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The whole file as bytes; empty when the file cannot be opened.
Bytes Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

class Bookmarks : public ::testing::Test {
 protected:
  // Every test works in a fresh temporary folder, with the bookmark file at its top and the
  // recordings in Download below it.
  void SetUp() override {
    root = TextToBytes(m_dir.path());
    downloads = root + "/Download";
    fs::create_directories(downloads);
    file = root + "/" + kBookmarkFileName;
  }
  // n bookmarks named B0.. on recordings r0.vid.. (those in `missing` not
  // on disk); `prefix` is the stored folder.
  void Write(int n, std::initializer_list<int> missing = {}, const std::string& prefix = "") {
    // Opening without app truncates, so each call starts a new bookmark file.
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < n; ++i) {
      BookmarkRecord r;
      r.inUse = true;
      // Times start at the one FormatBookmarkTime is checked with below.
      r.time = 1236143167u + uint32_t(i);
      r.name = "B" + std::to_string(i);
      r.path = (prefix.empty() ? downloads + "/" : prefix) + "r" + std::to_string(i) + ".vid";
      const auto b = EncodeBookmark(r);
      out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
      // A recording exists as a one-byte file; those listed in `missing` are never created.
      if (std::find(missing.begin(), missing.end(), i) == missing.end())
        std::ofstream(downloads + "/r" + std::to_string(i) + ".vid") << "x";
    }
  }
  std::vector<std::string> Names(const CBookmarkTable& t) {
    std::vector<std::string> v;
    for (int r = 0; r < t.Rows(); ++r) v.push_back(t.Row(r).name);
    return v;
  }
  QTemporaryDir m_dir;
  std::string root, downloads, file;
};

TEST_F(Bookmarks, AMissingRecordingIsDroppedAndTheFileKeepsItsLength) {
  Write(5, {1});
  CBookmarkTable t;
  ASSERT_TRUE(t.Load(file));
  EXPECT_EQ(5, t.Rows());
  EXPECT_TRUE(t.Prune(downloads));
  ASSERT_TRUE(t.Save(file));
  EXPECT_EQ((std::vector<std::string>{"B0", "B2", "B3", "B4"}), Names(t));
  const Bytes b = Read(file);
  // Five records of 528 bytes: pruning frees slots but the file keeps its length.
  ASSERT_EQ(2640u, b.size());
  // The survivors move forward, so the last slot is the freed one.
  EXPECT_FALSE(DecodeBookmark(b.data() + 4 * kBookmarkSize).inUse);
  EXPECT_EQ("B2", DecodeBookmark(b.data() + 1 * kBookmarkSize).name);
  EXPECT_FALSE(t.Prune(downloads)) << "nothing more to drop";
}

TEST_F(Bookmarks, PathsOfEitherSeparatorFindTheirRecordings) {
  // Paths stored by this system and by an older one on another PC.
  for (const std::string prefix : {std::string("/home/op/Vidarc/Download/"), std::string("C:\\Vidarc\\Download\\")}) {
    SCOPED_TRACE(prefix);
    Write(3, {2}, prefix);
    CBookmarkTable t;
    ASSERT_TRUE(t.Load(file));
    t.Prune(downloads);
    EXPECT_EQ((std::vector<std::string>{"B0", "B1"}), Names(t));
  }
  struct {
    const char* path;
    const char* file;
  } cases[] = {{"/a/b/x.vid", "x.vid"}, {"C:\\a\\y.vid", "y.vid"}, {"a/b\\z.vid", "z.vid"}, {"w.vid", "w.vid"},
               {"/a/..", ""},          {"C:\\a\\.", ""},         {"/a/b/", ""},           {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(c.file, BookmarkFileName(c.path)) << c.path;
  BookmarkRecord r;
  r.path = "/a/..";
  EXPECT_FALSE(BookmarkSetName(r).has_value());
  // The set name is the file part without its ".vid" extension.
  r.path = "C:\\Download\\0A1B2C3D.vid";
  EXPECT_EQ("0A1B2C3D", BookmarkSetName(r).value_or("?"));
}

TEST_F(Bookmarks, ABookmarkNamingAFolderOutsideIsDropped) {
  // ".." exists as a folder: it is no recording.
  std::ofstream out(file, std::ios::binary);
  BookmarkRecord r;
  r.inUse = true;
  r.path = "/x/..";
  const auto b = EncodeBookmark(r);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  out.close();
  CBookmarkTable t;
  ASSERT_TRUE(t.Load(file));
  EXPECT_TRUE(t.Prune(downloads));
  EXPECT_EQ(0, t.Rows());
}

TEST_F(Bookmarks, DeleteRenameAndClearKeepTheFileLength) {
  Write(5);
  CBookmarkTable t;
  ASSERT_TRUE(t.Load(file));
  // Removing row 2 closes the gap in the rows while the file stays five slots long.
  t.Remove(2);
  ASSERT_TRUE(t.Save(file));
  EXPECT_EQ((std::vector<std::string>{"B0", "B1", "B3", "B4"}), Names(t));
  EXPECT_EQ(2640u, Read(file).size());

  // A 300-character name comes back as its first 259 characters after a save and load.
  t.Rename(1, std::string(300, 'n'));
  ASSERT_TRUE(t.Save(file));
  CBookmarkTable again;
  ASSERT_TRUE(again.Load(file));
  EXPECT_EQ(std::string(259, 'n'), again.Row(1).name);

  // Reloading a ten-record file makes the table ten slots long, and Clear keeps that length: every
  // slot is written back as zeros.
  Write(10);
  ASSERT_TRUE(t.Load(file));
  t.Clear();
  ASSERT_TRUE(t.Save(file));
  EXPECT_EQ(Bytes(5280, 0), Read(file));
}

TEST_F(Bookmarks, APartialLastRecordCountsAsOne) {
  Write(2);
  // A 100-byte tail whose first byte is 1, after two whole records.
  std::ofstream(file, std::ios::binary | std::ios::app) << std::string(1, '\x01') << std::string(99, 'q');
  CBookmarkTable t;
  ASSERT_TRUE(t.Load(file));
  EXPECT_EQ(3, t.Rows()) << "an in-use partial record is read with its missing bytes zero";
  // Loading does not rewrite or pad the file.
  EXPECT_EQ(kBookmarkSize * 2 + 100, Read(file).size());
}

TEST_F(Bookmarks, AMissingOrUnreadableFileLeavesEverySlotFree) {
  CBookmarkTable t;
  EXPECT_FALSE(t.Load(root + "/none"));
  EXPECT_EQ(0, t.Rows());
  EXPECT_FALSE(t.Load(root));  // a folder
  EXPECT_EQ(0, t.Rows());
  EXPECT_FALSE(t.Save(root)) << "a failed write says so";
  EXPECT_TRUE(t.Save(root + "/new.log"));
  EXPECT_EQ(0u, Read(root + "/new.log").size()) << "created empty";
}

TEST(BookmarkTime, DateFormats) {
  const uint32_t t = 1236143167;  // 4 March 2009 05:06:07
  EXPECT_EQ("2009-03-04  05:06:07", FormatBookmarkTime(t, 0));
  EXPECT_EQ("03-04-2009  05:06:07", FormatBookmarkTime(t, 1));
  EXPECT_EQ("04-03-2009  05:06:07", FormatBookmarkTime(t, 2));
  // An unknown date format gives empty text here, where FormatDate would fall back to
  // year-month-day.
  EXPECT_EQ("", FormatBookmarkTime(t, 3));
  // Values of 2^31 and above show as the epoch, as with FormatDateTime; the date and time are two
  // spaces apart.
  EXPECT_EQ("1970-01-01  00:00:00", FormatBookmarkTime(0x80000000u, 0));
}

}  // namespace
}  // namespace vidarc
