// The multicolumn .XYY table: tab-separated columns under one title line.
//
// Lines starting "!" that hold no tab are comments before the title line. The title line (a
// leading "!" dropped) names the columns: the first is x, each other an intensity column, or the
// sigma column of the intensity column before it when its title starts "sig(" (any case). Each
// data line gives x and one intensity, in the first intensity column that is not blank, and its
// sigma when the next column is a sigma column (blank reads as 0). A run of data lines whose
// intensity stands in one column is one pattern; a blank line is a data line without intensity.
// Fields are read from their first 16 characters, each as one free-format number (its first item).
#pragma once

#include <string>
#include <vector>

#include "patterns/ksx_pattern_layouts.h"

namespace KSX_Pattern_Layouts {

struct Xyy_Pattern {
  std::string label;        // the title of its intensity column
  int column = 0;           // that column, counted from 1
  bool has_sigma = false;   // the column after it is a sigma column
  std::vector<double> x, y, esd;  // esd is 0 for every point when has_sigma is false
  std::vector<int> lines;   // the line of the file of each point
};

struct Xyy_Table {
  std::vector<std::string> titles;  // one per column; titles[0] names x
  bool any_sigma = false;           // some column is a sigma column
  std::vector<Xyy_Pattern> patterns;
  Layout_Failure failure;
};

struct Xyy_Options {
  // Each line is cut to this many characters before it is read (a reader's line buffer).
  std::size_t line_width = std::string::npos;
};

// Reads the table from where the source stands. On a fault the patterns read before it are kept.
// Failure keys: "titles" (End_Of_File: no title line), "intensity" (Bad_Layout: a data line with
// no intensity), "value" (Bad_Value or Not_Finite: a field that holds no finite number),
// "data" (Too_Few_Points: no data line).
bool read_xyy(Line_Source& source, Xyy_Table& table, const Xyy_Options& options = {});

}  // namespace KSX_Pattern_Layouts
