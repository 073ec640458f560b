// The Load dialog's preview and size text, and the viewer window, on a saved
// snapshot and on files that do not load.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileSystemModel>
#include <QLabel>
#include <QDir>
#include <QHeaderView>
#include <QListView>
#include <QTreeView>
#include <QTemporaryDir>
#include <QTimer>

#include "media/snapshot/pictureload.h"
#include "media/snapshot/pictureview.h"
#include "media/snapshot/snapshotwriter.h"
#include "picturetools.h"
#include "platform/msgids.h"
#include "pump.h"

namespace vidarc {
namespace {

using testutil::Pump;

class PictureView : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    SnapshotPicture p;
    p.form = SnapshotPicture::Form::kRgb;
    p.width = 704, p.height = 576;
    p.rgb = test::KnownPicture(704, 576);
    p.caption = "2009-05-13  08:00:00";
    CSnapshotWriter writer;
    for (int format : {kSnapshotJpeg, kSnapshotBmp, kSnapshotTiff}) {
      const SnapshotOutcome out = writer.ConvertAndSave(p, format, dir.path().toStdString(), "gate_01");
      ASSERT_TRUE(out.saved) << out.reason;
      snapshots.push_back(QString::fromStdString(out.path));
    }
    QFile junk(dir.filePath("junk.jpg"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
  }
  QTemporaryDir dir;
  QStringList snapshots;
};

TEST_F(PictureView, PreviewShowsTheSizeOfTheSelection) {
  CPreviewFileDlg dlg(nullptr, dir.path());
  EXPECT_EQ(dlg.m_pSize->text(), "(0 x 0)");
  for (const QString& path : snapshots) {
    dlg.OnFileNameChange(path);
    EXPECT_EQ(dlg.m_pSize->text(), "(800 x 600)") << path.toStdString();
    EXPECT_EQ(dlg.m_pPreview->m_bitmap.size(), QSize(800, 600));
    dlg.OnFolderChange(dir.path());
    EXPECT_EQ(dlg.m_pSize->text(), "(0 x 0)");
  }
  dlg.OnFileNameChange(dir.filePath("junk.jpg"));
  EXPECT_EQ(dlg.m_pSize->text(), "(0 x 0)");
  EXPECT_TRUE(dlg.m_pPreview->m_bitmap.isNull());
  // The preview area keeps its place under the dialog's own controls.
  EXPECT_EQ(dlg.m_pPreview->size(), QSize(360, 240));
  EXPECT_EQ(dlg.m_pPreview->geometry().topLeft(), QPoint(148, 50));
}

// What a click on a file in the dialog's list does: the list's current item
// changes (the folder's entries arrive in the background first).
void ClickFile(QFileDialog& dlg, const QString& path) {
  auto* view = dlg.findChild<QListView*>(QStringLiteral("listView"));
  ASSERT_NE(view, nullptr);
  auto* model = qobject_cast<QFileSystemModel*>(view->model());
  ASSERT_NE(model, nullptr);
  ASSERT_TRUE(Pump([&] { return model->index(path).isValid(); }));
  view->setCurrentIndex(model->index(path));
}

TEST_F(PictureView, SelectingAFileInTheDialogFeedsThePreview) {
  CPreviewFileDlg dlg(nullptr, dir.path());
  EXPECT_TRUE(dlg.testOption(QFileDialog::DontUseNativeDialog));
  EXPECT_EQ(QDir(dlg.directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
  dlg.show();
  ClickFile(dlg, snapshots[1]);
  EXPECT_TRUE(Pump([&] { return dlg.m_pSize->text() == "(800 x 600)"; }));
  ClickFile(dlg, dir.filePath("junk.jpg"));
  EXPECT_TRUE(Pump([&] { return dlg.m_pSize->text() == "(0 x 0)"; }));
  // The preview draws the picture stretched over its area.
  ClickFile(dlg, snapshots[1]);
  ASSERT_TRUE(Pump([&] { return dlg.m_pSize->text() == "(800 x 600)"; }));
  const QImage shown = dlg.m_pPreview->grab().toImage();
  const QImage picture = LoadPictureFile(snapshots[1].toStdString());
  // Nearest pixels, no smoothing: the middle of the preview is one of the
  // picture's pixels around its middle.
  bool found = false;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) found = found || shown.pixel(180, 120) == picture.pixel(400 + dx, 300 + dy);
  EXPECT_TRUE(found);
}

// The dialog's list shows its columns whole: name, size, type and date are
// each as wide as their longest entry and their caption.
TEST_F(PictureView, TheListShowsItsColumnsWhole) {
  CPreviewFileDlg dlg(nullptr, dir.path());
  dlg.show();
  auto* view = dlg.findChild<QTreeView*>(QStringLiteral("treeView"));
  ASSERT_NE(view, nullptr);
  auto* model = qobject_cast<QFileSystemModel*>(view->model());
  ASSERT_NE(model, nullptr);
  ASSERT_TRUE(Pump([&] { return model->index(snapshots[0]).isValid() && model->index(snapshots[2]).isValid(); }));
  Pump([] { return false; }, 200);  // the sizes and dates come after the names
  if (const QByteArray shots = qgetenv("VIDARC_SCREENSHOT_DIR"); !shots.isEmpty())
    dlg.grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("picture-dialog.png")));
  QHeaderView* header = view->header();
  // How wide an entry needs to be, as the list's delegate draws it.
  QStyleOptionViewItem option;
  option.initFrom(view->viewport());
  option.font = view->font();
  option.decorationSize = view->iconSize();
  option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
  const QModelIndex folder = view->rootIndex();
  ASSERT_GE(model->rowCount(folder), 4);
  for (int column = 0; column < model->columnCount(folder); ++column) {
    if (header->isSectionHidden(column)) continue;
    SCOPED_TRACE(column);
    for (int row = 0; row < model->rowCount(folder); ++row) {
      const QModelIndex at = model->index(row, column, folder);
      EXPECT_GE(header->sectionSize(column), view->itemDelegate()->sizeHint(option, at).width())
          << at.data().toString().toStdString();
    }
    EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << "its caption";
  }
  // All of them within the list.
  EXPECT_LE(header->length(), view->viewport()->width() + 1);
}

TEST_F(PictureView, ViewerIsSizedToThePicture) {
  for (const QString& path : snapshots) {
    CPictureViewDlg viewer(nullptr, path);
    ASSERT_TRUE(viewer.OnInitDialog()) << path.toStdString();
    EXPECT_EQ(viewer.size(), QSize(844, 676));
    EXPECT_EQ(viewer.m_nWidth, 800);
    EXPECT_EQ(viewer.m_nHeight, 600);
    EXPECT_FALSE(viewer.windowFlags() & Qt::FramelessWindowHint);
    // The picture is stretched over the whole window.
    const QImage shown = viewer.grab().toImage();
    EXPECT_EQ(shown.pixel(0, 0), viewer.m_bitmap.pixel(0, 0));
    EXPECT_EQ(shown.pixel(843, 675), viewer.m_bitmap.pixel(799, 599));
  }
}

TEST_F(PictureView, ViewerOfAFileThatDoesNotLoadClosesAtOnce) {
  for (const char* name : {"junk.jpg", "missing.bmp"}) {
    CPictureViewDlg viewer(nullptr, dir.filePath(name));
    EXPECT_EQ(viewer.DoModal(), IDCANCEL);
    EXPECT_FALSE(viewer.isVisible());
  }
}

// The Load button's whole run: the dialog in the Saved folder, the chosen
// file in the viewer; the main window's two pointers follow them.
TEST_F(PictureView, LoadRunsTheDialogThenTheViewer) {
  QDialog* fileDlg = nullptr;
  QDialog* pictureDlg = nullptr;
  QSize viewerSize;
  bool sawFileDlg = false;
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<CPreviewFileDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    sawFileDlg = fileDlg == dlg && !pictureDlg;
    dlg->selectFile(snapshots[2]);
    QTimer::singleShot(0, dlg, [&, dlg] {
      QMetaObject::invokeMethod(dlg, "accept");
      QTimer::singleShot(0, [&] {
        auto* viewer = qobject_cast<CPictureViewDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(viewer, nullptr);
        viewerSize = viewer->size();
        EXPECT_EQ(pictureDlg, viewer);
        EXPECT_EQ(fileDlg, nullptr);
        viewer->close();
      });
    });
  });
  RunPictureLoad(nullptr, dir.path(), &fileDlg, &pictureDlg);
  EXPECT_TRUE(sawFileDlg);
  EXPECT_EQ(viewerSize, QSize(844, 676));
  EXPECT_EQ(fileDlg, nullptr);
  EXPECT_EQ(pictureDlg, nullptr);
}

}  // namespace
}  // namespace vidarc
