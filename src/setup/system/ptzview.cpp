// The PTZ setup, speed and controller pages, and the sensor pages.
#include "setup/system/systemviews.h"
#include "ui/skinbutton.h"
#include "ui/skincheck.h"
#include "ui/skinlabel.h"
#include "ui/skinslider.h"

namespace vidarc {

namespace {

// Indexed by tab number t, which the views cast to PtzTab, so the order is ID, protocol, baud; the
// setup and controller pages share these.
constexpr uint32_t kSetupTabBitmaps[3] = {2252, 2253, 2254};
constexpr int kSetupTabTexts[3] = {5486, 5711, 5712};
// One bitmap per speed tab, in the same order as kPtzSpeedTabTexts.
constexpr uint32_t kSpeedTabBitmaps[4] = {2255, 2256, 2256, 2257};
constexpr int kTextNext = 5584;
constexpr int kTextEtc = 5834;
// Caption width in each row: a caption at x 28 ends at x 78, before the slider that starts at x
// 103.
constexpr int kPtzNameWidth = 50;

// The caller must know the widget type behind a control ID, since static_cast checks nothing at
// run time.
template <typename T>
T* As(QWidget* w) {
  return static_cast<T*>(w);
}

}  // namespace

// ---- PTZ setup ---------------------------------------------------------------------

CPtzSetupDlg::CPtzSetupDlg(CRemoteSetupDlg* frame)
    : CSystemPageDlg(frame, kPtzBackground), m_state(frame->Context()), m_info(Recorder().SysEtc()) {
  // Each row n uses checkbox 490 + n, slider 510 + n, caption 790 + n and value label 806 + n,
  // placed 23 pixels lower per row; the handlers get the row back by subtracting these bases.
  for (int n = 0; n < m_state.ticks.Rows(); ++n) {
    CSkinCheckBox* c = Check(490 + n, 6, 30 + 23 * n);
    // A click only records the tick; it matters later, when an edit on one row spreads to the
    // ticked group.
    connect(c, &QAbstractButton::clicked, this, [this, n, c] { m_state.ticks.SetTick(n, c->GetCheck() != 0); });
    // The slider's range is the ID range, 0-255, that PtzIdSliderMove holds a moved ID to.
    Slider(510 + n, {103, 33 + 23 * n, 190, 9}, 0, 255);
    Caption(790 + n, {28, 32 + 23 * n, kPtzNameWidth, 14}, CameraLabel(n));
    // This is the ID-tab geometry; Refresh widens and moves the label on the other tabs.
    CSkinLabel* v = Value(806 + n, {315, 31 + 23 * n, 72, 14});
    connect(v, &CSkinLabel::clicked, this, [this, n] { OnValue(n); });
  }
  // Tab buttons are 470-472, each 133 px wide; t becomes PtzTab(t), so t must follow the enum
  // order.
  for (int t = 0; t < 3; ++t) {
    CSkinTextButton* b = TextButton(470 + t, kSetupTabBitmaps[t], {2 + 133 * t, 0, 133, 24}, Res(kSetupTabTexts[t]),
                                    0, true, kTabColours);
    connect(b, &QAbstractButton::clicked, this, [this, t] { OnTab(PtzTab(t)); });
  }
  connect(TextButton(480, kBarButtonBitmap, {2, 396, 97, 22}, Res(kTextAllCheck), 0, true, kBarColours),
          &QAbstractButton::clicked, this, &CPtzSetupDlg::OnAllCheck);
  connect(TextButton(481, kBarButtonBitmap, {103, 396, 97, 22}, Res(kTextReturnAll), 0, true, kBarColours),
          &QAbstractButton::clicked, this, &CPtzSetupDlg::OnReturnAll);
  // Next leads to the speed page, whose Prev button, with the same ID and place, leads back here.
  connect(TextButton(kPtzSetupNext, kBarButtonBitmap, {304, 396, 97, 22}, Res(kTextNext), 0, true, kBarColours),
          &QAbstractButton::clicked, this, [this] { Frame()->ShowPage(SetupSlot::kPtzSpeed); });
  // Runs last, once every control exists, because Refresh looks each one up by ID; PtzSelectTab
  // also unticks all rows.
  OnTab(PtzTab::kId);
}

// The snapshot is fetched again on every refresh and kept in m_info, so the pointer PtzProtocols
// holds stays valid; without a session it gets null and has no protocols, so the protocol and baud
// tabs show the placeholder.
void CPtzSetupDlg::Refresh() {
  const Session session = Recorder().Facts();
  m_info = Recorder().SysEtc();
  const PtzProtocols protocols(session ? &m_info : nullptr, PtzTable::kCamera);
  const bool id = m_state.tab == PtzTab::kId;
  // State 1 marks the current tab's button, state 0 the others.
  for (int t = 0; t < 3; ++t) As<CSkinTextButton>(Control(470 + t))->SetState(int(m_state.tab) == t ? 1 : 0);
  for (int n = 0; n < m_state.ticks.Rows(); ++n) {
    As<CSkinCheckBox>(Control(490 + n))->SetCheck(m_state.ticks.Ticked(n) ? 1 : 0);
    auto* s = As<CSkinSlider>(Control(510 + n));
    // Sliders exist only on the ID tab; on the protocol and baud tabs the label moves to x 165 and
    // widens to 180 px over the slider's place.
    s->setVisible(id);
    if (id) s->SetPos(PtzIdPosition(Record(), n));
    auto* v = As<CSkinLabel>(Control(806 + n));
    v->setGeometry(id ? QRect(315, 31 + 23 * n, 72, 14) : QRect(165, 31 + 23 * n, 180, 14));
    v->SetText(Shown(PtzValue(Record(), m_state, protocols, n)));
    // Caption, slider and label go to ShowField with the camera field the current tab edits,
    // element n.
    ShowField({Control(790 + n), s, v}, {PtzTabField(m_state.tab, false), n});
  }
}

// Popups close first because PtzListChosen applies a choice to whatever tab is current, so a list
// left open from the old tab would write to the new tab's field.
void CPtzSetupDlg::OnTab(PtzTab tab) {
  Frame()->ClosePopups();
  PtzSelectTab(m_state, tab);
  Refresh();
}

// The list is built from a fresh snapshot; when PtzOffer has no list for this tab and row, nothing
// opens.
void CPtzSetupDlg::OnValue(int row) {
  const Session session = Recorder().Facts();
  m_info = Recorder().SysEtc();
  const PtzProtocols protocols(session ? &m_info : nullptr, PtzTable::kCamera);
  if (auto offer = PtzOffer(Record(), m_state, protocols, row)) OpenList(Control(806 + row), *offer);
}

// Ticks every row; Refresh then shows the new checkbox states.
void CPtzSetupDlg::OnAllCheck() {
  m_state.ticks.AllCheck();
  Refresh();
}

// The ticks are reset through ReturnAll, then shown again.
void CPtzSetupDlg::OnReturnAll() {
  m_state.ticks.ReturnAll();
  Refresh();
}

// The row comes from the control ID, so 513 is row 3; the slider's own position is read, and the
// second argument goes unused.
void CPtzSetupDlg::OnSliderMove(int id, int) {
  const int row = id - 510;
  if (row < 0 || row >= m_state.ticks.Rows()) return;
  PtzIdSliderMove(Record(), m_state, row, As<CSkinSlider>(Control(id))->GetPos());
  Refresh();
}

// The index is mapped through protocols made from the current snapshot; PtzListChosen applies it
// to the ticked group and lowers baud indexes that no longer fit.
void CPtzSetupDlg::OnListChosen(int row, int index) {
  const Session session = Recorder().Facts();
  m_info = Recorder().SysEtc();
  const PtzProtocols protocols(session ? &m_info : nullptr, PtzTable::kCamera);
  PtzListChosen(Record(), m_state, protocols, row, index);
  Refresh();
}

// ---- PTZ speeds --------------------------------------------------------------------

CPtzSpeedDlg::CPtzSpeedDlg(CRemoteSetupDlg* frame) : CSystemPageDlg(frame, kPtzBackground), m_state(frame->Context()) {
  // Same row layout and control IDs as the setup page, but the slider runs 0-10.
  for (int n = 0; n < m_state.ticks.Rows(); ++n) {
    CSkinCheckBox* c = Check(490 + n, 6, 30 + 23 * n);
    connect(c, &QAbstractButton::clicked, this, [this, n, c] { m_state.ticks.SetTick(n, c->GetCheck() != 0); });
    Slider(510 + n, {103, 33 + 23 * n, 190, 9}, 0, kPtzSpeedMax);
    Caption(790 + n, {28, 32 + 23 * n, kPtzNameWidth, 14}, CameraLabel(n));
    // This label has no click handler; Refresh writes the slider's position into it.
    Value(806 + n, {315, 31 + 23 * n, 72, 14}, false, false);
  }
  // Four tabs 100 px wide, buttons 470-473, in kPtzSpeedTabTexts order; the tab number stays an
  // int.
  for (int t = 0; t < kPtzSpeedTabs; ++t) {
    CSkinTextButton* b = TextButton(470 + t, kSpeedTabBitmaps[t], {2 + 100 * t, 0, 100, 24},
                                    Res(kPtzSpeedTabTexts[size_t(t)]), 0, true, kTabColours);
    connect(b, &QAbstractButton::clicked, this, [this, t] { OnTab(t); });
  }
  connect(TextButton(480, kBarButtonBitmap, {2, 396, 97, 22}, Res(kTextAllCheck), 0, true, kBarColours),
          &QAbstractButton::clicked, this, &CPtzSpeedDlg::OnAllCheck);
  connect(TextButton(481, kBarButtonBitmap, {103, 396, 97, 22}, Res(kTextReturnAll), 0, true, kBarColours),
          &QAbstractButton::clicked, this, &CPtzSpeedDlg::OnReturnAll);
  // Prev returns to the setup page from the place where that page has Next.
  connect(TextButton(kPtzSpeedPrev, kBarButtonBitmap, {304, 396, 97, 22}, Res(kTextPrev), 0, true, kBarColours),
          &QAbstractButton::clicked, this, [this] { Frame()->ShowPage(SetupSlot::kPtzSetup); });
  OnTab(0);
}

// The label reads the slider back after SetPos, so both show the same number: a stored 4 gives
// position 5 and the text "5".
void CPtzSpeedDlg::Refresh() {
  for (int t = 0; t < kPtzSpeedTabs; ++t) As<CSkinTextButton>(Control(470 + t))->SetState(m_state.tab == t ? 1 : 0);
  for (int n = 0; n < m_state.ticks.Rows(); ++n) {
    As<CSkinCheckBox>(Control(490 + n))->SetCheck(m_state.ticks.Ticked(n) ? 1 : 0);
    auto* s = As<CSkinSlider>(Control(510 + n));
    s->SetPos(PtzSpeedPosition(Record(), m_state.tab, n));
    As<CSkinLabel>(Control(806 + n))->SetText(QString::number(s->GetPos()));
    ShowField({Control(790 + n), s, Control(806 + n)}, {PtzSpeedField(m_state.tab), n});
  }
}

// This page opens no lists, so no popups are closed before the tab changes.
void CPtzSpeedDlg::OnTab(int tab) {
  PtzSpeedSelectTab(m_state, tab);
  Refresh();
}

void CPtzSpeedDlg::OnAllCheck() {
  m_state.ticks.AllCheck();
  Refresh();
}

void CPtzSpeedDlg::OnReturnAll() {
  m_state.ticks.ReturnAll();
  Refresh();
}

// The answer's position goes unused; Refresh sets every slider from the stored values. A slider
// dragged to 0 stores 0, and Refresh moves it to 1.
void CPtzSpeedDlg::OnSliderMove(int id, int) {
  const int row = id - 510;
  if (row < 0 || row >= m_state.ticks.Rows()) return;
  PtzSpeedSliderMove(Record(), m_state, row, As<CSkinSlider>(Control(id))->GetPos());
  Refresh();
}

// ---- PTZ controller ----------------------------------------------------------------

CPtzControllerDlg::CPtzControllerDlg(CRemoteSetupDlg* frame)
    : CSystemPageDlg(frame, kPtzControllerBackground), m_info(Recorder().SysEtc()) {
  // A single row: value label 790 and slider 510, with no checkbox or caption, so no group rule
  // applies.
  CSkinLabel* v = Value(790, {315, 31, 72, 14});
  connect(v, &CSkinLabel::clicked, this, &CPtzControllerDlg::OnValue);
  Slider(510, {103, 33, 190, 9}, 0, 255);
  for (int t = 0; t < 3; ++t) {
    CSkinTextButton* b = TextButton(470 + t, kSetupTabBitmaps[t], {2 + 133 * t, 0, 133, 24}, Res(kSetupTabTexts[t]),
                                    0, true, kTabColours);
    connect(b, &QAbstractButton::clicked, this, [this, t] { OnTab(PtzTab(t)); });
  }
  // Runs last so Refresh finds every control.
  OnTab(PtzTab::kId);
}

// Same flow as the setup page, but with the controller table's protocols and a single field
// element, 0.
void CPtzControllerDlg::Refresh() {
  const Session session = Recorder().Facts();
  m_info = Recorder().SysEtc();
  const PtzProtocols protocols(session ? &m_info : nullptr, PtzTable::kController);
  const bool id = m_state.tab == PtzTab::kId;
  for (int t = 0; t < 3; ++t) As<CSkinTextButton>(Control(470 + t))->SetState(int(m_state.tab) == t ? 1 : 0);
  auto* s = As<CSkinSlider>(Control(510));
  s->setVisible(id);
  if (id) s->SetPos(ControllerIdPosition(Record()));
  auto* v = As<CSkinLabel>(Control(790));
  v->setGeometry(id ? QRect(315, 31, 72, 14) : QRect(165, 31, 180, 14));
  v->SetText(Shown(ControllerValue(Record(), m_state, protocols)));
  // ShowField gets the controller's field for the current tab, element 0.
  ShowField({s, v}, {PtzTabField(m_state.tab, true), 0});
}

void CPtzControllerDlg::OnTab(PtzTab tab) {
  Frame()->ClosePopups();
  // The tab is set directly, since there are no ticks to clear.
  m_state.tab = tab;
  Refresh();
}

void CPtzControllerDlg::OnValue() {
  const Session session = Recorder().Facts();
  m_info = Recorder().SysEtc();
  const PtzProtocols protocols(session ? &m_info : nullptr, PtzTable::kController);
  if (auto offer = ControllerOffer(Record(), m_state, protocols)) OpenList(Control(790), *offer);
}

void CPtzControllerDlg::OnSliderMove(int id, int) {
  // Only slider 510 exists here; any other ID is ignored.
  if (id != 510) return;
  ControllerIdSliderMove(Record(), As<CSkinSlider>(Control(id))->GetPos());
  Refresh();
}

// The list's row is ignored, as the page has only one value.
void CPtzControllerDlg::OnListChosen(int, int index) {
  const Session session = Recorder().Facts();
  m_info = Recorder().SysEtc();
  const PtzProtocols protocols(session ? &m_info : nullptr, PtzTable::kController);
  ControllerListChosen(Record(), m_state, protocols, index);
  Refresh();
}

// ---- Sensors -----------------------------------------------------------------------

CSensorSetupDlg::CSensorSetupDlg(CRemoteSetupDlg* frame)
    : CSystemPageDlg(frame, kSensorBackground),
      m_ticks(frame->Context().rows),
      m_bList(SensorListLayout(frame->m_pRecord->Version())) {
  // The layout depends on m_bList, taken from the record version: two clickable value labels per
  // row, or three type buttons.
  for (int n = 0; n < m_ticks.Rows(); ++n) {
    CSkinCheckBox* c = Check(490 + n, 6, 7 + 23 * n);
    connect(c, &QAbstractButton::clicked, this, [this, n, c] { m_ticks.SetTick(n, c->GetCheck() != 0); });
    Caption(790 + n, {25, 9 + 23 * n, 90, 14}, SensorRowName(n));
    ShowField({c, Control(790 + n)}, {FieldId::kSensorType, n});
    if (m_bList) {
      for (int col = 0; col < 2; ++col) {
        // k = n + 16 * col: the first column is label 806 + n (k 0-15, type), the second 822 + n
        // (k 16-31, second field); row 2's second column is k 18, label 824.
        const int k = n + 16 * col;
        CSkinLabel* v = Value(806 + k, {col == 0 ? 165 : 275, 8 + 23 * n, 90, 14});
        connect(v, &CSkinLabel::clicked, this, [this, k] { OnValue(k); });
        ShowField({v}, {col == 0 ? FieldId::kSensorType : FieldId::kSensorSecond, n});
      }
    } else {
      // Button b sits at ids[b] + n and sets type b; Refresh lights 590 for type 0, 570 for 1 and
      // 550 for 2.
      const int ids[3] = {590, 570, 550};
      const int xs[3] = {115, 210, 305};
      for (int b = 0; b < 3; ++b) {
        CSkinTextButton* btn = TextButton(ids[b] + n, 2139, {xs[b], 6 + 23 * n, 95, 17},
                                          Res(kSensorTypeTexts[size_t(b)]), 38, false, kBarColours);
        connect(btn, &QAbstractButton::clicked, this, [this, n, b] { SetSensorType(n, b); });
        ShowField({btn}, {FieldId::kSensorType, n});
      }
    }
  }
  connect(TextButton(480, kBarButtonBitmap, {2, 396, 97, 22}, Res(kTextAllCheck), 0, true, kBarColours),
          &QAbstractButton::clicked, this, &CSensorSetupDlg::OnAllCheck);
  connect(TextButton(481, kBarButtonBitmap, {103, 396, 97, 22}, Res(kTextReturnAll), 0, true, kBarColours),
          &QAbstractButton::clicked, this, &CSensorSetupDlg::OnReturnAll);
  // The Etc button is created only with the list layout.
  if (m_bList)
    connect(TextButton(kSensorEtcButton, kBarButtonBitmap, {304, 396, 97, 22}, Res(kTextEtc), 0, true, kBarColours),
            &QAbstractButton::clicked, this, &CSensorSetupDlg::OnEtc);
  // There is no tab here, so the constructor calls Refresh directly.
  Refresh();
}

void CSensorSetupDlg::Refresh() {
  for (int n = 0; n < m_ticks.Rows(); ++n) {
    As<CSkinCheckBox>(Control(490 + n))->SetCheck(m_ticks.Ticked(n) ? 1 : 0);
    if (m_bList) {
      As<CSkinLabel>(Control(806 + n))->SetText(Shown(SensorValue(Record(), n).text));
      // The second column shows value k 16 + n, which SensorValue reads from the second field of
      // row n.
      As<CSkinLabel>(Control(822 + n))->SetText(Shown(SensorValue(Record(), 16 + n).text));
    } else {
      const SensorButtonLooks l = SensorLooks(Record(), n);
      As<CSkinTextButton>(Control(590 + n))->SetState(l.none);
      As<CSkinTextButton>(Control(570 + n))->SetState(l.off);
      As<CSkinTextButton>(Control(550 + n))->SetState(l.on);
    }
  }
}

// SensorSetType does nothing in the list layout or for a value outside 0-2.
void CSensorSetupDlg::SetSensorType(int row, int value) {
  SensorSetType(Record(), m_ticks, row, value);
  Refresh();
}

void CSensorSetupDlg::OnValue(int k) {
  // With no offer, such as an old-layout record or a row beyond the page's row count, nothing
  // opens.
  if (auto offer = SensorOffer(Record(), m_ticks, k)) OpenList(Control(806 + k), *offer);
}

void CSensorSetupDlg::OnAllCheck() {
  m_ticks.AllCheck();
  Refresh();
}

void CSensorSetupDlg::OnReturnAll() {
  m_ticks.ReturnAll();
  Refresh();
}

void CSensorSetupDlg::OnEtc() { Frame()->ShowPage(SetupSlot::kSensorEtc); }

// SensorListChosen reads row as k: below 16 it is the type column, otherwise the second column of
// row k % 16.
void CSensorSetupDlg::OnListChosen(int row, int index) {
  SensorListChosen(Record(), m_ticks, row, index);
  Refresh();
}

// OpenSensorEtc saves the alarm time and key input found now, which the list choices later put
// back.
CSensorEtcDlg::CSensorEtcDlg(CRemoteSetupDlg* frame)
    : CSystemPageDlg(frame, kSensorEtcBackground), m_state(OpenSensorEtc(*frame->m_pRecord, Recorder().Facts())) {
  const int tabTexts[2] = {6167, 6168};
  for (int t = 0; t < 2; ++t) {
    CSkinTextButton* b =
        TextButton(470 + t, t == 0 ? 2250 : 2251, {2 + 200 * t, 0, 200, 24}, Res(tabTexts[t]), 0, true, kTabColours);
    connect(b, &QAbstractButton::clicked, this, [this, t] { OnTab(SensorEtcTab(t)); });
  }
  // Row 1 is caption 790 and value 791; row 2 is 792 and 793, shown only when the current tab has
  // a second row.
  Caption(790, {9, 37, 138, 14});
  CSkinLabel* v1 = Value(791, {210, 36, 160, 14}, false, true);
  Caption(792, {9, 60, 138, 14});
  CSkinLabel* v2 = Value(793, {210, 59, 160, 14}, false, true);
  connect(v1, &CSkinLabel::clicked, this, &CSensorEtcDlg::OnRow1Click);
  connect(v2, &CSkinLabel::clicked, this, &CSensorEtcDlg::OnRow2Click);
  connect(TextButton(482, kBarButtonBitmap, {304, 396, 97, 22}, Res(kTextPrev), 0, true, kBarColours),
          &QAbstractButton::clicked, this, &CSensorEtcDlg::OnPrev);
  OnTab(SensorEtcTab::kAlarmTimer);
}

void CSensorEtcDlg::Refresh() {
  const SensorEtcRows rows = SensorEtcShown(Record(), m_state);
  for (int t = 0; t < 2; ++t) As<CSkinTextButton>(Control(470 + t))->SetState(int(m_state.tab) == t ? 1 : 0);
  As<CSkinLabel>(Control(790))->SetText(Shown(rows.row1Name));
  As<CSkinLabel>(Control(791))->SetText(Shown(rows.row1Value));
  As<CSkinLabel>(Control(792))->SetText(Shown(rows.row2Name));
  As<CSkinLabel>(Control(793))->SetText(Shown(rows.row2Value));
  Control(792)->setVisible(rows.row2);
  Control(793)->setVisible(rows.row2);
  // A tab's rows past the end of a short record look disabled.
  const bool timer = m_state.tab == SensorEtcTab::kAlarmTimer;
  ShowField({Control(790), Control(791)}, {timer ? FieldId::kAlarmTimerMode : FieldId::kKeySwitch, 0});
  ShowField({Control(792), Control(793)}, {timer ? FieldId::kAlarmTimerTime : FieldId::kKeySwitchInput, 0});
  // One row strip per visible row; the second appears only with row 2.
  std::vector<RowStrip> strips{{kRowStripBitmap, 2, 33, 402, 52}};
  if (rows.row2) strips.push_back({kRowStripBitmap, 2, 56, 402, 75});
  SetStrips(strips);
}

void CSensorEtcDlg::OnTab(SensorEtcTab tab) {
  Frame()->ClosePopups();
  SensorEtcSelectTab(m_state, tab);
  Refresh();
}

void CSensorEtcDlg::OnRow1Click() {
  // A click on an empty label opens nothing.
  if (As<CSkinLabel>(Control(791))->Text().isEmpty()) return;
  if (auto offer = SensorEtcRow1Offer(Record(), m_state)) OpenList(Control(791), *offer);
}

void CSensorEtcDlg::OnRow2Click() {
  // The number entry is tried first; it exists only on the alarm timer tab in mode 1, while the
  // list exists only on the key switch tab, so at most one opens.
  if (auto number = SensorEtcTimeOffer(Record(), m_state)) {
    OpenNumber(Control(793), *number);
    return;
  }
  if (auto offer = SensorEtcRow2Offer(Record(), m_state)) OpenList(Control(793), *offer);
}

void CSensorEtcDlg::OnPrev() { Frame()->ShowPage(SetupSlot::kSensorSetup); }

void CSensorEtcDlg::OnListChosen(int row, int index) {
  SensorEtcListChosen(Record(), m_state, row, index);
  Refresh();
}

// Left empty; the entered number arrives through OnValueChosen instead.
void CSensorEtcDlg::OnNumberChosen(int, int, int, int) {}

// row 0 is the ID given to the number entry by SensorEtcTimeOffer.
void CSensorEtcDlg::OnValueChosen(int row, int value) {
  SensorEtcValueChosen(Record(), m_state, row, value);
  Refresh();
}

}  // namespace vidarc
