// The status boxes' table of answers: each answer and question goes to the
// row of the part that added it; a key has one row, a second one and an
// empty one are refused and counted; without a row nothing runs and the
// answer to a question is no.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/statusanswers.h"

namespace vidarc {
namespace {

TEST(StatusAnswers, EachKeyReachesItsOneRow) {
  CStatusAnswers answers;
  std::vector<std::string> ran;
  EXPECT_TRUE(answers.Add(StatusAnswer::kDisconnect, [&] { ran.push_back("logout"); }));
  EXPECT_TRUE(answers.Add(StatusAnswer::kResendRecord, [&] { ran.push_back("resend"); }));
  EXPECT_FALSE(answers.Add(StatusAnswer::kDisconnect, [&] { ran.push_back("second logout"); }));
  EXPECT_FALSE(answers.Add(StatusAnswer::kDropRecord, CStatusAnswers::Answer()));
  bool dialogMade = false;
  EXPECT_TRUE(answers.Add(StatusQuestion::kFirmwareDialogMade, [&] { return dialogMade; }));
  EXPECT_FALSE(answers.Add(StatusQuestion::kFirmwareDialogMade, [] { return true; }));
  EXPECT_EQ(answers.Refused(), 3);

  struct Case {
    StatusAnswer key;
    bool taken;
    std::vector<std::string> ran;
  };
  for (const Case& c : {Case{StatusAnswer::kDisconnect, true, {"logout"}},
                        Case{StatusAnswer::kResendRecord, true, {"resend"}},
                        Case{StatusAnswer::kDropRecord, false, {}},
                        Case{StatusAnswer::kOpenRemoteSearch, false, {}}}) {
    SCOPED_TRACE(int(c.key));
    ran.clear();
    EXPECT_EQ(answers.Run(c.key), c.taken);
    EXPECT_EQ(ran, c.ran);
  }
  EXPECT_FALSE(answers.Ask(StatusQuestion::kFirmwareDialogMade));
  dialogMade = true;
  EXPECT_TRUE(answers.Ask(StatusQuestion::kFirmwareDialogMade));
  EXPECT_FALSE(answers.Ask(StatusQuestion::kLocalSearchOpen)) << "no row: no";
}

}  // namespace
}  // namespace vidarc
