/*
 * Checks the mail setup and mail times page models against fixture and blank records. It covers
 * the test mail message built from the record's mail block, and the four 128-byte mail texts as
 * shown and as edited. It covers the option and weekday lists, with their placeholder for stored
 * values outside the list, the mail-change version gate, the label layout per mode, and the four
 * times chosen by row code. Each write is checked with ChangedBytes against a snapshot of Store,
 * so any byte changed beyond the expected ones fails.
 */
#include "setup/frame/pages/mailpages.h"

#include <gtest/gtest.h>

#include "configfixtures.h"
#include "net/protocol.h"
#include "setup/frame/pages/nameedit.h"

namespace vidarc {
namespace {

using test::ChangedBytes;
using test::FixtureRecord;
using Bytes = std::map<size_t, uint8_t>;

// Exactly 128 characters (80 of addresses, 47 x's and a final Z), so the field holds no zero and
// the Z is its last byte.
const std::string kFull =
    "recipient.one@example.net/recipient.two@example.net/recipient.three@example.net/"
    "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxZ";

// A zeroed record of the given length with only the two version bytes set, so every field reads as
// 0 unless a test writes it.
ConfigRecord Blank(uint8_t major = 3, uint8_t minor = 19, size_t length = 10284) {
  std::vector<uint8_t> b(length, 0);
  b[0] = major;
  b[1] = minor;
  ConfigRecord r;
  r.Load(b.data(), b.size());
  return r;
}

// Pads the text with zeros up to width; the text must not be longer than width, or the size
// arithmetic wraps.
void AppendField(std::vector<uint8_t>& out, const std::string& text, size_t width) {
  out.insert(out.end(), text.begin(), text.end());
  out.resize(out.size() + width - text.size(), 0);
}

TEST(MailPage, TestMailIsTheHeaderAndTheMailBlockAsItStands) {
  const ConfigRecord r = FixtureRecord("event-3-19");
  // Written by hand from the request's layout and the fixture's lines.
  std::vector<uint8_t> want = {0x00, 0x00, 0xA9, 0x80, 0x00, 0x00, 0x02, 0x04,
                               0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  // The four texts in record order, each padded to 128 bytes, follow the 16-byte header.
  AppendField(want, "user@example.net", 128);
  AppendField(want, kFull, 128);
  AppendField(want, "", 128);
  // The explicit length keeps the zero and the three bytes after it, since the message copies the
  // field's bytes as stored, not just the text.
  AppendField(want, std::string("smtp.example.net\0OLD", 20), 128);
  // The option byte (5 in this fixture) and the three bytes after it complete the 516-byte
  // payload: 4 × 128 + 4.
  want.insert(want.end(), {0x05, 0xAA, 0xBB, 0xCC});
  // 16 header bytes plus 516 payload bytes.
  ASSERT_EQ(want.size(), 532u);
  const TestMailMessage m = BuildTestMail(r);
  EXPECT_EQ(std::vector<uint8_t>(m.Bytes().begin(), m.Bytes().end()), want);
  const NetHeader h = DecodeHeader(m.Header().data());
  EXPECT_EQ(h.Command(), SEND_TEST_MAIL_REQ);
  EXPECT_EQ(h.PayloadSize(), 516);
  EXPECT_EQ(m.Payload().size(), 516u);
}

TEST(MailPage, TestMailCarriesUnsavedEditsAndWipesItself) {
  ConfigRecord r = Blank();
  // Mail rules keep the case, so the typed "a" stays 0x61 in text 3.
  const NameEditResult typed = ApplyNameEdit(MailTextShown(r, 3), "a", kMailTextRules);
  MailTextEdited(r, 3, typed.text);
  TestMailMessage m = BuildTestMail(r);
  ASSERT_EQ(m.Payload().size(), 516u);
  // Text 3 starts at payload offset 3 × 128 = 384, so an edit not yet sent is already in the
  // message.
  EXPECT_EQ(m.Payload()[384], 0x61);
  EXPECT_EQ(m.Payload()[385], 0x00);
  // A move leaves nothing behind; Wipe empties it.
  TestMailMessage moved = std::move(m);
  EXPECT_TRUE(m.Bytes().empty());  // NOLINT: checking the moved-from message on purpose
  EXPECT_EQ(moved.Bytes().size(), 532u);
  moved.Wipe();
  EXPECT_TRUE(moved.Bytes().empty());
  // A record that ends inside the mail block: the bytes past its end are 0.
  std::vector<uint8_t> bytes = FixtureRecord("event-3-19").Store();
  // The mail block starts at record byte 3512, so a 3600-byte record ends 88 bytes into it.
  bytes.resize(3600);
  ConfigRecord shortRecord;
  shortRecord.Load(bytes.data(), bytes.size());
  const TestMailMessage s = BuildTestMail(shortRecord);
  EXPECT_EQ(s.Payload()[0], 'u');
  // Offset 87 is still inside text 0's zero padding, a byte the record has.
  EXPECT_EQ(s.Payload()[87], 0);
  EXPECT_EQ(s.Payload()[88], 0);  // record byte 3600, past its end
  EXPECT_EQ(s.Payload()[515], 0);
}

TEST(MailPage, TextsShowWithoutWritingAndEditsStayInTheirFields) {
  ConfigRecord r = FixtureRecord("event-3-19");
  const std::vector<uint8_t> received = r.Store();
  EXPECT_EQ(MailTextShown(r, 0), "user@example.net");
  // With no zero in the field, only the first 127 bytes are shown.
  EXPECT_EQ(MailTextShown(r, 1), kFull.substr(0, 127));  // 128 bytes without a zero
  EXPECT_EQ(MailTextShown(r, 2), "");
  // Reading must not write the missing zero; the Z at byte 3640 + 127 stays as received.
  EXPECT_EQ(r.Store(), received);  // the 128th byte stays until the text is edited
  // The operator deletes the last character shown: 126 characters and zeros,
  // and text 3 is not touched.
  const NameEditResult cut = ApplyNameEdit(MailTextShown(r, 1), kFull.substr(0, 126), kMailTextRules);
  const PageChange c = MailTextEdited(r, 1, cut.text);
  EXPECT_EQ(c.written, (std::vector<FieldRef>{{FieldId::kMailText, 1}}));
  const Bytes changed = ChangedBytes(received, r.Store());
  // Text 1 starts at 3512 + 128 = 3640; only its last x and the Z become zeros.
  EXPECT_EQ(changed, (Bytes{{3640 + 126, 0}, {3640 + 127, 0}}));
  // A text longer than the field is cut to 127 characters and its zero.
  MailTextEdited(r, 2, std::string(200, 'q'));
  const std::vector<uint8_t> after = r.Store();
  for (size_t i = 3768; i < 3768 + 127; ++i) EXPECT_EQ(after[i], 'q') << i;
  // Byte 3895 is text 2's last byte, so the cut text keeps its zero inside the field.
  EXPECT_EQ(after[3895], 0);
  // Byte 3896 is text 3's first byte, still 's' from the fixture's host name.
  EXPECT_EQ(after[3896], 's');
}

TEST(MailPage, OptionPlaceholderAndChoice) {
  ConfigRecord r = FixtureRecord("event-3-19");  // option byte 5
  // Stored 5 is outside the three-entry list, so a literal "-" is shown with the flag set and no
  // entry is current.
  EXPECT_EQ(MailOptionValue(r), (ValueShown{Lit("-"), true}));
  const ListOffer offer = MailOptionOffer(r);
  EXPECT_EQ(offer.row, 0);
  EXPECT_EQ(offer.width, 180);
  EXPECT_EQ(offer.entries, (std::vector<PageText>{Res(5200), Res(5201), Res(5202)}));
  EXPECT_EQ(offer.current, -1);
  EXPECT_EQ(MailTimesModeOf(r), 5);
  std::vector<uint8_t> before = r.Store();
  // Index 3 is past the three entries, so nothing is written and the change is empty.
  EXPECT_TRUE(MailOptionChosen(r, 0, 3).Empty());
  EXPECT_EQ(r.Store(), before);
  MailOptionChosen(r, 42, 2);  // whatever the row code
  // The option byte is 3512 + 4 × 128 = 4024.
  EXPECT_EQ(ChangedBytes(before, r.Store()), (Bytes{{4024, 2}}));
  EXPECT_EQ(MailOptionValue(r), (ValueShown{Res(5202), false}));
  EXPECT_EQ(MailTimesModeOf(r), 2);
}

TEST(MailPage, ChangeFromVersion3_19) {
  // The gate opens at 3.19 and stays open for any later major version; 2.25 is below it.
  EXPECT_FALSE(MailChangeShown({3, 18}));
  EXPECT_TRUE(MailChangeShown({3, 19}));
  EXPECT_TRUE(MailChangeShown({4, 0}));
  EXPECT_FALSE(MailChangeShown({2, 25}));
}

TEST(MailTimesPage, LayoutByMode) {
  struct Case {
    int mode;
    std::vector<int> labels;
    std::vector<int> rowCodes;
    std::vector<MailTimesStrip> strips;
  };
  const MailTimesStrip top{2262, 0, 5, 403, 28};
  const Case cases[] = {
      {0, {790, 791, 792, 793}, {-1, -1, 3, 4}, {{2261, 0, 5, 403, 28}, {2261, 0, 28, 403, 51}}},
      {1, {794}, {5}, {top}},
      {2, {795, 796}, {6, 7}, {top}},
      {5, {795, 796}, {6, 7}, {top}},
      {-1, {795, 796}, {6, 7}, {top}},
  };
  for (const Case& c : cases) {
    const MailTimesLayout l = PlanMailTimes(c.mode);
    std::vector<int> ids, codes;
    for (const MailTimesLabel& label : l.labels) {
      ids.push_back(label.id);
      codes.push_back(label.rowCode);
    }
    EXPECT_EQ(ids, c.labels) << c.mode;
    EXPECT_EQ(codes, c.rowCodes) << c.mode;
    EXPECT_EQ(l.strips, c.strips) << c.mode;
  }
  // The full label records are pinned for the first and last labels of mode 0 and the first of
  // mode 3.
  EXPECT_EQ(PlanMailTimes(0).labels[0], (MailTimesLabel{790, 5420, -1, 15, 9, 100, 14}));
  EXPECT_EQ(PlanMailTimes(0).labels[3], (MailTimesLabel{793, 0, 4, 180, 31, 190, 14}));
  EXPECT_EQ(PlanMailTimes(3).labels[0], (MailTimesLabel{795, 0, 6, 45, 8, 100, 14}));
}

TEST(MailTimesPage, TimesBySliderBox) {
  ConfigRecord r = FixtureRecord("event-3-19");
  EXPECT_EQ(MailTimeText(r, MailTime::kTime1), "07 : 30 : 00");
  // Time 2 is offered on row 4 holding 23:59:59 as the fixture stores it.
  EXPECT_EQ(MailTimeRequest(r, MailTime::kTime2), (TimeRequest{4, {23, 59, 59}, 3, 358, true}));
  std::vector<uint8_t> before = r.Store();
  // Time 2 set to 7:05:00.
  MailTimeChosen(r, 4, 7, 5, 0);
  // Time 2 takes bytes 10195 to 10197, hour, minute and second.
  EXPECT_EQ(ChangedBytes(before, r.Store()), (Bytes{{10195, 7}, {10196, 5}, {10197, 0}}));
  EXPECT_EQ(MailTimeText(r, MailTime::kTime2), "07 : 05 : 00");
  // An hour of 30 shows and stays unless the hour is moved.
  EXPECT_EQ(MailTimeText(r, MailTime::kTime3), "30 : 05 : 00");
  const TimeRequest three = MailTimeRequest(r, MailTime::kTime3);
  EXPECT_EQ(three.row, 5);
  before = r.Store();
  // Passing back the shown hour of 30, which the hour field does not take, leaves it unwritten;
  // only the minute byte 10199 changes.
  MailTimeChosen(r, 5, three.values[0], 6, 0);
  EXPECT_EQ(ChangedBytes(before, r.Store()), (Bytes{{10199, 6}}));
  // Time 4 by row code 7; any other row code nothing.
  before = r.Store();
  MailTimeChosen(r, 7, 12, 0, 1);
  // Byte 10203 is not listed because its minute was already 0; ChangedBytes reports only
  // differences.
  EXPECT_EQ(ChangedBytes(before, r.Store()), (Bytes{{10202, 12}, {10204, 1}}));
  before = r.Store();
  // Only row codes 3, 4, 5 and 7 carry times.
  for (int row : {0, 1, 2, 6, 8, -1}) EXPECT_TRUE(MailTimeChosen(r, row, 1, 1, 1).Empty()) << row;
  EXPECT_EQ(r.Store(), before);
  // Before 3.19 the record has no mail times: nothing is written.
  ConfigRecord old = FixtureRecord("event-3-18");
  before = old.Store();
  // The 3.18 record reads its times as zero and refuses writes.
  EXPECT_TRUE(MailTimeChosen(old, 3, 1, 2, 3).Empty());
  EXPECT_EQ(MailTimeText(old, MailTime::kTime1), "00 : 00 : 00");
  EXPECT_EQ(old.Store(), before);
}

TEST(MailTimesPage, WeekdayPlaceholderAndChoice) {
  ConfigRecord r = FixtureRecord("event-3-19");  // weekday 9
  // Stored weekday 9 is past the seven entries, so the placeholder shows.
  EXPECT_EQ(MailWeekValue(r), (ValueShown{Lit("-"), true}));
  const ListOffer offer = MailWeekOffer(r);
  EXPECT_EQ(offer.row, 6);
  EXPECT_EQ(offer.width, 140);
  ASSERT_EQ(offer.entries.size(), 7u);
  EXPECT_EQ(offer.entries[0], Res(5313));
  EXPECT_EQ(offer.entries[6], Res(5319));
  EXPECT_EQ(offer.current, -1);
  const std::vector<uint8_t> before = r.Store();
  // Row 5 is not the weekday row, and index 7 in the next line is past the list; neither writes.
  EXPECT_TRUE(MailWeekChosen(r, 5, 3).Empty());
  EXPECT_TRUE(MailWeekChosen(r, 6, 7).Empty());
  MailWeekChosen(r, 6, 3);
  EXPECT_EQ(ChangedBytes(before, r.Store()), (Bytes{{10201, 3}}));
  // Entry 3 is shown as its resource, 5313 + 3.
  EXPECT_EQ(MailWeekValue(r), (ValueShown{Res(5316), false}));
}

}  // namespace
}  // namespace vidarc
