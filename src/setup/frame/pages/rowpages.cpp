// The row pages of the Display menu's pages built so far: each adapts a page
// model to the generic row view (rowpage.h) and adds nothing of its own.
#include "setup/frame/pages/camerapages.h"
#include "setup/frame/pages/displayoptionpage.h"
#include "setup/frame/rowpage.h"

namespace vidarc {

namespace {

// The background of the covert page only; the display option page takes its background from its
// layout.
constexpr int kPageBackground = 1721;

// Camera covert: one On/Off pair per camera, with check boxes.
class CovertRows final : public IRowPage {
 public:
  // The covert state is built from the page context, and its tick rows set how many camera rows
  // the page describes.
  explicit CovertRows(const PageContext& context) : m_state(context) {}
  int Background() const override { return kPageBackground; }
  std::vector<RowLine> Describe(const ConfigRecord& record) const override {
    std::vector<RowLine> lines;
    // One line per tick row, starting at row 0, so a line index equals the camera row. Row 2, for
    // example, sits at kRowTop + 2 * kRowPitch and is labelled "%s03".
    for (int r = 0; r < m_state.ticks.Rows(); ++r) {
      RowLine l;
      l.kind = RowKind::kOnOff;
      l.label = CameraLabel(r);
      l.y = kRowTop + kRowPitch * r;
      l.tickRow = r;
      l.labelWidth = 60;
      // The looks are read from the record on each Describe, so describing the page again after a
      // change shows the new bytes; the field names camera r's covert element.
      l.looks = CovertLooks(record, r);
      l.field = FieldRef{FieldId::kCovert, r};
      lines.push_back(l);
    }
    return lines;
  }
  bool HasTicks() const override { return true; }
  bool Ticked(int tickRow) const override { return m_state.ticks.Ticked(tickRow); }
  void SetTick(int tickRow, bool ticked) override { m_state.ticks.SetTick(tickRow, ticked); }
  void AllCheck() override { m_state.ticks.AllCheck(); }
  void ReturnAll() override { m_state.ticks.ReturnAll(); }
  PageChange OnOnOff(ConfigRecord& record, int line, bool on) override {
    // The line index can be passed straight on as the camera row, because Describe emits the rows
    // in order from 0.
    return CovertSetOnOff(record, m_state, line, on);
  }
  // Covert rows have no lists, sliders, value popups or number entries, so these return an empty
  // offer or no change.
  ListOffer Offer(const ConfigRecord&, int) const override { return {}; }
  PageChange OnListChosen(ConfigRecord&, int, int) override { return {}; }
  PageChange OnSlider(ConfigRecord&, int, int) override { return {}; }
  PageChange OnValueChosen(ConfigRecord&, int, int) override { return {}; }
  PageChange OnNumberChosen(ConfigRecord&, int, int, int, int) override { return {}; }

 private:
  CovertPageState m_state;
};

// Display option: list rows and On/Off rows as the record's version places
// them; check boxes on the On/Off rows only.
class DisplayOptionRows final : public IRowPage {
 public:
  // The layout is planned once, from the version given at construction, and Background and
  // Describe both follow that plan.
  explicit DisplayOptionRows(RecordVersion version) : m_version(version), m_layout(PlanDisplayOption(version)) {}
  int Background() const override { return m_layout.background; }
  std::vector<RowLine> Describe(const ConfigRecord& record) const override {
    std::vector<RowLine> lines;
    // Lines come in the layout's row order, so a line index handed back by the view indexes
    // m_layout.rows through At.
    for (const DisplayRowPlace& p : m_layout.rows) {
      const DisplayRowDef& d = DisplayDef(p.row);
      RowLine l;
      l.label = d.name;
      l.y = p.y;
      // The first row's name is the longest; the value column stands right
      // of the widest names.
      l.labelWidth = p.row == DisplayRow::k636 ? 134 : 124;
      l.onX = 175;
      l.valueX = 185;
      l.valueWidth = 155;
      l.field = FieldRef{d.field, 0};
      // A row definition with an On/Off row index becomes an On/Off line with a check box; any
      // other becomes a list line showing its value.
      if (d.onOffRow >= 0) {
        l.kind = RowKind::kOnOff;
        l.tickRow = d.onOffRow;
        l.looks = DisplayOnOffLooks(record, d.onOffRow);
      } else {
        l.kind = RowKind::kList;
        l.value = DisplayValue(record, p.row);
      }
      lines.push_back(l);
    }
    return lines;
  }
  bool HasTicks() const override { return true; }
  bool Ticked(int tickRow) const override { return m_state.ticks.Ticked(tickRow); }
  // Setting a tick and checking all go through the model with the version, while ReturnAll clears
  // the tick state directly.
  void SetTick(int tickRow, bool ticked) override { DisplaySetTick(m_state, m_version, tickRow, ticked); }
  void AllCheck() override { DisplayAllCheck(m_state, m_version); }
  void ReturnAll() override { m_state.ticks.ReturnAll(); }
  PageChange OnOnOff(ConfigRecord& record, int line, bool on) override {
    const DisplayRowDef* d = At(line);
    // A line out of range, or a line without an On/Off row, changes nothing.
    if (!d || d->onOffRow < 0) return {};
    return DisplaySetOnOff(record, m_state, d->onOffRow, on);
  }
  ListOffer Offer(const ConfigRecord& record, int line) const override {
    const DisplayRowDef* d = At(line);
    if (!d || d->pickRow < 0) return {};
    // The offer is asked by the row id, but a choice is applied by the row's pick-row index.
    return DisplayOffer(record, d->row);
  }
  PageChange OnListChosen(ConfigRecord& record, int line, int index) override {
    const DisplayRowDef* d = At(line);
    if (!d || d->pickRow < 0) return {};
    return DisplayChosen(record, d->pickRow, index);
  }
  PageChange OnSlider(ConfigRecord&, int, int) override { return {}; }
  PageChange OnValueChosen(ConfigRecord&, int, int) override { return {}; }
  PageChange OnNumberChosen(ConfigRecord&, int, int, int, int) override { return {}; }

 private:
  const DisplayRowDef* At(int line) const {
    // A negative line index, or one past the layout's rows, gives null instead of indexing the
    // layout.
    if (line < 0 || size_t(line) >= m_layout.rows.size()) return nullptr;
    return &DisplayDef(m_layout.rows[size_t(line)].row);
  }
  RecordVersion m_version;
  DisplayOptionLayout m_layout;
  DisplayOptionState m_state;
};

}  // namespace

// Only the covert and display option slots have a row page here; any other slot gets null.
std::unique_ptr<IRowPage> MakeRowPage(SetupSlot slot, const PageContext& context, const ConfigRecord& record) {
  switch (slot) {
    case SetupSlot::kCameraCovert: return std::make_unique<CovertRows>(context);
    // The display option page takes only the record's version from the record, and it does not use
    // the context.
    case SetupSlot::kDisplayOption: return std::make_unique<DisplayOptionRows>(record.Version());
    default: return nullptr;
  }
}

}  // namespace vidarc
