#pragma once
// The two popups of both search windows, shown above the panels by the
// window's panel host (panelhost.h): the pick list and the slider popup.
// Each hands its answer to the callback it was made with, which the host
// routes to the panel that asked.
//
// User-interface thread only.
#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "search/popuprequest.h"

class QSlider;

namespace vidarc {

// The pick list: up to 39 entries in one or four columns; a chosen entry
// goes to whoever opened it.
class CRemotePickListDlg : public QWidget {
 public:
  // The chosen entry's kind and index (the window routes them).
  using Chosen = std::function<void(int kind, int index)>;
  CRemotePickListDlg(QWidget* window, Chosen chosen, const PickListAsk& ask, QPoint at);
  int Columns() const { return m_bFour ? 4 : 1; }
  QRect EntryRect(int index) const;
  bool EntryEnabled(int index) const { return index >= m_nFirstEnabled && index < int(m_texts.size()); }
  void Choose(int index);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  Chosen m_chosen;
  int m_nKind;
  std::vector<std::string> m_texts;
  int m_nFirstEnabled;
  bool m_bFour;
  int m_nWidth;
};

// The slider popup: up to three sliders (hour, minute, second); the values
// go to whoever opened it when the popup closes.
class CRemoteTimeSliderDlg : public QWidget {
 public:
  // The values when the popup closes.
  using Closed = std::function<void(int kind, int h, int m, int s)>;
  CRemoteTimeSliderDlg(QWidget* window, Closed closed, const TimePopupAsk& ask, QPoint at);
  ~CRemoteTimeSliderDlg() override;
  QSlider* Slider(int i) const { return m_sliders[size_t(i)]; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  Closed m_closed;
  int m_nKind;
  int m_nCount;
  std::array<QSlider*, 3> m_sliders{};
};

}  // namespace vidarc
