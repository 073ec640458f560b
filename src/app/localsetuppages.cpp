/*
 * Builds the content pages that sit inside the setup frame. CLocalSetupPage gives every page its
 * background, a fixed place and a message port; on WM_CLOSE the port asks the frame to close its
 * pages. The Global page shows caption and value labels per row. Clicking a value fills a
 * pick-list request for the frame, and the chosen index returns through OnListChosen, while the
 * folder row opens a folder browser instead. Camera Name writes each edit's text into the copy on
 * every change. CLocalTickRowPage, shaped by a TickRowSpec, drives Opacity and Audio buffer with
 * sliders and Deinterlace with On and Off buttons, writing into one byte array of the copy.
 */
#include "app/localsetuppages.h"

#include <QMouseEvent>
#include <QPainter>
#include <cstring>

#include "app/localsettings.h"
#include "setup/record/closedestroy.h"
#include "ui/reshelpers.h"
#include "ui/respack.h"
#include "ui/skin.h"
#include "util/text.h"

namespace vidarc {

namespace {

// Resource ids for the pages' bitmaps and texts.
constexpr uint32_t kGlobalBack = 1751;
constexpr uint32_t kGlobalBand = 2360;
constexpr uint32_t kCameraBack = 1657;
constexpr uint32_t kOpacityBack = 1743;
constexpr uint32_t kAudioBack = 1744;
constexpr uint32_t kLabelBack = 1700;
constexpr uint32_t kLabelMarker = 1701;
constexpr uint32_t kRowButtonStrip = 2258;
constexpr uint32_t kOnStrip = 2136;
constexpr uint32_t kOffStrip = 2137;
constexpr uint32_t kTickOff = 1693, kTickOn = 1692, kTickMask = 1694;
constexpr uint32_t kSliderChannel = 1697, kSliderActive = 1698;

constexpr uint32_t kTextFolderTitle = 5380;
constexpr uint32_t kTextFolderRefused = 5395;
constexpr uint32_t kTextCamera = 5152;
constexpr uint32_t kTextAllCheck = 5640;
constexpr uint32_t kTextNoneCheck = 5641;
constexpr uint32_t kTextOn = 5344;
constexpr uint32_t kTextOff = 5340;

// Control ids; a row k adds k to each *_FIRST id.
constexpr int IDC_ALL_CHECK = 480;
constexpr int IDC_NONE_CHECK = 481;
constexpr int IDC_TICK_FIRST = 490;
constexpr int IDC_NAME_FIRST = 790;
constexpr int IDC_SLIDER_FIRST = 510;
constexpr int IDC_ON_FIRST = 550;
constexpr int IDC_OFF_FIRST = 570;
constexpr int IDC_CAMERA_EDIT_FIRST = 530;
// The longest name an edit accepts.
constexpr int kCameraNameChars = 30;

// Captions of rows: dark, the same when hovered, no marker.
void CaptionStyle(CSkinLabel* l) { l->SetStyle(0x785A5A, 0x785A5A, 0, 0, true, 9, QStringLiteral("Arial Bold")); }

// "Camera" and the one-based number in two digits.
QString NumberedName(int k) { return ResText(kTextCamera) + QString::asprintf("%02d", k + 1); }

// A typed or chosen text the program can keep as bytes.
bool FitsBytes(const QString& s) {
  // Any character above U+00FF is refused, because it cannot be held in one byte.
  for (QChar c : s)
    if (c.unicode() > 0xFF) return false;
  return true;
}

}  // namespace

// ---- Page shape ----

CLocalSetupPage::CLocalSetupPage(ILocalPageFrame* frame, uint32_t background)
    : QWidget(frame->FrameWidget()),
      m_pFrame(frame),
      m_port(std::make_unique<CMsgPort>([this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); })) {
  SetWindowHandle(this, m_port->GetSafeHwnd());
  m_port->SetOwnerObject(this);
  m_bmpBack = ResBitmap(background);
  // Every page takes the same rectangle in the frame.
  setGeometry(kLocalPageX, kLocalPageY, kLocalPageW, kLocalPageH);
}

