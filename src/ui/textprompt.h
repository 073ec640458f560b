#pragma once
// The skinned one-line text prompt: asks for a file name or a similar short
// text. OK takes the text (a file name must be valid as a whole), Cancel and
// Escape leave it empty.
#include <QString>

#include "ui/skinbutton.h"
#include "ui/skindialog.h"
#include "ui/skinedit.h"

namespace vidarc {

class CTextPromptDlg : public CSkinDialog {
  Q_OBJECT
 public:
  // The prompt holds at most 259 characters. byAlpha: opacity entry 0.
  CTextPromptDlg(QWidget* pParent, uint8_t byAlpha, const QString& prompt, bool bShowCancel);

  // IDOK or IDCANCEL; after IDOK m_strValue holds the typed text.
  int DoModal();

  CFileNameEdit m_edit;
  QString m_strValue;
  CSkinTextButton m_btnOK;
  CSkinTextButton m_btnCancel;
  QRect m_rcBack{0, 0, 356, 86};
  QRect m_rcDrag{0, 0, 356, 86};
  QRect m_rcPanel{14, 22, 106, 15};
  QPixmap m_bmpPanel;
  bool m_bShowCancel;
  uint8_t m_byAlpha;
  QString m_szPrompt;

  void OnOK();
  void OnCancel();

 protected:
  void OnEraseBkgnd(QPainter& dc) override;
};

}  // namespace vidarc
