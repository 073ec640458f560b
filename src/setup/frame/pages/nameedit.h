#pragma once
// The name edits of the setup pages (camera titles, mail texts, account IDs
// and passwords) as one pure text function, so that typing and pasting
// follow the same rules and the edit widget only reports what the operator
// did.
//
// A name edit takes letters, digits, space, "-", ".", "/", "@" and "_" (and
// the keys that delete); a digit edit takes digits alone. Camera titles and
// account IDs turn letters into capitals as they are typed or pasted. The
// typing limit stops the text from growing past it by typing or pasting; a
// longer text the program set (a title received with 31 characters) shows
// whole and only shrinks when edited.
//
// Texts are the record's 8-bit characters, one byte each; a view converts
// its own text to and from them as Latin-1, so that nothing is lost.
#include <cstddef>
#include <string>
#include <string_view>

namespace vidarc {

// A character a name edit takes (the deleting keys aside).
bool IsNameChar(char c);

struct NameEditRules {
  size_t typingLimit;
  bool upperCase;
  bool digitsOnly = false;  // an edit that takes digits alone
};
constexpr NameEditRules kCameraTitleRules{30, true};
constexpr NameEditRules kMailTextRules{120, false};

struct NameEditResult {
  std::string text;   // what the edit holds now
  size_t cursor = 0;  // the caret: after the characters taken in
  bool changed = false;
};

// The operator turned `before` into `after` (typed, pasted, cut or deleted
// over a selection). The characters that came in are filtered and, by the
// rules, put in capitals, and cut to what the typing limit leaves room for;
// the rest of the text stays as it was.
NameEditResult ApplyNameEdit(std::string_view before, std::string_view after, const NameEditRules& rules);

}  // namespace vidarc
