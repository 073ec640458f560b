// The simulated recorder's configuration exchange, spoken to byte by byte:
// it serves the hand-written records with the CRC-32 that zlib computes,
// and keeps an update only when its length, CRC and tail are right.
#include <gtest/gtest.h>
#include <zlib.h>

#include "config_sim.h"
#include "configfixtures.h"
#include "rawclient.h"
#include "net/protocol.h"
#include "recorder_sim.h"
#include "config/configrecord.h"
#include "util/bytes.h"

namespace vidarc {
namespace {

using test::RawClient;

using Bytes = std::vector<uint8_t>;

// Standard zlib CRC-32 of n bytes, seeded with the value crc32 returns for a null buffer, so the
// simulator's CRCs and ConfigRecord's CRCs are both checked against the library and not against
// each other.
uint32_t Zlib(const uint8_t* p, size_t n) { return uint32_t(crc32(crc32(0L, Z_NULL, 0), p, uInt(n))); }

// Builds an update body: the record's CRC as 4 big-endian bytes, then the record unchanged, so a
// 16384-byte record gives 16388 bytes, the same layout the simulator serves.
Bytes WithCrc(const Bytes& record) {
  Bytes p(4);
  PutBE32(p.data(), Zlib(record.data(), record.size()));
  p.insert(p.end(), record.begin(), record.end());
  return p;
}

// Only the record is swapped for the fixture; the accounts and every other profile setting stay at
// their defaults.
sim::Profile ProfileWith(const std::string& fixture) {
  sim::Profile p = sim::DefaultProfile();
  p.record = test::FixtureBytes(fixture);
  return p;
}

TEST(ConfigSim, ServesTheRecordInFragmentsWithTheCrcZlibComputes) {
  const Bytes record = test::FixtureBytes("poison");
  // Each size gets a fresh simulator, so the request counter checked at the end counts this pass
  // alone.
  for (size_t fragment : {size_t(0xFFFF), size_t(1000), size_t(64604)}) {
    SCOPED_TRACE(fragment);
    sim::CRecorderSim s(ProfileWith("poison"));
    s.config().SetFragmentSize(fragment);
    ASSERT_TRUE(s.Start());
    RawClient c(s.Port());
    ASSERT_TRUE(c.Ok());
    ASSERT_TRUE(c.Send(DB_INFO_REQ));
    Bytes payload;
    std::vector<size_t> pieces;
    ASSERT_TRUE(c.ReadRecordPayload(payload, pieces));
    ASSERT_EQ(payload.size(), record.size() + 4);
    EXPECT_EQ(GetBE32(payload.data()), Zlib(record.data(), record.size()));
    EXPECT_TRUE(std::equal(record.begin(), record.end(), payload.begin() + 4));
    // Pieces are the ceiling of payload over fragment: a 2500-byte payload in 1000-byte fragments
    // gives (2500 + 999) / 1000 = 3.
    EXPECT_EQ(pieces.size(), (payload.size() + fragment - 1) / fragment);
    // The last piece is left unchecked because it holds only the remainder and may be shorter.
    for (size_t k = 0; k + 1 < pieces.size(); ++k) EXPECT_EQ(pieces[k], fragment);
    // Exactly one request per run shows that reading every fragment needed no second DB_INFO_REQ.
    EXPECT_EQ(s.config().InfoRequests(), 1);
  }
}

TEST(ConfigSim, ARecordLongerThanOneMessageComesInTwoAndCannotComeBack) {
  sim::Profile p = sim::DefaultProfile();
  p.record.assign(70000, 0x5A);
  // The version is written after the fill so that the first two bytes read as 3.29 and the rest
  // stay 0x5A.
  sim::SetRecordVersion(p.record, 3, 29);
  sim::CRecorderSim s(p);
  ASSERT_TRUE(s.Start());
  RawClient c(s.Port());
  ASSERT_TRUE(c.Send(DB_INFO_REQ));
  Bytes payload;
  std::vector<size_t> pieces;
  ASSERT_TRUE(c.ReadRecordPayload(payload, pieces));
  // 70000 record bytes plus the 4-byte CRC make 70004, so the second piece holds 70004 - 65535 =
  // 4469 bytes.
  EXPECT_EQ(pieces, (std::vector<size_t>{65535, 70004 - 65535}));
  // The CRC covers only the record, which starts after the 4-byte prefix.
  EXPECT_EQ(GetBE32(payload.data()), Zlib(payload.data() + 4, payload.size() - 4));
  // What the client keeps, sent back in one message, is never the same length.
  ConfigRecord r;
  ASSERT_TRUE(r.LoadPayload(payload.data(), payload.size()));
  Bytes back = r.StorePayload();
  // Cutting the body to 65535 leaves it 4469 bytes short of the stored 70004, which the simulator
  // refuses on length before it looks at anything else.
  back.resize(65535);
  ASSERT_TRUE(c.Send(DB_UPDATE_REQ, back));
  NetHeader h;
  Bytes reply;
  ASSERT_TRUE(c.Read(h, reply));
  EXPECT_EQ(h.Command(), DB_UPDATE_NACK);
  EXPECT_EQ(s.config().LastVerdict(), sim::UpdateVerdict::kBadLength);
}

TEST(ConfigSim, AnAcceptedUpdateIsWhatLaterSessionsGet) {
  sim::CRecorderSim s(ProfileWith("version-3-14"));
  ASSERT_TRUE(s.Start());
  Bytes edited;
  {
    // The client lives in this block so its session has ended before the second client connects.
    RawClient c(s.Port());
    const Bytes payload = c.FetchRecord();
    // The client's own record code loads and stores it.
    ConfigRecord r;
    ASSERT_TRUE(r.LoadPayload(payload.data(), payload.size()));
    // Store returns the record without the CRC prefix, so this shows that loading and storing
    // change no byte.
    EXPECT_EQ(r.Store(), test::FixtureBytes("version-3-14"));
    ASSERT_TRUE(r.Set(FieldId::kCovert, 2, 1));
    ASSERT_TRUE(r.SetText(FieldId::kCameraTitle, 0, "GATE"));
    const Bytes update = r.StorePayload();
    EXPECT_EQ(GetBE32(update.data()), Zlib(update.data() + 4, update.size() - 4));
    // Kept without its prefix so it can be compared with the part of the next session's payload
    // after the 4 CRC bytes.
    edited = r.Store();
    ASSERT_TRUE(c.Send(DB_UPDATE_REQ, update));
    NetHeader h;
    Bytes reply;
    ASSERT_TRUE(c.Read(h, reply));
    EXPECT_EQ(h.Command(), DB_UPDATE_ACK);
    EXPECT_TRUE(reply.empty());
    // Then the display's part of the new record: camera 2 covert, camera 1's title.
    ASSERT_TRUE(c.Read(h, reply));
    EXPECT_EQ(h.Command(), DB_CHANGE);
    ASSERT_EQ(reply.size(), 596u);
    // Reply byte k matches record byte k + 68: byte 6 here is record byte 74, which the second
    // session checks, and byte 20 is record byte 88.
    EXPECT_EQ(reply[4 + 2], 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply.data() + 20), 5), std::string("GATE\0", 5));
    // 512 bytes, reply bytes 20 to 531 against record bytes 88 to 599, so the title write touched
    // nothing else in that span.
    EXPECT_TRUE(std::equal(reply.begin() + 20, reply.begin() + 532, edited.begin() + 88));
  }
  EXPECT_EQ(s.config().UpdatesAccepted(), 1);
  // Reconnecting before the simulator sees the disconnect could find the first session still
  // counted as connected.
  ASSERT_TRUE(s.WaitFor([&] { return !s.ClientConnected(); }));
  RawClient again(s.Port());
  const Bytes payload = again.FetchRecord();
  ASSERT_EQ(payload.size(), edited.size() + 4);
  EXPECT_TRUE(std::equal(edited.begin(), edited.end(), payload.begin() + 4));
  EXPECT_EQ(payload[4 + 74], 1);
  // The simulator computes a new CRC over the stored update and does not reuse the one the client
  // sent.
  EXPECT_EQ(GetBE32(payload.data()), Zlib(edited.data(), edited.size()));
}

