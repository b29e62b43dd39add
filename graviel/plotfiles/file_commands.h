// The commands of the File menu that open and save plot files, save data, points and peaks and
// export the picture, with the few point, peak and colour commands of other menus that write
// through the same routines.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace graviel {

struct Graviel_Job;

// The dispatcher cases of these commands: command number and routine.
const std::vector<std::pair<int, std::function<void(Graviel_Job&)>>>& file_cases();
// Command 112: a plot file chosen by the user; a damaged file is reported with its line and the
// plot shown before stays.
void open_gvz_file(Graviel_Job& G);
// Command 102: a raw data file in one of the raw formats, read in the raw space and linear
// scale and shown in those in force (a square-root scale becomes the linear one).
void open_raw_data_file(Graviel_Job& G);
// Runs read with the patterns brought back to the raw X space and the linear Y scale, then
// returns them to the space and scale in force; Lecture_ok tells the reading's success.
void read_in_2theta(Graviel_Job& G, const std::function<void(Graviel_Job&)>& read);
// The message of a plot file that could not be read, naming the file (without folder) and line.
void report_gvz_error(Graviel_Job& G, const std::string& name);
// True, after a warning box naming Max_Patterns, when every pattern slot is taken.
bool store_is_full(Graviel_Job& G);
// The start of an open chooser seeded with the last file of a kind: that name in the data folder
// (a name with a folder as it is; the data folder alone when the seed is blank).
std::string dialog_start(const Graviel_Job& G, const std::string& seed);
// The file picked in the open chooser seeded with seed (the kind's last file, which becomes the
// pick): its folder becomes the data folder, its name without folder the short name, and it the
// current and the selected file. Nothing when the chooser is cancelled.
std::optional<std::string> choose_data_file(Graviel_Job& G, const std::string& title, const std::string& filter,
                                            std::string& seed);
// The refusal of a command that needs data: "! No data on screen!".
void warning_no_file(Graviel_Job& G);
// The format numbers a command line may name (1) or not (0), and the load of the current file
// in format number; error 1 for a number out of every range.
void test_format(int number, int& ok);
void lecture_fichier_cmd(Graviel_Job& G, int number, int& error);

}  // namespace graviel
