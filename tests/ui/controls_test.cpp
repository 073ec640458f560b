#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <climits>

#include "ui/respack.h"
#include "ui/skinbutton.h"
#include "ui/skincheck.h"
#include "ui/skinedit.h"
#include "ui/skinlabel.h"
#include "ui/skinlist.h"
#include "ui/skinslider.h"
#include "uitest.h"

using namespace vidarc;
using namespace vidarc::test;

namespace {

// A strip of eight 20 x 10 cells, cell k filled with grey level 20 k.
QPixmap TestStrip(int cells = 8, int w = 20, int h = 10) {
  QPixmap pm(cells * w, h);
  QPainter p(&pm);
  for (int k = 0; k < cells; ++k) p.fillRect(k * w, 0, w, h, QColor(20 * k, 20 * k, 20 * k));
  return pm;
}

int DrawnCell(QWidget& w) {
  QImage img = w.grab().toImage();
  return qRed(img.pixel(w.width() / 2, w.height() - 1)) / 20;
}

}  // namespace

// ---- CSkinButton ----------------------------------------------------------

TEST(SkinButton, HoverStateMachine) {
  struct Case {
    int start;
    int afterMove;
    int afterLeave;
  };
  // 0 and 4 show their hover cells and come back; other states keep their look.
  for (Case c : {Case{0, 2, 0}, Case{4, 6, 4}, Case{1, 1, 1}, Case{3, 3, 3}, Case{5, 5, 5}, Case{7, 7, 7}}) {
    RecordingWindow parent;
    CSkinButton b(&parent, 300);
    b.SetStripPixmap(TestStrip());
    b.resize(20, 10);
    b.SetState(c.start);
    Hover(&b, {5, 5});
    EXPECT_EQ(b.GetState(), c.afterMove) << c.start;
    EXPECT_EQ(DrawnCell(b), c.afterMove) << c.start;
    Leave(&b);
    EXPECT_EQ(b.GetState(), c.afterLeave) << c.start;
  }
}

TEST(SkinButton, DisabledIgnoresStateAndPressesAndEnableReturnsToNormal) {
  RecordingWindow parent;
  CSkinButton b(&parent, 301);
  b.SetStripPixmap(TestStrip());
  b.resize(20, 10);
  b.SetState(4);
  b.EnableButton(false);
  EXPECT_EQ(b.GetState(), 3);
  EXPECT_FALSE(b.isEnabled());
  b.SetState(1);
  EXPECT_EQ(b.GetState(), 3);
  EXPECT_EQ(DrawnCell(b), 3);
  b.EnableButton(true);
  EXPECT_EQ(b.GetState(), 0);
  b.SetState(5);
  b.EnableButton(true);
  EXPECT_EQ(b.GetState(), 0);
  b.SetState(9);  // outside the strip: cell 0 is drawn
  EXPECT_EQ(DrawnCell(b), 0);
}

TEST(SkinButton, PressSendsDownAndUpEvenWhenReleasedOutside) {
  RecordingWindow parent;
  CSkinButton b(&parent, 302);
  b.SetStripPixmap(TestStrip());
  b.resize(20, 10);
  int clicks = 0;
  QObject::connect(&b, &QAbstractButton::clicked, [&] { ++clicks; });
  Press(&b, {5, 5});
  Release(&b, {60, 60});  // outside
  std::vector<Msg> got = parent.Take();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], (Msg{WM_SKINBUTTON_PRESS, WidgetHandle(&b), 0}));
  EXPECT_EQ(got[1], (Msg{WM_SKINBUTTON_PRESS, WidgetHandle(&b), 1}));
  EXPECT_EQ(clicks, 0);
  Press(&b, {5, 5});
  Release(&b, {6, 6});
  EXPECT_EQ(parent.Take().size(), 2u);
  EXPECT_EQ(clicks, 1);
}

TEST(SkinButton, CaptionedButtonsNeverSendThePressMessage) {
  RecordingWindow parent;
  CSkinTextButton t(&parent, 1);
  CSkinHoverButton h(&parent, 2);
  int clicks = 0;
  for (CSkinButton* b : std::initializer_list<CSkinButton*>{&t, &h}) {
    b->SetStripPixmap(TestStrip(4));
    b->resize(20, 10);
    QObject::connect(b, &QAbstractButton::clicked, [&] { ++clicks; });
    Press(b, {5, 5});
    Release(b, {5, 5});
  }
  EXPECT_TRUE(parent.Take().empty());
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(t.m_ptClick, QPoint(5, 5));
}

TEST(SkinButton, TextButtonHoverAndCaptionColours) {
  CSkinTextButton t;
  t.SetStripPixmap(TestStrip(4));
  t.resize(20, 10);
  Hover(&t, {3, 3});
  EXPECT_EQ(t.GetState(), 2);
  Leave(&t);
  EXPECT_EQ(t.GetState(), 0);
  t.SetState(4);  // no cell 4 in a text button: drawn as cell 0, no hover
  Hover(&t, {3, 3});
  EXPECT_EQ(t.GetState(), 4);
  EXPECT_EQ(t.m_crText[0], 0x785A5Au);
  EXPECT_EQ(t.m_crText[3], 0xADADADu);
}

