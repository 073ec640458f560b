#pragma once
// The setup frame's menus, popups and generic page view. Each is a child or
// popup of the frame (remotesetup.h), kept in one slot of it and destroyed
// by it; none outlives the frame.
//
// User-interface thread only.
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "platform/messages.h"
#include "setup/frame/pagekinds.h"
#include "setup/frame/remotesetup.h"
#include "setup/frame/rowpage.h"
#include "setup/frame/setuppopups.h"

namespace vidarc {

class CSkinLabel;
class CSkinSlider;
class CSkinCheckBox;
class CSkinTextButton;
class CNameEdit;

// One menu: a column of buttons, each opening its page through the frame's
// opener and lighting itself. It opens its first page when it is built.
class CSetupMenuDlg : public QWidget {
  Q_OBJECT
 public:
  CSetupMenuDlg(CRemoteSetupDlg* frame, SetupMenu menu);
  SetupMenu Kind() const { return m_menu; }
  // The button with control id `id`, or null.
  CSkinTextButton* Button(int id) const;
  void OnMenuButton(int id);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  CRemoteSetupDlg* m_pFrame;
  SetupMenu m_menu;
  QPixmap m_bmpBack;
  std::vector<MenuButtonDef> m_defs;
  std::vector<CSkinTextButton*> m_buttons;
};

// What the three popups share: a frameless popup of the frame, drawn as a
// nine-piece frame with row bands, placed under the click and kept on the
// screen; Return and Escape close it like a click elsewhere.
class CSetupPopup : public QWidget {
  Q_OBJECT
 public:
  CSetupPopup(CRemoteSetupDlg* frame, QWidget* page, int row);
  QWidget* OwnerPage() const { return m_pOwner.data(); }
  int Row() const { return m_nRow; }

 protected:
  // Sizes and places the popup (width x height) under the click.
  void Place(const QRect& anchor, const QPoint& click, int width, int height);
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool event(QEvent* e) override;

  CRemoteSetupDlg* m_pFrame;
  QPointer<QWidget> m_pOwner;
  int m_nRow;
  std::vector<QRect> m_bands;  // one row band each: left cap, middle, right cap
  std::array<QPixmap, 9> m_bmpFrame;
  std::array<QPixmap, 3> m_bmpBand;
};

class CSetupPickListDlg : public CSetupPopup {
  Q_OBJECT
 public:
  CSetupPickListDlg(CRemoteSetupDlg* frame, QWidget* page, int row, const CRemoteSetupDlg::PickListRequest& req,
                    bool grid);
  const PickListLayout& Layout() const { return m_layout; }
  int FirstRow() const { return m_nFirstRow; }
  // Visible label `slot` clicked: its entry goes to the page, then the list closes.
  void OnLabelClicked(int slot);
  // Scrolls a list longer than its window by `rows`.
  void Scroll(int rows);
  CSkinLabel* Label(int slot) const { return m_labels[size_t(slot)]; }
  int VisibleLabels() const { return int(m_labels.size()); }

 protected:
  void wheelEvent(QWheelEvent* e) override;

 private:
  void Fill();
  PickListLayout m_layout;
  std::vector<std::string> m_texts;
  int m_nFirstRow = 0;
  std::vector<CSkinLabel*> m_labels;
};

class CSetupSliderDlg : public CSetupPopup {
  Q_OBJECT
 public:
  CSetupSliderDlg(CRemoteSetupDlg* frame, QWidget* page, int row, const CRemoteSetupDlg::ValuePopupRequest& req,
                  bool timeMode);
  ~CSetupSliderDlg() override;
  const SliderBoxModel& Model() const { return m_model; }
  CSkinSlider* Trackbar(int i) const { return m_trackbars[size_t(i)]; }
  CSkinLabel* ValueLabel(int i) const { return m_values[size_t(i)]; }
  void OnSliderMove(int i, int position);
  void OnMinus();
  void OnPlus();

