/*
 * Gives report lists a skinned look. A proxy style repaints each scroll bar's groove and thumb and
 * lets the platform draw only the arrows. CSkinListCtrl turns a one-level QTreeWidget into a list
 * whose rows are addressed by index and columns by number. Row state is split between Qt and item
 * data: the current item and the selection live in Qt, while the drop highlight and caller data
 * sit in roles of column 0. GetItemState gathers these into LVIS bits, Highlighted rules on those
 * bits and the focus, and drawRow paints every row from that answer rather than from Qt's
 * selection colours.
 */
#include "ui/skinlist.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionSlider>

namespace vidarc {

namespace {
// Both roles lie above Qt::UserRole so they never clash with the display text, and both are stored
// in column 0 of each item.
constexpr int kDropRole = Qt::UserRole + 1;
constexpr int kDataRole = Qt::UserRole + 2;

// The platform's scroll bar with the groove and the thumb drawn over it.
class CListScrollStyle : public QProxyStyle {
 public:
  // Draws the arrows through the platform style, then fills the groove and paints a rounded thumb
  // over it with its own colours.
  void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                          const QWidget* w) const override {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(opt);
    // Other complex controls, and options that are not slider options, go to the platform style
    // unchanged.
    if (cc != CC_ScrollBar || !bar) return QProxyStyle::drawComplexControl(cc, opt, p, w);
    QStyleOptionSlider arrows(*bar);
    // Keeping only the two arrow bits makes the base style draw just the arrows, so the platform's
    // groove and thumb never show beneath the custom ones.
    arrows.subControls = bar->subControls & (SC_ScrollBarAddLine | SC_ScrollBarSubLine);
    QProxyStyle::drawComplexControl(cc, &arrows, p, w);
    const QRect groove = subControlRect(cc, bar, SC_ScrollBarGroove, w);
    const QRect thumb = subControlRect(cc, bar, SC_ScrollBarSlider, w);
    p->save();
    p->fillRect(groove, QColor(0xE4, 0xE8, 0xEE));
    // When maximum equals minimum there is nothing to scroll, so only the groove is drawn.
    if (thumb.isValid() && bar->maximum > bar->minimum) {
      const bool pressed = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & State_Sunken);
      const bool across = bar->orientation == Qt::Horizontal;
      p->setRenderHint(QPainter::Antialiasing);
      p->setPen(QColor(0x5E, 0x68, 0x76));
      p->setBrush(pressed ? QColor(0x6E, 0x78, 0x86) : QColor(0x8C, 0x96, 0xA5));
      // The thumb is inset 1.5 pixels along its length and 2.5 across it; for example, a vertical
      // thumb 16 pixels wide is drawn 11 wide.
      p->drawRoundedRect(QRectF(thumb).adjusted(across ? 1.5 : 2.5, across ? 2.5 : 1.5, across ? -1.5 : -2.5,
                                                across ? -2.5 : -1.5),
                         3, 3);
    }
    // Undoes the antialiasing, pen and brush, so the painter goes back to the caller as it
    // arrived.
    p->restore();
  }
};

// The QPointer turns null if the style is deleted, and the next call then makes a new one; while
// it lives, every bar shares this single instance.
QStyle* ListScrollStyle() {
  // One for the program, gone with the application.
  static QPointer<CListScrollStyle> style;
  if (!style) {
    style = new CListScrollStyle;
    style->setParent(QCoreApplication::instance());
  }
  return style;
}
}  // namespace

// A null list is ignored. Both bars of the area get the shared style and the same fixed palette.
void SkinListScrollBars(QAbstractScrollArea* list) {
  if (!list) return;
  for (QScrollBar* bar : {list->horizontalScrollBar(), list->verticalScrollBar()}) {
    bar->setStyle(ListScrollStyle());
    // The arrows in the list's own colours, whatever the window around it
    // gives its texts (a dark window's light text would pale them).
    QPalette pal = bar->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText})
      pal.setColor(role, QColor(0x3C, 0x46, 0x56));
    // Window and Button get the groove colour, so whatever background the arrows are drawn on
    // matches the groove.
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button}) pal.setColor(role, QColor(0xE4, 0xE8, 0xEE));
    bar->setPalette(pal);
  }
}