// A captioned button disabled as a window (as the dialogs disable Start,
// Close and Backup) looks as one disabled with EnableButton: the strip's
// disabled face and the greyed caption; its usable face comes back with it.
// So does one on a disabled panel; a dialog disabled as a whole (under a
// modal box) keeps its buttons' faces. A strip without a disabled face
// keeps its normal face with the caption greyed.
TEST(SkinButton, ATextButtonDisabledAsAWindowLooksDisabled) {
  ASSERT_TRUE(LoadResourcePack());
  struct Case {
    uint32_t strip;  // 0: a one-cell strip of the test's own
    QSize size;
  };
  const Case cases[] = {{2009, {100, 27}}, {2012, {86, 27}}, {2260, {97, 22}}, {0, {100, 27}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strip);
    auto make = [&](QWidget* parent) {
      auto* b = new CSkinTextButton(parent, 480);
      if (c.strip)
        b->LoadBitmaps(c.strip);
      else
        b->SetStripPixmap(TestStrip(1, 100, 27));
      b->setGeometry(QRect(QPoint(0, 0), c.size));
      b->SetFont(9, 0, 700, QStringLiteral("Arial Bold"));
      b->SetTextColours(0xFFFFFF, 0xF1EB62, 0xF1EB62, 0xBEB9B3);
      b->SetText(0, QStringLiteral("Start"), true);
      return b;
    };
    QWidget dialog;
    dialog.resize(200, 100);
    CSkinTextButton* usable = make(&dialog);
    CSkinTextButton* enableButton = make(&dialog);
    CSkinTextButton* asWindow = make(&dialog);
    QWidget* panel = new QWidget(&dialog);
    CSkinTextButton* onPanel = make(panel);
    enableButton->EnableButton(false);
    asWindow->setEnabled(false);
    panel->setEnabled(false);
    const QImage normal = usable->grab().toImage(), disabled = enableButton->grab().toImage();
    EXPECT_NE(normal, disabled);
    EXPECT_EQ(disabled, asWindow->grab().toImage());
    EXPECT_EQ(disabled, onPanel->grab().toImage());
    if (!c.strip) {
      // The face stays; only the caption changes colour.
      EXPECT_EQ(normal.pixelColor(0, 0), disabled.pixelColor(0, 0));
    }
    asWindow->setEnabled(true);
    EXPECT_EQ(normal, asWindow->grab().toImage());
    dialog.setEnabled(false);
    EXPECT_EQ(normal, usable->grab().toImage()) << "a disabled dialog keeps its faces";
  }
}

// A picture button disabled as a window shows its strip's disabled cell.
TEST(SkinButton, APictureButtonDisabledAsAWindowShowsTheDisabledCell) {
  CSkinButton b;
  b.SetStripPixmap(TestStrip());
  b.resize(20, 10);
  b.setEnabled(false);
  EXPECT_EQ(DrawnCell(b), 3);
  b.setEnabled(true);
  EXPECT_EQ(DrawnCell(b), 0);
  Hover(&b, {3, 3});
  EXPECT_EQ(b.GetState(), 2);
  b.setEnabled(false);
  EXPECT_EQ(b.GetState(), 0) << "no hover look left behind";
}

TEST(SkinButton, HoverButtonShowsHoverOnlyWhenActive) {
  struct Case {
    uint8_t active;
    int start;
    int afterMove;
  };
  for (Case c : {Case{1, 1, 2}, Case{0, 1, 1}, Case{1, 0, 0}, Case{1, 3, 3}}) {
    CSkinHoverButton h;
    h.SetStripPixmap(TestStrip(4));
    h.resize(20, 10);
    h.m_bActive = c.active;
    h.SetState(c.start);
    Hover(&h, {3, 3});
    EXPECT_EQ(h.GetState(), c.afterMove) << int(c.active) << c.start;
    EXPECT_EQ(h.cursor().shape(), c.active == 1 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    Leave(&h);
    EXPECT_EQ(h.GetState(), c.start);
  }
}

// ---- CSkinSlider ----------------------------------------------------------

namespace {
// Slider 0-100, channel 252 wide, thumb 12 wide: travel 240.
struct SliderFixture {
  SliderFixture(int thumbWidth = 12) : slider(&parent, 420) {
    QImage channel(252, 8, QImage::Format_RGB32), thumb(thumbWidth, 8, QImage::Format_RGB32);
    channel.fill(Qt::darkGray);
    thumb.fill(Qt::white);
    slider.SetChannelImages(channel, QImage(), false, 0, 0, 0);
    slider.SetThumbImages(thumb, QImage(), false, 0, 0, 0);
    slider.SetRange(0, 100);
    slider.SetPos(50);
    parent.Take();
  }
  RecordingWindow parent;
  CSkinSlider slider;
};
}  // namespace

TEST(SkinSlider, GeometryOfPositionAndPixel) {
  SliderFixture f;
  EXPECT_EQ(f.slider.Travel(), 240);
  EXPECT_EQ(f.slider.PosToPixel(50), 126);
  EXPECT_EQ(f.slider.PosToPixel(0), 6);
  EXPECT_EQ(f.slider.PosToPixel(100), 246);
  EXPECT_EQ(f.slider.PixelToPos(20), 5);
  EXPECT_EQ(f.slider.PixelToPos(126), 50);
  EXPECT_EQ(f.slider.width(), 252);
}

// Positions and pixels map onto each other without losing a step: with at
// least as many pixels as positions every position comes back from its
// pixel, with fewer every pixel comes back from its position, and a thumb
// dragged to a position's pixel lands on that position.
TEST(SkinSlider, PositionsAndPixelsRoundTrip) {
  struct Case {
    int channel, thumb, left, right, min, max;
  } const cases[] = {
      {252, 12, 0, 0, 0, 100},      // the main window's position slider: 2.4 pixels a step
      {112, 12, 0, 0, 0, 100},      // one pixel a step (29 / 100 * 100 is not 29 in floating point)
      {150, 9, 0, 0, 100, 255},     // the colour rows
      {252, 13, 3, 4, -50, 50},     // odd thumb, margins, negative positions
      {400, 12, 0, 0, 0, 387},      // barely more pixels than steps
      {252, 12, 0, 0, 0, 65535},    // the volume: fewer pixels than positions
      {60, 10, 2, 2, 7, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channel << "/" << c.thumb << " " << c.min << ".." << c.max);
    RecordingWindow parent;
    CSkinSlider s(&parent, 421);
    QImage channel(c.channel, 8, QImage::Format_RGB32), thumb(c.thumb, 8, QImage::Format_RGB32);
    channel.fill(Qt::darkGray);
    thumb.fill(Qt::white);
    s.SetChannelImages(channel, QImage(), false, 0, 0, 0);
    s.SetThumbImages(thumb, QImage(), false, 0, 0, 0);
    s.SetMargins(c.left, 0, c.right, 0);
    s.SetRange(c.min, c.max);
    const int first = c.left + c.thumb / 2, last = first + s.Travel();
    ASSERT_GT(s.Travel(), 0);
    EXPECT_EQ(first, s.PosToPixel(c.min));
    EXPECT_EQ(last, s.PosToPixel(c.max));
    EXPECT_EQ(c.min, s.PixelToPos(first));
    EXPECT_EQ(c.max, s.PixelToPos(last));
    int previous = INT_MIN;
    for (int pos = c.min; pos <= c.max; ++pos) {
      const int x = s.PosToPixel(pos);
      ASSERT_GE(x, previous) << pos;
      previous = x;
      if (s.Travel() >= c.max - c.min) ASSERT_EQ(pos, s.PixelToPos(x)) << "position " << pos << " at pixel " << x;
    }
    for (int x = first; x <= last; ++x) {
      const int pos = s.PixelToPos(x);
      ASSERT_TRUE(pos >= c.min && pos <= c.max) << x;
      if (s.Travel() < c.max - c.min) ASSERT_EQ(x, s.PosToPixel(pos)) << "pixel " << x << " as position " << pos;
    }
    if (s.Travel() < c.max - c.min) continue;
    // Dragged to a position's pixel, the thumb reports that position.
    s.SetPos(c.min);
    Press(&s, {first, 4});
    for (int pos : {c.min + 1, (c.min + c.max) / 2 + 1, c.max - 1}) {
      Drag(&s, {s.PosToPixel(pos), 4});
      EXPECT_EQ(pos, s.GetPos());
    }
    Release(&s, {first, 4});
  }
}

TEST(SkinSlider, PressOffTheThumbMovesThenPresses) {
  SliderFixture f;
  Press(&f.slider, {20, 4});
  std::vector<Msg> got = f.parent.Take();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], (Msg{WM_SLIDER_MOVE, 420, 5}));
  EXPECT_EQ(got[1], (Msg{WM_SLIDER_PRESS, 420, 5}));
  Release(&f.slider, {20, 4});
  got = f.parent.Take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (Msg{WM_SLIDER_RELEASE, 420, 5}));
}

