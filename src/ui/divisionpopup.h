#pragma once
// The strip of nine layout buttons and an escape button that the display
// window shows at the bottom of the monitor in full screen, and the tooltip
// control that windows attach to their controls.
#include <QObject>
#include <QString>
#include <array>
#include <functional>

#include "ui/skinbutton.h"
#include "ui/skindialog.h"

namespace vidarc {

class CDivisionPopupDlg : public CSkinDialog {
  Q_OBJECT
 public:
  // owner: the display window's handle, which receives WM_DIVISION_SELECT
  // (sent, wParam the button id 400-409). The popup shows itself 100 ms
  // after it is made.
  explicit CDivisionPopupDlg(HWND owner, QWidget* parent = nullptr);

  // A hidden top-most popup centred over left..right with its bottom edge at
  // bottom (top is not used), with the given alpha.
  void PlacePopup(int left, int top, int right, int bottom, uint8_t byAlpha);
  // Shows it for 4 seconds (each showing restarts the count), or hides it.
  void ShowPopup(bool bShow);
  // What a press of button id does: WM_DIVISION_SELECT to the owner.
  LRESULT OnCommand(int id);

  // Buttons in member order: 409 (ESC) first, then 408 down to 400.
  std::array<CSkinButton*, 10> m_btn{};
  HWND m_hOwner;

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
};

// Tooltips for a window's controls. A tool with a fixed text shows it; a
// tool added without one asks the provider for its text each time it shows.
class CSkinToolTip : public QObject {
  Q_OBJECT
 public:
  using TextProvider = std::function<QString(QWidget* tool)>;
  explicit CSkinToolTip(QObject* parent = nullptr) : QObject(parent) {}
  void SetTextProvider(TextProvider p) { m_provider = std::move(p); }
  // text empty: ask the provider (the text call-back).
  bool AddTool(QWidget* pWnd, const QString& text = QString());
  // The text the tool would show now.
  QString TextFor(QWidget* tool) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TextProvider m_provider;
};

}  // namespace vidarc
