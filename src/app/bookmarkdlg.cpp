/*
 * Shows the bookmark table as a two-column list of time and name, and turns each button into a
 * change of that table that is written back to the file at once. List rows and table rows share
 * indices: the list is filled in table row order, and every delete removes the same index from
 * both. m_nSelRow is the row every button acts on. Selections made by the code itself are wrapped
 * in m_bFilling so the selection handler ignores them. Editing a name enables the name box and
 * shows Save in Edit's place; choosing another row drops an unsaved name.
 */
#include "app/bookmarkdlg.h"

#include "platform/paths.h"
#include "recordings/playorigin.h"
#include "platform/msgids.h"
#include "ui/respack.h"
#include "ui/skinbutton.h"
#include "ui/skinedit.h"
#include "ui/skinlist.h"

namespace vidarc {

namespace {
// The pack's text 5563 names another window's button ("Prev"): this Play
// button takes plain "Play". 5016 is the plain "Save" every window's Save
// button shares.
constexpr uint32_t kBookmarkSaveText = 5016;
constexpr uint32_t kBookmarkPlayText = 5564;
}  // namespace

std::string CBookmarkDlg::FilePath(const std::string& dataFolder) {
  return dataFolder + "/Log/" + kBookmarkFileName;
}

CBookmarkDlg::CBookmarkDlg(QWidget* parent, ILocalPanelHost& host) : CLocalToolPanel(parent, host, kTemplate) {
  m_pList = new CSkinListCtrl(this, kList);
  m_pList->SetStyle(3, kLocalListTextColour, 1, 9, QStringLiteral("Arial Bold"));
  m_pList->setGeometry(2, 2, 399, 362);
  m_pList->SetSingleSelection(true);
  m_pList->SetHeaderVisible(false);
  m_pList->SetGridLines(true);
  m_pDelete = MakeButton(kDelete, 5242, QRect(2, 368, 97, 22));
  m_pEdit = MakeButton(kEdit, 5241, QRect(101, 368, 97, 22));
  // Save sits exactly where Edit does and starts hidden; OnEdit and EndEditing swap which of the
  // two is shown.
  m_pSave = MakeButton(kSave, kBookmarkSaveText, QRect(101, 368, 97, 22));
  m_pDelAll = MakeButton(kDelAll, 6070, QRect(2, 396, 97, 22));
  m_pPlay = MakeButton(kPlay, kBookmarkPlayText, QRect(304, 396, 97, 22));
  m_pName = new CColorEdit(this, kNameEdit);
  m_pName->setGeometry(204, 368, 196, 22);
  m_pName->SetTextColor(kLocalListTextColour);
  m_pName->setMaxLength(259);
  m_pName->setEnabled(false);
  m_pSave->hide();
  EnableRowButtons(false);
  connect(m_pDelete, &QAbstractButton::clicked, this, [this] { OnDelete(); });
  connect(m_pEdit, &QAbstractButton::clicked, this, [this] { OnEdit(); });
  connect(m_pSave, &QAbstractButton::clicked, this, [this] { OnSave(); });
  connect(m_pDelAll, &QAbstractButton::clicked, this, [this] { OnDelAll(); });
  connect(m_pPlay, &QAbstractButton::clicked, this, [this] { OnPlay(); });
  // Only a user's selection counts. Changes made inside FillList, SelectRow or the deletes set
  // m_bFilling, and a row must be both focused and selected before it becomes m_nSelRow.
  connect(m_pList, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (m_bFilling) return;
    const int row = m_pList->GetFocusRow();
    if (row >= 0 && m_pList->GetItemState(row, CSkinListCtrl::LVIS_SELECTED)) OnRowSelected(row);
  });

  const std::string path = FilePath(m_host.DataFolder());
  m_table.Load(path);
  // Bookmarks whose recordings are gone are dropped here, and the file is rewritten only when
  // Prune removed any.
  if (m_table.Prune(m_host.RecordingsFolder())) Store();
  FillList();
  // m_nSelRow is set before SelectRow, so the guarded selection change needs no handler; a value
  // outside 0..Rows()-1 leaves nothing selected and the row buttons disabled.
  const int origin = m_host.BookmarkPlayRow();
  if (origin >= 0 && origin < m_table.Rows()) {
    m_nSelRow = origin;
    SelectRow(origin);
    m_pList->scrollToItem(m_pList->topLevelItem(origin), QAbstractItemView::PositionAtTop);
    EnableRowButtons(true);
  }
}

