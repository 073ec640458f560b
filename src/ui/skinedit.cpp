#include "ui/skinedit.h"

#include <QKeyEvent>

namespace vidarc {

CSkinEdit::CSkinEdit(QWidget* parent, int ctrlId) : QLineEdit(parent) {
  SetDlgCtrlID(this, ctrlId);
  setFrame(false);
  setFont(MakeSkinFont(9, 700, QStringLiteral("Arial Bold")));
  setTextMargins(2, 0, 2, 0);
  SetTextColor(m_crText);
  connect(this, &QLineEdit::textEdited, this, &CSkinEdit::OnEdited);
}

void CSkinEdit::SetTextColor(COLORREF crText) {
  m_crText = crText;
  QPalette pal = palette();
  pal.setColor(QPalette::Base, Qt::white);
  pal.setColor(QPalette::Text, ColorRef(crText));
  pal.setColor(QPalette::Highlight, ColorRef(GetSysColor(COLOR_ACTIVECAPTION)));
  pal.setColor(QPalette::HighlightedText, Qt::white);
  setPalette(pal);
}

QString CSkinEdit::Filtered(const QString& text) const {
  QString out;
  out.reserve(text.size());
  for (QChar c : text)
    if (Takes(c)) out += c;
  return out;
}

void CSkinEdit::keyPressEvent(QKeyEvent* e) {
  // Typed characters the class does not take are dropped; editing keys and
  // shortcuts (which carry no printable text) go on as usual.
  const QString t = e->text();
  bool printable = !t.isEmpty();
  for (QChar c : t)
    if (c.unicode() < 32 || c.unicode() == 127) printable = false;
  if (printable && !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
    for (QChar c : t)
      if (!Takes(c)) {
        e->accept();
        return;
      }
  }
  QLineEdit::keyPressEvent(e);
}

void CSkinEdit::OnEdited(const QString& text) {
  // Pasted or dropped text goes through the same filter as typing.
  const QString clean = Filtered(text);
  if (clean == text) return;
  int cursor = cursorPosition();
  int removedBefore = 0;
  for (int i = 0; i < cursor && i < text.size(); ++i)
    if (!Takes(text[i])) ++removedBefore;
  setText(clean);
  setCursorPosition(cursor - removedBefore);
}

bool CNameEdit::AcceptsCode(uint32_t c) {
  return c == 8 || c == 32 || (c >= 45 && c <= 57) || (c >= 64 && c <= 90) || c == 95 || (c >= 97 && c <= 122) ||
         c == 127;
}

bool CDigitEdit::AcceptsCode(uint32_t c) { return c == 8 || (c >= 48 && c <= 57) || c == 127; }

bool CFileNameEdit::AcceptsCode(uint32_t c) {
  switch (c) {
    case 92: case 47: case 58: case 42: case 63: case 34: case 60: case 62: case 124:
      return false;
    default:
      return true;
  }
}

bool CFileNameEdit::IsValidFileName(const QString& name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  for (QChar c : name)
    if (!AcceptsCode(c.unicode()) || c.unicode() < 32 || c.unicode() == 127) return false;
  return true;
}

}  // namespace vidarc
