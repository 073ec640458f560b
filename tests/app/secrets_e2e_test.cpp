// The configuration record's secrets leave the client's memory with the
// exchange. The recorder runs as a program of its own (recorder-sim with a
// record file), so that the only copies of its record in this process are
// the client's; the main window logs in, RSetup opens the real frame, OK
// (answered by the recorder) and Cancel end it, and the whole memory of the
// process is searched for a marker mail text and a marker password of
// another account. The markers are kept scrambled in the test, so that the
// test itself never holds them.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>

#include "app/mainsetup.h"
#include "config_sim.h"
#include "net/connectdlg.h"
#include "net/screennet.h"
#include "pump.h"
#include "recorderfixture.h"
#include "timescale.h"
#include "setup/frame/remotesetup.h"
#include "setup/frame/setupwindows.h"
#include "ui/skinbutton.h"
#include "ui/messagedlg.h"
#include "ui/respack.h"
#include "util/bytes.h"
#include "mainaccess.h"

extern char** environ;

using namespace vidarc;
using testutil::Pump;

namespace {

constexpr uint8_t kScramble = 0xA5;
// Evaluated by the compiler only: the plain text is not in the program.
template <size_t N>
constexpr std::array<uint8_t, N - 1> Scrambled(const char (&s)[N]) {
  std::array<uint8_t, N - 1> r{};
  for (size_t i = 0; i + 1 < N; ++i) r[i] = uint8_t(s[i]) ^ kScramble;
  return r;
}
constexpr auto kMailMarker = Scrambled("MAILSECRET-7Q3Z");
constexpr auto kPasswordMarker = Scrambled("QPASSMARK-K2V9W");
constexpr size_t kMailAt = 3512;      // the first mail text
constexpr size_t kPasswordAt = 4916;  // user 2's password
// A login password, as the login dialog takes it (eight letters and digits,
// lower case as the login sends it): admin's, user 0's, when a test asks.
constexpr auto kLoginMarker = Scrambled("q7x2k9w4");
constexpr size_t kLoginPasswordAt = 4852;

// How often the scrambled marker occurs in the readable memory of this
// process (the sanitizers' shadow, whole terabytes of it, is left out).
template <size_t N>
int CopiesInMemory(const std::array<uint8_t, N>& marker) {
  std::ifstream maps("/proc/self/maps");
  const int mem = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
  if (mem < 0) return -1;
  constexpr size_t kChunk = 1 << 20;
  std::vector<uint8_t> buf(kChunk + N);
  int copies = 0;
  std::string line;
  while (std::getline(maps, line)) {
    unsigned long from = 0, to = 0;
    char perms[8] = {};
    if (std::sscanf(line.c_str(), "%lx-%lx %7s", &from, &to, perms) != 3 || perms[0] != 'r') continue;
    if (line.find("[vvar") != std::string::npos || line.find("[vsyscall]") != std::string::npos) continue;
    if (to - from > (1ul << 32)) continue;
    for (unsigned long at = from; at < to; at += kChunk) {
      const size_t want = size_t(std::min<unsigned long>(to - at, kChunk + N - 1));
      const ssize_t got = ::pread(mem, buf.data(), want, off_t(at));
      if (got < ssize_t(N)) continue;
      const size_t starts = std::min(size_t(got) - N + 1, kChunk);
      const uint8_t* p = buf.data();
      const uint8_t* end = p + starts;
      while ((p = static_cast<const uint8_t*>(std::memchr(p, marker[0] ^ kScramble, size_t(end - p))))) {
        size_t k = 1;
        while (k < N && uint8_t(p[k] ^ kScramble) == marker[k]) ++k;
        if (k == N) { ++copies; fprintf(stderr, "HIT at %p in %s\n", (void*)(at + (p - buf.data())), line.c_str()); }
        ++p;
      }
    }
  }
  ::close(mem);
  SecureWipe(buf.data(), buf.size());
  return copies;
}

// The marker as Qt's texts hold it (UTF-16, each character followed by a
// zero byte on this machine), still scrambled: CopiesInMemory of it finds
// the copies in edits, their displayed texts and their temporaries.
template <size_t N>
std::array<uint8_t, 2 * N> Utf16(const std::array<uint8_t, N>& marker) {
  std::array<uint8_t, 2 * N> wide{};
  for (size_t i = 0; i < N; ++i) {
    wide[2 * i] = marker[i];
    wide[2 * i + 1] = 0 ^ kScramble;
  }
  return wide;
}

// Types a scrambled marker into an edit key by key, as an operator would,
// each key unscrambled only in its own event.
template <size_t N>
void TypeScrambled(QWidget* edit, const std::array<uint8_t, N>& marker) {
  edit->setFocus();
  for (const uint8_t c : marker) {
    const QChar ch(char16_t(c ^ kScramble));
    QKeyEvent key(QEvent::KeyPress, ch.unicode(), Qt::NoModifier, QString(ch));
    QApplication::sendEvent(edit, &key);
  }
}

// The recorder's record with both markers, as the sparse hex that
// recorder-sim reads; the markers are unscrambled one byte at a time.
void WriteRecordFile(const std::string& path, bool loginMarker) {
  const std::vector<uint8_t> record = sim::DefaultRecord();
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fprintf(f, "length %zu\n", record.size());
  for (size_t at = 0; at < record.size(); at += 16) {
    std::fprintf(f, "%zu:", at);
    for (size_t i = at; i < at + 16 && i < record.size(); ++i) {
      uint8_t b = record[i];
      if (i >= kMailAt && i < kMailAt + kMailMarker.size()) b = kMailMarker[i - kMailAt] ^ kScramble;
      if (i == kMailAt + kMailMarker.size()) b = 0;
      if (i >= kPasswordAt && i < kPasswordAt + kPasswordMarker.size()) b = kPasswordMarker[i - kPasswordAt] ^ kScramble;
      if (i == kPasswordAt + kPasswordMarker.size()) b = 0;
      if (loginMarker && i >= kLoginPasswordAt && i < kLoginPasswordAt + 32)
        b = i < kLoginPasswordAt + kLoginMarker.size() ? kLoginMarker[i - kLoginPasswordAt] ^ kScramble : 0;
      std::fprintf(f, " %02X", b);
    }
    std::fprintf(f, "\n");
  }
  std::fclose(f);
}

class SecretsE2E : public test::RecorderFixture {
 protected:
  void SetUp() override {
    RecorderFixture::SetUp();
    const std::string record = root + "/record.hex";
    WriteRecordFile(record, m_loginMarker);
    // A free port, and the program's output nowhere: it prints its accounts
    // with their passwords, which this process must not read.
    m_port = FreePort();
    ASSERT_GT(m_port, 0);
    std::vector<std::string> words{VIDARC_RECORDER_SIM, "--port", std::to_string(m_port), "--record", record,
                                   "--fps", "2"};
    words.insert(words.end(), m_simArgs.begin(), m_simArgs.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    ASSERT_EQ(0, posix_spawn(&m_pid, argv[0], &fa, nullptr, argv.data(), environ));
    posix_spawn_file_actions_destroy(&fa);
    ASSERT_TRUE(Pump([&] { return Listening(m_port); }, 20000)) << "recorder-sim did not start";
  }
  static int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int port = -1;
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
      port = ntohs(a.sin_port);
    if (s >= 0) ::close(s);
    return port;
  }
  // A socket listens on 127.0.0.1:port (the kernel's table, so that the
  // test makes no connection of its own).
  static bool Listening(int port) {
    std::ifstream tcp("/proc/net/tcp");
    char local[32];
    std::snprintf(local, sizeof local, "0100007F:%04X", port);
    std::string line;
    while (std::getline(tcp, line)) {
      std::istringstream words(line);
      std::string slot, address, remote, state;
      words >> slot >> address >> remote >> state;
      if (address == local && state == "0A") return true;
    }
    return false;
  }
  void TearDown() override {
    RecorderFixture::TearDown();
    if (m_pid > 0) {
      ::kill(m_pid, SIGTERM);
      int status = 0;
      ::waitpid(m_pid, &status, 0);
    }
  }
  // The frame answers OK or Cancel as soon as it shows (after counting the
  // markers' copies then in memory, when asked to, and after m_onFrame, when
  // set, has worked its pages); status boxes are noted and closed.
  bool OnDialog(QDialog* d) override {
    if (auto* frame = qobject_cast<CRemoteSetupDlg*>(d)) {
      if (m_countWhileOpen) m_copiesWhileOpen = {CopiesInMemory(kMailMarker), CopiesInMemory(kPasswordMarker)};
      if (m_onFrame) m_onFrame(frame);
      (m_frameOk ? frame->m_btnOK : frame->m_btnCancel).click();
      ++m_frames;
      return true;
    }
    if (auto* box = qobject_cast<CSkinMessageDlg*>(d)) m_boxes.push_back(box->m_szText[0]);
    return false;
  }
  // Connect, and the login dialog filled in as an operator would: the
  // password "1234" set whole, or the login marker typed key by key.
  void LogInToTheProgram(bool typeLoginMarker = false) {
    QTimer::singleShot(50, [this, typeLoginMarker] {
      QWidget* login = QApplication::activeModalWidget();
      ASSERT_NE(nullptr, qobject_cast<CConnectDlg*>(login));
      test::Control<QAbstractButton>(login, IDC_CONNECT_MODIFY)->click();
      test::Control<QLineEdit>(login, IDC_CONNECT_ADDRESS)->setText("127.0.0.1");
      test::Control<QLineEdit>(login, IDC_CONNECT_PORT)->setText(QString::number(m_port));
      test::Control<QLineEdit>(login, IDC_CONNECT_ID)->setText("admin");
      auto* password = test::Control<QLineEdit>(login, IDC_CONNECT_PASSWORD);
      if (typeLoginMarker)
        TypeScrambled(password, kLoginMarker);
      else
        password->setText("1234");
      test::Control<QAbstractButton>(login, IDOK)->click();
    });
    Click(IDC_BTN_CONNECT);
  }
  // RSetup; the frame ends with OK or Cancel, and the exchange ends.
  void Setup(bool ok) {
    m_frameOk = ok;
    const int frames = m_frames;
    Click(IDC_RSETUP);
    ASSERT_TRUE(Pump([&] { return m_frames == frames + 1 && !PartsOf(*dlg).RemoteSetup().FrameOpen(); }, 20000));
    ASSERT_TRUE(Pump([&] { return dlg->Connection() && !dlg->Connection()->Session().IsDbRequestPending(); }, 20000));
  }