void CBookmarkDlg::FillList() {
  m_bFilling = true;
  m_pList->DeleteAllItems();
  while (m_pList->GetColumnCount() > 0) m_pList->DeleteColumn(0);
  m_pList->InsertColumn(0, QString(), 150);
  m_pList->InsertColumn(1, QString(), 300);
  const int date = m_host.DateFormat();
  for (int r = 0; r < m_table.Rows(); ++r) {
    const BookmarkRecord& b = m_table.Row(r);
    m_pList->AppendItem(QString::fromStdString(FormatBookmarkTime(b.time, date)));
    m_pList->SetItemText(r, 1, QString::fromLatin1(b.name.data(), qsizetype(b.name.size())));
  }
  m_bFilling = false;
}

// The name box is enabled only between OnEdit and EndEditing, so its state serves as the editing
// flag.
bool CBookmarkDlg::Editing() const { return m_pName->isEnabled(); }

void CBookmarkDlg::EndEditing() {
  m_pName->clear();
  m_pName->setEnabled(false);
  m_pSave->hide();
  m_pEdit->show();
}

void CBookmarkDlg::Store() {
  // The table in memory keeps the change whether or not the write succeeds.
  if (!m_table.Save(FilePath(m_host.DataFolder()))) m_host.Report(kStatusBookmarksFull, 1);
}

void CBookmarkDlg::SelectRow(int row) {
  m_bFilling = true;
  m_pList->clearSelection();
  m_pList->SetItemState(row, CSkinListCtrl::LVIS_SELECTED | CSkinListCtrl::LVIS_FOCUSED,
                        CSkinListCtrl::LVIS_SELECTED | CSkinListCtrl::LVIS_FOCUSED);
  m_pList->EnsureVisible(row);
  m_bFilling = false;
}

void CBookmarkDlg::EnableRowButtons(bool on) {
  m_pDelete->EnableButton(on);
  m_pEdit->EnableButton(on);
  m_pPlay->EnableButton(on);
}

void CBookmarkDlg::OnRowSelected(int row) {
  if (row != m_nSelRow) EndEditing();  // an edit not saved is dropped
  m_nSelRow = row;
  EnableRowButtons(true);
}

void CBookmarkDlg::OnDelete() {
  if (m_nSelRow < 0) return;
  EndEditing();
  m_table.Remove(m_nSelRow);
  Store();
  m_bFilling = true;
  m_pList->DeleteItem(m_nSelRow);
  m_bFilling = false;
  const int rows = m_pList->GetItemCount();
  if (rows > 0) {
    // Example: deleting row 2 of three leaves two rows, and the selection moves to min(2, 1) = 1,
    // the new last row; deleting row 0 of three keeps index 0, which is now the former row 1.
    m_nSelRow = std::min(m_nSelRow, rows - 1);
    SelectRow(m_nSelRow);  // the row the buttons act on is the one shown
    EnableRowButtons(true);
  } else {
    m_nSelRow = -1;
    EnableRowButtons(false);
  }
}

void CBookmarkDlg::OnEdit() {
  if (m_nSelRow < 0) return;
  const std::string& name = m_table.Row(m_nSelRow).name;
  m_pName->setEnabled(true);
  m_pName->setText(QString::fromLatin1(name.data(), qsizetype(name.size())));
  m_pName->setFocus();
  m_pName->selectAll();
  m_pEdit->hide();
  m_pSave->show();
}

void CBookmarkDlg::OnSave() {
  if (m_nSelRow < 0) return;
  // toLatin1 turns characters outside Latin-1 into '?', and the cut to 259 bytes matches Rename's
  // limit, so the list shows exactly the bytes that were stored.
  const QByteArray text = m_pName->text().toLatin1().left(259);
  const std::string name(text.constData(), size_t(text.size()));
  m_table.Rename(m_nSelRow, name);
  Store();
  EndEditing();
  m_pList->SetItemText(m_nSelRow, 1, QString::fromLatin1(text));
  m_pList->setFocus();
}

void CBookmarkDlg::OnDelAll() {
  EndEditing();
  m_table.Clear();
  const std::string path = FilePath(m_host.DataFolder());
  // The Log folder is created first, so that Save's open with O_CREAT can make the file when it
  // does not exist.
  MakeDirs(path.substr(0, path.rfind('/')));
  Store();
  m_bFilling = true;
  m_pList->DeleteAllItems();
  m_bFilling = false;
  EnableRowButtons(false);
  m_nSelRow = -1;
}

void CBookmarkDlg::OnPlay() {
  // Nothing plays while remote playback is active or when the stored path yields no set name; the
  // request carries the row and the panel id along with the start time.
  if (m_nSelRow < 0 || m_host.RemotePlayActive()) return;
  const BookmarkRecord& b = m_table.Row(m_nSelRow);
  const std::optional<std::string> set = BookmarkSetName(b);
  if (!set) return;
  LocalPlayAsk ask;
  ask.setName = *set;
  ask.start = int32_t(b.time);
  ask.panel = kPlayPanelBookmark;
  ask.row = m_nSelRow;
  m_host.PlayLocal(ask);
}

}  // namespace vidarc