TEST(SkinSlider, PressOnTheThumbMovesNothingUntilTheMouseMoves) {
  SliderFixture f;
  Press(&f.slider, {129, 4});  // 3 px right of the centre: grab 3
  std::vector<Msg> got = f.parent.Take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (Msg{WM_SLIDER_PRESS, 420, 50}));
  Drag(&f.slider, {129 + 24, 4});  // centre to 150: position 60
  got = f.parent.Take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (Msg{WM_SLIDER_MOVE, 420, 60}));
  Release(&f.slider, {400, 4});  // released anywhere: the slider holds the mouse
  got = f.parent.Take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (Msg{WM_SLIDER_RELEASE, 420, 60}));
}

TEST(SkinSlider, DragClampsAtBothEnds) {
  SliderFixture f;
  Press(&f.slider, {126, 4});
  f.parent.Take();
  Drag(&f.slider, {-50, 4});
  EXPECT_EQ(f.slider.GetPos(), 0);
  EXPECT_EQ(f.slider.PosToPixel(f.slider.GetPos()), 6);
  f.parent.Take();
  Drag(&f.slider, {-80, 4});  // already there: nothing
  EXPECT_TRUE(f.parent.Take().empty());
  Drag(&f.slider, {900, 4});
  EXPECT_EQ(f.slider.GetPos(), 100);
  std::vector<Msg> got = f.parent.Take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (Msg{WM_SLIDER_MOVE, 420, 100}));
  Drag(&f.slider, {950, 4});
  EXPECT_TRUE(f.parent.Take().empty());
}

TEST(SkinSlider, OddThumbKeepsPostingAtTheRightEnd) {
  SliderFixture f(13);  // travel 239, centre of the maximum one pixel left of the clamp point
  Press(&f.slider, {f.slider.PosToPixel(50), 4});
  f.parent.Take();
  Drag(&f.slider, {900, 4});
  Drag(&f.slider, {901, 4});
  std::vector<Msg> got = f.parent.Take();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1], (Msg{WM_SLIDER_MOVE, 420, 100}));
}

TEST(SkinSlider, SetPosClampsAndEmptyRangesDoNotDivideByZero) {
  SliderFixture f;
  f.slider.SetPos(500);
  EXPECT_EQ(f.slider.GetPos(), 100);
  f.slider.SetPos(-5);
  EXPECT_EQ(f.slider.GetPos(), 0);
  f.slider.SetRange(30, 20);  // minimum above the maximum: the minimum wins
  f.slider.SetPos(25);
  EXPECT_EQ(f.slider.GetPos(), 30);
  f.slider.SetRange(7, 7);
  f.slider.SetPos(7);
  EXPECT_EQ(f.slider.PosToPixel(7), 6);
  Press(&f.slider, {200, 4});
  Drag(&f.slider, {10, 4});
  Release(&f.slider, {10, 4});
  EXPECT_EQ(f.slider.GetPos(), 7);
  // No travel at all: a channel exactly as wide as the thumb.
  CSkinSlider narrow;
  QImage ch(12, 8, QImage::Format_RGB32), th(12, 8, QImage::Format_RGB32);
  ch.fill(Qt::black);
  th.fill(Qt::white);
  narrow.SetChannelImages(ch, QImage(), false, 0, 0, 0);
  narrow.SetThumbImages(th, QImage(), false, 0, 0, 0);
  narrow.SetRange(0, 100);
  EXPECT_EQ(narrow.Travel(), 0);
  EXPECT_EQ(narrow.PixelToPos(3), 0);
  Press(&narrow, {3, 3});
  Drag(&narrow, {11, 3});
  Release(&narrow, {11, 3});
  (void)narrow.grab();
}

