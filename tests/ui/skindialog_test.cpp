/*
 * Tests the skinned dialog: which keys count as dialog keys, what may end a dialog, the mask cut
 * from magenta, the opacity byte, delivery of numbered messages, dragging by the body, cell
 * drawing from a strip, and font and colour conversion. TestDialog gives every test a known 80x40
 * background and counts what passes through OnMessage.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "ui/respack.h"
#include "ui/skin.h"
#include "ui/skindialog.h"

using namespace vidarc;

namespace {

// A dialog whose background has a magenta hole at its top-left corner and a
// four-cell strip drawn cell by cell.
class TestDialog : public CSkinDialog {
 public:
  TestDialog() {
    QPixmap back(80, 40);
    back.fill(QColor(30, 30, 40));
    {
      QPainter p(&back);
      // This 10x10 magenta square covers pixels 0 to 9, so the mask test expects (3,3) and (9,9)
      // outside the mask and (10,3) inside it.
      p.fillRect(0, 0, 10, 10, QColor(255, 0, 255));
    }
    SetBackground(back);
    resize(80, 40);
  }
  int messages = 0;
  UINT lastMsg = 0;

 protected:
  // Each message is counted and kept as the last one, then handed to the base class so its own
  // handling still runs.
  LRESULT OnMessage(UINT msg, WPARAM w, LPARAM l) override {
    ++messages;
    lastMsg = msg;
    return CSkinDialog::OnMessage(msg, w, l);
  }
};

QKeyEvent Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  return QKeyEvent(QEvent::KeyPress, key, mods);
}

}  // namespace

TEST(DialogKeys, ReturnAndEscapeAreNoDialogKeysAndAltF4IsSwallowed) {
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    DialogKey expect;
  };
  // Return, keypad Enter and Escape come out as no dialog key at all. F4 is swallowed only with
  // Alt, and a plain key such as A or Tab is passed on.
  for (Case c : {Case{Qt::Key_Return, Qt::NoModifier, DialogKey::kNotDialogKey},
                 Case{Qt::Key_Enter, Qt::KeypadModifier, DialogKey::kNotDialogKey},
                 Case{Qt::Key_Escape, Qt::NoModifier, DialogKey::kNotDialogKey},
                 Case{Qt::Key_F4, Qt::AltModifier, DialogKey::kSwallow},
                 Case{Qt::Key_F4, Qt::NoModifier, DialogKey::kPassOn},
                 Case{Qt::Key_A, Qt::NoModifier, DialogKey::kPassOn},
                 Case{Qt::Key_Tab, Qt::NoModifier, DialogKey::kPassOn}}) {
    QKeyEvent e = Key(c.key, c.mods);
    EXPECT_EQ(PreTranslateDialogKeys(&e), c.expect) << c.key;
  }
}

TEST(SkinDialog, ReturnAndEscapeDoNotEndItButTheProgramCanClose) {
  TestDialog dlg;
  dlg.show();
  bool finished = false;
  // The flag is set only if QDialog emits finished. The three keys below must leave it false.
  QObject::connect(&dlg, &QDialog::finished, [&] { finished = true; });
  for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    QKeyEvent e = Key(key);
    QApplication::sendEvent(&dlg, &e);
  }
  EXPECT_FALSE(finished);
  QCloseEvent programClose;  // not spontaneous: the program's own close
  QApplication::sendEvent(&dlg, &programClose);
  EXPECT_TRUE(finished);
}

TEST(SkinDialog, EscapeDoesNotEndAVisibleDialog) {
  TestDialog dlg;
  dlg.show();
  QKeyEvent esc = Key(Qt::Key_Escape);
  QApplication::sendEvent(&dlg, &esc);
  EXPECT_TRUE(dlg.isVisible());
  // A result of 0 means the dialog was neither accepted nor rejected by Escape.
  EXPECT_EQ(dlg.result(), 0);
  // Without the dialog key rules Escape rejects as usual.
  dlg.SetDialogKeys(false);
  // With the dialog key rules off, the same Escape event hides the dialog.
  QApplication::sendEvent(&dlg, &esc);
  EXPECT_FALSE(dlg.isVisible());
}

TEST(SkinDialog, MagentaBecomesAHoleAtFullOpacity) {
  TestDialog dlg;
  // ApplyOpacity(255) must report success before the mask is read after show().
  ASSERT_TRUE(dlg.ApplyOpacity(255));
  dlg.show();
  QRegion mask = dlg.mask();
  ASSERT_FALSE(mask.isEmpty());
  EXPECT_FALSE(mask.contains(QPoint(3, 3)));
  EXPECT_FALSE(mask.contains(QPoint(9, 9)));
  EXPECT_TRUE(mask.contains(QPoint(10, 3)));
  EXPECT_TRUE(mask.contains(QPoint(40, 20)));
  EXPECT_DOUBLE_EQ(dlg.windowOpacity(), 1.0);
  // A null window cannot take an opacity, so the call returns false.
  EXPECT_EQ(SetWindowOpacity(nullptr, 128), false);
}

TEST(SkinDialog, AlphaComesFromTheOpacityByte) {
  TestDialog dlg;
  dlg.ApplyOpacity(128);
  // 128 / 255 is about 0.502. The tolerance of 0.01 allows for the platform rounding the stored
  // opacity.
  EXPECT_NEAR(dlg.windowOpacity(), 128 / 255.0, 0.01);
  EXPECT_EQ(dlg.Opacity(), 128);
}

TEST(SkinDialog, ReceivesNumberedMessagesAndClosesOnWmClose) {
  TestDialog dlg;
  dlg.show();
  HWND h = dlg.GetSafeHwnd();
  ASSERT_NE(h, kNoWindow);
  // The posted message reaches OnMessage only once processEvents runs the queue.
  EXPECT_TRUE(PostMessage(h, WM_USER + 7, 1, 2));
  QApplication::processEvents();
  EXPECT_EQ(dlg.lastMsg, WM_USER + 7);
  PostMessage(h, WM_CLOSE);
  QApplication::processEvents();
  EXPECT_FALSE(dlg.isVisible());
}

TEST(SkinDialog, BodyDragMovesTheDialog) {
  TestDialog dlg;
  dlg.move(100, 100);
  dlg.show();
  QPoint start = dlg.pos();
  // The press lands on plain body at the dialog's centre, outside the magenta hole.
  QPointF local(40, 20), global = dlg.mapToGlobal(QPoint(40, 20));
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&dlg, &press);
  QMouseEvent move(QEvent::MouseMove, local + QPointF(15, 7), global + QPointF(15, 7), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&dlg, &move);
  QMouseEvent release(QEvent::MouseButtonRelease, local + QPointF(15, 7), global + QPointF(15, 7), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&dlg, &release);
  // The pointer moved by (15,7) between press and release, and the dialog must move by the same
  // offset.
  EXPECT_EQ(dlg.pos(), start + QPoint(15, 7));
}

TEST(DrawSkinBitmap, CopiesOneCellOrStretchesTheWholePicture) {
  // A strip of four 80-pixel cells, each a different grey.
  QPixmap strip(320, 10);
  {
    QPainter p(&strip);
    for (int k = 0; k < 4; ++k) p.fillRect(k * 80, 0, 80, 10, QColor(k * 60, k * 60, k * 60));
  }
  QImage target(100, 20, QImage::Format_RGB32);
  target.fill(Qt::red);
  {
    QPainter p(&target);
    // Cell 2 of the 80-pixel cells is grey 120 (2 x 60). It is copied unscaled into x 10 to 89, y
    // 5 to 14, so columns 9 and 90 stay red.
    DrawSkinBitmap(&p, strip, QRect(10, 5, 80, 10), false, 2);
  }
  EXPECT_EQ(target.pixel(10, 5), qRgb(120, 120, 120));  // source x 160..239
  EXPECT_EQ(target.pixel(89, 14), qRgb(120, 120, 120));
  EXPECT_EQ(target.pixel(9, 5), qRgb(255, 0, 0));
  EXPECT_EQ(target.pixel(90, 5), qRgb(255, 0, 0));
  {
    QPainter p(&target);
    // The 320-pixel strip shrinks into 40 pixels, one eighth. Column 2 samples cell 0, which is
    // black, and column 38 samples near source x 304 in cell 3, which is grey 180.
    DrawSkinBitmap(&p, strip, QRect(0, 0, 40, 20), true, 3);  // stretched: cell ignored
  }
  EXPECT_EQ(target.pixel(2, 10), qRgb(0, 0, 0));
  EXPECT_EQ(target.pixel(38, 10), qRgb(180, 180, 180));
  QPainter p(&target);
  DrawSkinBitmap(&p, QPixmap(), QRect(0, 0, 10, 10), false, 0);  // null picture: nothing
}

TEST(SkinFonts, ArialAndTahomaMapToMetricFacesAtTheirPixelHeights) {
  QFont a = MakeSkinFont(9, 700, QStringLiteral("Arial Bold"));
  EXPECT_EQ(a.family(), QStringLiteral("Liberation Sans"));
  EXPECT_EQ(a.pixelSize(), 12);  // 9 x 1.33 + 0.5 = 12.47
  EXPECT_EQ(a.weight(), QFont::Bold);
  QFont t = MakeSkinFont(16, 400, QStringLiteral("Tahoma"));
  EXPECT_EQ(t.family(), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(t.pixelSize(), 21);  // 16 x 1.33 + 0.5 = 21.78
  EXPECT_EQ(t.weight(), QFont::Normal);
  // 10 x 1.33 + 0.5 = 13.8, which is cut to 13.
  EXPECT_EQ(PointsToPixels(10), 13);
  // The colour reference keeps red in its lowest byte: 0x783C3C gives red 0x3C, green 0x3C and
  // blue 0x78.
  EXPECT_EQ(ColorRef(0x783C3C), QColor(0x3C, 0x3C, 0x78));
  EXPECT_EQ(ToColorRef(QColor(0x3C, 0x3C, 0x78)), 0x783C3Cu);
}
