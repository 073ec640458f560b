/*
 * Plans and edits the lines of the three event-action pages. For each version band, a character
 * string per page gives the order of that page's lines. PlanEventActionLines turns the string into
 * y positions, button rows and caption ids and texts. EventLineField maps a page and line to a
 * record field and element. The On/Off and list setters write only lines that are shown for the
 * record's version and exist on that page, and they report each written element.
 */
#include "setup/frame/pages/eventactionpages.h"

#include <algorithm>

namespace vidarc {

namespace {

using L = EventLine;

// The lines of each page by version band, as the pages list them: digits
// are action rows, L the late row, D the duration, O the option.
struct LineBand {
  // The band applies from this version onward.
  RecordVersion from;
  // One string per page, page 1 first, with one character per line.
  const char* pages[kEventPages];
};
// The bands must stay in ascending order, because the planner keeps the last band the version
// reaches. A record at 3.12 gets the 3.11 band, and its page 3 is "012L34D5".
constexpr LineBand kLineBands[] = {
    {{0, 0}, {"0123", "0123", "0123"}},
    {{2, 5}, {"0123", "0123D", "0123D"}},
    {{2, 7}, {"01234", "01234D", "01234D"}},
    {{3, 4}, {"01234", "01234D", "01234D5"}},
    {{3, 11}, {"012L34", "012L34D", "012L34D5"}},
    {{3, 17}, {"012L34", "012L34D", "012L34D5O"}},
};

// Seconds in list order. Pick-list index i stores kDurations[i], so index 3 stores 60.
constexpr uint32_t kDurations[] = {5, 10, 30, 60, 90, 120, 150, 180, 210, 240};

bool ValidPage(int page) { return page >= 1 && page <= kEventPages; }

L LineOf(char c) {
  switch (c) {
    case 'L':
      return L::kLate;
    case 'D':
      return L::kDuration;
    case 'O':
      return L::kOption;
    default:
      // A digit n becomes kRow n, which relies on the row enumerators running consecutively from
      // 0.
      return L(c - '0');
  }
}

int CaptionText(L line) {
  switch (line) {
    case L::kRow0:
      return 5133;
    case L::kRow1:
      return 5130;
    case L::kRow2:
      return 5131;
    case L::kRow3:
      return 5502;
    case L::kRow4:
      return 5837;
    case L::kRow5:
      return 6080;
    case L::kLate:
      return 5030;
    case L::kDuration:
      return 5669;
    case L::kOption:
      return 6081;
  }
  return 0;
}

// Rows 0-3 use caption ids 790-793, and the other lines depend on the page. Late is 795 on page 1,
// 798 on page 2 and 799 on page 3.
int CaptionId(int page, L line) {
  if (line <= L::kRow3) return 790 + int(line);
  switch (line) {
    case L::kRow4:
      return page == 1 ? 794 : 797;
    case L::kRow5:
      return 798;
    case L::kLate:
      return page == 1 ? 795 : page == 2 ? 798 : 799;
    case L::kDuration:
      return 794;
    case L::kOption:
      return 800;
    default:
      return 0;
  }
}

// Late uses button row 5, except on page 3, where row 5 already takes 5 and Late moves to 6.
// Duration and Option have no buttons (-1).
int ButtonRow(int page, L line) {
  if (line <= L::kRow5) return int(line);
  if (line == L::kLate) return page == 3 ? 6 : 5;
  return -1;
}

// Relies on enum order: every line up to kLate is an On/Off row.
bool IsActionRow(L line) { return line <= L::kLate; }

std::vector<PageText> DurationEntries() {
  std::vector<PageText> entries;
  for (uint32_t s : kDurations) entries.push_back(Lit(std::to_string(s)));
  return entries;
}

const std::vector<PageText>& OptionEntries() {
  static const std::vector<PageText> kEntries = {Res(5692), Res(kTextOff), Res(kTextOn)};
  return kEntries;
}

}  // namespace

// An invalid page yields no lines. Lines pack without gaps, so the third character is placed at
// kEventLineTop + 2 * kEventLinePitch.
std::vector<EventLinePlace> PlanEventActionLines(int page, RecordVersion version) {
  std::vector<EventLinePlace> places;
  if (!ValidPage(page)) return places;
  const LineBand* band = &kLineBands[0];
  for (const LineBand& b : kLineBands)
    if (AtLeast(version, b.from.major, b.from.minor)) band = &b;
  int j = 0;
  for (const char* c = band->pages[page - 1]; *c; ++c, ++j) {
    const L line = LineOf(*c);
    places.push_back({line, kEventLineTop + kEventLinePitch * j, ButtonRow(page, line), CaptionId(page, line),
                      CaptionText(line)});
  }
  return places;
}

bool EventLineShown(int page, RecordVersion version, EventLine line) {
  const std::vector<EventLinePlace> places = PlanEventActionLines(page, version);
  return std::any_of(places.begin(), places.end(), [&](const EventLinePlace& p) { return p.line == line; });
}

// Rows 0-3 share each page's array field, using the row as the element. All other lines use
// element 0. A line absent from the page returns false even though field may already be set.
bool EventLineField(int page, EventLine line, FieldId& field, int& index) {
  if (!ValidPage(page)) return false;
  index = 0;
  switch (line) {
    case L::kRow0:
    case L::kRow1:
    case L::kRow2:
    case L::kRow3: {
      constexpr FieldId kRows[] = {FieldId::kEventActions1, FieldId::kEventActions2, FieldId::kEventActions3};
      field = kRows[page - 1];
      index = int(line);
      return true;
    }
    case L::kRow4: {
      constexpr FieldId kRows[] = {FieldId::kEventRow4First, FieldId::kEventRow4Second, FieldId::kEventRow4Third};
      field = kRows[page - 1];
      return true;
    }
    case L::kRow5:
      field = FieldId::kEventRow5Third;
      return page == 3;
    case L::kLate: {
      constexpr FieldId kRows[] = {FieldId::kEventLateFirst, FieldId::kEventLateSecond, FieldId::kEventLateThird};
      field = kRows[page - 1];
      return true;
    }
    case L::kDuration:
      field = page == 2 ? FieldId::kEventDuration2 : FieldId::kEventDuration3;
      return page != 1;
    case L::kOption:
      field = FieldId::kEventOptionThird;
      return page == 3;
  }
  return false;
}

EventOnOffTexts EventOnOffTextsOf(int page) { return page == 1 ? EventOnOffTexts{kTextOn, kTextOff} : EventOnOffTexts{5735, 5736}; }

bool AttachImageShown(int page, RecordVersion version) { return page == 1 && AtLeast(version, 3, 19); }

OnOffLooks EventLooks(const ConfigRecord& record, int page, EventLine line) {
  FieldId field;
  int index;
  // Non-action lines, and lines without a field on that page, look like a stored 0.
  if (!IsActionRow(line) || !EventLineField(page, line, field, index)) return LooksFor(0);
  return LooksFor(record.Get(field, index));
}

EventOnOffAnswer EventSetOnOff(ConfigRecord& record, int page, EventLine line, bool on) {
  EventOnOffAnswer answer;
  FieldId field;
  int index;
  if (!IsActionRow(line) || !EventLineShown(page, record.Version(), line)) return answer;
  if (!EventLineField(page, line, field, index)) return answer;
  // Setting any action line on pages 2 and 3 asks the caller to close open popups. The element is
  // reported only when Set says the value changed.
  answer.closePopups = page != 1;
  if (record.Set(field, index, on ? 1 : 0)) answer.change.written.push_back({field, index});
  return answer;
}

uint32_t IndexToSeconds(int index) {
  // An out-of-range index falls back to the first duration, 5 seconds.
  if (index < 0 || size_t(index) >= std::size(kDurations)) return kDurations[0];
  return kDurations[index];
}

std::string EventDurationText(const ConfigRecord& record, int page) {
  FieldId field;
  int index;
  if (!EventLineField(page, L::kDuration, field, index)) return {};
  return std::to_string(record.Get(field, index));
}

ListOffer EventDurationOffer(const ConfigRecord& record, int page) {
  FieldId field;
  int index;
  const uint32_t stored = EventLineField(page, L::kDuration, field, index) ? record.Get(field, index) : 0;
  ListOffer offer = OfferList(kEventDurationRow, DurationEntries(), kEventDurationListWidth, uint32_t(-1));
  const auto at = std::find(std::begin(kDurations), std::end(kDurations), stored);
  // A stored 60 marks entry 3. A value not in the list, such as 45, leaves no entry marked (-1).
  offer.current = at == std::end(kDurations) ? -1 : int(at - std::begin(kDurations));
  return offer;
}

ValueShown EventOptionValue(const ConfigRecord& record) {
  return ShowListValue(record.Get(FieldId::kEventOptionThird), OptionEntries());
}

ListOffer EventOptionOffer(const ConfigRecord& record) {
  return OfferList(kEventOptionRow, OptionEntries(), kEventOptionListWidth, record.Get(FieldId::kEventOptionThird));
}

PageChange EventListChosen(ConfigRecord& record, int page, int row, int index) {
  PageChange change;
  FieldId field;
  int element;
  uint32_t value;
  // Duration choices store seconds, while option choices store the index itself (0-2). Any other
  // row code writes nothing.
  if (row == kEventDurationRow) {
    if (index < 0 || size_t(index) >= std::size(kDurations)) return change;
    if (!EventLineField(page, L::kDuration, field, element)) return change;
    if (!EventLineShown(page, record.Version(), L::kDuration)) return change;
    value = IndexToSeconds(index);
  } else if (row == kEventOptionRow) {
    if (index < 0 || size_t(index) >= OptionEntries().size()) return change;
    if (!EventLineField(page, L::kOption, field, element)) return change;
    if (!EventLineShown(page, record.Version(), L::kOption)) return change;
    value = uint32_t(index);
  } else {
    return change;
  }
  if (record.Set(field, element, value)) change.written.push_back({field, element});
  return change;
}

// ---- Attach image -----------------------------------------------------------------

OnOffLooks AttachLooks(const ConfigRecord& record, int row) { return LooksFor(record.Get(FieldId::kAttachImage, row)); }

PageChange AttachSetOnOff(ConfigRecord& record, AttachImageState& state, int row, bool on) {
  // The ticks link the rows: a press on a ticked row is passed to SetOnOffRows along with the tick
  // state.
  return SetOnOffRows(record, FieldId::kAttachImage, 0, state.ticks, row, on);
}

}  // namespace vidarc
