// The job object of the windowed Fourier program: the shell state, the Fourier job, the colour
// settings, the map and its view, the plot window's state and the main window's status texts.
// One instance per run, passed to the routines that use it.
#pragma once

#include <array>
#include <string>

#include "fourier/ombrel/ombrel_map.h"
#include "fourier/ombrel/ombrel_plot.h"
#include "fourier/ombrel/ombrel_section.h"
#include "fourier/ombrel/ombrel_state.h"

namespace ombrel {

struct Ombrel_Job {
  Shell_State Shell;
  Fourier_Job Job;
  Colour_Settings Colours;
  // The export names of the plot window.
  std::string Export_Meta_File, Export_PS_File;
  // The map limits held for the plot: x, y, z minimum and maximum.
  std::array<double, 6> Plot_Limits{};
  // Why ombrel.set could not be written.
  std::string Settings_Error_Text;
  Fourier_Map Map;
  Map_View View;
  Section Current_Section;
  Plane_Def Plane;
  Companion_Structure Companion;
  Contour_Levels Levels;
  Plot_State Plot;
  Iso_State Iso;
  // The three parts of the main window's status bar.
  std::array<std::string, 3> Status_Parts;
};

}  // namespace ombrel