CLocalSetupPage::~CLocalSetupPage() = default;

HWND CLocalSetupPage::GetSafeHwnd() const { return m_port->GetSafeHwnd(); }

LRESULT CLocalSetupPage::OnMessage(UINT msg, WPARAM, LPARAM) {
  if (msg == WM_CLOSE) {
    // When the frame does not hold this page, OnCloseDestroy closes it instead. Every message
    // returns 0.
    if (!m_pFrame->ClosePagesIfOpen(this)) OnCloseDestroy(this);
  }
  return 0;
}

void CLocalSetupPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The background is drawn first, so each page's extras in DrawExtras paint over it.
  DrawSkinBitmap(&p, m_bmpBack, rect(), true, 0);
  DrawExtras(p);
}

// The page's body takes the mouse: it neither drags the frame nor counts as
// the frame's background.
void CLocalSetupPage::mousePressEvent(QMouseEvent* e) { e->accept(); }
void CLocalSetupPage::mouseMoveEvent(QMouseEvent* e) { e->accept(); }

// ---- Global ----

CLocalGlobalDlg::CLocalGlobalDlg(ILocalPageFrame* frame) : CLocalSetupPage(frame, kGlobalBack) {
  // The loop below reads m_tables through Choices, so the tables must be filled first.
  FillChoiceTables();
  m_bmpBand = ResBitmap(kGlobalBand);
  // In player mode the folder value gets no backdrop or marker, and OnFolderClicked ignores clicks
  // on it.
  const bool player = m_pFrame->Host()->PlayerMode();
  const LocalSettings& copy = *m_pFrame->Copy();
  for (const GlobalRow& r : GlobalRows()) {
    auto* caption = new CSkinLabel(this, r.captionId, false);
    CaptionStyle(caption);
    caption->SetText(ResText(uint32_t(r.captionText)));
    caption->setGeometry(10, r.captionY, 135, 14);
    // Captions and values are keyed by row code, not by position, so Value(3) is the folder row.
    m_captions[r.code] = caption;

    auto* value = new CSkinLabel(this, r.valueId, true);
    const bool folder = r.choices == ChoiceTable::kFolder;
    if (!(folder && player)) {
      value->SetBitmap(0, kLabelBack);
      value->SetBitmap(1, kLabelMarker);
      value->SetStyle(0xE6D200, 0x783C3C, 0, 1, true, 9, QStringLiteral("Arial Bold"));
    }
    // The folder row shows the stored path. Other rows show their byte's text, which is empty when
    // the byte is past its table.
    value->SetText(folder ? FieldToText(copy.location, sizeof copy.location)
                          : ChoiceText(Choices(r.code), GlobalValue(copy, r.code)));
    value->setGeometry(r.valueX, r.valueY, r.valueWidth, 14);
    const int code = r.code;
    connect(value, &CSkinLabel::clicked, this, [this, code] { OnValueClicked(code); });
    m_values[r.code] = value;
  }
  // The drawing can only change while no video is shown.
  if (m_pFrame->Host()->ShowsVideo()) m_values[0]->setEnabled(false);
}

void CLocalGlobalDlg::FillChoiceTables() {
  const auto text = [](uint32_t id) { return ResText(id); };
  // The list's order follows ChoiceTable from kDrawMode to kOffOn, so Choices can index it by the
  // enumerator. kFolder has no entry, and Choices returns before reaching it.
  m_tables = {ChoiceTexts(ChoiceTable::kDrawMode, text), ChoiceTexts(ChoiceTable::kDateFormat, text),
              ChoiceTexts(ChoiceTable::kSnapshotFormat, text), ChoiceTexts(ChoiceTable::kClock, text),
              ChoiceTexts(ChoiceTable::kOffOn, text)};
}

