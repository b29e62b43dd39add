// OpenGL views of the event-pulling kit. The kit's own operations keep its names (WglSelect,
// WBitmapCreate, IGrSaveImage, ...). Where the programs issued OpenGL 1.1 and GLU calls into a
// view the kit opened, they call the Wgl* functions below instead, one for each call and with
// its arguments, so that the calls are recorded in the layer's scene model (display lists,
// frames) and replayed by the backend:
//
//   glGenLists / glNewList / glEndList / glDeleteLists / glIsList / glCallList
//                                   WglGenLists / WglNewList / WglEndList / WglDeleteLists / WglIsList / WglCallList
//   glBegin / glEnd / glVertex3 / glNormal3 / glColor4
//                                   WglBegin / WglEnd / WglVertex / WglNormal / WglColour
//   glMaterialfv / glMaterialf      WglMaterial          glLightfv       WglLight
//   glEnable / glDisable            WglEnable / WglDisable (platform::Gl_Lighting, Gl_Light0 + i, ...)
//   glShadeModel                    WglShadeModel        glLineWidth / glPointSize  WglLineWidth / WglPointSize
//   glPushMatrix / glPopMatrix / glLoadIdentity / glTranslate / glRotate / glScale / glMultMatrix
//                                   WglPushMatrix / WglPopMatrix / WglLoadIdentity / WglTranslate / WglRotate / WglScale / WglMultMatrix
//   glPushAttrib / glPopAttrib      WglPushAttrib / WglPopAttrib (mask of platform::Gl_*_Bit)
//   glClearColor / glClear          WglClearColour / WglClear
//   glViewport                      WglViewport (pixels, origin at the lower left)
//   glMatrixMode(GL_PROJECTION) + glLoadIdentity + glOrtho / gluPerspective / gluLookAt
//                                   WglOrtho / WglPerspective / WglLookAt (the camera of the frame)
//   gluSphere / gluCylinder / gluDisk with a quadric of smooth normals and solid style
//                                   WglSphere / WglCylinder / WglDisk (inward: orientation inside)
//   the kit's 3-D text              WglText (a label at the origin of the current matrix)
//   swap of the display buffers     WglSwapBuffers
// Matrix operations always act on the model-view matrix; the projection is the camera's.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/gl_view.h"
#include "platform/core/model3d.h"

