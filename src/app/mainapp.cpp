#include "app/mainapp.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <memory>

#include "app/maindlg.h"
#include "platform/osinfo.h"

namespace vidarc {

namespace {

int g_signalPipe[2] = {-1, -1};

void OnTerminate(int) {
  char c = 1;
  ssize_t r = write(g_signalPipe[1], &c, 1);
  (void)r;
}

// A termination request (SIGTERM, SIGINT, SIGHUP) closes the main window the
// same way as its Quit button, so the end record is written and every worker
// stops before the libraries are released.
std::unique_ptr<QSocketNotifier> CloseOnTerminate(HWND target) {
  if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
  auto n = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
  QObject::connect(n.get(), &QSocketNotifier::activated, [target] {
    char buf[16];
    while (read(g_signalPipe[0], buf, sizeof buf) > 0) {
    }
    PostMessage(target, WM_CLOSE);
  });
  struct sigaction sa {};
  sa.sa_handler = OnTerminate;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
  return n;
}

}  // namespace

int RunMainApp(int argc, char** argv) {
  QApplication app(argc, argv);
  if (GetOsClass() >= 3) {
    QMessageBox::critical(nullptr, QString(), QStringLiteral("Unsupported OS version !"));
    return 0;
  }
  // The main window runs until Quit; the process ends with it.
  auto dlg = std::make_unique<CMainDlg>();
  auto notifier = CloseOnTerminate(dlg->GetSafeHwnd());
  dlg->DoModal();
  dlg->DestroyWindow();
  return 0;
}

}  // namespace vidarc