TEST(SkinSlider, ActiveChannelLeftOfTheThumbAndKeyedThumb) {
  CSkinSlider s;
  QImage channel(100, 8, QImage::Format_RGB32), active(100, 8, QImage::Format_RGB32), thumb(10, 8, QImage::Format_RGB32);
  channel.fill(qRgb(0, 0, 200));
  active.fill(qRgb(0, 200, 0));
  thumb.fill(qRgb(255, 0, 255));
  for (int y = 2; y < 6; ++y)
    for (int x = 2; x < 8; ++x) thumb.setPixel(x, y, qRgb(250, 250, 250));
  s.SetChannelImages(channel, active, false, 0, 0, 0);
  s.SetThumbImages(thumb, QImage(), true, 0xFF000000u, 0, 0);
  s.SetRange(0, 90);
  s.SetPos(45);  // centre 5 + 45 = 50
  QImage img = s.grab().toImage();
  EXPECT_EQ(img.pixel(20, 4), qRgb(0, 200, 0));    // active part
  EXPECT_EQ(img.pixel(80, 4), qRgb(0, 0, 200));    // plain channel
  EXPECT_EQ(img.pixel(50, 4), qRgb(250, 250, 250));  // thumb body
  EXPECT_EQ(img.pixel(46, 0), qRgb(0, 200, 0));    // thumb corner keyed out over the active part
  EXPECT_EQ(img.pixel(53, 0), qRgb(0, 0, 200));    // and over the plain channel
}

TEST(SkinSlider, BuiltPackPicturesLoadByIdAndMissingIdsFail) {
  ASSERT_TRUE(LoadResourcePack());
  CSkinSlider s;
  EXPECT_TRUE(s.SetChannelBitmaps(1581, 1580, false, 0, 0, 0));
  EXPECT_TRUE(s.SetThumbBitmaps(1582, 1583, true, 0xFF000000u, 0, 0));
  EXPECT_EQ(s.size(), QSize(252, 8));
  EXPECT_FALSE(s.SetThumbBitmaps(59999, 0, false, 0, 0, 0));
  EXPECT_FALSE(s.m_bThumbLoaded);
  EXPECT_TRUE(s.SetChannelBitmaps(0, 0, false, 0, 0, 0));
  EXPECT_FALSE(s.m_bChannelLoaded);
  (void)s.grab();
}

// ---- CSkinProgress --------------------------------------------------------

TEST(SkinProgress, FillExtentsFollowThePosition) {
  // Background and fill 3 cells of 10 x 8; the bar 130 wide: c = 10, w - c = 120.
  QPixmap back(30, 8), fill(30, 8);
  back.fill(qRgb(40, 40, 40));
  fill.fill(qRgb(0, 160, 255));
  CSkinProgress p;
  p.SetBackImage(back);
  p.SetFillImage(fill);
  p.resize(130, 8);
  p.SetRange(0, 100);
  struct Case {
    int pos;
    bool leftCap;
    int middleRight;  // -1: no middle piece
    bool rightCap;
  };
  for (Case c : {Case{0, false, -1, false}, Case{1, true, -1, false}, Case{50, true, 10 + int(50.0 / 102 * 120), false},
                 Case{99, true, 120, false}, Case{100, true, 120, true}}) {
    p.SetPos(c.pos);
    if (c.pos != 100) {
      EXPECT_EQ(p.FillMiddleRight(10, 130), c.middleRight) << c.pos;
    }
    QImage img = p.grab().toImage();
    EXPECT_EQ(img.pixel(5, 4) == qRgb(0, 160, 255), c.leftCap) << c.pos;
    EXPECT_EQ(img.pixel(125, 4) == qRgb(0, 160, 255), c.rightCap) << c.pos;
    if (c.middleRight > 11) {
      EXPECT_EQ(img.pixel(c.middleRight - 1, 4), qRgb(0, 160, 255)) << c.pos;
      if (c.middleRight < 119) {
        EXPECT_EQ(img.pixel(c.middleRight + 1, 4), qRgb(40, 40, 40)) << c.pos;
      }
    }
  }
}

TEST(SkinProgress, PercentText) {
  CSkinProgress p;
  p.SetTextStyle(true, 0x783C3C);
  p.SetRange(0, 100);
  EXPECT_EQ(p.m_strText, QStringLiteral("0 %"));
  p.SetPos(25);
  EXPECT_EQ(p.m_strText, QStringLiteral("25.0 %"));
  p.SetRange(0, 200);
  p.SetPos(91);
  EXPECT_EQ(p.m_strText, QStringLiteral("45.5 %"));
  p.SetPos(1000);
  EXPECT_EQ(p.GetPos(), 200);
  EXPECT_EQ(p.m_strText, QStringLiteral("100.0 %"));
  // An empty or inverted range neither divides by zero nor breaks drawing.
  p.SetRange(5, 5);
  p.SetPos(5);
  EXPECT_EQ(p.m_strText, QStringLiteral("100.0 %"));
  p.SetRange(9, 7);
  p.SetPos(8);
  EXPECT_EQ(p.GetPos(), 9);
  EXPECT_EQ(p.FillMiddleRight(10, 130), -1);
  p.resize(50, 10);
  (void)p.grab();
  // Without the text shown the text stays as the range left it.
  CSkinProgress q;
  q.SetRange(0, 10);
  q.SetPos(5);
  EXPECT_EQ(q.m_strText, QStringLiteral("0 %"));
}

TEST(OffscreenDC, CollectsDrawingAndPutsItBack) {
  QImage target(40, 20, QImage::Format_ARGB32);
  target.fill(qRgb(9, 9, 9));
  {
    QPainter p(&target);
    {
      COffscreenDC dc(&p, QRect(10, 5, 20, 10), true);
      dc->fillRect(12, 6, 4, 4, Qt::red);  // logical coordinates stay those of the target
    }
    {
      COffscreenDC dc(&p, QRect(30, 0, 10, 10), false, Qt::blue);
    }
  }
  EXPECT_EQ(target.pixel(13, 7), qRgb(255, 0, 0));
  EXPECT_EQ(target.pixel(20, 12), qRgb(9, 9, 9));  // copied background shows through
  EXPECT_EQ(target.pixel(35, 5), qRgb(0, 0, 255));
  EXPECT_EQ(target.pixel(5, 5), qRgb(9, 9, 9));
}

// ---- Edits ----------------------------------------------------------------

namespace {
void Type(QLineEdit* e, const QString& s) {
  for (QChar c : s) KeyDown(e, 0, false, QString(c));
}
}  // namespace

