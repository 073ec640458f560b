#pragma once
// What the System menu's page windows share: a page of the setup frame
// (placed, shown and destroyed by it) over a model of setup/system, with
// the skinned controls every page builds the same way, the background with
// its row strips, the frame's popups opened from a value label, and the
// recorder behind the frame (systemrecorder.h).
//
// User-interface thread only. A page keeps no copy of the record: it reads
// and writes the frame's record through its model, and redraws from it.
#include <QPixmap>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/messages.h"
#include "setup/frame/remotesetup.h"
#include "setup/frame/pages/pagetext.h"
#include "setup/system/systempage.h"
#include "setup/system/systemrecorder.h"

namespace vidarc {

class CSkinLabel;
class CSkinSlider;
class CSkinCheckBox;
class CSkinTextButton;

// Text colours of the pages' buttons by look (normal, lit, hover, disabled).
struct ButtonColours {
  COLORREF c[4];
};
constexpr ButtonColours kTabColours{{0xFFFFFF, 0x0DB861, 0x0DB861, 0xB2AEAB}};
constexpr ButtonColours kBarColours{{0xFFFFFF, 0xF1EB62, 0xF1EB62, 0xBEB9B3}};
constexpr uint32_t kBarButtonBitmap = 2258;
constexpr int kPageCaptionColour = 0x785A5A;

class CSystemPageDlg : public QWidget, public ISetupPage {
  Q_OBJECT
 public:
  CSystemPageDlg(CRemoteSetupDlg* frame, int background);
  ~CSystemPageDlg() override;

  CRemoteSetupDlg* Frame() const { return m_pFrame; }
  ISystemRecorder& Recorder() const { return *m_recorder; }
  // The control with id `id` of this page (labels, buttons, boxes, sliders).
  QWidget* Control(int id) const;

 protected:
  ConfigRecord& Record() const { return *m_pFrame->m_pRecord; }
  QString Shown(const PageText& t) const;

  // A caption (plain, not clickable) and a value label (clickable, with the
  // hover colour and, when `marker`, the hover marker).
  CSkinLabel* Caption(int id, QRect place, const PageText& text = {});
  CSkinLabel* Value(int id, QRect place, bool marker = true, bool clickable = true);
  CSkinTextButton* TextButton(int id, uint32_t strip, QRect place, const PageText& text, int indent, bool centre,
                              const ButtonColours& colours);
  CSkinSlider* Slider(int id, QRect place, int lo, int hi, uint32_t channel = 1695, uint32_t active = 1696);
  CSkinCheckBox* Check(int id, int x, int y);

  // The frame's pick list or number entry under value label `anchor`.
  void OpenList(QWidget* anchor, const ListOffer& offer);
  void OpenNumber(QWidget* anchor, const NumberOffer& offer);

  void SetBackground(int bitmap);
  void SetStrips(std::vector<RowStrip> strips);
  // Drawn over the background and strips (maps and the like).
  virtual void PaintOver(QPainter&) {}
  // WM_SLIDER_MOVE from slider `id`.
  virtual void OnSliderMove(int id, int position) { (void)id, (void)position; }
  // Other messages posted to the page's handle.
  virtual LRESULT OnPageMessage(UINT msg, WPARAM w, LPARAM l);
  HWND PageHandle() const { return m_port->GetSafeHwnd(); }
  CMsgPort& Port() const { return *m_port; }

  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  CRemoteSetupDlg* m_pFrame;
  std::unique_ptr<ISystemRecorder> m_recorder;
  std::unique_ptr<CMsgPort> m_port;
  QPixmap m_bmpBack;
  std::vector<std::pair<QPixmap, QRect>> m_strips;
};

// The page windows of the System menu's slots (null for a slot with none).
QWidget* MakeSystemPageWindow(CRemoteSetupDlg* frame, SetupSlot slot);

}  // namespace vidarc
