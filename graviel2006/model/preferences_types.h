// The data of io/preferences: the job's block and the types it is made of.
#pragma once

#include <array>
#include <string>

namespace graviel2006 {

// One row of the "Profiles Data" tab: profile slot i is drawn with row ((i - 1) mod 12) + 1.
struct Profile_Style {
  int LineColour = 0;
  int LineStyle = 0;     // -1 none, 0 solid, 1 dotted, 2 dashed, 3 dot-dash, 4 dot-dot-dash
  int LinePitch = 1;     // 1..5
  int MarkerColour = 0;
  int MarkerType = 2;    // 1 none, 2 circle, 3..8 custom1..custom6
  int MarkerSize = 5;    // 1..30
  bool MatchColour = true;  // the marker colour follows the line colour
  bool operator==(const Profile_Style&) const = default;
};

// Colours are red + 256 green + 65536 blue; choices are 1-based indices into the dialog's lists.
struct Display_Preferences {
  std::array<Profile_Style, 12> ProfileStyles{};
  // Graph 2D
  std::string Title2DSingle;
  std::string Title2DMulti = "Plot multi file";
  int FrameBackColour = 150 + 256 * 200 + 65536 * 150;
  int FrameForeColour = 235 + 256 * 235 + 65536 * 235;
  int TitlePos = 3, TitleColour = 128 + 65536 * 64, TitleFont = 1, TitleStyle = 1, TitleSize = 20;
  int LabelXPos = 3, LabelXColour = 256 * 64 + 65536 * 128, LabelXFont = 1, LabelXStyle = 1, LabelXSize = 15;
  int LabelYPos = 7, LabelYColour = 256 * 64 + 65536 * 128, LabelYFont = 1, LabelYStyle = 1, LabelYSize = 15;
  int LegendPos = 3, LegendFont = 1, LegendStyle = 1, LegendSize = 10;
  int ScaleXFormat = 0, ScaleXColour = 0, ScaleXFont = 1, ScaleXStyle = 1, ScaleXSize = 12;
  int ScaleYFormat = 0, ScaleYColour = 0, ScaleYFont = 1, ScaleYStyle = 1, ScaleYSize = 12;
  // PRF profile
  int YcalcColour = 0;
  int YdifColour = 65536 * 255;
  int ReflColour = 256 * 128;
  int YcalcStyle = 0, YdifStyle = 0;
  int YcalcPitch = 1, YdifPitch = 1, ReflPitch = 1;
  int YcalcMarker = 2, YdifMarker = 2;
  int YcalcMarkerSize = 5, YdifMarkerSize = 5;
  bool LiveReflections = false;
  bool ShowExclRegions = true;
  int ExclColour = 192 + 256 * 192 + 65536 * 192;
  bool ExclMatchFore = true;
  bool ExclIgnoreSides = false;
  bool HideNegative = true;
  // 2-D contour plot
  std::string ContourTitle = "Plot 2D contour multi file";
  int ContourBackColour = 214 + 256 * 214 + 65536 * 214;
  int ContourForeColour = 255 + 256 * 255 + 65536 * 202;
  int ContourMinZColour = 50 + 256 * 50 + 65536 * 235;
  int ContourMaxZColour = 235 + 256 * 50 + 65536 * 50;
  int ContourType = 1;
  int FillColourCount = 20;  // 4, 8, 12, 16 or 20
  int ContourLevels = 30;    // 3..50
  std::array<int, 20> FillColours{};
  // 3-D plot and 3-D surface plot
  std::string Graph3DTitle = "Plot 3D multi file";
  int Graph3DBackColour = 220 + 256 * 200 + 65536 * 253;
  std::string SurfaceTitle = "Plot 3D surface multi file";
  int SurfaceBackColour = 193 + 256 * 193 + 65536 * 132;
  int SurfaceLatticeColour = 198 + 256 * 255 + 65536 * 198;
  int SurfaceMinZColour = 128;
  int SurfaceMaxZColour = 255 + 256 * 255;
  int SurfaceType = 1;
  // Quick View window
  int QuickViewBackColour = 164 + 256 * 202 + 65536 * 246;
  int QuickViewForeColour = 255 + 256 * 255 + 65536 * 255;
  bool QuickViewShowExcl = true;
  int QuickViewExclColour = 192 + 256 * 192 + 65536 * 192;
};
// The display preferences in use.
struct Preferences_Block {
  Display_Preferences DisplayPreferences;
};

}  // namespace graviel2006
