#pragma once
// The Rec menu's page windows: thin views over the widget-free models of this
// folder. Each is a page of the setup frame (remotesetup.h): a child of the
// frame placed by it, destroyed by its openers, answering the popups it
// opened through ISetupPage. None keeps a value of its own: every action
// goes to the model, which writes the frame's record, and the view redraws
// from what the model answers.
//
// User-interface thread only; every page belongs to one frame and never
// outlives it.
#include <QPixmap>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "platform/messages.h"
#include "setup/frame/pagekinds.h"
#include "setup/frame/remotesetup.h"
#include "setup/frame/pages/pagewindow.h"
#include "setup/record/copycam.h"
#include "setup/record/gridctrl.h"
#include "setup/record/gridpages.h"
#include "setup/frame/channelstill.h"
#include "setup/record/recgrid.h"
#include "setup/record/recmore.h"

class QTimerEvent;

namespace vidarc {

class CSkinCheckBox;
class CSkinLabel;
class CSkinSlider;
class CSkinTextButton;
class CDigitEdit;

// Control ids the record pages share.
constexpr int IDC_REC_ALL_CHECK = 480, IDC_REC_RETURN_ALL = 481, IDC_REC_EXTRA = 482, IDC_REC_COPY_CAM = 483;
constexpr int IDC_REC_TAB_FIRST = 470;
constexpr int IDC_REC_CHECK_FIRST = 490, IDC_REC_SLIDER_FIRST = 510, IDC_REC_NUMBER_FIRST = 530;
constexpr int IDC_REC_ON_FIRST = 550, IDC_REC_OFF_FIRST = 570;
constexpr int IDC_REC_LABEL_FIRST = 790, IDC_REC_VALUE_FIRST = 806;
constexpr int IDC_REC_RESOLUTION_FIRST[3] = {920, 940, 960};
constexpr int IDC_REC_GRID = 437;
constexpr int IDC_COPY_SOURCE_FIRST = 1040;

// ---- The six record grid pages (templates 163-168) ---------------------------

class CRecGridDlg : public CSetupPageWnd, public CNoPopupPage {
  Q_OBJECT
 public:
  // `copyKind` 0-5 picks the page; `profile` is what page 163 hands to the
  // copy dialog.
  CRecGridDlg(CRemoteSetupDlg* frame, int copyKind, int profile = 0);
  ~CRecGridDlg() override;

  RecGridModel& Model() { return m_model; }
  const GridShow& Shown() const { return m_show; }

  void OnTab(int tab);
  // The handler reads the position from the slider itself.
  void OnSliderMove(int id);
  void OnResolutionClick(int code, int row);
  void OnOnOff(int row, bool on);
  void OnTick(int row);
  void OnAllCheck();
  void OnReturnAll();
  void OnCopyCam();
  void OnExtra();

  CSkinTextButton* TabButton(int tab) const { return m_tabs[size_t(tab)]; }
  CSkinCheckBox* Check(int row) const { return m_rows[size_t(row)].check; }
  CSkinLabel* CameraLabel(int row) const { return m_rows[size_t(row)].label; }
  CSkinTextButton* ResolutionButton(int row, int code) const { return m_rows[size_t(row)].resolution[size_t(code)]; }
  CSkinSlider* Slider(int row) const { return m_rows[size_t(row)].slider; }
  CSkinLabel* ValueLabel(int row) const { return m_rows[size_t(row)].value; }
  CSkinTextButton* OnButton(int row) const { return m_rows[size_t(row)].on; }
  CSkinTextButton* OffButton(int row) const { return m_rows[size_t(row)].off; }
  CSkinSlider* DaysSlider() const { return m_pDays; }
  CSkinLabel* DaysValue() const { return m_pDaysValue; }
  CSkinTextButton* AllCheckButton() const { return m_pAllCheck; }
  CSkinTextButton* ReturnAllButton() const { return m_pReturnAll; }
  CSkinTextButton* CopyCamButton() const { return m_pCopyCam; }
  CSkinTextButton* ExtraButton() const { return m_pExtra; }

