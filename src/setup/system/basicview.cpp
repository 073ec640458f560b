// The basic settings, auto delete and Smart pages.
#include "setup/system/systemviews.h"

#include "ui/skinbutton.h"
#include "ui/skinlabel.h"
#include "ui/skinslider.h"

namespace vidarc {

namespace {
constexpr int kOnOffIndent = 38;
}  // namespace

// ---- Basic settings ----------------------------------------------------------------

CBasicSetupDlg::CBasicSetupDlg(CRemoteSetupDlg* frame)
    : CSystemPageDlg(frame, kBasicBackground),
      m_flags(MakeBasicFlags(frame->Facts(), Recorder().Facts())),
      m_info(Recorder().SysEtc()) {
  // Only rows the layout shows get a value label and an entry in m_values, which Refresh and
  // OnRowClick walk.
  const BasicLayout layout = PlanBasicPage(m_flags);
  for (const BasicRowPlace& r : layout.rows) {
    Caption(r.labelId, {r.label.x, r.label.y, r.label.width, r.label.height}, Res(r.labelText));
    CSkinLabel* v = Value(r.valueId, {r.value.x, r.value.y, r.value.width, r.value.height});
    const BasicRow row = r.row;
    // The row is captured by value so each label's click opens its own list.
    connect(v, &CSkinLabel::clicked, this, [this, row] { OnRowClick(row); });
    ShowField({Control(r.labelId), v}, {BasicRowField(row), 0});
    m_values.push_back({row, v});
  }
  // The K buttons exist only when the layout has the K row. Refresh checks m_pYes, and OnYes and
  // OnNo are connected only here.
  if (layout.kRow) {
    Caption(802, {layout.kLabel.x, layout.kLabel.y, layout.kLabel.width, layout.kLabel.height}, Res(kTextKSetting));
    // Yes and No in the On/Off buttons' own dark text, readable lit.
    m_pYes = OnOff(kKYesButton, true, kTextKYes, {layout.kYes.x, layout.kYes.y, layout.kYes.width, layout.kYes.height});
    m_pNo = OnOff(kKNoButton, false, 0, {layout.kNo.x, layout.kNo.y, layout.kNo.width, layout.kNo.height});
    connect(m_pYes, &QAbstractButton::clicked, this, &CBasicSetupDlg::OnYes);
    connect(m_pNo, &QAbstractButton::clicked, this, &CBasicSetupDlg::OnNo);
    ShowField({Control(802), m_pYes, m_pNo}, {FieldId::kKSetting, 0});
  }
  m_pInitialize = TextButton(kInitializeButton, kInitializeBitmap,
                             {layout.initialize.x, layout.initialize.y, layout.initialize.width, layout.initialize.height},
                             Res(kTextInitialize), 0, true, kBarColours);
  connect(m_pInitialize, &QAbstractButton::clicked, this, &CBasicSetupDlg::OnInitialize);
  SetStrips(layout.strips);
  // Refresh runs once every control exists and fills the labels and K buttons from the record.
  Refresh();
}

void CBasicSetupDlg::Refresh() {
  for (const auto& [row, label] : m_values) label->SetText(Shown(BasicValue(Record(), m_flags, m_info, row).text));
  if (m_pYes) {
    const KShown k = BasicKShown(Record());
    m_pYes->SetState(k.looks.on);
    m_pNo->SetState(k.looks.off);
    // No shows "%d K" or the placeholder, and stays empty while Yes is lit.
    m_pNo->SetText(kOnOffIndent, Shown(k.noText), false);
    m_pNo->update();
  }
}

void CBasicSetupDlg::OnRowClick(BasicRow row) {
  for (const auto& [r, label] : m_values)
    if (r == row && !label->Text().isEmpty())
      if (auto offer = BasicOffer(Record(), m_flags, m_info, row)) OpenList(label, *offer);
}

void CBasicSetupDlg::OnListChosen(int row, int index) {
  // The frame's context supplies the camera count for a standard change. Refresh then re-reads
  // every value label from the record.
  BasicChosen(Record(), m_flags, Frame()->Context(), m_info, row, index);
  Refresh();
}

void CBasicSetupDlg::OnNumberChosen(int, int, int, int) {}

void CBasicSetupDlg::OnValueChosen(int row, int value) {
  BasicKChosen(Record(), m_flags, row, value);
  Refresh();
}

void CBasicSetupDlg::OnYes() {
  // Closing the popups first drops any number entry opened by No before 0 is stored.
  Frame()->ClosePopups();
  BasicKYes(Record(), m_flags);
  Refresh();
}

void CBasicSetupDlg::OnNo() {
  // No lights at once, but nothing is stored here. The record changes only when a value comes back
  // through OnValueChosen, and the buttons follow the record again at the next Refresh.
  m_pNo->SetState(1);
  m_pYes->SetState(0);
  if (auto offer = BasicKNo(Record(), m_flags)) OpenNumber(m_pNo, *offer);
}

void CBasicSetupDlg::OnInitialize() {
  // The main window confirms and has the recorder initialised; the record
  // stays as it is and the frame is closed without sending it.
  PostMessage(Recorder().MainWindow(), WM_STATUS_BOX, Frame()->GetSafeHwnd(),
              MakeStatus(kInitializePost.kind, kInitializePost.code));
}

// ---- Auto delete -------------------------------------------------------------------

CAutoDeleteDlg::CAutoDeleteDlg(CRemoteSetupDlg* frame) : CSystemPageDlg(frame, kAutoDeleteBackground) {
  // The label follows the slider's 0-99 position, so a stored value above 99 shows as 99 until the
  // slider moves.
  m_pSlider = Slider(510, {103, 10, 190, 9}, 0, kSliderMax99);
  m_pValue = Value(790, {315, 8, 72, 14}, false, false);
  m_pSlider->SetPos(AutoDeletePosition(Record()));
  m_pValue->SetText(Shown(AutoDeleteText(m_pSlider->GetPos())));
  ShowField({m_pSlider, m_pValue}, {FieldId::kAutoDelete, 0});
}

void CAutoDeleteDlg::OnSliderMove(int id, int) {
  if (id != 510) return;
  // The slider's position is stored first, and the label is then redrawn from that same position.
  AutoDeleteMoved(Record(), m_pSlider->GetPos());
  m_pValue->SetText(Shown(AutoDeleteText(m_pSlider->GetPos())));
}

// ---- Smart -------------------------------------------------------------------------

CSmartSetupDlg::CSmartSetupDlg(CRemoteSetupDlg* frame) : CSystemPageDlg(frame, kSmartBackground) {
  const int texts[3] = {5837, 5870, 5391};
  for (int r = 0; r < 3; ++r) Caption(790 + r, {8, 9 + 23 * r, 124, 14}, Res(texts[r]));
  m_pSlider = Slider(510, {160, 33, 150, 9}, 0, kSliderMax99, 1697, 1698);
  m_pValue = Value(793, {335, 31, 52, 14}, false, false);
  for (int i = 0; i < 2; ++i) {
    const int y = i == 0 ? 6 : 52;
    m_pOn[i] = OnOff(550 + i, true, kTextOn, {160, y, 100, 17});
    m_pOff[i] = OnOff(570 + i, false, kTextOff, {261, y, 100, 17});
    connect(m_pOn[i], &QAbstractButton::clicked, this, [this, i] { SetOnOff(i, true); });
    connect(m_pOff[i], &QAbstractButton::clicked, this, [this, i] { SetOnOff(i, false); });
  }
  SetStrips({{kRowStripBitmap, 2, 5, 402, 24}, {kRowStripBitmap, 2, 28, 402, 47}, {kRowStripBitmap, 2, 51, 402, 70}});
  // Only the slider's position comes from the record here. Refresh fills the value label from the
  // stored value, not from the slider.
  m_pSlider->SetPos(SmartPosition(Record()));
  ShowField({Control(790), m_pOn[0], m_pOff[0]}, {FieldId::kSmartFirst, 0});
  ShowField({Control(791), m_pSlider, m_pValue}, {FieldId::kSmartNumber, 0});
  ShowField({Control(792), m_pOn[1], m_pOff[1]}, {FieldId::kSmartThird, 0});
  Refresh();
}

void CSmartSetupDlg::Refresh() {
  m_pValue->SetText(Shown(SmartShown(Record())));
  for (int i = 0; i < 2; ++i) {
    const OnOffLooks l = SmartLooks(Record(), i);
    m_pOn[i]->SetState(l.on);
    m_pOff[i]->SetState(l.off);
  }
}

void CSmartSetupDlg::SetOnOff(int index, bool on) {
  SmartSetOnOff(Record(), index, on);
  Refresh();
}

void CSmartSetupDlg::OnSliderMove(int id, int) {
  if (id != 510) return;
  SmartMoved(Record(), m_pSlider->GetPos());
  // Refresh redraws the label and both On/Off rows from the record after storing.
  Refresh();
}

}  // namespace vidarc
