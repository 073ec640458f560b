// The site list file, with fixtures built byte by byte.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "net/sitefile.h"

using namespace vidarc;

namespace {

// Writes v as 4 little-endian bytes at off, the byte order the site file uses for its numbers.
void LE(std::vector<uint8_t>& b, size_t off, uint32_t v) {
  b[off] = uint8_t(v);
  b[off + 1] = uint8_t(v >> 8);
  b[off + 2] = uint8_t(v >> 16);
  b[off + 3] = uint8_t(v >> 24);
}

// Copies the text with no terminator, so it relies on the zero-filled buffer for one and on s
// fitting its field.
void Text(std::vector<uint8_t>& b, size_t off, const std::string& s) { std::memcpy(b.data() + off, s.data(), s.size()); }

// One 560-byte record as the file holds it.
std::vector<uint8_t> Rec(const std::string& host, uint32_t port, const std::string& id, const std::string& desc,
                         uint32_t time) {
  // Layout: host in bytes 0-259, port at 260, ID in 264-295, description in 296-555, and time at
  // 556.
  std::vector<uint8_t> b(560, 0);
  Text(b, 0, host);
  LE(b, 260, port);
  Text(b, 264, id);
  Text(b, 296, desc);
  LE(b, 556, time);
  return b;
}

// The older 532-byte layout: host at 0, port at 260, time at 264, a nonzero word at 268, and the
// description from 272. It has no user ID field.
std::vector<uint8_t> OldRec(const std::string& host, uint32_t port, uint32_t time, const std::string& desc) {
  std::vector<uint8_t> b(532, 0);
  Text(b, 0, host);
  LE(b, 260, port);
  LE(b, 264, time);
  LE(b, 268, 0xDEADBEEF);
  Text(b, 272, desc);
  return b;
}

// The 8-byte file header: the magic word (8200 unless given) and then 1.
std::vector<uint8_t> Header(uint32_t magic = 8200) {
  std::vector<uint8_t> b(8, 0);
  LE(b, 0, magic);
  LE(b, 4, 1);
  return b;
}

// Creates the parent folders and truncates the file, so an empty parts list leaves an empty file.
void WriteFile(const std::string& path, const std::vector<std::vector<uint8_t>>& parts) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  for (const auto& p : parts) f.write(reinterpret_cast<const char*>(p.data()), std::streamsize(p.size()));
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Reads at most n bytes and shrinks the result to what was actually read, so a shorter file gives
// a shorter vector.
std::vector<uint8_t> ReadStart(const std::string& path, size_t n) {
  std::vector<uint8_t> b(n);
  std::ifstream f(path, std::ios::binary);
  f.read(reinterpret_cast<char*>(b.data()), std::streamsize(n));
  b.resize(size_t(f.gcount()));
  return b;
}

class SiteFile : public ::testing::Test {
 protected:
  // The default name under Log/ is the path SiteFilePath gives for the temporary folder, as
  // FirstLoginCreatesTheFile checks.
  std::string Path(const char* name = "ConnectInfoEx.log") { return m_dir.path().toStdString() + "/Log/" + name; }
  QTemporaryDir m_dir;
};

}  // namespace

TEST_F(SiteFile, RecordLayout) {
  uint8_t out[560];
  // The encoder's 560 bytes must equal the byte-by-byte fixture, and decoding them must give back
  // every field.
  EncodeSite(MakeSite("Recorder.Example", 2000, "Admin", "front door", 1234567890u), out);
  EXPECT_EQ(Rec("Recorder.Example", 2000, "Admin", "front door", 1234567890u), std::vector<uint8_t>(out, out + 560));
  SiteRecord r;
  DecodeSite(out, r);
  EXPECT_STREQ("Recorder.Example", r.host);
  EXPECT_EQ(2000u, r.port);
  EXPECT_STREQ("Admin", r.userId);
  EXPECT_STREQ("front door", r.description);
  EXPECT_EQ(1234567890u, r.time);
  // At most 15 characters of an ID are kept.
  EXPECT_STREQ("abcdefghijklmno", MakeSite("h", 1, "abcdefghijklmnopqrstu", "", 0).userId);
}

