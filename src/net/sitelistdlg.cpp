/*
 * Shows the site list in a skinned table and lets the operator pick a site, delete sites, change
 * descriptions, import and export, writing the list file back only when it changed. OnInitDialog
 * loads m_sites and the file's state, then FillList builds the rows and m_rowSlot. m_rowSlot maps
 * each shown row to its index in m_sites, because records with an empty host get no row. Every row
 * action finds its record through m_rowSlot, so FillList must run again after any change to
 * m_sites before a row is used.
 */
#include "net/sitelistdlg.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTableWidget>

#include "platform/paths.h"
#include "ui/messagedlg.h"
#include "ui/respack.h"
#include "ui/skin.h"
#include "ui/skinedit.h"
#include "ui/skinlist.h"
#include "util/text.h"

namespace vidarc {
namespace {

// The text colour shared by the table and the description edit.
constexpr COLORREF kListText = 0x783C3C;

// Builds one skinned text button with the shared bitmap set and bold font, labelled with resource
// text `textId`; `disabled` goes in as the fourth text colour.
CSkinTextButton* TextButton(QWidget* parent, int id, uint32_t textId, const QRect& rc,
                            COLORREF disabled = 0x9C9C9C) {
  auto* b = new CSkinTextButton(parent, id);
  b->LoadBitmaps(2009);
  b->SetFont(9, 0, 700, QStringLiteral("Arial Bold"));
  b->SetTextColours(0xFFFFFF, 0xFFFFFF, 0xFFFF00, disabled);
  b->SetText(0, ResText(textId), true);
  b->setGeometry(rc);
  return b;
}

}  // namespace

// Copies the lines into a status box and runs it; with okAndCancel false only OK is offered.
bool ShowSiteMessage(QWidget* parent, const QStringList& lines, bool okAndCancel) {
  StatusBoxContent box;
  for (const QString& line : lines) box.lines.push_back(line);
  box.buttons = okAndCancel ? StatusButtons::kOkCancel : StatusButtons::kOk;
  return RunSkinStatusBox(parent, 255, box);
}

// Only kOverFull and kForeign give text; the empty list for the other states is what callers test
// to show nothing.
QStringList SiteFileNotice(SiteFileState state) {
  switch (state) {
    case SiteFileState::kOverFull:
      return {QStringLiteral("Connection lists are Full..."), QStringLiteral("Your data goes unrecorded.")};
    case SiteFileState::kForeign:
      return {QStringLiteral("Connection lists cannot be read..."), QStringLiteral("Your data goes unrecorded.")};
    case SiteFileState::kList:
    case SiteFileState::kMissing: break;
  }
  return {};
}

// Maps an add result onto the file-state notices, so kFull reads as an over-full list and
// kNotAList as a foreign file, with the same words either way.
QStringList SiteFileNotice(AddSiteResult result) {
  switch (result) {
    case AddSiteResult::kFull: return SiteFileNotice(SiteFileState::kOverFull);
    case AddSiteResult::kNotAList: return SiteFileNotice(SiteFileState::kForeign);
    case AddSiteResult::kAdded:
    case AddSiteResult::kRefreshed:
    case AddSiteResult::kFailed: break;  // a failed write is not reported
  }
  return {};
}

// The controls are made first; the default m_ask and m_chooseFile are set afterwards and may be
// replaced before DoModal. The chooser opens in the data folder's Log subfolder, and a cancelled
// file dialog gives an empty path, which OnImport and OnExport treat as nothing to do.
CSiteListDlg::CSiteListDlg(QWidget* parent, uint8_t alpha, bool savePassword, const std::string& dataFolder)
    : CSkinDialog(parent), m_byAlpha(alpha), m_bSavePassword(savePassword), m_strDataFolder(dataFolder) {
  CreateControls();
  m_ask = [this](const QStringList& lines, bool okAndCancel) { return ShowSiteMessage(this, lines, okAndCancel); };
  m_chooseFile = [this](bool save) {
    QString folder = BytesToText(JoinPath(m_strDataFolder, "Log"));
    QString filter = QStringLiteral("(*.log) (*.log)");
    QString path = save ? QFileDialog::getSaveFileName(this, QString(), folder, filter)
                        : QFileDialog::getOpenFileName(this, QString(), folder, filter);
    return TextToBytes(path);
  };
}

CSiteListDlg::~CSiteListDlg() = default;

// Edit and Save share one rectangle, and ResetEditing, OnEdit and OnSave show only one of them at
// a time. The description edit is capped at 259 characters against the 260-byte field.
void CSiteListDlg::CreateControls() {
  m_list = new QTableWidget(this);
  SetDlgCtrlID(m_list, IDC_SITE_LIST);
  m_list->setGeometry(10, 12, 414, 370);
  m_list->horizontalHeader()->hide();
  m_list->verticalHeader()->hide();
  SkinListScrollBars(m_list);
  m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_list->setShowGrid(true);
  m_list->setFont(MakeSkinFont(9, 700, QStringLiteral("Arial Bold")));
  QPalette pal = m_list->palette();
  pal.setColor(QPalette::Text, ColorRef(kListText));
  m_list->setPalette(pal);

  m_btnDelete = TextButton(this, IDC_SITE_DELETE, 5242, QRect(13, 391, 100, 27));
  m_btnEdit = TextButton(this, IDC_SITE_EDIT, 5241, QRect(113, 391, 100, 27));
  m_btnSave = TextButton(this, IDC_SITE_SAVE, 5016, QRect(113, 391, 100, 27));
  m_btnImport = TextButton(this, IDC_SITE_IMPORT, 6110, QRect(13, 424, 100, 27));
  m_btnExport = TextButton(this, IDC_SITE_EXPORT, 6111, QRect(113, 424, 100, 27));
  m_btnOK = TextButton(this, kDlgOk, 5541, QRect(228, 424, 100, 27));
  m_btnCancel = TextButton(this, kDlgCancel, 5542, QRect(327, 424, 100, 27));
  auto* description = new CColorEdit(this, IDC_SITE_DESCRIPTION);
  description->SetTextColor(kListText);
  m_editDescription = description;
  m_editDescription->setGeometry(219, 393, 196, 22);
  m_editDescription->setMaxLength(259);

  // FillList and SelectRow block the table's signals while they change it, so their own changes do
  // not come back through here.
  connect(m_list, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) { SelectRow(row); });
  connect(m_btnDelete, &QAbstractButton::clicked, this, [this] { OnDelete(); });
  connect(m_btnEdit, &QAbstractButton::clicked, this, [this] { OnEdit(); });
  connect(m_btnSave, &QAbstractButton::clicked, this, [this] { OnSave(); });
  connect(m_btnImport, &QAbstractButton::clicked, this, [this] { OnImport(); });
  connect(m_btnExport, &QAbstractButton::clicked, this, [this] { OnExport(); });
  connect(m_btnOK, &QAbstractButton::clicked, this, [this] { OnOK(); });
  connect(m_btnCancel, &QAbstractButton::clicked, this, [this] { done(kDlgCancel); });
}

