// The state of the main window's commands, tool bars and mouse messages in each plot mode.
#pragma once

namespace graviel2006 {

struct Graviel2006_Job;

void Set_Menus_None(Graviel2006_Job& G);
void Set_Menus_Single(Graviel2006_Job& G);
void Set_Menus_Multi(Graviel2006_Job& G);
void Set_Menus_Graph2DContour(Graviel2006_Job& G);
void Set_Menus_Graph3D(Graviel2006_Job& G);
void Set_Menus_Graph3DSurf(Graviel2006_Job& G);
void Set_MoveMode_Menus(Graviel2006_Job& G, int& mode);

// Command numbers of the main menu and its tool bars.
namespace Cmd {
inline constexpr int Open_Pattern = 40014, Open_Prf = 40016, Open_Buffer = 40015, Open_Raw = 40157;
inline constexpr int Save_Buffer = 40009, Print = 40122, Save_Graphic = 40044, Reset = 40019, Exit = 40005;
inline constexpr int Graph_2D = 40027, Graph_3D = 40028, Graph_Contour = 40031, Graph_3D_Surface = 40125;
inline constexpr int OpenGL_Model = 40022, Run_Tavrel = 40135, Run_Sequential = 40161;
inline constexpr int Admin_Excluded = 40034, Insert_Excluded = 40151, Delete = 40037, Sorting = 40025;
inline constexpr int Shift = 40141, Normalize = 40026, Offset_Align = 40149, Scaling_X = 40124, Scaling_Y = 40115;
inline constexpr int View_Target = 40111;
inline constexpr int Save_Free_Pattern = 40208, Save_XYS_Pattern = 40209, Save_Background = 40002;
}  // namespace Cmd

}  // namespace graviel2006
