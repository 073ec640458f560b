#pragma once
// The remote search window services the shell and the connection rely on.
// Until the remote search subsystem is built these are inert stand-ins with
// the same names and members: the window closes at once, the sub-toolbar and
// the download strip show nothing.
#include <cstdint>
#include <vector>

#include "platform/messages.h"
#include "search/playstate.h"

namespace vidarc {

class CMainDlg;
struct MonthRecord;
struct DayRecord;

constexpr size_t kRemoteReplyBufferSize = 2400000;

// A recording named by a bookmark of the playback sub-toolbar.
struct RecordingEntry {
  char baseName[260];
  uint32_t reserved;
  int32_t playFrom;  // local time value to play from
  int32_t value2;
};

class CRemoteSearchDlg {
 public:
  CRemoteSearchDlg(CMainDlg* owner, int socket, uint8_t alpha) : m_pOwner(owner), m_nSocket(socket), m_byAlpha(alpha) {}
  virtual ~CRemoteSearchDlg() = default;
  virtual int DoModal() { return 2; }
  // The window's handle for posted replies; none while it is a stand-in.
  virtual HWND GetSafeHwnd() const { return kNoWindow; }

  CMainDlg* m_pOwner;
  int m_nSocket;
  uint8_t m_byAlpha;
  uint8_t m_byBackup = 0;     // 1: open on the Backup strip
  int32_t m_nFromTime = 0;    // range to back up, local time values
  int32_t m_nToTime = 0;
  // Filled by the connection's receive thread.
  std::vector<uint8_t> m_ReplyBuf;  // up to kRemoteReplyBufferSize bytes
  size_t m_nReplyLength = 0;
  MonthRecord* m_pMonth = nullptr;
  int m_nMonthCount = 0;
  DayRecord* m_pDay = nullptr;
  int m_nDayCount = 0;
  uint8_t m_byBusy = 0;
  HWND m_hPrompt = kNoWindow;  // its modal prompt, closed with WM_CLOSE
};

// The playback sub-toolbar (modeless).
class CPlaybackSubBarDlg {
 public:
  CPlaybackSubBarDlg(CMainDlg* owner, uint8_t alpha) : m_pOwner(owner), m_byAlpha(alpha) {}
  virtual ~CPlaybackSubBarDlg() = default;
  virtual bool Create() { return true; }
  virtual void DestroyWindow() {}
  CMainDlg* m_pOwner;
  uint8_t m_byAlpha;
  uint8_t m_byMode = 0;  // 1 local playback, 0 remote playback
};

// The download progress strip (modeless).
class CTransferProgressDlg {
 public:
  explicit CTransferProgressDlg(CMainDlg* parent) : m_pParent(parent) {}
  virtual ~CTransferProgressDlg() = default;
  virtual bool Create() { return true; }
  virtual void Show() {}
  virtual void DestroyWindow() {}
  void SetRange(uint32_t lo, uint32_t hi) { m_nLow = lo; m_nHigh = hi; }
  void SetPos(uint32_t pos) { m_nPos = pos; }
  CMainDlg* m_pParent;
  uint32_t m_nLow = 0, m_nHigh = 0, m_nPos = 0;
};

// The backup panels that take the download size of TRANS_ON_ACK.
class CBackupSizePanel {
 public:
  virtual ~CBackupSizePanel() = default;
  virtual void OnBackupSizeInfo(int sizeKB) { m_nSizeKB = sizeKB; }
  int m_nSizeKB = 0;
};
class CBackupDateTimeDlg : public CBackupSizePanel {};
class CBackupEventDlg : public CBackupSizePanel {};
class CBackupTimeLineDlg : public CBackupSizePanel {};

}  // namespace vidarc
