/*
 * Declares the twelve page windows that MakeSystemPageWindow creates, one for each System slot.
 * Each derives from CSystemPageDlg for the recorder and the row strips, and from one page-kind
 * base that matches its overrides. ISetupPage pages take list, number and value choices,
 * CPickListPage pages take only list choices, and CNoPopupPage pages take none. Each page keeps
 * its model state, and any recorder copies it reads, as members.
 */
#pragma once
// The System menu's page windows, each thin over its model in this folder:
// it builds its controls where the model places them, hands the operator's
// actions to the model and redraws from the record.
//
// User-interface thread only.
#include <QTimer>
#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "setup/frame/pagekinds.h"
#include "setup/system/accountpage.h"
#include "setup/system/autodelete.h"
#include "setup/system/basicpage.h"
#include "setup/system/dstpage.h"
#include "setup/system/livechannel.h"
#include "setup/system/ntppage.h"
#include "setup/system/ptzpages.h"
#include "setup/system/sensorpages.h"
#include "setup/system/systemview.h"
#include "setup/system/timequery.h"

// Forward declarations are enough because these types appear here only as pointers.
class QLineEdit;

namespace vidarc {

class CSkinEdit;

class CBasicSetupDlg : public CSystemPageDlg, public ISetupPage {
  Q_OBJECT
 public:
  explicit CBasicSetupDlg(CRemoteSetupDlg* frame);
  void OnRowClick(BasicRow row);
  void OnYes();
  void OnNo();
  void OnInitialize();
  void OnListChosen(int row, int index) override;
  void OnNumberChosen(int row, int first, int second, int third) override;
  void OnValueChosen(int row, int value) override;

 private:
  void Refresh();
  BasicFlags m_flags;
  // The page's own copy of the system-information blocks; as a plain value, it changes only when
  // the page replaces it.
  SysEtcSnapshot m_info;
  // Pairs each basic row with the label that shows its value, so a refresh can rewrite every row's
  // label from the record.
  std::vector<std::pair<BasicRow, CSkinLabel*>> m_values;
  CSkinTextButton* m_pYes = nullptr;
  CSkinTextButton* m_pNo = nullptr;
  CSkinTextButton* m_pInitialize = nullptr;
};

class CAutoDeleteDlg : public CSystemPageDlg, public CNoPopupPage {
  Q_OBJECT
 public:
  explicit CAutoDeleteDlg(CRemoteSetupDlg* frame);

 protected:
  void OnSliderMove(int id, int position) override;

 private:
  // These have no default initialiser, unlike the button pointers of other pages, so the
  // constructor must set both before any slider move arrives.
  CSkinSlider* m_pSlider;
  CSkinLabel* m_pValue;
};

class CSmartSetupDlg : public CSystemPageDlg, public CNoPopupPage {
  Q_OBJECT
 public:
  explicit CSmartSetupDlg(CRemoteSetupDlg* frame);
  // index selects one of the two On/Off button pairs below, 0 or 1.
  void SetOnOff(int index, bool on);

 protected:
  void OnSliderMove(int id, int position) override;

 private:
  void Refresh();
  CSkinSlider* m_pSlider;
  CSkinLabel* m_pValue;
  std::array<CSkinTextButton*, 2> m_pOn{}, m_pOff{};
};

class CAccountSetupDlg : public CSystemPageDlg, public CPickListPage {
  Q_OBJECT
 public:
  // fromLiveChannel and user come from TakeHandedUser in systempages.cpp: the handed flag and the
  // user handed over.
  CAccountSetupDlg(CRemoteSetupDlg* frame, bool fromLiveChannel, int user);
  ~CAccountSetupDlg() override;
  const AccountPageState& State() const { return m_state; }
  void OnLabel(int type);
  void OnTab(int tab);
  void OnAdd();
  void OnChangeArchivePassword();
  void OnRightClicked(int right);
  void OnLiveChannel();
  void OnListChosen(int row, int index) override;

 private:
  void ShowUser();
  void ShowTab();
  void CloseEdits();
  void OpenEdits(const std::string& id);
  void UpdateAddButton();
  void UpdateChangeButton();
  CSkinEdit* m_pEdit[5] = {};  // 530 ID, 531 password, 532 confirmation, 533-534 archive
  AccountPageState m_state;
  std::vector<std::string> m_denied;
  std::vector<RightBox> m_boxes;
};

class CLiveChannelAuthDlg : public CSystemPageDlg, public CNoPopupPage {
  Q_OBJECT
 public:
  // user comes from TakeHandedUser with toLiveChannel true; the handed flag is not passed in.
  CLiveChannelAuthDlg(CRemoteSetupDlg* frame, int user);
  void SetOnOff(int row, bool on);
  void OnAllCheck();
  void OnReturnAll();
  void OnPrev();

 private:
  void Refresh();
  LiveChannelState m_state;
};

// The only page here that also derives from ISetupCommitPage, which gives it the CommitEdits step.
class CDstSetupDlg : public CSystemPageDlg, public ISetupPage, public ISetupCommitPage {
  Q_OBJECT
 public:
  explicit CDstSetupDlg(CRemoteSetupDlg* frame);
  ~CDstSetupDlg() override;
  // Read-only accessors, so callers can inspect the page's rule and clock but not change them.
  const DstPageState& State() const { return m_state; }
  const RecorderClock& Clock() const { return m_clock; }
  void OnLabel(int k);
  void OnForm(bool byWeek);
  void OnListChosen(int row, int index) override;
  void OnNumberChosen(int row, int first, int second, int third) override;
  void OnValueChosen(int row, int value) override;
  // The commit step before the page goes: asks the operator when the rule's
  // end is near by the recorder's clock.
  void CommitEdits() override;
  // Runs the confirmation box; tests stand in their own answer.
  using ConfirmRunner = bool (*)(QWidget* parent);
  static void SetConfirmRunner(ConfirmRunner runner);
  static bool RunConfirmBox(QWidget* parent);

