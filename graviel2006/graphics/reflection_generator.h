// Reflections of a trial cell and space group inside the visible x window, kept as marks of the
// 2-D plot (position, height from profile 1, indices), and the HKL generation window that sets
// the cell and moves it by track bars.
#pragma once

#include <array>
#include <string>
#include <vector>
#include "graviel2006/model/reflection_generator_types.h"

namespace graviel2006 {

struct Graviel2006_Job;

// Generates the marks of the window PlotXmin..PlotXmax; on failure error stays true, the reason
// is in message and the previous marks stay.
void HKLGen_Generate(Graviel2006_Job& G, bool& error, std::string& message);
// The dark-green lines of the marks inside xmin..xmax, from the bottom of the window up to
// their height, through the plot's mapping (data to page units).
void Draw_Generated_Reflections(Graviel2006_Job& G, double xmin, double xmax, double ymin, double ymax, double x0, double x1,
                                double y0, double y1);

// ---- The HKL generation window ----
void HKLGen_Setup(Graviel2006_Job& G, bool& error, std::string& message);
void HKLGen_Init_Ranges(Graviel2006_Job& G);
void HKLGen_Idle_State(Graviel2006_Job& G);
void HKLGen_Show_Cell(Graviel2006_Job& G);
// One message of window 156: type and the fields of the kit's message.
void HKL_Gen_Dialog(Graviel2006_Job& G, int type, int value, int field, int current_field);
// The main window's "HKL Gen" command.
void HKLGen_Command(Graviel2006_Job& G);

}  // namespace graviel2006