TEST(SkinEdits, TypedCharactersAreFiltered) {
  struct Case {
    const char* name;
    std::unique_ptr<CSkinEdit> edit;
    QString typed;
    QString expect;
  };
  std::vector<Case> cases;
  cases.push_back({"name", std::make_unique<CNameEdit>(), "a-b.c/d@E_9#+,:", "a-b.c/d@E_9"});
  cases.push_back({"file", std::make_unique<CFileNameEdit>(), "new:file?", "newfile"});
  cases.push_back({"file all", std::make_unique<CFileNameEdit>(), "a\\b/c:d*e?f\"g<h>i|j k", "abcdefghij k"});
  cases.push_back({"digit", std::make_unique<CDigitEdit>(), "1a2 3-4.", "1234"});
  cases.push_back({"colour", std::make_unique<CColorEdit>(), "#fe:12?", "#fe:12?"});
  // No edit keeps what the one-byte texts cannot carry.
  cases.push_back({"colour, wide characters", std::make_unique<CColorEdit>(),
                   QString::fromUtf8("a\u00e9\u6620b\U0001F600c"), QString::fromUtf8("a\u00e9bc")});
  cases.push_back({"file, wide characters", std::make_unique<CFileNameEdit>(), QString::fromUtf8("\u0416x\u00ff"),
                   QString::fromUtf8("x\u00ff")});
  for (Case& c : cases) {
    Type(c.edit.get(), c.typed);
    EXPECT_EQ(c.edit->text(), c.expect) << c.name;
  }
  // Backspace still edits.
  CDigitEdit d;
  Type(&d, "123");
  KeyDown(&d, Qt::Key_Backspace, false, QStringLiteral("\b"));
  EXPECT_EQ(d.text(), QStringLiteral("12"));
}

TEST(SkinEdits, AcceptedCodesMatchTheTables) {
  for (uint32_t c = 0; c < 256; ++c) {
    bool name = c == 8 || c == 32 || (c >= 45 && c <= 57) || (c >= 64 && c <= 90) || c == 95 ||
                (c >= 97 && c <= 122) || c == 127;
    EXPECT_EQ(CNameEdit::AcceptsCode(c), name) << c;
    EXPECT_EQ(CDigitEdit::AcceptsCode(c), c == 8 || c == 127 || (c >= '0' && c <= '9')) << c;
  }
}

TEST(SkinEdits, PastedTextIsFilteredToo) {
  struct Case {
    const char* name;
    std::unique_ptr<CSkinEdit> edit;
    QString pasted;
    QString expect;
  };
  std::vector<Case> cases;
  cases.push_back({"file", std::make_unique<CFileNameEdit>(), "../etc/pass:wd", "..etcpasswd"});
  cases.push_back({"name", std::make_unique<CNameEdit>(), "cam#1, hall", "cam1 hall"});
  cases.push_back({"digit", std::make_unique<CDigitEdit>(), "80a80", "8080"});
  cases.push_back({"colour", std::make_unique<CColorEdit>(), QString::fromUtf8("x\u6620y\u00e9"),
                   QString::fromUtf8("xy\u00e9")});
  for (Case& c : cases) {
    c.edit->setText(QStringLiteral("1"));
    c.edit->setCursorPosition(1);
    c.edit->insert(c.pasted);  // what paste and drop do
    EXPECT_EQ(c.edit->text(), QStringLiteral("1") + c.expect) << c.name;
    EXPECT_EQ(c.edit->cursorPosition(), 1 + c.expect.size()) << c.name;
  }
  if (QClipboard* cb = QGuiApplication::clipboard()) {
    cb->setText(QStringLiteral("a/b"));
    if (cb->text() == QStringLiteral("a/b")) {
      CFileNameEdit e;
      e.paste();
      EXPECT_EQ(e.text(), QStringLiteral("ab"));
    }
  }
}

TEST(SkinEdits, TypingLimitHoldsWhatTheOperatorAddsNotWhatTheProgramSets) {
  CNameEdit e;
  e.SetTypingLimit(8);
  e.setText(QStringLiteral("ABCDEFGHIJKL"));
  EXPECT_EQ(e.text(), QStringLiteral("ABCDEFGHIJKL")) << "a stored text shows whole";
  e.setCursorPosition(12);
  Type(&e, QStringLiteral("M"));
  EXPECT_EQ(e.text(), QStringLiteral("ABCDEFGHIJKL"));
  KeyDown(&e, Qt::Key_Backspace, false, QStringLiteral("\b"));
  EXPECT_EQ(e.text(), QStringLiteral("ABCDEFGHIJK")) << "shortening is always allowed";
  e.clear();
  Type(&e, QStringLiteral("123456789"));
  EXPECT_EQ(e.text(), QStringLiteral("12345678"));
  // A paste keeps as much as fits, where it was put.
  e.setText(QStringLiteral("1234"));
  e.setCursorPosition(2);
  e.insert(QStringLiteral("abcdefgh"));
  EXPECT_EQ(e.text(), QStringLiteral("12abcd34"));
  EXPECT_EQ(e.cursorPosition(), 6);
}

TEST(SkinEdits, FileNameIsCheckedAsAWhole) {
  for (const char* ok : {"clip", "clip 2.avi", "a..b", ".hidden"}) EXPECT_TRUE(CFileNameEdit::IsValidFileName(ok)) << ok;
  for (const char* bad : {"", ".", "..", "a/b", "a\\b", "c:x", "x?", "tab\there"})
    EXPECT_FALSE(CFileNameEdit::IsValidFileName(QString::fromUtf8(bad))) << bad;
}

// ---- CSkinListCtrl --------------------------------------------------------

TEST(SkinList, HighlightRule) {
  using L = CSkinListCtrl;
  struct Case {
    bool focus;
    unsigned state;
    bool showSelAlways;
    bool expect;
  };
  for (Case c : {Case{true, L::LVIS_FOCUSED, false, true}, Case{true, L::LVIS_SELECTED, true, false},
                 Case{true, L::LVIS_DROPHILITED, true, false}, Case{true, L::LVIS_SELECTED | L::LVIS_FOCUSED, false, true},
                 Case{false, L::LVIS_SELECTED, true, true}, Case{false, L::LVIS_SELECTED, false, false},
                 Case{false, L::LVIS_FOCUSED, false, true}, Case{false, L::LVIS_DROPHILITED, false, true},
                 Case{false, 0, true, false}}) {
    EXPECT_EQ(L::Highlighted(c.focus, c.state, c.showSelAlways), c.expect) << c.focus << " " << c.state;
  }
}

