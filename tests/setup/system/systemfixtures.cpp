/*
 * Builds the shared inputs of the System pages' tests. System-information and DST blocks come from
 * named fixture files through the same Take functions the pages use. A session is built from plain
 * facts. Helpers read a record's stored bytes, or its zero-ended text, at an offset, and give a
 * page context for the record's version.
 */
#include "systemfixtures.h"

#include <gtest/gtest.h>

namespace vidarc::test {

SysEtcSnapshot FixtureSysEtc(bool withNames) {
  SysEtcSnapshot s;
  const std::vector<uint8_t> info = FixtureBytes("sysetc-info");
  TakeSysEtcInfo(s, info.data(), info.size());
  if (withNames) {
    const std::vector<uint8_t> ex = FixtureBytes("sysetc-info-ex");
    TakeSysEtcInfoEx(s, ex.data(), ex.size());
  }
  return s;
}

DstInfoTable FixtureDstInfo() {
  DstInfoTable t;
  const std::vector<uint8_t> b = FixtureBytes("dst-info");
  TakeDstInfo(t, b.data(), b.size());
  return t;
}

// The SessionFacts is returned and converts to Session; the header's defaults give login 0 on 16
// channels.
Session MakeSession(int login, uint8_t channels, uint8_t productMinor, bool freePasswords) {
  SessionFacts f;
  f.channelNum = channels;
  f.productMinorVer = productMinor;
  f.loginUser = login;
  f.freePasswords = freePasswords;
  return f;
}

std::vector<uint8_t> BytesAt(const ConfigRecord& record, size_t offset, size_t count) {
  std::vector<uint8_t> out(count);
  record.ReadBytes(offset, out);
  return out;
}

std::string TextAt(const ConfigRecord& record, size_t offset, size_t width) {
  std::string s;
  for (uint8_t b : BytesAt(record, offset, width)) {
    if (b == 0) break;
    s += char(b);
  }
  return s;
}

// The model class is set after MakeSetupFacts, so it replaces whatever that call chose.
PageContext ContextOf(const ConfigRecord& record, int rows, int modelClass) {
  PageContext c;
  c.facts = MakeSetupFacts(record.Version(), std::nullopt);
  c.facts.m_nModelClass = modelClass;
  c.rows = rows;
  return c;
}

}  // namespace vidarc::test
