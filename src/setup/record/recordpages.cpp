// The Rec menu's pages for the setup frame: the general record settings and
// the record option as row pages of the frame's generic view, and page
// windows of their own for the grid pages, the motion region and schedule
// pages, the More page and the copy dialog.
#include "setup/record/recordpages.h"

#include "setup/frame/rowpage.h"
#include "setup/record/recoption.h"
#include "setup/record/recordsetup.h"
#include "setup/record/recordviews.h"

namespace vidarc {

namespace {

// The Rec menu's row pages have no row check boxes: the changes are ignored.
class UntickedRows : public IRowPage {
 public:
  bool HasTicks() const override { return false; }
  bool Ticked(int) const override { return false; }
  void SetTick(int, bool) override {}
  void AllCheck() override {}
  void ReturnAll() override {}
};

// General record settings: On/Off rows, list rows and the slider-box row of
// the post-alarm duration, as the record's version places them.
class RecordSetupRows final : public UntickedRows {
 public:
  // The model is opened once, here, so its shown texts start from the record as the page was
  // built. Version and layout are also fixed at this point.
  RecordSetupRows(const PageContext& context, const ConfigRecord& record)
      : m_model(context), m_version(record.Version()), m_layout(RecordLayout(record.Version())) {
    m_model.Open(record);
  }
  int Background() const override { return RecordBackground(m_version); }
  // Lines come out in m_layout order, so a line's index is its layout position, which At relies on
  // to find the row again.
  std::vector<RowLine> Describe(const ConfigRecord& record) const override {
    std::vector<RowLine> lines;
    const RecordSetupShow& show = m_model.Show();
    for (const RecordRowPlace& p : m_layout) {
      const RecordRowDef& d = RecordRowOf(p.row);
      RowLine l;
      l.label = Res(p.labelText);
      l.y = p.labelY;
      l.labelX = p.labelX;
      l.labelWidth = p.labelWidth;
      // Button rows place their On button at the value's x. Their Off button's place (offX) is not
      // carried into the line.
      l.onX = l.valueX = p.valueX;
      l.valueWidth = p.valueWidth;
      l.field = FieldRef{d.field, 0};
      if (d.unitId) {
        l.unit = Res(d.unitText);
        l.unitX = p.unitX;
      }
      switch (d.chooser) {
        case RecordChooser::kButtons:
          l.kind = RowKind::kOnOff;
          // In kRows only the watermark and HDD rows use buttons, so every button row other than
          // the watermark takes the HDD looks.
          l.looks = p.row == RecordRow::kWatermark ? show.watermark : show.hdd;
          break;
        case RecordChooser::kPickList:
          l.kind = RowKind::kList;
          l.value = show.value[size_t(p.row)];
          break;
        case RecordChooser::kSlider: {
          l.kind = RowKind::kSliderBox;
          // The slider's bounds come from the model's popup, while its position is read straight
          // from the record. A row whose shown text is empty gets a default popup and its bounds.
          const RecordPopup popup = m_model.OpenRow(record, d.code);
          l.position = int(record.Get(d.field));
          l.lo = popup.lo;
          l.hi = popup.hi;
          break;
        }
      }
      lines.push_back(l);
    }
    return lines;
  }
  PageChange OnOnOff(ConfigRecord& record, int line, bool on) override {
    const RecordRowDef* d = At(line);
    if (!d || d->chooser != RecordChooser::kButtons) return {};
    // SetOnOff numbers the watermark 0 and the HDD 1.
    return m_model.SetOnOff(record, d->row == RecordRow::kWatermark ? 0 : 1, on);
  }
  ListOffer Offer(const ConfigRecord& record, int line) const override {
    const RecordRowDef* d = At(line);
    if (!d || d->chooser != RecordChooser::kPickList) return {};
    const RecordPopup popup = m_model.OpenRow(record, d->code);
    // Pick lists the model declines, such as the non-alarm rate in alarm mode 1 on version 3.1 and
    // later, open as an empty offer.
    return popup.kind == RecordPopup::kPickList ? popup.list : ListOffer{};
  }
  PageChange OnListChosen(ConfigRecord& record, int line, int index) override {
    const RecordRowDef* d = At(line);
    if (!d || d->chooser != RecordChooser::kPickList) return {};
    return m_model.ListChosen(record, d->code, index);
  }
  PageChange OnSlider(ConfigRecord&, int, int) override { return {}; }
  PageChange OnValueChosen(ConfigRecord&, int, int) override { return {}; }
  // Only the first number is passed on, as the post-alarm duration.
  PageChange OnNumberChosen(ConfigRecord& record, int line, int first, int, int) override {
    const RecordRowDef* d = At(line);
    if (!d || d->chooser != RecordChooser::kSlider) return {};
    return m_model.NumberChosen(record, d->code, first);
  }