// Each case changes one thing in an otherwise valid update; the NACK body is the configured reason
// as 4 big-endian bytes, and the stored record stays the fixture.
TEST(ConfigSim, RefusedUpdatesLeaveTheRecord) {
  struct Case {
    const char* what;
    sim::UpdateVerdict verdict;
    int reason;
  };
  const Case cases[] = {
      {"one byte short", sim::UpdateVerdict::kBadLength, 1},
      {"one byte long", sim::UpdateVerdict::kBadLength, 1},
      {"crc of other bytes", sim::UpdateVerdict::kBadCrc, 81},
      {"tail changed", sim::UpdateVerdict::kTailChanged, 1},
  };
  const Bytes record = test::FixtureBytes("poison");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::CRecorderSim s(ProfileWith("poison"));
    s.config().SetRefusalReason(c.reason);
    ASSERT_TRUE(s.Start());
    RawClient client(s.Port());
    Bytes edited = record;
    // Without this edit a refused update could equal the stored record, and the final comparison
    // would not show that nothing was kept.
    edited[8] = 99;  // a legal edit
    Bytes update = WithCrc(edited);
    switch (c.verdict) {
      case sim::UpdateVerdict::kBadLength:
        // The short case drops the last byte but still carries a correct CRC, so only the length
        // is wrong; the long case replaces this with the record plus a trailing zero.
        update = WithCrc(Bytes(edited.begin(), edited.end() - (std::string(c.what) == "one byte short" ? 1 : 0)));
        if (std::string(c.what) == "one byte long") {
          edited.push_back(0);
          update = WithCrc(edited);
        }
        break;
      case sim::UpdateVerdict::kBadCrc:
        // The CRC is big-endian in bytes 0 to 3, so this flips the top bit of its low byte,
        // leaving length and record intact.
        update[3] ^= 0x80;
        break;
      case sim::UpdateVerdict::kTailChanged:
        // The CRC is recomputed after the flip, so length and CRC both pass and only the tail rule
        // can refuse the update.
        edited[64550] ^= 0xFF;
        update = WithCrc(edited);
        break;
      default:
        break;
    }
    ASSERT_TRUE(client.Send(DB_UPDATE_REQ, update));
    NetHeader h;
    Bytes reply;
    ASSERT_TRUE(client.Read(h, reply));
    EXPECT_EQ(h.Command(), DB_UPDATE_NACK);
    ASSERT_EQ(reply.size(), 4u);
    EXPECT_EQ(int(GetBE32(reply.data())), c.reason);
    EXPECT_EQ(s.config().LastVerdict(), c.verdict);
    EXPECT_EQ(s.config().UpdatesRefused(), 1);
    EXPECT_EQ(s.config().Record(), record);
  }
}

