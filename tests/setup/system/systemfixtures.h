#pragma once
// What the System pages' tests share: the recorder's blocks written by hand
// under tests/data/config, sessions, and the bytes a record holds at an
// offset.
#include <cstdint>
#include <string>
#include <vector>

#include "configfixtures.h"
#include "setup/frame/pagemodel.h"
#include "setup/system/systemblocks.h"

namespace vidarc::test {

// SYS_ETC_INFO and, when `withNames`, SYS_ETC_INFO_EX from the fixtures.
SysEtcSnapshot FixtureSysEtc(bool withNames);
DstInfoTable FixtureDstInfo();

// A session of `channels` cameras logged in as `login`.
Session MakeSession(int login = 0, uint8_t channels = 16, uint8_t productMinor = 1, bool freePasswords = false);

// `count` bytes of the record from `offset`, as stored.
std::vector<uint8_t> BytesAt(const ConfigRecord& record, size_t offset, size_t count);
// The record's bytes from `offset` up to the first zero (at most `width`).
std::string TextAt(const ConfigRecord& record, size_t offset, size_t width = 32);

// A page context of `rows` rows for the record's version.
PageContext ContextOf(const ConfigRecord& record, int rows = 16, int modelClass = 0);

}  // namespace vidarc::test
