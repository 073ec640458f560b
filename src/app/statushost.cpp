// The main window's side of the status box: what the box reads of the main
// window and its connection, what a confirmed box does, and the box and
// password prompt themselves.
#include <QPointer>
#include <cstring>

#include "app/localsettings.h"
#include "app/mainstatus.h"
#include "app/mainwindowfacts.h"
#include "net/configexchange.h"
#include "net/sessionfacts.h"
#include "net/sessionview.h"
#include "net/transfer.h"
#include "platform/trace.h"
#include "ui/messagedlg.h"
#include "ui/skindialog.h"
#include "ui/respack.h"
#include "ui/skinedit.h"
#include "util/bytes.h"
#include "util/text.h"

namespace vidarc {
namespace {

// One report's view of the main window. The sender is looked up again each
// time it is needed: it may close while the box waits for the operator; so
// may the connection, whose session is asked for each time. What a
// confirmed box does goes to the row of the part that owns it.
class CMainStatusHost : public IStatusHost {
 public:
  CMainStatusHost(const CMainStatus::Parts& parts, CMainStatus& status, const CStatusAnswers& answers,
                  HWND sender)
      : m_parts(parts), m_status(status), m_answers(answers), m_sender(sender) {}

  QString Text(uint32_t id) const override { return ResText(id); }
  const IRecorderSession& Session() const override {
    const CSessionView* session = m_parts.net.session.get();
    return session ? *session : NoSession();
  }
  // Remote playback keeps no resumable state yet: the question of kind 4
  // comes with the remote search window's saved state.
  bool RemotePlayActive() const override { return false; }
  void ClearRemotePlayState() override {}
  StatusSpace TakeSpaceReport() override {
    CTransfer* transfer = m_parts.net.transfer.get();
    if (!transfer) return {};
    const SpaceReport r = transfer->TakeSpaceReport();
    return {r.need, r.free};
  }
  std::array<uint16_t, 4> FileVersion() const override { return m_status.FileVersion(); }
  bool PasswordMatches(const QString& typed) const override {
    const CSessionFacts* facts = m_parts.net.facts.get();
    std::string bytes = SecretTextBytes(typed);
    const bool same = facts && facts->PasswordMatches(bytes);
    SecureWipe(bytes);
    return same;
  }

  void Disconnect() override { m_answers.Run(StatusAnswer::kDisconnect); }
  void OpenRemoteSearch() override { m_answers.Run(StatusAnswer::kOpenRemoteSearch); }
  void SendDbUpdate() override { m_answers.Run(StatusAnswer::kResendRecord); }
  void DropDbUpdate() override { m_answers.Run(StatusAnswer::kDropRecord); }
  void SendReboot() override {
    if (CConfigExchange* config = m_parts.net.config.get()) config->SendReboot();
  }
  void SendDbInit() override {
    if (CConfigExchange* config = m_parts.net.config.get()) config->SendDbInit();
  }
  bool HasFirmwareDialog() const override { return m_answers.Ask(StatusQuestion::kFirmwareDialogMade); }
  void RunFirmwareDialog() override { m_answers.Run(StatusAnswer::kRunFirmwareDialog); }
  void DeleteFirmwareDialog() override { m_answers.Run(StatusAnswer::kDeleteFirmwareDialog); }
  void OnRelay() override { m_status.OnRelay(); }
  void PostStatus(int kind, int code) override { m_status.PostStatus(kind, code); }

  bool BoxOpen() const override { return m_status.StatusBoxOpen(); }
  void ShowAfterBox(unsigned kind, unsigned code) override { m_status.ShowAfterBox(kind, code); }
  bool RunBox(const StatusBoxContent& box) override {
    // The box belongs to the main window, so that it never goes with the
    // window that asked for it; it only stands over that window while the
    // window is still there.
    QWidget* over = qobject_cast<QWidget*>(ObjectFromHandle(m_sender));
    if (!over || !over->isVisible()) over = &m_parts.window.Window();
    return m_status.RunStatusBox(over, box);
  }
  std::optional<QString> RunPasswordPrompt() override { return m_status.RunPasswordPrompt(); }

 private:
  const CMainStatus::Parts& m_parts;
  CMainStatus& m_status;
  const CStatusAnswers& m_answers;
  HWND m_sender;
};

}  // namespace

void CMainStatus::OnStatusBox(WPARAM sender, LPARAM kindCode) {
  ShowStatusBox(HWND(sender), unsigned(StatusKind(kindCode)), unsigned(StatusCode(kindCode)));
}

void CMainStatus::ShowStatusBox(HWND sender, unsigned kind, unsigned code) {
  CMainStatusHost host(m_parts, *this, m_answers, sender);
  vidarc::ShowStatusBox(host, kind, code);
}

bool CMainStatus::RunStatusBox(QWidget* over, const StatusBoxContent& content) {
  CSkinDialog& window = m_parts.window.Window();
  CSkinMessageDlg box(&window, m_parts.settings.m_byOpacity[kOpacityMessageBox]);
  box.SetContent(content);
  if (over && over != &window) box.move(over->window()->frameGeometry().center() - box.rect().center());
  m_pMessageDlg = &box;
  const bool ok = box.DoModal() == 1;
  m_pMessageDlg = nullptr;
  // What waited for this box comes next, in the order it came.
  std::vector<std::pair<unsigned, unsigned>> waiting;
  waiting.swap(m_afterBox);
  for (const auto& [kind, code] : waiting) PostStatus(int(kind), int(code));
  return ok;
}

void CMainStatus::ShowAfterBox(unsigned kind, unsigned code) {
  const std::pair<unsigned, unsigned> report{kind, code};
  for (const auto& r : m_afterBox)
    if (r == report) return;  // one of a kind is enough
  if (m_afterBox.size() < kAfterBoxLimit) m_afterBox.push_back(report);
}

std::optional<QString> CMainStatus::RunPasswordPrompt() {
  CSkinDialog& window = m_parts.window.Window();
  CPasswordPromptDlg prompt(&window, m_parts.settings.m_byOpacity[kOpacityLogin]);
  m_pPasswordDlg = &prompt;
  const bool ok = prompt.DoModal() == 1;
  m_pPasswordDlg = nullptr;
  window.setEnabled(true);
  if (!ok) return std::nullopt;
  return prompt.m_strPassword;
}

}  // namespace vidarc
