#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <climits>

#include "fakes/session.h"
#include "ui/messagedlg.h"
#include "ui/respack.h"
#include "ui/skinlabel.h"
#include "ui/statusbox.h"

using namespace vidarc;

namespace {

// A main window stand-in that records what the status box does; the facts
// it reads come from the shared fake session.
struct FakeHost : IStatusHost {
  fakes::Session session;
  bool remotePlay = false;
  bool fwDialog = true, boxOpen = false;
  bool answer = true;  // the button the operator presses
  std::optional<QString> typed;
  int need = 0, free = 0;
  std::vector<std::string> did;
  std::vector<StatusBoxContent> shown;

  // The texts that take a number show where it goes.
  QString Text(uint32_t id) const override {
    return id == 5099 || id == 5195 ? QString::number(id) + " %1" : QString::number(id);
  }
  const IRecorderSession& Session() const override { return session; }
  bool RemotePlayActive() const override { return remotePlay; }
  void ClearRemotePlayState() override { did.push_back("clearplay"); }
  StatusSpace TakeSpaceReport() override {
    StatusSpace r{need, free};
    if (need > 0 && free > 0) need = free = 0;
    return r;
  }
  std::array<uint16_t, 4> FileVersion() const override { return {1, 0, 3, 7}; }
  bool PasswordMatches(const QString& t) const override { return t == QStringLiteral("Secret1"); }
  void Disconnect() override { did.push_back("disconnect"); session.connected = false; }
  void OpenRemoteSearch() override { did.push_back("search"); }
  void SendDbUpdate() override { did.push_back("dbupdate"); }
  void DropDbUpdate() override { did.push_back("dropdb"); }
  void SendReboot() override { did.push_back("reboot"); }
  void SendDbInit() override { did.push_back("dbinit"); }
  bool HasFirmwareDialog() const override { return fwDialog; }
  void RunFirmwareDialog() override { did.push_back("firmware"); }
  void DeleteFirmwareDialog() override { did.push_back("delfw"); fwDialog = false; }
  void OnRelay() override { did.push_back("relay"); }
  void PostStatus(int k, int c) override { did.push_back("post " + std::to_string(k) + "," + std::to_string(c)); }
  bool BoxOpen() const override { return boxOpen; }
  void ShowAfterBox(unsigned k, unsigned c) override {
    did.push_back("after " + std::to_string(k) + "," + std::to_string(c));
  }
  bool RunBox(const StatusBoxContent& box) override {
    shown.push_back(box);
    return answer;
  }
  std::optional<QString> RunPasswordPrompt() override { return typed; }
};

std::vector<std::string> Lines(const StatusBoxContent& b) {
  std::vector<std::string> out;
  for (const QString& l : b.lines) out.push_back(l.toStdString());
  return out;
}

}  // namespace

