// The 3-D model of the intensity grid of the loaded profiles: the surface with its axis rods and
// labels in the kit's model store, its smoothing, and the model window that turns, animates,
// scales and colours it.
#pragma once

#include <array>
#include <string>
#include <vector>
#include "graviel2006/model/model3d_types.h"

namespace graviel2006 {

struct Graviel2006_Job;

// The observer's distance at which the model with its rods fills a window of width
// by height pixels (the kit's view takes 30 degrees of the height), within the 2 to 30 of the
// distance control.
// Y up, Z towards the observer at rotation 0, X to the right.
std::array<double, 3> Direction_Position(double elevation, double rotation, double distance);
// Five-point smoothing of n values at stride apart, in place (n < 5: unchanged).
void Smooth_SG5(double* values, int n, int stride);
// Smooths the grid along every profile row, then across the rows at every point.
void Model3D_LowPass(Graviel2006_Job& G);
// The scene of the grid in the kit's model store.
void Model3D_Build(Graviel2006_Job& G);
void Model3D_Redraw(Graviel2006_Job& G);
// The light and observer control dialogs (130, 123) and their sketches.
void Draw_Light_Indicator(Graviel2006_Job& G);
void Draw_Observer_Indicator(Graviel2006_Job& G);
void Light_Control_Dialog(Graviel2006_Job& G);
void View_Control_Dialog(Graviel2006_Job& G);
// Two decimals right-aligned in eight characters.
std::string Position_Text(double v);
// One event of the model window; false when the window has been closed.
bool Model3D_Event(Graviel2006_Job& G, int type, int value, int window, double x, double y);
// The model window and its loop, until it is closed.
void Model3D_Main(Graviel2006_Job& G);
// Opens the window and draws the model without entering the loop (Model3D_Main uses it).
void Model3D_Open(Graviel2006_Job& G);

}  // namespace graviel2006
