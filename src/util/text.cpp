/*
 * Latin-1 conversions between bytes and QString, and helpers for fixed-size NUL-padded fields.
 * FieldToText goes through FieldToBytes, so both stop at the same place.
 */
#include "util/text.h"

#include <cstring>

namespace vidarc {

QString BytesToText(std::string_view bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString FieldToText(const char* field, size_t fieldSize) { return BytesToText(FieldToBytes(field, fieldSize)); }

std::string TextToBytes(const QString& text) {
  // Characters outside Latin-1 cannot come from bytes; they become '?'.
  QByteArray b = text.toLatin1();
  return std::string(b.constData(), static_cast<size_t>(b.size()));
}

void CopyToField(char* field, size_t fieldSize, std::string_view bytes) {
  if (fieldSize == 0) return;
  // Keeps one byte for the NUL: a field of 4 takes "abc" from "abcdef" and ends in one zero byte.
  size_t n = bytes.size() < fieldSize - 1 ? bytes.size() : fieldSize - 1;
  std::memcpy(field, bytes.data(), n);
  std::memset(field + n, 0, fieldSize - n);
}

std::string FieldToBytes(const char* field, size_t fieldSize) {
  const void* nul = std::memchr(field, 0, fieldSize);
  // With no NUL in the field the whole field is taken, so a full field needs no terminator.
  size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - field) : fieldSize;
  return std::string(field, n);
}

std::string AsciiLower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = AsciiLower(c);
  return r;
}

std::string AsciiUpper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = AsciiUpper(c);
  return r;
}

}  // namespace vidarc
