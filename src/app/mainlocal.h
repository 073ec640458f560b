#pragma once
// The main window's local settings: loading and saving the client's own
// settings (localsettings.h), the working copy the local setup dialog edits,
// the dialog itself (IDC_LSETUP) and taking its choices back, and the free
// space of the data folder's drive. It holds the settings themselves, which
// the other capabilities read through Settings(). The main window owns it.
//
// User-interface thread only.
#include <QDialog>

#include "app/localsettings.h"

namespace vidarc {

class CMainDlg;

class CMainLocalSetup {
 public:
  explicit CMainLocalSetup(CMainDlg& dlg) : m_dlg(dlg) {}
  virtual ~CMainLocalSetup() = default;

  void LoadLocalSetup();
  void SaveLocalSetup();
  void FillLocalSetupCopy();
  void OnLocalSetup();
  // Runs the local setup dialog on m_LocalSetupCopy; IDOK when the copy holds
  // the user's choices (tests put their own answer here).
  virtual int RunLocalSetupDialog();
  // Takes the edited copy back: members, registry, Upgrade folder, log record
  // (the last three outside player mode only).
  void ApplyLocalSetupCopy();
  LocalSettings& LocalSetupCopy() { return m_LocalSetupCopy; }
  bool LocalSetupOpen() const { return m_pLocalSetupDlg != nullptr; }
  // The settings in effect (worker threads read them without a lock; the
  // user-interface thread changes them).
  CLocalSetupMembers& Settings() { return m_settings; }

  // Free and total space of the data folder's drive in units of 1,024,000
  // bytes; false (outputs untouched) on an optical disc or when unreadable.
  bool GetDiskSpaceMB(int* freeMB, int* totalMB) const;

 protected:
  CMainDlg& m_dlg;

 private:
  CLocalSetupMembers m_settings;
  LocalSettings m_LocalSetupCopy{};
  QDialog* m_pLocalSetupDlg = nullptr;
};

}  // namespace vidarc
