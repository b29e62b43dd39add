// Data import of the plotting program: the loader of one data file into the next pattern slot
// (format dispatch, comment lines, labels, legends, default wavelength, the copy of pattern 1),
// the free-format XY reader, the result-file dispatch and the profile (.prf) readers.
//
// The loader works on the store (graviel_params.h) and the plot state (plot_state.h): the file
// current_file_name with the format Num_file_format goes into slot Npat (raised by one unless
// fichier_tampon is set); Lecture_ok tells the caller whether the pattern is in the store. A
// failed load gives its slot back and leaves the patterns loaded before as they were.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graviel/model/data_import_types.h"
#include "graviel/model/plot_driver_types.h"
#include "graviel/model/plot_state_types.h"
#include "graviel/model/text_fonts_types.h"

namespace graviel {

struct Graviel_Job;

// True while the command line or a command file drives the program (no reading box).
bool silent_mode(Graviel_Job& G);

// ---- Loader ----
void lecture_fichier(Graviel_Job& G);
// Positions the open data file on its first data line, past blank, "!", "#" and "REM" lines.
void lecture_lignes_commentaires(Graviel_Job& G, std::ifstream& unit, const std::string& file_name);
// The box of a file of more points than the store holds (MaxPoints), naming n; the load fails.
void increase_maxpoints(Graviel_Job& G, long long n);
// Room for a pattern of n points in the store; above MaxPoints the slot's point count is cut to
// MaxPoints, the box of increase_maxpoints names MaxPoints and the load fails (false).
bool room_for_points(Graviel_Job& G, long long n);
// The readers that stop once MaxPoints points are stored: n points fit when n is below MaxPoints;
// otherwise the box of increase_maxpoints names MaxPoints + 1 and the load fails (false).
bool below_capacity(Graviel_Job& G, long long n);
void definition_legendes(Graviel_Job& G);
// Pattern 1 back from the copies kept at its load: points, sigmas, name, units, title.
void harvel_file_features(Graviel_Job& G);
// The copies that harvel_file_features puts back, taken of pattern p: its points and sigmas,
// the units, the main legend, its format and file name.
void keep_reference_pattern(Graviel_Job& G, int p);
// Reads one line of the unit (its end of line removed); sets ier (0, -1 at the end) and counts
// the lines of data_unit in data_line.
bool read_line(Graviel_Job& G, std::ifstream& unit, std::string& line, std::size_t max_length = 512);

// Opens the data unit again at its first line.
bool reopen_data_unit(Graviel_Job& G, const std::string& name);
// The reader's message for a bad line, with the number of the line.
std::string at_line(Graviel_Job& G, const std::string& message);

// Reads the buffer list current_file_name (data-file names relative to its folder, after
// optional comment, COMMENT and TITLE lines) into the names of data_file 1 to
// nb_pattern_to_plot and legend_buf_text; sets fichier_tampon and Lecture_ok.
void lecture_fichier_tampon(Graviel_Job& G);

// ---- Readers ----
void lecture_fichier_format1(Graviel_Job& G);

// ---- Result files ----
void lecture_rietveld_file(Graviel_Job& G);
void dir_prf_files(Graviel_Job& G);
void info_erroneous_format(Graviel_Job& G);
// The difference curve (slot 3) below the patterns and the tick rows of slot 4.
void place_difference_and_ticks(Graviel_Job& G);
void lecture_fichier_prf(Graviel_Job& G);

}  // namespace graviel