// Starts the text colour from the system window-text colour and sets up a flat, single-level list:
// whole-row extended selection, no editing, a hidden header and one column. A double-click is
// passed on as the row's index.
CSkinListCtrl::CSkinListCtrl(QWidget* parent, int ctrlId)
    : QTreeWidget(parent), m_crText(GetSysColor(COLOR_WINDOWTEXT)) {
  SetDlgCtrlID(this, ctrlId);
  m_font = MakeSkinFontPx(12, 700, QStringLiteral("Arial Bold"));
  setFont(m_font);
  setRootIsDecorated(false);
  setIndentation(0);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setItemsExpandable(false);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setColumnCount(1);
  // Without stretching, each column keeps the width that InsertColumn or DeleteColumn gave it.
  header()->setStretchLastSection(false);
  header()->setSectionsMovable(false);
  setHeaderHidden(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Base, ColorRef(GetSysColor(COLOR_WINDOW)));
  pal.setColor(QPalette::Window, ColorRef(GetSysColor(COLOR_WINDOW)));
  setPalette(pal);
  setStyleSheet(QStringLiteral(
      "QTreeView { border: 1px solid #3a414b; }"
      "QHeaderView::section { background: #2b3038; color: #e6e9ef; border: 0; border-right: 1px solid #3a414b;"
      " padding: 2px 4px; font-weight: bold; }"));
  SkinListScrollBars(this);
  connect(this, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item, int) { emit rowDoubleClicked(indexOfTopLevelItem(item)); });
}

// The last three arguments are ignored. nColumns sets only how many columns drawRow paints,
// separately from the count of inserted columns.
void CSkinListCtrl::SetStyle(int nColumns, COLORREF crText, uint8_t, int, const QString&) {
  m_nColumns = nColumns;
  m_crText = crText;
  // Whatever the caller asks, lists are drawn in the one bold face.
  m_font = MakeSkinFontPx(12, 700, QStringLiteral("Arial Bold"));
  setFont(m_font);
  viewport()->update();
}

