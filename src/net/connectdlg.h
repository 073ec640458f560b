#pragma once
// The login dialog: the recorder's address, port, user ID, password and a
// description. It remembers the last server (never the password), adds the
// server to the site list on OK, opens the site list on ">", and turns a host
// name into a dotted IPv4 address. It sends nothing to the recorder.
#include <QStringList>
#include <functional>
#include <string>

#include "ui/skinbutton.h"
#include "ui/skindialog.h"

class QLineEdit;

namespace vidarc {

// Control ids of the dialog.
constexpr int IDC_CONNECT_ADDRESS = 380;
constexpr int IDC_CONNECT_ID = 381;
constexpr int IDC_CONNECT_PASSWORD = 382;
constexpr int IDC_CONNECT_PORT = 383;
constexpr int IDC_CONNECT_DESCRIPTION = 384;
constexpr int IDC_CONNECT_DEFAULT = 385;
constexpr int IDC_CONNECT_MODIFY = 386;
constexpr int IDC_CONNECT_SITELIST = 993;

class CConnectDlg : public CSkinDialog {
  Q_OBJECT
 public:
  // savePassword: whether stored IDs are filled in; dataFolder: where the
  // site list lives.
  CConnectDlg(QWidget* parent, uint8_t alpha, bool savePassword, const std::string& dataFolder);
  ~CConnectDlg() override;

  // IDOK or IDCANCEL.
  int DoModal();

  // Fills the fields (also done by DoModal).
  void OnInitDialog();
  void OnDefault();
  void OnModify();
  void OnSiteList();
  // True when the dialog accepted (port in range).
  bool OnOK();
  // Ends the modal run with `result` (IDOK or IDCANCEL).
  void done(int result) override;

  // Takes a site from the site list into the fields.
  void TakeSite(const std::string& host, const std::string& port, const std::string& id,
                const std::string& description);

  // Results after IDOK.
  std::string m_strAddress;
  std::string m_strPortText;
  std::string m_strID;
  std::string m_strPassword;
  std::string m_strDescription;
  int m_nPort = 2000;
  bool m_bDefaultPort = true;

  // The controls (tests type into them).
  QLineEdit* m_editAddress = nullptr;
  QLineEdit* m_editPort = nullptr;
  QLineEdit* m_editID = nullptr;
  QLineEdit* m_editPassword = nullptr;
  QLineEdit* m_editDescription = nullptr;
  CSkinTextButton* m_btnOK = nullptr;
  CSkinTextButton* m_btnCancel = nullptr;
  CSkinTextButton* m_btnDefault = nullptr;
  CSkinTextButton* m_btnModify = nullptr;
  CSkinButton* m_btnSiteList = nullptr;

  // The site list runs through this (tests replace it): returns true with
  // the chosen site in the four texts.
  std::function<bool(std::string& host, std::string& port, std::string& id, std::string& description)> m_runSiteList;
  // Tells the operator why the site list was not written: full, or not a
  // site list (tests replace it).
  std::function<void(const QStringList& lines)> m_showSiteNotice;

 protected:
  void OnEraseBkgnd(QPainter& dc) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void CreateControls();
  void OnAddressOrPortEdited();
  void WipePassword();

  uint8_t m_byAlpha;
  bool m_bSavePassword;
  std::string m_strDataFolder;
  bool m_bInitialized = false;
  // Hiding the dialog for the site list ends its modal run; these let
  // DoModal carry on with the login afterwards.
  bool m_bInModalRun = false;
  bool m_bResumeAfterSiteList = false;
  QPixmap m_bmpLabel[5];
};

}  // namespace vidarc
