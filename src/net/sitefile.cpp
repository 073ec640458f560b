#include "net/sitefile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/paths.h"
#include "util/bytes.h"
#include "util/checks.h"
#include "util/text.h"

namespace vidarc {
namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return true;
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
  std::string ha = Lower(FieldToBytes(a.host, sizeof(a.host)));
  std::string hb = Lower(FieldToBytes(b.host, sizeof(b.host)));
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
  std::vector<uint8_t> data;
  ReadFile(path, data);  // a missing file is an empty list
  // Every stored record is kept as it is, unused ones too, so that the login
  // changes nothing but its own entry.
  std::vector<SiteRecord> records = ReadRecords(data, false);
  for (SiteRecord& r : records) {
    if (SameSiteForLogin(r, site)) {
      r = site;
      return SaveSites(path, records) ? AddSiteResult::kRefreshed : AddSiteResult::kFailed;
    }
  }
  if (records.size() >= kMaxSites) return AddSiteResult::kFull;
  records.push_back(site);
  return SaveSites(path, records) ? AddSiteResult::kAdded : AddSiteResult::kFailed;
}

std::vector<SiteRecord> LoadSites(const std::string& path) {
  std::vector<uint8_t> data;
  if (!ReadFile(path, data)) return {};
  std::vector<SiteRecord> sites = ReadRecords(data, true);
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
  std::vector<uint8_t> data;
  if (!ReadFile(path, data) || data.size() < kSiteHeaderSize) return res;
  res.opened = true;

  std::vector<SiteRecord> incoming;
  if (GetLE32(data.data()) == kSiteFileMagic) {
    for (size_t off = kSiteHeaderSize; off + kSiteRecordSize <= data.size(); off += kSiteRecordSize) {
      SiteRecord r;
      DecodeSite(data.data() + off, r);
      incoming.push_back(r);
    }
  } else if (name == kOldSiteFileName) {
    for (size_t off = kSiteHeaderSize; off + kOldSiteRecordSize <= data.size(); off += kOldSiteRecordSize) {
      SiteRecord r;
      DecodeOldSite(data.data() + off, r);
      if (r.port != 0) incoming.push_back(r);
    }
  }
  res.read = incoming.size();

  int answer = 0;  // 0 not asked, 1 overwrite all, 2 ask for each
  for (const SiteRecord& in : incoming) {
    std::string host = Lower(FieldToBytes(in.host, sizeof(in.host)));
    auto it = std::find_if(sites.begin(), sites.end(), [&](const SiteRecord& s) {
      return s.port == in.port && Lower(FieldToBytes(s.host, sizeof(s.host))) == host;
    });
    if (it == sites.end()) {
      if (sites.size() >= kMaxSites) {
        ++res.notAdded;
        continue;
      }
      sites.push_back(in);
      ++res.added;
      continue;
    }
    // One question for the whole import; after a no, one per duplicate
    // (the first one too).
    if (answer == 0) answer = q.askAll && q.askAll() ? 1 : 2;
    bool replace = answer == 1 || (q.askOne && q.askOne(in));
    if (replace) {
      *it = in;
      ++res.replaced;
    }
  }
  SortSites(sites);
  return res;
}

}  // namespace vidarc