  // More options for the recorder (how it misbehaves), set before SetUp.
  std::vector<std::string> m_simArgs;
  // admin's password is kLoginMarker (set before SetUp).
  bool m_loginMarker = false;
  pid_t m_pid = -1;
  int m_port = 0;
  bool m_frameOk = true;
  std::function<void(CRemoteSetupDlg*)> m_onFrame;
  int m_frames = 0;
  bool m_countWhileOpen = false;
  std::pair<int, int> m_copiesWhileOpen{-1, -1};  // mail text, password
  std::vector<QString> m_boxes;
};

}  // namespace

TEST_F(SecretsE2E, NoCopyOfTheRecordsSecretsStaysAfterTheExchangeOrTheSession) {
  EXPECT_EQ(0, CopiesInMemory(kMailMarker)) << "the test holds no marker of its own";
  EXPECT_EQ(0, CopiesInMemory(kPasswordMarker));
  LogInToTheProgram();
  ASSERT_TRUE(Pump([&] { return dlg->Connection() && dlg->Connection()->Session().IsHelloDone(); }, 20000));

  // OK, and the recorder accepts the record. While the frame runs, its
  // record is the one copy of the record there is.
  m_countWhileOpen = true;
  Setup(true);
  m_countWhileOpen = false;
  EXPECT_EQ((std::pair{1, 1}), m_copiesWhileOpen) << "copies of the mail text and the password while the frame runs";
  ASSERT_TRUE(Pump([&] { return std::find(m_boxes.begin(), m_boxes.end(), ResText(5076)) != m_boxes.end(); }));
  EXPECT_EQ(0u, dlg->Connection()->Config().EditedRecordLength());
  EXPECT_EQ(0, CopiesInMemory(kMailMarker)) << "after OK and the recorder's acceptance";

  // Cancel.
  Setup(false);
  EXPECT_EQ(0u, dlg->Connection()->Config().EditedRecordLength());
  EXPECT_EQ(0, CopiesInMemory(kMailMarker)) << "after Cancel";

  // The account's passwords stay with the session (the rights notices carry
  // them), and go with it.
  Click(IDC_BTN_CONNECT);
  ASSERT_TRUE(Pump([&] { return dlg->Connection() == nullptr; }));
  EXPECT_EQ(0, CopiesInMemory(kMailMarker)) << "after logout";
  EXPECT_EQ(0, CopiesInMemory(kPasswordMarker)) << "after logout";
}