 protected:
  void PaintOver(QPainter& p) override;
  LRESULT OnPageMessage(UINT msg, WPARAM w, LPARAM l) override;

 private:
  struct RowControls {
    CSkinCheckBox* check = nullptr;
    CSkinLabel* label = nullptr;
    std::array<CSkinTextButton*, 3> resolution{};
    CSkinSlider* slider = nullptr;
    CSkinLabel* value = nullptr;
    CSkinTextButton* on = nullptr;
    CSkinTextButton* off = nullptr;
  };
  using CSetupPageWnd::OnSliderMove;
  void Apply(const GridUpdate& update);
  void ShowAll();

  RecGridModel m_model;
  GridShow m_show;
  QPixmap m_bmpDaysBack;
  std::array<CSkinTextButton*, 4> m_tabs{};
  std::array<RowControls, kMaxPageRows> m_rows{};
  CSkinSlider* m_pDays = nullptr;
  CSkinLabel* m_pDaysValue = nullptr;
  CSkinTextButton* m_pAllCheck = nullptr;
  CSkinTextButton* m_pReturnAll = nullptr;
  CSkinTextButton* m_pCopyCam = nullptr;
  CSkinTextButton* m_pExtra = nullptr;
};

// ---- The grid controls as the pages use them ---------------------------------

// The motion-area control of the motion region page: it paints the cells of
// the page's model and hands the mouse to the page, which writes the record
// through the model; the control itself writes nothing.
class CMotionRegionGrid : public CMotionAreaCtrl {
 public:
  explicit CMotionRegionGrid(QWidget* parent, std::function<void(const CellPress&)> onPress);
  // Takes the cells (and their states) the model shows.
  void ShowCells(const CellGridModel& grid);

 protected:
  std::vector<AreaCell*> ApplyMouse(const CellRect& band, bool moved, int x, int y) override;

 private:
  std::function<void(const CellPress&)> m_onPress;
};

class CScheduleGrid : public CScheduleGridCtrl {
 public:
  explicit CScheduleGrid(QWidget* parent, std::function<void(const CellPress&)> onPress);
  void ShowCells(const CellGridModel& grid);

 protected:
  std::vector<AreaCell*> ApplyMouse(const CellRect& band, bool moved, int x, int y) override;

 private:
  std::function<void(const CellPress&)> m_onPress;
};

// ---- Motion region page (template 170) ----------------------------------------


class CMotionRegionDlg : public CSetupPageWnd, public CNoPopupPage {
  Q_OBJECT
 public:
  explicit CMotionRegionDlg(CRemoteSetupDlg* frame);
  ~CMotionRegionDlg() override;

  MotionRegionModel& Model() { return m_model; }
  CMotionRegionGrid* Grid() const { return m_pGrid; }
  CSkinTextButton* CameraButton(int c) const { return m_cameras[size_t(c)]; }
  CSkinTextButton* AllCheckButton() const { return m_pAllCheck; }
  CSkinTextButton* ReturnAllButton() const { return m_pReturnAll; }
  CSkinTextButton* PrevButton() const { return m_pPrev; }
  bool TimerRunning() const { return m_nTimer != 0; }

  void SelectCamera(int camera);
  void OnAllCheck();
  void OnReturnAll();
  void OnPrev();

 protected:
  void timerEvent(QTimerEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void OnPress(const CellPress& press);
  void Redraw();

  MotionRegionModel m_model;
  CMotionRegionGrid* m_pGrid = nullptr;
  std::array<CSkinTextButton*, kMotionCameras> m_cameras{};
  CSkinTextButton* m_pAllCheck = nullptr;
  CSkinTextButton* m_pReturnAll = nullptr;
  CSkinTextButton* m_pPrev = nullptr;
  int m_nTimer = 0;
};

// ---- Weekly schedule page (template 171) --------------------------------------

class CRecScheduleDlg : public CSetupPageWnd, public CNoPopupPage {
  Q_OBJECT
 public:
  explicit CRecScheduleDlg(CRemoteSetupDlg* frame);

