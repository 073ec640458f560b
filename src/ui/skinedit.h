#pragma once
// One-line edits on a white background with a settable text colour, each
// with its own character filter. The filter applies to typed characters and
// to pasted or dropped text alike; every edit also refuses characters that
// the program's one-byte texts cannot carry.
//   CNameEdit      letters, digits, space and - . / @ _
//   CDigitEdit     digits
//   CColorEdit     everything
//   CFileNameEdit  everything a file name can hold (no \ / : * ? " < > |)
#include <QLineEdit>
#include <string>

#include "ui/skin.h"

namespace vidarc {

// ---- Secrets in edits ----------------------------------------------------------------
// An edit that shows or takes a secret (a password, a mail text) holds it as
// UTF-16 in its text and in the text it displays, which every text() and
// displayText() shares until the edit changes it. These overwrite them where
// they are, so that nothing of the secret stays in memory once it goes.

// Blanks the characters of a string that no other string shares, its spare
// room included, and empties it. A shared string is only let go: its other
// holder (an edit) wipes its own.
void WipeText(QString& text);
// Overwrites the edit's text and displayed text in place with the same
// number of blanks, then clears it, leaving nothing in its undo history;
// no signal is sent. For an edit whose page or dialog goes.
void WipeEditText(QLineEdit* edit);
// The edit's text as one byte a character (Latin-1), made without a
// temporary copy; the caller wipes it (SecureWipe).
std::string SecretEditBytes(const QLineEdit* edit);
// The same of a text.
std::string SecretTextBytes(const QString& text);

// The field of a disabled edit (0x00BBGGRR).
constexpr COLORREF kDisabledEditBack = 0xD4D0CC;

class CSkinEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit CSkinEdit(QWidget* parent = nullptr, int ctrlId = 0);
  void SetTextColor(COLORREF crText);
  COLORREF TextColor() const { return m_crText; }
  // Whether the class takes this character.
  virtual bool Accepts(QChar c) const = 0;
  // Whether the edit keeps it: the class takes it and it is one the
  // program's texts can hold as one byte (code points up to U+00FF).
  bool Takes(QChar c) const { return c.unicode() <= 0xFF && Accepts(c); }
  // The text with every character the edit does not keep removed.
  QString Filtered(const QString& text) const;
  // Typing and pasting cannot make the text longer than `chars` characters
  // (0: no limit); a text the program sets shows whole all the same, and
  // the operator may still shorten it.
  void SetTypingLimit(int chars) { m_typingLimit = chars; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void OnEdited(const QString& text);
  COLORREF m_crText = 0x000000;
  int m_typingLimit = 0;
  // The text before the operator's edit (kept on every change; the text it
  // replaces is wiped, as a password edit's may be a secret).
  QString m_before;
};

class CNameEdit : public CSkinEdit {
  Q_OBJECT
 public:
  using CSkinEdit::CSkinEdit;
  static bool AcceptsCode(uint32_t code);
  bool Accepts(QChar c) const override { return AcceptsCode(c.unicode()); }
};

class CDigitEdit : public CSkinEdit {
  Q_OBJECT
 public:
  using CSkinEdit::CSkinEdit;
  static bool AcceptsCode(uint32_t code);
  bool Accepts(QChar c) const override { return AcceptsCode(c.unicode()); }
};

class CColorEdit : public CSkinEdit {
  Q_OBJECT
 public:
  using CSkinEdit::CSkinEdit;
  bool Accepts(QChar) const override { return true; }
};

class CFileNameEdit : public CSkinEdit {
  Q_OBJECT
 public:
  using CSkinEdit::CSkinEdit;
  static bool AcceptsCode(uint32_t code);
  bool Accepts(QChar c) const override { return AcceptsCode(c.unicode()); }
  // A name as a whole: not empty, no path separator or other character a file
  // name cannot hold, no control character, and not "." or "..".
  static bool IsValidFileName(const QString& name);
};

}  // namespace vidarc
