/*
 * A child OpenGL view draws planar YUV pictures. Each channel keeps three single-channel textures
 * (Y at full size, U and V at half width and height), uploaded again only when the picture's
 * serial or size changes. A shader converts the colours per fragment, and a quad placed over the
 * pane's rectangle samples just the source part. paintGL asks the painter to paint every pane with
 * gl true, and the painter calls DrawYuv between QPainter's native-painting brackets. If the
 * shaders fail at initializeGL, m_glOk stays false and DrawYuv draws nothing.
 */
#include "media/display/screenwndgl.h"

#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QPainter>

#include "media/decode/pixel.h"


namespace vidarc {

namespace {

// Positions arrive already in clip space, and texture coordinates are passed through unchanged.
const char* kVertex = R"(
attribute vec2 aPos;
attribute vec2 aTex;
varying vec2 vTex;
void main() {
  gl_Position = vec4(aPos, 0.0, 1.0);
  vTex = aTex;
}
)";

// The same integer conversion as YuvToRgb24, in floating point.
const char* kFragment = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform sampler2D texY;
uniform sampler2D texU;
uniform sampler2D texV;
varying vec2 vTex;
void main() {
  float y = floor(texture2D(texY, vTex).r * 255.0 + 0.5);
  float u = floor(texture2D(texU, vTex).r * 255.0 + 0.5) - 128.0;
  float v = floor(texture2D(texV, vTex).r * 255.0 + 0.5) - 128.0;
  float c = 74.0 * (y - 16.0);
  float b = floor((c + 129.0 * u) / 64.0);
  float g = floor((c - 25.0 * u - 52.0 * v) / 64.0);
  float r = floor((c + 102.0 * v) / 64.0);
  gl_FragColor = vec4(clamp(vec3(r, g, b), 0.0, 255.0) / 255.0, 1.0);
}
)";

}  // namespace

CScreenGlView::CScreenGlView(QWidget* parent, IPanePainter& painter) : QOpenGLWidget(parent), m_painter(painter) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

CScreenGlView::~CScreenGlView() {
  // GL objects can exist only after a context was made, and they must be deleted with it current.
  if (context()) {
    makeCurrent();
    ReleaseGl();
    doneCurrent();
  }
}

void CScreenGlView::ReleaseGl() {
  if (!m_glOk) return;
  for (Textures& t : m_tex) {
    // A channel's three textures are generated together, so a nonzero id[0] means all three exist.
    if (t.id[0]) glDeleteTextures(3, t.id);
    t = Textures{};
  }
  m_program.reset();
}

void CScreenGlView::initializeGL() {
  initializeOpenGLFunctions();
  m_program = std::make_unique<QOpenGLShaderProgram>();
  m_glOk = m_program->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertex) &&
           m_program->addShaderFromSourceCode(QOpenGLShader::Fragment, kFragment);
  if (m_glOk) {
    // The attribute locations are bound before linking, so 0 and 1 match the glVertexAttribPointer
    // indices in DrawYuv.
    m_program->bindAttributeLocation("aPos", 0);
    m_program->bindAttributeLocation("aTex", 1);
    m_glOk = m_program->link();
  }
}

void CScreenGlView::paintGL() {
  QPainter p(this);
  // The view's framebuffer is not kept between paints: draw everything.
  m_painter.PaintPanes(p, QRegion(rect()), true);
}