 private:
  // Maps a page line to its row definition through the layout. Lines outside it give null, and
  // every handler then returns no change.
  const RecordRowDef* At(int line) const {
    if (line < 0 || size_t(line) >= m_layout.size()) return nullptr;
    return &RecordRowOf(m_layout[size_t(line)].row);
  }
  RecordSetupModel m_model;
  RecordVersion m_version;
  std::vector<RecordRowPlace> m_layout;
};

// Record option: five list rows, free of repeats.
class RecOptionRows final : public UntickedRows {
 public:
  int Background() const override { return kRecOptionBackground; }
  // Rows stand one pitch apart from kRowTop. Each value is read from the record on every call,
  // since this page keeps no state of its own.
  std::vector<RowLine> Describe(const ConfigRecord& record) const override {
    std::vector<RowLine> lines;
    for (int r = 0; r < kRecOptionRows; ++r) {
      RowLine l;
      l.kind = RowKind::kList;
      l.label = Res(kRecOptionRowTexts[r]);
      l.y = kRowTop + kRowPitch * r;
      l.labelX = kRecOptionLabelX;
      l.labelWidth = kRecOptionLabelWidth;
      l.valueX = kRecOptionValueX;
      l.valueWidth = kRecOptionValueWidth;
      l.value = RecOptionShown(record, r);
      l.field = FieldRef{FieldId::kRecordOption, r};
      lines.push_back(l);
    }
    return lines;
  }
  PageChange OnOnOff(ConfigRecord&, int, bool) override { return {}; }
  // Page lines map one to one onto the option rows, so the line number is passed on as the row.
  ListOffer Offer(const ConfigRecord& record, int line) const override { return RecOptionOffer(record, line); }
  PageChange OnListChosen(ConfigRecord& record, int line, int index) override {
    return RecOptionChosen(record, line, index);
  }
  PageChange OnSlider(ConfigRecord&, int, int) override { return {}; }
  PageChange OnValueChosen(ConfigRecord&, int, int) override { return {}; }
  PageChange OnNumberChosen(ConfigRecord&, int, int, int, int) override { return {}; }
};

std::unique_ptr<IRowPage> RecordRowPage(SetupSlot slot, const PageContext& context, const ConfigRecord& record) {
  switch (slot) {
    case SetupSlot::kRecordSetup: return std::make_unique<RecordSetupRows>(context, record);
    // The option page is built without context or record because it reads everything from the
    // record passed into each call.
    case SetupSlot::kRecOption: return std::make_unique<RecOptionRows>();
    default: return nullptr;
  }
}

// Grid slots are matched first. Only kRecGrid0 passes the frame's profile, and the other grid
// pages get 0. Slots this menu does not own give nullptr.
QWidget* RecordPageWindow(CRemoteSetupDlg* frame, SetupSlot slot) {
  for (const GridKind& k : GridKinds())
    if (k.slot == slot)
      return new CRecGridDlg(frame, k.copyKind, slot == SetupSlot::kRecGrid0 ? frame->PageArgs().profile : 0);
  switch (slot) {
    case SetupSlot::kMotionRegion: return new CMotionRegionDlg(frame);
    case SetupSlot::kRecSchedule: return new CRecScheduleDlg(frame);
    case SetupSlot::kRecMore: return new CRecMoreDlg(frame);
    case SetupSlot::kCopyCam: return new CCopyCamDlg(frame, frame->PageArgs().kind, frame->PageArgs().profile);
    default: return nullptr;
  }
}

}  // namespace

// Pairs the row-page factory with the window factory, so the frame can ask both for any slot.
SetupPageSource RecordPageSource() { return {&RecordRowPage, &RecordPageWindow}; }

}  // namespace vidarc
