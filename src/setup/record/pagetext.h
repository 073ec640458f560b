#pragma once
// What a label of a record page shows, as the model decides it and the view
// formats it: a resource text by id, a number, the two together, or the
// placeholder that stands for a stored value outside its list (the value
// stays in the record until the operator changes it).
#include <cstdint>
#include <string>
#include <utility>

namespace vidarc {

struct ShownText {
  enum Kind : uint8_t {
    kEmpty,        // nothing
    kText,         // the resource text `textId`
    kNumber,       // "%d" of `number`
    kNumberText,   // "%d %s" of `number` and the resource text `textId`
    kTextNumber,   // "%s %d" of the resource text `textId` and `number`
    kNumberFps,    // "%d fps" of `number`
    kLiteral,      // `literal` as it stands
    kPlaceholder,  // the framework's placeholder for a value outside its list
  };
  Kind kind = kEmpty;
  int textId = 0;
  int number = 0;
  std::string literal;

  static ShownText Text(int id) { return {kText, id, 0, {}}; }
  static ShownText Number(int n) { return {kNumber, 0, n, {}}; }
  static ShownText NumberText(int n, int id) { return {kNumberText, id, n, {}}; }
  static ShownText TextNumber(int id, int n) { return {kTextNumber, id, n, {}}; }
  static ShownText Literal(std::string s) { return {kLiteral, 0, 0, std::move(s)}; }
  static ShownText Placeholder() { return {kPlaceholder, 0, 0, {}}; }

  bool operator==(const ShownText&) const = default;
};

}  // namespace vidarc
