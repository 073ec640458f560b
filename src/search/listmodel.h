#pragma once
// The rows of the list panels (logs, details, status and information): a
// number of columns of given widths without header texts, rows added one cell
// at a time. Cell texts are cut to 127 characters.
#include <QAbstractTableModel>
#include <QString>
#include <span>
#include <vector>

namespace vidarc {

class PanelListModel : public QAbstractTableModel {
 public:
  static constexpr int kMaxColumns = 6;
  static constexpr int kMaxCellChars = 127;

  explicit PanelListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  // Columns of these widths (at most six; more are left out), no rows.
  void SetListColumns(std::span<const int> widths);
  // Column 0 opens a new row at the end; another column sets that cell of the
  // last row. Without a row, or for a column the list does not have,
  // nothing changes.
  void AddListRow(int subItem, const QString& text);
  void Clear();

  int ColumnWidth(int column) const;
  QString Cell(int row, int column) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  std::vector<int> m_widths;
  std::vector<std::vector<QString>> m_rows;
};

}  // namespace vidarc
