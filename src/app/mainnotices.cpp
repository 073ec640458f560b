// The main window's side of the recorder's notices: status reports posted to
// the window, the record and relay buttons, the password prompt the
// connection closes, the connection's posted button looks and plain boxes,
// and the alarm notice.
#include "app/mainstatus.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QMessageBox>
#include <QMetaObject>
#include <algorithm>
#include <memory>

#include "app/controltable.h"
#include "app/localsettings.h"
#include "app/mainservices.h"
#include "app/mainstate.h"
#include "app/maindisplay.h"
#include "app/mainwindowfacts.h"
#include "app/messagerouter.h"
#include "media/decode/videothread.h"
#include "media/picture.h"
#include "net/noticerules.h"
#include "net/rights.h"
#include "net/configexchange.h"
#include "net/recordingstate.h"
#include "net/replysink.h"
#include "net/sessionview.h"
#include "platform/osinfo.h"
#include "platform/trace.h"
#include "ui/skindialog.h"
#include "ui/statusbox.h"
#include "util/text.h"
#include "util/timeconv.h"

namespace vidarc {

void CMainStatus::AddRoutes(CMessageRouter& r) {
  r.Add(WM_ALARM_NOTICE, [this](WPARAM, LPARAM) { OnAlarmNotice(); });
  // The connection's posted requests.
  r.Add(WM_SET_BUTTON_LOOK, [this](WPARAM w, LPARAM l) { OnPostedButtonLook(int(w), l); });
  r.Add(WM_PLAIN_MESSAGE_BOX, [this](WPARAM w, LPARAM) { OnPlainMessageBox(w); });
  r.Add(WM_STATUS_BOX, [this](WPARAM w, LPARAM l) { OnStatusBox(w, l); });
}

void CMainStatus::AddControls(CControlTable& table) {
  table.Add(IDC_RELAYCTRL, [this] { OnRelay(); }, CControlTable::After::kShownPanes);
  table.Add(IDC_PLAY_RECORD, [this] { OnRecord(); }, CControlTable::After::kShownPanes);
}

void CMainStatus::ReadFileVersion() {
  std::fill(std::begin(m_wFileVersion), std::end(m_wFileVersion), uint16_t(0));
  GetFileVersion(TextToBytes(QCoreApplication::applicationFilePath()), m_wFileVersion);
}

// ---- The rights gate ----

bool CMainStatus::Admitted(GuardedCommand cmd) {
  std::optional<CommandFacts> facts;
  if (const CSessionView* session = m_parts.net.session.get()) facts = session->CommandState();
  switch (CheckCommand(facts ? &*facts : nullptr, cmd)) {
    case Gate::kAllow:
      return true;
    case Gate::kRefuse:
      PostStatus(kStatusNoRight, 0);
      return false;
    case Gate::kNothing:
      return false;
  }
  return false;
}

void CMainStatus::PostStatus(int kind, int code) {
  const HWND window = m_parts.window.Window().GetSafeHwnd();
  PostMessage(window, WM_STATUS_BOX, window, MakeStatus(kind, code));
}

void CMainStatus::OnRecord() {
  if (!Admitted(GuardedCommand::kRecord)) return;
  if (m_parts.net.session->IsRecordOn())
    m_parts.net.recording->SendRecordOff();
  else
    m_parts.net.recording->SendRecordOn();
}

void CMainStatus::OnRelay() {
  if (!Admitted(GuardedCommand::kRelay)) return;
  m_parts.net.config->ToggleRelay();
}

void CMainStatus::SetRelayButtonState(uint8_t state) {
  m_parts.controls.SetButtonLook(IDC_RELAYCTRL, RelayButtonLook(state));
}

HWND CMainStatus::PasswordPromptWindow() const {
  auto* prompt = qobject_cast<CSkinDialog*>(m_pPasswordDlg);
  return prompt ? prompt->GetSafeHwnd() : kNoWindow;
}

void CMainStatus::ClosePasswordPrompt() {
  QMetaObject::invokeMethod(
      &m_parts.window.Window(),
      [this] {
        if (m_pPasswordDlg) m_pPasswordDlg->reject();
      },
      Qt::QueuedConnection);
}

void CMainStatus::ShowTextBox(const std::vector<std::string>& lines) {
  StatusBoxContent box;
  for (const std::string& l : lines) {
    if (box.lines.size() == 3) break;
    box.lines.push_back(BytesToText(l));
  }
  if (box.lines.empty()) return;
  RunStatusBox(&m_parts.window.Window(), box);
}

std::string CMainStatus::FormatRecorderTime(uint32_t t) const {
  return FormatDateTime(m_parts.settings.m_nDateFormat, t);
}

void CMainStatus::OnPostedButtonLook(int id, LPARAM look) {
  // While a player runs, the playback buttons but the recorder's recording
  // switch are its own: a look that the connection posted when it stopped
  // live video or remote playback for the player does not reach them.
  if (m_parts.state.LocalPlayOn() && m_parts.state.DisplayMode() == kDisplayLocalPlay && id >= IDC_PLAY_FIRST &&
      id <= IDC_PLAY_LAST && id != IDC_PLAY_RECORD)
    return;
  // A look posted by a connection that has gone since does not bring the
  // Live and Pause buttons back to life, nor light the record button: only
  // a connection knows that the recorder records.
  const bool connected = bool(m_parts.net.session);
  if (!connected && (id == IDC_BTN_LIVE || id == IDC_PLAY_PAUSE)) look = LPARAM(ButtonLook::kDisabled);
  if (!connected && id == IDC_PLAY_RECORD) look = LPARAM(ButtonLook::kNormal);
  m_parts.controls.SetButtonLook(id, ButtonLookFrom(look));
}

void CMainStatus::OnPlainMessageBox(WPARAM which) {
  // A plain box asked for by the connection or a decoding thread.
  if (const char* text = NetPlainBoxText(which) ? NetPlainBoxText(which) : VideoPlainBoxText(which))
    QMessageBox::information(&m_parts.window.Window(), QString(), QString::fromLatin1(text));
}

void CMainStatus::OnAlarmNotice() {
  const CReplySinks* sinks = m_parts.net.sinks.get();
  IMainDisplay* display = m_parts.window.DisplayView();
  CSkinDialog& window = m_parts.window.Window();
  AlarmState st;
  st.maxAlarm = m_parts.settings.m_nMaxAlarm;
  st.minimised = window.isMinimized();
  st.dialogOpen = m_answers.Ask(StatusQuestion::kLocalSearchOpen) || m_answers.Ask(StatusQuestion::kPictureDialogOpen) ||
                  m_answers.Ask(StatusQuestion::kLocalSetupOpen) || m_pPasswordDlg || m_pMessageDlg ||
                  (sinks && sinks->HasReplySink(ReplyWindow::kRemoteSearch)) || QApplication::activeModalWidget();
  st.fullScreen = display && display->IsFullScreen();
  st.appActive = m_bAppActive != 0;
  switch (DecideAlarmNotice(st)) {
    case AlarmAction::kRestore:
      window.showNormal();
      break;
    case AlarmAction::kRaise:
      // To the front once, without staying above other windows.
      window.raise();
      window.activateWindow();
      break;
    case AlarmAction::kNone:
      break;
  }
}

}  // namespace vidarc