TEST(StatusBox, FollowUpCommandsByKindAnswerAndState) {
  struct Case {
    const char* name;
    unsigned kind, code;
    std::function<void(FakeHost&)> setup;
    std::vector<std::string> expect;
  };
  auto none = [](FakeHost&) {};
  std::vector<Case> cases = {
      {"4 replay OK", 4, 0, [](FakeHost& h) { h.remotePlay = true; }, {"search"}},
      {"4 replay Cancel", 4, 0, [](FakeHost& h) { h.remotePlay = true; h.answer = false; }, {"clearplay"}},
      {"4 plain", 4, 0, none, {}},
      {"7 OK", 7, 2, none, {"dbupdate"}},
      // A refused setup that will not go again is forgotten.
      {"7 Cancel", 7, 2, [](FakeHost& h) { h.answer = false; }, {"dropdb"}},
      {"7 not logged in", 7, 0, [](FakeHost& h) { h.session.loggedIn = false; }, {"dropdb"}},
      {"7 another box open", 7, 1, [](FakeHost& h) { h.boxOpen = true; }, {"dropdb"}},
      {"7 no such reason", 7, 4, none, {"dropdb"}},
      {"24 connection or right gone", 24, 0, none, {}},
      {"8.5 reboot", 8, 5, none, {"reboot"}},
      {"8.5 no right", 8, 5, [](FakeHost& h) { h.session.rights[kRightReboot] = false; }, {"post 15,0"}},
      {"11 OK", 11, 0, none, {"firmware", "delfw"}},
      {"11 busy", 11, 0, [](FakeHost& h) { h.session.dbPending = true; }, {"delfw"}},
      {"11 Cancel", 11, 0, [](FakeHost& h) { h.answer = false; }, {"delfw"}},
      {"11.1", 11, 1, none, {"delfw"}},
      {"14 OK", 14, 0, none, {"dbinit"}},
      {"16 idle", 16, 0, none, {"dbinit"}},
      {"16 recording", 16, 0, [](FakeHost& h) { h.session.recordOn = true; }, {"post 14,0"}},
      {"16 recording no right", 16, 0, [](FakeHost& h) { h.session.recordOn = true; h.session.rights[kRightRecord] = false; }, {"post 15,0"}},
      {"16 Cancel", 16, 0, [](FakeHost& h) { h.answer = false; }, {}},
      {"21 OK", 21, 1, none, {"relay"}},
      {"2.0", 2, 0, none, {"disconnect"}},
      {"2.1 no box", 2, 1, none, {"disconnect"}},
      {"20 right password", 20, 0, [](FakeHost& h) { h.typed = QStringLiteral("Secret1"); }, {"reboot"}},
      {"20 wrong password", 20, 0, [](FakeHost& h) { h.typed = QStringLiteral("secret1"); }, {}},
      {"20 cancelled", 20, 0, none, {}},
      {"20 no right", 20, 0, [](FakeHost& h) { h.session.rights[kRightReboot] = false; }, {"post 15,0"}},
      {"20 not connected", 20, 0, [](FakeHost& h) { h.session.connected = false; }, {}},
  };
  for (Case& c : cases) {
    FakeHost h;
    c.setup(h);
    ShowStatusBox(h, c.kind, c.code);
    EXPECT_EQ(h.did, c.expect) << c.name;
  }
}

TEST(StatusBox, LinesAndButtonsOfTheTable) {
  FakeHost h;
  struct Case {
    unsigned kind, code;
    std::vector<std::string> lines;
    StatusButtons buttons;
  };
  for (Case c : {Case{0, 0, {"5080"}, StatusButtons::kOk}, Case{1, 10061, {"Connect Error Code = 10061"}, StatusButtons::kOk},
                 Case{3, 7, {"5079", "5073"}, StatusButtons::kOk}, Case{7, 3, {"5075", "5074", "5078"}, StatusButtons::kOkCancel},
                 Case{8, 6, {"5063", "5088"}, StatusButtons::kOk}, Case{15, 0, {"5093"}, StatusButtons::kCancel},
                 Case{19, 4, {"5410", " 1.0.3.7"}, StatusButtons::kOk}, Case{16, 0, {"5821", "5822", "5823"}, StatusButtons::kOkCancel},
                 Case{22, 1, {"6151"}, StatusButtons::kOk}, Case{22, 5, {"6155"}, StatusButtons::kOk},
                 Case{23, 0, {"6156"}, StatusButtons::kOk}, Case{23, 1, {"6157"}, StatusButtons::kOk},
                 Case{9, 0, {"5050"}, StatusButtons::kOk}, Case{9, 1, {"5105"}, StatusButtons::kOk},
                 Case{24, 0, {"5087"}, StatusButtons::kOk},
                 Case{25, 0, {"5094", "5096"}, StatusButtons::kOk}, Case{25, 1, {"5095", "5096"}, StatusButtons::kOk},
                 // A refusal without a text of its own, with its number.
                 Case{27, 42, {"5083", "5099 42"}, StatusButtons::kOk},
                 Case{27, 0xFFF9, {"5083", "5099 -7"}, StatusButtons::kOk},
                 // The writing of a firmware image not confirmed within the wait.
                 Case{28, 900, {"5063", "5195 900", "5196"}, StatusButtons::kOk},
                 Case{8, 4, {"5063", "5058"}, StatusButtons::kOk},
                 // The connection ended while a firmware part was written;
                 // a late acceptance ended it; a request given up holds the
                 // others back unanswered.
                 Case{8, 7, {"5198", "5199"}, StatusButtons::kOk}, Case{8, 8, {"5178", "5179"}, StatusButtons::kOk},
                 Case{8, 9, {"5176", "5177"}, StatusButtons::kOk},
                 // A recorder's name that was not found.
                 Case{1, 5, {"5097", "5098"}, StatusButtons::kOk},
                 // The connection closed; and closed while a saved setup waited for its answer.
                 Case{2, 0, {"5079"}, StatusButtons::kOk}, Case{2, 2, {"5079", "6288"}, StatusButtons::kOk}}) {
    auto box = PlanStatusBox(h, c.kind, c.code);
    ASSERT_TRUE(box) << c.kind << "," << c.code;
    EXPECT_EQ(Lines(*box), c.lines) << c.kind;
    EXPECT_EQ(box->buttons, c.buttons) << c.kind;
  }
  for (auto [k, c] : {std::pair{3u, 8u}, {22u, 0u}, {22u, 6u}, {23u, 2u}, {24u, 1u}, {25u, 2u}, {26u, 0u}, {9u, 2u}, {8u, 10u}, {2u, 1u}, {2u, 3u}, {5u, 3u}})
    EXPECT_FALSE(PlanStatusBox(h, k, c)) << k << "," << c;
}

