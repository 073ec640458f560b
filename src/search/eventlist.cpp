/*
 * The event list model for the search window's event panels. The constructor builds the entries
 * once and sorts their indexes into one row list per kind, in record order. Rows shown, selection
 * and cell text all pass through the row list of the listed kind. Open picks the first kind and
 * the remembered row; SetFilter then changes the kind and clears the choice. FindPlayedEntry and
 * PlayPlan resolve the chosen row back to its entry.
 */
#include "search/eventlist.h"

#include <cstdio>

#include "util/timeconv.h"

namespace vidarc {

std::string FormatEventTime(int dateFormat, uint32_t t) {
  // Date formats outside 0-2 give an empty cell. An unusable time is formatted as time 0.
  if (dateFormat < 0 || dateFormat > 2) return {};
  return FormatDateTime(dateFormat, IsUsableTime(t) ? t : 0);
}

std::string ChannelListText(uint32_t mask) {
  std::string out;
  // Only channels 1-16 are listed, each two digits and a space. For example, mask 0x5 gives "01 03
  // " with a trailing space.
  for (int c = 0; c < 16; ++c) {
    if (!(mask & (1u << c))) continue;
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d ", c + 1);
    out += buf;
  }
  return out;
}

std::array<int, 3> KindButtonStates(EventKind shown) {
  // Exactly one button state is 1: the shown kind's.
  std::array<int, 3> states{};
  states[size_t(EventKindIndex(shown))] = 1;
  return states;
}

EventListModel::EventListModel(std::span<const DayRecord> records, uint32_t windowMask, int dateFormat,
                               QObject* parent)
    : QAbstractTableModel(parent),
      m_entries(BuildEventEntries(records, windowMask)),
      m_nWindowMask(windowMask),
      m_nDateFormat(dateFormat) {
  // Entries whose kind byte maps to no listed kind go into no row list, so they are never shown.
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (auto k = EventKindFromRecord(m_entries[i].kind)) m_rows[size_t(EventKindIndex(*k))].push_back(uint32_t(i));
}

EventListModel::Opening EventListModel::Open(const RemotePlayState* state) {
  Opening o;
  // An active play state reopens its own kind. Otherwise the first kind with entries is used, or
  // alarm when every kind is empty.
  if (state != nullptr && state->Active()) {
    o.kind = EventKindFromPlayState(state->eventKind);
  } else {
    o.kind = EventKind::kAlarm;
    for (EventKind k : kEventKinds) {
      if (KindCount(k) > 0) {
        o.kind = k;
        break;
      }
    }
  }
  SetFilter(o.kind, false);
  if (state != nullptr) {
    // A channel mask that differs from the window's makes the remembered row 0. That row is still
    // selected only if the list has it.
    o.resetRememberedRow = state->channelMask != m_nWindowMask;
    const int row = o.resetRememberedRow ? 0 : state->eventRow;
    // The remembered row is selected only when the list has it.
    if (row >= 0 && row < rowCount()) o.selectRow = row;
  }
  // Set after SetFilter, which has cleared the selection.
  m_nSelected = o.selectRow;
  return o;
}

bool EventListModel::SetFilter(EventKind kind, bool busy) {
  // While busy the kind and selection stay unchanged, and false tells the caller nothing happened.
  if (busy) return false;
  beginResetModel();
  m_kind = kind;
  m_nSelected = -1;
  endResetModel();
  return true;
}

void EventListModel::OnSelectionChanged(int row, bool selectedAndFocused) {
  // Anything but a focused in-range row leaves nothing chosen (-1).
  m_nSelected = selectedAndFocused && row >= 0 && row < rowCount() ? row : -1;
}

const EventEntry* EventListModel::FindPlayedEntry() const {
  if (m_nSelected < 0 || m_nSelected >= rowCount()) return nullptr;
  // The row is translated through the listed kind's row list into the entry's index.
  return &m_entries[m_rows[size_t(EventKindIndex(m_kind))][size_t(m_nSelected)]];
}

std::optional<PlayRequestPlan> EventListModel::PlayPlan() const {
  const EventEntry* e = FindPlayedEntry();
  if (e == nullptr) return std::nullopt;
  return PlanEventPlay(m_nWindowMask, m_kind, m_nSelected, *e);
}

int EventListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : KindCount(m_kind);
}

int EventListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(kColumnWidths.size());
}

std::string EventListModel::CellText(int row, int column) const {
  if (row < 0 || row >= rowCount()) return {};
  const EventEntry& e = m_entries[m_rows[size_t(EventKindIndex(m_kind))][size_t(row)]];
  switch (column) {
    case 0: return FormatEventTime(m_nDateFormat, e.start);
    case 1: return FormatEventTime(m_nDateFormat, e.end);
    case 2: return ChannelListText(e.channelMask);
    default: return {};
  }
}

QVariant EventListModel::data(const QModelIndex& index, int role) const {
  // Only display text is served; every other role is empty.
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  return QString::fromStdString(CellText(index.row(), index.column()));
}

}  // namespace vidarc
