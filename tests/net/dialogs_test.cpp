// The login dialog and the site list, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "net/connectdlg.h"
#include "net/loginsetting.h"
#include "fakes/netaccess.h"
#include "fakes/owners.h"
#include "net/screennet.h"
#include "net/sitefile.h"
#include "net/sitelistdlg.h"
#include "platform/registry.h"
#include "ui/skinedit.h"
#include "util/text.h"

using namespace vidarc;

namespace {

// Each test gets a fresh temporary directory holding both the redirected registry file and the
// data directory, so stored settings and site files never carry over from one test to the next.
class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // This must run before any dialog is built, so that RegGetDword and SaveServerSetting read and
    // write inside the temporary directory.
    SetRegistryFile(TextToBytes(m_dir.path()) + "/reg.conf");
    m_data = TextToBytes(m_dir.path()) + "/data";
  }
  std::string SitePath() { return SiteFilePath(m_data); }
  static std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The whole file is read as bytes; a missing file gives an empty string, because a failed
    // stream yields the end iterator at once.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void WriteBytes(const std::string& path, const std::string& bytes) {
    // The data directory does not exist until something writes there, so the parents are created
    // first; trunc replaces whatever an earlier case left.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  // Visibility relative to the parent answers whether the widget would be shown, even when the
  // dialog itself is never shown offscreen.
  static bool Shown(QWidget* w) { return w->isVisibleTo(w->parentWidget()); }

  QTemporaryDir m_dir;
  std::string m_data;
};

}  // namespace

// On a first run nothing is stored: the fields are empty, the port is disabled with Modify
// offered, and OK uses port 2000. A second dialog then reads the stored server back and offers
// Default instead.
TEST_F(Dialogs, FirstRunThenSecondRun) {
  {
    CConnectDlg dlg(nullptr, 255, true, m_data);
    dlg.OnInitDialog();
    EXPECT_EQ("", dlg.m_editAddress->text());
    EXPECT_EQ("", dlg.m_editPort->text());
    EXPECT_FALSE(dlg.m_editPort->isEnabled());
    EXPECT_TRUE(Shown(dlg.m_btnModify));
    EXPECT_FALSE(Shown(dlg.m_btnDefault));
    dlg.m_editAddress->setText("127.0.0.1");
    dlg.m_editID->setText("admin");
    dlg.m_editPassword->setText("1234");
    dlg.m_editDescription->setText("demo");
    // OnOK returns true when the dialog is accepted; afterwards the typed password lives only in
    // m_strPassword, and its edit is emptied.
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(kDlgOk, dlg.result());
    EXPECT_EQ(2000, dlg.m_nPort);
    EXPECT_EQ("127.0.0.1", dlg.m_strAddress);
    EXPECT_EQ("1234", dlg.m_strPassword);
    EXPECT_EQ("", dlg.m_editPassword->text().toStdString());
  }
  uint32_t port = 0;
  ASSERT_TRUE(RegGetDword(kServerIpKey, "Port", port));
  EXPECT_EQ(2000u, port);
  auto sites = LoadSites(SitePath());
  ASSERT_EQ(1u, sites.size());
  EXPECT_STREQ("127.0.0.1", sites[0].host);
  EXPECT_STREQ("demo", sites[0].description);

  CConnectDlg again(nullptr, 255, true, m_data);
  again.OnInitDialog();
  EXPECT_TRUE(Shown(again.m_btnDefault));
  EXPECT_FALSE(Shown(again.m_btnModify));
  EXPECT_EQ("2000", again.m_editPort->text());
  EXPECT_TRUE(again.m_editPort->isEnabled());
  EXPECT_EQ("127.0.0.1", again.m_editAddress->text());
  EXPECT_EQ("admin", again.m_editID->text());
  EXPECT_EQ("", again.m_editPassword->text());  // never stored
  EXPECT_EQ("demo", again.m_editDescription->text());
}

