/*
 * Connects the record's mail fields to the mail page, the mail-times page and the test mail. Shown
 * texts, list offers and slider requests are read from the record; each choice or edit goes back
 * through a function that writes only accepted values and reports the written fields in a
 * PageChange. Times 1-3 share indexed fields, time 4 has its own, and kTimeRows links the slider
 * row codes to the times. The test mail copies the header and record bytes into a move-only buffer
 * that zeroes itself.
 */
#include "setup/frame/pages/mailpages.h"

#include <algorithm>
#include <cstdio>

#include "net/protocol.h"

namespace vidarc {

// ---- Mail page ------------------------------------------------------------------

namespace {

// Built on every call in kMailOptionTexts order, so the shown value and the list's index refer to
// the same entries.
std::vector<PageText> OptionEntries() {
  std::vector<PageText> entries;
  for (int id : kMailOptionTexts) entries.push_back(Res(id));
  return entries;
}

// The seven weekday texts have consecutive ids.
std::vector<PageText> WeekEntries() {
  std::vector<PageText> entries;
  for (int i = 0; i < 7; ++i) entries.push_back(Res(kMailWeekTextFirst + i));
  return entries;
}

}  // namespace

std::string MailTextShown(const ConfigRecord& record, int i) { return ShownText(record, FieldId::kMailText, i); }

// A field is listed as written only when SetText reports a change.
PageChange MailTextEdited(ConfigRecord& record, int i, std::string_view text) {
  PageChange change;
  if (record.SetText(FieldId::kMailText, i, text)) change.written.push_back({FieldId::kMailText, i});
  return change;
}

ValueShown MailOptionValue(const ConfigRecord& record) {
  return ShowListValue(record.Get(FieldId::kMailOption), OptionEntries());
}

ListOffer MailOptionOffer(const ConfigRecord& record) {
  return OfferList(kMailOptionRow, OptionEntries(), kMailOptionListWidth, record.Get(FieldId::kMailOption));
}

PageChange MailOptionChosen(ConfigRecord& record, int row, int index) {
  (void)row;
  PageChange change;
  // An index outside 0-2 writes nothing: index 3 returns an empty change.
  if (index < 0 || size_t(index) >= kMailOptionTexts.size()) return change;
  if (record.Set(FieldId::kMailOption, 0, uint32_t(index))) change.written.push_back({FieldId::kMailOption, 0});
  return change;
}

bool MailChangeShown(RecordVersion version) { return AtLeast(version, 3, 19); }

// The raw option byte: PlanMailTimes treats every value other than 0 and 1 as the weekday layout,
// so 2 and 200 look the same.
int MailTimesModeOf(const ConfigRecord& record) { return int(record.Get(FieldId::kMailOption)); }

// ---- Mail-times page ---------------------------------------------------------

namespace {

struct TimeFields {
  FieldId hour, minute, second;
  int index;
};

// Time 4 reads its own fields at element 0; times 1-3 share one set of fields, indexed by time, so
// time 2 uses element 1.
TimeFields FieldsOf(MailTime time) {
  if (time == MailTime::kTime4)
    return {FieldId::kMailTime4Hour, FieldId::kMailTime4Minute, FieldId::kMailTime4Second, 0};
  return {FieldId::kMailTimeHour, FieldId::kMailTimeMinute, FieldId::kMailTimeSecond, int(time)};
}

// Row codes by time; 6 is left out because the weekday list uses it.
constexpr int kTimeRows[] = {3, 4, 5, 7};

}  // namespace

// Labels are {id, text, rowCode, x, y, width, height} and strips {bitmap, left, top, right,
// bottom}.
MailTimesLayout PlanMailTimes(int mode) {
  MailTimesLayout l;
  if (mode == 0) {
    l.labels = {{790, 5420, -1, 15, 9, 100, 14},
                {791, 5421, -1, 15, 32, 100, 14},
                {792, 0, 3, 180, 8, 190, 14},
                {793, 0, 4, 180, 31, 190, 14}};
    l.strips = {{2261, 0, 5, 403, 28}, {2261, 0, 28, 403, 51}};
  } else if (mode == 1) {
    l.labels = {{794, 0, 5, 180, 8, 190, 14}};
    l.strips = {{2262, 0, 5, 403, 28}};
  } else {
    l.labels = {{795, 0, kMailWeekRow, 45, 8, 100, 14}, {796, 0, 7, 180, 8, 190, 14}};
    l.strips = {{2262, 0, 5, 403, 28}};
  }
  return l;
}

int MailTimeRow(MailTime time) { return kTimeRows[int(time)]; }

// Reverse of kTimeRows: row 7 gives time 4, while 6 or any other code gives false and leaves
// `time` untouched.
bool MailTimeOfRow(int row, MailTime& time) {
  for (int i = 0; i < 4; ++i) {
    if (kTimeRows[i] == row) {
      time = MailTime(i);
      return true;
    }
  }
  return false;
}

// Any code that is not a time row maps to the weekday entry.
FieldRef MailRowLastField(int row) {
  MailTime time;
  if (!MailTimeOfRow(row, time)) return {FieldId::kMailWeekEntry, 0};
  const TimeFields f = FieldsOf(time);
  return {f.second, f.index};
}

// Stored hour 7, minute 5 and second 0 give "07 : 05 : 00"; values are not clamped.
std::string MailTimeText(const ConfigRecord& record, MailTime time) {
  const TimeFields f = FieldsOf(time);
  char text[48];
  std::snprintf(text, sizeof text, "%02u : %02u : %02u", record.Get(f.hour, f.index), record.Get(f.minute, f.index),
                record.Get(f.second, f.index));
  return text;
}

// Rows, width and time mode keep the TimeRequest defaults; only the row code and the three stored
// values are filled in.
TimeRequest MailTimeRequest(const ConfigRecord& record, MailTime time) {
  const TimeFields f = FieldsOf(time);
  TimeRequest r;
  r.row = MailTimeRow(time);
  r.values = {int(record.Get(f.hour, f.index)), int(record.Get(f.minute, f.index)),
              int(record.Get(f.second, f.index))};
  return r;
}

PageChange MailTimeChosen(ConfigRecord& record, int row, int hour, int minute, int second) {
  PageChange change;
  MailTime time;
  if (!MailTimeOfRow(row, time)) return change;
  const TimeFields f = FieldsOf(time);
  // A negative value is skipped; a value Set refuses leaves that field out of the written list.
  const std::pair<FieldId, int> parts[] = {{f.hour, hour}, {f.minute, minute}, {f.second, second}};
  for (const auto& [field, value] : parts) {
    // A value the box could not move into range (a stored hour of 30 left
    // alone) is refused by the field, so the byte keeps what it held.
    if (value >= 0 && record.Set(field, f.index, uint32_t(value))) change.written.push_back({field, f.index});
  }
  return change;
}

ValueShown MailWeekValue(const ConfigRecord& record) {
  return ShowListValue(record.Get(FieldId::kMailWeekEntry), WeekEntries());
}

ListOffer MailWeekOffer(const ConfigRecord& record) {
  return OfferList(kMailWeekRow, WeekEntries(), kMailWeekListWidth, record.Get(FieldId::kMailWeekEntry));
}

PageChange MailWeekChosen(ConfigRecord& record, int row, int index) {
  PageChange change;
  // Writes only for the weekday's row code and an index of 0-6.
  if (row != kMailWeekRow || index < 0 || index >= 7) return change;
  if (record.Set(FieldId::kMailWeekEntry, 0, uint32_t(index))) change.written.push_back({FieldId::kMailWeekEntry, 0});
  return change;
}

// ---- Test mail --------------------------------------------------------------------

TestMailMessage::TestMailMessage(TestMailMessage&& other) noexcept : m_bytes(std::move(other.m_bytes)) {
  // The source is emptied so that no second holder of the bytes remains.
  other.m_bytes.clear();
}

TestMailMessage& TestMailMessage::operator=(TestMailMessage&& other) noexcept {
  if (this != &other) {
    // The bytes already held are zeroed before being replaced.
    Wipe();
    m_bytes = std::move(other.m_bytes);
    other.m_bytes.clear();
  }
  return *this;
}

TestMailMessage::~TestMailMessage() { Wipe(); }

void TestMailMessage::Wipe() {
  WipeBytes(m_bytes);
  m_bytes.clear();
}

// Capped at the buffer's size, so an empty message gives an empty header.
std::span<const uint8_t> TestMailMessage::Header() const {
  return std::span<const uint8_t>(m_bytes).first(std::min(m_bytes.size(), kNetHeaderSize));
}

std::span<const uint8_t> TestMailMessage::Payload() const {
  // Empty when there is nothing past the header.
  if (m_bytes.size() <= kNetHeaderSize) return {};
  return std::span<const uint8_t>(m_bytes).subspan(kNetHeaderSize);
}

TestMailMessage BuildTestMail(const ConfigRecord& record) {
  TestMailMessage message;
  // Zero-filled header plus payload; the header is encoded at the start and the record's bytes
  // from kTestMailFirst fill the rest.
  message.m_bytes.assign(kNetHeaderSize + kTestMailPayload, 0);
  EncodeHeader(MakeHeader(SEND_TEST_MAIL_REQ, uint16_t(kTestMailPayload)), message.m_bytes.data());
  record.ReadBytes(kTestMailFirst, std::span<uint8_t>(message.m_bytes).subspan(kNetHeaderSize));
  return message;
}

}  // namespace vidarc
