// The six record grid pages as one view over RecGridModel: the kind's row of
// GridKinds() gives the tabs, the places that differ and the extra button;
// the model's answer gives everything shown.
#include <QMouseEvent>
#include <QPainter>

#include "setup/record/recordviews.h"
#include "setup/record/recviewutil.h"
#include "ui/respack.h"
#include "ui/skin.h"
#include "ui/skinbutton.h"
#include "ui/skincheck.h"
#include "ui/skinlabel.h"
#include "ui/skinslider.h"

namespace vidarc {

namespace {

// Pen colour of the two text lines that PaintOver draws over the Days background.
constexpr int kDaysTextColour = 0xC3C300;

// Maps the kind's extra button to the page it opens. kNone, and any value the switch does not
// name, gives kNoPage, which OnExtra treats as nothing to open.
SetupSlot ExtraSlot(GridExtra e) {
  switch (e) {
    case GridExtra::kMore: return SetupSlot::kRecMore;
    case GridExtra::kRegion: return SetupSlot::kMotionRegion;
    case GridExtra::kSet: return SetupSlot::kRecSchedule;
    case GridExtra::kNone: break;
  }
  return SetupSlot::kNoPage;
}

}  // namespace

// Builds every control once for all kMaxPageRows rows, whatever the tab. Which controls show is
// decided later by ShowAll from the model's answer. GridKindOf turns an unknown copy kind into
// kind 0.
CRecGridDlg::CRecGridDlg(CRemoteSetupDlg* frame, int copyKind, int profile)
    : CSetupPageWnd(frame, kGridBackground), m_model(GridKindOf(copyKind), frame->Context(), profile) {
  const GridKind& kind = m_model.Kind();
  m_bmpDaysBack = ResBitmap(kGridDaysBackground);

  // Only the first tabCount of the four tab slots get a button, and ShowAll loops over the same
  // count.
  for (int t = 0; t < kind.tabCount; ++t) {
    const GridTabDef& d = kind.tabs[size_t(t)];
    CSkinTextButton* b = MakeTextButton(this, IDC_REC_TAB_FIRST + t, uint32_t(d.bitmap), ResText(uint32_t(d.textId)),
                                        0, true, &kTabColours);
    b->setGeometry(d.x, kGridTabY, d.width, kGridTabHeight);
    connect(b, &QAbstractButton::clicked, this, [this, t] { OnTab(t); });
    m_tabs[size_t(t)] = b;
  }

  const int rows = m_model.Rows();
  for (int i = 0; i < kMaxPageRows; ++i) {
    RowControls& c = m_rows[size_t(i)];
    // Rows stack by kGridRowPitch. For example, row 3 sits 69 pixels below row 0, so its check box
    // is at y 30 + 69 = 99.
    const int dy = kGridRowPitch * i;
    c.check = RecCheckBox(this, IDC_REC_CHECK_FIRST + i);
    c.check->move(kGridCheckX, kGridCheckY + dy);
    connect(c.check, &QAbstractButton::clicked, this, [this, i] { OnTick(i); });
    c.label = RecPlainLabel(this, IDC_REC_LABEL_FIRST + i, 0x785A5A);
    c.label->SetText(PageString(vidarc::CameraLabel(i)));
    c.label->setGeometry(kind.cameraLabelX, kGridCameraLabelY + dy, kGridCameraLabelWidth, kGridCameraLabelHeight);
    for (int k = 0; k < 3; ++k) {
      CSkinTextButton* b =
          MakeOnOffButton(this, IDC_REC_RESOLUTION_FIRST[k] + i, false, ResText(uint32_t(kGridResolutionTexts[k])));
      b->setGeometry(kGridResolutionX[k], kGridButtonY + dy, kGridButtonWidth, kGridButtonHeight);
      connect(b, &QAbstractButton::clicked, this, [this, k, i] { OnResolutionClick(k, i); });
      c.resolution[size_t(k)] = b;
    }
    // Page 168 has no per-row slider or value label, so c.slider and c.value stay null. ShowAll
    // and OnSliderMove test c.slider before using it.
    if (!kind.onOffPage) {
      c.slider = RecSlider(this, IDC_REC_SLIDER_FIRST + i);
      c.slider->setGeometry(kind.sliderX, kGridSliderY + dy, kGridSliderWidth, kGridSliderHeight);
      c.value = RecValueLabel(this, IDC_REC_VALUE_FIRST + i, false);
      c.value->setGeometry(kGridValueX, kGridValueY + dy, kGridValueWidth, kGridValueHeight);
    }
    c.on = RecOnOffButton(this, IDC_REC_ON_FIRST + i, true);
    c.off = RecOnOffButton(this, IDC_REC_OFF_FIRST + i, false);
    c.on->setGeometry(kGridOnX, kGridButtonY + dy, kGridButtonWidth, kGridButtonHeight);
    c.off->setGeometry(kGridOffX, kGridButtonY + dy, kGridButtonWidth, kGridButtonHeight);
    connect(c.on, &QAbstractButton::clicked, this, [this, i] { OnOnOff(i, true); });
    connect(c.off, &QAbstractButton::clicked, this, [this, i] { OnOnOff(i, false); });
    // ShowAll touches only rows below Rows(), so these hidden rows never reappear. The null test
    // skips the slider and value that page 168 lacks.
    if (i >= rows) {
      // Rows past the recorder's cameras never show.
      for (QWidget* w : std::initializer_list<QWidget*>{c.check, c.label, c.resolution[0], c.resolution[1],
                                                        c.resolution[2], c.slider, c.value, c.on, c.off})
        if (w) w->hide();
    }
  }
  // Page 168's one Days slider reuses row 0's slider id and place. A move message from it
  // therefore arrives as row 0, and OnSliderMove sends every move to m_pDays whenever it exists.
  if (kind.onOffPage) {
    m_pDays = RecSlider(this, IDC_REC_SLIDER_FIRST);
    m_pDays->setGeometry(kind.sliderX, kGridSliderY, kGridSliderWidth, kGridSliderHeight);
    m_pDays->SetChannelBitmaps(kGridRateChannel, kGridRateActive, false, 0, 0, 0);
    m_pDaysValue = RecValueLabel(this, IDC_REC_VALUE_FIRST, false);
    m_pDaysValue->setGeometry(kGridValueX, kGridValueY, kGridValueWidth, kGridValueHeight);
  }

  m_pAllCheck = RecBottomButton(this, IDC_REC_ALL_CHECK, kTextAllCheck, kGridAllCheckX);
  m_pReturnAll = RecBottomButton(this, IDC_REC_RETURN_ALL, kTextReturnAll, kGridReturnAllX);
  m_pCopyCam = RecBottomButton(this, IDC_REC_COPY_CAM, kGridCopyCamText, kGridCopyCamX);
  connect(m_pAllCheck, &QAbstractButton::clicked, this, &CRecGridDlg::OnAllCheck);
  connect(m_pReturnAll, &QAbstractButton::clicked, this, &CRecGridDlg::OnReturnAll);
  connect(m_pCopyCam, &QAbstractButton::clicked, this, &CRecGridDlg::OnCopyCam);
  // The extra button is created only for kinds that have one. ShowAll and OnExtra are the only
  // users of m_pExtra, and ShowAll tests it before use.
  if (kind.extra != GridExtra::kNone) {
    m_pExtra = RecBottomButton(this, IDC_REC_EXTRA, kind.extraTextId, kGridExtraX);
    connect(m_pExtra, &QAbstractButton::clicked, this, &CRecGridDlg::OnExtra);
  }

  // Open runs last, once every control exists, because Apply pushes its answer into all of them.
  Apply(m_model.Open(*Frame()->m_pRecord));
}

CRecGridDlg::~CRecGridDlg() = default;

// Stores the model's answer and refreshes every control. The page repaints only when the tab or
// background changed, since PaintOver's drawing follows the tab. The written fields in
// answer.change are not used here.
void CRecGridDlg::Apply(const GridUpdate& answer) {
  const bool tabChanged = answer.show.tab != m_show.tab || answer.show.background != m_show.background;
  m_show = answer.show;
  ShowAll();
  if (tabChanged) update();
}

void CRecGridDlg::ShowAll() {
  const GridKind& kind = m_model.Kind();
  const GridShow& s = m_show;
  const GridTab tab = kind.tabs[size_t(s.tab)].tab;
  for (int t = 0; t < kind.tabCount; ++t) {
    CSkinTextButton* b = m_tabs[size_t(t)];
    // Before record version 2.0 the Resolution tab is disabled, and its looks are left unset.
    if (t == 0 && !s.resolutionTabEnabled) {
      b->EnableButton(false);
      continue;
    }
    b->SetState(s.tabLooks[size_t(t)]);
  }
  const int rows = m_model.Rows();
  for (int i = 0; i < rows; ++i) {
    const GridRowShow& r = s.rows[size_t(i)];
    RowControls& c = m_rows[size_t(i)];
    c.check->setVisible(r.shown);
    c.label->setVisible(r.shown);
    c.check->setEnabled(r.tickEnabled);
    c.check->SetCheck(r.ticked ? 1 : 0);
    c.label->setEnabled(r.held);
    for (int k = 0; k < 3; ++k) {
      CSkinTextButton* b = c.resolution[size_t(k)];
      b->setVisible(r.litResolution >= 0);
      // EnableButton is called only when the enabled state actually differs from the current one.
      if (b->IsButtonEnabled() != r.held) b->EnableButton(r.held);
      b->SetState(r.litResolution == k ? 1 : 0);
    }
    if (c.slider) {
      // The active bitmap follows the tab: sensitivity sliders use one bitmap, rate sliders the
      // other. Bitmaps are set only for shown sliders.
      if (r.slider.shown)
        c.slider->SetChannelBitmaps(kGridRateChannel,
                                    tab == GridTab::kSensitivity ? kGridSensitivityActive : kGridRateActive, false,
                                    0, 0, 0);
      c.slider->SetRange(r.slider.lo, r.slider.hi, false);
      c.slider->SetPos(r.slider.position);
      c.slider->setEnabled(r.slider.enabled);
      c.slider->setVisible(r.slider.shown);
      c.value->SetText(PageString(r.value));
      c.value->setVisible(r.slider.shown);
    }
    c.on->setVisible(r.onOffShown);
    c.off->setVisible(r.onOffShown);
    if (r.onOffShown) {
      // The enabled state is compared on the On button alone, and both buttons change together.
      // Their looks are set only while they are enabled.
      if (r.onOffEnabled != c.on->IsButtonEnabled()) {
        c.on->EnableButton(r.onOffEnabled);
        c.off->EnableButton(r.onOffEnabled);
      }
      if (r.onOffEnabled) {
        c.on->SetState(r.looks.on);
        c.off->SetState(r.looks.off);
      }
    }
  }
  // m_pDays exists only on page 168.
  if (m_pDays) {
    m_pDays->SetRange(s.days.lo, s.days.hi, false);
    m_pDays->SetPos(s.days.position);
    m_pDays->setVisible(s.days.shown);
    m_pDaysValue->SetText(PageString(s.daysValue));
    m_pDaysValue->setVisible(s.days.shown);
  }
  m_pAllCheck->setVisible(s.allCheckShown);
  m_pReturnAll->setVisible(s.returnAllShown);
  if (m_pExtra) m_pExtra->setVisible(s.extraShown);
}

void CRecGridDlg::OnTab(int tab) { Apply(m_model.SelectTab(*Frame()->m_pRecord, tab)); }

// The id comes from the message's wparam. For example, IDC_REC_SLIDER_FIRST + 2 gives row 2, and
// ids outside the row range are ignored. On page 168 the Days slider answers every move, and the
// model ignores the row there.
void CRecGridDlg::OnSliderMove(int id) {
  const int row = id - IDC_REC_SLIDER_FIRST;
  if (row < 0 || row >= kMaxPageRows) return;
  // The slider's own position: it is already moved and held in its range.
  CSkinSlider* slider = m_pDays ? m_pDays : m_rows[size_t(row)].slider;
  if (!slider) return;
  Apply(m_model.SliderMoved(*Frame()->m_pRecord, row, slider->GetPos()));
}

void CRecGridDlg::OnResolutionClick(int code, int row) {
  Apply(m_model.ResolutionClicked(*Frame()->m_pRecord, row, code));
}

void CRecGridDlg::OnOnOff(int row, bool on) { Apply(m_model.OnOffClicked(*Frame()->m_pRecord, row, on)); }

// The click has already toggled the box, so its new state is what gets passed. If the model
// refuses, Apply sets the box back to the model's ticked state.
void CRecGridDlg::OnTick(int row) {
  CSkinCheckBox* check = m_rows[size_t(row)].check;
  Apply(m_model.SetTick(*Frame()->m_pRecord, row, check->GetCheck() != 0));
}

void CRecGridDlg::OnAllCheck() { Apply(m_model.AllCheck(*Frame()->m_pRecord)); }
void CRecGridDlg::OnReturnAll() { Apply(m_model.ReturnAll(*Frame()->m_pRecord)); }

// The copy dialog gets this page's copy kind and profile. CCopyCamDlg uses the profile again when
// it reopens a page.
void CRecGridDlg::OnCopyCam() {
  Frame()->ShowPage(SetupSlot::kCopyCam, SetupPageArgs{m_model.Kind().copyKind, m_model.Profile()});
}

void CRecGridDlg::OnExtra() {
  const SetupSlot slot = ExtraSlot(m_model.Kind().extra);
  // The extra page opens only while the model shows the button, whose visibility depends on the
  // record version.
  if (slot != SetupSlot::kNoPage && m_show.extraShown) Frame()->ShowPage(slot);
}

// Only slider moves are handled, and every message returns 0.
LRESULT CRecGridDlg::OnPageMessage(UINT msg, WPARAM w, LPARAM) {
  if (msg == WM_SLIDER_MOVE) OnSliderMove(int(w));
  return 0;
}

// The days pages draw their own background over the grid's, with the lines
// of text below the slider.
void CRecGridDlg::PaintOver(QPainter& p) {
  // Drawing happens only while the Days texts are shown. The Days bitmap covers the whole page,
  // then the two lines are centred at y 180 and y 205.
  if (m_show.daysTexts) {
    DrawSkinBitmap(&p, m_bmpDaysBack, QRect(0, 0, kSetupPageWidth, kSetupPageHeight), true, 0);
    p.setPen(ColorRef(kDaysTextColour));
    p.setFont(MakeSkinFont(9, 700, QStringLiteral("Arial Bold")));
    p.drawText(QRect(0, 180, kSetupPageWidth, 20), Qt::AlignCenter | Qt::TextSingleLine,
               ResText(uint32_t(kGridDaysLineTexts[0])));
    p.drawText(QRect(0, 205, kSetupPageWidth, 20), Qt::AlignCenter | Qt::TextSingleLine,
               ResText(uint32_t(kGridDaysLineTexts[1])));
  }
}

}  // namespace vidarc
