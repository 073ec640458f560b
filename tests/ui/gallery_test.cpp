// A skinned test dialog with the controls in their states, rendered
// offscreen. Set VIDARC_SCREENSHOT_DIR to keep the picture for a look.
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>

#include "ui/respack.h"
#include "ui/skinbutton.h"
#include "ui/skincheck.h"
#include "ui/skindialog.h"
#include "ui/skinedit.h"
#include "ui/skinlabel.h"
#include "ui/skinlist.h"
#include "ui/skinslider.h"
#include "ui/textprompt.h"
#include "uitest.h"

using namespace vidarc;
using namespace vidarc::test;

namespace {

// Does nothing unless VIDARC_SCREENSHOT_DIR is set and non-empty, so ordinary runs leave no files;
// otherwise it creates the directory and saves a grab of the widget under name, and QPixmap::save
// picks the format from the suffix.
void Save(QWidget& w, const char* name) {
  QByteArray dir = qgetenv("VIDARC_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  QDir().mkpath(QString::fromLocal8Bit(dir));
  w.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name)));
}

// Everything is built in the constructor on a 640x470 background; chan and list stay public so the
// test can locate the state buttons and the list.
class Gallery : public CSkinDialog {
 public:
  Gallery() {
    SetBackgroundId(2015);
    resize(640, 470);
    // The magenta corner a colour key cuts away.
    QPixmap back = ResBitmap(2015).scaled(640, 470);
    {
      // The painter lives in its own block so it is done with back before the pixmap goes to
      // SetBackground; the 6x6 magenta square at the origin is the hole the test looks for at (2,
      // 2).
      QPainter p(&back);
      p.fillRect(0, 0, 6, 6, QColor(255, 0, 255));
    }
    SetBackground(back, QRect(), false);

    // Picture buttons: channel 5 in all eight states, toolbar and split.
    for (int k = 0; k < 8; ++k) {
      // All eight buttons load strip 1524 and each gets state k; the test expects button k to show
      // cell k, 35 pixels wide, so k = 3 sits at x = 136 and should match strip columns 105 to
      // 139.
      auto* b = new CSkinButton(this, 300 + k);
      b->LoadBitmaps(1524);
      b->setGeometry(16 + 40 * k, 34, 35, 36);
      b->SetState(k);
      chan.push_back(b);
    }
    int x = 16;
    // Buttons are 53 wide and x steps by 55, leaving 2-pixel gaps; 1620 is put in state 2, 1564 in
    // state 4, and the rest in 0.
    for (uint32_t id : {1624u, 1620u, 1621u, 1564u, 1565u, 1566u, 1569u}) {
      auto* b = new CSkinButton(this);
      b->LoadBitmaps(id);
      b->setGeometry(x, 80, 53, 48);
      b->SetState(id == 1620 ? 2 : id == 1564 ? 4 : 0);
      x += 55;
    }
    x = 16;
    // The loop runs over ids 1510 to 1518 inclusive, which is nine buttons; at 38 pixels apart the
    // last one starts at x = 320.
    for (uint32_t id = 1510; id <= 1518; ++id) {
      auto* b = new CSkinButton(this);
      b->LoadBitmaps(id);
      b->setGeometry(x, 138, 35, 36);
      b->SetState(id == 1511 ? 1 : 0);
      x += 38;
    }
    x = 16;
    for (uint32_t id = 1549; id <= 1555; ++id) {
      auto* b = new CSkinButton(this);
      b->LoadBitmaps(id);
      // The two end pieces are 75 wide and the middle five 62, with x stepping by w + 2; the row
      // ends at x = 488, clear of the three 28-pixel buttons from x = 540.
      const int w = (id == 1549 || id == 1555) ? 75 : 62;
      b->setGeometry(x, 184, w, 21);
      b->SetState(id == 1553 ? 4 : id == 1552 ? 3 : 0);
      x += w + 2;
    }
    for (int k = 0; k < 3; ++k) {
      auto* b = new CSkinButton(this);
      b->LoadBitmaps(1570 + k);
      b->setGeometry(540 + 30 * k, 180, 28, 28);
    }

    // Text buttons: normal, selected, hover, disabled.
    const char* caps[] = {"OK", "Cancel", "Modify", "Default"};
    // Each caption button is put in state k, giving one button per state in the order the comment
    // above lists.
    for (int k = 0; k < 4; ++k) {
      auto* t = new CSkinTextButton(this);
      t->LoadBitmaps(2009);
      t->setGeometry(16 + 104 * k, 216, 100, 27);
      t->SetFont(9, 0, 700, "Arial Bold");
      t->SetTextColours(0xFFFFFF, 0xFFFFFF, 0xFFFF00, 0xA6A6A6);
      t->SetText(0, caps[k], true);
      t->SetState(k);
    }

    // Labels on a light page, one hovered with its marker.
    auto* page = new QWidget(this);
    page->setGeometry(16, 254, 300, 100);
    // A plain child QWidget paints its palette's Window colour only with autoFillBackground on;
    // without it the labels would sit on the dialog's picture.
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, QColor(0xDC, 0xE1, 0xE9));
    page->setPalette(pal);
    for (int k = 0; k < 3; ++k) {
      auto* l = new CSkinLabel(page, 790 + k, true);
      l->SetBitmap(0, 1700);
      l->SetBitmap(1, 1701);
      l->SetStyle(0xE6D200, 0x783C3C, 0, 1, true, 9, "Arial Bold");
      l->setGeometry(10, 8 + 20 * k, 130, 14);
      l->SetText(k == 0 ? "2026 - 12 - 14" : k == 1 ? "00 : 00 : 00" : "Camera 01");
      // Only the middle label is hovered, so the other two show the unhovered look beside it.
      if (k == 1) Hover(l, {5, 5});
    }
    auto* cap = new CSkinLabel(page, 800);
    cap->SetStyle(0x785A5A, 0x785A5A, 0, 0, true, 9, "Arial Bold");
    cap->setGeometry(150, 8, 140, 14);
    cap->SetText("Channel name");
    for (int k = 0; k < 3; ++k) {
      auto* c = new CSkinCheckBox(page, 490 + k);
      c->SetBitmaps(1693, 1692, 1693, 1693, 1693, 1694, 0, 0, 0);
      c->move(150 + 22 * k, 32);
      // Only the middle box of the three is checked.
      c->SetCheck(k == 1);
    }
    auto* name = new CNameEdit(page, 530);
    name->setGeometry(150, 56, 140, 17);
    name->SetTextColor(0x783C3C);
    name->setText("Front door");
    auto* digits = new CDigitEdit(page, 531);
    digits->setGeometry(150, 78, 60, 17);
    digits->SetTextColor(0x783C3C);
    digits->setText("8000");