QStringList CLocalGlobalDlg::Choices(int code) const {
  const GlobalRow* r = FindGlobalRow(code);
  // Unknown and folder rows have no choices.
  if (!r || r->choices == ChoiceTable::kFolder) return {};
  return m_tables[size_t(r->choices)];
}

CSkinLabel* CLocalGlobalDlg::Caption(int code) {
  auto it = m_captions.find(code);
  return it == m_captions.end() ? nullptr : it->second;
}

CSkinLabel* CLocalGlobalDlg::Value(int code) {
  auto it = m_values.find(code);
  return it == m_values.end() ? nullptr : it->second;
}

void CLocalGlobalDlg::OnValueClicked(int code) {
  const GlobalRow* row = FindGlobalRow(code);
  if (!row) return;
  if (row->choices == ChoiceTable::kFolder) {
    OnFolderClicked();
    return;
  }
  CSkinLabel* label = Value(code);
  // A value label with no text opens no list.
  if (!label || label->Text().isEmpty()) return;
  const QStringList choices = Choices(code);
  // The request holds 100 fields of 260 bytes (26,000 bytes), so it goes on the heap rather than
  // the stack.
  auto req = std::make_unique<LocalPickListRequest>();
  // Capped at kPickListTexts here; PlanPickList caps the shown labels again at 31.
  req->count = int(std::min<qsizetype>(choices.size(), kPickListTexts));
  for (int i = 0; i < req->count; ++i) CopyToField(req->texts[i], sizeof req->texts[i], TextToBytes(choices[i]));
  // The anchor is in screen coordinates, and the click point is relative to the label.
  const QPoint tl = label->mapToGlobal(QPoint(0, 0));
  req->anchor = {tl.x(), tl.y(), tl.x() + label->width(), tl.y() + label->height()};
  req->clickX = label->m_ptClick.x();
  req->clickY = label->m_ptClick.y();
  req->width = row->popupWidth;
  // Global lists always use the single-column layout.
  m_pFrame->OpenPickList(this, code, *req, false);
}

void CLocalGlobalDlg::OnFolderClicked() {
  ILocalSetupHost* host = m_pFrame->Host();
  if (host->PlayerMode()) return;
  // The open list is closed before the browse dialog runs.
  m_pFrame->ClosePickList();
  const std::optional<QString> chosen = host->BrowseFolder(this, ResText(kTextFolderTitle));
  if (!chosen) return;
  // The folder must be one the program can name: a full path that fits its
  // 260-byte field.
  const std::string bytes = TextToBytes(*chosen);
  if (!FitsBytes(*chosen) || !IsValidDataFolder(bytes)) {
    host->ShowNotice(this, ResText(kTextFolderRefused));
    return;
  }
  LocalSettings& copy = *m_pFrame->Copy();
  // Zeroing the whole field first ensures no bytes of a longer old path remain after the new one.
  std::memset(copy.location, 0, sizeof copy.location);
  CopyToField(copy.location, sizeof copy.location, bytes);
  Value(3)->SetText(*chosen);
}

void CLocalGlobalDlg::OnListChosen(int code, int index) {
  const QStringList choices = Choices(code);
  // An index outside the row's table changes nothing.
  if (index < 0 || index >= choices.size()) return;
  CSkinLabel* label = Value(code);
  if (!label) return;
  label->hide();
  label->SetText(choices[index]);
  label->show();
  // The label is updated first, then the byte is stored; the result is not checked.
  StoreGlobalChoice(*m_pFrame->Copy(), code, index);
}

void CLocalGlobalDlg::mousePressEvent(QMouseEvent* e) {
  // Any press on the page body closes an open list.
  m_pFrame->ClosePickList();
  CLocalSetupPage::mousePressEvent(e);
}

