// The login dialog and the site list, offscreen.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "net/connectdlg.h"
#include "net/loginsetting.h"
#include "net/screennet.h"
#include "net/sitefile.h"
#include "net/sitelistdlg.h"
#include "platform/registry.h"
#include "ui/skinedit.h"
#include "util/text.h"

using namespace vidarc;

namespace {

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRegistryFile(TextToBytes(m_dir.path()) + "/reg.conf");
    m_data = TextToBytes(m_dir.path()) + "/data";
  }
  std::string SitePath() { return SiteFilePath(m_data); }
  static bool Shown(QWidget* w) { return w->isVisibleTo(w->parentWidget()); }

  QTemporaryDir m_dir;
  std::string m_data;
};

}  // namespace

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
    auto* name = dynamic_cast<CNameEdit*>(e);
    ASSERT_NE(nullptr, name);
    EXPECT_EQ("a-b.c/d@E_9", name->Filtered("a-b.c/d@E_9"));
    EXPECT_EQ("ab", name->Filtered("a#b"));
  }
  EXPECT_NE(nullptr, dynamic_cast<CColorEdit*>(dlg.m_editDescription));
}

TEST_F(Dialogs, FullSiteListShowsTheMessageAndStillLogsIn) {
  std::vector<SiteRecord> sites;
  for (int i = 0; i < 2000; ++i) sites.push_back(MakeSite("h" + std::to_string(i), 2000, "", "", 1));
  ASSERT_TRUE(SaveSites(SitePath(), sites));
  CConnectDlg dlg(nullptr, 255, true, m_data);
  int shown = 0;
  dlg.m_showListFull = [&] { ++shown; };
  dlg.OnInitDialog();
  dlg.m_editAddress->setText("newhost");
  EXPECT_TRUE(dlg.OnOK());
  EXPECT_EQ(1, shown);
}

TEST(ConnectionLogin, FieldsAreCutToTheirSize) {
  struct NoOwner : INetOwner {
    HWND NetOwnerWindow() const override { return kNoWindow; }
    void WriteLocalLog(unsigned, unsigned, unsigned, unsigned, const char*, const char*) override {}
  } owner;
  CScreenNet net(&owner);
  std::string address(200, 'a');
  net.SetLogin(address.c_str(), 2000, "abcdefghijklmnopq", "0123456789abcdefgh", std::string(300, 'd').c_str());
  EXPECT_EQ(127u, strlen(net.m_szAddress));
  EXPECT_STREQ("abcdefghijklmno", net.m_szUserID);
  EXPECT_EQ(15u, strlen(net.m_szPassword));
  EXPECT_EQ(259u, strlen(net.m_szDescription));
}

TEST_F(Dialogs, SiteListShowsSelectsDeletesAndSavesOnEveryClose) {
  std::vector<SiteRecord> sites = {MakeSite("old", 2000, "a", "first", 10), MakeSite("", 2001, "", "hidden", 30),
                                   MakeSite("new", 2002, "b", "second", 20)};
  ASSERT_TRUE(SaveSites(SitePath(), sites));
  {
    CSiteListDlg dlg(nullptr, 255, true, m_data);
    dlg.OnInitDialog();
    ASSERT_EQ(2, dlg.m_list->rowCount());  // the record without a host has no row
    EXPECT_EQ(4, dlg.m_list->columnCount());
    EXPECT_EQ("new", dlg.m_list->item(0, 0)->text());
    EXPECT_EQ("2002", dlg.m_list->item(0, 1)->text());
    EXPECT_FALSE(dlg.m_btnOK->isEnabled());
    dlg.SelectRow(1);
    EXPECT_TRUE(dlg.m_btnOK->isEnabled());
    dlg.OnEdit();
    EXPECT_EQ("first", dlg.m_editDescription->text());
    dlg.m_editDescription->setText("edited");
    dlg.OnSave();
    EXPECT_EQ("edited", dlg.m_list->item(1, 3)->text());
    dlg.SelectRow(0);
    dlg.OnDelete();
    ASSERT_EQ(1, dlg.m_list->rowCount());
    EXPECT_EQ(0, dlg.SelectedRow());
    dlg.done(kDlgCancel);  // Cancel still writes
  }
  auto after = LoadSites(SitePath());
  ASSERT_EQ(2u, after.size());
  EXPECT_STREQ("", after[0].host);
  EXPECT_STREQ("old", after[1].host);
  EXPECT_STREQ("edited", after[1].description);
}

TEST_F(Dialogs, SiteListOkGivesTheSiteWithoutPassword) {
  ASSERT_TRUE(SaveSites(SitePath(), {MakeSite("cam", 3000, "viewer", "yard", 5)}));
  CSiteListDlg dlg(nullptr, 255, false, m_data);
  dlg.OnInitDialog();
  EXPECT_EQ(3, dlg.m_list->columnCount());
  EXPECT_FALSE(dlg.OnOK());  // nothing selected
  dlg.SelectRow(0);
  ASSERT_TRUE(dlg.OnOK());
  EXPECT_EQ("cam", dlg.m_strHost);
  EXPECT_EQ("3000", dlg.m_strPort);
  EXPECT_EQ("viewer", dlg.m_strID);  // the login dialog decides whether to use it
  EXPECT_EQ("", dlg.m_strPassword);
  EXPECT_EQ("yard", dlg.m_strDescription);
}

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