// The rights notices carry every account's password: once a notice has been
// applied, no other account's password is left in memory while the session
// runs.
TEST_F(SecretsE2E, NoOtherAccountsPasswordStaysWhileLoggedIn) {
  EXPECT_EQ(0, CopiesInMemory(kPasswordMarker)) << "the test holds no marker of its own";
  LogInToTheProgram();
  ASSERT_TRUE(Pump([&] { return dlg->Connection() && dlg->Connection()->Session().IsHelloDone(); }, 20000));
  // The recording state comes after the rights notice at login.
  ASSERT_TRUE(Pump([&] { return Look(IDC_PLAY_RECORD) == int(ButtonLook::kLit); }, 20000));
  EXPECT_EQ(0, CopiesInMemory(kPasswordMarker)) << "after the rights notice";
  EXPECT_EQ(0, CopiesInMemory(kMailMarker)) << "no record was asked for";
}

// The paths that end without an answer in time: the record never arrives
// whole, arrives after its time, or the recorder never answers the update or
// answers it after its time. Nothing of the record is left in memory
// afterwards, and a late acceptance is not reported as a save.
namespace {
struct NoAnswerCase {
  const char* name;
  const char* option;  // the recorder's misbehaviour
  bool late;           // it answers, after the client's limit
  bool update;         // what gets no answer in time is the update (else the record)
  const char* more = nullptr;  // a further misbehaviour
};
void PrintTo(const NoAnswerCase& c, std::ostream* os) { *os << c.name; }
// The client's limit for the request that gets no answer in time; a late
// answer comes three times as late.
int AnswerLimitMs() { return int(testutil::Scaled(1000).count()); }

class SecretsNoAnswerE2E : public SecretsE2E, public ::testing::WithParamInterface<NoAnswerCase> {
 protected:
  void SetUp() override {
    m_simArgs = {GetParam().option};
    if (GetParam().late) m_simArgs.push_back(std::to_string(3 * AnswerLimitMs()));
    if (GetParam().more) m_simArgs.push_back(GetParam().more);
    SecretsE2E::SetUp();
  }
  // The update may wait only briefly once the frame is open.
  bool OnDialog(QDialog* d) override {
    if (qobject_cast<CRemoteSetupDlg*>(d) && dlg->Connection())
      dlg->Connection()->Config().SetDbAnswerLimit(AnswerLimitMs());
    return SecretsE2E::OnDialog(d);
  }
  bool BoxSeen(uint32_t text) const { return std::find(m_boxes.begin(), m_boxes.end(), ResText(text)) != m_boxes.end(); }
};
}  // namespace