  RecScheduleModel& Model() { return m_model; }
  CScheduleGrid* Grid() const { return m_pGrid; }
  CSkinLabel* DayLabel(int d) const { return m_days[size_t(d)]; }
  CSkinTextButton* AllCheckButton() const { return m_pAllCheck; }
  CSkinTextButton* ReturnAllButton() const { return m_pReturnAll; }
  CSkinTextButton* PrevButton() const { return m_pPrev; }

  void OnAllCheck();
  void OnReturnAll();
  void OnPrev();

 protected:

 private:
  void OnPress(const CellPress& press);

  RecScheduleModel m_model;
  CScheduleGrid* m_pGrid = nullptr;
  std::array<CSkinLabel*, kScheduleDays> m_days{};
  CSkinTextButton* m_pAllCheck = nullptr;
  CSkinTextButton* m_pReturnAll = nullptr;
  CSkinTextButton* m_pPrev = nullptr;
};

// ---- Record More page (template 998) -------------------------------------------

class CRecMoreDlg : public CSetupPageWnd, public CPickListPage, public ISetupCommitPage {
  Q_OBJECT
 public:
  explicit CRecMoreDlg(CRemoteSetupDlg* frame);

  RecMoreModel& Model() { return m_model; }
  CSkinTextButton* CameraButton(int c) const { return m_cameras[size_t(c)]; }
  CSkinLabel* Label(int k) const { return m_labels[size_t(k)]; }
  CDigitEdit* Edit(int r) const { return m_edits[size_t(r)]; }
  CSkinTextButton* PrevButton() const { return m_pPrev; }

  void SelectCamera(int camera);
  void OpenRowList(int label);
  void OnEditFocusLost(int row);
  void OnPrev();

  void OnListChosen(int row, int index) override;
  void CommitEdits() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void ShowCamera();

  RecMoreModel m_model;
  std::array<CSkinTextButton*, kMaxPageRows> m_cameras{};
  std::array<CSkinLabel*, 2 * kMoreRows> m_labels{};
  std::array<CDigitEdit*, kMoreRows> m_edits{};
  CSkinTextButton* m_pPrev = nullptr;
  bool m_bShowing = false;  // edits being filled by the page, not typed
};

// ---- Copy camera settings (template 1056) --------------------------------------

// Shows the copy dialog's refusal in the skinned message box (OK alone).
// Tests stand in a function that records the lines instead of a modal box.
using CopyErrorBox = void (*)(QWidget* over, const std::vector<CopyErrorLine>& lines);
void SetCopyErrorBox(CopyErrorBox box);

class CCopyCamDlg : public CSetupPageWnd, public CNoPopupPage {
  Q_OBJECT
 public:
  CCopyCamDlg(CRemoteSetupDlg* frame, int kind, int profile);

  CopyCamModel& Model() { return m_model; }
  CSkinCheckBox* SourceRadio(int row) const { return m_sources[size_t(row)]; }
  CSkinCheckBox* TargetCheck(int row) const { return m_targets[size_t(row)]; }
  CSkinTextButton* SaveButton() const { return m_pSave; }
  CSkinTextButton* CancelButton() const { return m_pCancel; }

  void OnSave();
  void OnCancel();
  void ShowCopyError(int code);

 protected:

 private:
  void Reopen(const CopyOutcome& outcome);

  CopyCamModel m_model;
  std::array<CSkinCheckBox*, kMaxPageRows> m_sources{};
  std::array<CSkinCheckBox*, kMaxPageRows> m_targets{};
  CSkinTextButton* m_pSave = nullptr;
  CSkinTextButton* m_pCancel = nullptr;
};

}  // namespace vidarc
