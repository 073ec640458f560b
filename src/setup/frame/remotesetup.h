#pragma once
// The remote setup frame: the modal, skinned window in which the operator
// edits the recorder's configuration record. It shows four tab buttons
// (Display, Rec, System, Event), the menu of the current tab, at most one
// page and at most one of three popups (pick list, slider box, number
// entry), each kept in one slot of the frame's slot table (setupslots.h).
//
// The frame edits the ConfigRecord it is handed; only OK gives it back, for
// the caller to take (TakeEditedRecord) and send. Cancel, Close and WM_CLOSE
// (the connection asks the frame to close through its reply sink) end it
// without anything to send. Return, Escape and Alt+F4 end nothing. The
// record holds passwords: it is moved, never copied, and what the frame
// still holds is wiped when the frame goes. The record, the one to send and
// the replies' queue are the frame's exchange (CSetupExchange,
// setupexchange.h), which it owns.
//
// Popups deliver from an explicit finish step: closing a slider box or a
// number entry hands its value to the page that opened it while that page
// still lives; OK, a page opener and a tab switch close the popups first, so
// a value on an open popup is applied before the pages go.
//
// User-interface thread only. The connection reaches the frame only through
// its reply sink, which posts to the frame's message port.
#include <QPointer>
#include <QRect>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/recorderwindow.h"
#include "net/replysink.h"
#include "platform/messages.h"
#include "config/configrecord.h"
#include "setup/frame/channelstill.h"
#include "setup/frame/ownerbox.h"
#include "setup/frame/pagemodel.h"
#include "setup/frame/rowpage.h"
#include "setup/frame/setupexchange.h"
#include "setup/frame/setupfacts.h"
#include "setup/frame/setupmenus.h"
#include "config/setupslots.h"
#include "ui/skinbutton.h"
#include "ui/skindialog.h"

namespace vidarc {

class CSetupMenuDlg;

// Control ids of the frame.
constexpr int IDC_SETUP_TAB_FIRST = 430;  // Display, Rec, System, Event: 430-433
constexpr int IDC_SETUP_CLOSE = 435;
constexpr int kSetupFrameWidth = 618, kSetupFrameHeight = 546;
constexpr int kSetupPageX = 197, kSetupPageY = 83, kSetupPageWidth = 403, kSetupPageHeight = 417;

class CRemoteSetupDlg;

// Where the frame's pages come from. Each menu area gives one source: for a
// slot it owns it makes either a row page model (drawn by the frame's one
// generic row view) or a page window of its own, which the frame places,
// shows and destroys like any page and which implements ISetupPage. Both
// return null for a slot the source does not make. The frame asks its
// sources in the order they were added and shows a placeholder that writes
// nothing where none makes the slot.
using PageWindowFactory = QWidget* (*)(CRemoteSetupDlg* frame, SetupSlot slot);
struct SetupPageSource {
  RowPageFactory rows = nullptr;
  PageWindowFactory window = nullptr;
};
// The Display and Event menus' page windows (pages/pagewindow.h).
QWidget* MakeSetupPageWindow(CRemoteSetupDlg* frame, SetupSlot slot);

// What a page of the frame answers to the popups it opened. Pages that open
// no popup of a kind do nothing with its result.
class ISetupPage {
 public:
  virtual ~ISetupPage() = default;
  virtual void OnListChosen(int row, int index) = 0;
  virtual void OnNumberChosen(int row, int first, int second, int third) = 0;
  virtual void OnValueChosen(int row, int value) = 0;
};

// A page with a last step before OK stores the record or an opener destroys
// it implements this too: typed text it has not yet written (an edit whose
// value is stored when it loses the focus), or a question to the operator
// whose answer goes into the record. Cancel and a close from outside
// destroy pages without it.
class ISetupCommitPage {
 public:
  virtual ~ISetupCommitPage() = default;
  virtual void CommitEdits() = 0;
};

// What an opener hands to the page it opens (the copy dialog's kind and
// profile, the profile page 163 keeps); zero from the menus.
struct SetupPageArgs {
  int kind = 0;
  int profile = 0;
};

// A page that waits on an answer of the recorder (a test mail, the
// recorder's time) implements this too: the frame hands each reply that
// reaches it to the page shown, if that page takes replies.
class ISetupReplyPage {
 public:
  virtual ~ISetupReplyPage() = default;
  virtual void OnRecorderReply(const RecorderReply& reply) = 0;
};

class CRemoteSetupDlg : public CSkinDialog {
  Q_OBJECT
 public:
  // A pick list or number entry request: the texts (the number entry's
  // initial text is texts[0]), the clicked control's rectangle on the
  // screen, the press point inside it and the popup's width.
  struct PickListRequest {
    std::vector<std::string> texts;
    QRect anchor;
    QPoint click;
    int width = 0;
  };
  // A slider box request: rows 1-3; values are hour, minute and second in
  // time mode, or the value, minimum and maximum in single mode.
  struct ValuePopupRequest {
    int count = 1;
    std::array<int, 3> values{};
    QRect anchor;
    QPoint click;
    int width = 0;
  };

