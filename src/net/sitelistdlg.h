#pragma once
// The site list: the recorders logged in to, newest first. The operator picks
// one for the login fields, deletes sites, edits descriptions, imports sites
// from another list (also the older ConnectInfo100.log) and exports the list.
// The file is written only when the operator changed the list and pressed OK;
// Cancel leaves it as it was. A file the program does not write (not a site
// list, or longer than the list takes) is never touched, and the operator is
// told so when the list opens.
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "net/sitefile.h"
#include "ui/skinbutton.h"
#include "ui/skindialog.h"

class QLineEdit;
class QTableWidget;

namespace vidarc {

// Dialog results of the login dialog and the site list.
constexpr int kDlgOk = 1;
constexpr int kDlgCancel = 2;

constexpr int IDC_SITE_LIST = 914;
constexpr int IDC_SITE_DELETE = 480;
constexpr int IDC_SITE_EDIT = 481;
constexpr int IDC_SITE_SAVE = 482;
constexpr int IDC_SITE_IMPORT = 483;
constexpr int IDC_SITE_EXPORT = 484;
constexpr int IDC_SITE_DESCRIPTION = 530;

// A small skinned box of one to three lines with OK (and Cancel); true for OK.
bool ShowSiteMessage(QWidget* parent, const QStringList& lines, bool okAndCancel);

// The lines that tell the operator why the site file is not written: a full
// list, or a file that is not a site list. Empty for a file that is written.
QStringList SiteFileNotice(SiteFileState state);
QStringList SiteFileNotice(AddSiteResult result);

class CSiteListDlg : public CSkinDialog {
  Q_OBJECT
 public:
  CSiteListDlg(QWidget* parent, uint8_t alpha, bool savePassword, const std::string& dataFolder);
  ~CSiteListDlg() override;

  int DoModal();
  void OnInitDialog();

  void SelectRow(int row);
  void OnDelete();
  void OnEdit();
  void OnSave();
  // With a row selected: its site becomes the result and the dialog ends
  // with IDOK. A changed list is written first; OK on a changed list with no
  // row selected writes it and ends with IDCANCEL (no site taken).
  bool OnOK();
  // Imports one file (the file dialog gives the path).
  ImportResult ImportFile(const std::string& path);
  bool ExportFile(const std::string& path);

  const std::vector<SiteRecord>& Sites() const { return m_sites; }
  int SelectedRow() const { return m_nSelected; }
  // Whether the operator changed the list (delete, description, import).
  bool IsChanged() const { return m_bChanged; }
  SiteFileState FileState() const { return m_fileState; }

  // Results after OK.
  std::string m_strHost, m_strPort, m_strID, m_strPassword, m_strDescription;

  QTableWidget* m_list = nullptr;
  CSkinTextButton* m_btnDelete = nullptr;
  CSkinTextButton* m_btnEdit = nullptr;
  CSkinTextButton* m_btnSave = nullptr;
  CSkinTextButton* m_btnImport = nullptr;
  CSkinTextButton* m_btnExport = nullptr;
  CSkinTextButton* m_btnOK = nullptr;
  CSkinTextButton* m_btnCancel = nullptr;
  QLineEdit* m_editDescription = nullptr;

  // Questions and file choices go through these (tests replace them).
  std::function<bool(const QStringList& lines, bool okAndCancel)> m_ask;
  std::function<std::string(bool save)> m_chooseFile;

 private:
  void CreateControls();
  void FillList();
  void OnImport();
  void OnExport();
  void ResetEditing();
  void EnableRowButtons(bool on);
  void SaveSites();

  uint8_t m_byAlpha;
  bool m_bSavePassword;
  std::string m_strDataFolder;
  std::vector<SiteRecord> m_sites;
  int m_nSelected = -1;
  std::vector<size_t> m_rowSlot;  // the slot each row shows (empty hosts have no row)
  SiteFileState m_fileState = SiteFileState::kMissing;
  bool m_bChanged = false;
};

}  // namespace vidarc
