#pragma once
// Text from the recorder and from files is bytes. This is the one place where
// bytes become a QString and back: each byte maps to one code point (Latin-1),
// so a text read and written again gives back exactly the same bytes.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

namespace vidarc {

QString BytesToText(std::string_view bytes);
// A fixed-size field: stops at the first NUL or at the field's end.
QString FieldToText(const char* field, size_t fieldSize);
std::string TextToBytes(const QString& text);

// Copies bytes into a fixed field, cut so that a terminating NUL always fits;
// the rest of the field is zeroed.
void CopyToField(char* field, size_t fieldSize, std::string_view bytes);
// Reads a fixed field as bytes up to the first NUL or the field's end.
std::string FieldToBytes(const char* field, size_t fieldSize);

// Case of the ASCII letters only; every other byte stays as it is, whatever
// the locale (recorder names, IDs and file names are compared this way).
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
std::string AsciiLower(std::string_view s);
std::string AsciiUpper(std::string_view s);

}  // namespace vidarc