TEST(StatusBox, SpaceReportsShowSizesOnce) {
  FakeHost h;
  h.need = 2047;
  h.free = 5000;
  ShowStatusBox(h, 6, 5);
  ASSERT_EQ(h.shown.size(), 1u);
  EXPECT_EQ(Lines(h.shown[0]), (std::vector<std::string>{"5052", "5840 : 1 GByte", "5841 : 4 GByte"}));
  ShowStatusBox(h, 6, 5);
  EXPECT_EQ(Lines(h.shown[1]), (std::vector<std::string>{"5052"}));
  h.need = 1536;
  h.free = 50;
  ShowStatusBox(h, 13, 0);
  EXPECT_EQ(Lines(h.shown[2]), (std::vector<std::string>{"5061", "5840 :    1.5 GByte", "5841 :    0.0 GByte"}));
}

TEST(StatusBox, OpenBoxDropsReportsButKindTwoStillDisconnects) {
  FakeHost h;
  h.boxOpen = true;
  ShowStatusBox(h, 9, 0);
  ShowStatusBox(h, 2, 0);
  EXPECT_TRUE(h.shown.empty());
  EXPECT_EQ(h.did, (std::vector<std::string>{"disconnect"}));
}

// What the operator asked for and did not happen (nothing sent, no answer,
// the firmware upgrade's end) is never dropped behind another box: it waits
// for it. Everything else still is.
TEST(StatusBox, NothingSentAndNoAnswerWaitForTheOpenBox) {
  FakeHost h;
  h.boxOpen = true;
  ShowStatusBox(h, kStatusSetupNotSent, kSetupConnectionOrRightGone);
  ShowStatusBox(h, kStatusSetupNotSent, kSetupTooLarge);
  ShowStatusBox(h, kStatusNoAnswer, kNoAnswerSetup);
  ShowStatusBox(h, kStatusFirmwareResult, kFirmwareNoAnswer);
  ShowStatusBox(h, kStatusFirmwareWriteWait, 900);
  ShowStatusBox(h, kStatusSetupSaved, 0);
  ShowStatusBox(h, kStatusRefusedReason, 42);
  EXPECT_TRUE(h.shown.empty());
  EXPECT_EQ(h.did, (std::vector<std::string>{"after 25,0", "after 25,1", "after 24,0", "after 8,6", "after 28,900"}));
}

