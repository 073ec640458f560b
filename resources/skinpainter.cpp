/*
 * Draws the skin pictures from their SkinSpec rows. PaintSkin looks up the spec's role in a table
 * of painters built once on first use. It makes an opaque image filled with the window body
 * colour, or a transparent one for "clear", and lets the role's painter draw over it with
 * smoothing on. Strip roles split the width into equal cells with CellRect, and button-like roles
 * use the cell index as the face state for FaceOf and DrawFace. A cell's content comes from
 * DrawContent, which draws a glyph from a second table of unit-box drawings, a caption, or both.
 */
#include "skinpainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <cmath>
#include <functional>
#include <map>

namespace vidarc {

namespace {

// The skin's colours.
const QColor kBg0(0x12, 0x15, 0x1A);    // deepest (video area, wells)
const QColor kBg1(0x1B, 0x1F, 0x26);    // window body
const QColor kBg2(0x24, 0x29, 0x31);    // raised body
const QColor kEdge(0x36, 0x3D, 0x48);
const QColor kEdgeHi(0x4A, 0x53, 0x61);
const QColor kAccent(0x2F, 0x6F, 0xD6);
const QColor kAccentHi(0x5B, 0x9B, 0xF5);
const QColor kOn(0xF2, 0xA3, 0x1B);
const QColor kText(0xE6, 0xE9, 0xEF);
const QColor kTextDim(0x9A, 0xA3, 0xB0);
const QColor kPage(0xDC, 0xE1, 0xE9);   // light content pages (dark captions sit on them)
const QColor kChip(0xEC, 0xEF, 0xF4);   // label background
const QColor kChipEdge(0xB8, 0xC0, 0xCC);
// The colour key. The thumb and popup pictures are drawn on this colour where their corners are
// meant to be holes.
const QColor kMagenta(0xFF, 0x00, 0xFF);

// The pixel size is never below 6; the caption is bold unless told otherwise and is drawn
// smoothed.
QFont CaptionFont(int px, bool bold = true) {
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(std::max(px, 6));
  f.setBold(bold);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

// Button faces by state: 0 normal, 1 selected, 2 hover, 3 disabled, 4 on,
// 5 and 7 caller-defined (alert and ready), 6 hover while on.
struct Face {
  // The two gradient ends of the face, its one-pixel border, and the ink used for the cell's glyph
  // or caption.
  QColor top, bottom, border, ink;
};
// Any state without its own case, 0 included, gets the normal face. A strip of more than eight
// cells therefore shows the normal face again from cell 8 on.
Face FaceOf(int state) {
  switch (state) {
    case 1: return {QColor(0x35, 0x7A, 0xE8), QColor(0x22, 0x5C, 0xC0), kAccentHi, Qt::white};
    case 2: return {QColor(0x3A, 0x43, 0x50), QColor(0x2D, 0x34, 0x3F), QColor(0x6A, 0x76, 0x88), Qt::white};
    case 3: return {QColor(0x20, 0x24, 0x2A), QColor(0x1D, 0x21, 0x27), QColor(0x2C, 0x32, 0x3A), QColor(0x62, 0x6B, 0x78)};
    case 4: return {QColor(0x4E, 0x3A, 0x14), QColor(0x3B, 0x2B, 0x0C), kOn, QColor(0xFF, 0xC5, 0x4D)};
    case 5: return {QColor(0x6B, 0x1E, 0x22), QColor(0x52, 0x15, 0x19), QColor(0xE0, 0x4F, 0x55), QColor(0xFF, 0xB3, 0xB6)};
    case 6: return {QColor(0x66, 0x4C, 0x1A), QColor(0x4E, 0x3A, 0x12), QColor(0xFF, 0xC5, 0x4D), QColor(0xFF, 0xE0, 0x99)};
    case 7: return {QColor(0x1C, 0x4D, 0x31), QColor(0x14, 0x3A, 0x25), QColor(0x3F, 0xC1, 0x7A), QColor(0xA6, 0xF0, 0xC4)};
    default: return {QColor(0x2C, 0x32, 0x3C), QColor(0x23, 0x28, 0x30), QColor(0x40, 0x48, 0x55), QColor(0xD5, 0xDA, 0xE2)};
  }
}

// The selected face of tabs: dark, with the accent's edge, so that the
// tabs' green selected caption reads on it (on the blue face it would not).
const Face kTabSelected{QColor(0x1C, 0x31, 0x55), QColor(0x13, 0x22, 0x3D), QColor(0x5A, 0x9B, 0xFF), Qt::white};

// The whole rect is first filled with under, so the corners left outside the rounded face show
// that colour. The border rect is inset by half a pixel so a 1-pixel pen lands on whole pixels.
// selected replaces only state 1's face.
void DrawFace(QPainter& p, const QRectF& r, int state, qreal radius, const QColor& under, const Face* selected = nullptr) {
  p.fillRect(r, under);
  Face f = state == 1 && selected ? *selected : FaceOf(state);
  QRectF b = r.adjusted(0.5, 0.5, -0.5, -0.5);
  QLinearGradient g(b.topLeft(), b.bottomLeft());
  g.setColorAt(0, f.top);
  g.setColorAt(1, f.bottom);
  p.setPen(QPen(f.border, 1));
  p.setBrush(g);
  p.drawRoundedRect(b, radius, radius);
  // Disabled faces get no top light, which keeps them flat.
  if (state != 3) {
    // A faint top light gives the face some depth.
    p.setPen(QPen(QColor(255, 255, 255, state == 1 ? 60 : 22), 1));
    // The line runs between the two corner radii, so it stays inside the rounded edge one pixel
    // below the top.
    p.drawLine(QPointF(b.left() + radius, b.top() + 1), QPointF(b.right() - radius, b.top() + 1));
  }
}

// ---- glyphs, drawn in a unit box (0..1) scaled to the cell ----

using Glyph = std::function<void(QPainter&, const QRectF&, const QColor&)>;

// Maps unit coordinates into r. For r at (10,0) with size 40x20, the point (0.5, 0.25) becomes
// (30, 5).
QPointF At(const QRectF& r, qreal x, qreal y) { return {r.left() + x * r.width(), r.top() + y * r.height()}; }

// Fills the polygon with c and no outline; the points are unit coordinates in r.
void Poly(QPainter& p, const QRectF& r, std::initializer_list<std::pair<qreal, qreal>> pts, const QColor& c) {
  QPolygonF poly;
  for (auto [x, y] : pts) poly << At(r, x, y);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawPolygon(poly);
}

// Fills the rect between two unit-box corners, (x0,y0) and (x1,y1).
void Bar(QPainter& p, const QRectF& r, qreal x0, qreal y0, qreal x1, qreal y1, const QColor& c) {
  p.fillRect(QRectF(At(r, x0, y0), At(r, x1, y1)), c);
}

// The pen width is k times the box's shorter side, never under 1.2 pixels. A 32-pixel box with the
// default k gives 2.88; a 10-pixel box gives 1.2. Ends and joins are rounded.
QPen Stroke(const QRectF& r, const QColor& c, qreal k = 0.09) {
  QPen pen(c, std::max(1.2, std::min(r.width(), r.height()) * k));
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

// Split layouts as cells of an n x n grid: {x, y, span}.
struct Tile { int x, y, s; };
// Returns the tiles of split n and sets grid to the grid's side. A count with no case falls back
// to one tile on a 1x1 grid. For example, 6 gives a 2-cell-wide tile at the top left of a 3x3 grid
// and five single cells around it.
std::vector<Tile> Layout(int n, int& grid) {
  std::vector<Tile> t;
  auto full = [&](int g) { grid = g; for (int y = 0; y < g; ++y) for (int x = 0; x < g; ++x) t.push_back({x, y, 1}); };
  switch (n) {
    case 1: full(1); break;
    case 4: full(2); break;
    case 9: full(3); break;
    case 16: full(4); break;
    case 6: grid = 3; t = {{0, 0, 2}, {2, 0, 1}, {2, 1, 1}, {0, 2, 1}, {1, 2, 1}, {2, 2, 1}}; break;
    case 8: grid = 4; t = {{0, 0, 3}, {3, 0, 1}, {3, 1, 1}, {3, 2, 1}, {0, 3, 1}, {1, 3, 1}, {2, 3, 1}, {3, 3, 1}}; break;
    case 7: grid = 4; t = {{0, 0, 2}, {2, 0, 2}, {0, 2, 2}, {2, 2, 1}, {3, 2, 1}, {2, 3, 1}, {3, 3, 1}}; break;
    // Ten views: two tiles of span 2 across the top half and eight single cells in the two lower
    // rows.
    case 10: grid = 4; t = {{0, 0, 2}, {2, 0, 2}}; for (int y = 2; y < 4; ++y) for (int x = 0; x < 4; ++x) t.push_back({x, y, 1}); break;
    case 13: grid = 4; t = {{1, 1, 2}};
      // Thirteen views: one span-2 tile in the middle and the twelve cells around it.
      for (int y = 0; y < 4; ++y) for (int x = 0; x < 4; ++x) if (!(x >= 1 && x <= 2 && y >= 1 && y <= 2)) t.push_back({x, y, 1});
      break;
    default: full(1); break;
  }
  return t;
}

// A picture in `box`: its frame, a hill and the sun.
void PictureGlyph(QPainter& p, const QRectF& box, const QColor& c) {
  p.setPen(Stroke(box, c, 0.1));
  p.setBrush(Qt::NoBrush);
  // The frame is outlined first; then the hill polygon and the sun disc are filled over it.
  p.drawRect(box);
  Poly(p, box, {{0.08, 0.9}, {0.4, 0.42}, {0.62, 0.72}, {0.74, 0.58}, {0.92, 0.9}}, c);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawEllipse(QRectF(At(box, 0.62, 0.16), At(box, 0.82, 0.4)));
}

// Draws the layout in a square of 62% of r's shorter side, centred. Each tile is shrunk by gap so
// the tiles stay apart. For a 32x32 cell and n 4, side is 19.84 and gap 1.0, the grid is 2 and u
// is 9.92. Each tile is then 8.92 wide, starting half a gap in from its slot.
void SplitGlyph(QPainter& p, const QRectF& r, const QColor& c, int n) {
  int g = 1;
  std::vector<Tile> tiles = Layout(n, g);
  qreal side = std::min(r.width(), r.height()) * 0.62;
  QRectF box(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
  // Squares of 20 pixels or more get a wider gap, so the split still reads at large sizes.
  qreal gap = side >= 20 ? 1.5 : 1.0;
  qreal u = side / g;
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  for (const Tile& t : tiles)
    p.drawRect(QRectF(box.left() + t.x * u + gap / 2, box.top() + t.y * u + gap / 2, t.s * u - gap, t.s * u - gap));
}

// The glyph table, keyed by the glyph names used in a row's arg. It is built once on first call,
// and every shape is drawn in the box it is given.
std::map<QString, Glyph>& Glyphs() {
  static std::map<QString, Glyph> g = [] {
    std::map<QString, Glyph> m;
    m["play"] = [](QPainter& p, const QRectF& r, const QColor& c) { Poly(p, r, {{0.36, 0.22}, {0.72, 0.5}, {0.36, 0.78}}, c); };
    m["reverse"] = [](QPainter& p, const QRectF& r, const QColor& c) { Poly(p, r, {{0.64, 0.22}, {0.28, 0.5}, {0.64, 0.78}}, c); };
    m["pause"] = [](QPainter& p, const QRectF& r, const QColor& c) { Bar(p, r, 0.34, 0.24, 0.45, 0.76, c); Bar(p, r, 0.55, 0.24, 0.66, 0.76, c); };
    m["stop"] = [](QPainter& p, const QRectF& r, const QColor& c) { Bar(p, r, 0.33, 0.25, 0.67, 0.75, c); };
    m["ff"] = [](QPainter& p, const QRectF& r, const QColor& c) {
      Poly(p, r, {{0.26, 0.25}, {0.5, 0.5}, {0.26, 0.75}}, c); Poly(p, r, {{0.5, 0.25}, {0.74, 0.5}, {0.5, 0.75}}, c); };
    m["rew"] = [](QPainter& p, const QRectF& r, const QColor& c) {
      Poly(p, r, {{0.74, 0.25}, {0.5, 0.5}, {0.74, 0.75}}, c); Poly(p, r, {{0.5, 0.25}, {0.26, 0.5}, {0.5, 0.75}}, c); };
    m["stepf"] = [](QPainter& p, const QRectF& r, const QColor& c) {
      Poly(p, r, {{0.3, 0.25}, {0.6, 0.5}, {0.3, 0.75}}, c); Bar(p, r, 0.62, 0.25, 0.71, 0.75, c); };
    m["stepb"] = [](QPainter& p, const QRectF& r, const QColor& c) {
      Poly(p, r, {{0.7, 0.25}, {0.4, 0.5}, {0.7, 0.75}}, c); Bar(p, r, 0.29, 0.25, 0.38, 0.75, c); };
    m["record"] = [](QPainter& p, const QRectF& r, const QColor& c) {
      qreal d = std::min(r.width(), r.height()) * 0.42;
      // The compared colour is FaceOf's default ink. On any cell that FaceOf gives the normal
      // face, the dot is drawn red; other states keep their own ink.
      p.setPen(Qt::NoPen); p.setBrush(c == QColor(0xD5, 0xDA, 0xE2) ? QColor(0xE5, 0x4B, 0x4B) : c);
      p.drawEllipse(r.center(), d / 2, d / 2); };
    m["speaker"] = [](QPainter& p, const QRectF& r, const QColor& c) {
      Poly(p, r, {{0.22, 0.4}, {0.36, 0.4}, {0.54, 0.24}, {0.54, 0.76}, {0.36, 0.6}, {0.22, 0.6}}, c);
      p.setPen(Stroke(r, c, 0.07)); p.setBrush(Qt::NoBrush);
      // Arc angles are in sixteenths of a degree. Each wave spans from -50 to +50 degrees around
      // the three o'clock direction, on two sizes of circle.
      QRectF a(At(r, 0.48, 0.34), At(r, 0.72, 0.66)); p.drawArc(a, -50 * 16, 100 * 16);
      QRectF b(At(r, 0.46, 0.24), At(r, 0.84, 0.76)); p.drawArc(b, -50 * 16, 100 * 16); };
    m["mic"] = [](QPainter& p, const QRectF& r, const QColor& c) {
      p.setPen(Qt::NoPen); p.setBrush(c);
      QRectF cap(At(r, 0.41, 0.18), At(r, 0.59, 0.56)); p.drawRoundedRect(cap, cap.width() / 2, cap.width() / 2);
      p.setPen(Stroke(r, c, 0.07)); p.setBrush(Qt::NoBrush);
      // Starts at nine o'clock and sweeps half a turn counter-clockwise, giving the cup under the
      // capsule.
      p.drawArc(QRectF(At(r, 0.32, 0.3), At(r, 0.68, 0.66)), 180 * 16, 180 * 16);
      p.drawLine(At(r, 0.5, 0.66), At(r, 0.5, 0.8)); p.drawLine(At(r, 0.38, 0.8), At(r, 0.62, 0.8)); };
    m["min"] = [](QPainter& p, const QRectF& r, const QColor& c) { Bar(p, r, 0.28, 0.58, 0.72, 0.72, c); };
    m["close"] = [](QPainter& p, const QRectF& r, const QColor& c) {
      p.setPen(Stroke(r, c, 0.1)); p.drawLine(At(r, 0.3, 0.3), At(r, 0.7, 0.7)); p.drawLine(At(r, 0.7, 0.3), At(r, 0.3, 0.7)); };
    m["up"] = [](QPainter& p, const QRectF& r, const QColor& c) { Poly(p, r, {{0.25, 0.64}, {0.5, 0.32}, {0.75, 0.64}}, c); };
    m["down"] = [](QPainter& p, const QRectF& r, const QColor& c) { Poly(p, r, {{0.25, 0.36}, {0.5, 0.68}, {0.75, 0.36}}, c); };
    m["left"] = [](QPainter& p, const QRectF& r, const QColor& c) { Poly(p, r, {{0.64, 0.25}, {0.32, 0.5}, {0.64, 0.75}}, c); };
    m["right"] = [](QPainter& p, const QRectF& r, const QColor& c) { Poly(p, r, {{0.36, 0.25}, {0.68, 0.5}, {0.36, 0.75}}, c); };
    m["search"] = [](QPainter& p, const QRectF& r, const QColor& c) {
      p.setPen(Stroke(r, c)); p.setBrush(Qt::NoBrush);
      p.drawEllipse(QRectF(At(r, 0.28, 0.24), At(r, 0.6, 0.56))); p.drawLine(At(r, 0.56, 0.52), At(r, 0.74, 0.72)); };
    m["zoom"] = [](QPainter& p, const QRectF& r, const QColor& c) {
      // The call to Glyphs() runs only while painting, after the table has finished building, so
      // the lookup of "search" finds a built entry.
      Glyphs()["search"](p, r, c); p.setPen(Stroke(r, c, 0.06));
      p.drawLine(At(r, 0.37, 0.4), At(r, 0.51, 0.4)); p.drawLine(At(r, 0.44, 0.33), At(r, 0.44, 0.47)); };
    m["gear"] = [](QPainter& p, const QRectF& r, const QColor& c) {
      // Eight teeth, one every 45 degrees, each a trapezoid from 0.8R to 1.25R from the centre.
      // They are added to one path with the body circle, and the hole is cut out last.
      QPointF o = r.center(); qreal R = std::min(r.width(), r.height()) * 0.26;
      p.setPen(Qt::NoPen); p.setBrush(c);
      QPainterPath path;
      for (int i = 0; i < 8; ++i) {
        qreal a = i * M_PI / 4;
        QPointF d(std::cos(a), std::sin(a)); QPointF n(-d.y(), d.x());
        QPolygonF tooth; tooth << o + d * R * 0.8 + n * R * 0.22 << o + d * R * 1.25 + n * R * 0.16
                               << o + d * R * 1.25 - n * R * 0.16 << o + d * R * 0.8 - n * R * 0.22;
        path.addPolygon(tooth);
      }
      // Winding fill makes the places where a tooth overlaps the body count as filled. An odd-even
      // fill would leave them empty.
      path.addEllipse(o, R, R); path.setFillRule(Qt::WindingFill);
      QPainterPath hole; hole.addEllipse(o, R * 0.42, R * 0.42);
      p.drawPath(path.subtracted(hole)); };
    m["ptz"] = [](QPainter& p, const QRectF& r, const QColor& c) {
      Poly(p, r, {{0.5, 0.16}, {0.6, 0.3}, {0.4, 0.3}}, c); Poly(p, r, {{0.5, 0.84}, {0.6, 0.7}, {0.4, 0.7}}, c);
      Poly(p, r, {{0.2, 0.5}, {0.33, 0.4}, {0.33, 0.6}}, c); Poly(p, r, {{0.8, 0.5}, {0.67, 0.4}, {0.67, 0.6}}, c);
      p.setPen(Qt::NoPen); p.setBrush(c); qreal d = std::min(r.width(), r.height()) * 0.1; p.drawEllipse(r.center(), d, d); };
    m["connect"] = [](QPainter& p, const QRectF& r, const QColor& c) {
      p.setPen(Stroke(r, c, 0.08)); p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(QRectF(At(r, 0.22, 0.3), At(r, 0.78, 0.62)), 2, 2);
      p.drawLine(At(r, 0.5, 0.62), At(r, 0.5, 0.76)); p.drawLine(At(r, 0.34, 0.78), At(r, 0.66, 0.78)); };
    m["save"] = [](QPainter& p, const QRectF& r, const QColor& c) {
      p.setPen(Stroke(r, c, 0.07)); p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(QRectF(At(r, 0.27, 0.22), At(r, 0.73, 0.78)), 2, 2);
      p.fillRect(QRectF(At(r, 0.36, 0.22), At(r, 0.62, 0.4)), c); p.fillRect(QRectF(At(r, 0.36, 0.55), At(r, 0.64, 0.7)), c); };
    m["load"] = [](QPainter& p, const QRectF& r, const QColor& c) {
      Poly(p, r, {{0.22, 0.3}, {0.42, 0.3}, {0.48, 0.36}, {0.78, 0.36}, {0.78, 0.74}, {0.22, 0.74}}, c); };
    m["firmware"] = [](QPainter& p, const QRectF& r, const QColor& c) {
      p.setPen(Stroke(r, c, 0.07)); p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(At(r, 0.3, 0.3), At(r, 0.7, 0.7)));
      for (qreal k : {0.38, 0.5, 0.62}) { p.drawLine(At(r, k, 0.2), At(r, k, 0.3)); p.drawLine(At(r, k, 0.7), At(r, k, 0.8)); }
      Poly(p, r, {{0.5, 0.36}, {0.62, 0.52}, {0.38, 0.52}}, c); Bar(p, r, 0.46, 0.5, 0.54, 0.64, c); };
    m["power"] = [](QPainter& p, const QRectF& r, const QColor& c) {
      p.setPen(Stroke(r, c)); p.setBrush(Qt::NoBrush);
      // The arc begins at 120 degrees and sweeps 300, leaving a 60-degree gap at the top for the
      // upright line.
      p.drawArc(QRectF(At(r, 0.28, 0.26), At(r, 0.72, 0.74)), 120 * 16, 300 * 16);
      p.drawLine(At(r, 0.5, 0.2), At(r, 0.5, 0.48)); };
    m["relay"] = [](QPainter& p, const QRectF& r, const QColor& c) {
      Poly(p, r, {{0.56, 0.16}, {0.3, 0.54}, {0.48, 0.54}, {0.42, 0.84}, {0.7, 0.44}, {0.52, 0.44}}, c); };
    m["info"] = [](QPainter& p, const QRectF& r, const QColor& c) {
      p.setPen(Stroke(r, c, 0.07)); p.setBrush(Qt::NoBrush); p.drawEllipse(QRectF(At(r, 0.24, 0.24), At(r, 0.76, 0.76)));
      Bar(p, r, 0.46, 0.44, 0.54, 0.66, c); Bar(p, r, 0.46, 0.33, 0.54, 0.39, c); };
    m["full"] = [](QPainter& p, const QRectF& r, const QColor& c) {
      p.setPen(Stroke(r, c, 0.08)); p.setBrush(Qt::NoBrush);
      QPolygonF a; a << At(r, 0.26, 0.42) << At(r, 0.26, 0.26) << At(r, 0.42, 0.26); p.drawPolyline(a);
      QPolygonF b; b << At(r, 0.58, 0.26) << At(r, 0.74, 0.26) << At(r, 0.74, 0.42); p.drawPolyline(b);
      QPolygonF d; d << At(r, 0.74, 0.58) << At(r, 0.74, 0.74) << At(r, 0.58, 0.74); p.drawPolyline(d);
      QPolygonF e; e << At(r, 0.42, 0.74) << At(r, 0.26, 0.74) << At(r, 0.26, 0.58); p.drawPolyline(e); };
    m["arrange"] = [](QPainter& p, const QRectF& r, const QColor& c) {
      p.setPen(Stroke(r, c, 0.07)); p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(At(r, 0.24, 0.26), At(r, 0.48, 0.5))); p.drawRect(QRectF(At(r, 0.52, 0.5), At(r, 0.76, 0.74)));
      Poly(p, r, {{0.66, 0.24}, {0.76, 0.34}, {0.66, 0.44}}, c); Poly(p, r, {{0.34, 0.56}, {0.24, 0.66}, {0.34, 0.76}}, c); };
    m["layout-save"] = [](QPainter& p, const QRectF& r, const QColor& c) {
      SplitGlyph(p, QRectF(At(r, 0.12, 0.1), At(r, 0.72, 0.7)), c, 4); Poly(p, r, {{0.58, 0.58}, {0.82, 0.58}, {0.7, 0.78}}, c); };
    m["layout-load"] = [](QPainter& p, const QRectF& r, const QColor& c) {
      SplitGlyph(p, QRectF(At(r, 0.12, 0.1), At(r, 0.72, 0.7)), c, 4); Poly(p, r, {{0.58, 0.78}, {0.82, 0.78}, {0.7, 0.58}}, c); };
    // A picture (a frame with a hill and the sun) going down into a tray:
    // pictures saved; and the picture coming up out of an open folder.
    m["picture-save"] = [](QPainter& p, const QRectF& r, const QColor& c) {
      PictureGlyph(p, QRectF(At(r, 0.16, 0.12), At(r, 0.64, 0.5)), c);
      Bar(p, r, 0.66, 0.3, 0.74, 0.56, c); Poly(p, r, {{0.58, 0.54}, {0.82, 0.54}, {0.7, 0.7}}, c);
      p.setPen(Stroke(r, c, 0.07)); p.setBrush(Qt::NoBrush);
      QPolygonF tray; tray << At(r, 0.18, 0.64) << At(r, 0.18, 0.82) << At(r, 0.82, 0.82) << At(r, 0.82, 0.64);
      p.drawPolyline(tray); };
    m["picture-open"] = [](QPainter& p, const QRectF& r, const QColor& c) {
      PictureGlyph(p, QRectF(At(r, 0.3, 0.12), At(r, 0.78, 0.5)), c);
      Poly(p, r, {{0.16, 0.46}, {0.3, 0.46}, {0.34, 0.52}, {0.84, 0.52}, {0.84, 0.84}, {0.16, 0.84}}, c); };
    m["audio"] = [](QPainter& p, const QRectF& r, const QColor& c) {
      // Five bars 0.11 apart, each centred on the middle height, with their heights taken from
      // this list in turn.
      for (int i = 0; i < 5; ++i) { qreal h = std::array<qreal, 5>{0.2, 0.4, 0.55, 0.35, 0.22}[i];
        Bar(p, r, 0.24 + i * 0.11, 0.5 - h / 2, 0.31 + i * 0.11, 0.5 + h / 2, c); } };
    // Names such as "split9" draw SplitGlyph for that view count. Each lambda captures its own n.
    for (int n : {1, 4, 6, 7, 8, 9, 10, 13, 16})
      m[QStringLiteral("split%1").arg(n)] = [n](QPainter& p, const QRectF& r, const QColor& c) { SplitGlyph(p, r, c, n); };
    return m;
  }();
  return g;
}

// A cell's content: a glyph, a glyph plus a caption ("glyph|Caption"), or a
// caption alone.
void DrawContent(QPainter& p, const QRectF& cell, const QString& arg, const QColor& ink) {
  // An empty arg leaves the face without content.
  if (arg.isEmpty()) return;
  QString glyph = arg, caption;
  qsizetype bar = arg.indexOf(u'|');
  // Only the first '|' splits the arg; any later '|' stays in the caption.
  if (bar >= 0) { glyph = arg.left(bar); caption = arg.mid(bar + 1); }
  auto it = Glyphs().find(glyph);
  // When no glyph has that name, the whole arg, '|' included, becomes the caption. For example,
  // "foo|Bar" is drawn as the text "foo|Bar".
  if (it == Glyphs().end()) { caption = arg; glyph.clear(); }
  QRectF gbox = cell;
  if (!glyph.isEmpty() && !caption.isEmpty()) {
    // Icon above, a short caption below (toolbar buttons).
    gbox = QRectF(cell.left(), cell.top() + 2, cell.width(), cell.height() * 0.66);
    p.setFont(CaptionFont(std::max(8, int(cell.height() * 0.19))));
    p.setPen(ink);
    p.drawText(QRectF(cell.left(), cell.top() + cell.height() * 0.64, cell.width(), cell.height() * 0.32),
               Qt::AlignCenter, caption);
  } else if (!caption.isEmpty()) {
    // The font is the smaller of 42% of the height and 45% of the width, never under 8. A 20x80
    // cell gets min(8.4, 36), that is 8.
    p.setFont(CaptionFont(std::max(8, int(std::min(cell.height() * 0.42, cell.width() * 0.45)))));
    p.setPen(ink);
    p.drawText(cell, Qt::AlignCenter, caption);
    return;
  }
  if (!glyph.isEmpty()) {
    // The glyph gets the largest square centred in its box, so its unit coordinates keep their
    // proportions.
    qreal side = std::min(gbox.width(), gbox.height());
    QRectF sq(gbox.center().x() - side / 2, gbox.center().y() - side / 2, side, side);
    it->second(p, sq, ink);
  }
}

// ---- roles ----

using Painter = std::function<void(QPainter&, const SkinSpec&, QImage&)>;

// Cells have an integer width, width divided by cells, and fill the full height. With width 90 and
// 3 cells, cell 1 starts at x 30 and is 30 wide.
QRectF CellRect(const SkinSpec& s, int k) {
  int w = s.width / s.cells;
  return QRectF(k * w, 0, w, s.height);
}

// An invalid edge colour means no outline. A radius of 0 or less draws square corners.
void Panel(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom, const QColor& edge, qreal radius) {
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.setPen(edge.isValid() ? QPen(edge, 1) : QPen(Qt::NoPen));
  p.setBrush(g);
  QRectF b = r.adjusted(0.5, 0.5, -0.5, -0.5);
  if (radius > 0) p.drawRoundedRect(b, radius, radius); else p.drawRect(b);
}

// Accepts a colour with or without its leading '#': "12ab34" is read as "#12ab34". An empty or
// unparsable arg gives fallback.
QColor ArgColour(const QString& arg, const QColor& fallback) {
  QColor c(arg.startsWith(u'#') ? arg : u'#' + arg);
  return c.isValid() && !arg.isEmpty() ? c : fallback;
}

// The role painters, keyed by the fifth column of a bitmap row. Each draws over the image that
// PaintSkin has already filled; these painters do not use the image argument.
std::map<QString, Painter>& Roles() {
  static std::map<QString, Painter> r = [] {
    std::map<QString, Painter> m;
    // Dialog body: dark, with a lit edge and a title band (arg: a caption
    // drawn in the band, optional).
    m["back"] = [](QPainter& p, const SkinSpec& s, QImage&) {
      QRectF all(0, 0, s.width, s.height);
      Panel(p, all, kBg2, kBg1, kEdgeHi, 0);
      p.setPen(QPen(QColor(255, 255, 255, 18), 1));
      // A faint light line one pixel inside the top edge.
      p.drawLine(QPointF(1, 1.5), QPointF(s.width - 1, 1.5));
      if (!s.arg.isEmpty()) {
        p.setFont(CaptionFont(12));
        p.setPen(kTextDim);
        // The caption sits in the title band, from y 4 to 22, with 12-pixel margins on both sides.
        p.drawText(QRectF(12, 4, s.width - 24, 18), Qt::AlignLeft | Qt::AlignVCenter, s.arg);
      }
    };
    // A light content page that dark captions sit on.
    m["page"] = [](QPainter& p, const SkinSpec& s, QImage&) {
      Panel(p, QRectF(0, 0, s.width, s.height), kPage, kPage.darker(104), QColor(0xA8, 0xB1, 0xBF), 0);
    };
    // A dark inset well (white text on it).
    m["panel"] = [](QPainter& p, const SkinSpec& s, QImage&) {
      p.fillRect(QRectF(0, 0, s.width, s.height), kBg1);
      // The radius uses integer division and is at most 3. A height of 10 gives 2, and a height
      // under 4 gives square corners.
      Panel(p, QRectF(0, 0, s.width, s.height), kBg0, QColor(0x16, 0x1A, 0x20), kEdge, std::min(3, s.height / 4));
    };
    // A label chip: light, with a hairline edge.
    m["label"] = [](QPainter& p, const SkinSpec& s, QImage&) {
      Panel(p, QRectF(0, 0, s.width, s.height), kChip, kChip.darker(103), kChipEdge, 0);
    };
    // The marker at a hovered label's right edge: a small arrow.
    m["marker"] = [](QPainter& p, const SkinSpec& s, QImage&) {
      Panel(p, QRectF(0, 0, s.width, s.height), QColor(0xE6, 0xD2, 0x00), QColor(0xC8, 0xB4, 0x00), QColor(0xA0, 0x90, 0), 0);
      Poly(p, QRectF(0, 0, s.width, s.height), {{0.25, 0.25}, {0.75, 0.5}, {0.25, 0.75}}, QColor(0x2A, 0x2A, 0x10));
    };
    m["fill"] = [](QPainter& p, const SkinSpec& s, QImage&) { p.fillRect(QRect(0, 0, s.width, s.height), ArgColour(s.arg, kBg1)); };
    // Nothing at all: the picture is transparent (PaintSkin starts it so),
    // and what it is drawn over shows through.
    m["clear"] = [](QPainter&, const SkinSpec&, QImage&) {};
    // Picture and captioned buttons: one cell per state.
    m["button"] = [](QPainter& p, const SkinSpec& s, QImage&) {
      // Cell k is drawn with face state k, so the strip's order is the state order that FaceOf
      // lists.
      for (int k = 0; k < s.cells; ++k) {
        QRectF c = CellRect(s, k);
        // The radius is at most 5 and at most a quarter of the cell's shorter side.
        qreal radius = std::min(5.0, std::min(c.width(), c.height()) / 4);
        DrawFace(p, c, k, radius, kBg1);
        // The content is inset by one pixel so it stays inside the border. The ink always comes
        // from FaceOf, even when a selected face is passed in.
        DrawContent(p, c.adjusted(1, 1, -1, -1), s.arg, FaceOf(k).ink);
      }
    };
    // Tabs and kind buttons: as buttons, with a dark selected face.
    m["tab"] = [](QPainter& p, const SkinSpec& s, QImage&) {
      for (int k = 0; k < s.cells; ++k) {
        QRectF c = CellRect(s, k);
        // The dark selected face replaces only cell 1. FaceOf(1)'s ink is still white, so captions
        // read on it.
        DrawFace(p, c, k, std::min(5.0, std::min(c.width(), c.height()) / 4), kBg1, &kTabSelected);
        DrawContent(p, c.adjusted(1, 1, -1, -1), s.arg, FaceOf(k).ink);
      }
    };
    // Text buttons on a panel's bottom edge, where the panel's last row cuts
    // the button's: the face stops a row short, so its lower border shows.
    m["barbutton"] = [](QPainter& p, const SkinSpec& s, QImage&) {
      for (int k = 0; k < s.cells; ++k) {
        QRectF c = CellRect(s, k);
        p.fillRect(c, kBg1);
        // The face ends one pixel above the cell's bottom. These cells are drawn without content;
        // arg is not used.
        c.setBottom(c.bottom() - 1);
        DrawFace(p, c, k, std::min(5.0, std::min(c.width(), c.height()) / 4), kBg1);
      }
    };
    // Calendar days and months: light when plain (dark captions), accent
    // when active, lighter accent on hover, grey when disabled.
    m["daybutton"] = [](QPainter& p, const SkinSpec& s, QImage&) {
      for (int k = 0; k < s.cells; ++k) {
        QRectF c = CellRect(s, k).adjusted(0.5, 0.5, -0.5, -0.5);
        // Cells past 3 use the plain chip colour, like cell 0.
        QColor fill = k == 1 ? kAccent : k == 2 ? kAccentHi : k == 3 ? QColor(0xB4, 0xBA, 0xC4) : kChip;
        p.fillRect(CellRect(s, k), kBg1);
        // Only the plain cell takes the chip's hairline; the other cells are edged with a darker
        // shade of their own fill.
        p.setPen(QPen(k == 0 ? kChipEdge : fill.darker(120), 1));
        p.setBrush(fill);
        p.drawRoundedRect(c, 3, 3);
      }
    };
    // Check box pictures and their mask (black inside the box, white outside).
    m["check"] = [](QPainter& p, const SkinSpec& s, QImage&) {
      // Only the exact arg "on" draws the checked box; any other arg draws the empty box.
      bool on = s.arg == QLatin1String("on");
      QRectF b(0.5, 0.5, s.width - 1, s.height - 1);
      // White outside the box matches the white outside of the checkmask picture.
      p.fillRect(QRect(0, 0, s.width, s.height), Qt::white);
      p.setPen(QPen(on ? kAccentHi : QColor(0x7A, 0x85, 0x95), 1));
      p.setBrush(on ? kAccent : QColor(0xF4, 0xF6, 0xF9));
      p.drawRoundedRect(b, 3, 3);
      if (on) {
        QPen pen(Qt::white, std::max(1.6, s.width * 0.13));
        pen.setCapStyle(Qt::RoundCap); pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen); p.setBrush(Qt::NoBrush);
        QPolygonF tick; tick << At(b, 0.24, 0.52) << At(b, 0.43, 0.72) << At(b, 0.77, 0.3);
        p.drawPolyline(tick);
      }
    };
    m["checkmask"] = [](QPainter& p, const SkinSpec& s, QImage&) {
      p.fillRect(QRect(0, 0, s.width, s.height), Qt::white);
      p.setPen(Qt::NoPen); p.setBrush(Qt::black);
      // A black rounded box over the whole picture, on white, matching where the check picture
      // draws its box.
      p.drawRoundedRect(QRectF(0, 0, s.width, s.height), 3.5, 3.5);
    };
    // Slider pieces: the channel left of the thumb (active) is accent, the
    // rest a dark groove; the thumb sits on magenta corners (its colour key).
    m["channel"] = [](QPainter& p, const SkinSpec& s, QImage&) {
      bool active = s.arg == QLatin1String("active");
      p.fillRect(QRect(0, 0, s.width, s.height), kBg1);
      // The groove is 60% of the height, never under 3 pixels, centred, with fully rounded ends.
      qreal h = std::max(3.0, s.height * 0.6);
      QRectF g(0.5, (s.height - h) / 2, s.width - 1, h);
      p.setPen(QPen(active ? kAccent.darker(115) : kEdge, 1));
      if (active) {
        QLinearGradient lg(g.topLeft(), g.bottomLeft());
        lg.setColorAt(0, kAccentHi); lg.setColorAt(1, kAccent);
        p.setBrush(lg);
      } else {
        p.setBrush(kBg0);
      }
      p.drawRoundedRect(g, h / 2, h / 2);
    };
    m["thumb"] = [](QPainter& p, const SkinSpec& s, QImage&) {
      bool active = s.arg == QLatin1String("active");
      p.fillRect(QRect(0, 0, s.width, s.height), kMagenta);
      // With smoothing off, every edge pixel is either the key colour or the thumb's, never a
      // blend of the two.
      p.setRenderHint(QPainter::Antialiasing, false);  // keep the key colour pure around the edge
      p.setPen(QPen(active ? kAccentHi : QColor(0x9A, 0xA6, 0xB6), 1));
      p.setBrush(active ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xD8, 0xDE, 0xE6));
      p.drawRoundedRect(QRect(0, 0, s.width - 1, s.height - 1), 2, 2);
    };
    // Progress pictures: three cells, left cap, middle, right cap. The dark
    // pair (back-dark, fill-dark) carries a light text on both its parts.
    m["progress"] = [](QPainter& p, const SkinSpec& s, QImage&) {
      // The arg's prefix "fill" picks the filled bar over the empty back, and the suffix "-dark"
      // picks the dark pair. For example, "fill-dark" gives the dark filled bar.
      bool fill = s.arg.startsWith(QLatin1String("fill"));
      bool dark = s.arg.endsWith(QLatin1String("-dark"));
      // Each piece is width/3 pixels wide. Any leftover columns keep the body colour that
      // PaintSkin filled in.
      int c = s.width / 3;
      QColor top = fill ? QColor(0x9C, 0xC8, 0xFF) : kChip, bottom = fill ? QColor(0x62, 0xA0, 0xF2) : kChip.darker(108);
      QColor edge = fill ? kAccent.darker(125) : kChipEdge;
      if (dark) {
        top = fill ? QColor(0x2C, 0x62, 0xC0) : QColor(0x0E, 0x11, 0x15);
        bottom = fill ? QColor(0x1D, 0x46, 0x90) : QColor(0x1A, 0x1F, 0x27);
        edge = fill ? QColor(0x16, 0x3A, 0x78) : kEdge;
      }
      for (int k = 0; k < 3; ++k) p.fillRect(QRect(k * c, 0, c, s.height), kBg1);
      QLinearGradient g(0, 0, 0, s.height);
      g.setColorAt(0, top); g.setColorAt(1, bottom);
      QRectF body(0.5, 0.5, s.width - 1, s.height - 1);
      // Draw one long rounded bar and cut it into the three cells: the caps get
      // the rounding, the middle stretches cleanly.
      QImage whole(s.width + 2 * c, s.height, QImage::Format_ARGB32_Premultiplied);
      whole.fill(kBg1);
      {
        QPainter q(&whole);
        q.setRenderHint(QPainter::Antialiasing);
        q.setPen(QPen(edge, 1)); q.setBrush(g);
        // The corner radius is the height divided by 2.5.
        q.drawRoundedRect(QRectF(0.5, 0.5, whole.width() - 1, s.height - 1), s.height / 2.5, s.height / 2.5);
      }
      // Left cap, then the middle taken from the centre of the long bar, then the right cap. For
      // width 30 and height 20, c is 10 and the bar is 50 wide with radius 8. The middle comes
      // from columns 20 to 30, clear of the rounding at 0 to 8 and 42 to 50.
      p.drawImage(QRect(0, 0, c, s.height), whole, QRect(0, 0, c, s.height));
      p.drawImage(QRect(c, 0, c, s.height), whole, QRect(whole.width() / 2 - c / 2, 0, c, s.height));
      p.drawImage(QRect(2 * c, 0, c, s.height), whole, QRect(whole.width() - c, 0, c, s.height));
      (void)body;
    };
    // Main window frame pieces (arg: top, left, right, bottom, centre, playbar).
    m["frame"] = [](QPainter& p, const SkinSpec& s, QImage&) {
      QRectF all(0, 0, s.width, s.height);
      // The centre is a plain deep fill; the playbar is a well with fully rounded ends. Both skip
      // the edge lines below.
      if (s.arg == QLatin1String("centre")) { p.fillRect(all, kBg0); return; }
      if (s.arg == QLatin1String("playbar")) {
        Panel(p, all, kBg0, QColor(0x16, 0x1A, 0x20), kEdge, s.height / 2.0);
        return;
      }
      // Side pieces shade from left to right; all other pieces shade from top to bottom.
      QLinearGradient g = s.arg == QLatin1String("left") || s.arg == QLatin1String("right")
                              ? QLinearGradient(0, 0, s.width, 0) : QLinearGradient(0, 0, 0, s.height);
      g.setColorAt(0, kBg2); g.setColorAt(1, kBg1);
      p.fillRect(all, g);
      p.setPen(QPen(kEdge, 1));
      // Top pieces get a light line along the top and a dark one along the bottom.
      if (s.arg == QLatin1String("top") || s.arg == QLatin1String("top-folded")) {
        p.setPen(QPen(kEdgeHi, 1)); p.drawLine(QPointF(0, 0.5), QPointF(s.width, 0.5));
        p.setPen(QPen(kEdge, 1)); p.drawLine(QPointF(0, s.height - 0.5), QPointF(s.width, s.height - 0.5));
        p.setFont(CaptionFont(9)); p.setPen(kTextDim);
        if (s.arg == QLatin1String("top-folded"))
          p.drawText(QRectF(30, 52, 300, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("VIDARC"));
      } else if (s.arg == QLatin1String("bottom")) {
        // The bottom piece gets a dark line along its top.
        p.drawLine(QPointF(0, 0.5), QPointF(s.width, 0.5));
      }
      // Any arg without a case here, and "right", gets no light line on its left edge.
      if (s.arg == QLatin1String("left") || s.arg == QLatin1String("top") || s.arg == QLatin1String("bottom") || s.arg == QLatin1String("top-folded")) {
        p.setPen(QPen(kEdgeHi, 1)); p.drawLine(QPointF(0.5, 0), QPointF(0.5, s.height));
      }
      // Any arg without a case here, and "left", gets no light line on its right edge.
      if (s.arg == QLatin1String("right") || s.arg == QLatin1String("top") || s.arg == QLatin1String("bottom") || s.arg == QLatin1String("top-folded")) {
        p.setPen(QPen(kEdgeHi, 1)); p.drawLine(QPointF(s.width - 0.5, 0), QPointF(s.width - 0.5, s.height));
      }
    };
    // The week of the schedule page. Arg "labels": a light page with the
    // hours 00-23 down the left of the grid, which stands at (53, 30) in rows
    // of 15 pixels. Arg "cells #rrggbb": the colour of a cell value with a
    // hairline at every cell's edge (cells 50 x 15), so that the hours show
    // whatever their value.
    m["hourgrid"] = [](QPainter& p, const SkinSpec& s, QImage&) {
      // The arg is split on spaces with empty parts dropped: "labels" or "cells" followed by a
      // colour.
      const QStringList parts = s.arg.split(QLatin1Char(' '), Qt::SkipEmptyParts);
      if (parts.value(0) == QLatin1String("labels")) {
        Panel(p, QRectF(0, 0, s.width, s.height), kPage, kPage.darker(104), QColor(0xA8, 0xB1, 0xBF), 0);
        p.setFont(CaptionFont(10));
        p.setPen(QColor(0x5A, 0x5A, 0x78));
        // Hour h is labelled in the row from y 30+15h. Hour 9 falls at y 165 and reads "09:00".
        for (int h = 0; h < 24; ++h)
          p.drawText(QRectF(4, 30 + 15 * h, 42, 15), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0')));
        return;
      }
      // A missing colour part gives an empty string, which ArgColour turns into the body colour.
      const QColor fill = ArgColour(parts.value(1), kBg1);
      p.fillRect(QRect(0, 0, s.width, s.height), fill);
      // Lightness runs from 0 to 255. Fills above the middle get darker hairlines, and darker
      // fills get lighter ones.
      p.setPen(QPen(fill.lightness() > 128 ? fill.darker(118) : fill.lighter(135), 1));
      // Hairlines at every multiple of 50 across and 15 down, skipping the outer edges at 0.
      for (int x = 50; x < s.width; x += 50) p.drawLine(x, 0, x, s.height);
      for (int y = 15; y < s.height; y += 15) p.drawLine(0, y, s.width, y);
    };
    // A row band of a light page: a shade darker, with a hairline below.
    m["band"] = [](QPainter& p, const SkinSpec& s, QImage&) {
      p.fillRect(QRect(0, 0, s.width, s.height), kPage.darker(106));
      // The one-pixel hairline is the band's bottom row.
      p.fillRect(QRect(0, s.height - 1, s.width, 1), QColor(0xB8, 0xC0, 0xCC));
    };
    // Option buttons (arg: on / off): light faces (their captions are dark)
    // with a round mark at the left, filled while the option is chosen
    // (cell 1); the caption is drawn by the button right of the mark.
    m["option"] = [](QPainter& p, const SkinSpec& s, QImage&) {
      // The "on" arg only changes the mark's colour in cell 1 (a chosen option); the other cells
      // show a white mark.
      const bool on = s.arg == QLatin1String("on");
      for (int k = 0; k < s.cells; ++k) {
        QRectF c = CellRect(s, k);
        p.fillRect(c, kPage);
        const QColor fill = k == 1 ? QColor(0xC6, 0xDA, 0xF7) : k == 2 ? QColor(0xF6, 0xF8, 0xFB)
                          : k == 3 ? QColor(0xD4, 0xD8, 0xDE) : kChip;
        QRectF b = c.adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(k == 1 ? kAccent : kChipEdge, 1));
        p.setBrush(fill);
        p.drawRoundedRect(b, 4, 4);
        const qreal r = c.height() * 0.26;
        // The mark's centre is 19 pixels from the cell's left, with a radius of 26% of the cell
        // height.
        const QPointF centre(c.left() + 19, c.center().y());
        p.setPen(QPen(k == 3 ? QColor(0xA8, 0xAE, 0xB8) : QColor(0x6A, 0x74, 0x82), 1.2));
        p.setBrush(k == 1 ? (on ? QColor(0x2E, 0xA8, 0x5E) : QColor(0xD8, 0x43, 0x48)) : Qt::white);
        p.drawEllipse(centre, r, r);
      }
    };
    // Pieces of the pick list's frame (arg: tl t tr l c r bl b br): a light
    // rounded panel on magenta, so that its corners become holes. Drawn
    // without smoothing to keep the key colour pure.
    m["popup"] = [](QPainter& p, const SkinSpec& s, QImage&) {
      // A 20x20 frame drawn on the key colour and cut into a 3x3 grid of pieces: 5-pixel corners,
      // 10-pixel sides and a 10x10 centre. q keeps QPainter's default of no smoothing, so the
      // corner pixels stay pure key.
      QImage whole(20, 20, QImage::Format_RGB32);
      whole.fill(kMagenta);
      {
        QPainter q(&whole);
        q.setPen(QPen(QColor(0x7A, 0x85, 0x95), 1));
        q.setBrush(kPage);
        q.drawRoundedRect(QRect(0, 0, 19, 19), 4, 4);
      }
      static const std::map<QString, QRect> pieces = {
          {QStringLiteral("tl"), {0, 0, 5, 5}},   {QStringLiteral("t"), {5, 0, 10, 5}},
          {QStringLiteral("tr"), {15, 0, 5, 5}},  {QStringLiteral("l"), {0, 5, 5, 10}},
          {QStringLiteral("c"), {5, 5, 10, 10}},  {QStringLiteral("r"), {15, 5, 5, 10}},
          {QStringLiteral("bl"), {0, 15, 5, 5}},  {QStringLiteral("b"), {5, 15, 10, 5}},
          {QStringLiteral("br"), {15, 15, 5, 5}}};
      auto it = pieces.find(s.arg);
      // An arg with no piece gets the centre piece.
      const QRect from = it == pieces.end() ? QRect(5, 5, 10, 10) : it->second;
      p.setRenderHint(QPainter::SmoothPixmapTransform, false);
      // The piece is scaled to the picture's size with smooth scaling off, so stretched pixels
      // keep their exact colours.
      p.drawImage(QRect(0, 0, s.width, s.height), whole, from);
    };
    // A pick-list row behind its label (arg: left, middle, right): a soft
    // bar in three pieces on the popup's page colour.
    m["pickrow"] = [](QPainter& p, const SkinSpec& s, QImage&) {
      // A 40-pixel-wide bar on the page colour, inset 2.5 pixels from the top and bottom.
      QImage whole(40, s.height, QImage::Format_RGB32);
      whole.fill(kPage);
      {
        QPainter q(&whole);
        q.setRenderHint(QPainter::Antialiasing);
        q.setPen(QPen(QColor(0xB8, 0xC0, 0xCC), 1));
        q.setBrush(QColor(0xCC, 0xD3, 0xDE));
        q.drawRoundedRect(QRectF(0.5, 2.5, 39, s.height - 5), 4, 4);
      }
      // "middle", and any other arg, takes the 10 centre columns. "left" takes the first width
      // columns, and "right" takes the last width columns.
      QRect from(15, 0, 10, s.height);
      if (s.arg == QLatin1String("left")) from = QRect(0, 0, s.width, s.height);
      else if (s.arg == QLatin1String("right")) from = QRect(40 - s.width, 0, s.width, s.height);
      p.drawImage(QRect(0, 0, s.width, s.height), whole, from);
    };
    // Digits and signs in cells (arg: the characters, one per cell), for
    // clocks and counters: light on the window body.
    m["digits"] = [](QPainter& p, const SkinSpec& s, QImage&) {
      // One character per cell, or cells separated by '|' (an empty cell
      // stays blank).
      QStringList cellsText;
      // With '|', a cell may hold several characters or none. Without it, each character fills one
      // cell.
      if (s.arg.contains(u'|'))
        cellsText = s.arg.split(u'|');
      else
        for (QChar ch : s.arg) cellsText << QString(ch);
      for (int k = 0; k < s.cells; ++k) {
        QRectF c = CellRect(s, k);
        p.fillRect(c, kBg1);
        // Cells past the text's end, and cells holding only blanks, keep the body colour.
        if (k < cellsText.size() && !cellsText[k].trimmed().isEmpty()) {
          QFont f(QStringLiteral("DejaVu Sans Mono"));
          f.setBold(true);
          // The text starts at 92% of the cell height, never under 6 pixels.
          int px = std::max(6, int(s.height * 0.92));
          f.setPixelSize(px);
          while (px > 6 && QFontMetricsF(f).horizontalAdvance(cellsText[k]) > c.width()) f.setPixelSize(--px);
          p.setFont(f);
          p.setPen(kText);
          p.drawText(c, Qt::AlignCenter, cellsText[k]);
        }
      }
    };
    return m;
  }();
  return r;
}

}  // namespace

// Returns a null image for a role with no painter and, when err is given, writes the reason into
// it.
QImage PaintSkin(const SkinSpec& spec, QString* err) {
  auto it = Roles().find(spec.role);
  if (it == Roles().end()) {
    if (err) *err = QStringLiteral("unknown role '%1'").arg(spec.role);
    return QImage();
  }
  const bool clear = spec.role == QLatin1String("clear");
  // Only "clear" gets an alpha channel and starts transparent. Every other role draws on an opaque
  // picture filled with the body colour.
  QImage img(spec.width, spec.height, clear ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  img.fill(clear ? QColor(Qt::transparent) : kBg1);
  {
    // The painter lives in an inner block, so it has finished with img before the image is
    // returned.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    it->second(p, spec, img);
  }
  return img;
}

}  // namespace vidarc