    // Sliders and progress bars.
    auto* pos = new CSkinSlider(this, 420);
    pos->SetChannelBitmaps(1581, 1580, false, 0, 0, 0);
    pos->SetThumbBitmaps(1582, 1583, true, 0xFF000000u, 0, 0);
    pos->SetRange(0, 100);
    pos->SetPos(35);
    pos->move(330, 260);
    auto* vol = new CSkinSlider(this, 421);
    vol->SetChannelBitmaps(1576, 1575, false, 0, 0, 0);
    vol->SetRange(0, 65535);
    // 40000 of 65535 puts the thumb at about 61 percent of the track.
    vol->SetPos(40000);
    vol->move(330, 280);
    for (int k = 0; k < 3; ++k) {
      auto* p = new CSkinProgress(this);
      p->LoadBackBitmap(1660);
      p->LoadFillBitmap(1661);
      p->SetTextStyle(true, 0x783C3C);
      p->setGeometry(330, 304 + 20 * k, 290, 14);
      p->SetRange(0, 100);
      // Positions 0, 46 and 100 give an empty, a partly filled and a full bar, stacked 20 pixels
      // apart from y = 304.
      p->SetPos(k == 0 ? 0 : k == 1 ? 46 : 100);
    }

    // A list with a focused row and a prompt panel.
    list = new CSkinListCtrl(this);
    list->InsertColumn(0, "Time", 130);
    list->InsertColumn(1, "Event", 150);
    list->InsertColumn(2, "Channel", 60);
    list->SetStyle(3, 0x783C3C, 1, 9, "Arial Bold");
    list->SetGridLines(true);
    list->SetShowSelAlways(true);
    const char* rows[][3] = {{"2026-12-14 08:00:01", "Motion", "01"}, {"2026-12-14 08:03:12", "Video loss", "04"},
                             {"2026-12-14 08:09:40", "Alarm input", "02"}, {"2026-12-14 08:15:05", "Recording on", "--"}};
    // Column 0 must come first in each row, because InsertItem creates the row that SetItemText
    // then fills.
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 3; ++c) {
        if (c == 0) list->InsertItem(r, rows[r][0]); else list->SetItemText(r, c, rows[r][c]);
      }
    // Row 1 is focused and selected and row 2 only selected, so both looks appear together.
    list->SetItemState(1, CSkinListCtrl::LVIS_FOCUSED | CSkinListCtrl::LVIS_SELECTED, 0xF);
    list->SetItemState(2, CSkinListCtrl::LVIS_SELECTED, 0xF);
    list->setGeometry(16, 364, 400, 92);
    list->SetHeaderVisible(true);
    ApplyOpacity(255);
  }
  std::vector<CSkinButton*> chan;
  CSkinListCtrl* list = nullptr;
};

}  // namespace

