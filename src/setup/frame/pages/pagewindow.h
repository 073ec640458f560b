#pragma once
// What the page windows of the Display and Event menus share: a child of the
// setup frame over its background bitmap (and the strips some pages draw
// behind their lines), the skinned controls they are built from, each
// created with its control id, a message port for their sliders, and the
// pick list opened from a value label with a model's offer.
//
// A page window is thin: it gathers the operator's action, asks its page
// model (pagemodel.h) and shows what the answer names. It keeps no copy of
// the record.
//
// User-interface thread only; a page window belongs to its frame, which
// destroys it.
#include <QPixmap>
#include <QRect>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "setup/frame/pages/pagetext.h"
#include "setup/frame/remotesetup.h"

namespace vidarc {

class CSkinLabel;
class CSkinSlider;
class CSkinCheckBox;
class CSkinTextButton;
class CNameEdit;

// Colours of the page controls (0x00BBGGRR).
constexpr COLORREF kPageCaptionColour = 0x785A5A;
constexpr COLORREF kPageValueColour = 0x783C3C;
constexpr COLORREF kPageHoverColour = 0xE6D200;

class CSetupPageWnd : public QWidget {
  Q_OBJECT
 public:
  CSetupPageWnd(CRemoteSetupDlg* frame, int background);
  ~CSetupPageWnd() override;

  CRemoteSetupDlg* Frame() const { return m_pFrame; }
  ConfigRecord& Record() const { return *m_pFrame->m_pRecord; }
  // The child with control id `id` and type T, or null.
  template <class T>
  T* Control(int id) const {
    for (T* c : findChildren<T*>())
      if (GetDlgCtrlID(c) == id) return c;
    return nullptr;
  }

 protected:
  // The text of a page text, with the resource pack's texts filled in.
  static QString Shown(const PageText& text);
  static QString ResString(int id);

  // Skinned controls, placed.
  CSkinLabel* Caption(int id, const QString& text, const QRect& at);
  // A value label over bitmap 1700; one that opens a popup has the hover
  // colour and the marker.
  CSkinLabel* Value(int id, const QRect& at, bool opens);
  CSkinCheckBox* Check(int id, int x, int y);
  // An On (bitmap 2136) or Off (2137) button, its text 38 pixels in.
  CSkinTextButton* OnOff(int id, bool on, int text, const QRect& at);
  // A bottom button (bitmap 2258, or 2259 for the wide ones), centred text.
  CSkinTextButton* Bottom(int id, int text, const QRect& at, int bitmap = 2258);
  // A tab button over its strip, with the tabs' text colours.
  CSkinTextButton* TabButton(int id, const QString& text, int bitmap, const QRect& at);
  CSkinSlider* Slider(int id, const QRect& at, int lo, int hi);
  CNameEdit* Edit(int id, const QRect& at);

  // Opens the frame's pick list for `offer` under `label` (nothing for an
  // empty offer).
  void OpenList(CSkinLabel* label, const ListOffer& offer);

  void SetBackground(int bitmap);
  // Strips of `bitmap` stretched over the rectangles, over the background.
  void SetStrips(int bitmap, const std::vector<QRect>& where);

  // A slider of the page was moved (WM_SLIDER_MOVE).
  virtual void OnSliderMove(int id, int position);

  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  LRESULT OnMessage(UINT msg, WPARAM w, LPARAM l);

  CRemoteSetupDlg* m_pFrame;
  std::unique_ptr<CMsgPort> m_port;
  QPixmap m_bmpBack;
  QPixmap m_bmpStrip;
  std::vector<QRect> m_strips;
};

// The page windows of the Display and Event menus by slot (null for a slot
// they do not make): the frame's default page source.
QWidget* MakeSetupPageWindow(CRemoteSetupDlg* frame, SetupSlot slot);

}  // namespace vidarc