namespace pull_kit {

// Targets of WglSelect.
inline constexpr int Gl_Release = 0;       // release OpenGL output (the view keeps its last frame)
inline constexpr int Gl_Window = 1;        // id: a window handle
inline constexpr int Gl_Dialog_Field = 2;  // id: a field of the current dialog; shown in the current window
inline constexpr int Gl_Bitmap = 3;        // id: a bitmap of WBitmapCreate
// option is the kit's buffering option: every view here draws into a back buffer and shows it
// at the swap.
void WglSelect(int target, int id = 0, int option = 0);
// Width (item 1) and height (item 2) in pixels of the current OpenGL target.
int WglInfo(int item);
// The kit's 3-D text font (family, depth); every 3-D text is drawn as a label.
void WglTextFont(int family, double depth);
void WglSwapBuffers();

// Off-screen bitmaps (one table for 2-D drawings and OpenGL scenes, platform::Bitmaps): a bitmap
// selected with WglSelect takes the frames, one selected with IGrSelect the 2-D drawing;
// IGrSaveImage writes the current OpenGL target (bitmap or window view), or else the bitmap
// that is the 2-D graphics target, to a file whose extension gives the format (.bmp, .png,
// .jpg, .ppm; PNG otherwise). A bitmap with OpenGL frames is written as its scene, otherwise
// as its 2-D drawing. False when nothing could be written.
void WBitmapCreate(int& handle, int width, int height);
void WBitmapDestroy(int handle);
bool IGrSaveImage(const std::string& path);

// Display lists. Modes of WglNewList: compile, or compile and execute.
inline constexpr int Gl_Compile = 1;
inline constexpr int Gl_Compile_And_Execute = 2;
int WglGenLists(int n);
void WglNewList(int id, int mode);
void WglEndList();
void WglDeleteLists(int first, int n);
bool WglIsList(int id);
void WglCallList(int id);

void WglBegin(platform::Gl_Primitive primitive);
void WglEnd();
void WglVertex(double x, double y, double z);
void WglNormal(double x, double y, double z);
void WglColour(double r, double g, double b, double a = 1);
void WglMaterial(platform::Gl_Face face, platform::Gl_Material_Param param, const std::array<double, 4>& value);
void WglMaterial(platform::Gl_Face face, platform::Gl_Material_Param param, double value);  // shininess
void WglLight(int light, platform::Gl_Light_Param param, const std::array<double, 4>& value);
void WglEnable(int capability);
void WglDisable(int capability);
void WglShadeModel(bool smooth);
void WglLineWidth(double width);
void WglPointSize(double size);

void WglPushMatrix();
void WglPopMatrix();
void WglLoadIdentity();
void WglTranslate(double x, double y, double z);
void WglRotate(double degrees, double x, double y, double z);
void WglScale(double x, double y, double z);
void WglMultMatrix(const std::array<double, 16>& column_major);
void WglPushAttrib(int mask = platform::Gl_All_Attrib_Bits);
void WglPopAttrib();

void WglClearColour(double r, double g, double b, double a);
void WglClear();
void WglViewport(int x, int y, int width, int height);
void WglOrtho(double left, double right, double bottom, double top, double near, double far);
void WglPerspective(double fovy_degrees, double aspect, double near, double far);
void WglLookAt(platform::Vec3 eye, platform::Vec3 target, platform::Vec3 up);

void WglSphere(double radius, int slices, int stacks);
void WglCylinder(double base, double top, double height, int slices, int stacks, bool inward = false);
void WglDisk(double inner, double outer, int slices, int loops, bool inward = false);
void WglText(const std::string& text);

// The kit's 3-D model store (one model). W3dNew starts it empty with room for vertices and facets
// and materials 1..materials; W3dVertices appends vertices through the model transformation
// (numbered from 1 in the order given); W3dFacet joins vertex numbers (a closing repeat of the
// first is allowed) in the current material, or in the material given. W3dReset, W3dRotate
// (axis 1 x, 2 y, 3 z; degrees), W3dScale and W3dTranslate set the model transformation, each
// acting in the frame the previous ones made; W3dRevolve adds a solid of revolution about the
// transformed y axis from (radius, position) points; W3dText a label at the transformed origin,
// justified by W3dJustify (0 left, 1 centred, 2 right). W3dRender draws the model into the frame
// in progress by method (platform::Render_*): seen from the observer towards its target with
// y up, lit from the light position, turned first by the view rotation (W3dViewReset,
// W3dViewRotate); the program then swaps buffers. Colours are RGB with red in the lowest byte.
// Between the start of a hardcopy (IGrHardCopy with a file name or blank) and its end ("S"),
// W3dRender draws the model onto the hardcopy's page instead (platform/core/hardcopy_3d.h),
// at the light and observer given, and the view keeps its frame; what the program draws into
// the window afterwards (the page title) lies on top.
void W3dNew(int vertices, int facets, int materials);
void W3dVertices(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& z);
void W3dColour(int rgb);           // colour of the edge lines
void W3dSelectMaterial(int material);
void W3dMaterial(int material, int rgb);
void W3dBackground(int rgb);
void W3dFacet(const std::vector<int>& vertices);
void W3dFacet(const std::vector<int>& vertices, int material);
void W3dReset();
void W3dRotate(int axis, double degrees);
void W3dScale(double x, double y, double z);
void W3dTranslate(double x, double y, double z);
void W3dRevolve(const std::vector<std::pair<double, double>>& profile, int segments);
void W3dJustify(int horizontal);
void W3dText(const std::string& text);
void W3dLight(double x, double y, double z);
void W3dObserver(double x, double y, double z);  // looking at the origin
void W3dObserver(double x, double y, double z, double tx, double ty, double tz);  // looking at (tx, ty, tz)
void W3dViewReset();
void W3dViewRotate(int axis, double degrees);
void W3dRender(int method);
// Items: 1 vertices, 2 facets, 3 vertex capacity, 4 the view measure (width in pixels of the
// OpenGL target), 5 facet capacity.
int W3dInfo(int item);
// The model store itself (tests read it).
const platform::Model_Store& Model_3D();

// Clears the OpenGL state of the kit (target, bitmaps, model store) and the recorder: for a new start.
void Reset_Gl_Kit();

}  // namespace pull_kit