// The built-in record must load as a full 3.29 record whose text, accounts and rights agree with
// the profile, and whose page-owned numbers are all legal values.
TEST(ConfigSim, TheBuiltInRecordIsAWholeRecordOfTheDefaultAccount) {
  const sim::Profile p = sim::DefaultProfile();
  ASSERT_EQ(p.record.size(), 16384u);
  ConfigRecord r;
  r.Load(p.record.data(), p.record.size());
  EXPECT_EQ(r.Version().major, 3);
  EXPECT_EQ(r.Version().minor, 29);
  EXPECT_EQ(r.GetText(FieldId::kCameraTitle, 15), "CAM 16");
  EXPECT_EQ(r.GetText(FieldId::kUserId, 0), p.accounts[0].id);
  EXPECT_EQ(r.GetText(FieldId::kPassword, 0), p.accounts[0].password);
  // Indexes 0, 8, ... 56: the first entry of each of the eight rows of eight.
  for (int row = 0; row < 8; ++row) EXPECT_EQ(r.Get(FieldId::kRights, 8 * row), 1u) << row;
  // Every value a page would show is one it could have written.
  for (const FieldDef& f : ConfigFields()) {
    if (f.owner == SetupSlot::kNoPage || f.type == FieldType::kText || f.type == FieldType::kTextFull) continue;
    // Present skips indexes the record does not hold, so only stored values are tested.
    for (int i = 0; i < f.count; ++i)
      if (r.Present(f.id, i)) {
        EXPECT_TRUE(IsLegal(f.id, r.Get(f.id, i))) << f.name << "[" << i << "]";
      }
  }
}

// On an empty vector SetRecordVersion grows it to two bytes; on a longer one it overwrites the
// first two and keeps the rest, so {1, 2, 3} becomes {2, 7, 3}.
TEST(ConfigSim, VersionBytesOfAShortRecord) {
  Bytes b;
  sim::SetRecordVersion(b, 3, 14);
  EXPECT_EQ(b, (Bytes{3, 14}));
  b = {1, 2, 3};
  sim::SetRecordVersion(b, 2, 7);
  EXPECT_EQ(b, (Bytes{2, 7, 3}));
}

}  // namespace
}  // namespace vidarc
