#pragma once
// The YUV draw mode: an OpenGL view over the whole display window. Each
// channel's planar picture goes into three textures (Y, U, V) that the GPU
// converts to RGB and scales into the pane; everything else (pane pictures,
// on-screen display) is drawn with QPainter on the same view.
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <memory>
#include <vector>

#include "media/display/drawing.h"
#include "media/display/layout.h"
#include "media/picture.h"

class QOpenGLShaderProgram;

namespace vidarc {

// Whoever paints the panes into the view (the display window).
class IPanePainter {
 public:
  virtual ~IPanePainter() = default;
  // Paints every pane meeting `dirty`; gl: planar pictures go through
  // DrawYuv of the view.
  virtual void PaintPanes(QPainter& painter, const QRegion& dirty, bool gl) = 0;
};

class CScreenGlView : public QOpenGLWidget, protected QOpenGLFunctions {
  Q_OBJECT
 public:
  CScreenGlView(QWidget* parent, IPanePainter& painter);
  ~CScreenGlView() override;

  // Draws a channel's planar picture (source part s) into r; called while
  // painting. Its planes are uploaded once per picture, in their order.
  void DrawYuv(QPainter& p, const QRect& r, int channel, const VideoPicture& pic, const SourceRect& s);

 protected:
  void initializeGL() override;
  void paintGL() override;

 private:
  struct Textures {
    unsigned id[3] = {0, 0, 0};
    int width = 0, height = 0;
    uint64_t serial = ~uint64_t(0);
  };
  void Upload(Textures& t, const VideoPicture& pic);
  void ReleaseGl();

  IPanePainter& m_painter;
  std::unique_ptr<QOpenGLShaderProgram> m_program;
  Textures m_tex[kMaxChannels];
  std::vector<uint8_t> m_packed;  // a lent picture laid out for upload (made once per size)
  bool m_glOk = false;
};

}  // namespace vidarc