 private:
  LRESULT OnMessage(UINT msg, WPARAM w, LPARAM l);
  void Show(int i);
  std::unique_ptr<CMsgPort> m_port;
  SliderBoxModel m_model;
  std::array<CSkinSlider*, 3> m_trackbars{};
  std::array<CSkinLabel*, 3> m_values{};
};

class CSetupNumberDlg : public CSetupPopup {
  Q_OBJECT
 public:
  CSetupNumberDlg(CRemoteSetupDlg* frame, QWidget* page, int row, const CRemoteSetupDlg::PickListRequest& req,
                  int minimum, int maximum);
  const NumberEntryModel& Model() const { return m_model; }
  CNameEdit* Edit() const { return m_pEdit; }
  void OnTextChanged(const QString& text);

 private:
  NumberEntryModel m_model;
  CNameEdit* m_pEdit = nullptr;
};

// The generic page: draws the rows a row page describes (check box, label,
// On/Off pair, value label or slider), All Check and Return All when the
// page has check boxes, hands the operator's actions to the model and
// redraws from the record.
class CSetupRowPageDlg : public QWidget, public ISetupPage {
  Q_OBJECT
 public:
  CSetupRowPageDlg(CRemoteSetupDlg* frame, std::unique_ptr<IRowPage> model);
  ~CSetupRowPageDlg() override;
  IRowPage& Model() { return *m_model; }
  const std::vector<RowLine>& Lines() const { return m_lines; }

  void OnOnOff(int line, bool on);
  void OnValueClicked(int line);
  void OnSliderMoved(int line, int position);
  void OnTick(int line, bool ticked);
  void OnAllCheck();
  void OnReturnAll();
  void OnListChosen(int row, int index) override;
  void OnNumberChosen(int row, int first, int second, int third) override;
  void OnValueChosen(int row, int value) override;

  // The controls of row `line` (null where the row has none).
  CSkinCheckBox* Check(int line) const { return m_rows[size_t(line)].check; }
  CSkinLabel* NameLabel(int line) const { return m_rows[size_t(line)].label; }
  CSkinTextButton* OnButton(int line) const { return m_rows[size_t(line)].on; }
  CSkinTextButton* OffButton(int line) const { return m_rows[size_t(line)].off; }
  CSkinLabel* ValueLabel(int line) const { return m_rows[size_t(line)].value; }
  CSkinSlider* Slider(int line) const { return m_rows[size_t(line)].slider; }
  CSkinTextButton* AllCheckButton() const { return m_pAllCheck; }
  CSkinTextButton* ReturnAllButton() const { return m_pReturnAll; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  struct RowControls {
    CSkinCheckBox* check = nullptr;
    CSkinLabel* label = nullptr;
    CSkinTextButton* on = nullptr;
    CSkinTextButton* off = nullptr;
    CSkinLabel* value = nullptr;
    CSkinSlider* slider = nullptr;
  };
  LRESULT OnMessage(UINT msg, WPARAM w, LPARAM l);
  // Whether the record holds row `line`'s element (a row without one is held).
  bool Held(int line) const;
  // Redraws every row from the record and the model's ticks.
  void Refresh();

  CRemoteSetupDlg* m_pFrame;
  std::unique_ptr<IRowPage> m_model;
  std::unique_ptr<CMsgPort> m_port;
  QPixmap m_bmpBack;
  std::vector<RowLine> m_lines;
  std::vector<RowControls> m_rows;
  CSkinTextButton* m_pAllCheck = nullptr;
  CSkinTextButton* m_pReturnAll = nullptr;
};

// The page of a slot whose page is not built yet: the page background only;
// it writes nothing.
class CSetupPlaceholderDlg : public QWidget, public CNoPopupPage {
  Q_OBJECT
 public:
  CSetupPlaceholderDlg(CRemoteSetupDlg* frame, SetupSlot slot);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  CRemoteSetupDlg* m_pFrame;
  QPixmap m_bmpBack;
};

}  // namespace vidarc
