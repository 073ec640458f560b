#pragma once
// The remote event list: the events of an event reply on the window's
// channels, shown one kind at a time (alarm, motion, audio), each row the
// start, the end and the channels of one event. Rows are the entries'
// ordinals within the shown kind. A Qt item model, so that a list of up to
// 100,000 events is formatted only where it is looked at.
#include <QAbstractTableModel>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "net/evententry.h"
#include "net/playstate.h"
#include "net/requests.h"
#include "net/searchrecords.h"

namespace vidarc {

// "yyyy-mm-dd hh:mm:ss" in the order of the date-format setting; a time of
// 2^31 or above counts as 0; another setting gives an empty text.
std::string FormatEventTime(int dateFormat, uint32_t t);
// The channels 1-16 of a mask, each as "%02d " in increasing order.
std::string ChannelListText(uint32_t mask);
// The looks of the Alarm, Motion and Audio buttons of both event lists while
// `shown` is listed: its button selected (state 1), the other two plain (0).
std::array<int, 3> KindButtonStates(EventKind shown);

class EventListModel : public QAbstractTableModel {
 public:
  static constexpr std::array<int, 3> kColumnWidths = {180, 180, 334};

  EventListModel(std::span<const DayRecord> records, uint32_t windowMask, int dateFormat,
                 QObject* parent = nullptr);

  // The opening: the first kind shown (from a running event playback, else
  // the first kind with entries), the row to select, and whether the play
  // state's remembered row is to become 0 because the channels changed since
  // that playback. `state` is null without a connection.
  struct Opening {
    EventKind kind = EventKind::kAlarm;
    int selectRow = -1;
    bool resetRememberedRow = false;
  };
  Opening Open(const RemotePlayState* state);

  // A filter button: ignored while a request is outstanding; otherwise the
  // kind is shown and nothing is selected.
  bool SetFilter(EventKind kind, bool busy);
  EventKind ShownKind() const { return m_kind; }
  int KindCount(EventKind kind) const { return int(m_rows[size_t(EventKindIndex(kind))].size()); }
  const std::vector<EventEntry>& Entries() const { return m_entries; }

  // The list's selection changed: only a row that is exactly selected and
  // focused counts.
  void OnSelectionChanged(int row, bool selectedAndFocused);
  int SelectedRow() const { return m_nSelected; }
  bool PlayEnabled(bool localPlayer) const { return m_nSelected >= 0 && !localPlayer; }

  // The entry of the shown kind at the selected row, and what Play sends.
  const EventEntry* FindPlayedEntry() const;
  std::optional<PlayRequestPlan> PlayPlan() const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  std::string CellText(int row, int column) const;

 private:
  std::vector<EventEntry> m_entries;
  std::array<std::vector<uint32_t>, 3> m_rows;  // per kind: entry indexes in ordinal order
  uint32_t m_nWindowMask;
  int m_nDateFormat;
  EventKind m_kind = EventKind::kAlarm;
  int m_nSelected = -1;
};

}  // namespace vidarc
