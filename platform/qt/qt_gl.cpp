#include "platform/qt/qt_gl.h"
#include "platform/qt/qt_paint.h"

#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_1_1>
#include <QOpenGLVersionFunctionsFactory>
#include <QOpenGLWidget>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

#include "platform/core/events.h"
#include "platform/qt/qt_text.h"

namespace platform {

namespace {

using GL = QOpenGLFunctions_1_1;

struct Label {
  QPointF at;
  QColor colour;
  QString text;
  int justify = 0;
};

GLenum mode_of(Gl_Primitive p) {
  switch (p) {
    case Gl_Primitive::Points: return GL_POINTS;
    case Gl_Primitive::Lines: return GL_LINES;
    case Gl_Primitive::Line_Strip: return GL_LINE_STRIP;
    case Gl_Primitive::Line_Loop: return GL_LINE_LOOP;
    case Gl_Primitive::Triangles: return GL_TRIANGLES;
    case Gl_Primitive::Triangle_Strip: return GL_TRIANGLE_STRIP;
    case Gl_Primitive::Triangle_Fan: return GL_TRIANGLE_FAN;
    case Gl_Primitive::Quads: return GL_QUADS;
    case Gl_Primitive::Quad_Strip: return GL_QUAD_STRIP;
    case Gl_Primitive::Polygon: return GL_POLYGON;
  }
  return GL_POINTS;
}

QColor qcolour(const Colour4& c) {
  auto k = [](double v) { return std::clamp(int(v * 255 + 0.5), 0, 255); };
  return QColor(k(c.r), k(c.g), k(c.b), k(c.a));
}

// Quadric meshes as vertex arrays, made once per shape and resolution.
struct Mesh_Arrays {
  std::vector<GLfloat> positions, normals;
  std::vector<GLuint> indices;
};

const Mesh_Arrays& mesh_of(const Gl_Op& op) {
  using Key = std::tuple<int, double, double, double, int, int, bool>;
  static std::map<Key, Mesh_Arrays> cache;
  const Key key{static_cast<int>(op.kind), op.v[0], op.v[1], op.v[2], op.slices, op.stacks, op.inward};
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  Gl_Mesh m;
  if (op.kind == Gl_Op_Kind::Sphere) m = gl_sphere_mesh(op.v[0], op.slices, op.stacks);
  if (op.kind == Gl_Op_Kind::Cylinder) m = gl_cylinder_mesh(op.v[0], op.v[1], op.v[2], op.slices, op.stacks, op.inward);
  if (op.kind == Gl_Op_Kind::Disk) m = gl_disk_mesh(op.v[0], op.v[1], op.slices, op.stacks, op.inward);
  Mesh_Arrays a;
  for (std::size_t i = 0; i < m.positions.size(); ++i) {
    a.positions.insert(a.positions.end(), {GLfloat(m.positions[i].x), GLfloat(m.positions[i].y), GLfloat(m.positions[i].z)});
    a.normals.insert(a.normals.end(), {GLfloat(m.normals[i].x), GLfloat(m.normals[i].y), GLfloat(m.normals[i].z)});
  }
  for (const auto& t : m.triangles) a.indices.insert(a.indices.end(), {GLuint(t[0]), GLuint(t[1]), GLuint(t[2])});
  return cache.emplace(key, std::move(a)).first->second;
}

void set_cap(GL* f, GLenum cap, bool on) { on ? f->glEnable(cap) : f->glDisable(cap); }

std::array<GLfloat, 4> rgba(const Colour4& c) { return {GLfloat(c.r), GLfloat(c.g), GLfloat(c.b), GLfloat(c.a)}; }

void material(GL* f, GLenum face, const Gl_Material& m) {
  auto put = [&](GLenum what, const Colour4& c) { f->glMaterialfv(face, what, rgba(c).data()); };
  put(GL_AMBIENT, m.ambient);
  put(GL_DIFFUSE, m.diffuse);
  put(GL_SPECULAR, m.specular);
  put(GL_EMISSION, m.emission);
  f->glMaterialf(face, GL_SHININESS, GLfloat(std::clamp(m.shininess, 0.0, 128.0)));
}

void attributes(GL* f, const Gl_Attributes& a, const Mat4& view) {
  set_cap(f, GL_LIGHTING, a.on(Gl_Lighting));
  set_cap(f, GL_DEPTH_TEST, a.on(Gl_Depth_Test));
  set_cap(f, GL_BLEND, a.on(Gl_Blend));
  set_cap(f, GL_LINE_SMOOTH, a.on(Gl_Line_Smooth));
  set_cap(f, GL_NORMALIZE, a.on(Gl_Normalize));
  set_cap(f, GL_CULL_FACE, a.on(Gl_Cull_Face));
  set_cap(f, GL_COLOR_MATERIAL, a.on(Gl_Colour_Material));
  f->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  f->glShadeModel(a.smooth ? GL_SMOOTH : GL_FLAT);
  f->glLineWidth(GLfloat(std::max(a.line_width, 0.1)));
  f->glPointSize(GLfloat(std::max(a.point_size, 0.1)));
  // Light positions are kept in the frame of the camera's view: set them under its matrix.
  f->glMatrixMode(GL_MODELVIEW);
  f->glLoadMatrixd(view.m.data());
  for (int i = 0; i < 8; ++i) {
    const GLenum l = GL_LIGHT0 + i;
    const bool on = a.on(Gl_Light0 + i);
    set_cap(f, l, on);
    if (!on) continue;
    const Gl_Light& g = a.lights[i];
    auto put = [&](GLenum what, const Colour4& c) { f->glLightfv(l, what, rgba(c).data()); };
    put(GL_AMBIENT, g.ambient);
    put(GL_DIFFUSE, g.diffuse);
    put(GL_SPECULAR, g.specular);
    const GLfloat p[4] = {GLfloat(g.position[0]), GLfloat(g.position[1]), GLfloat(g.position[2]), GLfloat(g.position[3])};
    f->glLightfv(l, GL_POSITION, p);
  }
  material(f, GL_FRONT, a.front);
  material(f, GL_BACK, a.back);
  f->glColor4d(a.colour.r, a.colour.g, a.colour.b, a.colour.a);
}

// Replays the scene at width x height pixels into the current framebuffer; the labels of its
// texts are returned for painting on top.
// Sizes are in the view's pixels; scale gives the device pixels of one of them.
std::vector<Label> render_scene(GL* f, const Gl_Scene& scene, int width, int height, double scale = 1) {
  const Camera& cam = scene.camera;
  auto vp = cam.viewport(width, height);
  for (int& v : vp) v = int(std::lround(v * scale));
  const Colour4 bg = scene.background(Gl.lists);
  f->glViewport(0, 0, int(std::lround(width * scale)), int(std::lround(height * scale)));
  f->glClearColor(GLfloat(bg.r), GLfloat(bg.g), GLfloat(bg.b), GLfloat(bg.a));
  f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  f->glViewport(vp[0], vp[1], vp[2], vp[3]);
  f->glMatrixMode(GL_PROJECTION);
  const Mat4 projection = cam.projection_matrix(width, height);
  f->glLoadMatrixd(projection.m.data());
  const Mat4 view = cam.view_matrix();
  std::vector<Label> labels;
  std::optional<Gl_Attributes> applied;
  f->glEnableClientState(GL_VERTEX_ARRAY);
  f->glEnableClientState(GL_NORMAL_ARRAY);
  gl_walk(scene.frame.start, scene.frame.ops, Gl.lists, [&](const Gl_Item& item) {
    const Gl_Op& op = *item.op;
    if (op.kind == Gl_Op_Kind::Clear) {
      const Colour4& c = item.attr.clear_colour;
      f->glClearColor(GLfloat(c.r), GLfloat(c.g), GLfloat(c.b), GLfloat(c.a));
      f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      return;
    }
    if (op.kind == Gl_Op_Kind::Text) {
      if (std::optional<Vec3> q = cam.project(item.centre(), width, height); q && !op.text.empty())
        labels.push_back({QPointF(q->x, q->y), qcolour(item.attr.colour), platform::qt_text(op.text), op.index});
      return;
    }
    // Attributes are set anew only where they changed since the item before.
    if (!applied || !(*applied == item.attr)) {
      attributes(f, item.attr, view);
      applied = item.attr;
    }
    f->glMatrixMode(GL_MODELVIEW);
    f->glLoadMatrixd((view * item.matrix).m.data());
    if (op.kind == Gl_Op_Kind::Shape) {
      const bool coloured = op.colours.size() == op.vertices.size();
      f->glBegin(mode_of(op.primitive));
      for (std::size_t i = 0; i < op.vertices.size(); ++i) {
        const Vec3 &n = op.normals[i], &p = op.vertices[i];
        if (coloured) f->glColor4d(op.colours[i].r, op.colours[i].g, op.colours[i].b, op.colours[i].a);
        f->glNormal3d(n.x, n.y, n.z);
        f->glVertex3d(p.x, p.y, p.z);
      }
      f->glEnd();
      // The vertex colours leave the current colour changed: back to the item's.
      const Colour4& c = item.attr.colour;
      f->glColor4d(c.r, c.g, c.b, c.a);
      return;
    }
    const Mesh_Arrays& m = mesh_of(op);
    f->glVertexPointer(3, GL_FLOAT, 0, m.positions.data());
    f->glNormalPointer(GL_FLOAT, 0, m.normals.data());
    f->glDrawElements(GL_TRIANGLES, GLsizei(m.indices.size()), GL_UNSIGNED_INT, m.indices.data());
  });
  f->glDisableClientState(GL_VERTEX_ARRAY);
  f->glDisableClientState(GL_NORMAL_ARRAY);
  // Leave the context as a painter on top expects it.
  for (GLenum cap : {GL_LIGHTING, GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE, GL_COLOR_MATERIAL}) f->glDisable(cap);
  f->glMatrixMode(GL_PROJECTION);
  f->glLoadIdentity();
  f->glMatrixMode(GL_MODELVIEW);
  f->glLoadIdentity();
  f->glViewport(0, 0, int(std::lround(width * scale)), int(std::lround(height * scale)));
  // The view is opaque, as a window without an alpha buffer. Blending also blends the alpha of
  // the framebuffer (a half-transparent quad over white leaves 0.75), and Qt takes the widget's
  // framebuffer as premultiplied colour: the window's grey would show through (187 for a black
  // quad at alpha 0.5 over white, 128 on the page) and the image writer would divide by it
  // (170). Alpha 1 everywhere shows the colours OpenGL blended, on the screen and in images.
  f->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
  f->glClearColor(0, 0, 0, 1);
  f->glClear(GL_COLOR_BUFFER_BIT);
  f->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  return labels;
}

void paint_labels(QPainter& p, const std::vector<Label>& labels) {
  QFont font = p.font();
  font.setPixelSize(14);
  p.setFont(font);
  for (const Label& l : labels) {
    p.setPen(l.colour);
    const double w = p.fontMetrics().horizontalAdvance(l.text);
    p.drawText(l.at - QPointF(l.justify == 1 ? w / 2 : l.justify == 2 ? w : 0, 0), l.text);
  }
}

GL* functions_of(QOpenGLContext* c) { return c ? QOpenGLVersionFunctionsFactory::get<GL>(c) : nullptr; }

// The off-screen context of the image writer, made on first use.
struct Offscreen {
  QOpenGLContext* context = nullptr;
  QOffscreenSurface* surface = nullptr;
  bool tried = false;
  bool ready() {
    if (!tried) {
      tried = true;
      auto* c = new QOpenGLContext;
      auto* s = new QOffscreenSurface;
      if (c->create()) {
        s->setFormat(c->format());
        s->create();
        if (s->isValid() && c->makeCurrent(s) && functions_of(c)) {
          c->doneCurrent();
          context = c, surface = s;
          return true;
        }
      }
      delete c;
      delete s;
    }
    return context != nullptr;
  }
};

Offscreen offscreen;

class Gl_View : public QOpenGLWidget {
 public:
  Gl_View(int handle, QWidget* parent) : QOpenGLWidget(parent), handle_(handle) {}
  Gl_Scene scene;

