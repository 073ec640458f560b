#include "media/snapshot/pictureview.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeView>

#include "media/snapshot/pictureload.h"
#include "platform/messages.h"

namespace vidarc {

namespace {

// The viewer's window is this much larger than the picture.
constexpr int kViewerExtraWidth = 44;
constexpr int kViewerExtraHeight = 76;

// The preview area under the file dialog's own controls.
constexpr int kChildWidth = 656, kChildHeight = 340;
constexpr int kPreviewWidth = 360, kPreviewHeight = 240;
constexpr int kGroupWidth = 400, kGroupHeight = 280;
const QRect kSizeTextRect(248, 10, 160, 19);
constexpr int kDialogWidth = 700, kDialogHeight = 700;

// The filter of the Windows dialog, one entry for the three types.
const char* const kFilter = "JPEG files(*.jpg), BMP files(*.bmp), TIFF files(*.tif) (*.jpg *.bmp *.tif)";
// The default extension of the Windows dialog: added to a typed name
// without one.
const char* const kDefaultExtension = "Image";

QRect Centred(int w, int h, int areaW, int areaH) { return QRect((areaW - w) / 2, (areaH - h) / 2, w, h); }

}  // namespace

// ---------------- CPictureStatic ----------------

CPictureStatic::CPictureStatic(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QImage CPictureStatic::LoadImageFile(const QString& path) {
  if (path.isEmpty()) return QImage();
  return LoadPictureFile(path.toStdString());
}

bool CPictureStatic::LoadPicture(const QString& path) {
  m_bitmap = LoadImageFile(path);
  m_nWidth = m_bitmap.isNull() ? 0 : m_bitmap.width();
  m_nHeight = m_bitmap.isNull() ? 0 : m_bitmap.height();
  m_nBitsPerPixel = m_bitmap.isNull() ? 0 : m_bitmap.depth();
  update();
  return true;
}

void CPictureStatic::DrawBitmap(QPainter& dc, const QImage& bitmap, const QRect& rc, bool stretch) {
  if (bitmap.isNull() || rc.isEmpty()) return;
  // Colour-on-colour: the nearest pixel, no smoothing.
  dc.setRenderHint(QPainter::SmoothPixmapTransform, false);
  if (stretch)
    dc.drawImage(rc, bitmap);
  else
    dc.drawImage(rc.topLeft(), bitmap, QRect(0, 0, rc.width(), rc.height()));
}

void CPictureStatic::paintEvent(QPaintEvent*) {
  QPainter dc(this);
  DrawBitmap(dc, m_bitmap, rect(), true);
}

// ---------------- CPictureViewDlg ----------------

CPictureViewDlg::CPictureViewDlg(QWidget* parent, const QString& path) : CSkinDialog(parent), m_strPath(path) {
  // A plain window with a caption and a close button: Escape and the window
  // system's close end it.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  SetDialogKeys(false);
  setWindowTitle(QFileInfo(path).fileName());
}

bool CPictureViewDlg::OnInitDialog() {
  m_bitmap = CPictureStatic::LoadImageFile(m_strPath);
  if (m_bitmap.isNull()) {
    m_nWidth = m_nHeight = 0;
    return false;
  }
  m_nWidth = m_bitmap.width();
  m_nHeight = m_bitmap.height();
  SizeAndCentre(m_nWidth + kViewerExtraWidth, m_nHeight + kViewerExtraHeight);
  return true;
}

int CPictureViewDlg::DoModal() {
  if (!OnInitDialog()) return IDCANCEL;
  return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CPictureViewDlg::OnEraseBkgnd(QPainter& dc) {
  if (m_bitmap.isNull()) {
    CSkinDialog::OnEraseBkgnd(dc);
    return;
  }
  CPictureStatic::DrawBitmap(dc, m_bitmap, rect(), true);
}

void CPictureViewDlg::mousePressEvent(QMouseEvent* e) { QDialog::mousePressEvent(e); }

// ---------------- CPreviewFileDlg ----------------

CPreviewFileDlg::CPreviewFileDlg(QWidget* parent, const QString& folder) : QFileDialog(parent) {
  // Our own dialog (not the desktop's), so that the preview can be added.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setAcceptMode(QFileDialog::AcceptOpen);
  setFileMode(QFileDialog::ExistingFile);
  setNameFilter(QString::fromLatin1(kFilter));
  setDefaultSuffix(QString::fromLatin1(kDefaultExtension));
  setDirectory(folder);

  auto* child = new QWidget(this);
  child->setFixedSize(kChildWidth, kChildHeight);
  m_pGroup = new QGroupBox(child);
  m_pGroup->setGeometry(Centred(kGroupWidth, kGroupHeight, kChildWidth, kChildHeight));
  m_pPreview = new CPictureStatic(child);
  m_pPreview->setGeometry(Centred(kPreviewWidth, kPreviewHeight, kChildWidth, kChildHeight));
  m_pSize = new QLabel(child);
  m_pSize->setGeometry(kSizeTextRect);
  m_pSize->setAlignment(Qt::AlignCenter);
  m_pSize->setText(SizeText());
  if (auto* grid = qobject_cast<QGridLayout*>(layout()))
    grid->addWidget(child, grid->rowCount(), 0, 1, grid->columnCount(), Qt::AlignHCenter);

  // Room for the file list above the preview.
  resize(kDialogWidth, kDialogHeight);
  // The list's size, type and date as wide as their entries, the name
  // taking the rest: none of them is cut.
  if (auto* list = findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
  }

  connect(this, &QFileDialog::currentChanged, this, &CPreviewFileDlg::OnFileNameChange);
  connect(this, &QFileDialog::directoryEntered, this, &CPreviewFileDlg::OnFolderChange);
}

void CPreviewFileDlg::OnFileNameChange(const QString& path) {
  m_pPreview->LoadPicture(path);
  m_pSize->setText(SizeText());
}

void CPreviewFileDlg::OnFolderChange(const QString&) {
  m_pPreview->LoadPicture(QString());
  m_pSize->setText(SizeText());
}

QString CPreviewFileDlg::SizeText() const {
  return QStringLiteral("(%1 x %2)").arg(m_pPreview->m_nWidth).arg(m_pPreview->m_nHeight);
}

// ---------------- the Load button ----------------

void RunPictureLoad(QWidget* parent, const QString& savedFolder, QDialog** fileDlg, QDialog** pictureDlg) {
  QString chosen;
  {
    CPreviewFileDlg dlg(parent, savedFolder);
    if (fileDlg) *fileDlg = &dlg;
    const bool ok = dlg.exec() == QDialog::Accepted;
    if (fileDlg) *fileDlg = nullptr;
    if (!ok || dlg.selectedFiles().isEmpty()) return;
    chosen = dlg.selectedFiles().first();
  }
  CPictureViewDlg viewer(parent, chosen);
  if (pictureDlg) *pictureDlg = &viewer;
  viewer.DoModal();
  if (pictureDlg) *pictureDlg = nullptr;
}

}  // namespace vidarc
