#pragma once
// The remote search window services the shell and the connection rely on.
// Until the remote search subsystem is built these are inert stand-ins with
// the same names and members: the window closes at once, the sub-toolbar and
// the download strip show nothing.
#include <cstdint>
#include <vector>

#include "net/recorderwindow.h"
#include "platform/messages.h"
#include "search/playstate.h"

class QWidget;

namespace vidarc {

struct MonthRecord;
struct DayRecord;


// A recording named by a bookmark of the playback sub-toolbar.
struct RecordingEntry {
  char baseName[260];
  uint32_t reserved;
  int32_t playFrom;  // local time value to play from
  int32_t value2;
};

// The remote search window. While it is open its reply queue is registered
// with the connection, which posts the search replies to it whole.
class CRemoteSearchDlg {
 public:
  CRemoteSearchDlg(IRecorderWindowOwner* owner, uint8_t alpha)
      : m_pOwner(owner), m_byAlpha(alpha), m_replies(kNoWindow),
        m_registration(owner, ReplyWindow::kRemoteSearch, &m_replies) {}
  virtual ~CRemoteSearchDlg() = default;
  virtual int DoModal() { return 2; }
  // The window's handle for posted replies; none while it is a stand-in.
  virtual HWND GetSafeHwnd() const { return kNoWindow; }

  IRecorderWindowOwner* m_pOwner;
  uint8_t m_byAlpha;
  uint8_t m_byBackup = 0;     // 1: open on the Backup strip
  int32_t m_nFromTime = 0;    // range to back up, local time values
  int32_t m_nToTime = 0;

 private:
  CReplyQueue m_replies;
  CReplyRegistration m_registration;
};

// The playback sub-toolbar (modeless).
class CPlaybackSubBarDlg {
 public:
  CPlaybackSubBarDlg(QWidget* parent, uint8_t alpha) : m_pParent(parent), m_byAlpha(alpha) {}
  virtual ~CPlaybackSubBarDlg() = default;
  virtual bool Create() { return true; }
  virtual void DestroyWindow() {}
  QWidget* m_pParent;
  uint8_t m_byAlpha;
  uint8_t m_byMode = 0;  // 1 local playback, 0 remote playback
};

// The download progress strip (modeless).
class CTransferProgressDlg {
 public:
  explicit CTransferProgressDlg(QWidget* parent) : m_pParent(parent) {}
  virtual ~CTransferProgressDlg() = default;
  virtual bool Create() { return true; }
  virtual void Show() {}
  virtual void DestroyWindow() {}
  void SetRange(uint32_t lo, uint32_t hi) { m_nLow = lo; m_nHigh = hi; }
  void SetPos(uint32_t pos) { m_nPos = pos; }
  QWidget* m_pParent;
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
