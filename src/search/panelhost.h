#pragma once
// What the remote and the local search windows share about their panels: the
// panel base (a 403 x 417 child at (197, 83) on its skin), what a panel asks
// of its window (the two popups), the strip base (the column of buttons at
// the window's left that opens the panels), and the window's one panel slot
// with its popups and their routing.
//
// User-interface thread only.
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <vector>

class QPainter;

namespace vidarc {

class CSkinPanel;
class CSkinTextButton;
class CRemotePickListDlg;
class CRemoteTimeSliderDlg;
struct PickListAsk;
struct TimePopupAsk;

// Which panel a search window shows, as its panel host tells it. Each panel
// class that a host shows names its own kind as `kKind`, and a lookup names
// that class: the seven log lists are one kind, CRemoteLogPanel's, told
// apart by their own Kind().
enum class PanelKind : uint8_t {
  kNone,
  // The remote window's panels.
  kRemoteDateTime,
  kRemoteEvent,
  kRemoteCalendar,
  kRemoteTimeLine,
  kRemoteChannel,
  kEventInterval,
  kBackupDateTime,
  kBackupEvent,
  kBackupCalendar,
  kBackupTimeLine,
  kBackupChannel,
  kRemoteLog,
  kLogDetail,
  kLogSchedule,
  kLogRegion,
  kSystemInfo,
  kStatusInfo,
  // The local window's panels.
  kLocalDateTime,
  kLocalEvent,
  kLocalCalendar,
  kLocalTimeLine,
  kLocalFileList,
  kLocalSlot,
};

// What a panel asks of the window that shows it.
class IPanelWindow {
 public:
  // Closes the pick list and the slider popup, if open.
  virtual void ClosePopups() = 0;
  // Opens a popup for `panel` at `at` (window pixels); its answer goes to the
  // panel only while it is still the window's panel.
  virtual void OpenListPopup(CSkinPanel* panel, const PickListAsk& ask, QPoint at) = 0;
  virtual void OpenTimePopup(CSkinPanel* panel, const TimePopupAsk& ask, QPoint at) = 0;

 protected:
  ~IPanelWindow() = default;
};

// The busy text both windows draw over their panel area while a search
// runs: 11-point on-screen-display font, yellow, centred on one line.
void PaintBusyText(QPainter& dc, const QRect& area, const QString& text);

// The Alarm, Motion and Audio buttons (470-472) along the top of the event
// lists of both windows, 133 x 24 each on their own four-state strips, with
// their captions from the pack; the caller connects them and shows the
// listed kind with SetState (0 normal, 1 listed).
inline constexpr std::array<uint32_t, 3> kEventKindBitmaps{2252, 2253, 2254};
std::array<CSkinTextButton*, 3> MakeKindButtons(QWidget* panel);

// The base of every panel of both search windows: a 403 x 417 child of the
// window at (197, 83) on its skin, the plain panel skin where its own is
// missing. A press on its body closes the window's popups.
class CSkinPanel : public QWidget {
 public:
  int Template() const { return m_nTemplate; }
  // Popup answers; a panel that asked for none ignores them.
  virtual void OnListSelected(int kind, int index);
  virtual void OnTimeSelected(int kind, int h, int m, int s);

 protected:
  // The window is the widget and the popup owner at once.
  template <class W>
  CSkinPanel(W* window, int templateId, uint32_t skin) : CSkinPanel(window, window, templateId, skin) {}
  CSkinPanel(QWidget* window, IPanelWindow* popups, int templateId, uint32_t skin);

  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  // Paints over the skin.
  virtual void PaintPanel(QPainter& p);
  // A text button of the panels on `bitmaps` (the panel buttons by default).
  CSkinTextButton* MakeTextButton(int id, const QString& text, QRect r, uint32_t bitmaps = kPanelButtonBitmaps);
  // Where a popup opens under a label of this panel, in window pixels.
  QPoint Anchor(QRect label) const;
  IPanelWindow* Popups() const { return m_pPopups; }

  static constexpr uint32_t kPanelSkinBitmap = 1721;
  static constexpr uint32_t kPanelButtonBitmaps = 2260;

