#pragma once
// Draws one skin picture from its table row. Every picture of the program
// comes from here, so that the whole interface shares one dark look.
#include <QImage>
#include <QString>
#include <cstdint>

namespace vidarc {

struct SkinSpec {
  uint32_t id = 0;
  int width = 0;   // whole picture, all cells
  int height = 0;
  int cells = 1;   // equal cells side by side
  QString role;    // what kind of picture (see skinpainter.cpp)
  QString arg;     // glyph name, caption or colour, by role
};

// The picture, or a null image with *err set for an unknown role.
QImage PaintSkin(const SkinSpec& spec, QString* err);

}  // namespace vidarc
