/*
 * Builds a skinned modal prompt for one line of text. The constructor loads the bitmaps, styles
 * both buttons alike, places them according to whether Cancel is shown, and wires OK, Cancel and
 * Return to OnOK and OnCancel. OnOK accepts only text that CFileNameEdit allows, OnCancel clears
 * the value, and DoModal turns the outcome into IDOK or IDCANCEL with m_strValue holding the
 * result.
 */
#include "ui/textprompt.h"

#include <QPainter>

#include "ui/respack.h"

namespace vidarc {

namespace {
constexpr int kEditId = 382;
constexpr uint32_t kBackBitmap = 2013;
constexpr uint32_t kPanelBitmap = 2004;
constexpr uint32_t kButtonStrip = 2009;
constexpr uint32_t kTextOK = 5541;
constexpr uint32_t kTextCancel = 5542;
}  // namespace

CTextPromptDlg::CTextPromptDlg(QWidget* pParent, uint8_t byAlpha, const QString& prompt, bool bShowCancel)
    : CSkinDialog(pParent),
      m_edit(this, kEditId),
      m_btnOK(this, IDOK),
      m_btnCancel(this, IDCANCEL),
      m_bShowCancel(bShowCancel),
      m_byAlpha(byAlpha),
      m_szPrompt(prompt.left(259)) {
  // Escape ends this prompt (with Cancel, also when Cancel is hidden).
  SetDialogKeys(false);
  SetBackground(ResBitmap(kBackBitmap), m_rcBack, false);
  m_bmpPanel = ResBitmap(kPanelBitmap);
  for (CSkinTextButton* b : {&m_btnOK, &m_btnCancel}) {
    b->LoadBitmaps(kButtonStrip);
    b->SetFont(9, 0, 700, QStringLiteral("Arial Bold"));
    b->SetTextColours(0xFFFFFF, 0xFFFFFF, 0xFFFF00, 0xA6A6A6);
  }
  m_btnOK.SetText(0, ResText(kTextOK), true);
  m_btnCancel.SetText(0, ResText(kTextCancel), true);
  SetDragRect(m_rcDrag);
  SizeAndCentre(356, 86);

  m_strValue.clear();
  m_edit.clear();
  // With Cancel shown, OK sits to its left at x 142; without Cancel, OK takes Cancel's place at x
  // 244, so the right-hand button always ends at x 344.
  if (m_bShowCancel) {
    m_btnOK.setGeometry(142, 52, 100, 27);
    m_btnCancel.setGeometry(244, 52, 100, 27);
    m_btnCancel.show();
  } else {
    m_btnOK.setGeometry(244, 52, 100, 27);
    m_btnCancel.hide();
  }
  m_edit.setGeometry(130, 21, 210, 17);
  m_edit.SetTextColor(0x783C3C);
  m_edit.setFocus();

  connect(&m_btnOK, &QAbstractButton::clicked, this, &CTextPromptDlg::OnOK);
  connect(&m_btnCancel, &QAbstractButton::clicked, this, &CTextPromptDlg::OnCancel);
  connect(&m_edit, &QLineEdit::returnPressed, this, &CTextPromptDlg::OnOK);
  ApplyOpacity(m_byAlpha);
}

// Any result other than Accepted counts as IDCANCEL.
int CTextPromptDlg::DoModal() { return exec() == QDialog::Accepted ? IDOK : IDCANCEL; }

// Empty text skips the check and is accepted, so OK on an empty edit still gives IDOK with an
// empty value. Refused text stays in the edit, selected, and the dialog stays open.
void CTextPromptDlg::OnOK() {
  const QString text = m_edit.text();
  // The text becomes a file name: refuse one that could leave its folder or
  // that the file system cannot hold, and let the operator correct it.
  if (!text.isEmpty() && !CFileNameEdit::IsValidFileName(text)) {
    m_edit.selectAll();
    m_edit.setFocus();
    return;
  }
  m_strValue = text;
  accept();
}

void CTextPromptDlg::OnCancel() {
  m_strValue.clear();
  reject();
}

void CTextPromptDlg::OnEraseBkgnd(QPainter& dc) {
  // Without a background bitmap, the area is filled with the system button-face colour; the panel
  // and the centred prompt are drawn over either.
  if (m_bmpBack.isNull())
    dc.fillRect(rect(), ColorRef(GetSysColor(COLOR_BTNFACE)));
  else
    DrawSkinBitmap(&dc, m_bmpBack, m_rcBack, false, 0);
  DrawSkinBitmap(&dc, m_bmpPanel, m_rcPanel, false, 0);
  dc.setFont(MakeSkinFont(9, 700, QStringLiteral("Arial Bold")));
  dc.setPen(Qt::white);
  dc.drawText(m_rcPanel, Qt::AlignCenter | Qt::TextSingleLine, m_szPrompt);
}

}  // namespace vidarc
