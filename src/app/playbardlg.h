#pragma once
// The playback sub-toolbar: a small modeless bar over the lower edge of the
// display area while recordings play. In remote mode it marks an A-B range
// for the Backup page of the remote search window and, in a playback from
// the event list, jumps to the previous or next event; in local mode it
// plays slowly, adds bookmarks and opens their list. The rules (sizes,
// places, painting, snapping, the bookmark file) are playbar.h's; this only
// gathers the facts and acts.
//
// User-interface thread only.
#include <QPixmap>
#include <array>
#include <cstdint>
#include <string>

#include "search/playbar.h"
#include "ui/skindialog.h"

class QLineEdit;

namespace vidarc {

class CSkinButton;

// What the bar needs of the main window.
class IPlayBarOwner {
 public:
  virtual ~IPlayBarOwner() = default;
  // The time being played (recorder seconds), 0 or less when there is none.
  virtual int32_t PlayBarTime() const = 0;
  // The display area in screen coordinates.
  virtual QRect PlayBarArea() const = 0;
  // The main window's client origin in screen coordinates.
  virtual QPoint PlayBarOrigin() const = 0;
  virtual QPixmap PlayBarBitmap(int id) const = 0;
  // Sub 03's second press: the remote search window on its Backup page.
  virtual void OpenBackupRange(int32_t from, int32_t to) = 0;
  // The display's event list as it stands (set by an event list's Play):
  // whether the playback came from an event list, and its kind. Read at
  // every use, never copied.
  virtual const DisplayEventList& PlayBarEvents() const = 0;
  // Sub 06 / Sub 07 in remote mode: pause, then the recorder's previous or
  // next event of kind byte `kind` from `time`.
  virtual void JumpRemoteEvent(bool next, uint32_t time, uint8_t kind) = 0;
  // Local mode: slow playback (10 backward, 11 forward), the bookmark list,
  // the previous or next recording of the list.
  virtual void LocalPlayControl(int code) = 0;
  virtual void OpenBookmarkList() = 0;
  virtual void JumpLocalRecording(bool next) = 0;
  // The recording playing now, for a new bookmark (empty: none).
  virtual std::string PlayingRecordingPath() const = 0;
  // The Log folder of the data folder.
  virtual std::string LogFolder() const = 0;
  virtual void PlayBarStatus(int kind, int code) = 0;
};

class CPlaybackSubBarDlg : public CSkinDialog {
  Q_OBJECT

 public:
  // local: local mode. Whether the playback came from an event list is the
  // display's event list's flag when the bar is made (it keeps its layout
  // for its life).
  CPlaybackSubBarDlg(IPlayBarOwner& owner, uint8_t alpha, bool local, QWidget* parent = nullptr);
  ~CPlaybackSubBarDlg() override;

  bool IsLocal() const { return m_facts.local; }
  bool IsListPlay() const { return m_facts.listPlay; }
  bool IsNaming() const { return m_facts.naming; }
  bool IsMarkSet() const { return m_bMarkSet; }
  int Slot() const { return m_nSlot; }
  CSkinButton* Button(int id) const;
  QLineEdit* NameEdit() const { return m_pEdit; }
  // The presses (tests call them as the buttons do).
  void OnButton(int id);
  // Where the bar goes when dropped at (x, y) (screen).
  QPoint SnapTo(int x, int y) const;

 protected:
  void OnEraseBkgnd(QPainter& dc) override;
  void keyPressEvent(QKeyEvent* e) override;
  void moveEvent(QMoveEvent* e) override;

 private:
  void Layout();
  void OnMark();
  void OnBookmark();
  void EndNaming();

  IPlayBarOwner& m_owner;
  BarFacts m_facts;
  std::array<CSkinButton*, 7> m_buttons{};
  QLineEdit* m_pEdit = nullptr;
  QPixmap m_left, m_middle, m_right, m_groove;
  int m_nSlot = -1;
  BookmarkRecord m_record;
  bool m_bMarkSet = false;
  int32_t m_nMarkFrom = 0, m_nMarkTo = 0;
  bool m_bSnapping = false;
};

}  // namespace vidarc