  // What the frame and its pages use of the main window: the connection's
  // facts, sender and reply sink (owner), the channels' stills the motion
  // grid shows, the box the pages refuse with, and the main window's handle
  // the System pages post to. Each may be null (kNoWindow): the frame then
  // works without a recorder, shows no still, runs no box, posts nowhere.
  struct Links {
    IRecorderWindowOwner* owner = nullptr;
    IChannelStills* stills = nullptr;
    IOwnerMessageBox* box = nullptr;
    HWND mainWindow = kNoWindow;
  };
  // `record` is the record as the recorder sent it; fields past its end
  // are neither shown as values nor written.
  CRemoteSetupDlg(const Links& links, ConfigRecord record, uint8_t alpha, QWidget* parent = nullptr);
  ~CRemoteSetupDlg() override;

  // Where the pages come from: the Display and Event menus' row pages
  // (MakeRowPage) and page windows (MakeSetupPageWindow) unless a test gives
  // its own row factory; the main window adds the other areas' sources.
  void SetPageFactory(RowPageFactory factory) { m_pageSources = {SetupPageSource{factory, nullptr}}; }
  void AddPageSource(const SetupPageSource& source) { m_pageSources.push_back(source); }

  // Runs the frame: IDOK after OK, IDCANCEL otherwise (tests stand in a
  // frame of their own).
  virtual int DoModal();
  // The frame's start (DoModal runs it; tests call it to work without a loop).
  void OnInitDialog();
  // The record edited, the one to send after OK and the replies' queue.
  CSetupExchange& Exchange() { return m_exchange; }
  // Once the frame has ended: the record OK gave back, handed over (empty
  // after Cancel); the frame keeps nothing of it.
  ConfigRecord TakeEditedRecord() { return m_exchange.TakeRecordToSend(); }

  // ---- Tabs, openers, OK ----
  void OnTab(SetupMenu menu);
  void OnDisplayTab() { OnTab(SetupMenu::kDisplay); }
  void OnRecTab() { OnTab(SetupMenu::kRec); }
  void OnSystemTab() { OnTab(SetupMenu::kSystem); }
  void OnEventTab() { OnTab(SetupMenu::kEvent); }
  // The opener of `slot`'s page: closes the popups (delivering), destroys
  // every other page, and shows the page (built afresh unless it is open).
  void ShowPage(SetupSlot slot) { ShowPage(slot, SetupPageArgs{}); }
  // The same with arguments for the page; a page already open is kept.
  void ShowPage(SetupSlot slot, const SetupPageArgs& args);
  // The arguments of the page being opened (read by the page sources).
  const SetupPageArgs& PageArgs() const { return m_pageArgs; }
  // Destroys every page and popup but `keep` (null: all), in slot order.
  void DestroyOtherPages(QWidget* keep);
  void OnOK();
  void OnCancel();

  // ---- Popups ----
  void OpenPickList(QWidget* page, int row, const PickListRequest& request, bool grid);
  void OpenSlider(QWidget* page, int row, const ValuePopupRequest& request, bool timeMode);
  void OpenNumberEntry(QWidget* page, int row, const PickListRequest& request, int minimum, int maximum);
  // Closes the open popups: the slider box and the number entry deliver
  // their values to their page first; the pick list delivers nothing.
  void ClosePopups();
  void RoutePopupList(QWidget* page, int row, int index);
  void RoutePopupSlider(QWidget* page, int row, int first, int second, int third);
  void RoutePopupNumber(QWidget* page, int row, int value);

  // ---- What pages read ----
  ConfigRecord* m_pRecord;
  uint8_t m_byVerMajor = 0;
  uint8_t m_byVerMinor = 0;
  int m_nTimeDelay = 0;
  int m_nModelClass = 0;
  int m_nLowRateStep = 5;
  uint8_t m_bCamCapFlags = 0;
  const SetupFacts& Facts() const { return m_facts; }
  PageContext Context() const;
  IRecorderWindowOwner* Owner() const { return m_links.owner; }
  const Links& Linked() const { return m_links; }

  // ---- Slots (null when the window does not exist) ----
  QWidget* Slot(SetupSlot slot) const { return m_slots[size_t(slot)].data(); }
  CSetupMenuDlg* Menu(SetupMenu menu) const;
  CSkinButton* Tab(SetupMenu menu) { return m_btnTabs[size_t(menu)]; }
  CSkinTextButton m_btnOK;
  CSkinTextButton m_btnCancel;
  CSkinButton m_btnClose;

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  // A hit on the frame's bare surface closes the popups.
  void OnFrameHit(const QPoint& pos);
  void DestroySlot(SetupSlot slot);
  // Ends the frame: pages and popups go without delivering, the record is
  // kept to be taken after IDOK and wiped otherwise, the dialog returns
  // `result`.
  void EndFrame(int result);

  const Links m_links;
  uint8_t m_byAlpha;
  SetupFacts m_facts;
  SetupPageArgs m_pageArgs;
  std::vector<SetupPageSource> m_pageSources{SetupPageSource{&MakeRowPage, &MakeSetupPageWindow}};
  bool m_bStarted = false;
  bool m_bEnded = false;

  std::array<CSkinButton*, 4> m_btnTabs{};
  std::array<QPointer<QWidget>, 4> m_menus;
  std::array<QPointer<QWidget>, kSetupSlotCount> m_slots;

  CSetupExchange m_exchange;
};

}  // namespace vidarc