TEST_P(SecretsNoAnswerE2E, NothingOfTheRecordStaysAfterARequestWithoutAnAnswerInTime) {
  const NoAnswerCase& c = GetParam();
  EXPECT_EQ(0, CopiesInMemory(kMailMarker)) << "the test holds no marker of its own";
  LogInToTheProgram();
  ASSERT_TRUE(Pump([&] { return dlg->Connection() && dlg->Connection()->Session().IsHelloDone(); }, 20000));
  ASSERT_TRUE(Pump([&] { return Look(IDC_PLAY_RECORD) == int(ButtonLook::kLit); }, 20000));
  CScreenNet* net = dlg->Connection();
  if (!c.update) net->Config().SetDbAnswerLimit(AnswerLimitMs());
  m_frameOk = true;
  Click(IDC_RSETUP);
  ASSERT_TRUE(Pump([&] { return BoxSeen(5087); }, 30000)) << "the recorder did not answer in time";
  ASSERT_TRUE(
      Pump([&] { return !net->Session().IsDbRequestPending() && !PartsOf(*dlg).RemoteSetup().FrameOpen(); }, 20000));
  EXPECT_EQ(c.update ? 1 : 0, m_frames);
  if (c.late) {
    // The recorder answers what is asked after the late answer behind it:
    // once the record button shows the recording stopped, the late answer
    // has been read.
    Click(IDC_PLAY_RECORD);
    ASSERT_TRUE(Pump([&] { return Look(IDC_PLAY_RECORD) == int(ButtonLook::kNormal); }, 30000));
  }
  EXPECT_EQ(0u, net->Config().EditedRecordLength());
  EXPECT_FALSE(net->Session().IsDbRequestPending());
  EXPECT_FALSE(BoxSeen(5076)) << "no save is reported after the box that said there was no answer";
  EXPECT_EQ(0, CopiesInMemory(kMailMarker));
  EXPECT_EQ(0, CopiesInMemory(kPasswordMarker));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SecretsNoAnswerE2E,
    ::testing::Values(NoAnswerCase{"RecordNeverWhole", "--db-info-no-last", false, false},
                      NoAnswerCase{"RecordLate", "--db-info-late", true, false},
                      NoAnswerCase{"RecordLateAndNeverWhole", "--db-info-late", true, false, "--db-info-no-last"},
                      NoAnswerCase{"UpdateNeverAnswered", "--no-db-update-answer", false, true},
                      NoAnswerCase{"UpdateAnsweredLate", "--db-update-late", true, true}),
    [](const ::testing::TestParamInfo<NoAnswerCase>& i) { return std::string(i.param.name); });