TEST(SkinMessageDlg, PlacesLinesAndButtonsByCountAndMode) {
  ASSERT_TRUE(LoadResourcePack());
  CSkinMessageDlg box(nullptr, 255);
  StatusBoxContent c;
  c.lines = {QStringLiteral("First line"), QString(400, QChar('W'))};
  c.buttons = StatusButtons::kCancel;
  box.SetContent(c);
  box.Layout();
  // The second line is wider than the box: it wraps onto rows of its own,
  // every row inside the box, and the box grows to hold them.
  const auto rows = box.Rows();
  ASSERT_GT(rows.size(), 3u);
  EXPECT_EQ(box.size(), QSize(308, 136 + int(rows.size() - 3) * 23));
  EXPECT_EQ(box.m_pLabel[0]->y(), 22);
  EXPECT_EQ(box.m_pLabel[1]->y(), 45);
  EXPECT_EQ(box.m_pLabel[0]->x(), (309 - box.m_nWidth[0]) / 2);
  QString joined;
  for (size_t i = 0; i < rows.size(); ++i) {
    const QRect g = box.m_pLabel[i]->geometry();
    EXPECT_GE(g.left(), 0) << i;
    EXPECT_LE(g.right(), 308) << i;
    EXPECT_TRUE(box.m_pLabel[i]->isVisibleTo(&box)) << i;
    if (i > 0) joined += rows[i].text;
  }
  EXPECT_EQ(box.m_szText[1].size(), 259);
  EXPECT_EQ(joined, box.m_szText[1]);
  EXPECT_TRUE(box.m_btnOK.isHidden());
  EXPECT_EQ(box.m_btnCancel.geometry(), QRect(111, box.height() - 33, 100, 27));
  EXPECT_LT(box.m_pLabel[rows.size() - 1]->geometry().bottom(), box.m_btnCancel.y());
  // The answer comes from the buttons.
  QTimer::singleShot(0, &box.m_btnCancel, [&] { box.m_btnCancel.click(); });
  EXPECT_EQ(box.DoModal(), IDCANCEL);
  CSkinMessageDlg two(nullptr, 200);
  StatusBoxContent d;
  d.lines = {QStringLiteral("One")};
  two.SetContent(d);
  two.m_nMode = 0;
  two.Layout();
  EXPECT_EQ(two.m_pLabel[0]->y(), 45);
  EXPECT_EQ(two.m_btnOK.geometry(), QRect(50, 103, 100, 27));
  EXPECT_EQ(two.m_btnCancel.geometry(), QRect(158, 103, 100, 27));
  EXPECT_EQ(two.size(), QSize(308, 136));
  QByteArray dir = qgetenv("VIDARC_SCREENSHOT_DIR");
  if (!dir.isEmpty()) {
    CSkinMessageDlg shot(nullptr, 255);
    StatusBoxContent s;
    s.lines = {ResText(5075), ResText(5051), ResText(5078)};
    s.buttons = StatusButtons::kOkCancel;
    shot.SetContent(s);
    shot.show();
    shot.grab().save(QString::fromLocal8Bit(dir) + "/statusbox.png");
    // A report whose lines are wider than the box.
    CSkinMessageDlg wide(nullptr, 255);
    StatusBoxContent w;
    w.lines = {ResText(5961).isEmpty() ? QStringLiteral("Download cut off: the connection to the recorder was lost.")
                                       : ResText(5961),
               QStringLiteral("bbkill: whole to 2024-03-09 23:59:59, 1048576 bytes cut; cam2: whole to 2024-03-10 "
                              "00:00:01, 77 bytes cut")};
    wide.SetContent(w);
    wide.show();
    wide.grab().save(QString::fromLocal8Bit(dir) + "/statusbox-wrapped.png");
  }
}

// Each line of the box stands on the box's own body, with nothing around
// its text that the body does not show anyway, and its text is centred on
// the box: one to three lines, and lines wrapped onto more rows.
TEST(SkinMessageDlg, LinesStandOnTheBodyCentred) {
  ASSERT_TRUE(LoadResourcePack());
  const QString wide = QStringLiteral("A line much wider than the box itself, which the box wraps onto rows of its own");
  const std::vector<std::vector<QString>> cases = {
      {QStringLiteral("Stop the live backup?")},
      {QStringLiteral("The setup could not be saved"), QStringLiteral("OK")},
      {QStringLiteral("First"), QStringLiteral("Another user is changing the setup"), QStringLiteral("Try again?")},
      {QStringLiteral("Cut off"), wide},
  };
  for (const auto& lines : cases) {
    SCOPED_TRACE(lines.size() > 1 ? lines[1].toStdString() : lines[0].toStdString());
    CSkinMessageDlg box(nullptr, 255);
    StatusBoxContent c;
    c.lines = lines;
    c.buttons = StatusButtons::kOk;
    box.SetContent(c);
    box.show();
    QApplication::processEvents();
    const QImage shown = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (CSkinLabel* l : box.m_pLabel) l->hide();
    const QImage body = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const size_t rows = box.Rows().size();
    ASSERT_GE(box.m_pLabel.size(), rows);
    for (size_t i = 0; i < rows; ++i) {
      SCOPED_TRACE(testing::Message() << "row " << i);
      const QRect r = box.m_pLabel[i]->geometry();
      // The text's ink: where the label changed the body.
      // Whatever the label changed is the white text or its edge, never a
      // darker patch.
      int left = INT_MAX, right = -1, darker = 0;
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
          if (shown.pixel(x, y) != body.pixel(x, y)) {
            if (qGray(shown.pixel(x, y)) <= qGray(body.pixel(x, y))) ++darker;
            left = std::min(left, x);
            right = std::max(right, x);
          }
      EXPECT_EQ(0, darker) << "pixels darker than the body";
      ASSERT_GE(right, left) << "the row shows text";
      EXPECT_NEAR((left + right) / 2.0, 154.0, 2.5) << "ink from " << left << " to " << right;
    }
  }
}