// The file is read once here, and m_fileState later decides whether SaveSites may write it.
// m_bChanged starts false, so OK stays disabled until a row is picked.
void CSiteListDlg::OnInitDialog() {
  SetBackgroundId(2015, QRect(0, 0, 433, 457), true);
  SizeAndCentre(433, 457);
  // Reading stops at the list's limit, so a large file opens as fast as a
  // full list.
  m_sites = LoadSites(SiteFilePath(m_strDataFolder), &m_fileState);
  m_bChanged = false;
  FillList();
  EnableRowButtons(false);
  m_btnSave->hide();
  m_btnEdit->show();
  m_editDescription->clear();
  m_editDescription->setEnabled(false);
  ApplyOpacity(m_byAlpha);
  // A full or foreign file is reported once, with OK only, as the list opens.
  QStringList notice = SiteFileNotice(m_fileState);
  if (!notice.isEmpty() && m_ask) m_ask(notice, false);
}

int CSiteListDlg::DoModal() {
  OnInitDialog();
  return exec();
}

// Rebuilds the table from m_sites, with 4 columns including the user ID when savePassword is set
// and 3 otherwise. The rebuild clears the selection (m_nSelected = -1), so callers reselect
// afterwards. Example: hosts "a", "" and "b" give m_rowSlot {0, 2} and two rows.
void CSiteListDlg::FillList() {
  QSignalBlocker block(m_list);
  m_list->clear();
  m_rowSlot.clear();
  if (m_bSavePassword) {
    m_list->setColumnCount(4);
    const int widths[4] = {220, 50, 70, 250};
    for (int c = 0; c < 4; ++c) m_list->setColumnWidth(c, widths[c]);
  } else {
    m_list->setColumnCount(3);
    const int widths[3] = {220, 50, 250};
    for (int c = 0; c < 3; ++c) m_list->setColumnWidth(c, widths[c]);
  }
  for (size_t i = 0; i < m_sites.size(); ++i)
    if (m_sites[i].host[0]) m_rowSlot.push_back(i);
  m_list->setRowCount(int(m_rowSlot.size()));
  for (int row = 0; row < int(m_rowSlot.size()); ++row) {
    const SiteRecord& s = m_sites[m_rowSlot[size_t(row)]];
    int c = 0;
    m_list->setItem(row, c++, new QTableWidgetItem(FieldToText(s.host, sizeof(s.host))));
    m_list->setItem(row, c++, new QTableWidgetItem(QString::number(s.port)));
    if (m_bSavePassword) m_list->setItem(row, c++, new QTableWidgetItem(FieldToText(s.userId, sizeof(s.userId))));
    m_list->setItem(row, c++, new QTableWidgetItem(FieldToText(s.description, sizeof(s.description))));
  }
  m_nSelected = -1;
}

