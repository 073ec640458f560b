// The Display menu's page windows: camera colour, camera names, sequence and
// its ETC sub-page, camera status.
#include <QAbstractButton>
#include <QApplication>

#include "setup/frame/pages/nameedit.h"
#include "setup/frame/pages/pagewindows.h"
#include "ui/messagedlg.h"
#include "ui/skinbutton.h"
#include "ui/skincheck.h"
#include "ui/skinedit.h"
#include "ui/skinlabel.h"
#include "ui/skinslider.h"

namespace vidarc {

namespace {

// Ids of the three bottom buttons. The third slot holds Reset on the colour page, ETC on the
// sequence page and Prev on the ETC sub-page.
constexpr int kIdAllCheck = 480, kIdReturnAll = 481, kIdThird = 482;
// Row i's controls take base + i, so row 3's check box is 493 and its slider is 513. Row handlers
// get i back as id - base.
constexpr int kCheckFirst = 490, kSliderFirst = 510, kEditFirst = 530, kOnFirst = 550, kOffFirst = 570;
// On the colour and status pages the camera captions are 790 + i. On the sequence page, 790-792
// caption the event modes instead.
constexpr int kLabelFirst = 790;
const QRect kAllCheckAt(2, 396, 97, 22), kReturnAllAt(103, 396, 97, 22), kThirdAt(304, 396, 97, 22);

// The page's text of an edit as the record's 8-bit characters, and back.
std::string ToBytes(const QString& text) { return text.toLatin1().toStdString(); }
// Latin-1 maps each record byte to exactly one character. The edit's character count therefore
// equals the record's byte count, and the cursor offset returned by ApplyNameEdit can be used
// directly.
QString FromBytes(const std::string& text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

}  // namespace

// ---- Camera colour ----------------------------------------------------------------

CCameraColorDlg::CCameraColorDlg(CRemoteSetupDlg* frame) : CSetupPageWnd(frame, 1720), m_state(frame->Context()) {
  // The two middle tabs share one bitmap, and the outer tabs each have their own.
  constexpr int kTabBitmaps[kColorTabs] = {2255, 2256, 2256, 2257};
  // Tab t gets id 470 + t at x = 2 + 100t, so tab 3 sits at x 302. A click runs OnTab(t).
  for (int t = 0; t < kColorTabs; ++t) {
    CSkinTextButton* b =
        TabButton(470 + t, ResString(kColorTabTexts[size_t(t)]), kTabBitmaps[t], QRect(2 + 100 * t, 0, 100, 24));
    connect(b, &QAbstractButton::clicked, this, [this, t] { OnTab(t); });
  }
  // Rows are 23 px apart. The check box is at y, the caption at y + 2, the value at y + 1 and the
  // slider at y + 3; row 2's check box is at y 76.
  for (int i = 0; i < m_state.ticks.Rows(); ++i) {
    CSkinCheckBox* c = Check(kCheckFirst + i, 6, 30 + 23 * i);
    connect(c, &QAbstractButton::clicked, this, [this, i] { OnTick(i); });
    Caption(kLabelFirst + i, Shown(CameraLabel(i)), QRect(26, 32 + 23 * i, 50, 14));
    Slider(kSliderFirst + i, QRect(103, 33 + 23 * i, 190, 9), 0, kColorMax);
    Value(806 + i, QRect(315, 31 + 23 * i, 72, 14), false);
  }
  connect(Bottom(kIdAllCheck, kTextAllCheck, kAllCheckAt), &QAbstractButton::clicked, this,
          &CCameraColorDlg::OnAllCheck);
  connect(Bottom(kIdReturnAll, kTextReturnAll, kReturnAllAt), &QAbstractButton::clicked, this,
          &CCameraColorDlg::OnReturnAll);
  connect(Bottom(kIdThird, kTextReset, kThirdAt), &QAbstractButton::clicked, this, &CCameraColorDlg::OnReset);
  // Opens on the first tab. OnTab also runs Refresh, so the sliders show the record's values
  // before the page is first drawn.
  OnTab(0);
}

void CCameraColorDlg::OnTab(int tab) {
  ColorSelectTab(m_state, tab);
  // Highlights the tab held in m_state rather than the requested one, so the buttons follow
  // whatever ColorSelectTab accepted.
  for (int t = 0; t < kColorTabs; ++t) Control<CSkinTextButton>(470 + t)->SetState(t == m_state.tab ? 1 : 0);
  Refresh();
}

// Recomputes every row from the record for the current tab. ShowField is given the current tab's
// field, so the rows' field binding is redone at each tab change.
void CCameraColorDlg::Refresh() {
  for (int i = 0; i < m_state.ticks.Rows(); ++i) {
    const int v = ColorPosition(Record(), m_state.tab, i);
    Control<CSkinSlider>(kSliderFirst + i)->SetPos(v);
    Control<CSkinLabel>(806 + i)->SetText(QString::number(v));
    Control<CSkinCheckBox>(kCheckFirst + i)->SetCheck(m_state.ticks.Ticked(i) ? 1 : 0);
    ShowField({Control(kLabelFirst + i), Control(kSliderFirst + i), Control(806 + i)},
              {ColorField(m_state.tab), i});
  }
}

// Maps the slider id back to a row and ignores ids outside this page's slider range. Refresh then
// redraws all rows, not just the moved one, so every row ColorSliderMove wrote shows its new
// value.
void CCameraColorDlg::OnSliderMove(int id, int position) {
  const int row = id - kSliderFirst;
  if (row < 0 || row >= m_state.ticks.Rows()) return;
  ColorSliderMove(Record(), m_state, row, position);
  Refresh();
}

void CCameraColorDlg::OnTick(int row) {
  // Reads the box after the click has toggled it, so the tick follows what the operator now sees.
  m_state.ticks.SetTick(row, Control<CSkinCheckBox>(kCheckFirst + row)->GetCheck() != 0);
  Refresh();
}

void CCameraColorDlg::OnAllCheck() {
  // Refresh is needed to copy the new ticks into the check boxes, which AllCheck itself does not
  // touch.
  m_state.ticks.AllCheck();
  Refresh();
}

void CCameraColorDlg::OnReturnAll() {
  m_state.ticks.ReturnAll();
  Refresh();
}

void CCameraColorDlg::OnReset() {
  // ColorReset is given m_state, so which rows it resets can depend on the ticks and the current
  // tab.
  ColorReset(Record(), m_state);
  Refresh();
}

// ---- Camera names -----------------------------------------------------------------

CCameraNameDlg::CCameraNameDlg(CRemoteSetupDlg* frame) : CSetupPageWnd(frame, 1657), m_context(frame->Context()) {
  // One edit per context row. The edit is read-only where the record has no title element for that
  // row.
  for (int i = 0; i < m_context.rows; ++i) {
    // No typing limit on the edit itself: it would cut a longer title the
    // recorder sent; the limit applies to what the operator adds.
    CNameEdit* e = Edit(kEditFirst + i, QRect(87, 6 + 23 * i, 308, 17));
    e->setText(FromBytes(TitleShown(Record(), i)));
    e->setReadOnly(!Record().Present(FieldId::kCameraTitle, i));
    // textEdited fires only on typing, not on setText. The correction written back in OnNameEdited
    // therefore does not re-enter this handler.
    connect(e, &QLineEdit::textEdited, this, [this, i] { OnNameEdited(i); });
    Caption(kLabelFirst + i, Shown(CameraLabel(i)), QRect(9, 9 + 23 * i, 50, 14));
    ShowField({e, Control(kLabelFirst + i)}, {FieldId::kCameraTitle, i});
  }
}

// ApplyNameEdit compares the typed text with the stored title under the title rules. It returns
// the text to keep, a cursor position and whether anything changed.
void CCameraNameDlg::OnNameEdited(int row) {
  CNameEdit* e = Control<CNameEdit>(kEditFirst + row);
  if (!e) return;
  const NameEditResult r = ApplyNameEdit(TitleShown(Record(), row), ToBytes(e->text()), kCameraTitleRules);
  const QString shown = FromBytes(r.text);
  // The text is written back only when the rules altered what was typed. setText moves the cursor,
  // so it is restored to r.cursor.
  if (shown != e->text()) {
    e->setText(shown);
    e->setCursorPosition(int(r.cursor));
  }
  // Only a real change reaches TitleEdited, so an edit rejected entirely writes nothing to the
  // record.
  if (r.changed) TitleEdited(Record(), m_context, row, r.text);
}

// ---- Sequence ---------------------------------------------------------------------

namespace {

// Mode k has On id 590 + k and Off id 597 + k.
constexpr int kModeOnFirst = 590, kModeOffFirst = 597;
// The camera captions start at 793 because 790-792 caption the event modes. Dwell values start at
// 809 and group labels at 825.
constexpr int kCameraLabelFirst = 793, kDwellLabelFirst = 809, kGroupLabelFirst = 825;
// Captions of the pane modes (the event modes have texts of their own).
constexpr int kPaneLabelFirst = 831;
// Captions of pane modes 0-3; modes from 4 on take their captions from kEventModeTexts.
constexpr const char* kPaneCaptions[4] = {"1", "4", "9", "16"};
constexpr int kEventModeTexts[3] = {5130, 5131, 5132};

}  // namespace

// m_state is built from m_context in the initializer list. m_context must therefore be declared
// before m_state, or m_state would read an unconstructed member.
CSequenceDlg::CSequenceDlg(CRemoteSetupDlg* frame)
    : CSetupPageWnd(frame, kSequenceModeBackground), m_context(frame->Context()), m_state(m_context) {
  connect(TabButton(470, ResString(kSequenceModeTabText), 2250, QRect(2, 0, 200, 24)), &QAbstractButton::clicked,
          this, &CSequenceDlg::OnModeTab);
  // The Duration tab (471) and the On/Off tab (472) share one rect. ShowTabLooks shows exactly one
  // of them, chosen from the record.
  connect(TabButton(471, ResString(kSequenceDurationTabText), 2251, QRect(202, 0, 200, 24)),
          &QAbstractButton::clicked, this, &CSequenceDlg::OnDurationTab);
  connect(TabButton(472, ResString(kTextOn) + "/" + ResString(kTextOff), 2251, QRect(202, 0, 200, 24)),
          &QAbstractButton::clicked, this, &CSequenceDlg::OnEventTab);
  connect(Bottom(kIdAllCheck, kTextAllCheck, kAllCheckAt), &QAbstractButton::clicked, this,
          &CSequenceDlg::OnAllCheck);
  connect(Bottom(kIdReturnAll, kTextReturnAll, kReturnAllAt), &QAbstractButton::clicked, this,
          &CSequenceDlg::OnReturnAll);
  CSkinTextButton* etc = Bottom(kIdThird, kSequenceEtcText, kThirdAt);
  connect(etc, &QAbstractButton::clicked, this, [this] { Frame()->ShowPage(SetupSlot::kDisplayEtc); });
  // The ETC button that opens the sub-page exists on every sequence page but is visible only when
  // EtcShown allows it.
  etc->setVisible(EtcShown(m_context.facts));
  for (int k = 0; k < kSequenceModes; ++k) {
    // Mode k sits at y = 29 + 23k. Pane modes use captions 831-834, and the later modes use 790 +
    // (k - 4).
    const int y = 29 + 23 * k;
    if (k < 4)
      Caption(kPaneLabelFirst + k, QString::fromLatin1(kPaneCaptions[k]), QRect(12, y + 3, 115, 14));
    else
      Caption(kLabelFirst + k - 4, ResString(kEventModeTexts[k - 4]), QRect(12, y + 3, 115, 14));
    CSkinTextButton* on = OnOff(kModeOnFirst + k, true, kTextOn, QRect(175, y, 100, 17));
    CSkinTextButton* off = OnOff(kModeOffFirst + k, false, kTextOff, QRect(276, y, 100, 17));
    connect(on, &QAbstractButton::clicked, this, [this, k] { SetSequenceMode(k); });
    // One call carries both the mode and the state: Off for mode 2 sends 2 + kSequenceModes.
    connect(off, &QAbstractButton::clicked, this, [this, k] { SetSequenceMode(k + kSequenceModes); });
    on->setEnabled(ModeEnabled(m_context, k));
    off->setEnabled(ModeEnabled(m_context, k));
    ShowField({on, off}, {FieldId::kSequenceMode, 0});
  }
  // These per-camera controls are created once and shared by the Duration and On/Off tabs.
  // ShowDurations and ShowEvents move them into place.
  for (int i = 0; i < m_state.ticks.Rows(); ++i) {
    CSkinCheckBox* c = Check(kCheckFirst + i, 6, 30 + 23 * i);
    connect(c, &QAbstractButton::clicked, this, [this, i] { OnTick(i); });
    Slider(kSliderFirst + i, QRect(103, 33 + 23 * i, 190, 9), 0, kDwellMax);
    Caption(kCameraLabelFirst + i, Shown(CameraLabel(i)), QRect(28, 32 + 23 * i, 60, 14));
    Value(kDwellLabelFirst + i, QRect(315, 31 + 23 * i, 72, 14), false);
    CSkinTextButton* on = OnOff(kOnFirst + i, true, kTextOn, QRect(135, 29 + 23 * i, 100, 17));
    CSkinTextButton* off = OnOff(kOffFirst + i, false, kTextOff, QRect(236, 29 + 23 * i, 100, 17));
    connect(on, &QAbstractButton::clicked, this, [this, i] { SetOnOff(i, true); });
    connect(off, &QAbstractButton::clicked, this, [this, i] { SetOnOff(i, false); });
  }
  // Six group labels are created at y 0. ShowDurations places the ones its layout names, and
  // groups 0-3 and 4-5 get different bitmaps.
  for (int g = 0; g < 6; ++g) {
    CSkinLabel* l = Value(kGroupLabelFirst + g, QRect(315, 0, 72, 14), false);
    l->SetBitmap(0, g < 4 ? 1702 : 1703);
    l->resize(72, 14);
  }
  // Starts on the Mode tab. OnModeTab hides every row and then shows only the mode rows.
  OnModeTab();
}

// Hides every control a tab might have shown, so each Show* starts from a blank page. Only the
// per-camera ids are null-checked.
void CSequenceDlg::HideRows() {
  for (int i = 0; i < m_state.ticks.Rows(); ++i) {
    for (int id : {kCheckFirst + i, kSliderFirst + i, kCameraLabelFirst + i, kDwellLabelFirst + i, kOnFirst + i,
                   kOffFirst + i})
      if (QWidget* w = Control<QWidget>(id)) w->hide();
  }
  for (int g = 0; g < 6; ++g) Control<QWidget>(kGroupLabelFirst + g)->hide();
  for (int k = 0; k < kSequenceModes; ++k) {
    Control<QWidget>(kModeOnFirst + k)->hide();
    Control<QWidget>(kModeOffFirst + k)->hide();
    Control<QWidget>(k < 4 ? kPaneLabelFirst + k : kLabelFirst + k - 4)->hide();
  }
}

void CSequenceDlg::ShowTabLooks() {
  // The second tab slot is Duration or On/Off depending on the record. All Check and Return All
  // appear only on tabs with camera rows.
  const bool duration = SecondTab(Record()) == SequenceTab::kDuration;
  Control<CSkinTextButton>(470)->SetState(m_state.tab == SequenceTab::kMode ? 1 : 0);
  Control<CSkinTextButton>(471)->SetState(m_state.tab == SequenceTab::kDuration ? 1 : 0);
  Control<CSkinTextButton>(472)->SetState(m_state.tab == SequenceTab::kEvent ? 1 : 0);
  Control<QWidget>(471)->setVisible(duration);
  Control<QWidget>(472)->setVisible(!duration);
  const bool rows = m_state.tab != SequenceTab::kMode;
  Control<QWidget>(kIdAllCheck)->setVisible(rows);
  Control<QWidget>(kIdReturnAll)->setVisible(rows);
}

void CSequenceDlg::OnModeTab() {
  // Unlike the other two tabs, the result of OpenSequenceTab is not checked here, so the Mode tab
  // is always redrawn.
  OpenSequenceTab(m_state, Record(), m_context, SequenceTab::kMode);
  SetBackground(kSequenceModeBackground);
  HideRows();
  ShowModes();
}

void CSequenceDlg::ShowModes() {
  ShowTabLooks();
  for (int k = 0; k < kSequenceModes; ++k) {
    const OnOffLooks looks = ModeLooks(Record(), k);
    auto* on = Control<CSkinTextButton>(kModeOnFirst + k);
    auto* off = Control<CSkinTextButton>(kModeOffFirst + k);
    on->SetState(looks.on);
    off->SetState(looks.off);
    on->show();
    off->show();
    Control<QWidget>(k < 4 ? kPaneLabelFirst + k : kLabelFirst + k - 4)->show();
  }
}

void CSequenceDlg::SetSequenceMode(int k) {
  // Mode presses are ignored unless the Mode tab is open.
  if (m_state.tab != SequenceTab::kMode) return;
  SelectMode(Record(), m_state, m_context, k);
  ShowModes();
}

void CSequenceDlg::OnDurationTab() {
  // If OpenSequenceTab refuses the tab, the page keeps its current tab and controls.
  if (!OpenSequenceTab(m_state, Record(), m_context, SequenceTab::kDuration)) return;
  HideRows();
  ShowDurations();
}

void CSequenceDlg::ShowDurations() {
  // Without a layout, nothing is hidden or redrawn beyond what OnDurationTab already hid.
  const std::optional<DurationLayout> layout = PlanDurationTab(Record(), m_context);
  if (!layout) return;
  SetBackground(layout->background);
  ShowTabLooks();
  for (int i = 0; i < m_state.ticks.Rows(); ++i) {
    auto* l = Control<QWidget>(kCameraLabelFirst + i);
    l->move(28, 32 + 23 * i);
    l->show();
    ShowField({l}, {FieldId::kDwell, i});
  }
  // Each layout row places its leader camera's box, slider and value. The value label's id comes
  // from the layout, so it can be a dwell value or one of the group labels.
  for (const DurationRow& r : layout->rows) {
    auto* box = Control<CSkinCheckBox>(kCheckFirst + r.leader);
    box->move(6, r.boxY);
    box->show();
    auto* slider = Control<CSkinSlider>(kSliderFirst + r.leader);
    slider->move(103, r.sliderY);
    slider->SetPos(DwellPosition(Record(), r.leader));
    slider->show();
    auto* label = Control<CSkinLabel>(r.labelId);
    label->move(315, r.labelY);
    label->SetText(Shown(DwellText(uint32_t(DwellPosition(Record(), r.leader)))));
    label->show();
    ShowField({box, slider, label}, {FieldId::kDwell, r.leader});
  }
  // The boxes were just re-shown, so their ticks are copied again from m_state.
  SyncTicks();
}

void CSequenceDlg::OnSliderMove(int id, int position) {
  const int row = id - kSliderFirst;
  // Drags are acted on only while the Duration tab is open, and only for this page's sliders.
  if (row < 0 || row >= m_state.ticks.Rows() || m_state.tab != SequenceTab::kDuration) return;
  const DwellAnswer answer = MoveDwell(Record(), m_state, m_context, row, position);
  // The slider stands where the value it stored puts it (63 shows 60).
  Control<CSkinSlider>(id)->SetPos(int(answer.value));
  // Redraws the whole tab, since MoveDwell may have written rows other than the moved one.
  ShowDurations();
}

void CSequenceDlg::OnEventTab() {
  if (!OpenSequenceTab(m_state, Record(), m_context, SequenceTab::kEvent)) return;
  HideRows();
  // The background is set after HideRows here, whereas the Mode tab sets it first; both happen
  // before any row is shown.
  SetBackground(kSequenceEventBackground);
  ShowEvents();
}

void CSequenceDlg::ShowEvents() {
  ShowTabLooks();
  for (int i = 0; i < m_state.ticks.Rows(); ++i) {
    auto* l = Control<QWidget>(kCameraLabelFirst + i);
    // Captions sit at x 26 on this tab and at x 28 on the Duration tab, so each Show* moves them.
    l->move(26, 32 + 23 * i);
    l->show();
    auto* box = Control<CSkinCheckBox>(kCheckFirst + i);
    box->move(6, 30 + 23 * i);
    box->show();
    const OnOffLooks looks = EventSequenceLooks(Record(), i);
    auto* on = Control<CSkinTextButton>(kOnFirst + i);
    auto* off = Control<CSkinTextButton>(kOffFirst + i);
    on->SetState(looks.on);
    off->SetState(looks.off);
    on->show();
    off->show();
    ShowField({l, box, on, off}, {FieldId::kEventSequence, i});
  }
  SyncTicks();
}

void CSequenceDlg::SyncTicks() {
  // Copies every tick from m_state into its box without touching the record.
  for (int i = 0; i < m_state.ticks.Rows(); ++i)
    Control<CSkinCheckBox>(kCheckFirst + i)->SetCheck(m_state.ticks.Ticked(i) ? 1 : 0);
}

void CSequenceDlg::OnTick(int row) {
  // The new tick goes through SetSequenceTick with the record, then every box is resynced, not
  // just the clicked one.
  SetSequenceTick(m_state, Record(), row, Control<CSkinCheckBox>(kCheckFirst + row)->GetCheck() != 0);
  SyncTicks();
}

void CSequenceDlg::SetOnOff(int row, bool on) {
  // SetEventSequence gets m_state, so ticks can carry the change to other rows. The rows are
  // redrawn only while they are visible.
  SetEventSequence(Record(), m_state, row, on);
  if (m_state.tab == SequenceTab::kEvent) ShowEvents();
}

void CSequenceDlg::OnAllCheck() {
  m_state.ticks.AllCheck();
  SyncTicks();
}

void CSequenceDlg::OnReturnAll() {
  m_state.ticks.ReturnAll();
  SyncTicks();
}

// ---- ETC sub-page -----------------------------------------------------------------

CDisplayEtcDlg::CDisplayEtcDlg(CRemoteSetupDlg* frame) : CSetupPageWnd(frame, 1751) {
  // Two rows: captions 790 and 792, clickable values 791 and 793. Row r's value is 791 + 2r.
  SetStrips(2360, {QRect(2, 5, 400, 19), QRect(2, 28, 400, 19)});
  Caption(790, ResString(kEtcNameTexts[0]), QRect(12, 9, 134, 14));
  Caption(792, ResString(kEtcNameTexts[1]), QRect(12, 32, 124, 14));
  for (int row = 0; row < 2; ++row) {
    CSkinLabel* v = Value(791 + 2 * row, QRect(185, 8 + 23 * row, 155, 14), true);
    connect(v, &CSkinLabel::clicked, this, [this, row] { OnValueClick(row); });
    ShowField({Control(790 + 2 * row), v}, {EtcField(row), 0});
  }
  connect(Bottom(kIdThird, kTextPrev, kThirdAt), &QAbstractButton::clicked, this,
          [this] { Frame()->ShowPage(SetupSlot::kSequence); });
  Refresh();
}

void CDisplayEtcDlg::Refresh() {
  for (int row = 0; row < 2; ++row) Control<CSkinLabel>(791 + 2 * row)->SetText(Shown(EtcValue(Record(), row).text));
}

// The list opens at the value label. The choice comes back through OnListChosen with the same row.
void CDisplayEtcDlg::OnValueClick(int row) { OpenList(Control<CSkinLabel>(791 + 2 * row), EtcOffer(Record(), row)); }

void CDisplayEtcDlg::OnListChosen(int row, int index) {
  EtcChosen(Record(), row, index);
  Refresh();
}

// ---- Camera status ----------------------------------------------------------------

CCameraStatusDlg::CCameraStatusDlg(CRemoteSetupDlg* frame) : CSetupPageWnd(frame, 1721), m_state(frame->Context()) {
  for (int i = 0; i < m_state.ticks.Rows(); ++i) {
    CSkinCheckBox* c = Check(kCheckFirst + i, 6, 7 + 23 * i);
    // The lambda writes the tick straight from the box. The box already shows its new state, so no
    // Refresh is needed.
    connect(c, &QAbstractButton::clicked, this,
            [this, i, c] { m_state.ticks.SetTick(i, c->GetCheck() != 0); });
    Caption(kLabelFirst + i, Shown(CameraLabel(i)), QRect(28, 9 + 23 * i, 60, 14));
    CSkinLabel* v = Value(806 + i, QRect(165, 8 + 23 * i, 122, 14), true);
    connect(v, &CSkinLabel::clicked, this, [this, i] { OnStateClick(i); });
    ShowField({c, Control(kLabelFirst + i), v}, {FieldId::kCameraState, i});
  }
  connect(Bottom(kIdAllCheck, kTextAllCheck, kAllCheckAt), &QAbstractButton::clicked, this, [this] {
    m_state.ticks.AllCheck();
    Refresh();
  });
  connect(Bottom(kIdReturnAll, kTextReturnAll, kReturnAllAt), &QAbstractButton::clicked, this, [this] {
    m_state.ticks.ReturnAll();
    Refresh();
  });
  Refresh();
}

void CCameraStatusDlg::Refresh() {
  for (int i = 0; i < m_state.ticks.Rows(); ++i) {
    Control<CSkinLabel>(806 + i)->SetText(Shown(StateText(Record(), i)));
    Control<CSkinCheckBox>(kCheckFirst + i)->SetCheck(m_state.ticks.Ticked(i) ? 1 : 0);
  }
}

void CCameraStatusDlg::OnStateClick(int row) { OpenList(Control<CSkinLabel>(806 + row), StateOffer(Record(), row)); }

bool CCameraStatusDlg::AskClear() {
  // windowOpacity is 0.0-1.0, so 0.9 gives 229.5, stored as 229. The box is then drawn at the
  // frame's opacity.
  CSkinMessageDlg box(Frame(), uint8_t(Frame()->windowOpacity() * 255.0));
  StatusBoxContent content;
  for (int id : kStateClearQuestion) content.lines.push_back(ResString(id));
  content.buttons = StatusButtons::kOkCancel;
  box.SetContent(content);
  // Only a DoModal result of 1 counts as OK; any other result declines.
  return box.DoModal() == 1;
}

void CCameraStatusDlg::OnListChosen(int row, int index) {
  // PlanStateChoice only reports what the choice would do. It returns the number of rows affected
  // and whether to confirm first, so the record is untouched until ApplyStateChoice.
  const StatePlan plan = PlanStateChoice(Record(), m_state, row, index);
  // Nothing to change: no dialog is shown and no refresh happens.
  if (plan.rows == 0) return;
  // A declined confirmation leaves both the record and the ticks unchanged.
  if (plan.askFirst && !AskClear()) return;
  ApplyStateChoice(Record(), m_state, row, index);
  Refresh();
}

}  // namespace vidarc