TEST(SkinGallery, RendersWithHolesAndCellsInPlace) {
  ASSERT_TRUE(LoadResourcePack());
  Gallery g;
  g.show();
  // Events are processed after show so the dialog is painted before UpdateColourKey builds the
  // mask from it.
  QApplication::processEvents();
  g.UpdateColourKey();
  EXPECT_FALSE(g.mask().contains(QPoint(2, 2)));  // magenta corner: a hole
  EXPECT_TRUE(g.mask().contains(QPoint(20, 20)));
  // Each state button shows its own cell of the strip: compare with the strip.
  QImage strip = ResImage(1524);
  QImage shot = g.grab().toImage();
  for (int k = 0; k < 8; ++k) {
    QPoint at = g.chan[size_t(k)]->geometry().topLeft();
    // Each probe is offset from the button's top-left corner and from cell k of the strip; for k =
    // 2 and probe (17, 18), the shot pixel (113, 52) must equal strip pixel (87, 18).
    for (QPoint probe : {QPoint(3, 3), QPoint(17, 18), QPoint(30, 30)})
      EXPECT_EQ(shot.pixel(at + probe), strip.pixel(35 * k + probe.x(), probe.y())) << k;
  }
  Save(g, "gallery.png");

  // Passing true keeps Cancel visible, which puts OK at x = 142; with false, Cancel is hidden and
  // OK moves to x = 244.
  CTextPromptDlg prompt(nullptr, 255, ResText(5541).isEmpty() ? "File Name" : "File Name", true);
  prompt.show();
  prompt.m_edit.setText("clip_0815");
  Save(prompt, "prompt.png");
  CTextPromptDlg promptOk(nullptr, 255, "File Name", false);
  EXPECT_TRUE(promptOk.m_btnCancel.isHidden());
  EXPECT_EQ(promptOk.m_btnOK.geometry(), QRect(244, 52, 100, 27));
  EXPECT_EQ(prompt.m_btnOK.geometry(), QRect(142, 52, 100, 27));
  EXPECT_EQ(prompt.size(), QSize(356, 86));
}

TEST(TextPrompt, OkTakesAValidNameEscapeCancels) {
  ASSERT_TRUE(LoadResourcePack());
  {
    // The ".." name is refused: the dialog stays open and m_strValue stays empty; "clip 1" is
    // accepted, hides the dialog and is copied into m_strValue.
    CTextPromptDlg dlg(nullptr, 200, "File Name", true);
    dlg.show();
    dlg.m_edit.setText("..");
    dlg.OnOK();
    EXPECT_TRUE(dlg.isVisible());  // refused: stays open
    EXPECT_TRUE(dlg.m_strValue.isEmpty());
    dlg.m_edit.setText("clip 1");
    dlg.OnOK();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_strValue, QStringLiteral("clip 1"));
  }
  {
    CTextPromptDlg dlg(nullptr, 200, "File Name", false);  // Cancel hidden
    dlg.show();
    dlg.m_edit.setText("abc");
    // Escape rejects the dialog without storing the text typed into the edit.
    KeyDown(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(dlg.m_strValue.isEmpty());
  }
}
