// Vector hardcopy of a drawing besides PostScript, SVG and HPGL: DXF, CGM and the two Windows
// metafiles, by our own writers from the published file layouts. The drawing units are mapped
// onto a page of width x height pixels (its aspect; texts without a size of their own are 2 % of
// its height, as in the SVG writer). Exclusive-or drawing, clears and images stay on the screen.
// Every file replaces any earlier one through a temporary file renamed into place.
#pragma once

#include <string>

#include "platform/core/drawing.h"

namespace platform {

struct Vector_Page {
  int width = 800, height = 600;
};

// ASCII DXF of release 12: HEADER (version, code page, limits = the page, extents = what is
// drawn), TABLES (line types used, layer 0), ENTITIES in page pixels with y up: LINE, closed
// POLYLINE for outlines, SOLID for fills (polygons cut into triangles), CIRCLE, a filled circle
// as a donut (a closed two-arc POLYLINE as wide as the radius), TEXT. Colours go to the nearest
// colour index; index 7 (black on a white sheet) stands for black.
std::string dxf_text(const Drawing& drawing, const Vector_Page& page = {});
bool write_dxf(const Drawing& drawing, const std::string& path, const Vector_Page& page = {});
// The nearest colour index (1..255) to an RGB colour (red in the lowest byte).
int dxf_colour(int colour);

// CGM, binary encoding of version 1: integer VDC of 16 bits (the page scaled so that its longer
// side is 32000), direct colour of 8 bits a component, a white background. Outlines are closed
// polylines; fills are polygons or circles of solid interior.
std::string cgm_file(const Drawing& drawing, const Vector_Page& page = {});
bool write_cgm(const Drawing& drawing, const std::string& path, const Vector_Page& page = {});

// Placeable Windows metafile: the 22-byte placeable header (bounds = the page in logical units,
// 10 a pixel, fewer when the page is larger than 3200 pixels; 96 pixels an inch), the metafile
// header, pens, brushes, fonts, polylines, polygons, ellipses, texts (Latin-1), the end record.
std::string wmf_file(const Drawing& drawing, const Vector_Page& page = {});
bool write_wmf(const Drawing& drawing, const std::string& path, const Vector_Page& page = {});

// Enhanced metafile: EMR_HEADER (the page as reference device at 96 pixels an inch; bounds what
// is drawn, in pixels; frame the page in 0.01 mm), logical units of a tenth of a pixel, pens,
// brushes, fonts, polylines, polygons, ellipses, texts as EMR_EXTTEXTOUTW (UTF-16), EMR_EOF.
std::string emf_file(const Drawing& drawing, const Vector_Page& page = {});
bool write_emf(const Drawing& drawing, const std::string& path, const Vector_Page& page = {});

}  // namespace platform
