/*
 * Runs the login form: it builds the skinned edits and buttons once, fills them from the stored
 * server setting at the start of each modal run, and on OK checks the port, saves the setting,
 * adds the server to the site list file and resolves the address before ending the run. The site
 * list runs through a replaceable function while this dialog is hidden, and DoModal enters exec
 * again afterwards. The password is wiped from the edit by every done and from m_strPassword by
 * the destructor. RunLoginDialog copies the results of an accepted run into a LoginChoice.
 */
#include "net/connectdlg.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <ctime>

#include "net/loginsetting.h"
#include "net/sitefile.h"
#include "net/sitelistdlg.h"
#include "ui/respack.h"
#include "ui/skin.h"
#include "ui/skinedit.h"
#include "util/bytes.h"
#include "util/text.h"

namespace vidarc {
namespace {

// One size serves twice: SetBackgroundId covers the 356 by 182 rectangle and SizeAndCentre gives
// the window the same size.
constexpr int kWidth = 356;
constexpr int kHeight = 182;
constexpr COLORREF kEditText = 0x783C3C;

QString Text(const std::string& s) { return BytesToText(s); }
std::string Bytes(const QLineEdit* e) { return TextToBytes(e->text()); }

}  // namespace

CConnectDlg::CConnectDlg(QWidget* parent, uint8_t alpha, bool savePassword, const std::string& dataFolder)
    : CSkinDialog(parent), m_byAlpha(alpha), m_bSavePassword(savePassword), m_strDataFolder(dataFolder) {
  SetDialogKeys(false);  // Enter is OK, Escape is Cancel
  CreateControls();
  // The default site list dialog returns false on anything but OK, which leaves the four
  // out-strings untouched; it gets 255 where this dialog passes its own alpha.
  m_runSiteList = [this](std::string& host, std::string& port, std::string& id, std::string& description) {
    CSiteListDlg dlg(parentWidget(), 255, m_bSavePassword, m_strDataFolder);
    if (dlg.DoModal() != kDlgOk) return false;
    host = dlg.m_strHost;
    port = dlg.m_strPort;
    id = dlg.m_strID;
    description = dlg.m_strDescription;
    return true;
  };
  m_showSiteNotice = [this](const QStringList& lines) { ShowSiteMessage(this, lines, false); };
}

// The password member outlives done, so that the caller can read it after OK, and is wiped only
// here.
CConnectDlg::~CConnectDlg() { WipePassword(); }

void CConnectDlg::WipePassword() {
  SecureWipe(m_strPassword);
  WipeEditText(m_editPassword);
}

void CConnectDlg::CreateControls() {
  // Only the description edit is a CColorEdit; the other four go through CNameEdit. Max lengths:
  // 256 for the address and description, 5 for the port, 8 for the ID and password.
  auto edit = [this](int id, int maxLength, bool nameFilter) {
    CSkinEdit* e = nameFilter ? static_cast<CSkinEdit*>(new CNameEdit(this, id)) : new CColorEdit(this, id);
    e->setMaxLength(maxLength);
    e->setFrame(false);
    e->SetTextColor(kEditText);
    return e;
  };
  m_editAddress = edit(IDC_CONNECT_ADDRESS, 256, true);
  m_editPort = edit(IDC_CONNECT_PORT, 5, true);
  m_editID = edit(IDC_CONNECT_ID, 8, true);
  m_editPassword = edit(IDC_CONNECT_PASSWORD, 8, true);
  m_editPassword->setEchoMode(QLineEdit::Password);
  m_editDescription = edit(IDC_CONNECT_DESCRIPTION, 256, false);

  auto button = [this](int id, uint32_t textId, uint32_t strip) {
    auto* b = new CSkinTextButton(this, id);
    b->LoadBitmaps(strip);
    b->SetFont(9, 0, 700, QStringLiteral("Arial Bold"));
    b->SetTextColours(0xFFFFFF, 0xFFFFFF, 0xFFFF00, 0x9C9C9C);
    b->SetText(0, ResText(textId), true);
    return b;
  };
  m_btnOK = button(kDlgOk, 5541, 2009);
  m_btnCancel = button(kDlgCancel, 5542, 2009);
  m_btnModify = button(IDC_CONNECT_MODIFY, 5543, 2010);
  m_btnDefault = button(IDC_CONNECT_DEFAULT, 5495, 2010);
  m_btnSiteList = new CSkinButton(this, IDC_CONNECT_SITELIST);
  m_btnSiteList->LoadBitmaps(2014);

  m_btnOK->setGeometry(138, 148, 100, 27);
  m_btnCancel->setGeometry(244, 148, 100, 27);
  m_btnSiteList->setGeometry(327, 20, 17, 23);
  // Modify and Default share one place. OnInitDialog, OnDefault, OnModify and TakeSite always show
  // one of them and hide the other.
  m_btnModify->setGeometry(246, 41, 100, 27);
  m_btnDefault->setGeometry(246, 41, 100, 27);
  m_editAddress->setGeometry(130, 23, 152, 16);
  m_editPort->setGeometry(130, 46, 107, 16);
  m_editID->setGeometry(130, 69, 210, 16);
  m_editPassword->setGeometry(130, 93, 210, 16);
  m_editDescription->setGeometry(130, 116, 210, 16);

  connect(m_btnOK, &QAbstractButton::clicked, this, [this] { OnOK(); });
  connect(m_btnCancel, &QAbstractButton::clicked, this, [this] { done(kDlgCancel); });
  connect(m_btnDefault, &QAbstractButton::clicked, this, [this] { OnDefault(); });
  connect(m_btnModify, &QAbstractButton::clicked, this, [this] { OnModify(); });
  connect(m_btnSiteList, &QAbstractButton::clicked, this, [this] { OnSiteList(); });
  // A changed address or port makes the stored description stale, but OnAddressOrPortEdited
  // ignores the setText calls OnInitDialog makes while m_bInitialized is false.
  connect(m_editAddress, &QLineEdit::textChanged, this, [this] { OnAddressOrPortEdited(); });
  connect(m_editPort, &QLineEdit::textChanged, this, [this] { OnAddressOrPortEdited(); });
  // Mouse presses reach eventFilter only for the port field, even while it is disabled.
  m_editPort->installEventFilter(this);
}

bool CConnectDlg::eventFilter(QObject* watched, QEvent* e) {
  // A click on the port field while it is disabled (the default port) takes
  // the typing away from the field that had it, so that a port typed next
  // cannot end up in the address.
  if (watched == m_editPort && e->type() == QEvent::MouseButtonPress && !m_editPort->isEnabled())
    if (QWidget* f = focusWidget()) f->clearFocus();
  return CSkinDialog::eventFilter(watched, e);
}

void CConnectDlg::OnInitDialog() {
  SetBackgroundId(2000, QRect(0, 0, kWidth, kHeight), true);
  for (int k = 0; k < 5; ++k) m_bmpLabel[k] = ResBitmap(2001 + uint32_t(k));
  SizeAndCentre(kWidth, kHeight);

  // Cleared first, so that filling the address and port below does not empty the description just
  // loaded.
  m_bInitialized = false;
  ServerSetting s = LoadServerSetting();
  m_bDefaultPort = s.defaultPort;
  m_nPort = s.port;
  m_strAddress = s.address;
  // The stored user ID is shown only when IDs may be kept; otherwise the field starts empty.
  m_strID = m_bSavePassword ? s.userId : std::string();
  SecureWipe(m_strPassword);  // never stored, never pre-filled
  m_strDescription = s.description;

  m_editAddress->setText(Text(m_strAddress));
  m_editID->setText(Text(m_strID));
  WipeEditText(m_editPassword);
  m_editDescription->setText(Text(m_strDescription));
  m_btnSiteList->EnableButton(true);

  if (m_bDefaultPort) {
    m_btnModify->show();
    m_btnDefault->hide();
    m_editPort->clear();
    m_editPort->setEnabled(false);
  } else {
    m_btnDefault->show();
    m_btnModify->hide();
    m_editPort->setText(QString::number(m_nPort));
    m_editPort->setEnabled(true);
  }
  ApplyOpacity(m_byAlpha);
  m_bInitialized = true;
}

int CConnectDlg::DoModal() {
  OnInitDialog();
  m_bInModalRun = true;
  int result = exec();
  // Each extra exec is one return from the site list. done clears the flag, so OK or Cancel given
  // while the list was open ends the loop.
  while (m_bResumeAfterSiteList) {
    // The run ended because the dialog was hidden for the site list, not by
    // OK or Cancel: the operator is back at the login.
    m_bResumeAfterSiteList = false;
    result = exec();
  }
  m_bInModalRun = false;
  return result;
}

void CConnectDlg::done(int result) {
  m_bResumeAfterSiteList = false;  // ended for good, also while the site list is open
  // Every way out (OK, Cancel, Escape, closing the window) leaves nothing of
  // the password in the edit; after OK the caller takes m_strPassword, which
  // goes with the dialog.
  WipeEditText(m_editPassword);
  CSkinDialog::done(result);
}

void CConnectDlg::OnAddressOrPortEdited() {
  if (!m_bInitialized) return;
  m_editDescription->clear();
  m_strDescription.clear();
}

void CConnectDlg::OnDefault() {
  m_btnModify->show();
  m_btnDefault->hide();
  // The disabled field shows the default port, but OnOK passes m_bDefaultPort to PortFromText
  // together with whatever the edit holds.
  m_editPort->setText(QStringLiteral("2000"));
  m_editPort->setEnabled(false);
  m_bDefaultPort = true;
  m_strPortText = "2000";
}

void CConnectDlg::OnModify() {
  m_btnDefault->show();
  m_btnModify->hide();
  m_editPort->clear();
  m_editPort->setEnabled(true);
  m_editPort->setFocus();
  m_bDefaultPort = false;
  m_strPortText.clear();
}

void CConnectDlg::TakeSite(const std::string& host, const std::string& port, const std::string& id,
                           const std::string& description) {
  m_editAddress->setText(Text(host));
  // A site logs in on its own port, also when the dialog was on the default
  // port.
  m_bDefaultPort = false;
  m_btnDefault->show();
  m_btnModify->hide();
  m_editPort->setEnabled(true);
  m_editPort->setText(Text(port));
  // Same rule as OnInitDialog: a site's ID is only shown when IDs may be kept.
  m_editID->setText(m_bSavePassword ? Text(id) : QString());
  WipeEditText(m_editPassword);  // a site never holds a password
  m_editDescription->setText(Text(description));  // last: editing the address empties it
}

void CConnectDlg::OnSiteList() {
  std::string host, port, id, description;
  // The resume flag is set only inside DoModal's run while the dialog is shown, because hiding it
  // there ends exec. Called outside a run, OnSiteList only hides and shows.
  if (m_bInModalRun && isVisible()) m_bResumeAfterSiteList = true;
  hide();
  // With no site list function set, nothing is taken and the fields stay as they were.
  bool taken = m_runSiteList && m_runSiteList(host, port, id, description);
  if (taken) TakeSite(host, port, id, description);
  show();
}

bool CConnectDlg::OnOK() {
  // A port out of range keeps the dialog open with the port field emptied and focused; nothing is
  // read, saved or added before this check.
  m_strPortText = Bytes(m_editPort);
  m_nPort = PortFromText(m_bDefaultPort, m_strPortText);
  if (!IsValidPort(m_nPort)) {
    m_editPort->setFocus();
    m_editPort->clear();
    return false;
  }
  m_strAddress = Bytes(m_editAddress);
  m_strID = Bytes(m_editID);
  // The previous password is wiped before the member is given the new bytes.
  SecureWipe(m_strPassword);
  m_strPassword = SecretEditBytes(m_editPassword);
  m_strDescription = Bytes(m_editDescription);

  SaveServerSetting(m_strAddress, m_nPort, m_strID, m_strDescription);
  // The site list file is written only when a data folder was given. Its entry gets the current
  // time as a 32-bit count of seconds, and any lines SiteFileNotice returns are shown to the
  // operator.
  if (!m_strDataFolder.empty()) {
    SiteRecord site = MakeSite(m_strAddress, uint32_t(m_nPort), m_strID, m_strDescription, uint32_t(std::time(nullptr)));
    QStringList notice = SiteFileNotice(AddSiteEntry(SiteFilePath(m_strDataFolder), site));
    if (!notice.isEmpty() && m_showSiteNotice) m_showSiteNotice(notice);
  }
  // The registry and the site list keep the name as typed.
  m_strAddress = ResolveAddress(m_strAddress);
  // done wipes the password edit; m_strPassword keeps the typed password for the caller.
  done(kDlgOk);
  return true;
}

void CConnectDlg::keyPressEvent(QKeyEvent* e) {
  // Enter goes through OnOK, so a bad port leaves the dialog open. Escape goes through done, like
  // Cancel, so the edit is wiped either way.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    OnOK();
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    done(kDlgCancel);
    return;
  }
  CSkinDialog::keyPressEvent(e);
}

