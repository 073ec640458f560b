#pragma once
// The event interval page and the Info strip's two panels: thin views over
// intervalsearch.h and inforows.h.
//
// User-interface thread only.
#include "search/intervalsearch.h"
#include "search/inforows.h"
#include "search/searchpanels.h"

class QTreeView;

namespace vidarc {

// Start and end of an event search (1026); Search sends INTERVAL_INFO_REQ
// and the answer opens the event list of the open strip.
class CEventIntervalDlg : public CSearchPanel {
 public:
  static constexpr PanelKind kKind = PanelKind::kEventInterval;
  explicit CEventIntervalDlg(CRemoteSearchDlg* owner);
  IntervalSearchModel& Model() { return m_model; }
  // Value fields 796-798 / 800-802 (field numbers 0-2 and 4-6) and the
  // time fields 799 (start) and 803 (end).
  static QRect DateFieldRect(int field);
  static QRect TimeFieldRect(bool end);
  void ClickDateField(int field);
  void ClickTimeField(bool end);
  void OnListSelected(int kind, int index) override;
  void OnTimeSelected(int kind, int h, int m, int s) override;
  void OnSearch();

 protected:
  void PaintPanel(QPainter& p) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  IntervalSearchModel m_model;
};

// A three-column list of the Info panels (915).
class CInfoListPanel : public CSearchPanel {
 public:
  CInfoListPanel(CRemoteSearchDlg* owner, int templateId, const std::vector<InfoRow>& rows,
                 const std::array<int, 3>& widths);
  const std::vector<InfoRow>& Rows() const { return m_rows; }
  QTreeView* View() const { return m_view; }

 private:
  std::vector<InfoRow> m_rows;
  QTreeView* m_view = nullptr;
};

// The recorder's disks and channel states from STATUS_INFO_ACK (240).
class CStatusInfoDlg : public CInfoListPanel {
 public:
  static constexpr PanelKind kKind = PanelKind::kStatusInfo;
  CStatusInfoDlg(CRemoteSearchDlg* owner, const StatusInfo& status);
  const StatusInfo& Status() const { return m_status; }

 private:
  StatusInfo m_status;
};

// What the login and the hello told of the recorder (239).
class CSystemInfoDlg : public CInfoListPanel {
 public:
  static constexpr PanelKind kKind = PanelKind::kSystemInfo;
  explicit CSystemInfoDlg(CRemoteSearchDlg* owner);
};

}  // namespace vidarc
