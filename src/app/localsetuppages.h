#pragma once
// The content pages of the local setup dialog. Each is a child window of the
// frame at (197, 83), 403 x 417, writes into the working copy at once and
// keeps nothing of its own, so a page made again shows what was chosen
// before. WM_CLOSE destroys a page.
//
// Global: seven rows of a caption and a clickable value (pick list, or the
// folder browser for the data folder). Camera Name: sixteen edits.
// Opacity, Audio buffer and Deinterlace: rows of a tick box, a name and a
// value control; changing a ticked row gives every ticked row its value.
#include <QPixmap>
#include <QWidget>
#include <array>
#include <map>
#include <memory>
#include <vector>

#include "app/localpageframe.h"
#include "app/localsetupmodel.h"
#include "platform/messages.h"
#include "ui/skinbutton.h"
#include "ui/skincheck.h"
#include "ui/skinedit.h"
#include "ui/skinlabel.h"
#include "ui/skinslider.h"

namespace vidarc {

// The shape every page shares: a background picture stretched over the
// page, a message port for its controls' reports, and its place.
class CLocalSetupPage : public QWidget {
  Q_OBJECT
 public:
  CLocalSetupPage(ILocalPageFrame* frame, uint32_t background);
  ~CLocalSetupPage() override;
  HWND GetSafeHwnd() const;

 protected:
  virtual LRESULT OnMessage(UINT msg, WPARAM w, LPARAM l);
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  // Draws over the background before the controls (the Global page's bands).
  virtual void DrawExtras(QPainter&) {}

  ILocalPageFrame* m_pFrame;
  QPixmap m_bmpBack;

 private:
  std::unique_ptr<CMsgPort> m_port;
};

constexpr int IDC_GLOBAL_FIRST_LABEL = 790;  // labels 790-803

class CLocalGlobalDlg : public CLocalSetupPage {
  Q_OBJECT
 public:
  explicit CLocalGlobalDlg(ILocalPageFrame* frame);

  // A value label was clicked (by row code).
  void OnValueClicked(int code);
  // A choice from the pick list for a row.
  void OnListChosen(int code, int index);

  CSkinLabel* Caption(int code);
  CSkinLabel* Value(int code);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void DrawExtras(QPainter& p) override;

 private:
  void FillChoiceTables();
  void OnFolderClicked();
  QStringList Choices(int code) const;

  QPixmap m_bmpBand;
  std::array<QStringList, 5> m_tables;  // drawing mode, date, snapshot, clock, off/on
  std::map<int, CSkinLabel*> m_captions, m_values;  // by row code
};

class CLocalCameraNameDlg : public CLocalSetupPage {
  Q_OBJECT
 public:
  explicit CLocalCameraNameDlg(ILocalPageFrame* frame);
  void OnNameChange(int k);

  std::array<CColorEdit*, 16> m_pEdits{};
  std::array<CSkinLabel*, 16> m_pLabels{};
};

// How a tick-row page lays out and where its values live.
struct TickRowSpec {
  int rows;
  uint32_t background;
  std::vector<uint32_t> nameTexts;  // per row (0: text 5152 and the row's channel number)
  int nameWidth;
  bool sliders;        // else On and Off buttons
  int sliderX, numberX, rangeMin, rangeMax;
  int numberFirstId;   // number labels from this id
  bool raiseToTwo;     // positions 0 and 1 are stored as 2 (audio buffers)
};

class CLocalTickRowPage : public CLocalSetupPage {
  Q_OBJECT
 public:
  // values: the copy's bytes of this page, one per row.
  CLocalTickRowPage(ILocalPageFrame* frame, const TickRowSpec& spec, uint8_t* values);

  void OnAllCheck();
  void OnAllUncheck();
  // A slider moved (its row), or On or Off pressed.
  void OnSliderMove(int row);
  void OnRowOn(int row);
  void OnRowOff(int row);

  int Rows() const { return m_spec.rows; }
  CSkinCheckBox* Tick(int row) { return m_pTicks[size_t(row)]; }
  CSkinSlider* Slider(int row) { return m_pSliders.empty() ? nullptr : m_pSliders[size_t(row)]; }
  CSkinLabel* Number(int row) { return m_pNumbers.empty() ? nullptr : m_pNumbers[size_t(row)]; }
  CSkinLabel* Name(int row) { return m_pNames[size_t(row)]; }
  CSkinTextButton* OnButton(int row) { return m_pOn.empty() ? nullptr : m_pOn[size_t(row)]; }
  CSkinTextButton* OffButton(int row) { return m_pOff.empty() ? nullptr : m_pOff[size_t(row)]; }

  CSkinTextButton m_btnAll;
  CSkinTextButton m_btnNone;

 protected:
  LRESULT OnMessage(UINT msg, WPARAM w, LPARAM l) override;

 private:
  void SetRowValue(int row, int value);
  void ShowDeinterlace(int row, int value);
  std::vector<bool> Ticked() const;

  TickRowSpec m_spec;
  uint8_t* m_pValues;
  std::vector<CSkinCheckBox*> m_pTicks;
  std::vector<CSkinLabel*> m_pNames;
  std::vector<CSkinSlider*> m_pSliders;
  std::vector<CSkinLabel*> m_pNumbers;
  std::vector<CSkinTextButton*> m_pOn, m_pOff;
};

class CLocalOpacityDlg : public CLocalTickRowPage {
  Q_OBJECT
 public:
  explicit CLocalOpacityDlg(ILocalPageFrame* frame);
};

class CLocalAudioBufferDlg : public CLocalTickRowPage {
  Q_OBJECT
 public:
  explicit CLocalAudioBufferDlg(ILocalPageFrame* frame);
};

class CLocalDeinterlaceDlg : public CLocalTickRowPage {
  Q_OBJECT
 public:
  explicit CLocalDeinterlaceDlg(ILocalPageFrame* frame);
};

}  // namespace vidarc
