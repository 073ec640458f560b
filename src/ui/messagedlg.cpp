/*
 * The skinned status box and the password prompt. SetContent stores up to three lines with their
 * widths and the button mode, then sizes the box. Rows splits any line wider than kRowRoom through
 * WrapBoxLine. Layout, which runs on show and in DoModal, sizes the box by row count, adds labels
 * as needed and places rows and buttons. The prompt copies at most eight typed characters on OK,
 * and done wipes the edit however the prompt ends.
 */
#include "ui/messagedlg.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPointer>

#include "ui/respack.h"

namespace vidarc {

namespace {
constexpr uint32_t kBoxBack = 1639;
constexpr uint32_t kLineBack[3] = {1641, 1642, 1643};
constexpr uint32_t kButtonStrip = 2009;

// Gives both boxes the same button look: one bitmap strip, bold 9-point text, four state colours,
// and a text taken from the resources.
void SkinButton(CSkinTextButton& b, uint32_t textId) {
  b.LoadBitmaps(kButtonStrip);
  b.SetFont(9, 0, 700, QStringLiteral("Arial Bold"));
  b.SetTextColours(0xFFFFFF, 0xFFFFFF, 0xFFFF00, 0xA6A6A6);
  b.SetText(0, ResText(textId), true);
}
}  // namespace

CSkinMessageDlg::CSkinMessageDlg(QWidget* parent, uint8_t byAlpha)
    : CSkinDialog(parent), m_btnCancel(this, 2), m_btnOK(this, 1), m_byAlpha(byAlpha) {
  // A box answers with its buttons (and Return/Escape, as any box does).
  SetDialogKeys(false);
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  SetBackground(ResBitmap(kBoxBack), QRect(0, 0, 308, 136), false);
  for (int i = 0; i < 3; ++i) {
    m_pLabel.push_back(new CSkinLabel(this, 790 + i));
    m_pLabel.back()->SetStyle(0xFFFFFF, 0xFFFFFF, 0, 0, true, 9, QStringLiteral("Arial Bold"));
    m_pLabel.back()->SetCentred(true);
    m_pLabel.back()->hide();
  }
  SkinButton(m_btnOK, 5541);
  SkinButton(m_btnCancel, 5542);
  connect(&m_btnOK, &QAbstractButton::clicked, this, &QDialog::accept);
  connect(&m_btnCancel, &QAbstractButton::clicked, this, &QDialog::reject);
  // The box starts at the base 308x136 size; SetContent resizes it for wrapped rows.
  SizeAndCentre(308, 136);
}

int CSkinMessageDlg::LineWidth(const QString& text) {
  QFontMetrics fm(MakeSkinFont(9, 700, QStringLiteral("Arial Bold")));
  // The measured advance is scaled by 1.2. An advance of 250 gives 300, which still fits one row;
  // 251 gives 301, which wraps.
  return int(fm.horizontalAdvance(text) * 1.2);
}

void CSkinMessageDlg::SetLine(int i, const QString& text, int width) {
  if (i < 0 || i > 2) return;
  // The caller's width is stored as given and is not measured again here.
  m_szText[size_t(i)] = text.left(259);
  m_nWidth[size_t(i)] = width;
}

void CSkinMessageDlg::SetContent(const StatusBoxContent& content) {
  // Lines beyond the third are dropped.
  m_nLines = int(std::min<size_t>(content.lines.size(), 3));
  for (int i = 0; i < m_nLines; ++i) {
    const QString& t = content.lines[size_t(i)];
    SetLine(i, t, LineWidth(t.left(259)));
  }
  m_nMode = int(content.buttons);
  // Sized now, so that whoever places the box places it at its size.
  SizeAndCentre(kBoxWidth, BoxHeight(int(Rows().size())));
}

namespace {

// The rows of a line too wide for one, cut where its sentences end, when
// each sentence fits a row (none otherwise).
std::vector<QString> SentenceRows(const QStringList& words, int maxWidth,
                                  const std::function<int(const QString&)>& width) {
  std::vector<QString> sentences;
  QString sentence;
  for (const QString& word : words) {
    sentence = sentence.isEmpty() ? word : sentence + QLatin1Char(' ') + word;
    const QChar end = word.back();
    // A word ending in '.', '?' or '!' closes a sentence. Any words left over after the last such
    // word form a final sentence.
    if (end == QLatin1Char('.') || end == QLatin1Char('?') || end == QLatin1Char('!')) {
      sentences.push_back(sentence);
      sentence.clear();
    }
  }
  if (!sentence.isEmpty()) sentences.push_back(sentence);
  // A single sentence gives no rows, so WrapBoxLine falls back to wrapping at spaces.
  if (sentences.size() < 2) return {};
  std::vector<QString> rows;
  for (const QString& s : sentences) {
    // If any one sentence is wider than a row, the whole sentence split is abandoned.
    if (width(s) > maxWidth) return {};
    const QString joined = rows.empty() ? QString() : rows.back() + QLatin1Char(' ') + s;
    // Sentences are joined greedily. For "A. B? C.", if "A. B?" fits it forms one row and "C."
    // starts the next.
    if (!rows.empty() && width(joined) <= maxWidth)
      rows.back() = joined;
    else
      rows.push_back(s);
  }
  return rows;
}

}  // namespace

std::vector<QString> WrapBoxLine(const QString& line, int maxWidth, const std::function<int(const QString&)>& width) {
  const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  // The sentence split is tried only when the whole line is too wide.
  if (width(words.join(QLatin1Char(' '))) > maxWidth) {
    std::vector<QString> rows = SentenceRows(words, maxWidth, width);
    if (!rows.empty()) return rows;
  }
  std::vector<QString> rows;
  QString row;
  const auto put = [&](const QString& word) {
    // The word after the row's text, if they fit together.
    const QString joined = row.isEmpty() ? word : row + QLatin1Char(' ') + word;
    if (width(joined) <= maxWidth) {
      row = joined;
      return;
    }
    if (!row.isEmpty()) rows.push_back(row);
    row.clear();
    // A word wider than a row on its own is cut where it must be.
    QString rest = word;
    while (!rest.isEmpty() && width(rest) > maxWidth) {
      // n grows while one more character still fits. It starts at 1, so each cut row holds at
      // least one character and the loop always ends.
      int n = 1;
      while (n < rest.size() && width(rest.left(n + 1)) <= maxWidth) ++n;
      rows.push_back(rest.left(n));
      rest = rest.mid(n);
    }
    row = rest;
  };
  for (const QString& word : words) put(word);
  // A line with no words still gives one empty row, and the last partial row is always kept.
  if (!row.isEmpty() || rows.empty()) rows.push_back(row);
  return rows;
}

std::vector<CSkinMessageDlg::Row> CSkinMessageDlg::Rows() const {
  std::vector<Row> rows;
  for (int i = 0; i < std::min(m_nLines, 3); ++i) {
    const QString& text = m_szText[size_t(i)];
    const int w = m_nWidth[size_t(i)];
    // A line that fits keeps its stored width as one row. Only wrapped rows are measured again.
    if (w <= kRowRoom) {
      rows.push_back({text, w, i});
      continue;
    }
    for (const QString& r : WrapBoxLine(text, kRowRoom, &CSkinMessageDlg::LineWidth))
      rows.push_back({r, LineWidth(r), i});
  }
  return rows;
}

// Each row above three adds 23 pixels: four rows give 159, five give 182.
int CSkinMessageDlg::BoxHeight(int rows) { return rows <= 3 ? 136 : 136 + (rows - 3) * 23; }

void CSkinMessageDlg::Layout() {
  static const int ys[3][3] = {{45, 0, 0}, {22, 45, 0}, {22, 45, 68}};
  static const uint32_t bmps[3][3] = {{1642, 0, 0}, {1641, 1642, 0}, {1641, 1642, 1643}};
  const std::vector<Row> rows = Rows();
  const int n = int(rows.size());
  const int height = BoxHeight(n);
  if (size() != QSize(kBoxWidth, height)) setFixedSize(kBoxWidth, height);
  // The skin's background is drawn at its size; a taller box stretches it.
  SetBackground(ResBitmap(kBoxBack), QRect(0, 0, kBoxWidth, height), height != 136);
  // New labels continue the ids from 790. Labels are never removed; the ones not needed are
  // hidden.
  while (int(m_pLabel.size()) < n) {
    m_pLabel.push_back(new CSkinLabel(this, 790 + int(m_pLabel.size())));
    m_pLabel.back()->SetStyle(0xFFFFFF, 0xFFFFFF, 0, 0, true, 9, QStringLiteral("Arial Bold"));
    m_pLabel.back()->SetCentred(true);
  }
  for (int i = 0; i < int(m_pLabel.size()); ++i) {
    CSkinLabel* l = m_pLabel[size_t(i)];
    if (i >= n) {
      l->hide();
      continue;
    }
    // Up to three rows use the table, so a single row sits at y 45. More rows stack from y 22 in
    // steps of 23, so the fourth row is at 91.
    const int y = n <= 3 ? ys[n - 1][i] : 22 + 23 * i;
    // With more than three rows, the first uses 1641, the last 1643 and the rest 1642.
    const uint32_t bmp = n <= 3 ? bmps[n - 1][i] : i == 0 ? 1641 : i == n - 1 ? 1643 : 1642;
    l->SetBitmap(0, bmp);
    l->SetText(rows[size_t(i)].text);
    // Centred on 309 pixels; wrapping keeps every row inside the box.
    const int w = rows[size_t(i)].width;
    // Rows are centred on 309 pixels: a width of 300 starts at x 4.
    l->setGeometry((309 - w) / 2, y, w, 20);
    l->show();
  }
  (void)kLineBack;
  // Buttons sit 33 pixels above the bottom edge, so a 136-pixel box puts them at y 103.
  const int by = height - 33;
  switch (m_nMode) {
    // A single button is centred at x 111. Mode 0 or any other value shows both buttons side by
    // side.
    case 1:
      m_btnOK.setGeometry(111, by, 100, 27);
      m_btnOK.show();
      m_btnCancel.hide();
      break;
    case 2:
      m_btnCancel.setGeometry(111, by, 100, 27);
      m_btnCancel.show();
      m_btnOK.hide();
      break;
    default:
      m_btnOK.setGeometry(50, by, 100, 27);
      m_btnCancel.setGeometry(158, by, 100, 27);
      m_btnOK.show();
      m_btnCancel.show();
      break;
  }
}

void CSkinMessageDlg::showEvent(QShowEvent* e) {
  Layout();
  // Opacity is applied again on every show.
  ApplyOpacity(m_byAlpha);
  CSkinDialog::showEvent(e);
}

int CSkinMessageDlg::DoModal() {
  Layout();
  // Any ending other than Accepted, such as Cancel, Escape or closing the window, gives 2.
  return exec() == QDialog::Accepted ? 1 : 2;
}

// ---------------------------------------------------------------------------

CPasswordPromptDlg::CPasswordPromptDlg(QWidget* owner, uint8_t byAlpha)
    : CSkinDialog(owner), m_edit(this, 382), m_btnOK(this, 1), m_btnCancel(this, 2) {
  SetDialogKeys(false);
  SetBackground(ResBitmap(2013), m_rcBack, false);
  m_bmpLabel = ResBitmap(2004);
  SkinButton(m_btnOK, 5541);
  SkinButton(m_btnCancel, 5542);
  SetDragRect(m_rcBack);
  SizeAndCentre(356, 86);
  m_edit.setGeometry(130, 21, 210, 17);
  m_edit.SetTextColor(0x783C3C);
  m_edit.setEchoMode(QLineEdit::Password);
  // The edit limits input to 8 characters, and the copy on OK is capped at 8 again.
  m_edit.setMaxLength(8);
  m_btnOK.setGeometry(138, 52, 100, 27);
  m_btnCancel.setGeometry(244, 52, 100, 27);
  m_edit.setFocus();
  connect(&m_btnOK, &QAbstractButton::clicked, this, [this] {
    // A copy of its own: the edit's text is wiped when the prompt ends.
    const QString typed = m_edit.text();
    // The old password is wiped before it is replaced, so a repeated OK leaves no earlier copy.
    WipeText(m_strPassword);
    m_strPassword = QString(typed.constData(), std::min<qsizetype>(typed.size(), 8));
    accept();
  });
  // Pressing Return in the edit clicks OK, so it follows the same copy-and-accept path.
  connect(&m_edit, &QLineEdit::returnPressed, &m_btnOK, &QAbstractButton::click);
  connect(&m_btnCancel, &QAbstractButton::clicked, this, &QDialog::reject);
  ApplyOpacity(byAlpha);
}

CPasswordPromptDlg::~CPasswordPromptDlg() { WipeText(m_strPassword); }

int CPasswordPromptDlg::DoModal() { return exec() == QDialog::Accepted ? 1 : 2; }

void CPasswordPromptDlg::done(int r) {
  // However it ends, the edit keeps nothing of the password.
  WipeEditText(&m_edit);
  CSkinDialog::done(r);
}

void CPasswordPromptDlg::OnEraseBkgnd(QPainter& dc) {
  // Without a background picture, the area is filled with the system button-face colour.
  if (m_bmpBack.isNull())
    dc.fillRect(rect(), ColorRef(GetSysColor(COLOR_BTNFACE)));
  else
    DrawSkinBitmap(&dc, m_bmpBack, m_rcBack, false, 0);
  DrawSkinBitmap(&dc, m_bmpLabel, m_rcLabel, false, 0);
  dc.setFont(MakeSkinFont(9, 700, QStringLiteral("Arial Bold")));
  dc.setPen(Qt::white);
  // The label text comes from the resources and is centred over the label bitmap in m_rcLabel.
  dc.drawText(m_rcLabel, Qt::AlignCenter | Qt::TextSingleLine, ResText(5487));
}

bool RunSkinStatusBox(QWidget* owner, uint8_t byAlpha, const StatusBoxContent& content) {
  CSkinMessageDlg box(owner, byAlpha);
  box.SetContent(content);
  // Returns true only when the user pressed OK.
  return box.DoModal() == 1;
}

}  // namespace vidarc
