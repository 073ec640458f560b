#pragma once
// Models of the mail page, the mail-times page and the test mail.
//
// The mail block (bytes 3512-4027: four texts of 128 bytes, the option at
// 4024 and three spare bytes) holds the mail account's credentials. Nothing
// here traces, logs or keeps it: texts are read for the edit that shows them
// and written when the operator edits one, and the test mail's message wipes
// itself when it goes.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "setup/frame/pagemodel.h"
#include "setup/frame/pages/pagetext.h"

namespace vidarc {

// ---- Mail page ------------------------------------------------------------------

constexpr int kMailTextCount = 4;
constexpr int kMailOptionListWidth = 180;
constexpr int kMailOptionRow = 0;
constexpr std::array<int, 3> kMailOptionTexts = {5200, 5201, 5202};
constexpr int kTextMailChange = 5686;
constexpr int kTextSendTestMail = 5734;

// What text `i`'s edit shows: up to its zero, at most 127 characters (a
// field filled to its 128th byte without a zero shows its first 127 and
// stays whole in the record until edited). Opening the page writes nothing.
std::string MailTextShown(const ConfigRecord& record, int i);
// The operator edited text `i` and its edit now holds `text` (typing follows
// kMailTextRules): at most 127 characters and a zero, inside the field.
PageChange MailTextEdited(ConfigRecord& record, int i, std::string_view text);

ValueShown MailOptionValue(const ConfigRecord& record);
ListOffer MailOptionOffer(const ConfigRecord& record);
// The option list's choice; the row code is not looked at.
PageChange MailOptionChosen(ConfigRecord& record, int row, int index);
// Change (to the mail-times page) from version 3.19; the page's mode is the
// option byte as it stands when Change is pressed.
bool MailChangeShown(RecordVersion version);
int MailTimesModeOf(const ConfigRecord& record);

// ---- Mail-times page ---------------------------------------------------------
// Laid out once for its mode: 0 two times (1 and 2) with captions, 1 one
// time (3), any other mode a weekday entry (10201) and time 4.

enum class MailTime : int { kTime1, kTime2, kTime3, kTime4 };
constexpr int kMailTimeWidth = 358;
constexpr int kMailWeekRow = 6;
constexpr int kMailWeekListWidth = 140;
constexpr int kMailWeekTextFirst = 5313;  // seven entries, 5313-5319
constexpr int kMailTimesBackground = 1751;

struct MailTimesLabel {
  int id;       // control id
  int text;     // a caption's text id; 0 for a value label
  int rowCode;  // a value label's popup row code (3, 4, 5, 7 times; 6 the weekday list); -1 for a caption
  int x, y, width, height;
  bool operator==(const MailTimesLabel&) const = default;
};
struct MailTimesStrip {
  int bitmap;
  int left, top, right, bottom;
  bool operator==(const MailTimesStrip&) const = default;
};
struct MailTimesLayout {
  std::vector<MailTimesLabel> labels;  // shown; every other label hidden
  std::vector<MailTimesStrip> strips;
};
MailTimesLayout PlanMailTimes(int mode);

// The slider box's row code of a time (3, 4, 5, 7) and the time of a row
// code (false for any other code).
int MailTimeRow(MailTime time);
bool MailTimeOfRow(int row, MailTime& time);
// The element a value label of row `row` shows last (the seconds of a
// time, the week day): the record holds the row when it holds this.
FieldRef MailRowLastField(int row);
// "%02d : %02d : %02d" of the stored hour, minute and second (a stored
// hour of 30 shows as 30).
std::string MailTimeText(const ConfigRecord& record, MailTime time);
// The slider box a time label opens: time mode, three rows, width 358, the
// stored values (the box keeps a value out of range unless it is moved).
struct TimeRequest {
  int row = 0;
  std::array<int, 3> values{};
  int rows = 3;
  int width = kMailTimeWidth;
  bool timeMode = true;
  bool operator==(const TimeRequest&) const = default;
};
TimeRequest MailTimeRequest(const ConfigRecord& record, MailTime time);
// The slider box's result for row code `row`: writes hour, minute and
// second (each only as a value its field takes); other row codes nothing.
PageChange MailTimeChosen(ConfigRecord& record, int row, int hour, int minute, int second);

ValueShown MailWeekValue(const ConfigRecord& record);
ListOffer MailWeekOffer(const ConfigRecord& record);
PageChange MailWeekChosen(ConfigRecord& record, int row, int index);

// ---- Test mail --------------------------------------------------------------------
// SEND_TEST_MAIL_REQ: the 16-byte request header (command 339, payload 516)
// and record bytes 3512-4027 exactly as they stand, unsaved edits included.

constexpr size_t kTestMailFirst = 3512;
constexpr size_t kTestMailPayload = 516;

// The message; its bytes are wiped when it is destroyed. It cannot be copied.
class TestMailMessage {
 public:
  TestMailMessage() = default;
  TestMailMessage(const TestMailMessage&) = delete;
  TestMailMessage& operator=(const TestMailMessage&) = delete;
  TestMailMessage(TestMailMessage&& other) noexcept;
  TestMailMessage& operator=(TestMailMessage&& other) noexcept;
  ~TestMailMessage();

  std::span<const uint8_t> Bytes() const { return m_bytes; }
  // The header and the payload apart, for a sender that takes them so.
  std::span<const uint8_t> Header() const;
  std::span<const uint8_t> Payload() const;
  void Wipe();

 private:
  friend TestMailMessage BuildTestMail(const ConfigRecord& record);
  std::vector<uint8_t> m_bytes;
};
TestMailMessage BuildTestMail(const ConfigRecord& record);

}  // namespace vidarc
