#pragma once
// The main window against the simulated recorder: a data folder and a
// registry of the test's own, a recorder streaming 16 channels of 352 x 240
// slowly enough for a loaded machine, and the login as an operator does it
// (Connect, then the login dialog filled in and confirmed).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/maindlg.h"
#include "app/maindownload.h"
#include "app/mainremoteplay.h"
#include "app/mainskin.h"
#include "app/mainsnapshots.h"
#include "app/recorderwindows.h"
#include "net/connectdlg.h"
#include "platform/registry.h"
#include "recorder_sim.h"
#include "resources/controlids.h"
#include "search/remotesearch.h"
#include "util/text.h"
#include "mainaccess.h"

namespace vidarc::test {

// What the main window hands a remote search window it opens.
inline CRemoteSearchDlg::Links SearchWindowLinks(CMainDlg& dlg) {
  return {&PartsOf(dlg).RecorderWindows(), &PartsOf(dlg).RemotePlay(), &PartsOf(dlg).Downloads(),
          &PartsOf(dlg).Snapshots()};
}

// The child of `w` with control id `id` and type T (null when none).
template <class T>
T* Control(QWidget* w, int id) {
  for (T* c : w->findChildren<T*>())
    if (GetDlgCtrlID(c) == id) return c;
  return nullptr;
}

class RecorderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root = TextToBytes(m_dir.path());
    setenv("VIDARC_HOME", root.c_str(), 1);
    SetRegistryFile(root + "/reg.conf");
    m_sim.live().width = 352;
    m_sim.live().height = 240;
    m_sim.live().fps = 6;
    m_sim.live().keyInterval = 6;
    m_sim.live().fragmentSize = 8000;
    ASSERT_TRUE(m_sim.Start(0));
    dlg = std::make_unique<CMainDlg>();
    dlg->SetConnectAtStart(false);
    dlg->OnInitDialog();
    // A dialog over the main window (but the login dialog) goes to
    // OnDialog; one that the test does not take is closed and counted.
    m_closer.setInterval(20);
    QObject::connect(&m_closer, &QTimer::timeout, [this] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!d || d == dlg.get() || qobject_cast<CConnectDlg*>(d) || OnDialog(d)) return;
      ++m_boxesClosed;
      d->done(0);
    });
    m_closer.start();
  }
  void TearDown() override {
    m_closer.stop();
    dlg.reset();
    m_sim.Stop();
    unsetenv("VIDARC_HOME");
  }

  // True when the test takes the dialog itself.
  virtual bool OnDialog(QDialog*) { return false; }

  void LogIn(const char* id = "admin", const char* password = "1234") {
    m_sim.Publish();  // what the test set up before logging in
    QTimer::singleShot(50, [this, id, password] {
      QWidget* login = QApplication::activeModalWidget();
      ASSERT_NE(nullptr, qobject_cast<CConnectDlg*>(login));
      Control<QAbstractButton>(login, IDC_CONNECT_MODIFY)->click();  // to type a port
      Control<QLineEdit>(login, IDC_CONNECT_ADDRESS)->setText("127.0.0.1");
      Control<QLineEdit>(login, IDC_CONNECT_PORT)->setText(QString::number(m_sim.Port()));
      Control<QLineEdit>(login, IDC_CONNECT_ID)->setText(QString::fromLatin1(id));
      Control<QLineEdit>(login, IDC_CONNECT_PASSWORD)->setText(QString::fromLatin1(password));
      Control<QAbstractButton>(login, IDOK)->click();
    });
    Click(IDC_BTN_CONNECT);
    ASSERT_NE(nullptr, dlg->Connection());
  }

  void Click(int id) {
    CSkinButton* b = PartsOf(*dlg).Skin().Button(id);
    ASSERT_NE(nullptr, b) << id;
    ASSERT_TRUE(b->isEnabled()) << id;
    b->click();
  }

  int Look(int id) { return PartsOf(*dlg).Skin().Button(id)->GetState(); }

  QTemporaryDir m_dir;
  std::string root;
  sim::CRecorderSim m_sim;
  std::unique_ptr<CMainDlg> dlg;
  QTimer m_closer;
  int m_boxesClosed = 0;
};

}  // namespace vidarc::test
