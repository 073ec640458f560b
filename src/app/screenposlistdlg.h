#pragma once
// The layout list of S-Load: one row per saved layout, newest first, with
// OK, Cancel and Delete. Delete removes the selected layout from the table
// and rewrites the file at once.
#include <vector>

#include "app/screenlayouts.h"
#include "ui/skinbutton.h"
#include "ui/skindialog.h"
#include "ui/skinlist.h"

namespace vidarc {

constexpr int IDC_LAYOUT_LIST = 914;
constexpr int IDC_LAYOUT_DELETE = 480;

class CScreenPosListDlg : public CSkinDialog {
  Q_OBJECT
 public:
  // table: the layouts as read from `file` (100 entries, free ones last).
  CScreenPosListDlg(QWidget* owner, uint8_t byAlpha, std::vector<ScreenLayoutRecord>* table,
                    CScreenLayoutFile* file);

  // IDOK (m_nSelected is the chosen row of the table) or IDCANCEL.
  int DoModal();
  void OnDelete();

  CSkinListCtrl m_list;
  CSkinTextButton m_btnOK;
  CSkinTextButton m_btnCancel;
  CSkinTextButton m_btnDelete;
  int m_nSelected = -1;
  uint8_t m_byAlpha;

 private:
  void OnRowSelected();
  void EnableChoice(bool on);

  std::vector<ScreenLayoutRecord>* m_pTable;
  CScreenLayoutFile* m_pFile;
};

}  // namespace vidarc
