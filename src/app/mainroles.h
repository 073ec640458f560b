#pragma once
// The roles the main window's parts are handed one another by, each named
// for what its holder does with it and listing the few methods it may call.
// A part that needs another is handed one of these where the window builds
// the parts (mainparts.cpp), never the other part's class: its header then
// tells what it can touch, and a test can stand in a fake of a few methods
// for the whole window. The facts several parts follow (connected, live
// video, the playbacks, the display's mode) are not here: they reach the
// parts as typed changes of the window's state (mainstate.h).
//
// User-interface thread only, unless a method says otherwise.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/rights.h"
#include "platform/messages.h"
#include "platform/msgids.h"
#include "resources/controlids.h"

class QWidget;

namespace vidarc {

class CLocalSetupMembers;
class CSkinButton;
class CSkinSlider;
class CPlaybackSubBarDlg;
class CUsbBackupThread;
class ILiveAudioSink;
class ILiveBackupWriter;
class IRecorderSession;
struct StatusBoxContent;
struct MonitorRecord;
struct AudioMarkFacts;
struct LiveBackupFacts;
struct PtzChannelInput;
struct DisplayEventList;
enum class PtzPad : int;

// Reporting a status: the posted reports and the boxes that show them, the
// rights gate of a command and the recorder's time as the boxes write it
// (the notices and status boxes, mainstatus.h).
class IStatusReporter {
 public:
  virtual ~IStatusReporter() = default;
  // False when the command is to do nothing; a refused one also reports the
  // missing right.
  virtual bool Admitted(GuardedCommand cmd) = 0;
  // Posts a report to the main window (any thread).
  virtual void PostStatus(int kind, int code) = 0;
  // The skinned box over `over`; true for OK.
  virtual bool RunStatusBox(QWidget* over, const StatusBoxContent& content) = 0;
  // A box of ready-made lines over the main window.
  virtual void ShowTextBox(const std::vector<std::string>& lines) = 0;
  virtual std::string FormatRecorderTime(uint32_t t) const = 0;
  virtual bool StatusBoxOpen() const = 0;
};

// The password prompt a status box may open, as the connection closes it
// (mainstatus.h).
class IPasswordPrompt {
 public:
  virtual ~IPasswordPrompt() = default;
  virtual HWND PasswordPromptWindow() const = 0;
  // Closes it from any thread (it is closed on the user-interface thread).
  virtual void ClosePasswordPrompt() = 0;
};

// Reading the local settings: the settings in effect, whether this copy
// runs as a player only, the settings file's password saving, and the
// local event log (the local settings, mainlocal.h).
class ILocalSettings {
 public:
  virtual ~ILocalSettings() = default;
  // Worker threads read them without a lock; the user-interface thread
  // changes them.
  virtual CLocalSetupMembers& Settings() = 0;
  virtual bool IsPlayerMode() const = 0;
  virtual bool SavePassword() const = 0;
  // Any thread.
  virtual void WriteLocalLog(unsigned recordSize, unsigned group, unsigned event, unsigned reserved,
                             const char* text32, const char* text128) = 0;
};

// The main window's buttons and sliders by id, and their looks (the skin,
// mainskin.h).
class IMainControls {
 public:
  virtual ~IMainControls() = default;
  virtual CSkinButton* Button(int id) const = 0;
  virtual CSkinSlider* Slider(int id) const = 0;
  // Unknown ids do nothing.
  virtual void SetButtonLook(int id, ButtonLook look) = 0;
};

// The monitors the full screen picks from (the skin, mainskin.h).
class IMonitorList {
 public:
  virtual ~IMonitorList() = default;
  // Reads them as they stand now; the display window gets their rects.
  virtual void EnumMonitors() = 0;
  virtual const MonitorRecord* Monitors() const = 0;
};

// The connection's owner (mainconnection.h): whether a connection stands,
// its session, and the logout.
class IConnectionOwner {
 public:
  virtual ~IConnectionOwner() = default;
  virtual bool IsConnected() const = 0;
  // NoSession() while disconnected.
  virtual const IRecorderSession& Session() const = 0;
  virtual void Disconnect() = 0;
};

// The sound output that live video, remote and local playback play through
// (mainsound.h).
class ISoundOutputs {
 public:
  virtual ~ISoundOutputs() = default;
  virtual bool HasDevice() const = 0;
  // The connection's audio thread; null without a sound device.
  virtual std::unique_ptr<ILiveAudioSink> MakeAudioThread(bool live) = 0;
  // What the local player makes its sound thread with; empty without one.
  virtual std::function<std::unique_ptr<ILiveAudioSink>()> LocalAudioMaker() const = 0;
};

// The PTZ panel as the connection and the display window ask of it
// (mainptz.h).
class IPtzPads {
 public:
  virtual ~IPtzPads() = default;
  virtual PtzChannelInput Page() const = 0;
  virtual HWND MakePad(PtzPad pad, int mode) = 0;
  virtual bool PanelLive() const = 0;
  virtual int Channel() const = 0;
  virtual int State() const = 0;
  virtual void SetChannel(int channel) = 0;
  virtual bool DomeMenu() const = 0;
};

// The live backup as the display window's right click and the downloads
// use it (mainlivebackup.h).
class ILiveBackups {
 public:
  virtual ~ILiveBackups() = default;
  virtual bool IsLiveBackupOn() const = 0;
  virtual LiveBackupFacts Facts() const = 0;
  virtual std::unique_ptr<ILiveBackupWriter> MakeLiveBackupWriter(const std::string& baseName) = 0;
  virtual void StartLiveBackup(std::unique_ptr<ILiveBackupWriter> writer) = 0;
  virtual void StopLiveBackup() = 0;
};

// The split and channel buttons' commands, as the display window's mouse
// and its layout popup and local playback give them (the live view,
// liveview.h).
class ISplitCommands {
 public:
  virtual ~ISplitCommands() = default;
  // The split button of layout `code`.
  virtual void SetSplitMode(int code) = 0;
  // A channel shown alone; fromDoubleClick keeps the double click's zoom.
  virtual void SelectChannel(int channel, bool fromDoubleClick) = 0;
  // A double click went back from one pane to layout `code`.
  virtual void ZoomRestored(int code) = 0;
  // Lights the channel's button and the one-pane split button.
  virtual void ShowSingleChannelButtons(int channel) = 0;
};

// What the display window and the live view ask of local playback: the
// panes it shows changing under a player, the sound marks, and the
// player's commands from the live view's buttons (mainlocalplay.h). Each
// does nothing while no player runs.
class ILocalPlayPanes {
 public:
  virtual ~ILocalPlayPanes() = default;
  // After a command that may have changed the shown panes.
  virtual void LocalShownChanged() = 0;
  virtual bool GetAudioFacts(int channel, AudioMarkFacts* facts) const = 0;
  // A paused player shows its current frame again on the panes now shown.
  virtual void RefreshLocalPanes() = 0;
  // The player pauses, whatever it played (the controls take the looks of
  // the state it then tells).
  virtual void PauseLocalPlayer() = 0;
};

// The copy to removable media that the local search window's copy panel
// starts and the copy's progress strip stops (mainlocalplay.h).
class IUsbCopyWorker {
 public:
  virtual ~IUsbCopyWorker() = default;
  virtual CUsbBackupThread* UsbBackup() const = 0;
  // The worker the panel started (the owner stops and deletes it).
  virtual void SetUsbBackup(CUsbBackupThread* worker) = 0;
  virtual void StopUsbBackup() = 0;
};

// The playback sub-toolbar as local playback shows it, and the display's
// event list it steps through (mainremoteplay.h).
class IPlaybackSubBar {
 public:
  virtual ~IPlaybackSubBar() = default;
  // A new bar (local or remote mode) in place of any other.
  virtual void ShowSubBar(bool local) = 0;
  virtual void DestroySubBar() = 0;
  virtual CPlaybackSubBarDlg* SubBar() const = 0;
  virtual DisplayEventList& DisplayEvents() = 0;
};

// What the sub-toolbar's remote buttons ask of remote playback
// (mainremoteplay.h).
class IRemotePlayJumps {
 public:
  virtual ~IRemotePlayJumps() = default;
  // The Backup page of the remote search window over a range.
  virtual void OpenBackupRange(int32_t from, int32_t to) = 0;
  virtual void JumpRemoteEvent(bool next, uint32_t time, uint8_t kind) = 0;
  virtual const DisplayEventList& DisplayEvents() const = 0;
};

// The local search window, opened on its bookmark list (mainwindowcmds.h).
class ILocalSearchWindow {
 public:
  virtual ~ILocalSearchWindow() = default;
  // Nothing while one runs.
  virtual void OnBookmarkList() = 0;
};

}  // namespace vidarc
