#pragma once
// The site list: the recorders the client has logged in to, kept in
// <data folder>/Log/ConnectInfoEx.log as 560-byte little-endian records after
// an 8-byte header (8200, 1). No password is ever stored.
//
// The file is only ever written when it is what the program writes: a site
// list (first word 8200) of at most 2000 records, or no file at all. Anything
// else (another program's file, an unreadable one, a list longer than the
// program keeps) is left exactly as it is. Reading never goes past the 2000th
// record, so a large file costs no more than a full list.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vidarc {

constexpr size_t kSiteRecordSize = 560;
constexpr size_t kOldSiteRecordSize = 532;
constexpr size_t kSiteHeaderSize = 8;
constexpr uint32_t kSiteFileMagic = 8200;
constexpr size_t kMaxSites = 2000;
constexpr const char* kSiteFileName = "ConnectInfoEx.log";
constexpr const char* kOldSiteFileName = "ConnectInfo100.log";

struct SiteRecord {
  char host[260] = {};
  uint32_t port = 0;  // 0: not a site
  char userId[32] = {};
  char description[260] = {};
  uint32_t time = 0;  // last login, seconds since 1970 (UTC)
};

// Field by field; text fields read from a file always end inside their field.
void EncodeSite(const SiteRecord& r, uint8_t out[kSiteRecordSize]);
void DecodeSite(const uint8_t in[kSiteRecordSize], SiteRecord& r);
// A record of the older 532-byte layout; its user ID is empty.
void DecodeOldSite(const uint8_t in[kOldSiteRecordSize], SiteRecord& r);

SiteRecord MakeSite(const std::string& host, uint32_t port, const std::string& userId,
                    const std::string& description, uint32_t time);

// The file of the site list in a data folder.
std::string SiteFilePath(const std::string& dataFolder);

// The login's match: the same host without regard to case (two dotted
// addresses compared as numbers, so 192.168.001.010 is 192.168.1.10) and the
// same port.
bool SameSiteForLogin(const SiteRecord& a, const SiteRecord& b);

// What a site file turned out to be.
enum class SiteFileState {
  kList,     // a site list of at most 2000 records, or an empty file
  kMissing,  // no file yet
  kOverFull, // a site list of more records than the list takes
  kForeign,  // not a site list, or not readable
};
// Whether the program may write the file it found in this state.
inline bool SiteFileWritable(SiteFileState s) { return s == SiteFileState::kList || s == SiteFileState::kMissing; }

enum class AddSiteResult { kAdded, kRefreshed, kFull, kNotAList, kFailed };
// Adds the site of an accepted login or refreshes its entry (time, ID,
// description), writing that one record in place: every other byte of the
// file stays as it is. kFull (2000 records and no match, or more than 2000)
// and kNotAList leave the file untouched.
AddSiteResult AddSiteEntry(const std::string& path, const SiteRecord& site);

// Loads the sites (records with port 0 are skipped; at most the first 2000
// records are read), newest first; `state` tells what the file was.
std::vector<SiteRecord> LoadSites(const std::string& path, SiteFileState* state = nullptr);
// Newest first; equal times keep their order.
void SortSites(std::vector<SiteRecord>& sites);
// Writes header and every site through a temporary file and a rename.
bool SaveSites(const std::string& path, const std::vector<SiteRecord>& sites);

// Import of another site file into `sites`.
struct ImportResult {
  bool opened = false;   // false also for the program's own file name (nothing imported)
  size_t read = 0;       // records taken from the file
  size_t added = 0;
  size_t replaced = 0;
  size_t notAdded = 0;   // new sites that found no free slot (the list holds 2000),
                         // and records past the 2000th of the file, which is not read further
};
// Duplicate questions: `askAll` once per import (true: overwrite every
// duplicate), then `askOne` for each further duplicate when the answer was no.
struct ImportQuestions {
  std::function<bool()> askAll;
  std::function<bool(const SiteRecord& imported)> askOne;
};
ImportResult ImportSites(const std::string& path, std::vector<SiteRecord>& sites, const ImportQuestions& q);

}  // namespace vidarc
