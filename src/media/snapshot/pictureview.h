#pragma once
// Viewing saved pictures: the picture control that loads a file and draws it
// stretched over its area, the viewer window sized to the picture, and the
// Load button's open-file dialog with a live preview and the picture's size.
// All on the user-interface thread; the loading itself is pictureload.h.
#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QString>
#include <QWidget>

#include "ui/skindialog.h"

class QGroupBox;
class QLabel;

namespace vidarc {

// Controls of the preview area under the file dialog.
constexpr int IDC_PREVIEW_SIZE = 390;
constexpr int IDC_PREVIEW_GROUP = 391;
constexpr int IDC_PREVIEW = 392;

class CPictureStatic : public QWidget {
  Q_OBJECT
 public:
  explicit CPictureStatic(QWidget* parent = nullptr);

  // Loads the file (nothing for an empty path or a file that does not
  // load), keeps its picture and size (0 x 0 when nothing loaded) and
  // repaints. Always true.
  bool LoadPicture(const QString& path);
  // The picture of a file, null when nothing loads.
  static QImage LoadImageFile(const QString& path);
  // Draws the picture over rc: stretched without smoothing, or at its size.
  static void DrawBitmap(QPainter& dc, const QImage& bitmap, const QRect& rc, bool stretch);

  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nBitsPerPixel = 0;
  QImage m_bitmap;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

class CPictureViewDlg : public CSkinDialog {
  Q_OBJECT
 public:
  // The path is the file to show.
  CPictureViewDlg(QWidget* parent, const QString& path);

  // Loads the picture and sizes the window to its width + 44 by its
  // height + 76, centred over the parent; false when nothing loaded.
  bool OnInitDialog();
  // Runs the viewer; with nothing loaded it closes at once (IDCANCEL).
  int DoModal();

  QString m_strPath;
  QImage m_bitmap;
  int m_nWidth = 0;
  int m_nHeight = 0;

 protected:
  void OnEraseBkgnd(QPainter& dc) override;
  // The viewer is moved by its caption only.
  void mousePressEvent(QMouseEvent* e) override;
};

class CPreviewFileDlg : public QFileDialog {
  Q_OBJECT
 public:
  // An open-file dialog for the snapshot types, starting in `folder`.
  CPreviewFileDlg(QWidget* parent, const QString& folder);

  // The selection changed: preview it and show its size.
  void OnFileNameChange(const QString& path);
  // The folder changed: nothing is previewed.
  void OnFolderChange(const QString& folder);
  // The size text: "(w x h)".
  QString SizeText() const;

  CPictureStatic* m_pPreview = nullptr;
  QGroupBox* m_pGroup = nullptr;
  QLabel* m_pSize = nullptr;
};

// The Load button: the file dialog in the data folder's Saved folder, then,
// for the chosen file, the viewer. While each runs, *fileDlg and *pictureDlg
// point to it (the main window's alarm handling keeps them in front).
void RunPictureLoad(QWidget* parent, const QString& savedFolder, QDialog** fileDlg, QDialog** pictureDlg);

}  // namespace vidarc
