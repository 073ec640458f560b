#pragma once
// The YUV draw mode: an OpenGL view over the whole display window. Each
// channel's planar picture goes into three textures (Y, U, V) that the GPU
// converts to RGB and scales into the pane; everything else (pane pictures,
// on-screen display) is drawn with QPainter on the same view.
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <memory>

#include "media/display/drawing.h"
#include "media/display/screenwndcore.h"

class QOpenGLShaderProgram;

namespace vidarc {

class CScreenWnd;

class CScreenGlView : public QOpenGLWidget, protected QOpenGLFunctions {
  Q_OBJECT
 public:
  explicit CScreenGlView(CScreenWnd* screen);
  ~CScreenGlView() override;

  // Draws a channel's planar picture (source part s) into r; called while
  // painting, with the channel's lock held.
  void DrawYuv(QPainter& p, const QRect& r, int channel, const ChannelPicture& pic, const SourceRect& s);

 protected:
  void initializeGL() override;
  void paintGL() override;

 private:
  struct Textures {
    unsigned id[3] = {0, 0, 0};
    int width = 0, height = 0;
    uint64_t serial = ~uint64_t(0);
  };
  void Upload(Textures& t, const ChannelPicture& pic);
  void ReleaseGl();

  CScreenWnd* m_screen;
  std::unique_ptr<QOpenGLShaderProgram> m_program;
  Textures m_tex[kMaxChannels];
  bool m_glOk = false;
};

}  // namespace vidarc
