// Firmware images: what makes a file an image and for which part, the build
// date of a main image, the rows of the firmware dialog, the request body,
// the scan of the Upgrade folder (checked against the images the simulated
// recorder writes) and how an image is cut into messages.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "firmware_sim.h"
#include "net/firmware.h"
#include "recorder_sim.h"
#include "util/bytes.h"
#include "util/text.h"
#include "util/timeconv.h"

using namespace vidarc;

namespace {

using Bytes = std::vector<uint8_t>;

HelloInfo Recorder() { return sim::DefaultProfile().hello; }

Bytes MainImage(const char* model, const char* date, size_t size = 300) {
  Bytes b(size, 0xAB);
  std::string text = std::string("IMG:") + model + " " + date;
  std::memcpy(b.data(), text.c_str(), text.size() + 1);
  return b;
}

Bytes PartImage(const char* name, uint32_t version, size_t size = 300) {
  Bytes b(size, 0x11);
  std::memcpy(b.data() + 3, "VBoot", 5);
  PutBE32(b.data() + 8, version);
  std::memset(b.data() + 32, 0, 32);
  std::memcpy(b.data() + 32, name, std::strlen(name));
  return b;
}

uint32_t Utc(int y, int mo, int d, int h, int mi, int s) {
  return uint32_t(DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s);
}

}  // namespace

TEST(Firmware, BuildDateOfAMainImage) {
  struct Case {
    const char* text;
    int64_t expect;  // -1: no date
  };
  const Case cases[] = {
      {"x (Dec 15 2026 - 10:20:30)", Utc(2026, 12, 15, 10, 20, 30)},
      {"x (Mar  5 2024 -  7:08:09)", Utc(2024, 3, 5, 7, 8, 9)},  // leading blanks
      {"no bracket at all", -1},
      {"x (dec 15 2026 - 10:20:30)", -1},  // the month's case counts
      {"x (Foo 15 2026 - 10:20:30)", -1},
      {"x (De", -1},                        // the text ends inside the month
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto t = ParseBuildDate(reinterpret_cast<const uint8_t*>(c.text), std::strlen(c.text) + 1);
    if (c.expect < 0) {
      EXPECT_FALSE(t.has_value());
    } else {
      ASSERT_TRUE(t.has_value());
      EXPECT_EQ(uint32_t(c.expect), *t);
    }
  }
  // A bracket after the first NUL does not count, nor beyond the bytes read.
  Bytes b(256, 'a');
  b[10] = 0;
  std::memcpy(b.data() + 20, "(Dec 15 2026 - 10:20:30)", 24);
  EXPECT_FALSE(ParseBuildDate(b.data(), b.size()).has_value());
  Bytes full(256, 'a');
  full[255] = '(';
  EXPECT_FALSE(ParseBuildDate(full.data(), full.size()).has_value());
}

