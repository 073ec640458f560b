#pragma once
// What every page window of the setup frame shares (Display, Event and
// System menus): a child of the frame over its background bitmap (and the
// strips some pages draw behind their lines), the skinned controls they are
// built from, each created with its control id, a message port for their
// sliders and timers, and the frame's pick list or number entry opened
// under a value label with a model's offer.
//
// A page window is thin: it gathers the operator's action, asks its page
// model (pagemodel.h) and shows what the answer names. It keeps no copy of
// the record.
//
// User-interface thread only; a page window belongs to its frame, which
// destroys it.
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QWidget>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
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

// Text colours of the pages' buttons by look (normal, lit, hover, disabled).
struct ButtonColours {
  COLORREF c[4];
};
constexpr ButtonColours kTabColours{{0xFFFFFF, 0x0DB861, 0x0DB861, 0xB2AEAB}};
constexpr ButtonColours kBarColours{{0xFFFFFF, 0xF1EB62, 0xF1EB62, 0xBEB9B3}};
constexpr uint32_t kBarButtonBitmap = 2258;

// The skinned controls as every setup page makes them, unplaced: one home
// for their looks, so a page only places them.
// A page text with the resource pack's texts filled in.
QString PageString(const PageText& text);
// A bold 9-point label without a marker, in one colour.
CSkinLabel* MakePlainLabel(QWidget* parent, int id, COLORREF colour);
// A value label over bitmap 1700; a clickable one hovers in the hover
// colour, and one with the marker shows bitmap 1701 under the pointer.
CSkinLabel* MakeValueLabel(QWidget* parent, int id, bool marker, bool clickable);
// A check box (1693 clear, 1692 ticked, mask 1694); a radio with 2341, 2340
// and mask 2342.
CSkinCheckBox* MakeCheckBox(QWidget* parent, int id, bool radio = false, int group = 0);
// A slider with no thumb margins over the channel bitmaps.
CSkinSlider* MakeSlider(QWidget* parent, int id, uint32_t channel = 1695, uint32_t active = 1696);
// A bold text button over `strip`; without `colours` its texts keep the
// button's own colours.
CSkinTextButton* MakeTextButton(QWidget* parent, int id, uint32_t strip, const QString& text, int indent, bool centre,
                                const ButtonColours* colours, int points = 9);
// An On (bitmap 2136) or Off (2137) button, its text 38 pixels in.
CSkinTextButton* MakeOnOffButton(QWidget* parent, int id, bool on, const QString& text);
// The one rule for a control over record bytes that a short record does not
// hold: it looks disabled and takes no click (a button shows its disabled
// cell, a label greys its text and opens nothing, a check box, slider or
// edit is disabled). `held` gives back only what this rule took: a control
// its page disabled for a reason of its own stays as the page left it.
void ShowHeld(QWidget* control, bool held);
// Opens the frame's pick list of `offer` for `page` under `anchor`, as row
// `row` (nothing for an empty offer).
void OpenListUnder(CRemoteSetupDlg* frame, QWidget* page, QWidget* anchor, const ListOffer& offer, int row, bool grid);

class CSetupPageWnd : public QWidget {
  Q_OBJECT
 public:
  CSetupPageWnd(CRemoteSetupDlg* frame, int background);
  ~CSetupPageWnd() override;

  CRemoteSetupDlg* Frame() const { return m_pFrame; }
  ConfigRecord& Record() const { return *m_pFrame->m_pRecord; }
  // The child with control id `id` and type T, or null.
  template <class T = QWidget>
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
  // A caption whose text (when given) is a page text.
  CSkinLabel* Caption(int id, const QRect& at, const PageText& text = {});
  // A value label over bitmap 1700; one that opens a popup has the hover
  // colour and the marker.
  CSkinLabel* Value(int id, const QRect& at, bool opens = true);
  // The same with the marker and the click apart.
  CSkinLabel* Value(int id, const QRect& at, bool marker, bool clickable);
  CSkinCheckBox* Check(int id, int x, int y);
  // An On (bitmap 2136) or Off (2137) button, its text 38 pixels in.
  CSkinTextButton* OnOff(int id, bool on, int text, const QRect& at);
  // A bottom button (bitmap 2258, or 2259 for the wide ones), centred text.
  CSkinTextButton* Bottom(int id, int text, const QRect& at, int bitmap = kBarButtonBitmap);
  // A tab button over its strip, with the tabs' text colours.
  CSkinTextButton* TabButton(int id, const QString& text, int bitmap, const QRect& at);
  // A text button over `strip` in the colours given.
  CSkinTextButton* TextButton(int id, uint32_t strip, const QRect& at, const PageText& text, int indent, bool centre,
                              const ButtonColours& colours);
  CSkinSlider* Slider(int id, const QRect& at, int lo, int hi, uint32_t channel = 1695, uint32_t active = 1696);
  CNameEdit* Edit(int id, const QRect& at);
  // The controls over record element `field` look and act as the record
  // holds it (ShowHeld); true when it does.
  bool ShowField(std::initializer_list<QWidget*> controls, FieldRef field);

  // Opens the frame's pick list for `offer` under `anchor` (nothing for an
  // empty offer), or its number entry.
  void OpenList(QWidget* anchor, const ListOffer& offer);
  void OpenNumber(QWidget* anchor, const NumberOffer& offer);

  void SetBackground(int bitmap);
  // The bitmap drawn when a page's own background is missing (none by
  // default).
  void SetBackgroundFallback(int bitmap) { m_fallback = bitmap; }
  // Strips of `bitmap` stretched over the rectangles, over the background.
  void SetStrips(int bitmap, const std::vector<QRect>& where);
  // Strips, each its own bitmap over its rectangle.
  void SetStrips(const std::vector<std::pair<int, QRect>>& strips);
  // Drawn over the background and strips (maps and the like).
  virtual void PaintOver(QPainter&) {}

  // A slider of the page was moved (WM_SLIDER_MOVE).
  virtual void OnSliderMove(int id, int position);
  // Every message posted to the page's handle; this one hands slider moves
  // on.
  virtual LRESULT OnPageMessage(UINT msg, WPARAM w, LPARAM l);
  HWND PageHandle() const { return m_port->GetSafeHwnd(); }
  CMsgPort& Port() const { return *m_port; }

  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  CRemoteSetupDlg* m_pFrame;
  std::unique_ptr<CMsgPort> m_port;
  QPixmap m_bmpBack;
  int m_fallback = 0;
  std::vector<std::pair<QPixmap, QRect>> m_strips;
};

// The page windows of the Display and Event menus by slot (null for a slot
// they do not make): the frame's default page source.
QWidget* MakeSetupPageWindow(CRemoteSetupDlg* frame, SetupSlot slot);

}  // namespace vidarc