// Drops an open description edit without saving it and brings the Edit button back.
void CSiteListDlg::ResetEditing() {
  m_editDescription->clear();
  m_editDescription->setEnabled(false);
  m_btnEdit->show();
  m_btnSave->hide();
}

// Delete and Edit act on the selected row; OK takes it, or keeps a changed
// list without taking a site.
void CSiteListDlg::EnableRowButtons(bool on) {
  // OK also stays enabled for a changed list with no selection, because OnOK then saves and
  // closes.
  m_btnOK->EnableButton(on || m_bChanged);
  m_btnDelete->EnableButton(on);
  m_btnEdit->EnableButton(on);
}

// Rows outside the table are ignored. Picking a different row cancels an open description edit,
// while the same row keeps it. Signals are blocked so that selectRow does not re-enter through
// currentCellChanged.
void CSiteListDlg::SelectRow(int row) {
  if (row < 0 || row >= int(m_rowSlot.size())) return;
  if (row != m_nSelected) ResetEditing();
  m_nSelected = row;
  {
    QSignalBlocker block(m_list);
    m_list->selectRow(row);
  }
  EnableRowButtons(true);
}

void CSiteListDlg::OnDelete() {
  if (m_nSelected < 0) return;
  ResetEditing();
  int row = m_nSelected;
  // The slot, not the row, locates the record, because hidden empty-host records shift the two
  // apart. After the rebuild the same row index is selected again, or the last row if the deleted
  // one was last: deleting row 2 of 3 selects row 1 of the 2 left.
  m_sites.erase(m_sites.begin() + long(m_rowSlot[size_t(row)]));
  m_bChanged = true;
  FillList();
  int rows = int(m_rowSlot.size());
  if (rows > 0) {
    SelectRow(row < rows ? row : rows - 1);
  } else {
    EnableRowButtons(false);
  }
}