void CScreenGlView::Upload(Textures& t, const VideoPicture& pic) {
  const int w = pic.width, h = pic.height;
  if (!t.id[0]) glGenTextures(3, t.id);
  // A size change reallocates the textures with glTexImage2D; otherwise glTexSubImage2D refills
  // the storage they already have.
  const bool resize = t.width != w || t.height != h;
  // Straight from the decoder's buffer or its lent planes, whichever order
  // the chroma planes were written in. A lent picture shown from one field
  // is laid out doubled first, in this pass (and any lent picture where the
  // context reads no row length: OpenGL ES 2), into the view's one packing
  // buffer, which keeps its pages from picture to picture.
  const QOpenGLContext* gl = context();
  // GL_UNPACK_ROW_LENGTH exists on desktop OpenGL and on OpenGL ES 3 and later; without it, rows
  // can be read only at the plane's own width.
  const bool rowLength = gl && (!gl->isOpenGLES() || gl->format().majorVersion() >= 3);
  const bool pack = pic.IsLent() && ((pic.flags & kPictureLinesDoubled) || !rowLength);
  const uint8_t* planes[3] = {pic.Plane(0), pic.Plane(1), pic.Plane(2)};
  int strides[3] = {pic.Stride(0), pic.Stride(1), pic.Stride(2)};
  if (pack) {
    // For 640x480 the packed buffer holds Y (307200 bytes), then U at offset 307200 and V at
    // 384000, with strides 640 and 320. The buffer only grows, so its memory is reused.
    const size_t bytes = PictureBytes(PlaneOrder::kI420, w, h);
    if (m_packed.size() < bytes) m_packed.resize(bytes);
    PackI420(pic.loan.plane, pic.loan.stride, w, h, (pic.flags & kPictureLinesDoubled) != 0, m_packed.data());
    planes[0] = m_packed.data();
    planes[1] = planes[0] + size_t(w) * size_t(h);
    planes[2] = planes[1] + size_t(w / 2) * size_t(h / 2);
    strides[0] = w;
    strides[1] = strides[2] = w / 2;
  }
  // An alignment of 1 lets rows of any width, odd ones too, be read without padding.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int i = 0; i < 3; ++i) {
    const int pw = i ? w / 2 : w, ph = i ? h / 2 : h;
    const uint8_t* plane = planes[i];
    if (rowLength) glPixelStorei(GL_UNPACK_ROW_LENGTH, strides[i]);
    glBindTexture(GL_TEXTURE_2D, t.id[i]);
    if (resize) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, pw, ph, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, plane);
    } else {
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pw, ph, GL_LUMINANCE, GL_UNSIGNED_BYTE, plane);
    }
  }
  // The row length goes back to 0, so later uploads by QPainter's engine read tightly packed rows.
  if (rowLength) glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  t.width = w;
  t.height = h;
  // The serial is kept so that repainting the same picture skips the upload.
  t.serial = pic.serial;
}

void CScreenGlView::DrawYuv(QPainter& p, const QRect& r, int channel, const VideoPicture& pic,
                            const SourceRect& s) {
  // Channels out of range, empty pictures and non-planar pictures are left undrawn here.
  if (!m_glOk || channel < 0 || channel >= kMaxChannels || !pic.IsValid() || !IsPlanar(pic.order)) return;
  p.beginNativePainting();
  Textures& t = m_tex[channel];
  if (t.serial != pic.serial || t.width != pic.width || t.height != pic.height) Upload(t, pic);
  const qreal dpr = devicePixelRatioF();
  // The viewport is in device pixels, while the coordinates below are fractions of the logical
  // size, so the pixel ratio cancels out.
  glViewport(0, 0, int(width() * dpr), int(height() * dpr));
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_SCISSOR_TEST);
  m_program->bind();
  for (int i = 0; i < 3; ++i) {
    glActiveTexture(GL_TEXTURE0 + i);
    glBindTexture(GL_TEXTURE_2D, t.id[i]);
  }
  m_program->setUniformValue("texY", 0);
  m_program->setUniformValue("texU", 1);
  m_program->setUniformValue("texV", 2);
  const float W = float(width()), H = float(height());
  // On an 800-wide view, a pane at left 200 and width 400 spans x -0.5 to 0.5. The y axis is
  // flipped because widget rows grow downward. A part at x 160, 320 wide, of a 640-wide picture
  // samples u 0.25 to 0.75.
  const float x0 = 2.f * r.left() / W - 1.f, x1 = 2.f * (r.left() + r.width()) / W - 1.f;
  const float y0 = 1.f - 2.f * r.top() / H, y1 = 1.f - 2.f * (r.top() + r.height()) / H;
  const float u0 = float(s.x) / pic.width, u1 = float(s.x + s.width) / pic.width;
  const float v0 = float(s.y) / pic.height, v1 = float(s.y + s.height) / pic.height;
  // The vertices run top-left, top-right, bottom-left, bottom-right, the order a triangle strip
  // needs for one quad.
  const GLfloat pos[] = {x0, y0, x1, y0, x0, y1, x1, y1};
  const GLfloat tex[] = {u0, v0, u1, v0, u0, v1, u1, v1};
  // With no array buffer bound, the attribute pointers read these arrays on the stack.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, pos);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, tex);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDisableVertexAttribArray(0);
  glDisableVertexAttribArray(1);
  m_program->release();
  // Leave the state as the painter's engine expects it (its glyph cache
  // uploads assume the default row alignment and unit 0).
  for (int i = 2; i >= 0; --i) {
    // Counting down leaves texture unit 0 active at the end.
    glActiveTexture(GL_TEXTURE0 + i);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  p.endNativePainting();
}

}  // namespace vidarc
