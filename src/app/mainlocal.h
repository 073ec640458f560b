#pragma once
// The main window's local settings: the program's settings file that seeds
// them (settingsfile.h: title, default folder, date format and draw mode
// texts, password saving) and whether this copy runs as a local player only,
// loading and saving the client's own settings (localsettings.h), the
// working copy the local setup dialog edits, the dialog itself (IDC_LSETUP)
// and taking its choices back, the draw mode in effect, and the free space
// of the data folder's drive. It loads, edits and saves the settings in
// effect, which the parts hold apart from it (mainparts.h) so that the
// status boxes read them too, and which the other parts read through it as
// their local settings (mainroles.h). It also keeps the local event log,
// whose folder follows the settings, and the standard-time offset the
// log's records are stamped with. The main window owns it and hands it
// what it uses (LocalSetupParts), of the connection only the session
// (whether the recorder's configuration is on its way) and the live
// decoders (the deinterlacing the dialog changes).
//
// User-interface thread only, except WriteLocalLog (any thread: the log
// serialises its writers; the offset and the player mode it reads are set
// before any worker starts).
#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>

#include "app/localsettings.h"
#include "app/locallog.h"
#include "app/mainroles.h"
#include "app/netreach.h"
#include "util/timeconv.h"

namespace vidarc {

class IMainWindowFacts;
class CMainState;
class CDecoderLibraries;
class CSessionView;
class CLiveDecoders;
class CStatusAnswers;

// What the local settings use; the window outlives them all.
struct LocalSetupParts {
  // The display (its draw mode) and the parent of the dialog.
  IMainWindowFacts& window;
  const CMainState& state;             // whether the display shows video
  CLocalSetupMembers& settings;        // the settings in effect
  IMainControls& controls;             // the local setup button's look
  IStatusReporter& status;             // the dialog's notices
  const CDecoderLibraries& libraries;  // what the live decoders take with the deinterlacing
  // Of the connection, each null while disconnected:
  NetReach<const CSessionView> session;  // whether the configuration is on its way
  NetReach<CLiveDecoders> decoders;      // take the new settings
};

class CMainLocalSetup : public ILocalSettings {
 public:
  explicit CMainLocalSetup(LocalSetupParts parts) : m_parts(std::move(parts)), m_settings(m_parts.settings) {}
  ~CMainLocalSetup() override = default;

  // Whether the local setup dialog is open, as the alarm notice asks.
  void AddAnswers(CStatusAnswers& answers);

  // Defaults, the settings file and the standard-time offset, daylight
  // saving excluded (once, when the main window is made).
  void InitDefaults();
  // A copy of the program on removable media or a network share runs as a
  // local player only; the log then writes nothing.
  void InitPlayerMode();
  bool IsPlayerMode() const override { return m_bPlayerMode != 0; }
  // The settings file's window title and password saving.
  const std::string& Title() const { return m_strTitle; }
  bool SavePassword() const override { return m_bSavePassword != 0; }
  // The draw mode the display window runs with: m_nDrawMode when the display
  // window was made, then each change the local setup dialog takes.
  int DrawModeInEffect() const { return m_nDrawModeInEffect; }
  void SetDrawModeInEffect(int mode) { m_nDrawModeInEffect = mode; }

  void LoadLocalSetup();
  void SaveLocalSetup();
  void FillLocalSetupCopy();
  // The copy's draw mode as the dialog shows it: the mode the display draws
  // in (RGB where YUV drawing cannot be had, whatever the setting).
  void ShowDrawModeInEffect();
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
  CLocalSetupMembers& Settings() override { return m_settings; }

  // Free and total space of the data folder's drive in units of 1,024,000
  // bytes; false (outputs untouched) on an optical disc or when unreadable.
  bool GetDiskSpaceMB(int* freeMB, int* totalMB) const;

  // ---- Local event log (any thread) ----
  void WriteLocalLog(unsigned recordSize, unsigned group, unsigned event, unsigned reserved, const char* text32,
                     const char* text128) override;

  // ---- The standard-time offset and the conversions that use it ----
  CLocalTimeOffset& TimeOffset() { return m_time; }

 protected:
  LocalSetupParts m_parts;

 private:
  CLocalSetupMembers& m_settings;
  LocalSettings m_LocalSetupCopy{};
  QDialog* m_pLocalSetupDlg = nullptr;

  int m_nDrawModeInEffect = 0;  // copied from m_nDrawMode when the display window is made
  uint8_t m_byDrawModeShown = 0;  // the draw mode the copy was filled with (the mode in effect)

  CLocalTimeOffset m_time;

  std::string m_strTitle, m_strDefFolder, m_strDateFormatText, m_strDrawModeText;
  uint8_t m_bSavePassword = 1;
  uint8_t m_bPlayerMode = 0;

  CLocalLog m_log;
};

}  // namespace vidarc
