#pragma once
// Report list with a fixed bold font and its own selection colours, used for
// log, file, site and screen-layout lists. Rows are addressed by index and
// columns by number, as the callers always have.
#include <QTreeWidget>

#include "ui/skin.h"

class QAbstractScrollArea;

namespace vidarc {

// The scroll bars of every skinned list (this control and the item views of
// the panels): a light groove under a darker thumb, as the pages around
// them are drawn. The platform's own look may draw the thumb lighter than
// its groove, which reads as a bar scrolled to the other end. The arrows
// stay the platform's.
void SkinListScrollBars(QAbstractScrollArea* list);

class CSkinListCtrl : public QTreeWidget {
  Q_OBJECT
 public:
  // Row states.
  enum : unsigned {
    LVIS_FOCUSED = 0x0001,
    LVIS_SELECTED = 0x0002,
    LVIS_DROPHILITED = 0x0008,
  };

  explicit CSkinListCtrl(QWidget* parent = nullptr, int ctrlId = 0);

  // Column count drawn per row and the text colour; the font is always
  // Arial Bold, -12 pixels, weight 700, whatever is passed.
  void SetStyle(int nColumns, COLORREF crText, uint8_t bBold, int nHeight, const QString& face);
  void SetTextColor(COLORREF crText) { m_crText = crText; }
  COLORREF TextColor() const { return m_crText; }
  int DrawnColumns() const { return m_nColumns; }

  // Selection of every selected row while the list has no focus.
  void SetShowSelAlways(bool on) { m_bShowSelAlways = on; viewport()->update(); }
  bool ShowSelAlways() const { return m_bShowSelAlways; }
  void SetSingleSelection(bool single);
  void SetGridLines(bool on) { m_bGridLines = on; viewport()->update(); }
  void SetHeaderVisible(bool on) { setHeaderHidden(!on); }

  // Columns.
  int InsertColumn(int nCol, const QString& heading, int width);
  bool DeleteColumn(int nCol);
  int GetColumnCount() const { return m_nCols; }
  void SetColumnWidth(int nCol, int width) { setColumnWidth(nCol, width); }
  int GetColumnWidth(int nCol) const { return columnWidth(nCol); }

  // Rows.
  int InsertItem(int nRow, const QString& text);  // index of the new row
  int AppendItem(const QString& text) { return InsertItem(GetItemCount(), text); }
  bool SetItemText(int nRow, int nCol, const QString& text);
  QString GetItemText(int nRow, int nCol) const;
  int GetItemCount() const { return topLevelItemCount(); }
  bool DeleteItem(int nRow);
  void DeleteAllItems() { clear(); }
  void SetItemData(int nRow, quintptr data);
  quintptr GetItemData(int nRow) const;

  // Row states: focused (the current row), selected, drop-highlighted.
  void SetItemState(int nRow, unsigned state, unsigned mask);
  unsigned GetItemState(int nRow, unsigned mask) const;
  int GetSelectedCount() const;
  // The next selected row after nAfter (-1: from the start), or -1.
  int GetNextSelected(int nAfter = -1) const;
  int GetFocusRow() const;
  void EnsureVisible(int nRow);

  // The highlight rule: a focused list highlights only its focus row; an
  // unfocused one its drop target, its focus row and, with "show selection
  // always", every selected row.
  static bool Highlighted(bool listHasFocus, unsigned rowState, bool showSelAlways);
  bool IsRowHighlighted(int nRow) const;

 signals:
  // A row was double-clicked (the callers' NM_DBLCLK).
  void rowDoubleClicked(int nRow);

 protected:
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  COLORREF m_crText;
  QFont m_font;
  int m_nColumns = 1;
  int m_nCols = 0;  // columns inserted
  bool m_bShowSelAlways = false;
  bool m_bGridLines = false;
};

}  // namespace vidarc
