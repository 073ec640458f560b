// The main window's side of local playback: the position slider's seek and
// what the sub-toolbar asks of the window (the playback buttons by the
// display's mode, Stop and remote playback are mainremoteplay.cpp's).
#include <QApplication>
#include <QTimer>
#include <filesystem>

#include "app/localplayhost.h"
#include "app/maindlg.h"
#include "app/mainlocalplay.h"
#include "app/mainplaybar.h"
#include "app/mainremoteplay.h"
#include "app/mainstatus.h"
#include "app/playbardlg.h"
#include "media/display/screenwnd.h"
#include "net/playrules.h"
#include "net/screennet.h"
#include "platform/paths.h"
#include "recordings/localplay.h"
#include "search/localsearchdlg.h"
#include "recordings/playlist.h"
#include "recordings/recset.h"
#include "search/remotesearch.h"
#include "ui/respack.h"
#include "util/bytes.h"
#include "util/text.h"

namespace vidarc {


bool CMainDlg::GetLocalAudioFacts(int channel, AudioMarkFacts* facts) const {
  return m_localPlay->GetAudioFacts(channel, facts);
}

}  // namespace vidarc
