/*
 * Turns an operation-log record's raw block into detail rows and into tables for the schedule and
 * region views. BuildLogDetailList adds the record's own row and an empty row, then hands a
 * DetailRows writer to the one formatter that the sub-type selects. Most formatters compare an old
 * value near offset 88 with a new one near 120 and add a label/value row for each difference or
 * set bit. Every cell is cut to kLogCellChars at the end. The schedule and region unpackers read
 * the same block bit by bit and do not depend on the list.
 */
#include "search/logdetails.h"

#include <span>

#include "util/text.h"

namespace vidarc {

namespace {

// Where the old and the new values of a change lie.
constexpr size_t kOld = 88, kNew = 120;

// Holds references to the text lookup and to a row vector it does not own. Both must outlive it,
// which holds inside BuildLogDetailList, where both live for the whole switch.
class DetailRows {
 public:
  DetailRows(const LogTextLookup& text, std::vector<LogRow>& rows) : m_text(text), m_rows(rows) {}

  QString Text(uint32_t id) const { return m_text(id); }
  // Most cells here start with one space, so this returns the looked-up text with that leading
  // blank.
  QString Blank(uint32_t id) const { return QLatin1Char(' ') + m_text(id); }
  // A row of the formatters: column 0 empty, a label and a value.
  void Add(const QString& label, const QString& value) {
    LogRow row;
    row[1] = label;
    row[2] = value;
    m_rows.push_back(row);
  }

