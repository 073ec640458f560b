#pragma once
// The bookmark panel: the bookmarks of BookMarkInfo.log whose recordings
// are in the recordings folder, with their time and name; Delete, Edit and
// Save of a name, Del All, and Play from the bookmarked second. The file is
// read at every opening (bookmarks of vanished recordings are dropped from
// it then) and written after every change; a failed write is reported as
// the playback bar reports its own.
#include "app/bookmarks.h"
#include "app/localpanel.h"

namespace vidarc {

class CSkinListCtrl;
class CColorEdit;

class CBookmarkDlg : public CLocalToolPanel {
  Q_OBJECT
 public:
  static constexpr int kTemplate = 1023;
  enum : int { kList = 914, kDelete = 480, kEdit = 481, kSave = 482, kDelAll = 483, kPlay = 484, kNameEdit = 530 };

  CBookmarkDlg(QWidget* parent, ILocalPanelHost& host);

  // The bookmark file of a data folder.
  static std::string FilePath(const std::string& dataFolder);

  int SelRow() const { return m_nSelRow; }
  bool Editing() const;
  const CBookmarkTable& Table() const { return m_table; }

  void OnDelete();
  void OnEdit();
  void OnSave();
  void OnDelAll();
  void OnPlay();
  // A row became the selected and focused one.
  void OnRowSelected(int row);

 private:
  void FillList();
  void EndEditing();
  void Store();
  void SelectRow(int row);
  void EnableRowButtons(bool on);

  CSkinListCtrl* m_pList;
  CSkinTextButton* m_pDelete;
  CSkinTextButton* m_pEdit;
  CSkinTextButton* m_pSave;
  CSkinTextButton* m_pDelAll;
  CSkinTextButton* m_pPlay;
  CColorEdit* m_pName;
  CBookmarkTable m_table;
  int m_nSelRow = -1;
  bool m_bFilling = false;  // selection changes made here are not the user's
};

}  // namespace vidarc