TEST_F(SiteFile, FirstLoginCreatesTheFile) {
  std::string path = SiteFilePath(m_dir.path().toStdString());
  EXPECT_EQ(Path(), path);
  // Adding to a missing file writes the header and one record, with no .tmp file left behind.
  EXPECT_EQ(AddSiteResult::kAdded, AddSiteEntry(path, MakeSite("10.0.0.5", 2000, "admin", "shop", 100)));
  std::vector<uint8_t> want = Header();
  auto r = Rec("10.0.0.5", 2000, "admin", "shop", 100);
  want.insert(want.end(), r.begin(), r.end());
  EXPECT_EQ(want, ReadFile(path));
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST_F(SiteFile, LoginRefreshesTheSameSiteAndAddsOtherPorts) {
  std::string path = Path();
  WriteFile(path, {Header(), Rec("Cam.Example", 2000, "old", "old text", 5), Rec("192.168.001.010", 2000, "x", "", 6)});
  // Same host in other letter case and the same port: the entry is refreshed.
  EXPECT_EQ(AddSiteResult::kRefreshed, AddSiteEntry(path, MakeSite("cam.EXAMPLE", 2000, "new", "new text", 50)));
  // Dotted addresses are compared as numbers.
  EXPECT_EQ(AddSiteResult::kRefreshed, AddSiteEntry(path, MakeSite("192.168.1.10", 2000, "y", "", 60)));
  // Another port is another site.
  EXPECT_EQ(AddSiteResult::kAdded, AddSiteEntry(path, MakeSite("cam.example", 2001, "z", "", 70)));
  std::vector<uint8_t> want = Header();
  for (const auto& r : {Rec("cam.EXAMPLE", 2000, "new", "new text", 50), Rec("192.168.1.10", 2000, "y", "", 60),
                        Rec("cam.example", 2001, "z", "", 70)})
    want.insert(want.end(), r.begin(), r.end());
  EXPECT_EQ(want, ReadFile(path));
}

TEST_F(SiteFile, FullListRefusesNewSitesButRefreshesKnownOnes) {
  std::string path = Path();
  std::vector<std::vector<uint8_t>> parts{Header()};
  // 2000 records fill the list.
  for (int i = 0; i < 2000; ++i) parts.push_back(Rec("host" + std::to_string(i), 2000, "", "", uint32_t(i)));
  WriteFile(path, parts);
  auto before = ReadFile(path);
  // A refused new site leaves the file unchanged byte for byte.
  EXPECT_EQ(AddSiteResult::kFull, AddSiteEntry(path, MakeSite("newhost", 2000, "", "", 9999)));
  EXPECT_EQ(before, ReadFile(path));
  EXPECT_EQ(AddSiteResult::kRefreshed, AddSiteEntry(path, MakeSite("HOST7", 2000, "", "", 9999)));
  SiteRecord r;
  // HOST7 matches host7 regardless of letter case; it is record 7, at offset 8 + 7 * 560.
  DecodeSite(ReadFile(path).data() + 8 + 7 * 560, r);
  EXPECT_EQ(9999u, r.time);
}

TEST_F(SiteFile, LoadingSkipsEmptyRecordsSortsAndCutsTexts) {
  std::string path = Path();
  // The 260-character host and description and the 32-character ID fill their fields with no
  // terminator. Loading cuts each one a character short: 259, 31 and 259.
  auto longHost = Rec(std::string(260, 'h'), 2000, std::string(32, 'i'), std::string(260, 'd'), 30);
  std::vector<uint8_t> shortTail(100, 7);  // a short record at the end is ignored
  // The port-0 "skipped" record and the 100-byte tail are left out. The rest are sorted newest
  // first by time: 30, 20, then 10 and 10 in file order (a before c).
  WriteFile(path, {Header(), Rec("a", 2000, "", "", 10), Rec("skipped", 0, "", "", 99), Rec("b", 2000, "", "", 20),
                   Rec("c", 2000, "", "", 10), longHost, shortTail});
  auto sites = LoadSites(path);
  ASSERT_EQ(4u, sites.size());
  EXPECT_EQ(std::string(259, 'h'), sites[0].host);
  EXPECT_EQ(std::string(31, 'i'), sites[0].userId);
  EXPECT_EQ(std::string(259, 'd'), sites[0].description);
  EXPECT_STREQ("b", sites[1].host);
  EXPECT_STREQ("a", sites[2].host);  // equal times keep their order
  EXPECT_STREQ("c", sites[3].host);
  EXPECT_TRUE(LoadSites(Path("missing.log")).empty());
}

TEST_F(SiteFile, SaveWritesHeaderAndSitesInOrder) {
  std::string path = Path();
  std::vector<SiteRecord> sites = {MakeSite("x", 1, "u", "d", 3), MakeSite("y", 2, "", "", 4)};
  // Saving writes the header and then the records in the vector's order, again leaving no .tmp
  // file.
  ASSERT_TRUE(SaveSites(path, sites));
  std::vector<uint8_t> want = Header();
  for (const auto& r : {Rec("x", 1, "u", "d", 3), Rec("y", 2, "", "", 4)}) want.insert(want.end(), r.begin(), r.end());
  EXPECT_EQ(want, ReadFile(path));
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST_F(SiteFile, ImportOfTheOwnFileDoesNothing) {
  // The file is in a sub folder, not at SiteFilePath, so the own list is recognized by its file
  // name.
  WriteFile(Path("sub/ConnectInfoEx.log"), {Header(), Rec("a", 2000, "", "", 1)});
  std::vector<SiteRecord> sites;
  ImportResult r = ImportSites(Path("sub/ConnectInfoEx.log"), sites, {});
  EXPECT_FALSE(r.opened);
  EXPECT_TRUE(sites.empty());
}

TEST_F(SiteFile, ImportMergesAnotherListAndConvertsTheOldFormat) {
  std::vector<SiteRecord> sites = {MakeSite("Keep", 2000, "me", "", 5)};
  WriteFile(Path("other.log"), {Header(), Rec("new1", 2000, "id1", "d1", 7), Rec("zero", 0, "", "", 1)});
  ImportResult r = ImportSites(Path("other.log"), sites, {});
  EXPECT_TRUE(r.opened);
  // Sorted newest first by time (7, 5, 1), new1 comes before Keep and zero.
  EXPECT_EQ(2u, r.added);  // a port-0 record of an 8200 file is taken like any other
  ASSERT_EQ(3u, sites.size());
  EXPECT_STREQ("new1", sites[0].host);
  EXPECT_STREQ("id1", sites[0].userId);

  std::vector<SiteRecord> old;
  WriteFile(Path("ConnectInfo100.log"),
            {Header(5), OldRec("oldhost", 3000, 77, "old desc"), OldRec("gone", 0, 78, ""), OldRec("h2", 1, 9, "")});
  r = ImportSites(Path("ConnectInfo100.log"), old, {});
  EXPECT_EQ(2u, r.added);
  ASSERT_EQ(2u, old.size());
  EXPECT_STREQ("oldhost", old[0].host);
  EXPECT_EQ(3000u, old[0].port);
  EXPECT_EQ(77u, old[0].time);
  EXPECT_STREQ("", old[0].userId);
  EXPECT_STREQ("old desc", old[0].description);

  // The old layout is accepted only under its own name.
  std::vector<SiteRecord> none;
  WriteFile(Path("renamed.log"), {Header(5), OldRec("oldhost", 3000, 77, "")});
  r = ImportSites(Path("renamed.log"), none, {});
  EXPECT_TRUE(none.empty());
}

TEST_F(SiteFile, ImportDuplicatesAskOnceThenPerDuplicate) {
  // Each run starts from the same three sites. In the file, "A" and "B" match a and b on port 1
  // despite their letter case, while "c" on port 2 is new.
  auto base = [] {
    return std::vector<SiteRecord>{MakeSite("a", 1, "", "mine a", 1), MakeSite("b", 1, "", "mine b", 2),
                                   MakeSite("c", 1, "", "mine c", 3)};
  };
  WriteFile(Path("dups.log"), {Header(), Rec("A", 1, "", "theirs a", 10), Rec("B", 1, "", "theirs b", 11),
                               Rec("c", 2, "", "other port", 12)});
  // OK: every duplicate is overwritten after one question.
  int all = 0, one = 0;
  std::vector<SiteRecord> sites = base();
  // The first callback is asked once for all duplicates. Answering true overwrites every one
  // without calling the second callback.
  ImportResult r = ImportSites(Path("dups.log"), sites, {[&] { return ++all, true; }, [&](const SiteRecord&) { return ++one, false; }});
  EXPECT_EQ(1, all);
  EXPECT_EQ(0, one);
  EXPECT_EQ(2u, r.replaced);
  EXPECT_EQ(1u, r.added);
  // Cancel: each duplicate is asked for; here the first is kept, the second replaced.
  all = one = 0;
  sites = base();
  // Answering false asks the second callback for each duplicate, and it agrees only for B, so a
  // keeps its own description.
  r = ImportSites(Path("dups.log"), sites,
                  {[&] { return ++all, false; }, [&](const SiteRecord& s) { return ++one, std::string(s.host) == "B"; }});
  EXPECT_EQ(1, all);
  EXPECT_EQ(2, one);
  EXPECT_EQ(1u, r.replaced);
  bool keptA = false, replacedB = false;
  for (const auto& s : sites) {
    keptA = keptA || std::string(s.description) == "mine a";
    replacedB = replacedB || std::string(s.description) == "theirs b";
  }
  EXPECT_TRUE(keptA);
  EXPECT_TRUE(replacedB);
}

TEST_F(SiteFile, ImportStopsAtTheLimit) {
  std::vector<SiteRecord> sites;
  // 1999 sites leave room for one more, so of the 3 imported records 1 is added and 2 are counted
  // as not added.
  for (int i = 0; i < 1999; ++i) sites.push_back(MakeSite("h" + std::to_string(i), 1, "", "", 0));
  WriteFile(Path("more.log"), {Header(), Rec("n1", 1, "", "", 5), Rec("n2", 1, "", "", 5), Rec("n3", 1, "", "", 5)});
  ImportResult r = ImportSites(Path("more.log"), sites, {});
  EXPECT_EQ(1u, r.added);
  EXPECT_EQ(2u, r.notAdded);
  EXPECT_EQ(2000u, sites.size());
}

TEST_F(SiteFile, ImportReadsNoMoreRecordsThanTheListTakes) {
  std::vector<std::vector<uint8_t>> parts{Header()};
  // 2500 records against an empty list: only 2000 are read, the 500 unread ones are counted as not
  // added, and the newest read (time 1999) is first.
  for (int i = 0; i < 2500; ++i) parts.push_back(Rec("imp" + std::to_string(i), 1, "", "", uint32_t(i)));
  WriteFile(Path("big.log"), parts);
  std::vector<SiteRecord> sites;
  ImportResult r = ImportSites(Path("big.log"), sites, {});
  EXPECT_EQ(2000u, r.read);
  EXPECT_EQ(2000u, r.added);
  EXPECT_EQ(500u, r.notAdded);
  ASSERT_EQ(2000u, sites.size());
  EXPECT_STREQ("imp1999", sites.front().host);  // the newest of those read
}

// Files the program did not write as a site list, or that hold more sites
// than the list takes, are read no further than the list's limit and are
// never changed: not by a login, not by loading.
TEST_F(SiteFile, FilesThatAreNotTheProgramsToWriteStayByteForByte) {
  std::vector<std::vector<uint8_t>> overFull{Header()};
  for (int i = 0; i < 3000; ++i) overFull.push_back(Rec("host" + std::to_string(i), 2000, "", "", uint32_t(i)));
  std::vector<uint8_t> foreign(200 * 1024);
  for (size_t i = 0; i < foreign.size(); ++i) foreign[i] = uint8_t(i * 2654435761u >> 13);
  struct Case {
    const char* what;
    std::vector<std::vector<uint8_t>> parts;
    // A nonzero value extends the file with a hole, so the case is large without writing its
    // bytes.
    uint64_t sparseSize;  // grown to this size with a hole (0: as written)
    SiteFileState state;
    size_t loaded;
    AddSiteResult login;
  };
  const Case cases[] = {
      {"a list of 3000 sites", overFull, 0, SiteFileState::kOverFull, 2000, AddSiteResult::kFull},
      {"another program's file", {foreign}, 0, SiteFileState::kForeign, 0, AddSiteResult::kNotAList},
      {"a file shorter than the header", {{1, 2, 3, 4, 5}}, 0, SiteFileState::kForeign, 0, AddSiteResult::kNotAList},
      {"an old-format list under the new name", {Header(5), OldRec("old", 2000, 1, "")}, 0, SiteFileState::kForeign, 0,
       AddSiteResult::kNotAList},
      {"a large foreign file", {foreign}, 256ull << 20, SiteFileState::kForeign, 0, AddSiteResult::kNotAList},
      {"a large site list", {Header(), Rec("host0", 2000, "", "", 1)}, 256ull << 20, SiteFileState::kOverFull, 1,
       AddSiteResult::kFull},
  };
  const std::string path = Path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(path, c.parts);
    // At 256 MiB the sparse file is not read back whole; size and start are compared instead.
    if (c.sparseSize) std::filesystem::resize_file(path, c.sparseSize);
    auto before = c.sparseSize ? std::vector<uint8_t>() : ReadFile(path);

    SiteFileState state = SiteFileState::kList;
    auto sites = LoadSites(path, &state);
    EXPECT_EQ(c.state, state);
    // No case may be writable: over-full, foreign, too short, old-format under the new name, and
    // large.
    EXPECT_FALSE(SiteFileWritable(state));
    ASSERT_EQ(c.loaded, sites.size());
    // Only the first 2000 records are read: the later, newer ones never show.
    if (c.loaded == 2000) {
      EXPECT_STREQ("host1999", sites.front().host);
    }

    EXPECT_EQ(c.login, AddSiteEntry(path, MakeSite("brand.new", 2000, "", "", 99999)));
    // The login is refused with the same result even when the site is already known (host0).
    EXPECT_EQ(c.login, AddSiteEntry(path, MakeSite("host0", 2000, "", "", 99999)));  // known sites too
    if (c.sparseSize) {
      EXPECT_EQ(c.sparseSize, std::filesystem::file_size(path));
      // Only the written start and the unchanged size are checked for sparse files.
      EXPECT_EQ(c.parts[0], ReadStart(path, c.parts[0].size()));
    } else {
      EXPECT_EQ(before, ReadFile(path));
    }
  }
}

TEST_F(SiteFile, LoginWritesItsOwnRecordAndNothingElse) {
  const std::string path = Path();
  // Bytes the program would not write itself: text after the end of a field,
  // an unused record, a torn record at the end.
  auto odd = Rec("odd", 2000, "id", "desc", 3);
  // Byte 10 follows "odd" and its terminator in the host field, and byte 400 lies in the
  // description field after "desc".
  odd[10] = 'x';
  odd[300 + 100] = 'y';
  std::vector<uint8_t> torn(100, 0xEE);
  WriteFile(path, {Header(), odd, Rec("unused", 0, "", "", 4), Rec("Cam", 2000, "old", "", 5), torn});
  const std::vector<uint8_t> before = ReadFile(path);

  EXPECT_EQ(AddSiteResult::kRefreshed, AddSiteEntry(path, MakeSite("cam", 2000, "new", "d", 50)));
  std::vector<uint8_t> want = before;
  auto refreshed = Rec("cam", 2000, "new", "d", 50);
  // Only record 2 (Cam, at 8 + 2 * 560) is rewritten. The odd bytes, the port-0 record and the
  // torn tail stay as they were.
  std::copy(refreshed.begin(), refreshed.end(), want.begin() + 8 + 2 * 560);
  EXPECT_EQ(want, ReadFile(path));

  // A new site goes after the last whole record, over the torn one.
  EXPECT_EQ(AddSiteResult::kAdded, AddSiteEntry(path, MakeSite("other", 2001, "", "", 60)));
  // The 100 torn bytes are dropped and the new 560-byte record follows the three whole ones.
  want.resize(8 + 3 * 560);
  auto added = Rec("other", 2001, "", "", 60);
  want.insert(want.end(), added.begin(), added.end());
  EXPECT_EQ(want, ReadFile(path));

  // An empty file is an empty list: it gets its header.
  WriteFile(path, {});
  EXPECT_EQ(AddSiteResult::kAdded, AddSiteEntry(path, MakeSite("first", 2000, "", "", 1)));
  want = Header();
  auto first = Rec("first", 2000, "", "", 1);
  want.insert(want.end(), first.begin(), first.end());
  EXPECT_EQ(want, ReadFile(path));
}