// m_sites is not touched until OnSave; Cancel or another row discards the typed text.
void CSiteListDlg::OnEdit() {
  if (m_nSelected < 0) return;
  const SiteRecord& s = m_sites[m_rowSlot[size_t(m_nSelected)]];
  m_editDescription->setText(FieldToText(s.description, sizeof(s.description)));
  m_editDescription->setEnabled(true);
  m_editDescription->setFocus();
  m_btnSave->show();
  m_btnEdit->hide();
}

void CSiteListDlg::OnSave() {
  if (m_nSelected < 0) return;
  SiteRecord& s = m_sites[m_rowSlot[size_t(m_nSelected)]];
  // CopyToField bounds the text to the field, and the cell is then filled from the stored field,
  // so it shows what was kept rather than what was typed.
  CopyToField(s.description, sizeof(s.description), TextToBytes(m_editDescription->text()));
  m_bChanged = true;
  m_editDescription->setEnabled(false);
  m_btnEdit->show();
  m_btnSave->hide();
  int col = m_bSavePassword ? 3 : 2;
  m_list->setItem(m_nSelected, col, new QTableWidgetItem(FieldToText(s.description, sizeof(s.description))));
  m_list->setFocus();
}

// Does nothing and returns false when there is neither a selection nor a change. The password
// result is always cleared, because the records hold none.
bool CSiteListDlg::OnOK() {
  if (m_nSelected < 0 && !m_bChanged) return false;
  if (m_bChanged) SaveSites();
  if (m_nSelected < 0) {
    done(kDlgCancel);  // the list is kept; no site goes to the login
    return true;
  }
  const SiteRecord& s = m_sites[m_rowSlot[size_t(m_nSelected)]];
  m_strHost = FieldToBytes(s.host, sizeof(s.host));
  m_strPort = std::to_string(s.port);
  m_strID = FieldToBytes(s.userId, sizeof(s.userId));
  m_strPassword.clear();
  m_strDescription = FieldToBytes(s.description, sizeof(s.description));
  done(kDlgOk);
  return true;
}

ImportResult CSiteListDlg::ImportFile(const std::string& path) {
  ImportQuestions q;
  // askAll shows resource text 6112 with OK and Cancel. askOne shows the duplicate's host in lower
  // case, its port and text 6113.
  q.askAll = [this] { return m_ask({ResText(6112)}, true); };
  q.askOne = [this](const SiteRecord& s) {
    QString host = FieldToText(s.host, sizeof(s.host)).toLower();
    return m_ask({host, QString::number(s.port), ResText(6113)}, true);
  };
  ImportResult r = ImportSites(path, m_sites, q);
  // An unopened file, or the program's own file name, leaves the list and its display as they
  // were.
  if (!r.opened) return r;
  // The list counts as changed only when a site was added or replaced.
  if (r.added + r.replaced > 0) m_bChanged = true;
  FillList();
  ResetEditing();
  EnableRowButtons(false);
  // Sites that found no room, or were past the file's 2000th record, are counted in one notice.
  if (r.notAdded > 0) {
    m_ask({QStringLiteral("Connection lists are Full..."),
           QStringLiteral("%1 sites were not imported.").arg(qulonglong(r.notAdded))},
          false);
  }
  return r;
}

void CSiteListDlg::OnImport() {
  std::string path = m_chooseFile ? m_chooseFile(false) : std::string();
  if (!path.empty()) ImportFile(path);
}

bool CSiteListDlg::ExportFile(const std::string& path) { return vidarc::SaveSites(path, m_sites); }

void CSiteListDlg::OnExport() {
  std::string path = m_chooseFile ? m_chooseFile(true) : std::string();
  if (!path.empty()) ExportFile(path);
}

// A file that is not the program's to write (the operator was told when the
// list opened) stays as it is; write errors are not reported.
void CSiteListDlg::SaveSites() {
  // An empty data folder means there is no list file, and over-full or foreign files are left
  // alone.
  if (m_strDataFolder.empty() || !SiteFileWritable(m_fileState)) return;
  vidarc::SaveSites(SiteFilePath(m_strDataFolder), m_sites);
}

}  // namespace vidarc
