#pragma once
// Models of the three event-action pages and the attach-image page.
//
// Each event-action page says what the recorder does when an event of its
// type occurs: action rows switched On or Off, and on the second and third
// types how long the response lasts. The three pages are one model with the
// page (1-3) as a parameter; the lines each page shows by record version are
// data (`PlanEventActionLines`), at y = 6 + 23j with a strip behind each.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "setup/frame/pagemodel.h"
#include "setup/frame/pages/camerapages.h"
#include "setup/frame/pages/pagetext.h"

namespace vidarc {

enum class EventLine : uint8_t { kRow0, kRow1, kRow2, kRow3, kRow4, kRow5, kLate, kDuration, kOption };

constexpr int kEventPages = 3;
constexpr int kEventLineTop = 6;
constexpr int kEventLinePitch = 23;
constexpr int kEventBackground = 1751;
constexpr int kEventStripBitmap = 2360;
constexpr int kEventDurationRow = 0;  // pick-list row codes
constexpr int kEventOptionRow = 1;
constexpr int kEventDurationListWidth = 70;
constexpr int kEventOptionListWidth = 140;
constexpr int kTextAttachImage = 6051;

struct EventLinePlace {
  EventLine line;
  int y;           // 6 + 23j; the strip covers (2, y - 1)-(402, y + 18)
  int buttonRow;   // On 550 + r, Off 570 + r; -1 for the duration and option lines
  int captionId;   // control id of the line's caption
  int captionText;
  bool operator==(const EventLinePlace&) const = default;
};
// The lines page `page` (1-3) shows for a record of `version`, top to bottom.
std::vector<EventLinePlace> PlanEventActionLines(int page, RecordVersion version);
bool EventLineShown(int page, RecordVersion version, EventLine line);

// The record field of a line on a page (the row byte, the duration or the
// option), and the element; false when the page has no such line.
bool EventLineField(int page, EventLine line, FieldId& field, int& index);

// The On and Off texts of a page's action rows.
struct EventOnOffTexts {
  int on, off;
};
EventOnOffTexts EventOnOffTextsOf(int page);
// Attach Image on the first page from version 3.19.
bool AttachImageShown(int page, RecordVersion version);

// An action row's pair: 1 lights On, any other value Off.
OnOffLooks EventLooks(const ConfigRecord& record, int page, EventLine line);
// On or Off of a shown action row writes that row's byte alone. The second
// and third pages then close the frame's popups.
struct EventOnOffAnswer {
  PageChange change;
  bool closePopups = false;
};
EventOnOffAnswer EventSetOnOff(ConfigRecord& record, int page, EventLine line, bool on);

// Duration list: index 0-9 stands for 5, 10, 30, 60, 90, 120, 150, 180, 210,
// 240 seconds; any other index gives 5.
uint32_t IndexToSeconds(int index);
// "%u" of the stored duration (a value of 2^31 and above shows unsigned;
// one outside the list shows as its number and stays until a choice).
std::string EventDurationText(const ConfigRecord& record, int page);
ListOffer EventDurationOffer(const ConfigRecord& record, int page);
// Option line of the third page (5423): texts 5692, 5340, 5344; a byte of 3
// or more shows the placeholder and still opens the list.
ValueShown EventOptionValue(const ConfigRecord& record);
ListOffer EventOptionOffer(const ConfigRecord& record);
// A pick-list choice: row code 0 the duration, row code 1 the option (third
// page only); any other row code nothing.
PageChange EventListChosen(ConfigRecord& record, int page, int row, int index);

// ---- Attach image -----------------------------------------------------------------
// Per camera, whether its image goes with the first type's mail (10208 +
// camera), with the group rule.

using AttachImageState = TickedPageState;
OnOffLooks AttachLooks(const ConfigRecord& record, int row);
PageChange AttachSetOnOff(ConfigRecord& record, AttachImageState& state, int row, bool on);

}  // namespace vidarc
