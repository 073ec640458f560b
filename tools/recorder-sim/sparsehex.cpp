/*
 * Turns sparse-hex text into a byte block line by line. ParseSparseHex splits the text at newlines
 * and feeds each line to a Parser. The Parser strips comments, records the optional length, and
 * writes each OFFSET: line's hex bytes, repeats and quoted characters into a zero-filled buffer
 * that grows as needed. A flag kept for each byte catches any byte written twice. After the last
 * line the block is padded with zeros up to the declared length, or else ends at its last written
 * byte. LoadSparseHexFile reads a whole file and hands it to the same parser.
 */
#include "sparsehex.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

namespace vidarc::sim {
namespace {

struct Parser {
  std::vector<uint8_t> bytes;
  // One flag per byte of `bytes`, always kept the same size, so that Put can tell a byte written
  // twice from one that is merely still zero.
  std::vector<bool> written;
  size_t length = 0;
  bool haveLength = false;
  std::string error;
  int line = 0;

  bool Fail(const std::string& what) {
    error = "line " + std::to_string(line) + ": " + what;
    return false;
  }

  // Grows both vectors with zeros up to `at`: writing offset 5 into an empty block makes six
  // bytes, with bytes 0-4 zero and unwritten.
  bool Put(size_t at, uint8_t b) {
    if (at >= kSparseHexMaxLength) return Fail("offset beyond " + std::to_string(kSparseHexMaxLength));
    if (at >= bytes.size()) {
      bytes.resize(at + 1, 0);
      written.resize(at + 1, false);
    }
    if (written[at]) return Fail("byte " + std::to_string(at) + " written twice");
    bytes[at] = b;
    written[at] = true;
    return true;
  }

  // The whole of `s` must be digits in `base`. from_chars takes no sign, space or 0x prefix, so a
  // trailing character, as in "12 ", fails.
  static bool Number(std::string_view s, int base, size_t& v) {
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    return ec == std::errc() && end == s.data() + s.size();
  }

  bool Line(std::string_view s) {
    // A comment runs from the first '#' outside quoted text.
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
      // Each quote toggles the state, so "a#b" keeps its '#' as text.
      if (s[i] == '"') quoted = !quoted;
      if (s[i] == '#' && !quoted) {
        s = s.substr(0, i);
        break;
      }
    }
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    if (s.empty()) return true;
    // Exactly one space follows the word, because from_chars does not skip a second one: "length
    // 10" is a bad length.
    if (s.substr(0, 7) == "length ") {
      if (!Number(s.substr(7), 10, length)) return Fail("bad length");
      if (length > kSparseHexMaxLength) return Fail("length too large");
      haveLength = true;
      return true;
    }
    const size_t colon = s.find(':');
    size_t at = 0;
    // The offset is decimal and runs up to the colon with no spaces, so "72 :" is refused.
    if (colon == std::string_view::npos || !Number(s.substr(0, colon), 10, at)) return Fail("expected OFFSET: bytes");
    s.remove_prefix(colon + 1);
    while (true) {
      while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
      if (s.empty()) return true;
      if (s.front() == '"') {
        // Quoted text has no escapes: every character up to the next quote, spaces included,
        // becomes one byte and advances the offset.
        const size_t end = s.find('"', 1);
        if (end == std::string_view::npos) return Fail("unterminated text");
        for (char c : s.substr(1, end - 1))
          if (!Put(at++, uint8_t(c))) return false;
        s.remove_prefix(end + 1);
        continue;
      }
      size_t n = 0;
      while (n < s.size() && !std::isspace(static_cast<unsigned char>(s[n]))) ++n;
      std::string_view word = s.substr(0, n);
      s.remove_prefix(n);
      size_t repeat = 1;
      const size_t star = word.find('*');
      if (star != std::string_view::npos) {
        // A word such as 01*16 gives 16 bytes of 01; a zero or missing count is refused.
        if (!Number(word.substr(star + 1), 10, repeat) || repeat == 0) return Fail("bad repeat count");
        word = word.substr(0, star);
      }
      size_t b = 0;
      // Each byte needs exactly two hex digits, so "1" or "001" is an error, not a short value.
      if (word.size() != 2 || !Number(word, 16, b))
        return Fail("expected a hex byte, got \"" + std::string(word) + "\"");
      for (size_t i = 0; i < repeat; ++i)
        if (!Put(at++, uint8_t(b))) return false;
    }
  }
};

}  // namespace

bool ParseSparseHex(std::string_view text, std::vector<uint8_t>& out, std::string& error) {
  Parser p;
  while (!text.empty()) {
    // Counted before the line is parsed, so Fail numbers lines from 1. A last line without a
    // newline is still parsed, and a trailing newline adds no empty line.
    ++p.line;
    const size_t nl = text.find('\n');
    const std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (!p.Line(line)) {
      error = p.error;
      return false;
    }
  }
  if (p.haveLength) {
    // Writing past a declared length is an error, reported without a line number. Otherwise the
    // block is padded: length 10 with 0: 01*3 gives three 01 bytes and seven zeros.
    if (p.bytes.size() > p.length) {
      error = "bytes written past the length " + std::to_string(p.length);
      return false;
    }
    p.bytes.resize(p.length, 0);
  }
  out = std::move(p.bytes);
  return true;
}

bool LoadSparseHexFile(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  if (!ParseSparseHex(ss.str(), out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

}  // namespace vidarc::sim
