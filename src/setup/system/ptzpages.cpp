/*
 * Keeps the PTZ pages' rules apart from their widgets. The camera page sets an ID, protocol and
 * baud per camera row together with its tick group; the speed page sets four speed fields per row;
 * the controller page sets a single ID, protocol and baud. PtzProtocols, built from a
 * SysEtcSnapshot, turns protocol numbers into names, list positions and baud counts, and both
 * protocol writes and baud lists consult it. Each write reports its changed fields and rows
 * through PageChange. A protocol change first lowers any baud the new protocol cannot offer, so
 * the stored baud is not left beyond the new list.
 */
#include "setup/system/ptzpages.h"

#include <algorithm>

namespace vidarc {

namespace {

using F = FieldId;

// Name code c picks entry c - 1; code 0 and codes past the end have no name.
constexpr const char* kCameraNames[] = {"Pelco-P", "Pelco-D", "Vista PD", "Dongyang", "Tavik-KB", "Vitek"};
constexpr const char* kControllerNames[] = {"Tavik-KB", "Vista KBD"};

// Protocol numbers index the SysEtc tables, from 0 to kSysEtcEntries - 1.
bool InTable(int p) { return p >= 0 && p < kSysEtcEntries; }

// The baud list a protocol offers: its count, or all six for a protocol the
// page cannot read (a byte above 63), which derives nothing.
int OfferedBauds(const PtzProtocols& protocols, uint32_t p) {
  return p < uint32_t(kSysEtcEntries) ? protocols.BaudCount(int(p)) : kBaudRates;
}

// Example: k = 3 offers 2400, 4800 and 9600 bps. k is clamped to 0-kBaudRates, so a negative count
// offers nothing.
std::vector<PageText> FirstBauds(int k) {
  const std::vector<PageText>& all = BaudEntries();
  return {all.begin(), all.begin() + std::clamp(k, 0, kBaudRates)};
}

PageText ProtocolText(const PtzProtocols& protocols, uint32_t p) {
  // A protocol outside the table, or one without a name, shows the placeholder.
  const std::string name = p < uint32_t(kSysEtcEntries) ? protocols.Name(int(p)) : std::string();
  return name.empty() ? Lit(kPlaceholderText) : Lit(name);
}

// The stored baud index picks its entry of the six-entry list.
PageText BaudText(uint32_t index) { return ShowListValue(index, BaudEntries()).text; }

// The ID list's entry of a stored ID: 0-5 stand for themselves; a larger ID
// is none of them.
uint32_t IdEntryOf(uint32_t id) { return id <= 5 ? id : uint32_t(PtzIdEntries().size()); }

// Example: row 3 sets bit 8 of the change's row mask, marking that row as changed.
void Mark(PageChange& c, F field, int index, int row) {
  c.written.push_back({field, index});
  c.rows = RowMask(c.rows | (1u << row));
}

}  // namespace

// ---- Protocols -----------------------------------------------------------------------

PtzProtocols::PtzProtocols(const SysEtcSnapshot* info, PtzTable table) : m_info(info), m_table(table) {
  // Without a snapshot the list stays empty and every name lookup yields an empty string.
  if (!info) return;
  // exValid selects the recorder's own names and list positions. Otherwise only protocols whose
  // name code the page knows are listed, in number order.
  m_recorderNames = info->exValid;
  const auto& positions = table == PtzTable::kCamera ? info->camListPos : info->kbdListPos;
  for (int p = 0; p < kSysEtcEntries; ++p) {
    const bool listed = m_recorderNames ? positions[size_t(p)] != 0 : !Name(p).empty();
    if (listed) m_listed.push_back(p);
  }
  if (m_recorderNames) {
    // stable_sort keeps ascending protocol order among protocols with equal positions.
    std::stable_sort(m_listed.begin(), m_listed.end(),
                     [&](int a, int b) { return positions[size_t(a)] < positions[size_t(b)]; });
  }
}

std::string PtzProtocols::Name(int p) const {
  if (!m_info || !InTable(p)) return {};
  if (m_recorderNames) return RecorderProtocolName(*m_info, m_table, p);
  const uint8_t code = ProtocolNameCode(*m_info, m_table, p);
  if (m_table == PtzTable::kCamera) {
    if (code >= 1 && code <= std::size(kCameraNames)) return kCameraNames[code - 1];
  } else if (code >= 1 && code <= std::size(kControllerNames)) {
    return kControllerNames[code - 1];
  }
  return {};
}

int PtzProtocols::BaudCount(int p) const {
  // The result is at least 1, so k - 1 in the callers never goes below 0. Example: a reported
  // count of 0 becomes 1, and one above kBaudRates becomes kBaudRates.
  if (!m_info || !InTable(p)) return 1;
  return std::clamp<int>(ReportedBaudCount(*m_info, m_table, p), 1, kBaudRates);
}

std::vector<PageText> PtzProtocols::ListEntries() const {
  std::vector<PageText> entries;
  // Entries follow m_listed, so list position i is protocol m_listed[i].
  for (int p : m_listed) entries.push_back(Lit(Name(p)));
  return entries;
}

int PtzProtocols::ListPosToProtocol(int position) const {
  // Returns -1 for a position outside the list.
  if (position < 0 || size_t(position) >= m_listed.size()) return -1;
  return m_listed[size_t(position)];
}

int PtzProtocols::ProtocolToListPos(int p) const {
  const auto it = std::find(m_listed.begin(), m_listed.end(), p);
  // Returns -1 for a protocol that is not listed; the callers store that value as the offer's
  // current position.
  return it == m_listed.end() ? -1 : int(it - m_listed.begin());
}

const std::vector<PageText>& BaudEntries() {
  static const std::vector<PageText> kEntries = {Lit("2400 bps"),  Lit("4800 bps"),  Lit("9600 bps"),
                                                 Lit("19200 bps"), Lit("38400 bps"), Lit("76800 bps")};
  return kEntries;
}

const std::vector<PageText>& PtzIdEntries() {
  // Indices 0-5 set the ID directly (0 is Off); indices 6 and 7 step it down and up.
  static const std::vector<PageText> kEntries = {Res(kTextOff), Lit("1"), Lit("2"),  Lit("3"),
                                                 Lit("4"),      Lit("5"), Lit("-1"), Lit("+1")};
  return kEntries;
}

PageText PtzIdText(uint32_t id) { return id == 0 ? Res(kTextOff) : Lit(std::to_string(id)); }

std::optional<uint32_t> PtzIdChoice(uint32_t id, int index) {
  if (index >= 0 && index <= 5) return uint32_t(index);
  // Example: ID 10 gives 9, and IDs 0 and 1 give 0. An ID above 256 first drops to 256, so it
  // gives 255.
  if (index == 6) return id <= 1 ? 0u : std::min<uint32_t>(id, 256) - 1;
  // Stepping up stops at 255, so ID 255 stays 255.
  if (index == 7) return std::min<uint32_t>(id + 1, 255);
  return std::nullopt;
}

// ---- PTZ setup page ---------------------------------------------------------------------

PageChange PtzSelectTab(PtzSetupState& state, PtzTab tab) {
  PageChange c;
  // A tab outside 0-2 changes nothing.
  if (int(tab) < 0 || int(tab) > 2) return c;
  state.tab = tab;
  // Switching tabs clears every tick, and every row is reported as changed. Example: 16 rows give
  // the mask 0xFFFF.
  state.ticks.ReturnAll();
  c.rows = RowMask((1u << state.ticks.Rows()) - 1);
  return c;
}

// The slider's range ends at 255, so any larger ID puts it at the end.
int PtzIdPosition(const ConfigRecord& record, int row) { return int(std::min<uint32_t>(record.Get(F::kPtzId, row), 255)); }

PageText PtzValue(const ConfigRecord& record, const PtzSetupState& state, const PtzProtocols& protocols, int row) {
  switch (state.tab) {
    case PtzTab::kId: return PtzIdText(record.Get(F::kPtzId, row));
    case PtzTab::kProtocol: return ProtocolText(protocols, record.Get(F::kPtzProtocol, row));
    case PtzTab::kBaud: return BaudText(record.Get(F::kPtzBaud, row));
  }
  return Lit(kPlaceholderText);
}

std::optional<ListOffer> PtzOffer(const ConfigRecord& record, const PtzSetupState& state,
                                  const PtzProtocols& protocols, int row) {
  // Rows outside the page, or rows whose ID field the record lacks, open no list on any tab.
  if (row < 0 || row >= state.ticks.Rows() || !record.Present(F::kPtzId, row)) return std::nullopt;
  switch (state.tab) {
    case PtzTab::kId:
      return OfferList(row, PtzIdEntries(), 100, IdEntryOf(record.Get(F::kPtzId, row)));
    case PtzTab::kProtocol: {
      ListOffer o = OfferList(row, protocols.ListEntries(), 140, 0);
      // The protocol list is in the recorder's order, so the current entry is the stored
      // protocol's list position, not its number.
      o.current = protocols.ProtocolToListPos(int(record.Get(F::kPtzProtocol, row)));
      return o;
    }
    case PtzTab::kBaud:
      // The baud list is cut to what the row's protocol offers.
      return OfferList(row, FirstBauds(OfferedBauds(protocols, record.Get(F::kPtzProtocol, row))), 140,
                       record.Get(F::kPtzBaud, row));
  }
  return std::nullopt;
}

PageChange PtzIdSliderMove(ConfigRecord& record, PtzSetupState& state, int row, int position) {
  if (state.tab != PtzTab::kId) return {};
  // Positions are clamped to 0-255 before SetValueRows writes them.
  return SetValueRows(record, F::kPtzId, 0, state.ticks, row, uint32_t(std::clamp(position, 0, 255)));
}

PageChange PtzListChosen(ConfigRecord& record, PtzSetupState& state, const PtzProtocols& protocols, int row,
                         int index) {
  PageChange c;
  if (index < 0) return c;
  // The chosen value goes to each row in row's group, not only to row itself.
  const RowMask group = state.ticks.GroupOf(row);
  switch (state.tab) {
    case PtzTab::kId:
      for (int n : RowsOf(group)) {
        // The -1 and +1 entries step from each row's own ID, so the rows keep their differences.
        const std::optional<uint32_t> id = PtzIdChoice(record.Get(F::kPtzId, n), index);
        if (id && record.Set(F::kPtzId, n, *id)) Mark(c, F::kPtzId, n, n);
      }
      break;
    case PtzTab::kProtocol: {
      const int p = protocols.ListPosToProtocol(index);
      if (p < 0) break;
      const int k = protocols.BaudCount(p);
      for (int n : RowsOf(group)) {
        // Rows the record lacks are skipped.
        if (!record.Present(F::kPtzProtocol, n)) continue;
        // The baud is lowered before the protocol changes. Example: a protocol with 3 rates and a
        // stored baud of 5 leaves baud 2.
        if (record.Get(F::kPtzBaud, n) >= uint32_t(k) && record.Set(F::kPtzBaud, n, uint32_t(k - 1)))
          Mark(c, F::kPtzBaud, n, n);
        if (record.Set(F::kPtzProtocol, n, uint32_t(p))) Mark(c, F::kPtzProtocol, n, n);
      }
      break;
    }
    case PtzTab::kBaud: {
      if (row < 0 || row >= state.ticks.Rows()) break;
      // The index must fit the clicked row's own list; an index beyond it is refused for the whole
      // group.
      if (index >= OfferedBauds(protocols, record.Get(F::kPtzProtocol, row))) break;
      for (int n : RowsOf(group)) {
        const int k = OfferedBauds(protocols, record.Get(F::kPtzProtocol, n));
        // Other rows take the index capped to their own list. Example: index 4 on a row whose
        // protocol offers 3 rates stores 2.
        const int value = n == row ? index : std::min(index, k - 1);
        if (record.Set(F::kPtzBaud, n, uint32_t(value))) Mark(c, F::kPtzBaud, n, n);
      }
      break;
    }
  }
  return c;
}

// ---- PTZ speed page ------------------------------------------------------------------------

FieldId PtzTabField(PtzTab tab, bool controller) {
  switch (tab) {
    // The controller page uses its own fields for the same three tabs.
    case PtzTab::kId: return controller ? F::kKbdId : F::kPtzId;
    case PtzTab::kProtocol: return controller ? F::kKbdProtocol : F::kPtzProtocol;
    case PtzTab::kBaud: return controller ? F::kKbdBaud : F::kPtzBaud;
  }
  return controller ? F::kKbdId : F::kPtzId;
}

FieldId PtzSpeedField(int tab) {
  constexpr F kFields[kPtzSpeedTabs] = {F::kPanLowSpeed, F::kPanHighSpeed, F::kTiltLowSpeed, F::kTiltHighSpeed};
  // A tab out of range falls back to the nearest end.
  return kFields[std::clamp(tab, 0, kPtzSpeedTabs - 1)];
}

PageChange PtzSpeedSelectTab(PtzSpeedState& state, int tab) {
  PageChange c;
  if (tab < 0 || tab >= kPtzSpeedTabs) return c;
  state.tab = tab;
  // As with the camera tabs, every tick clears and every row is reported as changed.
  state.ticks.ReturnAll();
  c.rows = RowMask((1u << state.ticks.Rows()) - 1);
  return c;
}

int PtzSpeedPosition(const ConfigRecord& record, int tab, int row) {
  // Stored speeds are 0-based and the slider is 1-based: stored 0 gives 1, and any value at or
  // above kPtzSpeedMax - 1 gives kPtzSpeedMax.
  return int(std::min<uint32_t>(record.Get(PtzSpeedField(tab), row), kPtzSpeedMax - 1) + 1);
}

PtzSpeedAnswer PtzSpeedSliderMove(ConfigRecord& record, PtzSpeedState& state, int row, int position) {
  PtzSpeedAnswer a;
  // The clamped position is returned in the answer alongside the change.
  a.position = std::clamp(position, 1, kPtzSpeedMax);
  // The record stores position - 1.
  a.change = SetValueRows(record, PtzSpeedField(state.tab), 0, state.ticks, row, uint32_t(a.position - 1));
  return a;
}

// ---- PTZ controller page ---------------------------------------------------------------------

int ControllerIdPosition(const ConfigRecord& record) { return int(std::min<uint32_t>(record.Get(F::kKbdId), 255)); }

PageText ControllerValue(const ConfigRecord& record, const PtzControllerState& state, const PtzProtocols& protocols) {
  switch (state.tab) {
    case PtzTab::kId: return PtzIdText(record.Get(F::kKbdId));
    case PtzTab::kProtocol: return ProtocolText(protocols, record.Get(F::kKbdProtocol));
    case PtzTab::kBaud: return BaudText(record.Get(F::kKbdBaud));
  }
  return Lit(kPlaceholderText);
}

std::optional<ListOffer> ControllerOffer(const ConfigRecord& record, const PtzControllerState& state,
                                         const PtzProtocols& protocols) {
  // The controller rows open no list when the record lacks the controller baud field.
  if (!record.Present(F::kKbdBaud)) return std::nullopt;
  switch (state.tab) {
    case PtzTab::kId:
      return OfferList(0, PtzIdEntries(), 100, IdEntryOf(record.Get(F::kKbdId)));
    case PtzTab::kProtocol: {
      ListOffer o = OfferList(0, protocols.ListEntries(), 140, 0);
      o.current = protocols.ProtocolToListPos(int(record.Get(F::kKbdProtocol)));
      return o;
    }
    case PtzTab::kBaud:
      return OfferList(0, FirstBauds(OfferedBauds(protocols, record.Get(F::kKbdProtocol))), 140,
                       record.Get(F::kKbdBaud));
  }
  return std::nullopt;
}

PageChange ControllerIdSliderMove(ConfigRecord& record, int position) {
  PageChange c;
  // A single value at index 0; positions outside 0-255 are clamped.
  if (record.Set(F::kKbdId, 0, uint32_t(std::clamp(position, 0, 255)))) c.written.push_back({F::kKbdId, 0});
  return c;
}

PageChange ControllerListChosen(ConfigRecord& record, const PtzControllerState& state, const PtzProtocols& protocols,
                                int index) {
  PageChange c;
  if (index < 0) return c;
  switch (state.tab) {
    case PtzTab::kId: {
      // ID choices follow the camera rules, stepping from the controller's own ID.
      const std::optional<uint32_t> id = PtzIdChoice(record.Get(F::kKbdId), index);
      if (id && record.Set(F::kKbdId, 0, *id)) c.written.push_back({F::kKbdId, 0});
      break;
    }
    case PtzTab::kProtocol: {
      const int p = protocols.ListPosToProtocol(index);
      // An unlisted position, or a record without the controller protocol field, changes nothing.
      if (p < 0 || !record.Present(F::kKbdProtocol)) break;
      const int k = protocols.BaudCount(p);
      // As on the camera page, the baud is lowered to fit the new protocol before the protocol is
      // written.
      if (record.Get(F::kKbdBaud) >= uint32_t(k) && record.Set(F::kKbdBaud, 0, uint32_t(k - 1)))
        c.written.push_back({F::kKbdBaud, 0});
      if (record.Set(F::kKbdProtocol, 0, uint32_t(p))) c.written.push_back({F::kKbdProtocol, 0});
      break;
    }
    case PtzTab::kBaud:
      // Indices beyond the protocol's baud list are refused.
      if (index >= OfferedBauds(protocols, record.Get(F::kKbdProtocol))) break;
      if (record.Set(F::kKbdBaud, 0, uint32_t(index))) c.written.push_back({F::kKbdBaud, 0});
      break;
  }
  return c;
}

}  // namespace vidarc