TEST(SkinList, FocusedListHighlightsOnlyTheFocusRow) {
  QWidget top;
  CSkinListCtrl list(&top);
  list.InsertColumn(0, "A", 60);
  list.InsertColumn(1, "B", 60);
  list.InsertColumn(2, "C", 60);
  list.InsertColumn(3, "D", 60);
  list.SetStyle(3, 0x783C3C, 1, 9, "Arial Bold");
  for (int r = 0; r < 4; ++r) {
    list.InsertItem(r, QStringLiteral("r%1").arg(r));
    for (int c = 1; c < 4; ++c) list.SetItemText(r, c, QStringLiteral("%1%2").arg(r).arg(c));
  }
  list.resize(260, 120);
  top.resize(300, 200);
  top.show();
  list.setFocus();
  QApplication::processEvents();
  for (int r : {0, 1, 2}) list.SetItemState(r, CSkinListCtrl::LVIS_SELECTED, CSkinListCtrl::LVIS_SELECTED);
  list.SetItemState(1, CSkinListCtrl::LVIS_FOCUSED, CSkinListCtrl::LVIS_FOCUSED);
  EXPECT_EQ(list.GetSelectedCount(), 3);
  ASSERT_TRUE(list.hasFocus());
  EXPECT_FALSE(list.IsRowHighlighted(0));
  EXPECT_TRUE(list.IsRowHighlighted(1));
  EXPECT_FALSE(list.IsRowHighlighted(2));
  // Drawn accordingly: the row rectangle of row 1 has the highlight colour.
  QImage img = list.viewport()->grab().toImage();
  QRect r1 = list.visualItemRect(list.topLevelItem(1)), r0 = list.visualItemRect(list.topLevelItem(0));
  EXPECT_EQ(QColor(img.pixel(250, r1.center().y())), ColorRef(GetSysColor(COLOR_ACTIVECAPTION)));
  EXPECT_EQ(QColor(img.pixel(250, r0.center().y())), ColorRef(GetSysColor(COLOR_WINDOW)));
  // The fourth column is not drawn when the style says three.
  bool inkInFourth = false;
  int x3 = list.columnViewportPosition(3);
  for (int x = x3 + 1; x < x3 + 59 && x < img.width(); ++x)
    if (QColor(img.pixel(x, r0.center().y())) != ColorRef(GetSysColor(COLOR_WINDOW))) inkInFourth = true;
  EXPECT_FALSE(inkInFourth);
  EXPECT_EQ(list.GetItemText(2, 3), QStringLiteral("23"));
  EXPECT_EQ(list.GetNextSelected(), 0);
  EXPECT_EQ(list.GetNextSelected(0), 1);
  EXPECT_EQ(list.GetFocusRow(), 1);
}

// The scroll bars of a skinned list, of the control and of an item view
// given the same bars, across and down: the thumb is darker than the
// groove it runs in, wherever it stands.
TEST(SkinList, ScrollBarThumbsAreDarkerThanTheirGrooves) {
  const auto lightness = [](QRgb c) { return qGray(c); };
  QWidget top;
  top.resize(420, 320);
  CSkinListCtrl skinned(&top);
  skinned.InsertColumn(0, "A", 500);  // wider than the list, as the layout list is
  for (int r = 0; r < 60; ++r) skinned.AppendItem(QStringLiteral("row %1").arg(r));
  skinned.setGeometry(0, 0, 200, 150);
  QTreeWidget plain(&top);
  plain.setColumnCount(1);
  plain.setColumnWidth(0, 500);
  for (int r = 0; r < 60; ++r) new QTreeWidgetItem(&plain, QStringList{QStringLiteral("row %1").arg(r)});
  plain.setGeometry(210, 0, 200, 150);
  SkinListScrollBars(&plain);
  top.show();
  QApplication::processEvents();
  for (QAbstractScrollArea* list : std::initializer_list<QAbstractScrollArea*>{&skinned, &plain}) {
    for (QScrollBar* bar : {list->horizontalScrollBar(), list->verticalScrollBar()}) {
      for (const double at : {0.0, 0.5, 1.0}) {
        SCOPED_TRACE(testing::Message() << (list == &skinned ? "control " : "view ")
                                        << (bar->orientation() == Qt::Horizontal ? "across " : "down ") << at);
        ASSERT_TRUE(bar->isVisible());
        bar->setValue(int(bar->maximum() * at));
        QStyleOptionSlider opt;
        opt.initFrom(bar);
        opt.orientation = bar->orientation();
        opt.minimum = bar->minimum();
        opt.maximum = bar->maximum();
        opt.sliderPosition = opt.sliderValue = bar->value();
        opt.pageStep = bar->pageStep();
        opt.singleStep = bar->singleStep();
        opt.upsideDown = false;
        const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
        const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarGroove, bar);
        ASSERT_TRUE(thumb.isValid());
        const QImage img = bar->grab().toImage();
        // The groove beside the thumb, in the middle of its thickness.
        const QPoint free = bar->orientation() == Qt::Horizontal
                                ? QPoint(at < 0.5 ? groove.right() - 3 : groove.left() + 3, groove.center().y())
                                : QPoint(groove.center().x(), at < 0.5 ? groove.bottom() - 3 : groove.top() + 3);
        ASSERT_FALSE(thumb.contains(free));
        EXPECT_LT(lightness(img.pixel(thumb.center())) + 40, lightness(img.pixel(free)));
      }
    }
  }
}

TEST(SkinList, ColumnsAndRowsEditLikeAReportList) {
  CSkinListCtrl list;
  EXPECT_EQ(list.InsertColumn(0, "Host", 100), 0);
  EXPECT_EQ(list.InsertColumn(1, "Port", 50), 1);
  list.InsertItem(0, "a");
  list.SetItemText(0, 1, "80");
  EXPECT_EQ(list.InsertColumn(1, "User", 70), 1);
  EXPECT_EQ(list.GetColumnCount(), 3);
  EXPECT_EQ(list.GetItemText(0, 2), QStringLiteral("80"));
  EXPECT_EQ(list.GetColumnWidth(2), 50);
  EXPECT_TRUE(list.DeleteColumn(0));
  EXPECT_EQ(list.GetItemText(0, 1), QStringLiteral("80"));
  EXPECT_EQ(list.InsertItem(99, "b"), 1);
  list.SetItemData(1, 42);
  EXPECT_EQ(list.GetItemData(1), 42u);
  EXPECT_TRUE(list.DeleteItem(0));
  EXPECT_EQ(list.GetItemText(0, 0), QStringLiteral("b"));
  EXPECT_FALSE(list.DeleteItem(5));
  EXPECT_FALSE(list.SetItemText(7, 0, "x"));
  list.DeleteAllItems();
  EXPECT_EQ(list.GetItemCount(), 0);
}

