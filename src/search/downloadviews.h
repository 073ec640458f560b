#pragma once
// The download panels of the remote search window (the Backup strip): the
// calendar whose day opens the time range, the time range, the event list
// and the date and time. Each is a thin view over its model
// (downloadpanels.h); the three that size and start a download share
// CDownloadPanel, which sends Calculate's request through the window, shows
// the size answer and, on Backup, asks the base name and has the main window
// start the download before the window closes.
//
// User-interface thread only.
#include <QPointer>
#include <memory>

#include "search/downloadpanels.h"
#include "search/searchpanels.h"

class QTreeView;

namespace vidarc {

class IDownloadHost;

class CDownloadPanel : public CSearchPanel {
 public:
  virtual DownloadPanelModel& Model() = 0;
  CSkinTextButton* CalculateButton() const { return m_btnCalculate; }
  CSkinTextButton* BackupButton() const { return m_btnBackup; }
  QString SizeText() const;

  // Calculate (480), the size answer, Backup (482).
  void Calculate();
  void OnBackupSizeInfo(uint32_t sizeKB);
  void Backup();

 protected:
  // `closesPopups`: Calculate and Backup close the window's popups first.
  CDownloadPanel(CRemoteSearchDlg* owner, int templateId, bool closesPopups, QRect sizeLabel);
  // Buttons and label follow the model.
  void Refresh();
  void PaintSize(QPainter& p);
  QRect m_rcSize;

 private:
  IDownloadHost* Host() const;
  bool m_bClosesPopups;
  CSkinTextButton* m_btnCalculate = nullptr;
  CSkinTextButton* m_btnBackup = nullptr;
};

// Download calendar (1022): the remote calendar whose day asks for the
// day's download map.
class CBackupCalendarDlg : public CRemoteCalendarDlg {
 public:
  static constexpr PanelKind kKind = PanelKind::kBackupCalendar;
  explicit CBackupCalendarDlg(CRemoteSearchDlg* owner);
  void ClickDay(int j) override;
};

// Download time range (1021).
class CBackupTimeLineDlg : public CDownloadPanel {
 public:
  static constexpr PanelKind kKind = PanelKind::kBackupTimeLine;
  CBackupTimeLineDlg(CRemoteSearchDlg* owner, int year, int month, int day);
  TimeRangeModel& Model() override { return m_model; }
  const std::vector<BarSource>& Sources() const { return m_sources; }
  void OnTimeSelected(int kind, int h, int m, int s) override;
  void ClickStartLabel();
  void ClickEndLabel();
  void CheckStart();
  void CheckEnd();
  void Prev();
  static QRect StartLabelRect() { return QRect(260, 8, 130, 14); }
  static QRect EndLabelRect() { return QRect(260, 31, 130, 14); }

 protected:
  void PaintPanel(QPainter& p) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void Changed();
  TimeRangeModel m_model;
  std::vector<BarSource> m_sources;
};

// Download event list (229).
class CBackupEventDlg : public CDownloadPanel {
 public:
  static constexpr PanelKind kKind = PanelKind::kBackupEvent;
  explicit CBackupEventDlg(CRemoteSearchDlg* owner);
  BackupEventModel& Model() override { return m_model; }
  QTreeView* View() const { return m_view; }
  CSkinTextButton* KindButton(int i) const { return m_kindButtons[size_t(i)]; }
  void Filter(EventKind k);
  void SelectRow(int row);

 protected:
  void PaintPanel(QPainter& p) override;

 private:
  BackupEventModel m_model;
  QTreeView* m_view = nullptr;
  std::array<CSkinTextButton*, 3> m_kindButtons{};
};

// Download by date and time (228).
class CBackupDateTimeDlg : public CDownloadPanel {
 public:
  static constexpr PanelKind kKind = PanelKind::kBackupDateTime;
  explicit CBackupDateTimeDlg(CRemoteSearchDlg* owner);
  BackupDateTimeModel& Model() override { return m_model; }
  // Kinds 0-2 and 4-6 the date labels, 3 and 7 the time labels.
  void ClickLabel(int kind);
  void OnListSelected(int kind, int index) override;
  void OnTimeSelected(int kind, int h, int m, int s) override;
  static QRect LabelRect(int kind);

 protected:
  void PaintPanel(QPainter& p) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  BackupDateTimeModel m_model;
};

}  // namespace vidarc