// Modify enables the port field first. Both 65535 and 0 are refused, which empties the field and
// keeps the dialog open, while 65534 is accepted.
TEST_F(Dialogs, PortRangeKeepsTheDialogOpen) {
  CConnectDlg dlg(nullptr, 255, true, m_data);
  dlg.OnInitDialog();
  dlg.OnModify();
  dlg.m_editAddress->setText("10.1.1.1");
  for (const char* bad : {"65535", "0"}) {
    dlg.m_editPort->setText(bad);
    EXPECT_FALSE(dlg.OnOK()) << bad;
    EXPECT_EQ("", dlg.m_editPort->text());
  }
  dlg.m_editPort->setText("65534");
  EXPECT_TRUE(dlg.OnOK());
  EXPECT_EQ(65534, dlg.m_nPort);
}

// The stored description shows only until the address or the port is edited; either edit empties
// it, even one typed after the first clearing.
TEST_F(Dialogs, EditingAddressOrPortEmptiesTheDescription) {
  SaveServerSetting("10.0.0.1", 2000, "admin", "kept until edited");
  CConnectDlg dlg(nullptr, 255, true, m_data);
  dlg.OnInitDialog();
  EXPECT_EQ("kept until edited", dlg.m_editDescription->text());
  dlg.m_editAddress->setText("10.0.0.2");
  EXPECT_EQ("", dlg.m_editDescription->text());
  dlg.m_editDescription->setText("again");
  dlg.m_editPort->setText("2001");
  EXPECT_EQ("", dlg.m_editDescription->text());
}

// With the third argument false, a site taken from the list fills host, port and description but
// not the ID. A non-default port enables the field and shows Default.
TEST_F(Dialogs, SiteTakenInDefaultPortModeLogsInOnItsOwnPort) {
  CConnectDlg dlg(nullptr, 255, false, m_data);
  dlg.OnInitDialog();
  dlg.m_runSiteList = [](std::string& host, std::string& port, std::string& id, std::string& d) {
    host = "cam.example";
    port = "3000";
    id = "viewer";
    d = "yard";
    return true;
  };
  dlg.OnSiteList();
  EXPECT_EQ("cam.example", dlg.m_editAddress->text());
  EXPECT_EQ("3000", dlg.m_editPort->text());
  EXPECT_TRUE(dlg.m_editPort->isEnabled());
  EXPECT_TRUE(Shown(dlg.m_btnDefault));
  EXPECT_FALSE(Shown(dlg.m_btnModify));
  EXPECT_EQ("", dlg.m_editID->text());  // IDs are not filled in without password saving
  EXPECT_EQ("yard", dlg.m_editDescription->text());
  ASSERT_TRUE(dlg.OnOK());
  EXPECT_EQ(3000, dlg.m_nPort);
}

// m_strAddress carries the resolved address used to connect, while the registry and the site file
// keep "localhost". A dotted address with leading zeros stays exactly as typed.
TEST_F(Dialogs, HostNameIsResolvedButStoredAsTyped) {
  CConnectDlg dlg(nullptr, 255, true, m_data);
  dlg.OnInitDialog();
  dlg.m_editAddress->setText("localhost");
  ASSERT_TRUE(dlg.OnOK());
  EXPECT_EQ("127.0.0.1", dlg.m_strAddress);
  EXPECT_EQ("localhost", LoadServerSetting().address);
  EXPECT_STREQ("localhost", LoadSites(SitePath())[0].host);

  CConnectDlg typed(nullptr, 255, true, m_data);
  typed.OnInitDialog();
  typed.m_editAddress->setText("192.168.001.010");
  ASSERT_TRUE(typed.OnOK());
  EXPECT_EQ("192.168.001.010", typed.m_strAddress);
}

// The limits and the password echo mode are set by the constructor, before OnInitDialog.
TEST_F(Dialogs, NameFilterAndLimits) {
  CConnectDlg dlg(nullptr, 255, true, m_data);
  EXPECT_EQ(256, dlg.m_editAddress->maxLength());
  EXPECT_EQ(5, dlg.m_editPort->maxLength());
  EXPECT_EQ(8, dlg.m_editID->maxLength());
  EXPECT_EQ(8, dlg.m_editPassword->maxLength());
  EXPECT_EQ(QLineEdit::Password, dlg.m_editPassword->echoMode());
  // Names, ports, IDs and passwords take only the name characters; the
  // description takes any text.
  for (QLineEdit* e : {dlg.m_editAddress, dlg.m_editPort, dlg.m_editID, dlg.m_editPassword}) {
    // Each of the four fields must be a CNameEdit; Filtered keeps the listed characters and drops
    // others such as '#'.
    auto* name = dynamic_cast<CNameEdit*>(e);
    ASSERT_NE(nullptr, name);
    EXPECT_EQ("a-b.c/d@E_9", name->Filtered("a-b.c/d@E_9"));
    EXPECT_EQ("ab", name->Filtered("a#b"));
  }
  EXPECT_NE(nullptr, dynamic_cast<CColorEdit*>(dlg.m_editDescription));
}

