/*
 * Builds the copy panel's widgets and wires them together. Ticking a set clears the shown size and
 * enables Calculate while any set is ticked. Calculate sums the ticked sets' bytes and, when the
 * chosen drive has room for them plus the player files, shows the size and enables Backup. A drive
 * change that loses that room falls back to Calculate. Backup hands the host a job with the ticked
 * set names and the size in kilobytes. m_entries and the list's rows share one order, so a row
 * number indexes its entry.
 */
#include "app/localbackupdlg.h"

#include <QAbstractItemView>

#include "platform/library.h"
#include "ui/respack.h"
#include "ui/skinbutton.h"
#include "ui/skinlabel.h"
#include "ui/skinlist.h"

namespace vidarc {

QString DriveText(const DriveEntry& d) {
  QString name = QString::fromStdString(d.label);
  if (name.isEmpty()) {
    switch (d.type) {
      case DRIVE_REMOVABLE: name = QStringLiteral("Removable"); break;
      case DRIVE_REMOTE: name = QStringLiteral("Remote"); break;
      case DRIVE_RAMDISK: name = QStringLiteral("Ramdisk"); break;
      default: name = QStringLiteral("Local"); break;
    }
  }
  return name + QStringLiteral(" (") + QString::fromStdString(d.root) + QLatin1Char(')');
}

int DefaultDrive(const std::vector<DriveEntry>& drives) {
  // Counting down finds the last removable drive: types {local, removable, removable} give 2. With
  // no removable drive the result is 0 (the first), and an empty list gives -1, which leaves the
  // combo box with no current entry.
  for (size_t i = drives.size(); i > 0; --i)
    if (drives[i - 1].type == DRIVE_REMOVABLE) return int(i - 1);
  return drives.empty() ? -1 : 0;
}

CLocalBackupDlg::CLocalBackupDlg(QWidget* parent, ILocalPanelHost& host)
    : CLocalToolPanel(parent, host, kTemplate, kSkin) {
  m_pList = new QTreeWidget(this);
  m_pList->setObjectName(QStringLiteral("backupSets"));
  m_pList->setGeometry(2, 2, 399, 389);
  m_pList->setColumnCount(2);
  m_pList->setHeaderHidden(true);
  SkinListScrollBars(m_pList);
  m_pList->setRootIsDecorated(false);
  m_pList->setColumnWidth(0, 30);
  m_pList->setColumnWidth(1, 370);
  m_pCalculate = MakeButton(kCalculate, 5582, QRect(2, 396, 97, 22));
  m_pBackup = MakeButton(kBackup, 5585, QRect(304, 396, 97, 22));
  m_pSize = new CSkinLabel(this, kSizeLabel);
  m_pSize->SetBitmap(0, 1700);
  m_pSize->SetStyle(kLocalListTextColour, kLocalListTextColour, 0, 0, true, 9, QStringLiteral("Arial Bold"));
  m_pSize->setGeometry(103, 400, 97, 14);
  m_pDrives = new QComboBox(this);
  m_pDrives->setGeometry(205, 394, 97, 24);
  m_pDrives->view()->setMinimumWidth(300);  // mount points are longer than drive letters
  m_pCalculate->EnableButton(false);
  m_pBackup->EnableButton(false);

  const std::string folder = m_host.RecordingsFolder();
  m_bFilling = true;
  for (const std::string& name : ListBackupSets(folder)) {
    // Entries are pushed in the same order as their rows, which lets the itemChanged handler map a
    // row number straight to its entry.
    m_entries.push_back({0, name});
    auto* item = new QTreeWidgetItem(m_pList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    item->setText(1, QString::fromStdString(name));
  }
  m_bFilling = false;
  m_nPlayerBytes = PlayerFilesBytes(ProgramFolder(), RunningProgramName());

  m_drives = ListDrives();
  for (const DriveEntry& d : m_drives) m_pDrives->addItem(DriveText(d));
  m_pDrives->setCurrentIndex(DefaultDrive(m_drives));

  connect(m_pList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    // Only the check-box column counts, and a row outside m_entries is ignored.
    if (m_bFilling || column != 0) return;
    const int row = m_pList->indexOfTopLevelItem(item);
    if (row < 0 || size_t(row) >= m_entries.size()) return;
    m_entries[size_t(row)].chosen = item->checkState(0) == Qt::Checked ? 1 : 0;
    OnTicksChanged();
  });
  connect(m_pCalculate, &QAbstractButton::clicked, this, [this] { OnCalculate(); });
  connect(m_pBackup, &QAbstractButton::clicked, this, [this] { OnBackup(); });
  connect(m_pDrives, &QComboBox::currentIndexChanged, this, [this] { OnDriveChanged(); });
}

QString CLocalBackupDlg::SizeText() const { return m_pSize->Text(); }
bool CLocalBackupDlg::CalculateEnabled() const { return m_pCalculate->isEnabled(); }
bool CLocalBackupDlg::BackupEnabled() const { return m_pBackup->isEnabled(); }

void CLocalBackupDlg::SetTicked(int row, bool ticked) {
  if (QTreeWidgetItem* item = m_pList->topLevelItem(row)) item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

void CLocalBackupDlg::ShowSize(const QString& text) {
  m_pSize->SetText(text);
  m_pSize->update();
}

void CLocalBackupDlg::OnTicksChanged() {
  ShowSize(QString());
  m_pBackup->EnableButton(false);
  bool any = false;
  // Calculate is enabled exactly when at least one set is ticked, while Backup always waits for a
  // fresh Calculate.
  for (const BackupEntry& e : m_entries) any = any || e.chosen;
  m_pCalculate->EnableButton(any);
}

std::string CLocalBackupDlg::Target() const {
  const int i = m_pDrives->currentIndex();
  return i >= 0 && size_t(i) < m_drives.size() ? m_drives[size_t(i)].root : std::string();
}

bool CLocalBackupDlg::TargetHasRoom() const {
  uint64_t freeBytes = 0;
  const std::string target = Target();
  // No chosen drive, or a failed free-space query, counts as no room.
  if (target.empty() || !GetFreeBytes(target, freeBytes)) return false;
  return HasRoomFor(freeBytes, m_nTotalBytes + m_nPlayerBytes);
}

void CLocalBackupDlg::OnCalculate() {
  m_nTotalBytes = 0;
  const std::string folder = m_host.RecordingsFolder();
  for (const BackupEntry& e : m_entries)
    if (e.chosen) m_nTotalBytes += SetBytes(folder, e.name);
  // A total of zero bytes disables both buttons. A lack of room keeps Calculate enabled so that it
  // can be run again after choosing another drive.
  if (m_nTotalBytes == 0) {
    ShowSize(QString());
    m_pCalculate->EnableButton(false);
    m_pBackup->EnableButton(false);
    return;
  }
  if (!TargetHasRoom()) {
    ShowSize(QString());
    m_pCalculate->EnableButton(true);
    m_pBackup->EnableButton(false);
    return;
  }
  ShowSize(QString::fromStdString(BackupSizeText(m_nTotalBytes)));
  m_pCalculate->EnableButton(false);
  m_pBackup->EnableButton(true);
}

void CLocalBackupDlg::OnDriveChanged() {
  // An empty size text means no Calculate result is on show, so there is nothing to withdraw.
  // Otherwise the shown result stands only if the new drive still has room.
  if (SizeText().isEmpty() || TargetHasRoom()) return;
  ShowSize(QString());
  m_pCalculate->EnableButton(true);
  m_pBackup->EnableButton(false);
}

void CLocalBackupDlg::OnBackup() {
  // This call does nothing unless a Calculate has enabled Backup and no copy is already running.
  if (!BackupEnabled() || m_host.CopyRunning()) return;
  BackupJob job;
  job.programFolder = ProgramFolder();
  job.programName = RunningProgramName();
  job.sourceFolder = m_host.RecordingsFolder();
  job.targetRoot = Target();
  for (const BackupEntry& e : m_entries)
    if (e.chosen) job.sets.push_back(e.name);
  // The size is passed in kilobytes and capped to 32 bits. For example, 5,000,000 bytes shifted
  // right by 10 gives 4882.
  const uint64_t kb = m_nTotalBytes >> 10;
  // Backup is disabled before the job starts so a second click cannot start another copy; only a
  // later successful Calculate enables it again.
  m_pBackup->EnableButton(false);
  m_host.StartCopy(std::move(job), kb > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(kb));
}

}  // namespace vidarc