 private:
  IPanelWindow* m_pPopups;
  int m_nTemplate;
  uint32_t m_nSkin;
};

// The base of both windows' strips: a 174 x 430 child of the window at
// (14, 74) on the strip skin (a plain fill of the window's colour where it
// is missing) holding a column of strip buttons, of which one is lit. A
// click on a button presses its row; a press on the strip's body closes the
// window's popups.
class CPanelStrip : public QWidget {
 public:
  // The button of row `row`, or null.
  CSkinTextButton* Button(int row) const;
  int Buttons() const { return int(m_buttons.size()); }
  // What row `row` opens; each window's strips have their own rows.
  virtual void Press(int row) = 0;

 protected:
  // The window is the widget and the popup owner at once.
  template <class W>
  CPanelStrip(W* window, uint32_t fallback) : CPanelStrip(window, window, fallback) {}
  CPanelStrip(QWidget* window, IPanelWindow* popups, uint32_t fallback);

  // Adds the next row's button, control id `id`, in the strip buttons'
  // bitmaps, font and colours; the caller places it and gives its text.
  CSkinTextButton* AddButton(int id);
  // Lights row `row` alone.
  void Light(int row);
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

  std::vector<CSkinTextButton*> m_buttons;

 private:
  IPanelWindow* m_pPopups;
  uint32_t m_fallback;
};

// A search window's one panel and its two popups. Opening a panel retires
// the one before and closes the popups; a popup's answer goes to the panel
// that asked for it only while that panel is still the window's (a list
// answer of -1 goes nowhere).
class CPanelHost {
 public:
  // How a replaced panel goes: at once, or once the handler running now has
  // returned (for a panel that may replace itself from its own handler).
  enum class Retire { kNow, kLater };
  CPanelHost(QWidget* window, Retire retire);
  ~CPanelHost();
  CPanelHost(const CPanelHost&) = delete;
  CPanelHost& operator=(const CPanelHost&) = delete;

  CSkinPanel* Panel() const { return m_pPanel.data(); }
  // The shown panel's template, 0 without one.
  int TemplateShown() const { return m_pPanel ? m_pPanel->Template() : 0; }
  // Which panel is shown: the kind it was put with, kNone without one.
  PanelKind Shown() const { return m_pPanel ? m_kind : PanelKind::kNone; }
  // The shown panel when it is of P's kind, else null.
  template <class P>
  P* ShownAs() const {
    return Shown() == P::kKind ? static_cast<P*>(m_pPanel.data()) : nullptr;
  }
  // Closes the popups and retires the panel unless it is `keep`.
  void DestroyExcept(CSkinPanel* keep);
  // Makes `p` the window's panel (the one before was retired) and returns it;
  // the host tells P's kind from then on.
  template <class P>
  P* Put(P* p) {
    m_pPanel = p;
    m_kind = P::kKind;
    return p;
  }
  // Shows the panel again when it is a P, else retires it and shows the one
  // `make` returns.
  template <class P, class Make>
  P* Open(Make&& make) {
    if (P* p = ShownAs<P>()) {
      ClosePopups();
      p->show();
      return p;
    }
    DestroyExcept(nullptr);
    P* p = Put(make());
    p->show();
    return p;
  }

  void OpenListPopup(CSkinPanel* panel, const PickListAsk& ask, QPoint at);
  void OpenTimePopup(CSkinPanel* panel, const TimePopupAsk& ask, QPoint at);
  void ClosePopups();
  // A popup's answer for `panel`: given to it only while it is the
  // window's panel (any other pointer, stale ones too, is only compared).
  void RouteList(CSkinPanel* panel, int kind, int index);
  void RouteTime(CSkinPanel* panel, int kind, int h, int m, int s);
  CRemotePickListDlg* ListPopup() const;
  CRemoteTimeSliderDlg* TimePopup() const;

 private:
  QWidget* m_pWindow;
  Retire m_retire;
  QPointer<CSkinPanel> m_pPanel;
  PanelKind m_kind = PanelKind::kNone;
  QPointer<CRemotePickListDlg> m_pListPopup;
  QPointer<CRemoteTimeSliderDlg> m_pTimePopup;
};

}  // namespace vidarc
