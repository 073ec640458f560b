#pragma once
// The skinned message box (one to three centred lines, OK and/or Cancel)
// that shows every status report, and the password prompt of the system-off
// command. Other windows use the box directly with their own lines.
#include <QString>
#include <array>
#include <functional>
#include <vector>

#include "ui/skinbutton.h"
#include "ui/skindialog.h"
#include "ui/skinedit.h"
#include "ui/skinlabel.h"
#include "ui/statusbox.h"

namespace vidarc {

// A line cut into rows of at most `maxWidth` (as `width` measures them):
// where its sentences end when each sentence fits a row (a question is not
// cut from the verb it asks with), else at spaces where it can, inside a
// word only where one word alone is wider. The spaces a cut falls on are
// dropped; an empty line is one empty row.
std::vector<QString> WrapBoxLine(const QString& line, int maxWidth, const std::function<int(const QString&)>& width);

class CSkinMessageDlg : public CSkinDialog {
  Q_OBJECT
 public:
  // byAlpha: opacity entry 8 of the local settings.
  CSkinMessageDlg(QWidget* parent, uint8_t byAlpha);

  // Fills the box: lines (at most three, each cut to 259 characters, width =
  // text extent x 1.2) and buttons, and sizes it. A line wider than the box
  // wraps onto rows of its own, and the box grows downwards to hold them.
  // Call before DoModal.
  void SetContent(const StatusBoxContent& content);
  void SetLine(int i, const QString& text, int width);
  // The width a line asks for: its extent in the default font, x 1.2.
  static int LineWidth(const QString& text);

  // 1 for OK, 2 for Cancel.
  int DoModal();

  CSkinTextButton m_btnCancel;
  CSkinTextButton m_btnOK;
  static constexpr int kBoxWidth = 308;
  static constexpr int kRowRoom = 300;  // the widest row (x 1.2) shown whole
  std::vector<CSkinLabel*> m_pLabel;  // one a row; three at least
  std::array<QString, 3> m_szText;
  std::array<int, 3> m_nWidth{};
  int m_nLines = 0;
  int m_nMode = 0;  // 0 OK and Cancel, 1 OK only, 2 Cancel only
  uint8_t m_byAlpha;

  // Places labels and buttons by the line count and mode (done on show).
  void Layout();
  // The rows the lines take in the box, each with its label width.
  struct Row {
    QString text;
    int width = 0;
    int line = 0;  // the line it belongs to
  };
  std::vector<Row> Rows() const;
  // The box's height for a number of rows: 136 up to three.
  static int BoxHeight(int rows);

 protected:
  void showEvent(QShowEvent* e) override;
};

class CPasswordPromptDlg : public CSkinDialog {
  Q_OBJECT
 public:
  CPasswordPromptDlg(QWidget* owner, uint8_t byAlpha);
  ~CPasswordPromptDlg() override;
  int DoModal();

  CNameEdit m_edit;
  // At most 8 characters, after OK; whoever takes it wipes it (WipeText),
  // and the prompt lets it go.
  QString m_strPassword;
  CSkinTextButton m_btnOK;
  CSkinTextButton m_btnCancel;
  QRect m_rcBack{0, 0, 356, 86};
  QRect m_rcLabel{14, 22, 106, 15};
  QPixmap m_bmpLabel;

 protected:
  void OnEraseBkgnd(QPainter& dc) override;
  void done(int r) override;
};

// Runs the status box for a report with the skinned box (true for OK).
bool RunSkinStatusBox(QWidget* owner, uint8_t byAlpha, const StatusBoxContent& content);

}  // namespace vidarc
