// Outside viewers and the web browser: the question after an export, the viewers of the
// external-applications menu, the manuals and the documentation pages. Nothing is waited for.
#pragma once

#include <string>

namespace graviel {

struct Graviel_Job;

inline constexpr int Launch_Question_Dialog = 3477;

// After an export of kind "BMP", "PS" / "EPS" or "HGL": asks whether to show the file.
void launch_appli(Graviel_Job& G, const std::string& ext);
void run_ps_viewer(Graviel_Job& G);
void run_bmp_viewer(Graviel_Job& G);
void run_hgl_viewer(Graviel_Job& G);
// A manual of the suite's documentation (or tutorials) folder.
void run_pdf_reader(Graviel_Job& G, const std::string& name);
// A text guide of the suite's documentation folder (name alone without TAVREL) in the text
// editor; a missing guide is reported.
void edit_user_guide(Graviel_Job& G, const std::string& name);
// Reads GRAVIEL and TAVREL again (a defined one becomes its folder, without one final separator)
// and shows their values, or "not defined", in a box titled "Graviel message: Environment
// variables:".
void get_environment_variables(Graviel_Job& G);
// kind "PDF", "POSTSCRIPT", "BITMAP", "HGL" or "CIF" (commands 944-948).
void run_viewer(Graviel_Job& G, const std::string& kind);
// A page key of the suite or an address.
void launch_browser(Graviel_Job& G, const std::string& key);

// The command line of a viewer setting with its file: a quoted setting as written, else the
// path between double quotes; one blank; the file.
std::string viewer_command_line(const std::string& setting, const std::string& file);

}  // namespace graviel
