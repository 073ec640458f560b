#include "net/sitefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/paths.h"
#include "util/bytes.h"
#include "util/checks.h"
#include "util/text.h"

namespace vidarc {
namespace {

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The bytes a site file may hold at most: the header and 2000 records of the
// larger layout.
constexpr size_t kSiteFileLimit = kSiteHeaderSize + kMaxSites * kSiteRecordSize;

// The start of a file, never more than `limit` bytes of it.
struct FilePrefix {
  bool opened = false;
  bool missing = false;  // no file (as opposed to one that cannot be read)
  uint64_t size = 0;     // the whole file's size
  std::vector<uint8_t> bytes;
};

FilePrefix ReadPrefix(const std::string& path, size_t limit) {
  FilePrefix f;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    f.missing = errno == ENOENT;
    return f;
  }
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    f.size = uint64_t(st.st_size);
    f.bytes.resize(size_t(std::min<uint64_t>(f.size, limit)));
    size_t done = 0;
    while (done < f.bytes.size()) {
      ssize_t n = read(fd, f.bytes.data() + done, f.bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += size_t(n);
    }
    f.bytes.resize(done);  // a file that shrank meanwhile reads as what is there
    f.opened = true;
  }
  close(fd);
  return f;
}

// What the program's own site file is, judged from its start and size.
SiteFileState Classify(const FilePrefix& f) {
  if (!f.opened) return f.missing ? SiteFileState::kMissing : SiteFileState::kForeign;
  if (f.size == 0) return SiteFileState::kList;
  if (f.bytes.size() < kSiteHeaderSize || GetLE32(f.bytes.data()) != kSiteFileMagic) return SiteFileState::kForeign;
  if ((f.size - kSiteHeaderSize) / kSiteRecordSize > kMaxSites) return SiteFileState::kOverFull;
  return SiteFileState::kList;
}

// Writes (creating the file when missing) the header when asked and one
// record at its slot; nothing else of the file is touched.
bool WriteRecordAt(const std::string& path, size_t slot, const SiteRecord& site, bool withHeader) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  auto put = [fd](const uint8_t* p, size_t n, off_t off) {
    while (n) {
      ssize_t w = pwrite(fd, p, n, off);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      p += w;
      n -= size_t(w);
      off += w;
    }
    return true;
  };
  bool ok = true;
  if (withHeader) {
    uint8_t header[kSiteHeaderSize];
    PutLE32(header, kSiteFileMagic);
    PutLE32(header + 4, 1);
    ok = put(header, sizeof header, 0);
  }
  uint8_t rec[kSiteRecordSize];
  EncodeSite(site, rec);
  ok = ok && put(rec, sizeof rec, off_t(kSiteHeaderSize + slot * kSiteRecordSize));
  ok = close(fd) == 0 && ok;
  return ok;
}

}  // namespace

void EncodeSite(const SiteRecord& r, uint8_t* out) {
  std::memset(out, 0, kSiteRecordSize);
  CopyToField(reinterpret_cast<char*>(out), 260, FieldToBytes(r.host, sizeof(r.host)));
  PutLE32(out + 260, r.port);
  CopyToField(reinterpret_cast<char*>(out + 264), 32, FieldToBytes(r.userId, 16));
  CopyToField(reinterpret_cast<char*>(out + 296), 260, FieldToBytes(r.description, sizeof(r.description)));
  PutLE32(out + 556, r.time);
}

void DecodeSite(const uint8_t* in, SiteRecord& r) {
  r = SiteRecord();
  CopyToField(r.host, sizeof(r.host), FieldToBytes(reinterpret_cast<const char*>(in), 260));
  r.port = GetLE32(in + 260);
  CopyToField(r.userId, sizeof(r.userId), FieldToBytes(reinterpret_cast<const char*>(in + 264), 32));
  CopyToField(r.description, sizeof(r.description), FieldToBytes(reinterpret_cast<const char*>(in + 296), 260));
  r.time = GetLE32(in + 556);
}

