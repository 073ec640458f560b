/*
 * Lists the caller's layout table, one row per named entry, and on OK leaves the chosen row in
 * m_nSelected. OK and Delete stay disabled until a row is selected. Delete erases the entry from
 * the shared table, rewrites the file from it at once and selects the row now at that place, or
 * the last one.
 */
#include "app/screenposlistdlg.h"

#include <QHeaderView>
#include <algorithm>

#include "ui/respack.h"
#include "util/text.h"

namespace vidarc {

namespace {
constexpr uint32_t kBackBitmap = 2015;
constexpr uint32_t kButtonStrip = 2009;
constexpr uint32_t kTextOK = 5541;
constexpr uint32_t kTextCancel = 5542;
constexpr uint32_t kTextDelete = 5242;
}  // namespace

CScreenPosListDlg::CScreenPosListDlg(QWidget* owner, uint8_t byAlpha, std::vector<ScreenLayoutRecord>* table,
                                     CScreenLayoutFile* file)
    : CSkinDialog(owner),
      m_list(this, IDC_LAYOUT_LIST),
      m_btnOK(this, IDOK),
      m_btnCancel(this, IDCANCEL),
      m_btnDelete(this, IDC_LAYOUT_DELETE),
      m_byAlpha(byAlpha),
      m_pTable(table),
      m_pFile(file) {
  // Escape cancels the list; Return chooses nothing by itself.
  SetDialogKeys(false);
  SetBackground(ResBitmap(kBackBitmap));
  const uint32_t texts[3] = {kTextOK, kTextCancel, kTextDelete};
  CSkinTextButton* buttons[3] = {&m_btnOK, &m_btnCancel, &m_btnDelete};
  for (int i = 0; i < 3; ++i) {
    buttons[i]->LoadBitmaps(kButtonStrip);
    buttons[i]->SetFont(9, 0, 700, QStringLiteral("Arial Bold"));
    buttons[i]->SetTextColours(0xFFFFFF, 0xFFFFFF, 0xFFFF00, 0x9C9C9C);
    buttons[i]->SetText(0, ResText(texts[i]), true);
  }
  m_list.SetStyle(1, 0x783C3C, 1, 9, QStringLiteral("Arial Bold"));
  m_list.SetSingleSelection(true);
  // One column as wide as the list shows (the 500 pixels of old ran past the
  // 414-pixel list and showed a horizontal scroll bar for any name).
  m_list.InsertColumn(0, QString(), 500);
  m_list.header()->setSectionResizeMode(0, QHeaderView::Stretch);
  // Entries with an empty name get no row; since free entries sit at the end of the table, row n
  // is table entry n.
  for (const ScreenLayoutRecord& r : *m_pTable)
    if (r.name[0] != 0) m_list.AppendItem(BytesToText(ScreenLayoutName(r)));
  m_list.setGeometry(10, 12, 414, 403);
  m_btnOK.setGeometry(228, 424, 100, 27);
  m_btnCancel.setGeometry(327, 424, 100, 27);
  m_btnDelete.setGeometry(13, 424, 100, 27);
  EnableChoice(false);
  SizeAndCentre(433, 457);
  ApplyOpacity(m_byAlpha);

  connect(&m_list, &QTreeWidget::itemSelectionChanged, this, &CScreenPosListDlg::OnRowSelected);
  connect(&m_btnOK, &QAbstractButton::clicked, this, [this] { done(IDOK); });
  connect(&m_btnCancel, &QAbstractButton::clicked, this, [this] { done(IDCANCEL); });
  connect(&m_btnDelete, &QAbstractButton::clicked, this, &CScreenPosListDlg::OnDelete);
}

// Any result other than IDOK, closing the window included, counts as IDCANCEL.
int CScreenPosListDlg::DoModal() { return exec() == IDOK ? IDOK : IDCANCEL; }

void CScreenPosListDlg::EnableChoice(bool on) {
  m_btnOK.EnableButton(on);
  m_btnDelete.EnableButton(on);
}

void CScreenPosListDlg::OnRowSelected() {
  const int row = m_list.GetNextSelected(-1);
  if (row < 0) return;
  m_nSelected = row;
  EnableChoice(true);
}

void CScreenPosListDlg::OnDelete() {
  const int s = m_nSelected;
  std::vector<ScreenLayoutRecord>& t = *m_pTable;
  // Checks the row against both the table and the list, so a stale or unset selection deletes
  // nothing.
  if (s < 0 || s >= int(t.size()) || s >= m_list.GetItemCount()) return;
  t.erase(t.begin() + s);
  // The blank record keeps the table's size, and it is where RewriteFile stops and clears the
  // freed slot.
  t.push_back(ScreenLayoutRecord{});
  m_pFile->Rewrite(t);
  m_nSelected = -1;
  {
    // Blocking signals keeps OnRowSelected from running while the row is removed; the selection is
    // set below.
    const QSignalBlocker quiet(m_list);
    m_list.DeleteItem(s);
  }
  const int rows = m_list.GetItemCount();
  if (rows > 0) {
    // Example: deleting row 4 of 5 leaves 4 rows and selects the new last row, 3; deleting row 1
    // of 5 selects row 1 again.
    const int next = std::min(s, rows - 1);
    m_list.SetItemState(next, CSkinListCtrl::LVIS_SELECTED | CSkinListCtrl::LVIS_FOCUSED,
                        CSkinListCtrl::LVIS_SELECTED | CSkinListCtrl::LVIS_FOCUSED);
    m_nSelected = next;
    EnableChoice(true);
  } else {
    EnableChoice(false);
  }
}

}  // namespace vidarc