TEST(Firmware, RecognisesImagesForTheRecordersParts) {
  const HelloInfo h = Recorder();
  struct Case {
    const char* what;
    Bytes head;
    int type;  // -1: not an image
    uint32_t version;
  };
  const Case cases[] = {
      {"main image", MainImage(sim::kSimModelText, "(Dec 15 2026 - 10:20:30)"), 0, Utc(2026, 12, 15, 10, 20, 30)},
      {"main image of another model", MainImage("MV-NVR08-2A", "(Dec 15 2026 - 10:20:30)"), -1, 0},
      {"main image without a date", MainImage(sim::kSimModelText, "no date"), -1, 0},
      {"kernel", PartImage("kernel", 0x01020304), 2, 0x01020304},
      {"root file system", PartImage("rootfs", 9), 3, 9},
      {"extra", PartImage("extra", 7), 6, 7},
      {"part name in other case", PartImage("Kernel", 7), -1, 0},
      {"unknown part", PartImage("modem", 7), -1, 0},
      {"too short", Bytes(10, 'x'), -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto img = RecognizeFirmwareImage(c.head.data(), c.head.size(), h);
    if (c.type < 0) {
      EXPECT_FALSE(img.has_value());
      continue;
    }
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(c.type, img->type);
    EXPECT_EQ(c.version, img->version);
    const auto req = BuildFwUpdateRequest(*img);
    EXPECT_EQ(c.version, GetBE32(req.data() + 4));
    EXPECT_EQ(c.type, req[16]);
    EXPECT_EQ(0u, GetBE32(req.data()));
    EXPECT_EQ(0, req[53] | req[54] | req[55]);
    if (c.type == 0) {
      EXPECT_EQ(0, std::memcmp(req.data() + 21, c.head.data(), 15));
      EXPECT_EQ(0, req[21 + 15]);
    } else {
      EXPECT_EQ(0, std::memcmp(req.data() + 21, c.head.data() + 32, 32));
    }
  }
}

TEST(Firmware, RowsDependOnTheExtraPart) {
  const int with[kFwRows] = {0, 3, 4, 2, 5, 6};
  const int without[kFwRows] = {0, 3, 4, 5, 6, -1};
  // Each row is named for the part it carries: without the extra part the
  // logo and the extra part move up a row and take their names along.
  const uint32_t textWith[kFwRows] = {5180, 5181, 5182, 5183, 5184, 5185};
  const uint32_t textWithout[kFwRows] = {5180, 5181, 5182, 5184, 5185, 0};
  for (int r = 0; r < kFwRows; ++r) {
    EXPECT_EQ(with[r], FwRowToType(r, true));
    EXPECT_EQ(without[r], FwRowToType(r, false));
    EXPECT_EQ(textWith[r], FwRowText(r, true)) << r;
    EXPECT_EQ(textWithout[r], FwRowText(r, false)) << r;
    EXPECT_EQ(r, FwTypeToRow(with[r], true));
    if (without[r] >= 0) {
      EXPECT_EQ(r, FwTypeToRow(without[r], false));
    }
  }
  for (int type : {1, 7, 19, -1}) EXPECT_EQ(-1, FwTypeToRow(type, true)) << type;
  EXPECT_EQ(-1, FwTypeToRow(2, false));
  EXPECT_EQ(-1, FwRowToType(6, true));
  HelloInfo h;
  h.product_major_ver = 0;
  h.product_minor_ver = 1;
  EXPECT_FALSE(HasExtraFirmwarePart(h));
  h.product_minor_ver = 2;
  EXPECT_TRUE(HasExtraFirmwarePart(h));
}

TEST(Firmware, ImagesAreCutIntoMessagesOfAtMost8000Bytes) {
  struct Case {
    uint64_t remaining;
    size_t size;
    bool last;
  };
  const Case cases[] = {{0, 0, true}, {1, 1, true}, {8000, 8000, true}, {8001, 8000, false}, {20000, 8000, false}};
  for (const Case& c : cases) {
    const FwChunk k = NextFwChunk(c.remaining);
    EXPECT_EQ(c.size, k.size) << c.remaining;
    EXPECT_EQ(c.last, k.last) << c.remaining;
  }
}

TEST(Firmware, ScanOffersTheNewestImageOfEachRow) {
  QTemporaryDir dir;
  const std::string folder = TextToBytes(dir.path());
  const HelloInfo h = Recorder();
  ASSERT_TRUE(sim::WriteUpgradeImages(folder, h, 1000));
  auto write = [&](const std::string& name, const Bytes& b) {
    std::ofstream(folder + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), long(b.size()));
  };
  write("older-rootfs.img", PartImage("rootfs", h.FirmVer[3]));     // not newer than the recorder's
  write("newest-rootfs.img", PartImage("rootfs", h.FirmVer[3] + 9));
  write("uboot.img", PartImage("uboot", h.FirmVer[1] + 9));        // type 1 has no row
  write("empty.img", {});
  write("notes.txt", Bytes(40, 'n'));
  ASSERT_EQ(0, ::mkdir((folder + "/sub.img").c_str(), 0700));    // folders are never offered
  ASSERT_EQ(0, ::symlink("/dev/zero", (folder + "/zero.img").c_str()));  // nor devices

  FwSlotTable table;
  table[0].marked = true;  // cleared by the scan
  const int found = ScanUpgradeFolder(folder, h, table);
  // The main image and parts 2-6 from the recorder; the newest rootfs again
  // (counted, in whichever order the folder lists it).
  EXPECT_GE(found, 6);
  for (int r = 0; r < kFwRows; ++r) {
    SCOPED_TRACE(r);
    EXPECT_TRUE(table[size_t(r)].marked);
    EXPECT_EQ(FwRowToType(r, true), table[size_t(r)].type);
  }
  EXPECT_EQ(folder + "/newest-rootfs.img", table[1].path);
  EXPECT_EQ(h.FirmVer[3] + 9, table[1].version);
  EXPECT_EQ(h.FirmVer[0] + 86400, table[0].version) << "the main image is a day newer";
  EXPECT_EQ(0, ScanUpgradeFolder(folder + "/missing", h, table));
  EXPECT_FALSE(table[0].marked);
}