void DecodeOldSite(const uint8_t* in, SiteRecord& r) {
  r = SiteRecord();
  CopyToField(r.host, sizeof(r.host), FieldToBytes(reinterpret_cast<const char*>(in), 260));
  r.port = GetLE32(in + 260);
  r.time = GetLE32(in + 264);
  CopyToField(r.description, sizeof(r.description), FieldToBytes(reinterpret_cast<const char*>(in + 272), 260));
}

SiteRecord MakeSite(const std::string& host, uint32_t port, const std::string& userId,
                    const std::string& description, uint32_t time) {
  SiteRecord r;
  CopyToField(r.host, sizeof(r.host), host);
  r.port = port;
  CopyToField(r.userId, 16, userId);  // at most 15 characters of an ID are kept
  CopyToField(r.description, sizeof(r.description), description);
  r.time = time;
  return r;
}

std::string SiteFilePath(const std::string& dataFolder) {
  return JoinPath(JoinPath(dataFolder, "Log"), kSiteFileName);
}

bool SameSiteForLogin(const SiteRecord& a, const SiteRecord& b) {
  if (a.port != b.port) return false;
  std::string ha = AsciiLower(FieldToBytes(a.host, sizeof(a.host)));
  std::string hb = AsciiLower(FieldToBytes(b.host, sizeof(b.host)));
  if (IsIpString(ha) && IsIpString(hb)) {
    NormalizeIp(ha);
    NormalizeIp(hb);
  }
  return ha == hb;
}

static std::vector<SiteRecord> ReadRecords(const std::vector<uint8_t>& data, bool skipEmpty) {
  std::vector<SiteRecord> out;
  for (size_t off = kSiteHeaderSize; off + kSiteRecordSize <= data.size(); off += kSiteRecordSize) {
    SiteRecord r;
    DecodeSite(data.data() + off, r);
    if (skipEmpty && r.port == 0) continue;
    out.push_back(r);
    if (out.size() >= kMaxSites) break;
  }
  return out;
}

AddSiteResult AddSiteEntry(const std::string& path, const SiteRecord& site) {
  if (!MakeDirs(FolderOf(path))) return AddSiteResult::kFailed;
  FilePrefix f = ReadPrefix(path, kSiteFileLimit);
  switch (Classify(f)) {
    case SiteFileState::kForeign: return AddSiteResult::kNotAList;
    case SiteFileState::kOverFull: return AddSiteResult::kFull;
    case SiteFileState::kList:
    case SiteFileState::kMissing: break;
  }
  // Unused records count as slots too: the login changes its own entry and
  // nothing else.
  std::vector<SiteRecord> records = ReadRecords(f.bytes, false);
  for (size_t i = 0; i < records.size(); ++i) {
    if (SameSiteForLogin(records[i], site))
      return WriteRecordAt(path, i, site, false) ? AddSiteResult::kRefreshed : AddSiteResult::kFailed;
  }
  if (records.size() >= kMaxSites) return AddSiteResult::kFull;
  // Appended after the last whole record (over a torn one, if any); an empty
  // or new file gets its header first.
  bool withHeader = f.bytes.size() < kSiteHeaderSize;
  return WriteRecordAt(path, records.size(), site, withHeader) ? AddSiteResult::kAdded : AddSiteResult::kFailed;
}

std::vector<SiteRecord> LoadSites(const std::string& path, SiteFileState* state) {
  FilePrefix f = ReadPrefix(path, kSiteFileLimit);
  SiteFileState st = Classify(f);
  if (state) *state = st;
  if (st == SiteFileState::kForeign) return {};
  std::vector<SiteRecord> sites = ReadRecords(f.bytes, true);
  SortSites(sites);
  return sites;
}

void SortSites(std::vector<SiteRecord>& sites) {
  std::stable_sort(sites.begin(), sites.end(), [](const SiteRecord& a, const SiteRecord& b) { return a.time > b.time; });
}

