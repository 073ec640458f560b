/*
 * Stores list-panel cells as rows of strings sized to the current column count and reports them to
 * Qt views as a flat, display-only table.
 */
#include "search/listmodel.h"

#include <algorithm>

namespace vidarc {

void PanelListModel::SetListColumns(std::span<const int> widths) {
  beginResetModel();
  m_widths.assign(widths.begin(), widths.begin() + std::min<size_t>(widths.size(), kMaxColumns));
  // Rows are dropped because each was sized to the old column count.
  m_rows.clear();
  endResetModel();
}

void PanelListModel::Clear() {
  beginResetModel();
  m_rows.clear();
  endResetModel();
}

void PanelListModel::AddListRow(int subItem, const QString& text) {
  const QString cell = text.left(kMaxCellChars);
  if (subItem < 0 || subItem >= int(m_widths.size())) return;
  if (subItem == 0) {
    const int row = int(m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    // A new row gets one empty string per column, so its later cells can be set by index.
    m_rows.emplace_back(m_widths.size());
    m_rows.back()[0] = cell;
    endInsertRows();
    return;
  }
  // A cell for a column other than 0 is dropped while no row exists.
  if (m_rows.empty()) return;
  const int row = int(m_rows.size()) - 1;
  m_rows.back()[size_t(subItem)] = cell;
  emit dataChanged(index(row, subItem), index(row, subItem));
}

int PanelListModel::ColumnWidth(int column) const {
  return column >= 0 && column < int(m_widths.size()) ? m_widths[size_t(column)] : 0;
}

QString PanelListModel::Cell(int row, int column) const {
  if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= int(m_widths.size())) return {};
  return m_rows[size_t(row)][size_t(column)];
}

int PanelListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int PanelListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(m_widths.size());
}

QVariant PanelListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  return Cell(index.row(), index.column());
}

}  // namespace vidarc