// The pages show and take the secrets in Qt's edits, as UTF-16: the mail
// page shows the mail texts, the account page takes a new password typed
// key by key. Once the frame has gone (Cancel, then OK) no copy of either
// is left, in 8-bit or in UTF-16 text.
TEST_F(SecretsE2E, NoCopyOfWhatThePagesShowedOrTookStaysAfterTheFrame) {
  constexpr auto kTyped = Scrambled("80613927");  // digits: the password edits take no other
  EXPECT_EQ(0, CopiesInMemory(Utf16(kMailMarker))) << "the test holds no marker of its own";
  EXPECT_EQ(0, CopiesInMemory(Utf16(kTyped)));
  LogInToTheProgram();
  ASSERT_TRUE(Pump([&] { return dlg->Connection() && dlg->Connection()->Session().IsHelloDone(); }, 20000));
  int mailShown = 0, typed = 0;
  m_onFrame = [&](CRemoteSetupDlg* f) {
    auto click = [](QWidget* w) {
      ASSERT_NE(w, nullptr);
      w->setFocus();
      static_cast<QAbstractButton*>(w)->click();
      QCoreApplication::processEvents();
    };
    // The mail page: its first edit shows the mail text.
    click(f->Tab(SetupMenu::kEvent));
    click(f->Menu(SetupMenu::kEvent)->Button(450));
    if (QWidget* page = f->Slot(SetupSlot::kMailSetup))
      if (auto* e = test::Control<QLineEdit>(page, 530)) {
        const QString shown = e->text();
        mailShown = int(shown.size());
        for (qsizetype i = 0; i < shown.size() && i < qsizetype(kMailMarker.size()); ++i)
          if (uint8_t(shown[i].unicode()) != uint8_t(kMailMarker[size_t(i)] ^ kScramble)) mailShown = -1;
      }
    // The account page: a new password for the logged-in user, typed into
    // the password and confirmation edits, and never added.
    click(f->Tab(SetupMenu::kSystem));
    click(f->Menu(SetupMenu::kSystem)->Button(451));
    QWidget* page = f->Slot(SetupSlot::kAccountSetup);
    if (!page) return;
    if (auto* id = test::Control<QWidget>(page, 798)) {
      QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), id->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(id, &press);
    }
    if (auto* pick = qobject_cast<CSetupPickListDlg*>(f->Slot(SetupSlot::kPickList))) {
      QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), pick->Label(0)->mapToGlobal(QPointF(5, 5)),
                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(pick->Label(0), &press);
      QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), pick->Label(0)->mapToGlobal(QPointF(5, 5)),
                          Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(pick->Label(0), &release);
    }
    for (const int id : {531, 532}) {
      auto* e = test::Control<QLineEdit>(page, id);
      if (!e || !e->isEnabled()) continue;
      TypeScrambled(e, kTyped);
      typed += int(e->text().size());
    }
  };
  Setup(false);
  EXPECT_EQ(mailShown, int(kMailMarker.size())) << "the mail page showed the mail text";
  EXPECT_EQ(typed, 2 * int(kTyped.size())) << "the password was typed into both edits";
  EXPECT_EQ(0, CopiesInMemory(Utf16(kMailMarker))) << "after Cancel";
  EXPECT_EQ(0, CopiesInMemory(Utf16(kTyped))) << "after Cancel";
  EXPECT_EQ(0, CopiesInMemory(kMailMarker)) << "after Cancel";
  EXPECT_EQ(0, CopiesInMemory(kTyped)) << "after Cancel";
  Setup(true);
  EXPECT_EQ(0, CopiesInMemory(Utf16(kMailMarker))) << "after OK";
  EXPECT_EQ(0, CopiesInMemory(Utf16(kTyped))) << "after OK";
  m_onFrame = nullptr;
  Click(IDC_BTN_CONNECT);
  ASSERT_TRUE(Pump([&] { return dlg->Connection() == nullptr; }));
  EXPECT_EQ(0, CopiesInMemory(Utf16(kMailMarker))) << "after logout";
  EXPECT_EQ(0, CopiesInMemory(Utf16(kTyped))) << "after logout";
}

