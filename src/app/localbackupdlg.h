#pragma once
// The copy panel: the recording sets of the recordings folder with check
// boxes, Calculate (the ticked sets' size, shown when the chosen drive has
// room for them and the player), the drive list (mount points of real file
// systems, the last removable one chosen) and Backup, which hands the job
// to the copy worker. Sets a writer holds are not offered; no Backup while
// a copy runs.
#include <QComboBox>
#include <QTreeWidget>
#include <vector>

#include "app/localpanel.h"
#include "platform/drive.h"

namespace vidarc {

class CSkinLabel;

// A drive's text in the list: its label, or its kind when it has none
// ("Removable", "Local", "Remote", "Ramdisk"), then its mount point.
QString DriveText(const DriveEntry& d);
// The entry chosen at opening: the last removable drive, else the first
// (-1 for none).
int DefaultDrive(const std::vector<DriveEntry>& drives);

class CLocalBackupDlg : public CLocalToolPanel {
  Q_OBJECT
 public:
  static constexpr int kTemplate = 1030;
  static constexpr uint32_t kSkin = 1759;
  enum : int { kCalculate = 480, kBackup = 482, kSizeLabel = 790, kList = 1031, kDrives = 1032 };

  CLocalBackupDlg(QWidget* parent, ILocalPanelHost& host);

  const std::vector<BackupEntry>& Entries() const { return m_entries; }
  const std::vector<DriveEntry>& Drives() const { return m_drives; }
  QTreeWidget* List() const { return m_pList; }
  QComboBox* DriveCombo() const { return m_pDrives; }
  QString SizeText() const;
  bool CalculateEnabled() const;
  bool BackupEnabled() const;

  void SetTicked(int row, bool ticked);
  void OnCalculate();
  void OnDriveChanged();
  void OnBackup();

 private:
  void OnTicksChanged();
  std::string Target() const;
  bool TargetHasRoom() const;
  void ShowSize(const QString& text);

  QTreeWidget* m_pList;
  QComboBox* m_pDrives;
  CSkinTextButton* m_pCalculate;
  CSkinTextButton* m_pBackup;
  CSkinLabel* m_pSize;
  std::vector<BackupEntry> m_entries;
  std::vector<DriveEntry> m_drives;
  uint64_t m_nTotalBytes = 0;
  uint64_t m_nPlayerBytes = 0;
  bool m_bFilling = false;
};

}  // namespace vidarc