 protected:
  void paintGL() override {
    GL* f = functions_of(context());
    if (!f) return;  // a context without the fixed-function pipeline shows nothing
    const std::vector<Label> labels = render_scene(f, scene, width(), height(), devicePixelRatioF());
    if (labels.empty()) return;
    QPainter p(this);
    paint_labels(p, labels);
  }
  void mousePressEvent(QMouseEvent* e) override { push(Event_Mouse_Down, e); }
  void mouseReleaseEvent(QMouseEvent* e) override { push(Event_Mouse_Up, e); }
  // Qt reports moves here only while a button is held: the moves the programs act on.
  void mouseMoveEvent(QMouseEvent* e) override { push(Event_Mouse_Move, e); }
  void wheelEvent(QWheelEvent* e) override {
    // A wheel step is a press of button 4 (away from the user) or 5 (towards the user).
    const int dy = e->angleDelta().y();
    if (dy == 0) return;
    Events.push(Event{Event_Mouse_Down, dy > 0 ? 4 : 5, handle_, e->position().x(), e->position().y()});
  }
  void resizeEvent(QResizeEvent* e) override {
    QOpenGLWidget::resizeEvent(e);
    if (e->oldSize().isValid()) Events.push(Event{Event_Resize, 0, handle_});
  }

 private:
  void push(int type, const QMouseEvent* e) {
    // Positions in pixels of the view, y growing downwards.
    const int button = e->button() == Qt::LeftButton ? 1 : e->button() == Qt::MiddleButton ? 2 : e->button() == Qt::RightButton ? 3 : 0;
    Events.push(Event{type, button, handle_, e->position().x(), e->position().y()});
  }
  int handle_;
};

}  // namespace

// Where no OpenGL context can be made (a display without OpenGL, the offscreen platform), an
// OpenGL widget would bring the window down at its first paint: the view says so instead.
QWidget* make_gl_view(int handle, QWidget* parent) {
  if (offscreen.ready()) return new Gl_View(handle, parent);
  auto* note = new QLabel(platform::qt_text(Gl_Unavailable_Text), parent);
  note->setObjectName("gl_unavailable");
  note->setAlignment(Qt::AlignCenter);
  note->setWordWrap(true);
  return note;
}

void show_gl_frame(QWidget* view, const Gl_Scene& scene) {
  auto* v = dynamic_cast<Gl_View*>(view);
  if (!v) return;
  v->scene = scene;
  v->update();
}

std::pair<int, int> gl_view_pixels(const QWidget* view) { return {view->width(), view->height()}; }

bool gl_context_available() { return offscreen.ready(); }

bool write_gl_image(const Gl_Scene& scene, int width, int height, const std::string& path) {
  if (!offscreen.ready() || width < 1 || height < 1) return false;
  QOpenGLContext* previous = QOpenGLContext::currentContext();
  QSurface* previous_surface = previous ? previous->surface() : nullptr;
  if (!offscreen.context->makeCurrent(offscreen.surface)) return false;
  QImage image;
  std::vector<Label> labels;
  {
    QOpenGLFramebufferObject fbo(width, height, QOpenGLFramebufferObject::Depth);
    if (fbo.isValid() && fbo.bind()) {
      labels = render_scene(functions_of(offscreen.context), scene, width, height);
      functions_of(offscreen.context)->glFinish();
      image = fbo.toImage(true).convertToFormat(QImage::Format_RGB32);  // raster rows, top first
      fbo.release();
    }
  }
  offscreen.context->doneCurrent();
  if (previous && previous_surface) previous->makeCurrent(previous_surface);
  if (image.isNull()) return false;
  if (!labels.empty()) {
    QPainter p(&image);
    paint_labels(p, labels);
  }
  return write_image_file(image, path);
}

}  // namespace platform