void CLocalGlobalDlg::DrawExtras(QPainter& p) {
  // Each band ends at its y: y = 24 gives a 19 px band from 5 to 24, one under each of the seven
  // rows.
  for (int y : {24, 47, 70, 93, 116, 139, 162}) DrawSkinBitmap(&p, m_bmpBand, QRect(2, y - 19, 400, 19), true, 0);
}

// ---- Camera Name ----

CLocalCameraNameDlg::CLocalCameraNameDlg(ILocalPageFrame* frame) : CLocalSetupPage(frame, kCameraBack) {
  const LocalSettings& copy = *m_pFrame->Copy();
  for (int k = 0; k < 16; ++k) {
    auto* e = new CColorEdit(this, IDC_CAMERA_EDIT_FIRST + k);
    // Row k sits at 6 + 23k, so the sixteenth edit is at 351.
    e->setGeometry(87, 6 + 23 * k, 278, 17);
    e->SetTextColor(0x783C3C);
    e->setMaxLength(kCameraNameChars);
    e->setText(FieldToText(copy.cameraName[k], sizeof copy.cameraName[k]));
    // Each text change goes straight into the copy.
    connect(e, &QLineEdit::textChanged, this, [this, k] { OnNameChange(k); });
    m_pEdits[size_t(k)] = e;

    auto* l = new CSkinLabel(this, IDC_NAME_FIRST + k, false);
    CaptionStyle(l);
    l->SetText(NumberedName(k));
    l->setGeometry(9, 9 + 23 * k, 50, 14);
    l->show();
    m_pLabels[size_t(k)] = l;
  }
}

void CLocalCameraNameDlg::OnNameChange(int k) {
  LocalSettings& copy = *m_pFrame->Copy();
  CopyToField(copy.cameraName[k], sizeof copy.cameraName[k], TextToBytes(m_pEdits[size_t(k)]->text()));
}

// ---- Tick rows ----

