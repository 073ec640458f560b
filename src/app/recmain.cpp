// The main window's side of the local recording writers: starting and
// stopping the live backup, a writer's failure, and the sets a dead program
// left open.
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

// ---- Live backup ----

std::unique_ptr<ILiveBackupWriter> CMainDlg::MakeLiveBackupWriter(const std::string& baseName) {
  if (!m_pScreenNet || !m_pScreenNet->IsLiveOn() || m_pScreenNet->Live().HasLiveBackup()) return nullptr;
  if (!baseName.empty() && !IsValidBaseName(baseName)) {
    ShowTextBox({TextToBytes(ResText(kTextNameRefused))});
    return nullptr;
  }
  RecWriterSetup setup;
  setup.folder = DownloadFolder(m_strLocation);
  MakeDirs(setup.folder);
  setup.baseName = baseName;
  setup.codec = CodecOfFamily(m_pScreenNet->ModelFamily());
  return std::make_unique<CLiveBackupThread>(this, std::move(setup));
}

bool CMainDlg::StartLiveBackup(const std::string& baseName) {
  std::unique_ptr<ILiveBackupWriter> writer = MakeLiveBackupWriter(baseName);
  if (!writer) return false;
  StartLiveBackup(std::move(writer));
  return true;
}

void CMainDlg::StopLiveBackup() {
  if (m_pScreenNet) m_pScreenNet->StopLiveBackup();
}

bool CMainDlg::IsLiveBackupOn() const { return m_pScreenNet && m_pScreenNet->Live().HasLiveBackup(); }

void CMainDlg::RecWriterFailed(const RecWriteFailure& failure) {
  {
    std::lock_guard<std::mutex> lock(m_writeFailLock);
    m_writeFailures.push_back(failure);
  }
  PostMessage(GetSafeHwnd(), WM_RECWRITER_FAILED);
}

void CMainDlg::OnRecWriterFailed() {
  std::vector<RecWriteFailure> failures;
  {
    std::lock_guard<std::mutex> lock(m_writeFailLock);
    failures.swap(m_writeFailures);
  }
  if (failures.empty()) return;
  // The failed writer takes nothing more; stopping it closes what it kept.
  StopLiveBackup();
  const auto text = [](uint32_t id) { return TextToBytes(ResText(id)); };
  const auto time = [this](uint32_t t) { return FormatRecorderTime(t); };
  for (const RecWriteFailure& f : failures) ShowTextBox(WriteFailureLines(f, false, text, time));
}

void CMainDlg::CloseLeftOpenSets() {
  if (m_bPlayerMode) return;
  const std::vector<RepairResult> results = CloseOpenSets(DownloadFolder(m_strLocation));
  if (results.empty()) return;
  const auto text = [](uint32_t id) { return TextToBytes(ResText(id)); };
  const auto time = [this](uint32_t t) { return FormatRecorderTime(t); };
  ShowTextBox(RepairReportLines(results, text, time));
}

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
