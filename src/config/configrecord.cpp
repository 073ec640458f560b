/*
 * Holds the recorder's configuration record as raw big-endian bytes and gives typed, gated access
 * to its fields through the shared field and gate tables. Load or LoadPayload splits incoming
 * bytes into an editable head of at most kConfigRecordMax bytes and an untouched tail. Every field
 * access goes through ElementBytes, which checks index, version gate and received length. Store
 * and StorePayload join head and tail again. Wipe, WipeSecrets and RedactedHex keep secret bytes
 * out of memory and dumps.
 */
#include "config/configrecord.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "util/bytes.h"
#include "util/crc32.h"

namespace vidarc {

// ---- Tables ----------------------------------------------------------------

bool GatePasses(FieldGate gate, RecordVersion v) {
  // The gate enum value indexes the table directly, so Gates() must list gates in enum order.
  const GateDef& g = Gates()[size_t(gate)];
  if (!AtLeast(v, g.from.major, g.from.minor)) return false;
  // The range is half-open: `from` is included and `until` is excluded, so a bounded gate fails
  // from `until` on.
  return !g.bounded || !AtLeast(v, g.until.major, g.until.minor);
}

const FieldDef& Field(FieldId id) { return ConfigFields()[size_t(id)]; }

// Scans the table linearly and returns the first element whose bytes cover `offset`, skipping
// padding between elements. For example, with offset 100, stride 4, width 2 and count 3, offset
// 105 gives rel 5 and element 1; offset 103 gives rel 3, and 3 % 4 is not below 2, so it is
// padding.
bool FieldAt(size_t offset, FieldId& id, int& index) {
  for (const FieldDef& f : ConfigFields()) {
    if (offset < f.offset) continue;
    const size_t rel = offset - f.offset;
    const size_t i = rel / f.stride;
    if (i < f.count && rel % f.stride < f.width) {
      id = f.id;
      index = int(i);
      return true;
    }
  }
  return false;
}

bool IsLegal(FieldId id, uint32_t value) {
  const FieldDef& f = Field(id);
  if (f.type == FieldType::kText || f.type == FieldType::kTextFull) return false;
  // Caps the bound at 32 bits because `value` cannot exceed it; a width of 2 gives 0xFFFF.
  const uint64_t widest = f.width >= 4 ? 0xFFFFFFFFull : (1ull << (8 * f.width)) - 1;
  if (value > widest) return false;
  const LegalValues& l = f.legal;
  switch (l.kind) {
    case LegalValues::kAny:
      return true;
    case LegalValues::kRange:
      // With lo 10, hi 50 and step 5, the value 25 passes and 27 fails the step test.
      return value >= l.lo && value <= l.hi && (value - l.lo) % l.step == 0;
    case LegalValues::kList:
      return std::find(l.list, l.list + l.listSize, value) != l.list + l.listSize;
  }
  return false;
}

void WipeBytes(std::vector<uint8_t>& bytes) {
  // Uses explicit_bzero so the zeroing is not dropped as a dead store before the buffer is
  // released.
  if (!bytes.empty()) explicit_bzero(bytes.data(), bytes.size());
}

// ---- The record ----------------------------------------------------------------

ConfigRecord::ConfigRecord(const ConfigRecord& other)
    : m_head(other.m_head), m_tail(other.m_tail), m_length(other.m_length) {}

ConfigRecord& ConfigRecord::operator=(const ConfigRecord& other) {
  if (this != &other) {
    // Zeroes the old bytes before they are overwritten or freed, so a shorter record leaves no
    // earlier secret behind.
    Wipe();
    m_head = other.m_head;
    m_tail = other.m_tail;
    m_length = other.m_length;
  }
  return *this;
}

ConfigRecord::ConfigRecord(ConfigRecord&& other) noexcept
    : m_head(std::move(other.m_head)), m_tail(std::move(other.m_tail)), m_length(other.m_length) {
  // A moved-from vector is only valid but unspecified, so it is cleared explicitly to leave
  // `other` empty with length 0.
  other.m_head.clear();
  other.m_tail.clear();
  other.m_length = 0;
}

ConfigRecord& ConfigRecord::operator=(ConfigRecord&& other) noexcept {
  if (this != &other) {
    Wipe();
    m_head = std::move(other.m_head);
    m_tail = std::move(other.m_tail);
    m_length = other.m_length;
    other.m_head.clear();
    other.m_tail.clear();
    other.m_length = 0;
  }
  return *this;
}

ConfigRecord::~ConfigRecord() { Wipe(); }

void ConfigRecord::Load(const uint8_t* data, size_t length) {
  Wipe();
  // A null pointer is treated as an empty record, so `assign` never reads through it.
  if (!data) length = 0;
  const size_t head = std::min(length, kConfigRecordMax);
  m_head.assign(data, data + head);
  if (length > head) m_tail.assign(data + head, data + length);
  m_length = length;
}

bool ConfigRecord::LoadPayload(const uint8_t* payload, size_t length) {
  if (!payload || length < 4) return false;
  // The first four bytes hold the CRC of the remaining bytes, read big-endian. On a mismatch,
  // return happens before Load, so the current record is not wiped.
  if (Crc32(0, payload + 4, length - 4) != GetBE32(payload)) return false;
  Load(payload + 4, length - 4);
  return true;
}

std::vector<uint8_t> ConfigRecord::Store() const {
  std::vector<uint8_t> out;
  out.reserve(m_length);
  out.insert(out.end(), m_head.begin(), m_head.end());
  out.insert(out.end(), m_tail.begin(), m_tail.end());
  return out;
}

std::vector<uint8_t> ConfigRecord::StorePayload() const {
  // Reserves four zero bytes for the CRC, which is filled in once the record bytes follow it.
  std::vector<uint8_t> out(4);
  std::vector<uint8_t> record = Store();
  out.insert(out.end(), record.begin(), record.end());
  // The intermediate copy may hold secrets, so it is zeroed before it goes out of scope.
  WipeBytes(record);
  PutBE32(out.data(), Crc32(0, out.data() + 4, out.size() - 4));
  return out;
}

RecordVersion ConfigRecord::Version() const {
  // A record shorter than two bytes reads as version 0.0 in the missing parts.
  return {m_head.size() > 0 ? m_head[0] : uint8_t(0), m_head.size() > 1 ? m_head[1] : uint8_t(0)};
}

const uint8_t* ConfigRecord::ElementBytes(const FieldDef& f, int index) const {
  if (index < 0 || index >= f.count) return nullptr;
  if (!GatePasses(f.gate, Version())) return nullptr;
  const size_t at = ElementOffset(f, index);
  // m_head never exceeds kConfigRecordMax, so an element past it counts as absent even when the
  // tail holds its bytes.
  if (at + f.width > m_head.size()) return nullptr;
  return m_head.data() + at;
}

bool ConfigRecord::Present(FieldId id, int index) const { return ElementBytes(Field(id), index) != nullptr; }

uint32_t ConfigRecord::Get(FieldId id, int index) const {
  const FieldDef& f = Field(id);
  const uint8_t* p = ElementBytes(f, index);
  if (!p) return 0;
  switch (f.type) {
    case FieldType::kU8:
      return *p;
    case FieldType::kU16:
      return GetBE16(p);
    case FieldType::kU32:
      return GetBE32(p);
    case FieldType::kText:
    case FieldType::kTextFull:
      return 0;
  }
  return 0;
}

bool ConfigRecord::Set(FieldId id, int index, uint32_t value) {
  if (!IsLegal(id, value)) return false;
  return Restore(id, index, value);
}

bool ConfigRecord::Restore(FieldId id, int index, uint32_t value) {
  const FieldDef& f = Field(id);
  // Read-only fields are refused here, which also covers Set because it calls Restore after the
  // legality check.
  if (f.owner == SetupSlot::kNoPage) return false;
  uint8_t* p = ElementBytes(f, index);
  if (!p) return false;
  switch (f.type) {
    case FieldType::kU8:
      *p = uint8_t(value);
      return true;
    case FieldType::kU16:
      PutBE16(p, uint16_t(value));
      return true;
    case FieldType::kU32:
      PutBE32(p, value);
      return true;
    case FieldType::kText:
    case FieldType::kTextFull:
      return false;
  }
  return false;
}

std::string ConfigRecord::GetText(FieldId id, int index) const {
  const FieldDef& f = Field(id);
  if (f.type != FieldType::kText && f.type != FieldType::kTextFull) return {};
  const uint8_t* p = ElementBytes(f, index);
  if (!p) return {};
  // A text without a zero inside its width is returned at the full width.
  const auto* end = static_cast<const uint8_t*>(std::memchr(p, 0, f.width));
  return std::string(reinterpret_cast<const char*>(p), end ? size_t(end - p) : f.width);
}

uint8_t* ConfigRecord::WritableText(FieldId id, int index) {
  const FieldDef& f = Field(id);
  if (f.type != FieldType::kText && f.type != FieldType::kTextFull) return nullptr;
  if (f.owner == SetupSlot::kNoPage) return nullptr;
  return ElementBytes(f, index);
}

bool ConfigRecord::SetText(FieldId id, int index, std::string_view text) {
  uint8_t* p = WritableText(id, index);
  if (!p) return false;
  const FieldDef& f = Field(id);
  // Text after an embedded zero is dropped, so it cannot reach the record past the terminator.
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  // For a width of 8, kText keeps 7 characters plus a zero, while kTextFull keeps all 8 with no
  // terminator.
  const size_t room = f.type == FieldType::kTextFull ? f.width : size_t(f.width) - 1;
  const size_t n = std::min(text.size(), room);
  std::memcpy(p, text.data(), n);
  if (f.secret || f.type == FieldType::kTextFull) {
    std::memset(p + n, 0, f.width - n);
  } else {
    p[n] = 0;
  }
  return true;
}

bool ConfigRecord::SetTextZeroed(FieldId id, int index, std::string_view text) {
  uint8_t* p = WritableText(id, index);
  if (!p) return false;
  // Clears the whole width first; SetText then writes the text and, for plain texts, a single
  // terminator.
  std::memset(p, 0, Field(id).width);
  return SetText(id, index, text);
}

void ConfigRecord::ReadBytes(size_t offset, std::span<uint8_t> out) const {
  for (size_t i = 0; i < out.size(); ++i) {
    const size_t at = offset + i;
    // Only the head is consulted, so bytes held in the tail read as 0 here.
    out[i] = at < m_head.size() ? m_head[at] : uint8_t(0);
  }
}

void ConfigRecord::WipeSecrets() {
  for (const FieldDef& f : ConfigFields()) {
    if (!f.secret) continue;
    for (int i = 0; i < f.count; ++i) {
      const size_t at = ElementOffset(f, i);
      // Elements ascend by offset, so once one starts past the head, none of the later ones are
      // present. An element cut by the head's end is zeroed only up to that end.
      if (at >= m_head.size()) break;
      explicit_bzero(m_head.data() + at, std::min<size_t>(f.width, m_head.size() - at));
    }
  }
}

void ConfigRecord::Wipe() {
  WipeBytes(m_head);
  WipeBytes(m_tail);
  m_head.clear();
  m_tail.clear();
  m_length = 0;
}

std::string ConfigRecord::RedactedHex(size_t offset, size_t count) const {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = offset + i;
    // Stops at the received length, so `count` may produce fewer pairs than requested.
    if (at >= m_length) break;
    if (!out.empty()) out += ' ';
    FieldId id;
    int index;
    // Masking covers each byte the field table marks as a secret element; pairs stay
    // space-separated, masked ones included.
    if (FieldAt(at, id, index) && Field(id).secret) {
      out += "**";
      continue;
    }
    // Offsets past the head come from the tail, unlike ReadBytes, so the whole record can be
    // dumped.
    const uint8_t b = at < m_head.size() ? m_head[at] : m_tail[at - m_head.size()];
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

}  // namespace vidarc