bool SaveSites(const std::string& path, const std::vector<SiteRecord>& sites) {
  if (!MakeDirs(FolderOf(path))) return false;
  std::string temp = path + ".tmp";
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    uint8_t header[kSiteHeaderSize];
    PutLE32(header, kSiteFileMagic);
    PutLE32(header + 4, 1);
    f.write(reinterpret_cast<const char*>(header), sizeof(header));
    uint8_t rec[kSiteRecordSize];
    for (const SiteRecord& s : sites) {
      EncodeSite(s, rec);
      f.write(reinterpret_cast<const char*>(rec), sizeof(rec));
    }
    f.flush();
    if (!f) {
      f.close();
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

ImportResult ImportSites(const std::string& path, std::vector<SiteRecord>& sites, const ImportQuestions& q) {
  ImportResult res;
  std::string name = BaseName(path);
  if (name == kSiteFileName) return res;  // the program's own list
  FilePrefix f = ReadPrefix(path, kSiteFileLimit);
  const std::vector<uint8_t>& data = f.bytes;
  if (!f.opened || data.size() < kSiteHeaderSize) return res;
  res.opened = true;

  // No more records are read than a list can hold; the rest of a longer
  // file counts as not imported.
  auto recordsIn = [&f](size_t recordSize) { return size_t((f.size - kSiteHeaderSize) / recordSize); };
  std::vector<SiteRecord> incoming;
  if (GetLE32(data.data()) == kSiteFileMagic) {
    size_t n = std::min(recordsIn(kSiteRecordSize), kMaxSites);
    for (size_t i = 0; i < n && kSiteHeaderSize + (i + 1) * kSiteRecordSize <= data.size(); ++i) {
      SiteRecord r;
      DecodeSite(data.data() + kSiteHeaderSize + i * kSiteRecordSize, r);
      incoming.push_back(r);
    }
    res.notAdded += recordsIn(kSiteRecordSize) - n;
  } else if (name == kOldSiteFileName) {
    size_t n = std::min(recordsIn(kOldSiteRecordSize), kMaxSites);
    for (size_t i = 0; i < n && kSiteHeaderSize + (i + 1) * kOldSiteRecordSize <= data.size(); ++i) {
      SiteRecord r;
      DecodeOldSite(data.data() + kSiteHeaderSize + i * kOldSiteRecordSize, r);
      if (r.port != 0) incoming.push_back(r);
    }
    res.notAdded += recordsIn(kOldSiteRecordSize) - n;
  }
  res.read = incoming.size();

  // The hosts lower-cased once, slot by slot, for the duplicate search.
  std::vector<std::string> hosts;
  hosts.reserve(sites.size() + incoming.size());
  for (const SiteRecord& s : sites) hosts.push_back(AsciiLower(FieldToBytes(s.host, sizeof(s.host))));
  int answer = 0;  // 0 not asked, 1 overwrite all, 2 ask for each
  for (const SiteRecord& in : incoming) {
    std::string host = AsciiLower(FieldToBytes(in.host, sizeof(in.host)));
    size_t slot = 0;
    while (slot < sites.size() && !(sites[slot].port == in.port && hosts[slot] == host)) ++slot;
    if (slot == sites.size()) {
      if (sites.size() >= kMaxSites) {
        ++res.notAdded;
        continue;
      }
      sites.push_back(in);
      hosts.push_back(host);
      ++res.added;
      continue;
    }
    // One question for the whole import; after a no, one per duplicate
    // (the first one too).
    if (answer == 0) answer = q.askAll && q.askAll() ? 1 : 2;
    bool replace = answer == 1 || (q.askOne && q.askOne(in));
    if (replace) {
      sites[slot] = in;
      ++res.replaced;
    }
  }
  SortSites(sites);
  return res;
}

}  // namespace vidarc