// Rows are cut where sentences end when each fits a row, else at spaces,
// inside a word only where the word alone is too wide; nothing but the
// spaces a cut falls on is lost. Width: 1 a character.
TEST(WrapBoxLine, CutsAtSpacesAndInsideOnlyTooLongWords) {
  const auto width = [](const QString& s) { return int(s.size()); };
  struct Case {
    const char* line;
    int max;
    std::vector<QString> rows;
  };
  const Case cases[] = {
      {"short", 10, {"short"}},
      {"", 10, {""}},
      {"bbkill: whole to 2024-03-09", 12, {"bbkill:", "whole to", "2024-03-09"}},
      {"one two three", 7, {"one two", "three"}},
      {"abcdefghijkl xy", 5, {"abcde", "fghij", "kl xy"}},  // the cut word's tail takes the next
      {"aaaaaaaaaa", 5, {"aaaaa", "aaaaa"}},
      {"  spaced   out  ", 20, {"spaced out"}},
      // A question stays whole on its row (word by word: "Newer one. Upgrade" / "now?").
      {"Newer one. Upgrade now?", 18, {"Newer one.", "Upgrade now?"}},
      {"One. Two. Three?", 9, {"One. Two.", "Three?"}},
      // A sentence wider than a row: cut at spaces.
      {"A long sentence here. Ok?", 10, {"A long", "sentence", "here. Ok?"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrapBoxLine(QString::fromLatin1(c.line), c.max, width), c.rows) << c.line;
  }
}

// ---- Division popup and tooltips ------------------------------------------

#include "ui/divisionpopup.h"
#include "uitest.h"

TEST(DivisionPopup, ButtonsSendTheirIdsAndThePopupPlacesItself) {
  ASSERT_TRUE(LoadResourcePack());
  vidarc::test::RecordingWindow owner;
  // Sent messages come back at once.
  CDivisionPopupDlg popup(owner.port.GetSafeHwnd());
  for (CSkinButton* b : popup.m_btn) {
    if (GetDlgCtrlID(b) == 407 || GetDlgCtrlID(b) == 409) b->click();
  }
  ASSERT_EQ(owner.got.size(), 2u);
  EXPECT_EQ(owner.got[0].msg, WM_DIVISION_SELECT);
  std::vector<WPARAM> ids{owner.got[0].w, owner.got[1].w};
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<WPARAM>{407, 409}));
  EXPECT_EQ(popup.m_btn[0]->geometry(), QRect(355, 4, 38, 36));
  EXPECT_EQ(popup.m_btn[9]->geometry(), QRect(4, 4, 35, 36));  // 400
  popup.PlacePopup(0, 0, 1024, 768, 200);
  EXPECT_EQ(popup.pos(), QPoint(311, 724));
  EXPECT_FALSE(popup.isVisible());
  popup.ShowPopup(true);
  EXPECT_TRUE(popup.isVisible());
  EXPECT_TRUE(popup.Port()->HasTimer(21029));
  popup.ShowPopup(false);
  EXPECT_FALSE(popup.isVisible());
}

TEST(SkinToolTip, FixedTextOrAskedEachTime) {
  QWidget parent;
  QWidget a(&parent), b(&parent);
  CSkinToolTip tip;
  int asked = 0;
  tip.SetTextProvider([&](QWidget* w) {
    ++asked;
    return w == &b ? QStringLiteral("Channel 13") : QString();
  });
  tip.AddTool(&a, QStringLiteral("Quit"));
  tip.AddTool(&b);
  EXPECT_EQ(tip.TextFor(&a), QStringLiteral("Quit"));
  EXPECT_EQ(tip.TextFor(&b), QStringLiteral("Channel 13"));
  EXPECT_EQ(tip.TextFor(&b), QStringLiteral("Channel 13"));
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(tip.AddTool(nullptr));
}
