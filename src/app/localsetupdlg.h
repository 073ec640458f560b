#pragma once
// The local setup dialog: a skinned frame with a menu page of five buttons
// beside one content page at a time (Global, Opacity, Audio buffer, Camera
// Name, Deinterlace), and the pick list that the Global page opens for its
// choices. The pages edit the working copy of the local settings in place;
// the frame only tells how it ended: IDOK from OK, IDCANCEL from Cancel and
// Close. Return, Escape and Alt+F4 end nothing.
//
// User-interface thread only. The frame owns its pages and the pick list
// (child windows); each slot below is empty while its window is not open.
#include <QPointer>
#include <QString>
#include <optional>

#include "app/localpageframe.h"
#include "app/localsettings.h"
#include "app/localsetupmodel.h"
#include "platform/messages.h"
#include "ui/skinbutton.h"
#include "ui/skindialog.h"
#include "ui/skinlabel.h"

namespace vidarc {

class CLocalGlobalDlg;
class CLocalOpacityDlg;
class CLocalAudioBufferDlg;
class CLocalCameraNameDlg;
class CLocalDeinterlaceDlg;
class CLocalSetupMenuDlg;
class CLocalSetupPickListDlg;

// Control ids of the frame and the menu.
constexpr int IDC_LSETUP_SET = 430;
constexpr int IDC_LSETUP_CLOSE = 435;
constexpr int IDC_LSETUP_MENU_GLOBAL = 450;
constexpr int IDC_LSETUP_MENU_OPACITY = 451;
constexpr int IDC_LSETUP_MENU_AUDIO = 452;
constexpr int IDC_LSETUP_MENU_CAMERA = 453;
constexpr int IDC_LSETUP_MENU_DEINTERLACE = 454;
constexpr int IDC_PICKLIST_FIRST = 790;  // its labels 790-820

class CLocalSetupDlg : public CSkinDialog, public ILocalPageFrame {
  Q_OBJECT
 public:
  CLocalSetupDlg(QWidget* parent, ILocalSetupHost* host, LocalSettings* copy, uint8_t byAlpha);
  ~CLocalSetupDlg() override;

  // Runs the frame: IDOK or IDCANCEL.
  int DoModal();
  // The frame's start (DoModal runs it; tests call it to work without a loop).
  void OnInitDialog();

  void ShowMenu();
  void ShowGlobalPage();
  void ShowOpacityPage();
  void ShowAudioBufferPage();
  void ShowCameraNamePage();
  void ShowDeinterlacePage();
  // Destroys every open content page and the pick list but `keep`.
  void ClosePagesExcept(QWidget* keep);

  // Closes any open pick list and opens a new one for `page`'s row.
  void OpenPickList(QWidget* page, int row, const LocalPickListRequest& req, bool grid) override;
  void ClosePickList() override;
  // A choice from the pick list; only the open Global page takes one.
  void RoutePopupList(QWidget* page, int row, int index);

  QWidget* FrameWidget() override { return this; }
  ILocalSetupHost* Host() const override { return m_pHost; }
  LocalSettings* Copy() const override { return m_pCopy; }
  bool ClosePagesIfOpen(const QWidget* page) override;

  CSkinButton m_btnSet;
  CSkinTextButton m_btnOK;
  CSkinTextButton m_btnCancel;
  CSkinButton m_btnClose;

  QPointer<CLocalSetupMenuDlg> m_pMenu;
  QPointer<CLocalGlobalDlg> m_pGlobal;
  QPointer<CLocalOpacityDlg> m_pOpacity;
  QPointer<CLocalAudioBufferDlg> m_pAudioBuffer;
  QPointer<CLocalDeinterlaceDlg> m_pDeinterlace;
  QPointer<CLocalCameraNameDlg> m_pCameraName;
  QPointer<CLocalSetupPickListDlg> m_pPickList;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  // A hit on the frame's own background (not on a page or button) closes
  // the pick list.
  void OnFrameHit(const QPoint& pos);

  ILocalSetupHost* m_pHost;
  LocalSettings* m_pCopy;
  uint8_t m_byAlpha;
  bool m_bStarted = false;
};

// The menu page: five buttons, the pressed one lit.
class CLocalSetupMenuDlg : public QWidget {
  Q_OBJECT
 public:
  explicit CLocalSetupMenuDlg(CLocalSetupDlg* frame);
  CSkinTextButton* Button(int i) { return m_pButtons[size_t(i)]; }
  void OnMenuButton(int i);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  CLocalSetupDlg* m_pFrame;
  QPixmap m_bmpBack;
  std::array<CSkinTextButton*, 5> m_pButtons{};
};

// The pick list: a popup hanging from the clicked point with one label per
// choice; a click on a label hands the choice to the frame and closes it.
class CLocalSetupPickListDlg : public QWidget {
  Q_OBJECT
 public:
  CLocalSetupPickListDlg(CLocalSetupDlg* frame, QWidget* page, int row, const LocalPickListRequest& req, bool grid);
  CSkinLabel* Label(int i) { return m_pLabels[size_t(i)]; }
  const PickListPlan& Plan() const { return m_plan; }
  void OnLabelClicked(int i);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  CLocalSetupDlg* m_pFrame;
  QPointer<QWidget> m_pPage;
  int m_nRow;
  PickListPlan m_plan;
  std::array<QPixmap, kFramePieces> m_bmpFrame;
  std::array<QPixmap, 3> m_bmpRow;
  std::array<CSkinLabel*, kPickListLabels> m_pLabels{};
};

}  // namespace vidarc