CLocalTickRowPage::CLocalTickRowPage(ILocalPageFrame* frame, const TickRowSpec& spec, uint8_t* values)
    : CLocalSetupPage(frame, spec.background),
      m_btnAll(this, IDC_ALL_CHECK),
      m_btnNone(this, IDC_NONE_CHECK),
      m_spec(spec),
      m_pValues(values) {
  const uint32_t texts[2] = {kTextAllCheck, kTextNoneCheck};
  CSkinTextButton* buttons[2] = {&m_btnAll, &m_btnNone};
  // All and None sit side by side along the bottom, at x 2 and 103.
  for (int i = 0; i < 2; ++i) {
    buttons[i]->LoadBitmaps(kRowButtonStrip);
    buttons[i]->SetFont(9, 0, 700, QStringLiteral("Arial Bold"));
    buttons[i]->SetTextColours(0xFFFFFF, 0xF1EB62, 0xF1EB62, 0xBEB9B3);
    buttons[i]->SetText(0, ResText(texts[i]), true);
    buttons[i]->setGeometry(2 + 101 * i, 396, 97, 22);
  }
  connect(&m_btnAll, &QAbstractButton::clicked, this, &CLocalTickRowPage::OnAllCheck);
  connect(&m_btnNone, &QAbstractButton::clicked, this, &CLocalTickRowPage::OnAllUncheck);

  for (int k = 0; k < spec.rows; ++k) {
    // Rows are 23 px apart.
    const int y = 23 * k;
    auto* tick = new CSkinCheckBox(this, IDC_TICK_FIRST + k, CSkinCheckBox::kCheck);
    tick->SetBitmaps(kTickOff, kTickOn, kTickOff, kTickOff, kTickOff, kTickMask, 0, 0, 0);
    tick->setGeometry(6, 7 + y, 15, 15);
    m_pTicks.push_back(tick);

    auto* name = new CSkinLabel(this, IDC_NAME_FIRST + k, false);
    CaptionStyle(name);
    // Rows past the spec's text list, or with id 0, get the numbered name instead; Deinterlace
    // lists none, so every row is numbered.
    const uint32_t t = size_t(k) < spec.nameTexts.size() ? spec.nameTexts[size_t(k)] : 0;
    name->SetText(t ? ResText(t) : NumberedName(k));
    name->setGeometry(28, 9 + y, spec.nameWidth, 14);
    m_pNames.push_back(name);

    if (spec.sliders) {
      auto* slider = new CSkinSlider(this, IDC_SLIDER_FIRST + k);
      slider->SetChannelBitmaps(kSliderChannel, kSliderActive, false, 0, 0, 0);
      slider->EnableSlider(true);
      slider->SetRange(spec.rangeMin, spec.rangeMax);
      slider->SetMargins(0, 0, 0, 0);
      slider->setGeometry(spec.sliderX, 10 + y, 150, 9);
      // A stored value outside the range shows at its nearest end and stays
      // stored until the slider moves.
      slider->SetPos(m_pValues[k]);
      m_pSliders.push_back(slider);

      auto* number = new CSkinLabel(this, spec.numberFirstId + k, false);
      number->SetBitmap(0, kLabelBack);
      number->SetStyle(0x783C3C, 0x783C3C, 0, 0, true, 9, QStringLiteral("Arial Bold"));
      // The number shows GetPos, so it matches the slider's position rather than the raw stored
      // byte.
      number->SetText(QString::number(slider->GetPos()));
      number->setGeometry(spec.numberX, 8 + y, 50, 14);
      m_pNumbers.push_back(number);
    } else {
      auto* on = new CSkinTextButton(this, IDC_ON_FIRST + k);
      auto* off = new CSkinTextButton(this, IDC_OFF_FIRST + k);
      on->LoadBitmaps(kOnStrip);
      off->LoadBitmaps(kOffStrip);
      for (CSkinTextButton* b : {on, off}) b->SetFont(9, 0, 700, QStringLiteral("Arial Bold"));
      on->SetText(38, ResText(kTextOn), false);
      off->SetText(38, ResText(kTextOff), false);
      on->setGeometry(135, 6 + y, 100, 17);
      off->setGeometry(236, 6 + y, 100, 17);
      connect(on, &QAbstractButton::clicked, this, [this, k] { OnRowOn(k); });
      connect(off, &QAbstractButton::clicked, this, [this, k] { OnRowOff(k); });
      m_pOn.push_back(on);
      m_pOff.push_back(off);
      // Lights On or Off from the stored byte when the page opens.
      ShowDeinterlace(k, m_pValues[k]);
    }
  }
}

LRESULT CLocalTickRowPage::OnMessage(UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_SLIDER_MOVE) {
    // wParam carries the slider's control id, so id 512 gives row 2.
    const int row = int(w) - IDC_SLIDER_FIRST;
    if (row >= 0 && row < m_spec.rows && m_spec.sliders) OnSliderMove(row);
    return 0;
  }
  // Everything else, WM_CLOSE included, goes to the base page.
  return CLocalSetupPage::OnMessage(msg, w, l);
}

// A snapshot of the ticks, taken on each change and passed to RowsTakingValue.
std::vector<bool> CLocalTickRowPage::Ticked() const {
  std::vector<bool> t;
  for (const CSkinCheckBox* b : m_pTicks) t.push_back(b->GetCheck() != 0);
  return t;
}

// Only the ticks change; no stored values are written.
void CLocalTickRowPage::OnAllCheck() {
  for (CSkinCheckBox* b : m_pTicks) b->SetCheck(1);
}

void CLocalTickRowPage::OnAllUncheck() {
  for (CSkinCheckBox* b : m_pTicks) b->SetCheck(0);
}

void CLocalTickRowPage::SetRowValue(int row, int value) {
  // Writes the copy's byte and then updates that row's display to match.
  m_pValues[row] = uint8_t(value);
  if (m_spec.sliders) {
    m_pSliders[size_t(row)]->SetPos(value);
    m_pNumbers[size_t(row)]->SetText(QString::number(value));
  } else {
    ShowDeinterlace(row, value);
  }
}