// ---- CSkinLabel -----------------------------------------------------------

TEST(SkinLabel, MarkerShowsWhileHoveredAndOnlyNotifyingLabelsTakeTheMouse) {
  QPixmap back(60, 14), marker(9, 14);
  back.fill(qRgb(220, 220, 220));
  marker.fill(qRgb(230, 210, 0));
  CSkinLabel label(nullptr, 796, true);
  label.SetPixmap(0, back);
  label.SetPixmap(1, marker);
  label.SetStyle(0xE6D200, 0x783C3C, 0, 1, true, 9, "Arial Bold");
  label.resize(60, 14);
  QImage img = label.grab().toImage();
  EXPECT_EQ(img.pixel(55, 13), qRgb(220, 220, 220));
  int clicks = 0;
  QObject::connect(&label, &CSkinLabel::clicked, [&] { ++clicks; });
  Hover(&label, {10, 5});
  EXPECT_TRUE(label.m_bHover);
  img = label.grab().toImage();
  EXPECT_EQ(img.pixel(50, 13), qRgb(220, 220, 220));
  EXPECT_EQ(img.pixel(51, 13), qRgb(230, 210, 0));  // the last 9 pixels
  EXPECT_EQ(img.pixel(59, 13), qRgb(230, 210, 0));
  Press(&label, {33, 7});
  EXPECT_EQ(label.m_ptClick, QPoint(33, 7));
  EXPECT_EQ(clicks, 1);
  Leave(&label);
  img = label.grab().toImage();
  EXPECT_EQ(img.pixel(55, 13), qRgb(220, 220, 220));

  CSkinLabel plain;
  EXPECT_TRUE(plain.testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_FALSE(label.testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_FALSE(plain.SetBitmap(0, 59999));
}

// ---- CSkinCheckBox --------------------------------------------------------

namespace {
struct CheckFixture {
  CheckFixture() : box(&parent, 490, CSkinCheckBox::kCheck) {
    box.SetBitmaps(1693, 1692, 1693, 1693, 1693, 1694, 0, 0, 0);
    box.move(10, 10);
    parent.resize(100, 100);
    QObject::connect(&box, &QAbstractButton::clicked, [this] { checks.push_back(box.GetCheck()); });
  }
  QWidget parent;
  CSkinCheckBox box;
  std::vector<int> checks;  // the state each click reported
};
}  // namespace

TEST(SkinCheckBox, ClickTogglesAndReportsAfterTheChange) {
  ASSERT_TRUE(LoadResourcePack());
  CheckFixture f;
  EXPECT_EQ(f.box.size(), QSize(15, 15));  // sized to the mask
  Press(&f.box, {7, 7});
  Release(&f.box, {7, 7});
  Press(&f.box, {7, 7});
  Release(&f.box, {7, 7});
  EXPECT_EQ(f.checks, (std::vector<int>{1, 0}));
}

TEST(SkinCheckBox, ReleasingOffTheBoxChangesNothingUnlessItCameBack) {
  CheckFixture f;
  Press(&f.box, {7, 7});
  Drag(&f.box, {40, 40});
  Release(&f.box, {40, 40});
  EXPECT_EQ(f.box.GetCheck(), 0);
  EXPECT_TRUE(f.checks.empty());
  Press(&f.box, {7, 7});
  Drag(&f.box, {40, 40});
  Drag(&f.box, {6, 6});
  Release(&f.box, {6, 6});
  EXPECT_EQ(f.checks, (std::vector<int>{1}));
}

TEST(SkinCheckBox, DoubleClickTogglesTwice) {
  CheckFixture f;
  Press(&f.box, {7, 7});
  Release(&f.box, {7, 7});
  Mouse(&f.box, QEvent::MouseButtonDblClick, {7, 7});
  Release(&f.box, {7, 7});
  EXPECT_EQ(f.checks, (std::vector<int>{1, 0}));
}

TEST(SkinCheckBox, SpaceTogglesOnEveryKeyDownAndClicksOnKeyUp) {
  CheckFixture f;
  f.parent.show();
  f.box.setFocus();
  KeyDown(&f.box, Qt::Key_Space, false, " ");
  EXPECT_EQ(f.box.GetCheck(), 1);
  KeyDown(&f.box, Qt::Key_Space, true, " ");  // auto-repeat
  EXPECT_EQ(f.box.GetCheck(), 0);
  KeyUp(&f.box, Qt::Key_Space, " ");
  EXPECT_EQ(f.checks, (std::vector<int>{0}));
}

// A box that takes a click draws the pack's picture for its state; one that
// does not (a firmware row during a run, a right the record does not hold)
// keeps its tick but is greyed, so that it does not look like one that takes
// a click.
TEST(SkinCheckBox, EnabledBoxesDrawThePackAndHeldOnesKeepTheirTickGreyed) {
  ASSERT_TRUE(LoadResourcePack());
  const QImage mask = ResImage(1694);
  auto shown = [](bool enabled, bool checked) {
    CheckFixture f;
    f.box.SetCheck(checked ? 1 : 0);
    f.box.setEnabled(enabled);
    return f.box.grab().toImage().convertToFormat(QImage::Format_RGB32);
  };
  // Pixels inside the mask that differ between two pictures.
  auto differ = [&](const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < mask.height(); ++y)
      for (int x = 0; x < mask.width(); ++x)
        if ((mask.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF && a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
  };
  const QImage unticked = ResImage(1693).convertToFormat(QImage::Format_RGB32);
  const QImage ticked = ResImage(1692).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(unticked.size(), shown(true, false).size());
  EXPECT_EQ(0, differ(shown(true, false), unticked));
  EXPECT_EQ(0, differ(shown(true, true), ticked));
  EXPECT_GT(differ(shown(false, true), shown(false, false)), 10) << "a held box shows its tick";
  EXPECT_GT(differ(shown(false, false), unticked), 100) << "a held box is greyed";
  EXPECT_GT(differ(shown(false, true), ticked), 100) << "a held ticked box is greyed";
}

TEST(SkinCheckBox, RadioGroupUnchecksTheOthersAndPushButtonsStayUnchecked) {
  QWidget parent;
  CSkinCheckBox a(&parent, 1, CSkinCheckBox::kRadio, 1), b(&parent, 2, CSkinCheckBox::kRadio, 1),
      c(&parent, 3, CSkinCheckBox::kRadio, 1), other(&parent, 4, CSkinCheckBox::kRadio, 2),
      push(&parent, 5, CSkinCheckBox::kPush, 1);
  for (CSkinCheckBox* x : {&a, &b, &c, &other, &push}) x->resize(15, 15);
  b.SetCheck(1);
  other.SetCheck(1);
  QApplication::processEvents();
  Press(&a, {5, 5});
  Release(&a, {5, 5});
  EXPECT_EQ(b.GetCheck(), 1);  // posted: the others change afterwards
  QApplication::processEvents();
  EXPECT_EQ(a.GetCheck(), 1);
  EXPECT_EQ(b.GetCheck(), 0);
  EXPECT_EQ(c.GetCheck(), 0);
  EXPECT_EQ(other.GetCheck(), 1);  // another group
  push.SetCheck(1);
  EXPECT_EQ(push.GetCheck(), 0);
  Press(&a, {5, 5});
  Release(&a, {5, 5});
  EXPECT_EQ(a.GetCheck(), 1);  // a radio button stays checked when clicked again
}

TEST(SkinCheckBox, MaskGivesTheShapeAndPicturesShowInsideIt) {
  QImage mask(6, 4, QImage::Format_RGB32);
  mask.fill(Qt::white);
  for (int x = 1; x < 5; ++x) mask.setPixel(x, 1, qRgb(0, 0, 0));
  mask.setPixel(2, 2, qRgb(0, 0, 0));
  QRegion rgn = CSkinCheckBox::MaskRegion(mask);
  EXPECT_TRUE(rgn.contains(QPoint(1, 1)));
  EXPECT_TRUE(rgn.contains(QPoint(4, 1)));
  EXPECT_TRUE(rgn.contains(QPoint(2, 2)));
  EXPECT_FALSE(rgn.contains(QPoint(0, 1)));
  EXPECT_FALSE(rgn.contains(QPoint(3, 2)));
  EXPECT_FALSE(rgn.contains(QPoint(1, 0)));
  // A mask that is all white yields no shape: the control stays rectangular.
  QImage white(5, 5, QImage::Format_RGB32);
  white.fill(Qt::white);
  CSkinCheckBox box;
  box.resize(20, 20);
  box.SetImages(QImage(), QImage(), QImage(), QImage(), QImage(), white, 0, 0, 0);
  EXPECT_TRUE(box.mask().isEmpty());
}

// ---- The pack's button strips as the windows use them ----------------------

// The tabs and the event kind buttons show their selected caption in green:
// it reads on the selected face of every strip they use.
TEST(SkinStrips, TheSelectedTabsGreenCaptionReads) {
  ASSERT_TRUE(LoadResourcePack());
  const QColor caption = ColorRef(0x0DB861);  // the tabs' and kind buttons' selected text
  for (uint32_t id : {2250u, 2251u, 2252u, 2253u, 2254u, 2255u, 2256u, 2257u}) {
    SCOPED_TRACE(id);
    const QImage strip = ResImage(id);
    ASSERT_FALSE(strip.isNull());
    const int cell = strip.width() / 4;
    // Where a centred caption lies on the selected cell (cell 1).
    const QColor face = strip.pixelColor(cell + cell / 2, strip.height() / 2);
    EXPECT_GE(Contrast(caption, face), 4.5) << face.name().toStdString();
  }
}

// Panels put their bottom buttons at y 396, 22 high, on panels 417 high:
// the panel shows 21 of their rows, and the button's lower border must be
// among them.
TEST(SkinStrips, ButtonsOnAPanelsBottomEdgeKeepTheirLowerBorder) {
  ASSERT_TRUE(LoadResourcePack());
  for (uint32_t id : {2258u, 2259u, 2260u}) {
    SCOPED_TRACE(id);
    QWidget panel;
    panel.resize(403, 417);
    panel.setAutoFillBackground(true);
    CSkinTextButton b(&panel, 480);
    b.LoadBitmaps(id);
    const int width = id == 2259 ? 160 : 97;
    b.setGeometry(100, 396, width, 22);
    const QImage shown = panel.grab().toImage();
    // Down the button's middle column: the face, then its border on the
    // panel's last row.
    const QColor face = shown.pixelColor(100 + width / 2, 410);
    const QColor last = shown.pixelColor(100 + width / 2, 416);
    EXPECT_GT(qGray(last.rgb()), qGray(face.rgb()) + 12)
        << "the last row shows " << last.name().toStdString() << " over the face " << face.name().toStdString();
  }
}

// The firmware dialog's Start, Stop and Close are 86 pixels wide: each look
// of theirs is one face, as even at its left as at its right.
TEST(SkinStrips, TheFirmwareButtonsShowOneFacePerLook) {
  ASSERT_TRUE(LoadResourcePack());
  QWidget dialog;
  dialog.resize(398, 222);
  CSkinTextButton b(&dialog, 911);
  b.LoadBitmaps(2012);
  b.setGeometry(220, 187, 86, 27);
  for (int look = 0; look < 4; ++look) {
    SCOPED_TRACE(look);
    b.SetState(look);
    const QImage shown = b.grab().toImage();
    EXPECT_EQ(shown.pixelColor(6, 20), shown.pixelColor(79, 20)) << "left and right of the face";
    EXPECT_EQ(shown.pixelColor(6, 20), shown.pixelColor(43, 20)) << "left and middle of the face";
  }
}