void CConnectDlg::OnEraseBkgnd(QPainter& dc) {
  CSkinDialog::OnEraseBkgnd(dc);
  // Each text id pairs with the label bitmap m_bmpLabel[k] loaded from 2001 + k. The rows are
  // drawn 23 pixels apart, at y = 24, 47, 70, 93 and 116, beside the five edits.
  static const uint32_t kLabels[5] = {5497, 5540, 5486, 5487, 5881};
  dc.setFont(MakeSkinFont(9, 400, QStringLiteral("Arial")));
  dc.setPen(Qt::white);
  for (int k = 0; k < 5; ++k) {
    QRect cell(14, 24 + 23 * k, 106, 15);
    DrawSkinBitmap(&dc, m_bmpLabel[k], cell, false, 0);
    dc.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, ResText(kLabels[k]));
  }
}

}  // namespace vidarc

// ---- For the main window ----

#include "net/logindialog.h"

namespace vidarc {

// The password copied out of the dialog is wiped when the choice is destroyed.
LoginChoice::~LoginChoice() { SecureWipe(password); }

// Returns false and leaves `out` untouched unless the run ended with OK; the dialog's own copy of
// the password goes with dlg at return.
bool RunLoginDialog(QWidget* parent, uint8_t alpha, bool savePassword, const std::string& dataFolder,
                    LoginChoice& out) {
  CConnectDlg dlg(parent, alpha, savePassword, dataFolder);
  if (dlg.DoModal() != kDlgOk) return false;
  out.address = dlg.m_strAddress;
  out.port = dlg.m_nPort;
  out.userId = dlg.m_strID;
  out.password = dlg.m_strPassword;
  out.description = dlg.m_strDescription;
  return true;
}

}  // namespace vidarc