void CLocalTickRowPage::OnSliderMove(int row) {
  if (row < 0 || row >= m_spec.rows || !m_spec.sliders) return;
  int v = m_pSliders[size_t(row)]->GetPos();
  // Only the audio page raises positions 0 and 1.
  if (m_spec.raiseToTwo) v = AudioBufferValue(v);
  // The moved row is included in the list, so its own slider is set again to the adjusted value.
  for (int r : RowsTakingValue(Ticked(), row)) SetRowValue(r, v);
}

void CLocalTickRowPage::ShowDeinterlace(int row, int value) {
  // Value 0 selects On, 1 selects Off.
  m_pOn[size_t(row)]->SetState(value == 0 ? 1 : 0);
  // Any value other than 0 or 1 lights neither button.
  m_pOff[size_t(row)]->SetState(value == 1 ? 1 : 0);
}

void CLocalTickRowPage::OnRowOn(int row) {
  if (row < 0 || row >= m_spec.rows || m_spec.sliders) return;
  // On stores 0 and Off stores 1 in every row that takes the change.
  for (int r : RowsTakingValue(Ticked(), row)) SetRowValue(r, 0);
}

void CLocalTickRowPage::OnRowOff(int row) {
  if (row < 0 || row >= m_spec.rows || m_spec.sliders) return;
  for (int r : RowsTakingValue(Ticked(), row)) SetRowValue(r, 1);
}

// ---- The three tick-row pages ----

namespace {

// Names come from the listed text ids, and sliders span kMinOpacity to kMaxOpacity.
const TickRowSpec kOpacitySpec{.rows = kOpacityCount,
                               .background = kOpacityBack,
                               .nameTexts = {5388, 5001, 5002, 5003, 5004, 5389, 5007, 5390, 5391},
                               .nameWidth = 150,
                               .sliders = true,
                               .sliderX = 188,
                               .numberX = 348,
                               .rangeMin = kMinOpacity,
                               .rangeMax = kMaxOpacity,
                               .numberFirstId = 799,
                               .raiseToTwo = false};

// raiseToTwo runs slider positions through AudioBufferValue before they are stored.
const TickRowSpec kAudioBufferSpec{.rows = kAudioBufCount,
                                   .background = kAudioBack,
                                   .nameTexts = {5392, 5393, 5394},
                                   .nameWidth = 130,
                                   .sliders = true,
                                   .sliderX = 178,
                                   .numberX = 338,
                                   .rangeMin = 0,
                                   .rangeMax = kMaxAudioBuf,
                                   .numberFirstId = 793,
                                   .raiseToTwo = true};

// Names: text 5152 and the channel number.
const TickRowSpec kDeinterlaceSpec{.rows = kCameraCount,
                                   .background = kPageSkinBitmap,
                                   .nameTexts = {},
                                   .nameWidth = 60,
                                   .sliders = false,
                                   .sliderX = 0,
                                   .numberX = 0,
                                   .rangeMin = 0,
                                   .rangeMax = 0,
                                   .numberFirstId = 0,
                                   .raiseToTwo = false};

}  // namespace

// Each page edits one byte array in the copy, indexed by row from 0 to rows - 1.
CLocalOpacityDlg::CLocalOpacityDlg(ILocalPageFrame* frame)
    : CLocalTickRowPage(frame, kOpacitySpec, frame->Copy()->opacity) {}

CLocalAudioBufferDlg::CLocalAudioBufferDlg(ILocalPageFrame* frame)
    : CLocalTickRowPage(frame, kAudioBufferSpec, frame->Copy()->audioBuf) {}

CLocalDeinterlaceDlg::CLocalDeinterlaceDlg(ILocalPageFrame* frame)
    : CLocalTickRowPage(frame, kDeinterlaceSpec, frame->Copy()->deinterlace) {}

}  // namespace vidarc
