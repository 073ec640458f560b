#include "ui/skinedit.h"

#include <QKeyEvent>
#include <QSignalBlocker>
#include <algorithm>

namespace vidarc {

namespace {

// Writes blanks over the characters of `text` and zeroes its spare room, in
// the buffer every copy of it shares. A string without a buffer of its own
// (a literal, an empty text) has nothing to write.
void OverwriteShared(const QString& text) {
  const qsizetype room = text.capacity();
  if (room <= 0) return;
  auto* p = const_cast<QChar*>(text.constData());
  const qsizetype n = std::min(text.size(), room);
  std::fill(p, p + n, QChar(u' '));
  volatile char16_t* tail = reinterpret_cast<volatile char16_t*>(p + n);
  for (qsizetype i = 0; i < room - n; ++i) tail[i] = 0;
}

}  // namespace

void WipeText(QString& text) {
  if (text.isDetached()) OverwriteShared(text);
  text = QString();
}

void WipeEditText(QLineEdit* edit) {
  if (!edit) return;
  const QSignalBlocker quiet(edit);
  const qsizetype n = edit->text().size();
  OverwriteShared(edit->text());
  OverwriteShared(edit->displayText());
  // The edit's own state follows: blanks of the same length (which also
  // forgets its undo history), then empty. The clear's undo steps hold
  // blanks only, and the last setText forgets them as well.
  edit->setText(QString(n, u' '));
  edit->clear();
  edit->setText(QString());
}

std::string SecretEditBytes(const QLineEdit* edit) {
  if (!edit) return {};
  return SecretTextBytes(edit->text());  // shares the edit's buffer
}

std::string SecretTextBytes(const QString& text) {
  std::string out;
  out.reserve(size_t(text.size()) + 1);
  for (QChar c : text) out.push_back(c.unicode() <= 0xFF ? char(c.unicode()) : '?');
  return out;
}

CSkinEdit::CSkinEdit(QWidget* parent, int ctrlId) : QLineEdit(parent) {
  SetDlgCtrlID(this, ctrlId);
  setFrame(false);
  setFont(MakeSkinFont(9, 700, QStringLiteral("Arial Bold")));
  setTextMargins(2, 0, 2, 0);
  SetTextColor(m_crText);
  connect(this, &QLineEdit::textEdited, this, &CSkinEdit::OnEdited);
  // Connected after textEdited: an edit is seen with the text before it.
  connect(this, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (m_before.constData() != t.constData()) WipeText(m_before);
    m_before = t;
  });
}

void CSkinEdit::SetTextColor(COLORREF crText) {
  m_crText = crText;
  QPalette pal = palette();
  pal.setColor(QPalette::Base, Qt::white);
  pal.setColor(QPalette::Text, ColorRef(crText));
  pal.setColor(QPalette::Highlight, ColorRef(GetSysColor(COLOR_ACTIVECAPTION)));
  pal.setColor(QPalette::HighlightedText, Qt::white);
  // A disabled edit looks disabled: grey text on a grey field, never a
  // white field that seems to take typing.
  pal.setColor(QPalette::Disabled, QPalette::Base, ColorRef(kDisabledEditBack));
  pal.setColor(QPalette::Disabled, QPalette::Window, ColorRef(kDisabledEditBack));
  pal.setColor(QPalette::Disabled, QPalette::Text, ColorRef(GetSysColor(COLOR_GRAYTEXT)));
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
  // A password edit keeps no undo history: setting its own text again
  // forgets it, in the same buffer (and nothing when the text is unchanged).
  if (echoMode() != QLineEdit::Normal) {
    const int at = cursorPosition();
    setText(this->text());
    setCursorPosition(at);
  }
  // Pasted or dropped text goes through the same filter as typing; an
  // edit within the rules makes no copy of the text.
  const bool takesAll = std::all_of(text.begin(), text.end(), [this](QChar c) { return Takes(c); });
  if (takesAll && (m_typingLimit <= 0 || text.size() <= m_typingLimit || text.size() <= m_before.size())) return;
  QString clean = Filtered(text);
  int cursor = cursorPosition();
  for (int i = 0; i < cursorPosition() && i < text.size(); ++i)
    if (!Takes(text[i])) --cursor;
  // An edit that lengthens the text past the limit keeps only as much of
  // what it inserted as fits; shortening is always allowed.
  const QString before = m_before;
  if (m_typingLimit > 0 && clean.size() > m_typingLimit && clean.size() > before.size()) {
    int keep = 0;  // characters of the old text in front of the insertion
    while (keep < before.size() && keep < clean.size() && before[keep] == clean[keep]) ++keep;
    int tail = 0;  // and behind it
    while (tail < before.size() - keep && tail < clean.size() - keep &&
           before[before.size() - 1 - tail] == clean[clean.size() - 1 - tail])
      ++tail;
    const int inserted = int(clean.size()) - keep - tail;
    const int room = std::max(0, m_typingLimit - int(clean.size() - inserted));
    const int take = std::min(inserted, room);
    clean = clean.left(keep) + clean.mid(keep, take) + clean.right(tail);
    cursor = keep + take;
  }
  if (clean == text) {
    WipeText(clean);
    return;
  }
  setText(clean);
  setCursorPosition(cursor);
  WipeText(clean);  // the edit shares it now, or it is wiped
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
