// The main window's status boxes of ready-made lines and the recorder times
// they show.
#include <cstdio>

#include "app/maindlg.h"
#include "app/mainsound.h"

#include <QDir>
#include <QMediaDevices>

#include "app/localplayhost.h"
#include "media/audio/audiothread.h"
#include "platform/sound.h"
#include "resources/controlids.h"
#include "net/screennet.h"
#include "platform/paths.h"
#include "recordings/recrepair.h"
#include "search/download.h"
#include "ui/respack.h"
#include "util/text.h"

namespace vidarc {

// ---- Status boxes ----

void CMainDlg::ShowTextBox(const std::vector<std::string>& lines) {
  StatusBoxContent box;
  for (const std::string& l : lines) {
    if (box.lines.size() == 3) break;
    box.lines.push_back(BytesToText(l));
  }
  if (box.lines.empty()) return;
  RunStatusBox(this, box);
}

std::string CMainDlg::FormatRecorderTime(uint32_t t) const { return FormatDateTime(m_nDateFormat, t); }

}  // namespace vidarc
