#include "app/mainapp.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include "platform/osinfo.h"

namespace vidarc {

int RunMainApp(int argc, char** argv) {
  QApplication app(argc, argv);
  if (GetOsClass() >= 3) {
    QMessageBox::critical(nullptr, QString(), QStringLiteral("Unsupported OS version !"));
    return 0;
  }
  QWidget main;
  main.setWindowTitle(QStringLiteral("Vidarc"));
  main.setFixedSize(928, 712);
  main.show();
  return app.exec();
}

}  // namespace vidarc