void CSkinListCtrl::SetSingleSelection(bool single) {
  setSelectionMode(single ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
}

// An out-of-range nCol appends. setHeaderLabels replaces every label, so all labels and widths are
// gathered, spliced and set again. Example: with A(80) and B(60), inserting C with width 40 at
// column 1 gives A, C, B with widths 80, 40, 60, and each row's column-1 text moves to column 2.
int CSkinListCtrl::InsertColumn(int nCol, const QString& heading, int width) {
  if (nCol < 0 || nCol > m_nCols) nCol = m_nCols;
  QStringList labels;
  std::vector<int> widths;
  // These are read before setColumnCount changes the header.
  for (int i = 0; i < m_nCols; ++i) {
    labels << headerItem()->text(i);
    widths.push_back(columnWidth(i));
  }
  labels.insert(nCol, heading);
  widths.insert(widths.begin() + nCol, width);
  ++m_nCols;
  setColumnCount(m_nCols);
  for (int r = 0; r < topLevelItemCount(); ++r) {
    QTreeWidgetItem* it = topLevelItem(r);
    // Copies run from right to left, so each text is moved before it is overwritten.
    for (int i = m_nCols - 1; i > nCol; --i) it->setText(i, it->text(i - 1));
    it->setText(nCol, QString());
  }
  setHeaderLabels(labels);
  for (int i = 0; i < m_nCols; ++i) setColumnWidth(i, widths[size_t(i)]);
  return nCol;
}

// Returns false for a column that does not exist. Otherwise row texts shift left and the last
// column is blanked.
bool CSkinListCtrl::DeleteColumn(int nCol) {
  if (nCol < 0 || nCol >= m_nCols) return false;
  QStringList labels;
  std::vector<int> widths;
  for (int i = 0; i < m_nCols; ++i) {
    labels << headerItem()->text(i);
    widths.push_back(columnWidth(i));
  }
  labels.removeAt(nCol);
  widths.erase(widths.begin() + nCol);
  for (int r = 0; r < topLevelItemCount(); ++r) {
    QTreeWidgetItem* it = topLevelItem(r);
    for (int i = nCol; i + 1 < m_nCols; ++i) it->setText(i, it->text(i + 1));
    it->setText(m_nCols - 1, QString());
  }
  --m_nCols;
  // QTreeWidget keeps at least one column here, so deleting the last column leaves one unnamed
  // column while GetColumnCount reads 0.
  setColumnCount(std::max(1, m_nCols));
  setHeaderLabels(labels.isEmpty() ? QStringList{QString()} : labels);
  for (int i = 0; i < m_nCols; ++i) setColumnWidth(i, widths[size_t(i)]);
  return true;
}

// An out-of-range row, such as -1, appends. The index actually used is returned.
int CSkinListCtrl::InsertItem(int nRow, const QString& text) {
  if (nRow < 0 || nRow > GetItemCount()) nRow = GetItemCount();
  auto* item = new QTreeWidgetItem();
  item->setText(0, text);
  insertTopLevelItem(nRow, item);
  return nRow;
}

// Returns false for a missing row or for a column beyond the tree's current column count.
bool CSkinListCtrl::SetItemText(int nRow, int nCol, const QString& text) {
  QTreeWidgetItem* it = topLevelItem(nRow);
  if (!it || nCol < 0 || nCol >= columnCount()) return false;
  it->setText(nCol, text);
  return true;
}

QString CSkinListCtrl::GetItemText(int nRow, int nCol) const {
  QTreeWidgetItem* it = topLevelItem(nRow);
  return it ? it->text(nCol) : QString();
}

bool CSkinListCtrl::DeleteItem(int nRow) {
  QTreeWidgetItem* it = topLevelItem(nRow);
  if (!it) return false;
  // takeTopLevelItem detaches the item from the tree, and delete then frees it.
  delete takeTopLevelItem(nRow);
  return true;
}

// The value is stored as qulonglong so that a full pointer fits. A missing row is ignored, and
// GetItemData reads 0 for it or for a row never set.
void CSkinListCtrl::SetItemData(int nRow, quintptr data) {
  if (QTreeWidgetItem* it = topLevelItem(nRow)) it->setData(0, kDataRole, QVariant::fromValue<qulonglong>(data));
}

quintptr CSkinListCtrl::GetItemData(int nRow) const {
  QTreeWidgetItem* it = topLevelItem(nRow);
  return it ? quintptr(it->data(0, kDataRole).toULongLong()) : 0;
}

// Only bits in mask change. Example: state LVIS_SELECTED with mask LVIS_SELECTED|LVIS_FOCUSED
// selects the row and, if it was current, leaves no current row. NoUpdate moves the current item
// without touching the selection.
void CSkinListCtrl::SetItemState(int nRow, unsigned state, unsigned mask) {
  QTreeWidgetItem* it = topLevelItem(nRow);
  if (!it) return;
  if (mask & LVIS_FOCUSED) {
    if (state & LVIS_FOCUSED)
      setCurrentItem(it, 0, QItemSelectionModel::NoUpdate);
    else if (currentItem() == it)
      setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
  }
  if (mask & LVIS_SELECTED) it->setSelected(state & LVIS_SELECTED);
  if (mask & LVIS_DROPHILITED) it->setData(0, kDropRole, bool(state & LVIS_DROPHILITED));
  // The highlight is drawn by drawRow, so any state change needs a repaint.
  viewport()->update();
}

unsigned CSkinListCtrl::GetItemState(int nRow, unsigned mask) const {
  QTreeWidgetItem* it = topLevelItem(nRow);
  if (!it) return 0;
  unsigned s = 0;
  if (currentItem() == it) s |= LVIS_FOCUSED;
  if (it->isSelected()) s |= LVIS_SELECTED;
  if (it->data(0, kDropRole).toBool()) s |= LVIS_DROPHILITED;
  return s & mask;
}

int CSkinListCtrl::GetSelectedCount() const { return int(selectedItems().size()); }

// An nAfter of -1 or less starts the search at row 0.
int CSkinListCtrl::GetNextSelected(int nAfter) const {
  for (int r = std::max(0, nAfter + 1); r < GetItemCount(); ++r)
    if (topLevelItem(r)->isSelected()) return r;
  return -1;
}

int CSkinListCtrl::GetFocusRow() const { return currentItem() ? indexOfTopLevelItem(currentItem()) : -1; }

void CSkinListCtrl::EnsureVisible(int nRow) {
  if (QTreeWidgetItem* it = topLevelItem(nRow)) scrollToItem(it);
}

// Example: an unfocused list with a row state of SELECTED only and showSelAlways off gives false;
// a focused list gives false for SELECTED without FOCUSED.
bool CSkinListCtrl::Highlighted(bool listHasFocus, unsigned rowState, bool showSelAlways) {
  if (listHasFocus) return rowState & LVIS_FOCUSED;
  return (rowState & LVIS_DROPHILITED) || ((rowState & LVIS_SELECTED) && showSelAlways) || (rowState & LVIS_FOCUSED);
}

bool CSkinListCtrl::IsRowHighlighted(int nRow) const {
  // The mask 0xFFFF keeps every state bit GetItemState sets.
  return Highlighted(hasFocus(), GetItemState(nRow, 0xFFFF), m_bShowSelAlways);
}

void CSkinListCtrl::focusInEvent(QFocusEvent* e) {
  // Taking the focus makes the first row current, and a focused list lights
  // its current row: the list would open showing a choice nobody made (and
  // that its dialog's buttons do not know of). Only the operator or the
  // program makes a row current.
  const bool hadCurrent = currentItem() != nullptr;
  QTreeWidget::focusInEvent(e);
  // Only a row that Qt made current on this focus-in, and that is not selected, is dropped; a row
  // that was already current stays.
  if (!hadCurrent && currentItem() && !currentItem()->isSelected())
    setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
  // The highlight rule depends on focus, so the rows are repainted.
  viewport()->update();
}

void CSkinListCtrl::focusOutEvent(QFocusEvent* e) {
  QTreeWidget::focusOutEvent(e);
  viewport()->update();
}

// Paints each row itself. The background and text colour come from the highlight rule, then the
// first m_nColumns columns are drawn, each elided to its cell.
void CSkinListCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const int row = index.row();
  const bool hi = IsRowHighlighted(row);
  QRect bounds = option.rect;
  painter->save();
  painter->setFont(m_font);
  painter->fillRect(bounds, ColorRef(GetSysColor(hi ? COLOR_ACTIVECAPTION : COLOR_WINDOW)));
  painter->setPen(ColorRef(hi ? GetSysColor(COLOR_HIGHLIGHTTEXT) : m_crText));
  QTreeWidgetItem* it = topLevelItem(row);
  for (int i = 0; i < m_nColumns; ++i) {
    const int x = columnViewportPosition(i);
    // Columns beyond the tree's count get width 0 and are skipped, so an m_nColumns larger than
    // the inserted columns draws nothing more.
    const int w = i < columnCount() ? columnWidth(i) : 0;
    if (w <= 0) continue;
    // A little air inside each cell keeps the text off the grid lines.
    QRect cell(x + 3, bounds.top(), w - 3, bounds.height());
    const QString text = (it && i < columnCount()) ? it->text(i) : QString();
    painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      painter->fontMetrics().elidedText(text, Qt::ElideRight, cell.width()));
  }
  // Grid lines are a line along the row's bottom and one at the right edge of every column.
  if (m_bGridLines) {
    painter->setPen(QColor(0xC4, 0xCA, 0xD4));
    painter->drawLine(bounds.bottomLeft(), bounds.bottomRight());
    for (int i = 0; i < columnCount(); ++i) {
      int xr = columnViewportPosition(i) + columnWidth(i) - 1;
      painter->drawLine(xr, bounds.top(), xr, bounds.bottom());
    }
  }
  painter->restore();
}

}  // namespace vidarc
