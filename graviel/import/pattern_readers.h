// Readers of the loader's numbered pattern formats beyond the free-format XY files: the
// instrument-numbered layouts (formats 2 to 8, 10 and the multi-bank format 14), the GSAS files
// (format 11), CPI (12) and Rigaku (15) files; the profile-fit file (.CVX) of the result files;
// the reflection list and the cell, wavelength and space group of a control file.
//
// Every reader works on the data unit that the loader opened and positioned on the first data
// line, fills slot Npat (the multi-bank readers fill Npat and the next slots) and the sigmas of
// that pattern in column 1 of sigY, and leaves Lecture_ok false after its message. A bad line is
// reported with the file name and the line number; the patterns loaded before stay.
#pragma once

#include <array>
#include <string>
#include <vector>
#include "graviel/model/pattern_readers_types.h"

namespace graviel {

struct Graviel_Job;

void lecture_fichier_instrm0(Graviel_Job& G);
void lecture_fichier_instrm1(Graviel_Job& G);
void lecture_fichier_instrm3(Graviel_Job& G);
void lecture_fichier_instrm4(Graviel_Job& G);
void lecture_fichier_instrm5(Graviel_Job& G);
void lecture_fichier_instrm6(Graviel_Job& G);
void lecture_fichier_instrm8(Graviel_Job& G);
void lecture_fichier_instrm11(Graviel_Job& G);
void lecture_fichier_instrm14(Graviel_Job& G);
void read_gsas(Graviel_Job& G);
void data_cpi(Graviel_Job& G);
void data_rigaku_txt(Graviel_Job& G);
void data_rigaku_asc(Graviel_Job& G);
void lecture_fichier_cvx(Graviel_Job& G);
void lecture_fichier_rietan2000_pat(Graviel_Job& G);
void lecture_fichier_vavude_gra(Graviel_Job& G);
void lecture_fichier_xnd(Graviel_Job& G);
void lecture_fichier_jana2000_2006_prf(Graviel_Job& G);
// Reads the XND reflection file into H_ref, X(:, 4), nombre_de_points(4) and n_phases.
void read_xnd_hkl(Graviel_Job& G, const std::string& hkl_name);

// ---- Reflection list and control file ----

// Asks for a reflection list ("*.txt") and reads it; redraws the plot when it was read.
void open_reflections_file(Graviel_Job& G);
// Reads the reflection list current_file_name into slot nb_pattern_to_plot + 1 (positions)
// and the texts of H_ref; the pattern counters stay.
void read_reflections_file(Graviel_Job& G);
// Takes the cell ("CELL"), the wavelength ("WAVE") or the space group ("SPACE_GROUP") of a
// control file into the hkl tools; silent, and a missing marker leaves the values as they were.
void read_pcr_file(Graviel_Job& G, const std::string& file_name, const std::string& keyword);

// The loader's dispatch to these readers: the INSTRM code recorded for a pattern of format fmt
// (-2 when the reader leaves it as it is, -1 when the format is not read here), and the call of
// the format's reader.
int instrm_code_of_format(int fmt);
void read_pattern_format(Graviel_Job& G, int fmt);

// ---- Single-crystal profile files ----
// The plot-type dialog of a single-crystal profile file.
void select_plot_type(Graviel_Job& G);
// Reads the reflection lines of a single-crystal profile file (after its second line) into slot
// 1 (F2calc = F2obs) or slots 1 to 3 of the other plot types.
void lecture_fichier_prf_cristal(Graviel_Job& G);
void sort_single_crystal_data(Graviel_Job& G);
// The axis legends of a single-crystal result plot.
void single_crystal_legends(Graviel_Job& G);

// The result-file dispatch to the readers of formats 100, 103, 104 and 106 (after: the slots
// the file takes after the first), and the labels of their slots (false when the labels of the
// refinement program's profile files apply).
void read_outside_result_file(Graviel_Job& G, int fmt, int& after);
// A result file whose last curve (slot Npat) has a single point: the "NPTS = 1" box and log
// lines, read_ok false.
void refuse_single_point_profile(Graviel_Job& G);
// Labels of the slots 1 to n of the result file just read (format Num_file_format).
void result_labels(Graviel_Job& G, int n);

// The kind-of-data choices: the INSTRM = 11 dialog (choice 1 normalised, 0 raw; false when
// cancelled) and the GSAS dialog (sets data_tof; false when it would mix the two kinds).
bool instrm11_data_type(Graviel_Job& G, int& choice);
bool dialog_box_2theta_tof(Graviel_Job& G);

}  // namespace graviel