 private:
  const LogTextLookup& m_text;
  std::vector<LogRow>& m_rows;
};

// A code's text from its table, or its number past the table's end.
QString CodeText(const LogTextLookup& text, std::span<const uint32_t> ids, unsigned code) {
  // With a three-entry table, code 2 gives the third id's text and code 7 gives "7".
  return code < ids.size() ? text(ids[code]) : QString::number(code);
}
// Same bounds rule for tables of Latin-1 names: with kResolutions, code 1 gives "2CIF" and code 3
// gives "3".
QString CodeName(std::span<const char* const> names, unsigned code) {
  return code < names.size() ? QString::fromLatin1(names[code]) : QString::number(code);
}

// The result starts with a space: Arrow("a", "b") gives " a --> b".
QString Arrow(const QString& from, const QString& to) { return QStringLiteral(" %1 --> %2").arg(from, to); }

constexpr const char* kResolutions[3] = {"D1", "2CIF", "CIF"};
constexpr uint32_t kOnOff[2] = {5340, 5344};

// ---- Sub-type 4: the setup pages changed, by group. -----------------------

struct PageGroup {
  size_t byte;
  int bits;
  uint32_t groupText;
  uint32_t pages[8];
};
// Bit b of a group's byte stands for pages[b]. Only the first `bits` bits are read, so the
// zero-filled tail of a shorter group is never looked up.
constexpr PageGroup kPageGroups[5] = {
    {184, 7, 5893, {5660, 5661, 5452, 5662, 5663, 5895, 6123}},
    {185, 8, 5026, {5680, 5208, 5130, 5131, 5209, 5132, 5210, 5681}},
    {186, 8, 5894, {5700, 5880, 5861, 5890, 5489, 5703, 5704, 5834}},
    {187, 5, 5857, {5896, 5897, 5713, 5013, 6085}},
    {188, 5, 5451, {5730, 5898, 5731, 5732, 5733}},
};

void SetupPages(const RemoteLogRecord& r, DetailRows& out) {
  for (const PageGroup& g : kPageGroups) {
    // A byte of 0b101 in the group at 184 adds two rows, for pages[0] and pages[2], each labelled
    // with the group's text.
    const uint8_t set = r.Byte(g.byte);
    for (int b = 0; b < g.bits; ++b)
      if (set & (1u << b)) out.Add(out.Blank(g.groupText), out.Blank(g.pages[b]));
  }
}

// ---- Sub-type 9: a backup. ------------------------------------------------

QString MediaText(const DetailRows& out, uint8_t code) {
  // Codes 0-6 are disc names and 7 and 9 have their own texts; code 8 and codes 10-255 all fall to
  // text 6091.
  constexpr const char* kDiscs[7] = {" CD-R", " CD-RW", " DVD-R", " DVD+R", " DVD-RW", " DVD+RW", " DVD+RW DL"};
  if (code < 7) return QString::fromLatin1(kDiscs[code]);
  if (code == 7) return out.Blank(6090);
  if (code == 9) return QStringLiteral(" PC");
  return out.Blank(6091);
}

// Bit b stands for channel b + first in two digits, so bits 0x05 with first 1 give " 01 03". The
// second mask byte passes 9, which covers channels 9-16.
QString ChannelsText(uint8_t bits, int first) {
  QString s;
  for (int b = 0; b < 8; ++b)
    if (bits & (1u << b)) s += QString::asprintf(" %02d", b + first);
  return s;
}

void Backup(const RemoteLogRecord& r, int dateFormat, DetailRows& out) {
  // The two times are read big-endian at 192 and 196 and shown in the caller's date format.
  // Channel rows appear only for non-zero mask bytes, and both use the same label.
  out.Add(out.Blank(5899), MediaText(out, r.Byte(184)));
  out.Add(out.Blank(5492), r.Byte(185) == 1 ? QStringLiteral(" AVI") : out.Blank(5693));
  out.Add(out.Blank(5420), QLatin1Char(' ') + FormatLogTime(dateFormat, r.BE32At(192)));
  out.Add(out.Blank(5421), QLatin1Char(' ') + FormatLogTime(dateFormat, r.BE32At(196)));
  if (r.Byte(186) != 0) out.Add(out.Blank(5152), ChannelsText(r.Byte(186), 1));
  if (r.Byte(187) != 0) out.Add(out.Blank(5152), ChannelsText(r.Byte(187), 9));
}

// ---- Sub-type 13: a camera's name. ----------------------------------------

void CameraName(const RemoteLogRecord& r, DetailRows& out) {
  // Both 32-byte names are listed even when they are equal.
  out.Add(out.Blank(5937), QLatin1Char(' ') + BytesToText(r.TextAt(kOld, 32)));
  out.Add(out.Blank(5936), QLatin1Char(' ') + BytesToText(r.TextAt(kNew, 32)));
}

// ---- Sub-type 14: the record setup page, item by item. --------------------

constexpr uint32_t kRecordSetupLabels[14] = {5461, 5462, 5466, 5920, 5921, 5923, 5924,
                                             5925, 5926, 5927, 6163, 6164, 6165, 6175};

void RecordSetup(const RemoteLogRecord& r, DetailRows& out) {
  // Item i compares byte 88+i with byte 120+i, and an unchanged item adds no row. Items 5, 6, 8
  // and 9 have no case, so they show raw numbers.
  for (int i = 0; i < 14; ++i) {
    const uint8_t o = r.Byte(kOld + i), n = r.Byte(kNew + i);
    if (o == n) continue;
    QString from, to;
    // Applies one mapping to both the old and the new byte, so the two sides are formatted alike.
    auto both = [&](auto&& f) {
      from = f(o);
      to = f(n);
    };
    switch (i) {
      case 0:
      case 1: {
        // Both texts carry a blank when the old value is on.
        const bool blank = o != 0;
        // Old 1 with new 0 gives " " plus text 5344 and " " plus text 5340; when old is 0, neither
        // text gets the blank.
        both([&](uint8_t v) { return (blank ? QStringLiteral(" ") : QString()) + out.Text(v ? 5344 : 5340); });
        break;
      }
      case 2: both([&](uint8_t v) { return out.Text(v == 0 ? 5932 : v == 1 ? 5874 : 5933); }); break;
      case 3:
        // Chosen by the new value alone.
        from = out.Text(n == 0 ? 5693 : 5692);
        to = out.Text(n == 0 ? 5692 : 5693);
        break;
      case 4:
      // Values 0 and 1 index kResolutions directly, and any larger value shows the last entry,
      // "CIF".
      case 7: both([&](uint8_t v) { return QString::fromLatin1(kResolutions[v < 2 ? v : 2]); }); break;
      case 10: both([&](uint8_t v) { return out.Text(v == 0 ? 5933 : 5693); }); break;
      case 11: both([&](uint8_t v) { return out.Text(v == 0 ? 6166 : v == 1 ? 5012 : 5011); }); break;
      case 12: both([&](uint8_t v) { return out.Text(v ? 5344 : 5340); }); break;
      case 13: both([&](uint8_t v) { return QString::fromLatin1(v == 0 ? "CBR" : "VBR"); }); break;
      default: both([](uint8_t v) { return QString::number(v); }); break;
    }
    out.Add(out.Blank(kRecordSetupLabels[i]), Arrow(from, to));
  }
}

// ---- Sub-type 16: the record option page. ---------------------------------

constexpr uint32_t kOptionValues[7] = {5208, 5130, 5131, 5209, 5132, 5210, 5243};

// All five items, labelled 5467-5471, are listed whether or not they changed. Codes 0-6 map
// through kOptionValues, and any other code shows its number.
void RecordOptions(const RemoteLogRecord& r, DetailRows& out) {
  auto value = [&](uint8_t v) {
    return v < 7 ? out.Blank(kOptionValues[v]) : QLatin1Char(' ') + QString::number(v);
  };
  for (int i = 0; i < 5; ++i)
    out.Add(out.Blank(5467 + uint32_t(i)),
            QStringLiteral(" %1  -> %2").arg(value(r.Byte(kOld + i)), QLatin1Char(' ') + value(r.Byte(kNew + i))));
}

// ---- Sub-type 17: one camera's record-grid settings. ----------------------

constexpr size_t kCamOld = 89, kCamNew = 120;  // 31 bytes each
constexpr uint32_t kRecordPages[6] = {5208, 5130, 5131, 5209, 5132, 5210};
constexpr uint32_t kSensitivities[3] = {5204, 5934, 5206};
constexpr uint32_t kEntryKinds[3] = {5760, 5767, 5340};
constexpr uint32_t kScheduleCodes[3] = {5243, 5709, 5710};
constexpr uint32_t kModeCodes[3] = {5340, 5344, 5692};

// Each entry is 4 bytes: a camera number, a kind code, then a 12-bit value made from the third
// byte and the low nibble of the fourth. Bytes 0x34 and 0x12 give 0x234, which shows as "564".
// Camera 0 shows text 5340 in place of "CamNN".
QString EntryText(const RemoteLogRecord& r, size_t at, const DetailRows& out, const LogTextLookup& text) {
  const uint8_t camera = r.Byte(at);
  const QString kind = CodeText(text, kEntryKinds, r.Byte(at + 1));
  const int value = r.Byte(at + 2) | ((r.Byte(at + 3) & 0x0F) << 8);
  if (camera == 0) return QString::asprintf(" %s - %s - %03d", qPrintable(out.Text(5340)), qPrintable(kind), value);
  return QString::asprintf(" Cam%02d - %s - %03d", camera, qPrintable(kind), value);
}

// Used both for the page-1 entry block and for the motion mask.
bool BytesDiffer(const RemoteLogRecord& r, size_t a, size_t b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (r.Byte(a + i) != r.Byte(b + i)) return true;
  return false;
}

// Byte 88 selects the page. The old and new settings are read from the blocks at kCamOld and
// kCamNew, offset by offset. Page 0's header adds byte 151 plus one, so a stored 0 shows as 1.
void CameraRecord(const RemoteLogRecord& r, const LogTextLookup& text, DetailRows& out, bool& showRegion) {
  const uint8_t page = r.Byte(88);
  // A page past 5 has no entry in kRecordPages, so it adds only an empty row.
  if (page > 5) {
    out.Add(QString(), QString());
    return;
  }
  QString header = out.Blank(kRecordPages[page]);
  if (page == 0) header += QString::asprintf(" %d", r.Byte(151) + 1);
  out.Add(header, QString());

  // Adds a row only when the old and new bytes at that offset differ.
  auto item = [&](size_t offset, uint32_t label, auto&& valueText) {
    const uint8_t o = r.Byte(kCamOld + offset), n = r.Byte(kCamNew + offset);
    if (o != n) out.Add(out.Blank(label), Arrow(valueText(o), valueText(n)));
  };
  auto number = [](uint8_t v) { return QString::number(v); };
  item(0, 5682, [](uint8_t v) { return CodeName(kResolutions, v); });
  item(1, 5643, number);
  item(2, 5030, [&](uint8_t v) { return CodeText(text, kOnOff, v); });
  // Offset 3 means different things on different pages: a sensitivity on pages 2 and 4, a number
  // on page 5, and the start of the entry block on page 1.
  if (page == 2 || page == 4) item(3, 5684, [&](uint8_t v) { return CodeText(text, kSensitivities, v); });
  if (page == 5) {
    item(3, 5342, number);
    item(4, 5687, [&](uint8_t v) { return CodeText(text, kOnOff, v); });
  }

  if (page == 1) {
    // Four extra entries of 4 bytes each from offset 3.
    if (BytesDiffer(r, kCamOld + 3, kCamNew + 3, 16)) {
      out.Add(out.Blank(5935), out.Blank(5937));
      for (size_t e = 0; e < 4; ++e) out.Add(QString(), EntryText(r, kCamOld + 3 + 4 * e, out, text));
      out.Add(QString(), out.Blank(5936));
      for (size_t e = 0; e < 4; ++e) out.Add(QString(), EntryText(r, kCamNew + 3 + 4 * e, out, text));
    }
    const uint8_t o19 = r.Byte(kCamOld + 19), n19 = r.Byte(kCamNew + 19);
    const uint8_t o20 = r.Byte(kCamOld + 20), n20 = r.Byte(kCamNew + 20);
    // Bytes 19 and 20 share one heading row, which is added once if either of them changed.
    if (o19 != n19 || o20 != n20) {
      out.Add(out.Blank(5489), QString());
      if (o19 != n19)
        out.Add(QString(), QStringLiteral("%1: %2 --> %3")
                               .arg(out.Blank(5492), CodeText(text, kScheduleCodes, o19),
                                    CodeText(text, kScheduleCodes, n19)));
      if (o20 != n20)
        out.Add(QString(), QStringLiteral("%1: %2 --> %3")
                               .arg(out.Blank(5686), CodeText(text, kModeCodes, o20), CodeText(text, kModeCodes, n20)));
    }
  }
  // The motion mask: 13 bytes from offset 4.
  if (page == 2) showRegion = BytesDiffer(r, kCamOld + 4, kCamNew + 4, 13);
}

// ---- Sub-type 18: a mode with a number and a switch with an index. --------

void ModeSwitch(const RemoteLogRecord& r, DetailRows& out) {
  // The old mode, number, switch and index lie at 88-92 and the new ones at 120-124.
  auto modeText = [&](uint8_t v) { return out.Text(v == 0 ? 6131 : v == 1 ? 6052 : 6132); };
  const uint8_t oldMode = r.Byte(88), newMode = r.Byte(120);
  // The numbers are stored low byte first.
  const int oldNumber = r.Byte(89) | (r.Byte(90) << 8);
  const int newNumber = r.Byte(121) | (r.Byte(122) << 8);
  if (oldMode != newMode) {
    out.Add(out.Blank(6167), Arrow(modeText(oldMode), modeText(newMode)));
    // The number row is added only when the new mode is 1. When mode 1 is unchanged but the number
    // changed, a single row shows, for example, "3 --> 5".
    if (newMode == 1)
      out.Add(QString(), QStringLiteral("%1: %2 (%3)").arg(out.Blank(6052), QString::number(newNumber), out.Text(5341)));
  } else if (newMode == 1 && oldNumber != newNumber) {
    out.Add(out.Blank(6167), QStringLiteral("%1: %2 (%3)")
                                 .arg(out.Blank(6052), QString::asprintf("%d --> %d", oldNumber, newNumber),
                                      out.Text(5341)));
  }

  auto switchText = [&](uint8_t v) { return out.Text(v == 0 ? 5340 : 5344); };
  const uint8_t oldSwitch = r.Byte(91), newSwitch = r.Byte(123);
  const uint8_t oldIndex = r.Byte(92), newIndex = r.Byte(124);
  // The index is shown one-based, so a stored 0 reads as 1. A change of the index alone is shown
  // only while the switch stays at 1.
  if (oldSwitch != newSwitch) {
    out.Add(out.Blank(6168), Arrow(switchText(oldSwitch), switchText(newSwitch)));
    if (newSwitch == 1) out.Add(QString(), QStringLiteral("%1: %2").arg(out.Blank(5489), QString::number(newIndex + 1)));
  } else if (newSwitch == 1 && oldIndex != newIndex) {
    out.Add(out.Blank(6168), QStringLiteral("%1: %2 --> %3")
                                 .arg(out.Blank(5489), QString::number(oldIndex + 1), QString::number(newIndex + 1)));
  }
}

// ---- Sub-type 19: eight profile code words. -------------------------------

void Profiles(const RemoteLogRecord& r, const LogTextLookup& text, DetailRows& out) {
  // The eight big-endian words lie 4 bytes apart from each base offset. A changed profile adds two
  // rows: the old codes, then the new codes after an arrow.
  for (size_t p = 0; p < 8; ++p) {
    const uint32_t o = r.BE32At(kOld + 4 * p), n = r.BE32At(kNew + 4 * p);
    if (o == n) continue;
    out.Add(QString::asprintf(" Profile %d", int(p) + 1), QLatin1Char(' ') + FormatProfileCodes(o, text));
    out.Add(QString(), QStringLiteral(" --> ") + FormatProfileCodes(n, text));
  }
}

}  // namespace

QString FormatProfileCodes(uint32_t word, const LogTextLookup& text) {
  constexpr const char* kWords[10] = {"N1 ", "N2 ", "N3 ", "N4 ", "Al ", "M ", "S ", "Au ", "D ", ""};
  // Code i is bits 3i to 3i+2, so codes 4-7 occupy bits 12-23.
  auto code = [&](int i) { return unsigned((word >> (3 * i)) & 7); };
  QString out;
  for (int s = 0; s < 4; ++s) {
    const unsigned c = code(s);
    // A non-zero slot code c picks kWords[c+3]. A zero slot code falls back to code s+4, which
    // picks kWords[0-7] directly. Slot code 6 gives index 9, the empty word, which is skipped.
    // Word 1 gives "Al + N1 + N1 + N1 ".
    const unsigned index = c != 0 ? c + 3 : code(s + 4);
    // Slot code 7 lies past the table's end.
    const QString w = index < 10 ? QString::fromLatin1(kWords[index]) : QString::number(c) + QLatin1Char(' ');
    if (w.isEmpty()) continue;
    if (!out.isEmpty()) out += QStringLiteral("+ ");
    out += w;
  }
  return out.isEmpty() ? text(5243) : out;
}

// The record's own row is always built with the operation panel's layout. DetailRows wraps
// list.rows after the first two pushes, so formatter rows follow them, and the truncation also
// covers those first two rows.
LogDetailList BuildLogDetailList(const RemoteLogRecord& r, int subType, int dateFormat, const LogTextLookup& text) {
  LogDetailList list;
  list.rows.push_back(BuildLogRow(r, LogPanelKind::kOperation, dateFormat, text));
  list.rows.push_back(LogRow{});
  DetailRows out(text, list.rows);
  switch (subType) {
    case kOpSetupPages: SetupPages(r, out); break;
    case kOpBackup: Backup(r, dateFormat, out); break;
    case kOpCameraName: CameraName(r, out); break;
    case kOpRecordSetup: RecordSetup(r, out); break;
    case kOpRecordOptions: RecordOptions(r, out); break;
    case kOpCameraRecord: CameraRecord(r, text, out, list.showRegion); break;
    case kOpModeSwitch: ModeSwitch(r, out); break;
    case kOpProfiles: Profiles(r, text, out); break;
    default: break;
  }
  for (LogRow& row : list.rows)
    for (QString& cell : row) cell.truncate(kLogCellChars);
  return list;
}

// Mode 1 packs two cells per byte, the even cell in the low nibble: a byte 0x52 at the base gives
// cells 0 and 1 the values 2 and 5. Mode 0 takes cell k from bit k%8 of byte k/8, so cell 9 is bit
// 1 of the second byte. The t{} initialiser leaves every cell 0 for any other mode.
ScheduleTable UnpackScheduleTable(const RemoteLogRecord& r, int mode, bool newTable) {
  ScheduleTable t{};
  if (mode == 1) {
    const size_t base = newTable ? 124 : 40;
    for (size_t j = 0; j < kScheduleCellCount / 2; ++j) {
      const uint8_t b = r.Byte(base + j);
      t[2 * j] = b & 0x0F;
      t[2 * j + 1] = b >> 4;
    }
  } else {
    const size_t base = newTable ? 120 : 88;
    for (size_t k = 0; k < kScheduleCellCount; ++k) t[k] = (r.Byte(base + k / 8) >> (k % 8)) & 1;
  }
  return t;
}

// For example, a mode-1 value of 12 shows as 8, and a mode-0 value of 3 shows as 1.
uint8_t LimitScheduleValue(int mode, uint8_t value) {
  const uint8_t top = mode == 1 ? 8 : 1;
  return value > top ? top : value;
}

// Cell 12 (row 1, column 1) is bit 4 of the second mask byte.
RegionGrid UnpackRegionGrid(const RemoteLogRecord& r, bool newMask) {
  RegionGrid g{};
  const size_t base = newMask ? 124 : 93;
  for (size_t k = 0; k < kRegionCellCount; ++k) g[k] = (r.Byte(base + k / 8) >> (k % 8)) & 1;
  return g;
}

// Camera 16 gives channel 15; a camera value of 0 or 17 gives channel 0.
int RegionChannel(uint32_t camInfo) { return camInfo >= 1 && camInfo <= 16 ? int(camInfo) - 1 : 0; }

}  // namespace vidarc
