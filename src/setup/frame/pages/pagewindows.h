#pragma once
// The page windows of the Display and Event menus that are not a plain
// column of rows: camera colour, camera names, sequence and its ETC
// sub-page, camera status, mail settings, mail times, the three event-action
// pages and attached images. Each is a thin view over its page model
// (camerapages.h, sequencepage.h, mailpages.h, eventactionpages.h): it
// writes the record only through the model, and only on the operator's
// action; opening a page writes nothing.
//
// Rows at or above the page's row count (the recorder's channel count) are
// not built.
//
// User-interface thread only.
#include <array>
#include <string>

#include "setup/frame/pagekinds.h"
#include "setup/frame/pages/camerapages.h"
#include "setup/frame/pages/eventactionpages.h"
#include "setup/frame/pages/mailpages.h"
#include "setup/frame/pages/pagewindow.h"
#include "setup/frame/pages/sequencepage.h"

namespace vidarc {

// ---- Display menu ---------------------------------------------------------------

class CCameraColorDlg final : public CSetupPageWnd, public CNoPopupPage {
  Q_OBJECT
 public:
  explicit CCameraColorDlg(CRemoteSetupDlg* frame);
  const ColorPageState& State() const { return m_state; }
  void OnTab(int tab);
  void OnTick(int row);
  void OnAllCheck();
  void OnReturnAll();
  void OnReset();

 protected:
  void OnSliderMove(int id, int position) override;

 private:
  void Refresh();
  ColorPageState m_state;
};

class CCameraNameDlg final : public CSetupPageWnd, public CNoPopupPage {
  Q_OBJECT
 public:
  explicit CCameraNameDlg(CRemoteSetupDlg* frame);
  // Edit 530 + row was edited by the operator.
  void OnNameEdited(int row);

 private:
  PageContext m_context;
};

class CSequenceDlg final : public CSetupPageWnd, public CNoPopupPage {
  Q_OBJECT
 public:
  explicit CSequenceDlg(CRemoteSetupDlg* frame);
  const SequencePageState& State() const { return m_state; }
  void OnModeTab();
  void OnDurationTab();
  void OnEventTab();
  // Mode button 590 + k (k 7-13, the Off buttons, do nothing).
  void SetSequenceMode(int k);
  void OnTick(int row);
  void SetOnOff(int row, bool on);
  void OnAllCheck();
  void OnReturnAll();

 protected:
  void OnSliderMove(int id, int position) override;

 private:
  void HideRows();
  void ShowTabLooks();
  void ShowModes();
  void ShowDurations();
  void ShowEvents();
  void SyncTicks();
  PageContext m_context;
  SequencePageState m_state;
};

class CDisplayEtcDlg final : public CSetupPageWnd, public CPickListPage {
  Q_OBJECT
 public:
  explicit CDisplayEtcDlg(CRemoteSetupDlg* frame);
  void OnValueClick(int row);
  void OnListChosen(int row, int index) override;

 private:
  void Refresh();
};

class CCameraStatusDlg final : public CSetupPageWnd, public CPickListPage {
  Q_OBJECT
 public:
  explicit CCameraStatusDlg(CRemoteSetupDlg* frame);
  void OnStateClick(int row);
  void OnListChosen(int row, int index) override;

 private:
  // The skinned OK/Cancel question before a camera's rates and audio are
  // cleared; true for OK.
  bool AskClear();
  void Refresh();
  CameraStatusState m_state;
};

// ---- Event menu -----------------------------------------------------------------

class CMailSetupDlg final : public CSetupPageWnd, public CPickListPage {
  Q_OBJECT
 public:
  explicit CMailSetupDlg(CRemoteSetupDlg* frame);
  void OnTextEdited(int i);
  void OnOptionClick();
  void OnChange();
  // Sends the mail block as it stands (unsaved edits included) through the
  // session's sender, only while logged in; nothing waits for the answer.
  void SendTestMail();
  void OnListChosen(int row, int index) override;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void ShowOption();
};

class CMailChangeDlg final : public CSetupPageWnd, public ISetupPage {
  Q_OBJECT
 public:
  // Laid out for the mail option byte as it stands when the page is made.
  explicit CMailChangeDlg(CRemoteSetupDlg* frame);
  int Mode() const { return m_nMode; }
  void OnValueClick(int id);
  void OnPrev();
  void OnListChosen(int row, int index) override;
  void OnNumberChosen(int row, int hour, int minute, int second) override;
  void OnValueChosen(int, int) override {}

 protected:
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  void Refresh();
  int m_nMode;
  MailTimesLayout m_layout;
};

class CEventActionDlg final : public CSetupPageWnd, public CPickListPage {
  Q_OBJECT
 public:
  // `page` 1-3: the first, second or third event type.
  CEventActionDlg(CRemoteSetupDlg* frame, int page);
  int Page() const { return m_nPage; }
  const std::vector<EventLinePlace>& Lines() const { return m_lines; }
  void SetOnOff(EventLine line, bool on);
  void OnDurationClick();
  void OnOptionClick();
  void OnAttachImage();
  void OnListChosen(int row, int index) override;

 private:
  void Refresh();
  int m_nPage;
  std::vector<EventLinePlace> m_lines;
};

class CAttachImageDlg final : public CSetupPageWnd, public CNoPopupPage {
  Q_OBJECT
 public:
  explicit CAttachImageDlg(CRemoteSetupDlg* frame);
  void SetOnOff(int row, bool on);
  void OnTick(int row);
  void OnAllCheck();
  void OnReturnAll();
  void OnPrev();

 private:
  void Refresh();
  AttachImageState m_state;
};

}  // namespace vidarc
