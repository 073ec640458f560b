// Writes the seed corpus of receive_fuzz into the folder given (the files in
// fuzz/corpus/receive were made by it): each seed is the five control bytes
// that receive_fuzz.cpp describes, then messages as a recorder sends them.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "net/helloinfo.h"
#include "net/protocol.h"
#include "util/bytes.h"
#include "util/crc32.h"

using namespace vidarc;

namespace {

using Bytes = std::vector<uint8_t>;

void Add(Bytes& out, const Bytes& b) { out.insert(out.end(), b.begin(), b.end()); }

// One message; `fragWord` goes to the high half of word 1.
Bytes Message(uint16_t command, const Bytes& payload, bool last = false, uint32_t params = 0, uint32_t word3 = 0) {
  NetHeader h = MakeHeader(command, uint16_t(payload.size()), params);
  h.SetLastFragment(last);
  h.word[3] = word3;
  Bytes out(kNetHeaderSize);
  EncodeHeader(h, out.data());
  Add(out, payload);
  return out;
}

// A message of `command` cut into fragments of `frag` bytes, the last one
// flagged.
Bytes Cut(uint16_t command, const Bytes& payload, size_t frag, uint32_t params, uint32_t word3) {
  Bytes out;
  size_t done = 0;
  do {
    const size_t n = std::min(frag, payload.size() - done);
    Add(out, Message(command, Bytes(payload.begin() + long(done), payload.begin() + long(done + n)),
                     done + n == payload.size(), params, word3));
    done += n;
  } while (done < payload.size());
  return out;
}

// Live data cut into fragments.
Bytes Live(const Bytes& payload, size_t frag, uint32_t params = 0, uint32_t word3 = 0) {
  return Cut(LIVE_DATA, payload, frag, params, word3);
}

Bytes U32(uint32_t v) {
  Bytes b(4);
  PutBE32(b.data(), v);
  return b;
}

Bytes Hello(uint8_t product, uint8_t channels) {
  HelloInfo h;
  h.protocol_major_ver = 1;
  h.product_number = product;
  h.product_major_ver = 2;
  h.product_minor_ver = 3;
  h.channel_num = channels;
  h.features = 0x08;
  std::strcpy(h.FirmName[0], "main");
  h.FirmVer[0] = 0x5F000000;
  Bytes b(kHelloInfoSize);
  BuildHelloInfo(h, b.data());
  return Message(HELLO48_ACK, b);
}

// A video message: 260 bytes nobody reads, the little-endian descriptor,
// then a short H.264 key frame start (parameter sets come from the client).
Bytes Frame(int channel, int frameType, uint32_t claimed = 0) {
  static const uint8_t kSlice[] = {0x00, 0x00, 0x00, 0x01, 0x65, 0x88, 0x84, 0x00, 0x33, 0xFF, 0xFE, 0xF6,
                                   0xF0, 0xFE, 0x05, 0x36, 0x56, 0x04, 0x50, 0x96, 0x7B, 0x3F, 0x53, 0xE1};
  Bytes p(324, 0);
  uint8_t* d = p.data() + 260;
  const uint32_t length = claimed ? claimed : uint32_t(sizeof(kSlice));
  d[0] = uint8_t(length);
  d[1] = uint8_t(length >> 8);
  d[2] = uint8_t(((length >> 16) & 0x0F) | ((frameType & 3) << 6));
  d[4] = 240 / 16;
  d[5] = 352 / 16;
  PutLE32(d + 20, 1700000000);
  PutLE32(d + 24, 512);
  d[36] = uint8_t(channel);
  p.insert(p.end(), kSlice, kSlice + sizeof(kSlice));
  return p;
}

// An audio block: the marker, the channel mask at 36, one 48-byte record
// per set bit.
Bytes Audio(uint32_t mask) {
  int records = 0;
  for (int c = 0; c < 16; ++c) records += (mask >> c) & 1;
  Bytes p(64 + 48 * size_t(records), 0);
  PutBE32(p.data() + 16, 0x2518F049);
  PutBE32(p.data() + 36, mask);
  for (int r = 0; r < records; ++r) std::memset(p.data() + 64 + 48 * r, 0x10 + r, 48);
  return p;
}

// A playback frame: a 192-byte record header (length word at 28, the live
// frame's descriptor at 128) and the frame behind it.
Bytes PlayFrame(int channel, uint32_t claimed = 0) {
  const Bytes live = Frame(channel, 0);
  Bytes p(192, 0);
  PutBE32(p.data() + 16, 0x20061123);
  PutBE32(p.data() + 24, 1700000000);
  PutBE32(p.data() + 28, claimed ? claimed : uint32_t(live.size() - 324));
  std::memcpy(p.data() + 128, live.data() + 260, 64);
  p.insert(p.end(), live.begin() + 324, live.end());
  return p;
}

// Playback data cut like live data, the speed code in the parameter bits.
Bytes Play(const Bytes& payload, size_t frag, uint32_t speed) { return Cut(PLAY_DATA, payload, frag, speed, 1700000000); }

// RIGHT_CHANGE: nine rows of 8 slots, then 8 names and 8 passwords of 32
// bytes. Every right granted; the login's name in `slot` (none when -1).
Bytes Rights(int slot, bool covert) {
  Bytes p(584, 0);
  for (int r = 0; r < 9; ++r)
    for (int i = 0; i < 8; ++i) p[size_t(r * 8 + i)] = 1;
  for (int i = 0; i < 8; ++i) {
    const std::string name = i == slot ? "Admin" : "user" + std::to_string(i);
    std::memcpy(p.data() + 72 + 32 * i, name.data(), name.size());
    std::memcpy(p.data() + 328 + 32 * i, "1234", 4);
  }
  if (slot >= 0) p[size_t(5 * 8 + slot)] = covert ? 1 : 0;
  return p;
}

// RIGHT_CHANGE2: nine rows of 50 bytes (slots 6-26 in the first 21), then
// 50 names and 50 passwords of 32 bytes, of which the first 21 count; the
// login's name at index `index`.
Bytes Rights2(int index, bool covert) {
  Bytes p(3650, 0);
  for (int r = 0; r < 9; ++r)
    for (int i = 0; i < 21; ++i) p[size_t(r * 50 + i)] = 1;
  for (int i = 0; i < 21; ++i) {
    const std::string name = i == index ? "admin" : "guest" + std::to_string(i);
    std::memcpy(p.data() + 450 + 32 * i, name.data(), name.size());
    std::memcpy(p.data() + 2050 + 32 * i, "5678", 4);
  }
  if (index >= 0) p[size_t(5 * 50 + index)] = covert ? 1 : 0;
  return p;
}

// DB_CHANGE: a word, the covert flag of each camera at 4, the camera names
// of 32 bytes from 20.
Bytes DbChange(uint16_t covertMask) {
  Bytes p(596, 0);
  PutBE32(p.data(), 1);
  for (int c = 0; c < 16; ++c) {
    p[size_t(4 + c)] = (covertMask >> c) & 1;
    const std::string name = "CAM" + std::to_string(c + 1);
    std::memcpy(p.data() + 20 + 32 * c, name.data(), name.size());
  }
  return p;
}

// The control bytes not given are zero.
bool Write(const std::string& dir, const char* name, Bytes ctl, const Bytes& stream) {
  ctl.resize(5, 0);
  const std::string path = dir + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(ctl.data(), 1, ctl.size(), f) == ctl.size() &&
            std::fwrite(stream.data(), 1, stream.size(), f) == stream.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  bool ok = true;

  ok &= Write(dir, "login", {0x03, 0x03, 0, 0}, Hello(8, 16));
  ok &= Write(dir, "login_kestra8", {0x01, 0x10, 0, 0}, Hello(1, 8));
  ok &= Write(dir, "channel_info", {0x81, 0x00, 0x00, 0x04}, Message(LIVE_CHANNEL_INFO, U32(0x0003000F)));

  Bytes s;
  Add(s, Message(LIVE_CHANNEL_INFO, U32(0x0000FFFF)));
  Add(s, Live(Frame(2, 0), 200, 0, 77));
  ok &= Write(dir, "live_frame", {0x85, 0x00, 0, 0}, s);

  s.clear();
  Add(s, Message(LIVE_CHANNEL_INFO, U32(0x0000000F), false, kHeaderAudioBit));
  Add(s, Live(Audio(0x0A), 100, kHeaderAudioBit, 5));
  ok &= Write(dir, "audio_block", {0x86, 0x03, 0, 0}, s);

  // An audio block whose mask names eight records with two behind its head.
  s = Message(LIVE_CHANNEL_INFO, U32(0x0000FFFF));
  Bytes shortBlock = Audio(0x03);
  PutBE32(shortBlock.data() + 36, 0xFF);
  std::memset(shortBlock.data() + 64, 0, 96);
  Add(s, Message(LIVE_DATA, shortBlock, true));
  ok &= Write(dir, "audio_short_block", {0x86, 0x03, 0, 0}, s);

  s.clear();
  Add(s, Message(LIVE_CHANNEL_INFO, U32(0x0000FFFF)));
  Bytes part = Message(LIVE_DATA, Bytes(500, 0x22), true);
  part.resize(kNetHeaderSize + 100);  // the stream ends inside the payload
  Add(s, part);
  ok &= Write(dir, "truncated", {0x00, 0x00, 0, 0}, s);

  s.clear();
  Add(s, Message(LIVE_NACK, U32(1)));
  Add(s, Message(LIVE_STOP_NACK, U32(1)));
  Add(s, Message(LIVE_STOP_ACK, {}));
  Add(s, Message(103, Bytes(9, 0x33)));
  Add(s, Message(BYE48, U32(37)));
  ok &= Write(dir, "refusals", {0x02, 0x00, 0, 0}, s);

  s = Hello(5, 4);
  Add(s, Message(LIVE_CHANNEL_INFO, U32(0x0001000F)));
  Add(s, Live(Frame(0, 0), 1000, 0, 1));
  Add(s, Live(Frame(1, 1, 5000), 150, kHeaderAudioBit, 2));
  Add(s, Live(Audio(0x0F), 64, kHeaderAudioBit, 3));
  Add(s, Live(Bytes(100, 0), 60));  // shorter than a descriptor
  Add(s, Message(LIVE_STOP_ACK, {}));
  ok &= Write(dir, "session", {0x9F, 0x12, 0x00, 0x02}, s);

  // The same, the collector sized for its smallest buffer.
  ok &= Write(dir, "session_small_collector", {0x07, 0x00, 0x00, 0x00}, s);

  // The search window open: a month reply in three fragments, a day reply
  // with a cut record, refusals of each kind, the download's answers.
  s.clear();
  Bytes month(376, 0);
  PutBE32(month.data(), 2025);
  month[4 + 40] = 1;
  Add(s, Message(PLAY_INFO_MONTH_ACK, Bytes(month.begin(), month.begin() + 200)));
  Add(s, Message(PLAY_INFO_MONTH_ACK, Bytes(month.begin() + 200, month.begin() + 300)));
  Add(s, Message(PLAY_INFO_MONTH_ACK, Bytes(month.begin() + 300, month.end()), true));
  Add(s, Message(PLAY_INFO_DAY_ACK, Bytes(50, 0x11), true));
  Add(s, Message(EVENT_INFO_ACK, {}, true));
  Add(s, Message(TRANS_INFO_MONTH_ACK, Bytes(376, 0), true));
  Add(s, Message(TRANS_INFO_DAY_ACK, Bytes(48, 0x12), true));
  Add(s, Message(LOG_INFO_ACK, Bytes(100, 0x22), true));
  Add(s, Message(STATUS_INFO_ACK, Bytes(64, 0), true));
  for (uint16_t c : {PLAY_INFO_MONTH_NACK, PLAY_INFO_DAY_NACK, EVENT_INFO_NACK, TRANS_INFO_MONTH_NACK,
                     TRANS_INFO_DAY_NACK, LOG_INFO_NACK})
    Add(s, Message(c, U32(83)));
  Add(s, Message(TRANS_ON_ACK, U32(1234)));
  Bytes space = U32(87);
  Add(space, U32(700));
  Add(space, U32(300));
  Add(s, Message(TRANS_ON_NACK, space));
  Add(s, Message(TRANS_DATA, Bytes(40, 0x33), true));
  Add(s, Message(TRANS_ON_FAIL, U32(1)));
  Add(s, Message(TRANS_ON_DONE, {}));
  ok &= Write(dir, "search_replies", {0x00, 0x80, 0, 0}, s);
  // The recorder's notices, each group a seed of its own, so that one that
  // ends its stream (an account dropped) does not hide the rest.
  // The rights: the account in slot 0 of the first notice, in slot 8 of the
  // second, without the right to see covert cameras there, so that the
  // covert cameras named by the configuration notice go hidden.
  s.clear();
  Add(s, Message(DB_CHANGE, DbChange(0x0005)));
  Add(s, Message(RIGHT_CHANGE, Rights(0, true)));
  Add(s, Message(NETLIVE_CH_CHANGE, Bytes(928, 1)));
  Add(s, Message(RIGHT_PRESET_CHANGE, Bytes(58, 1)));
  Add(s, Message(RIGHT_CHANGE2, Rights2(2, false)));
  Add(s, Message(DB_CHANGE, DbChange(0x0102)));
  Add(s, Message(CAM_INFO_CHANGE, Bytes(16, 1)));
  ok &= Write(dir, "rights", {0x81, 0x00, 0, 0}, s);
  // Notices of the wrong size, then one that no longer names the account:
  // the stream ends there.
  s = Message(RIGHT_CHANGE, Bytes(100, 1));
  Add(s, Message(RIGHT_CHANGE2, Bytes(3649, 1)));
  Add(s, Message(DB_CHANGE, Bytes(595, 1)));
  Add(s, Message(NETLIVE_CH_CHANGE, Bytes(10, 1)));
  Add(s, Message(RIGHT_CHANGE, Rights(-1, true)));
  Add(s, Message(ALARM_NOTICE, {}));
  ok &= Write(dir, "rights_account_gone", {0x00, 0x00, 0, 0}, s);

  // The configuration exchange: a record in two fragments whose CRC-32
  // holds, one whose CRC-32 does not, one too short for it; the refusal;
  // the save's answers; the relay block's answers; the maintenance ones.
  s.clear();
  {
    Bytes record(4 + 600);
    for (size_t i = 4; i < record.size(); ++i) record[i] = uint8_t(i * 7);
    record[4] = 3;  // record version 3.14
    record[5] = 14;
    PutBE32(record.data(), Crc32(0, record.data() + 4, record.size() - 4));
    Add(s, Message(DB_INFO_ACK, Bytes(record.begin(), record.begin() + 300)));
    Add(s, Message(DB_INFO_ACK, Bytes(record.begin() + 300, record.end()), true));
    record[100] ^= 1;
    Add(s, Message(DB_INFO_ACK, record, true));
    Add(s, Message(DB_INFO_ACK, Bytes(3, 0), true));
  }
  Add(s, Message(DB48_INFO_NACK, U32(2)));
  Add(s, Message(DB_UPDATE_ACK, {}));
  Add(s, Message(DB_UPDATE_NACK, U32(81)));
  Add(s, Message(SET_DB_UPDATABLE_ACK, {}));
  Add(s, Message(SET_DB_UPDATABLE_NACK, U32(51)));
  Add(s, Message(DB_UPDATABLE, Bytes(100, 0)));
  for (uint16_t c : {DB_INIT_ACK, SEND_TEST_MAIL_ACK, REBOOT_ACK, POWEROFF_ACK}) Add(s, Message(c, {}));
  for (uint16_t c : {DB_INIT_NACK, SEND_TEST_MAIL_NACK, REBOOT_NACK, POWEROFF_NACK}) Add(s, Message(c, U32(1)));
  ok &= Write(dir, "config_exchange", {0x00, 0x00, 0, 0}, s);
  // The same answers while the record was asked for, while the relay block
  // waits, and the record alone whole while it was asked for.
  ok &= Write(dir, "config_exchange_asked", {0x00, 0x00, 0, 0, 0x04}, s);
  ok &= Write(dir, "config_exchange_relay", {0x00, 0x00, 0, 0, 0x08}, s);
  {
    Bytes record(4 + 900);
    for (size_t i = 4; i < record.size(); ++i) record[i] = uint8_t(i * 11);
    record[4] = 3;
    record[5] = 8;
    PutBE32(record.data(), Crc32(0, record.data() + 4, record.size() - 4));
    ok &= Write(dir, "config_record_asked", {0x00, 0x00, 0, 0, 0x04}, Message(DB_INFO_ACK, record, true));
  }
  {
    // The relay block alone: it takes most of what an input may hold.
    Bytes relay(8176, 0);
    relay[0] = 2;
    ok &= Write(dir, "relay_block", {0x00, 0x00, 0, 0}, Message(DB_UPDATABLE, relay));
  }

  // The recorder's system facts and recording state.
  s = Message(SYS_ETC_INFO, Bytes(320, 0x41));
  Add(s, Message(SYS_ETC_INFO_EX, Bytes(3200, 0x42)));
  Add(s, Message(SYS_ETC_INFO, Bytes(319, 0x43)));
  Bytes recStatus(16, 0);
  PutBE32(recStatus.data() + 4, 2);
  Add(s, Message(REC_STATUS, recStatus));
  Add(s, Message(REC_ON_ACK, U32(51)));
  Add(s, Message(REC_OFF_ACK, Bytes(2, 0)));
  Add(s, Message(REC_OFF_ACK, U32(0)));
  Add(s, Message(REC_ON_NACK, U32(1)));
  Add(s, Message(REC_OFF_NACK, U32(52)));
  Add(s, Message(ALARM_NOTICE, Bytes(12, 0)));
  Add(s, Message(SYSTEM_INFO_ACK, Bytes(200, 0x44), true));
  Add(s, Message(SYSTEM_INFO_NACK, U32(83)));
  Add(s, Message(STATUS_INFO_NACK, U32(83)));
  ok &= Write(dir, "system_facts", {0x00, 0x80, 0, 0}, s);

  // The recorder's clock: the DST table, the time answer (before and after
  // a table of the wrong size), the cameras present while live video runs.
  s.clear();
  {
    Bytes dst(1204, 0);
    PutBE32(dst.data(), 1);
    for (int e = 0; e < 3; ++e) {
      uint8_t* entry = dst.data() + 4 + 12 * e;
      PutBE32(entry, uint32_t(2020 + e));
      entry[4] = 3;
      entry[5] = 10;
    }
    Add(s, Message(DST_INFO, dst));
    Add(s, Message(DST_INFO, Bytes(1200, 0)));
  }
  Add(s, Message(DVR_TIME_ACK, U32(1700000000)));
  Add(s, Message(DVR_TIME_ACK, Bytes(2, 0)));
  Bytes cams(16, 1);
  cams[3] = 0;
  Add(s, Message(CAM_INFO_CHANGE, cams));
  Add(s, Message(CAM_INFO_CHANGE, Bytes(5, 0)));
  ok &= Write(dir, "clock_and_cameras", {0x81, 0x00, 0, 0}, s);

  // PTZ, the microphone, the firmware upgrade's replies (its dialog open).
  s = Message(PTZ_CHANNEL_ACK, Bytes(1, 1));
  Add(s, Message(PTZ_CHANNEL_ACK, {}));
  Add(s, Message(A_LISTEN_ACK, {}));
  Add(s, Message(A_LISTEN_NACK, U32(1)));
  Add(s, Message(A_LISTEN_NACK, U32(3)));
  Add(s, Message(A_LISTEN_STOP_ACK, {}));
  for (uint16_t c : {FW_UPDATE_ACK, FW_DATA_RX_DONE, FW_UPDATE_DONE}) Add(s, Message(c, {}));
  for (uint16_t c : {FW_UPDATE_NACK, FW_DATA_RX_FAIL, FW_UPDATE_FAIL}) Add(s, Message(c, U32(17)));
  Add(s, Message(PLAY_OFF_ACK, {}));
  Add(s, Message(TRANS_OFF_ACK, {}));
  Add(s, Message(KEEP_ALIVE, Bytes(4, 0)));
  ok &= Write(dir, "ptz_audio_firmware", {0x02, 0x80, 0, 0}, s);
  // A firmware request waits: accepted, the image confirmed and written;
  // then answers no request waits for.
  s = Message(FW_UPDATE_ACK, {});
  Add(s, Message(FW_DATA_RX_DONE, {}));
  Add(s, Message(FW_UPDATE_DONE, {}));
  Add(s, Message(FW_UPDATE_FAIL, U32(17)));
  ok &= Write(dir, "firmware_request", {0x00, 0x80, 0, 0, 0x10}, s);

  // A remote playback: the answer, the channels, frames at two speeds (one
  // whose length word claims more than came, one shorter than its header),
  // sound, the time, a pause at the end, a failure.
  s = Hello(5, 16);
  Add(s, Message(PLAY_ON_ACK, {}));
  Add(s, Message(PLAY_CHANNEL_INFO, U32(0x0000FFFF)));
  Add(s, Message(PLAY_ABSTIME_CHANGE, Bytes(8, 0x4A)));
  Add(s, Play(PlayFrame(0), 100, 11));
  Add(s, Play(PlayFrame(3, 90000), 64, 13));
  Add(s, Play(Audio(0x03), 80, 11));
  Add(s, Play(Bytes(120, 0x5A), 60, 11));
  Add(s, Play(PlayFrame(1), 500, 6));
  Add(s, Message(PLAY_DATA_FINISH, U32(0)));
  Add(s, Message(PLAY_ON_DONE, {}));
  Add(s, Message(PLAY_OFF_NACK, U32(2)));
  Add(s, Message(PLAY_ON_FAIL, U32(53)));
  Add(s, Message(PLAY_ON_NACK, U32(83)));
  ok &= Write(dir, "playback", {0x83, 0x01, 0x00, 0x00}, s);

  // A download: the size answer, a frame record in three fragments, a
  // sound record, an empty record, a record that claims more than it
  // brings, the end; then the same records with the recorder failing
  // halfway and records after the end; then a writer that has ended, the
  // refusal for want of room and the refused stop.
  const Bytes record = PlayFrame(2);
  Bytes sound = Audio(0x05);
  PutBE32(sound.data() + 16, 0);
  Bytes data = Cut(TRANS_DATA, record, 90, 0, 1700000000);
  Add(data, Cut(TRANS_DATA, sound, 4096, 0, 1700000001));
  Add(data, Message(TRANS_DATA, {}, true));
  Add(data, Message(TRANS_DATA, Bytes(record.begin(), record.begin() + 150), false));
  s = Message(TRANS_ON_ACK, U32(2048));
  Add(s, data);
  Add(s, Message(TRANS_DATA, Bytes(record.begin() + 150, record.end()), true));
  Add(s, Message(TRANS_ON_DONE, {}));
  ok &= Write(dir, "download", {0x00, 0x80, 0x00, 0x00, 0x01}, s);
  s = Cut(TRANS_DATA, record, 1000, 0, 1700000000);
  Add(s, Message(TRANS_ON_FAIL, U32(1)));
  Add(s, data);
  Add(s, Message(TRANS_ON_DONE, {}));
  ok &= Write(dir, "download_failed", {0x00, 0x00, 0x00, 0x00, 0x01}, s);
  s = data;
  Add(s, Message(TRANS_ON_NACK, space));
  Add(s, Message(TRANS_OFF_NACK, U32(2)));
  ok &= Write(dir, "download_writer_ended", {0x00, 0x80, 0x00, 0x00, 0x03}, s);

  if (!ok) std::fprintf(stderr, "could not write the seeds to %s\n", dir.c_str());
  return ok ? 0 : 1;
}