TEST_F(Dialogs, SiteFileThatIsNotWrittenIsToldAndTheLoginGoesOn) {
  std::vector<SiteRecord> full;
  // The test expects the "Full" notice for 2000 records.
  for (int i = 0; i < 2000; ++i) full.push_back(MakeSite("h" + std::to_string(i), 2000, "", "", 1));
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* firstLine;  // null: nothing to tell
  };
  // Each case prepares the site file, then logs in to a new host. When a notice is expected, it
  // has two lines and the file stays byte-identical; otherwise nothing is told and the file is
  // rewritten.
  const Case cases[] = {
      {"a full list", [&] { ASSERT_TRUE(SaveSites(SitePath(), full)); }, "Connection lists are Full..."},
      {"another program's file", [&] { WriteBytes(SitePath(), std::string(5000, 'Q')); },
       "Connection lists cannot be read..."},
      {"a list with room", [&] { ASSERT_TRUE(SaveSites(SitePath(), {MakeSite("a", 1, "", "", 1)})); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    const std::string before = ReadBytes(SitePath());
    CConnectDlg dlg(nullptr, 255, true, m_data);
    QStringList told;
    // The notice goes to this callback instead of a message box, so nothing blocks and the lines
    // can be checked.
    dlg.m_showSiteNotice = [&](const QStringList& lines) { told += lines; };
    dlg.OnInitDialog();
    dlg.m_editAddress->setText("newhost");
    // The login succeeds whether or not the site file could be written.
    EXPECT_TRUE(dlg.OnOK());
    if (c.firstLine) {
      ASSERT_EQ(2, told.size());
      EXPECT_EQ(c.firstLine, told[0]);
      EXPECT_EQ("Your data goes unrecorded.", told[1]);
      EXPECT_EQ(before, ReadBytes(SitePath()));
    } else {
      EXPECT_TRUE(told.isEmpty());
      EXPECT_NE(before, ReadBytes(SitePath()));
    }
  }
}

// The site list is a step inside the login: whichever way it closes, the
// login dialog is still there and its own OK or Cancel ends it.
TEST_F(Dialogs, SiteListButtonReturnsToTheLogin) {
  struct Case {
    const char* what;
    bool taken;
    bool okAtTheEnd;
    int result;
  };
  const Case cases[] = {
      {"site list cancelled, then login OK", false, true, kDlgOk},
      {"site taken, then login OK", true, true, kDlgOk},
      {"site taken, then login cancelled", true, false, kDlgCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CConnectDlg dlg(nullptr, 255, true, m_data);
    int listRuns = 0;
    // The site-list button runs this callback instead of a dialog; it counts its runs and reports
    // the site as taken or not, depending on the case.
    dlg.m_runSiteList = [&](std::string& host, std::string& port, std::string& id, std::string& d) {
      ++listRuns;
      host = "cam.example";
      port = "3000";
      id = "viewer";
      d = "yard";
      return c.taken;
    };
    bool visibleAfterList = false;
    // A zero-delay timer first fires inside DoModal's event loop. The nested one fires only after
    // the site-list step has returned, so it sees whether the login dialog is still up before
    // ending it with OK or Cancel.
    QTimer::singleShot(0, &dlg, [&] {
      dlg.m_btnSiteList->click();
      // Once the site list is gone, the login dialog's run must still be on.
      QTimer::singleShot(0, &dlg, [&] {
        visibleAfterList = dlg.isVisible();
        if (c.okAtTheEnd) {
          dlg.m_btnOK->click();
        } else {
          dlg.m_btnCancel->click();
        }
      });
    });
    // A run that stopped for good would leave nothing to end it: the guard
    // ends it (as a failure) instead of hanging the test.
    QTimer guard;
    guard.setSingleShot(true);
    // If the run never ends, done(-1) after 60 seconds makes the result -1, which fails the result
    // check instead of hanging.
    QObject::connect(&guard, &QTimer::timeout, &dlg, [&] { dlg.done(-1); });
    guard.start(60000);
    int result = dlg.DoModal();
    EXPECT_EQ(1, listRuns);
    EXPECT_TRUE(visibleAfterList);
    EXPECT_EQ(c.result, result);
    if (c.result == kDlgOk) {
      // A taken site brings its port 3000 and "yard"; a cancelled list leaves the default port
      // 2000 and an empty description.
      EXPECT_EQ(c.taken ? 3000 : 2000, dlg.m_nPort);
      EXPECT_EQ(c.taken ? "yard" : "", dlg.m_strDescription);
    }
  }
}

// SetLogin cuts each field to its size: the 200-character address to 127, the 17-character ID to
// 15, the 18-character password to 15, and the 300-character description to 259.
TEST(ConnectionLogin, FieldsAreCutToTheirSize) {
  fakes::NetOwner owner;
  CScreenNet net(&owner);
  std::string address(200, 'a');
  net.Facts().SetLogin(address.c_str(), 2000, "abcdefghijklmnopq", "0123456789abcdefgh", std::string(300, 'd').c_str());
  EXPECT_EQ(127u, CScreenNetTestAccess::Address(net).size());
  EXPECT_EQ("abcdefghijklmno", CScreenNetTestAccess::UserId(net));
  EXPECT_TRUE(net.Facts().PasswordMatches("0123456789abcde"));  // 15 characters kept
  EXPECT_FALSE(net.Facts().PasswordMatches("0123456789abcdefgh"));
  EXPECT_EQ(259u, CScreenNetTestAccess::Description(net).size());
}

TEST_F(Dialogs, SiteListShowsSelectsDeletesAndSavesOnOk) {
  std::vector<SiteRecord> sites = {MakeSite("old", 2000, "a", "first", 10), MakeSite("", 2001, "", "hidden", 30),
                                   MakeSite("new", 2002, "b", "second", 20)};
  ASSERT_TRUE(SaveSites(SitePath(), sites));
  {
    CSiteListDlg dlg(nullptr, 255, true, m_data);
    dlg.OnInitDialog();
    // The record without a host gets no row but stays in the file, as the check after OK shows.
    ASSERT_EQ(2, dlg.m_list->rowCount());  // the record without a host has no row
    // With the third argument true there are four columns; with false (the test further down)
    // there are three.
    EXPECT_EQ(4, dlg.m_list->columnCount());
    EXPECT_EQ("new", dlg.m_list->item(0, 0)->text());
    EXPECT_EQ("2002", dlg.m_list->item(0, 1)->text());
    EXPECT_FALSE(dlg.m_btnOK->isEnabled());
    dlg.SelectRow(1);
    EXPECT_TRUE(dlg.m_btnOK->isEnabled());
    // OnEdit loads the selected row's description into the edit, and OnSave writes it back into
    // the row's fourth column.
    dlg.OnEdit();
    EXPECT_EQ("first", dlg.m_editDescription->text());
    dlg.m_editDescription->setText("edited");
    dlg.OnSave();
    EXPECT_EQ("edited", dlg.m_list->item(1, 3)->text());
    dlg.SelectRow(0);
    // After the selected row is deleted, the remaining row becomes the selection.
    dlg.OnDelete();
    ASSERT_EQ(1, dlg.m_list->rowCount());
    EXPECT_EQ(0, dlg.SelectedRow());
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(kDlgOk, dlg.result());
    EXPECT_EQ("old", dlg.m_strHost);
  }
  // The host-less record is kept first, "new" is gone, and "old" carries the edited description.
  auto after = LoadSites(SitePath());
  ASSERT_EQ(2u, after.size());
  EXPECT_STREQ("", after[0].host);
  EXPECT_STREQ("old", after[1].host);
  EXPECT_STREQ("edited", after[1].description);
}

// The file changes only when the operator changed the list and pressed OK,
// and never when it is not the program's to write.
TEST_F(Dialogs, SiteListFileIsUnchangedUnlessChangedAndConfirmed) {
  const std::string other = TextToBytes(m_dir.path()) + "/other.log";
  ASSERT_TRUE(SaveSites(other, {MakeSite("imported", 7, "", "", 99)}));
  std::string listWithUnused;  // an unused record: gone only when the list is written
  {
    std::vector<SiteRecord> sites = {MakeSite("a", 1, "", "", 3), MakeSite("b", 2, "", "", 2)};
    // Setting port 0 after MakeSite makes "b" the unused record.
    sites[1].port = 0;
    std::string path = TextToBytes(m_dir.path()) + "/unused.log";
    ASSERT_TRUE(SaveSites(path, sites));
    listWithUnused = ReadBytes(path);
  }
  std::string overFull;
  {
    std::vector<SiteRecord> many;
    // 3000 records are more than the list takes; the cases below expect the "Full" notice for this
    // file.
    for (int i = 0; i < 3000; ++i) many.push_back(MakeSite("s" + std::to_string(i), 2000, "", "", uint32_t(i)));
    std::string path = TextToBytes(m_dir.path()) + "/many.log";
    ASSERT_TRUE(SaveSites(path, many));
    overFull = ReadBytes(path);
  }
  std::string foreign(300000, '\0');
  // These bytes are not a site file, and the test expects the "cannot be read" notice for them.
  for (size_t i = 0; i < foreign.size(); ++i) foreign[i] = char(i * 7919 % 251);

  enum Step { kDelete, kEdit, kImport, kPickOnly };
  struct Case {
    const char* what;
    const std::string& file;
    Step step;
    bool ok;
    bool written;
    const char* told;  // first line of the notice when the list opens
  };
  // Cancel never writes, and neither does a pick without a change. A change followed by OK writes,
  // except when the file is over full or unreadable; then it is never written.
  const Case cases[] = {
      {"delete, then Cancel", listWithUnused, kDelete, false, false, nullptr},
      {"description edited, then Cancel", listWithUnused, kEdit, false, false, nullptr},
      {"import, then Cancel", listWithUnused, kImport, false, false, nullptr},
      {"a site picked without a change", listWithUnused, kPickOnly, true, false, nullptr},
      {"delete, then OK", listWithUnused, kDelete, true, true, nullptr},
      {"import, then OK", listWithUnused, kImport, true, true, nullptr},
      {"3000 sites, delete, then OK", overFull, kDelete, true, false, "Connection lists are Full..."},
      {"3000 sites, description edited, then OK", overFull, kEdit, true, false, "Connection lists are Full..."},
      {"another program's file, import, then OK", foreign, kImport, true, false, "Connection lists cannot be read..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from its own bytes, overwriting whatever the previous case left.
    WriteBytes(SitePath(), c.file);
    CSiteListDlg dlg(nullptr, 255, true, m_data);
    QStringList told;
    // Every question is answered yes, and every line shown is collected.
    dlg.m_ask = [&](const QStringList& lines, bool) {
      told += lines;
      return true;
    };
    dlg.OnInitDialog();
    if (c.told) {
      ASSERT_EQ(2, told.size());
      EXPECT_EQ(c.told, told[0]);
    } else {
      EXPECT_TRUE(told.isEmpty());
    }
    switch (c.step) {
      case kDelete:
        dlg.SelectRow(0);
        dlg.OnDelete();
        break;
      case kEdit:
        dlg.SelectRow(0);
        dlg.OnEdit();
        dlg.m_editDescription->setText("changed");
        dlg.OnSave();
        break;
      case kImport:
        EXPECT_EQ(1u, dlg.ImportFile(other).added);
        break;
      case kPickOnly: break;
    }
    if (c.ok) {
      // OK needs a selected row, so one is selected even when nothing was changed.
      dlg.SelectRow(0);
      EXPECT_TRUE(dlg.OnOK());
    } else {
      dlg.m_btnCancel->click();
    }
    const std::string after = ReadBytes(SitePath());
    if (c.written) {
      EXPECT_NE(c.file, after);
      // After a write, the dialog reports the file as a list.
      EXPECT_EQ(SiteFileState::kList, dlg.FileState());
    } else {
      EXPECT_EQ(c.file, after);
    }
  }
}

// Deleting the only row disables Delete but keeps OK enabled. OK then writes the emptied list, yet
// the result is Cancel with no host, because no site is handed to the login.
TEST_F(Dialogs, SiteListKeepsAnEmptiedListOnOk) {
  ASSERT_TRUE(SaveSites(SitePath(), {MakeSite("only", 2000, "", "", 1)}));
  CSiteListDlg dlg(nullptr, 255, false, m_data);
  dlg.OnInitDialog();
  dlg.SelectRow(0);
  dlg.OnDelete();
  EXPECT_EQ(0, dlg.m_list->rowCount());
  EXPECT_FALSE(dlg.m_btnDelete->isEnabled());
  EXPECT_TRUE(dlg.m_btnOK->isEnabled());  // the change can be kept
  ASSERT_TRUE(dlg.OnOK());
  EXPECT_EQ(kDlgCancel, dlg.result());  // no site goes to the login
  EXPECT_EQ("", dlg.m_strHost);
  // The emptied list's file is compared byte for byte.
  EXPECT_EQ(std::string("\x08\x20\0\0\x01\0\0\0", 8), ReadBytes(SitePath()));
}

TEST_F(Dialogs, SiteListOkGivesTheSiteWithoutPassword) {
  ASSERT_TRUE(SaveSites(SitePath(), {MakeSite("cam", 3000, "viewer", "yard", 5)}));
  CSiteListDlg dlg(nullptr, 255, false, m_data);
  dlg.OnInitDialog();
  EXPECT_EQ(3, dlg.m_list->columnCount());
  // OnOK refuses while no row is selected.
  EXPECT_FALSE(dlg.OnOK());  // nothing selected
  dlg.SelectRow(0);
  ASSERT_TRUE(dlg.OnOK());
  EXPECT_EQ("cam", dlg.m_strHost);
  EXPECT_EQ("3000", dlg.m_strPort);
  EXPECT_EQ("viewer", dlg.m_strID);  // the login dialog decides whether to use it
  EXPECT_EQ("", dlg.m_strPassword);
  EXPECT_EQ("yard", dlg.m_strDescription);
}

// "CAM" on port 3000 counts as a duplicate of the stored "cam", so one question is asked and
// answered yes. The import then replaces that record and adds "more", giving one replaced, one
// added and the imported description.
TEST_F(Dialogs, SiteListImportAsksAboutDuplicates) {
  ASSERT_TRUE(SaveSites(SitePath(), {MakeSite("cam", 3000, "", "mine", 5)}));
  std::string other = TextToBytes(m_dir.path()) + "/other.log";
  ASSERT_TRUE(SaveSites(other, {MakeSite("CAM", 3000, "", "theirs", 9), MakeSite("more", 1, "", "", 1)}));
  CSiteListDlg dlg(nullptr, 255, true, m_data);
  dlg.OnInitDialog();
  QStringList asked;
  dlg.m_ask = [&](const QStringList& lines, bool) {
    asked += lines;
    return true;
  };
  ImportResult r = dlg.ImportFile(other);
  EXPECT_EQ(1u, r.replaced);
  EXPECT_EQ(1u, r.added);
  EXPECT_EQ(1, asked.size());
  EXPECT_EQ(2, dlg.m_list->rowCount());
  EXPECT_EQ("theirs", dlg.m_list->item(0, 3)->text());
}

namespace {

// A mouse event is built at the widget's centre; the press carries the left button as held and the
// release carries none. sendEvent delivers it directly to the widget, with no hit testing.
void SendMouse(QWidget* w, QEvent::Type type) {
  const QPointF at(w->width() / 2, w->height() / 2);
  QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// Only key presses are sent, each carrying the character's code and text.
void TypeInto(QWidget* w, const QString& text) {
  for (QChar c : text) {
    QKeyEvent down(QEvent::KeyPress, c.unicode(), Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &down);
  }
}

}  // namespace

// On the default port the port field is disabled: it looks so (not a white
// field that seems to take typing), and a click on it takes the typing away
// from the address, so a port typed next cannot land there.
TEST_F(Dialogs, TheDisabledPortFieldLooksDisabledAndAClickOnItKeepsAPortOutOfTheAddress) {
  // The dialog is shown and events are processed, so focus and painting are real.
  CConnectDlg dlg(nullptr, 255, true, m_data);
  dlg.OnInitDialog();
  dlg.show();
  dlg.m_editAddress->setText("10.0.0.9");
  dlg.m_editAddress->setFocus();
  QApplication::processEvents();
  ASSERT_FALSE(dlg.m_editPort->isEnabled());
  // The pixel sampled sits 4 pixels in from the right edge at mid-height, inside the field's
  // background and away from any text.
  auto field = [](QLineEdit* e) {
    const QImage shot = e->grab().toImage();
    return shot.pixelColor(shot.width() - 4, shot.height() / 2);
  };
  EXPECT_EQ(field(dlg.m_editAddress), QColor(Qt::white));
  EXPECT_NE(field(dlg.m_editPort), QColor(Qt::white)) << "the disabled port field looks like an enabled edit";
  // A screenshot is saved only when the environment variable names a directory.
  if (const QByteArray dir = qgetenv("VIDARC_SCREENSHOT_DIR"); !dir.isEmpty())
    dlg.grab().save(QString::fromLocal8Bit(dir) + "/login-default-port.png");
  ASSERT_EQ(dlg.focusWidget(), dlg.m_editAddress);
  // Pressing and releasing on the disabled port must move focus off the address.
  SendMouse(dlg.m_editPort, QEvent::MouseButtonPress);
  SendMouse(dlg.m_editPort, QEvent::MouseButtonRelease);
  EXPECT_NE(dlg.focusWidget(), dlg.m_editAddress);
  // The digits go to whatever holds focus, or to the dialog when nothing does, and must reach
  // neither the address nor the disabled port.
  TypeInto(dlg.focusWidget() ? dlg.focusWidget() : static_cast<QWidget*>(&dlg), "3000");
  EXPECT_EQ(dlg.m_editAddress->text(), "10.0.0.9");
  EXPECT_EQ(dlg.m_editPort->text(), "");
  // Modify enables it, and it looks so.
  dlg.m_btnModify->click();
  EXPECT_TRUE(dlg.m_editPort->isEnabled());
  EXPECT_EQ(field(dlg.m_editPort), QColor(Qt::white));
}

// The typed password leaves the edit on every way the dialog ends: its
// characters are overwritten where they are (a copy that shares them shows
// blanks), and OK hands the password over in the dialog's result only.
TEST_F(Dialogs, ThePasswordIsWipedFromItsEditOnEveryWayOut) {
  const char* const ways[] = {"OK", "Cancel", "Escape", "close"};
  for (const char* way : ways) {
    SCOPED_TRACE(way);
    CConnectDlg dlg(nullptr, 255, true, m_data);
    dlg.OnInitDialog();
    dlg.show();
    dlg.m_editAddress->setText("127.0.0.1");
    // Typing, a backspace, then "7" builds undo history, which the check after the dialog closes
    // must find gone.
    TypeInto(dlg.m_editPassword, "48213");
    {
      QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
      QApplication::sendEvent(dlg.m_editPassword, &back);
    }
    TypeInto(dlg.m_editPassword, "7");
    ASSERT_EQ(dlg.m_editPassword->text(), "48217");
    const QString held = dlg.m_editPassword->text();  // shares the edit's characters
    const std::string w = way;
    if (w == "OK") {
      dlg.m_btnOK->click();
    } else if (w == "Cancel") {
      dlg.m_btnCancel->click();
    } else if (w == "Escape") {
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(&dlg, &esc);
    } else {
      dlg.close();
    }
    EXPECT_FALSE(dlg.isVisible());
    // The characters were overwritten in place, so the copy that shares them now reads five
    // spaces.
    EXPECT_EQ(held, QString(5, u' '));
    EXPECT_EQ(dlg.m_editPassword->text(), "");
    EXPECT_FALSE(dlg.m_editPassword->isUndoAvailable());
    // Only OK hands the password over; every other way out leaves m_strPassword empty.
    EXPECT_EQ(dlg.m_strPassword, w == "OK" ? "48217" : "");
  }
}