// The login password has one holder while logged in, the session's facts
// (the system-off prompt and the rights notices compare with it): typed
// into the login dialog key by key, it is sent with the hello and answered
// by the rights notice, and neither the dialog, Qt's texts, the login
// message nor its thread keep a copy; typed again into the system-off
// prompt, that prompt keeps none either; after the logout none is left.
class SecretsLoginE2E : public SecretsE2E {
 protected:
  void SetUp() override {
    m_loginMarker = true;
    SecretsE2E::SetUp();
  }
  // The system-off prompt takes the password key by key; the box that then
  // asks to restart the recorder is refused, after the copies of the
  // password in memory have been counted while it is open.
  bool OnDialog(QDialog* d) override {
    if (auto* prompt = qobject_cast<CPasswordPromptDlg*>(d)) {
      TypeScrambled(&prompt->m_edit, kLoginMarker);
      ++m_prompts;
      prompt->m_btnOK.click();
      return true;
    }
    if (auto* box = qobject_cast<CSkinMessageDlg*>(d); box && box->m_szText[0] == ResText(5077) && m_whileAsked.first < 0)
      m_whileAsked = {CopiesInMemory(kLoginMarker), CopiesInMemory(Utf16(kLoginMarker))};
    return SecretsE2E::OnDialog(d);
  }
  int m_prompts = 0;
  // The copies (as bytes, as UTF-16) while the restart question is open.
  std::pair<int, int> m_whileAsked{-1, -1};
};

TEST_F(SecretsLoginE2E, TheLoginPasswordHasOneHolderWhileLoggedIn) {
  EXPECT_EQ(0, CopiesInMemory(kLoginMarker)) << "the test holds no marker of its own";
  LogInToTheProgram(true);
  ASSERT_TRUE(Pump([&] { return dlg->Connection() && dlg->Connection()->Session().IsHelloDone(); }, 20000))
      << "the recorder took the password";
  // The rights notice (it carries the password again) has come when the
  // recording state follows it.
  ASSERT_TRUE(Pump([&] { return Look(IDC_PLAY_RECORD) == int(ButtonLook::kLit); }, 20000));
  EXPECT_EQ(1, CopiesInMemory(kLoginMarker)) << "the session's facts alone";
  EXPECT_EQ(0, CopiesInMemory(Utf16(kLoginMarker))) << "no text of the login dialog";
  // SysOff (on the toolbar's second page): the prompt, the password, the
  // question to restart, refused.
  Click(IDC_TOGDOWN);
  Click(IDC_SYSOFF);
  ASSERT_TRUE(Pump([&] { return std::find(m_boxes.begin(), m_boxes.end(), ResText(5077)) != m_boxes.end(); }, 20000))
      << "the password typed was the login's";
  EXPECT_EQ(1, m_prompts);
  EXPECT_EQ((std::pair{1, 0}), m_whileAsked) << "while the question to restart is open: the session's copy alone";
  EXPECT_EQ(1, CopiesInMemory(kLoginMarker)) << "after the system-off prompt";
  EXPECT_EQ(0, CopiesInMemory(Utf16(kLoginMarker))) << "after the system-off prompt";
  Click(IDC_BTN_CONNECT);
  ASSERT_TRUE(Pump([&] { return dlg->Connection() == nullptr; }));
  EXPECT_EQ(0, CopiesInMemory(kLoginMarker)) << "after logout";
  EXPECT_EQ(0, CopiesInMemory(Utf16(kLoginMarker))) << "after logout";
}
