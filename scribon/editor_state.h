// The editor's record and the numbers of its menus, toolbar and main dialog.
#pragma once

#include <array>
#include <string>

namespace scribon {

struct Tool_Entry {
  int Menu_Id = 0;
  std::string Menu_Text;  // 20 characters
  std::string Command;    // 80 characters
};

struct Editor_State_Type {
  std::string File_Code;      // the control file's name without ".pcr"; blank: no file
  std::string Op_System;      // "WIND" or "UNIX"
  char Dir_Sep = '/';
  std::string Suite_Dir;      // $TAVREL
  std::string Help_Dir;       // Suite_Dir/scribon_htman/
  std::string Settings_File;  // scribon.set
  std::string Editor;         // external text editor; blank: the built-in viewer
  std::string Tavrel;         // refinement program to start
  std::string Browser;
  std::string LastDirectory;
  int N_Tools = 0;
  std::array<Tool_Entry, 10> Tools{};
  bool Saved = false;
  bool New_File = false;
  std::array<int, 7> Pcr_Stamp{};  // size, year, month, day, hour, minute, second
};

// Main dialog and its buttons.
inline constexpr int Main_Dialog = 181, About_Dialog = 102, Picture_Field = 1287, Main_Bitmap = 1287;
inline constexpr int Btn_General = 1002, Btn_Patterns = 1004, Btn_Phases = 1005, Btn_Refinement = 1030,
                     Btn_Constraints = 1457, Btn_Restraints = 1006, Btn_Output = 1008, Btn_Help = 9;
inline constexpr int Root_Menu = 30001, Root_Toolbar = 30102;

// Menu commands.
namespace Cmd {
inline constexpr int File = 40001, Editor_Popup = 40002, Tools = 40003, Help = 40004, Exit_Bar = 40005,
                     New = 40006, Open = 40007, Save = 40008, Save_As = 40009, View_Irf = 40010,
                     View_Shp = 40011, Exit = 40012, Tavrel = 40013, Conversions = 40014, Cif_Pcr = 40015,
                     Templates = 40016, Ins_Pcr = 40017, Simple_Calc = 40018, View_Cor = 40019,
                     Manual = 40020, About = 40021, Print = 40022, View_Pcr = 40023, View_Sum = 40024,
                     View_Out = 40025, View_Bac = 40026, View_Sub = 40027, View_Hkl = 40028,
                     View_Dat = 40029, View_Mic = 40030, View_Int = 40031, View_Sym = 40032,
                     View_Atm = 40033, View_Dis = 40034, View_Inp = 40035, Reload = 40036,
                     View_Unsaved = 40037, Pellix = 40038, Modalix = 40039, Vantor = 40040,
                     Close = 40041, User_Defined = 40042, User_First = 40043, Irf_Template = 40045,
                     Ombrel = 40102;
}

}  // namespace scribon
