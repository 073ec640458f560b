// The main window's side of the recorder's notices and of the configuration
// exchange: the record button, the setup frame over a record that arrived,
// and what a withdrawn right closes.
#include <QDialog>
#include <QMetaObject>
#include <memory>

#include "app/maindlg.h"
#include "net/screennet.h"
#include "platform/trace.h"
#include "ui/statusbox.h"

namespace vidarc {

void CMainDlg::OnRecord() {
  if (!Admitted(GuardedCommand::kRecord)) return;
  if (Connection()->IsRecordOn())
    Connection()->Recording().SendRecordOff();
  else
    Connection()->Recording().SendRecordOn();
}

}  // namespace vidarc
