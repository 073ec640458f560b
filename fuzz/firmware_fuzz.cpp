// libFuzzer target: the first bytes of a file in the Upgrade folder, as the
// firmware dialog recognises them against a recorder's part table.
//
// Input: byte 0 picks the recorder (bit 0: a recorder without the extra
// part); the rest is the head of the file (at most 256 bytes are looked at).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "net/firmware.h"

using namespace vidarc;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  HelloInfo h;
  h.product_major_ver = (data[0] & 1) ? 0 : 2;
  h.product_minor_ver = 1;
  const char* parts[] = {"MV-NVR16-2A", "loader", "front", "kernel", "rootfs", "webui", "panel"};
  for (int i = 0; i < 7; ++i) {
    std::strncpy(h.FirmName[i], parts[i], 31);
    h.FirmVer[i] = 1700000000u;
  }
  // A copy of exactly the bytes given, so that reading past them is caught.
  const size_t n = size - 1;
  uint8_t* head = new uint8_t[n ? n : 1];
  if (n) std::memcpy(head, data + 1, n);
  if (auto img = RecognizeFirmwareImage(head, n, h)) {
    const auto req = BuildFwUpdateRequest(*img);
    if (req[16] != uint8_t(img->type)) __builtin_trap();
    if (FwTypeToRow(img->type, HasExtraFirmwarePart(h)) >= kFwRows) __builtin_trap();
  }
  (void)ParseBuildDate(head, n);
  delete[] head;
  return 0;
}