 protected:
  LRESULT OnPageMessage(UINT msg, WPARAM w, LPARAM l) override;

 private:
  void Relayout();
  int Year() const;
  DstPageState m_state;
  RecorderClock m_clock;
  bool m_bCommitted = false;
};

// Where the city clock's query threads leave their answers (ntpview.cpp).
struct TimeQueryMailbox;

class CNtpSetupDlg : public CSystemPageDlg, public CPickListPage {
  Q_OBJECT
 public:
  explicit CNtpSetupDlg(CRemoteSetupDlg* frame);
  ~CNtpSetupDlg() override;
  const NtpPageState& State() const { return m_state; }
  const CityClock& Clock() const { return m_clock; }
  // The last query's answer taken (for the page's users and tests).
  bool QueryRunning() const { return m_awaiting; }
  void OnTab(int tab);
  void OnLabel(int id);
  void OnServerName(const QString& text);
  void OnAddressField();
  void OnListChosen(int row, int index) override;

 protected:
  LRESULT OnPageMessage(UINT msg, WPARAM w, LPARAM l) override;
  void PaintOver(QPainter& p) override;

 private:
  void Relayout();
  void StartClock();
  void TakeQueryAnswers();
  void ShowClock();
  NtpPageState m_state;
  DstInfoTable m_presets;
  CityClock m_clock;
  TimeQueryTickets m_tickets;
  // The flag that QueryRunning returns.
  bool m_awaiting = false;
  // Shared ownership lets the mailbox outlive the page while any other holder, such as a query
  // thread, keeps a copy.
  std::shared_ptr<TimeQueryMailbox> m_mailbox;
  // Four edit fields, one for each address octet.
  std::array<QLineEdit*, 4> m_octets{};
  QWidget* m_pAddress = nullptr;
  QLineEdit* m_pName = nullptr;
  bool m_bFilling = false;
};

class CPtzSetupDlg : public CSystemPageDlg, public CPickListPage {
  Q_OBJECT
 public:
  explicit CPtzSetupDlg(CRemoteSetupDlg* frame);
  // Returns a non-const reference, so callers may change the page's state directly.
  PtzSetupState& State() { return m_state; }
  void OnTab(PtzTab tab);
  void OnValue(int row);
  void OnAllCheck();
  void OnReturnAll();
  void OnListChosen(int row, int index) override;

 protected:
  void OnSliderMove(int id, int position) override;

 private:
  void Refresh();
  PtzSetupState m_state;
  SysEtcSnapshot m_info;
};

class CPtzSpeedDlg : public CSystemPageDlg, public CNoPopupPage {
  Q_OBJECT
 public:
  explicit CPtzSpeedDlg(CRemoteSetupDlg* frame);
  PtzSpeedState& State() { return m_state; }
  void OnTab(int tab);
  void OnAllCheck();
  void OnReturnAll();

 protected:
  void OnSliderMove(int id, int position) override;

 private:
  void Refresh();
  PtzSpeedState m_state;
};

class CPtzControllerDlg : public CSystemPageDlg, public CPickListPage {
  Q_OBJECT
 public:
  explicit CPtzControllerDlg(CRemoteSetupDlg* frame);
  void OnTab(PtzTab tab);
  void OnValue();
  void OnListChosen(int row, int index) override;

 protected:
  void OnSliderMove(int id, int position) override;

 private:
  void Refresh();
  PtzControllerState m_state;
  SysEtcSnapshot m_info;
};

// Among the sensor pages, only this one takes list choices alone; CSensorEtcDlg also takes number
// and value choices.
class CSensorSetupDlg : public CSystemPageDlg, public CPickListPage {
  Q_OBJECT
 public:
  explicit CSensorSetupDlg(CRemoteSetupDlg* frame);
  // Returns the tick rows by non-const reference; this is the state type the sensor model
  // functions take as ticks.
  SensorPageState& Ticks() { return m_ticks; }
  void SetSensorType(int row, int value);
  void OnValue(int k);
  void OnAllCheck();
  void OnReturnAll();
  void OnEtc();
  void OnListChosen(int row, int index) override;

 private:
  void Refresh();
  SensorPageState m_ticks;
  bool m_bList;
};

class CSensorEtcDlg : public CSystemPageDlg, public ISetupPage {
  Q_OBJECT
 public:
  explicit CSensorEtcDlg(CRemoteSetupDlg* frame);
  void OnTab(SensorEtcTab tab);
  void OnRow1Click();
  void OnRow2Click();
  void OnPrev();
  void OnListChosen(int row, int index) override;
  void OnNumberChosen(int row, int first, int second, int third) override;
  void OnValueChosen(int row, int value) override;

 private:
  void Refresh();
  // Its saved alarm time and key input are what the model puts back, so replacing this state while
  // the page is open would change what gets restored.
  SensorEtcState m_state;
};

}  // namespace vidarc
