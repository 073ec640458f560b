#pragma once
// Models of the PTZ setup page (per camera: ID, protocol, baud rate, on
// three tabs), the PTZ speed page (four speeds per camera) and the PTZ
// controller page (the keyboard controller's ID, protocol and baud rate).
//
// The protocols come from the recorder's system information: with
// SYS_ETC_INFO_EX the recorder's own names and baud counts, else the
// built-in names of SYS_ETC_INFO's name codes. One helper, `PtzProtocols`,
// answers for both pages: a protocol's name and baud count, the pick list,
// and which protocol a list position stands for.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "setup/frame/pagemodel.h"
#include "setup/frame/pages/pagetext.h"
#include "setup/system/systemblocks.h"
#include "setup/system/systempage.h"

namespace vidarc {

// ---- Protocols -----------------------------------------------------------------------

constexpr int kBaudRates = 6;  // 2400, 4800, 9600, 19200, 38400, 76800 bit/s

class PtzProtocols {
 public:
  // The protocols of one table as the snapshot has them (null: no session,
  // no protocols).
  PtzProtocols(const SysEtcSnapshot* info, PtzTable table);

  bool RecorderNames() const { return m_recorderNames; }
  // The name of protocol p; empty for a protocol the recorder does not have.
  std::string Name(int p) const;
  // The baud rates protocol p accepts: the first k of the list, k held to
  // 1-6 whatever the recorder reports (so a baud index is never 255).
  int BaudCount(int p) const;
  // The pick list: the protocols with a name, in protocol order.
  const std::vector<int>& Listed() const { return m_listed; }
  std::vector<PageText> ListEntries() const;
  // The protocol a list position stands for (in either mode), or -1.
  int ListPosToProtocol(int position) const;
  int ProtocolToListPos(int p) const;

 private:
  const SysEtcSnapshot* m_info;
  PtzTable m_table;
  bool m_recorderNames = false;
  std::vector<int> m_listed;
};

// "2400 bps" to "76800 bps".
const std::vector<PageText>& BaudEntries();
// The ID list: text 5340, "1" to "5", "-1", "+1".
const std::vector<PageText>& PtzIdEntries();
// An ID as its label shows it: text 5340 for 0, else the number.
PageText PtzIdText(uint32_t id);
// The ID list's choice `index` applied to an ID (0-5 the ID itself; "-1"
// stops at 0, "+1" at 255); nullopt for an index outside the list.
std::optional<uint32_t> PtzIdChoice(uint32_t id, int index);

// ---- PTZ setup page ---------------------------------------------------------------------

enum class PtzTab : int { kId, kProtocol, kBaud };
constexpr int kPtzBackground = 1720;
constexpr int kPtzSetupNext = 482;

struct PtzSetupState {
  PtzTab tab = PtzTab::kId;
  TickRows ticks;
  explicit PtzSetupState(const PageContext& context) : ticks(context.rows) {}
};

// Every tab change unticks every row and re-reads every label.
PageChange PtzSelectTab(PtzSetupState& state, PtzTab tab);
// The slider of row `row` (ID tab): its position (the stored ID).
int PtzIdPosition(const ConfigRecord& record, int row);
// What value label 806 + row shows on the current tab. A protocol above 63
// or without a name, or a baud index above 5, shows the placeholder.
PageText PtzValue(const ConfigRecord& record, const PtzSetupState& state, const PtzProtocols& protocols, int row);
// The pick list of value label 806 + row on the current tab.
std::optional<ListOffer> PtzOffer(const ConfigRecord& record, const PtzSetupState& state,
                                  const PtzProtocols& protocols, int row);
// The ID slider moved (held to 0-255), with the group rule.
PageChange PtzIdSliderMove(ConfigRecord& record, PtzSetupState& state, int row, int position);
// The pick list's choice, with the group rule. Protocol: the baud index of
// each row is lowered to the new protocol's count minus 1 when it does not
// fit. Baud: each other ticked row takes the index if its own protocol
// accepts it, else its highest.
PageChange PtzListChosen(ConfigRecord& record, PtzSetupState& state, const PtzProtocols& protocols, int row,
                         int index);

// ---- PTZ speed page ------------------------------------------------------------------------

constexpr int kPtzSpeedTabs = 4;  // pan low, pan high, tilt low, tilt high
constexpr int kPtzSpeedMax = 10;
constexpr int kPtzSpeedPrev = 482;
constexpr std::array<int, kPtzSpeedTabs> kPtzSpeedTabTexts = {5720, 5721, 5722, 5723};

struct PtzSpeedState {
  int tab = 0;
  TickRows ticks;
  explicit PtzSpeedState(const PageContext& context) : ticks(context.rows) {}
};
FieldId PtzSpeedField(int tab);
// The field a tab's rows edit: the cameras' IDs, protocols or baud rates, or
// the controller's (one element).
FieldId PtzTabField(PtzTab tab, bool controller);
PageChange PtzSpeedSelectTab(PtzSpeedState& state, int tab);
// The slider's position: the stored value plus 1, at most 10.
int PtzSpeedPosition(const ConfigRecord& record, int tab, int row);
// A slider moved: 0 springs back to 1; the group's rows store the speed
// minus 1 and their sliders move to `position`.
struct PtzSpeedAnswer {
  PageChange change;
  int position = 1;
};
PtzSpeedAnswer PtzSpeedSliderMove(ConfigRecord& record, PtzSpeedState& state, int row, int position);

// ---- PTZ controller page ---------------------------------------------------------------------

constexpr int kPtzControllerBackground = 1722;

struct PtzControllerState {
  PtzTab tab = PtzTab::kId;
};
int ControllerIdPosition(const ConfigRecord& record);
PageText ControllerValue(const ConfigRecord& record, const PtzControllerState& state, const PtzProtocols& protocols);
std::optional<ListOffer> ControllerOffer(const ConfigRecord& record, const PtzControllerState& state,
                                         const PtzProtocols& protocols);
PageChange ControllerIdSliderMove(ConfigRecord& record, int position);
PageChange ControllerListChosen(ConfigRecord& record, const PtzControllerState& state, const PtzProtocols& protocols,
                                int index);

}  // namespace vidarc
