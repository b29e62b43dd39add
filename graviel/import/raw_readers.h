// Readers of laboratory X-ray formats: UXD and DQL files (format 9, UXD multiscans 56) and the
// PANalytical and Philips files (UDF, JCP, CSV, XRDML and the old extension-less layout, format
// 13; XRDML multiscans 58). They read the open data unit into the store like every reader.
#pragma once

#include <string>

#include "graviel/model/raw_readers_types.h"
#include "graviel/model/settings_types.h"

namespace KSX_Pattern_Layouts {
struct Sc_Scan;
}

namespace graviel {

struct Graviel_Job;

// Asks ".UXD data:": counts or counts per second; false on Cancel.
bool dialog_box_cps(Graviel_Job& G, bool& per_second);

void data_socabim(Graviel_Job& G, const std::string& mode);
void data_baxs_dql(Graviel_Job& G);
void data_panalytical_udf(Graviel_Job& G);
void data_panalytical_jcp(Graviel_Job& G);
void data_panalytical_csv(Graviel_Job& G);
void data_panalytical_xrdml(Graviel_Job& G, const std::string& mode);
void data_old_philips(Graviel_Job& G);

// The loader's part for formats 9, 13 and 51 to 58: the extension check, the store's preparation
// and the reader; sets reader_ran when a reader read the file and multi_label when the slots 1
// to Npat are the scans, counters or analysers of one file, labelled multi_label and the number
// ("scan_#", "counter_", "analyser_"). False when the format is not one of these.
bool read_raw_format(Graviel_Job& G, int format, const std::string& name, bool& reader_ran, std::string& multi_label);
// The extension check of formats 9, 13 and 15: sets the flag of the name's extension (udf, csv,
// jcp, xrdml, txt, asc, uxd, dql) and is false, after the warning box, when the extension is none
// of the eight. True for a name without extension and for every other format.
bool data_file_extension(Graviel_Job& G, int format, const std::string& name);

}  // namespace graviel

namespace graviel {

// ---- Multicolumn .XYY files ----

// Number of TAB characters in the first 256 characters of the line.
void get_tab_nb(const std::string& line, int& count, int length = 256);
// Loads the TAB-separated table named by current_file_name: column 1 is x, every other column
// one pattern (with its "sig(" column of sigmas after it when there is one). The store is made
// 1000 patterns of 1000 points. A bad file changes nothing in the store.
void lecture_fichier_xyy(Graviel_Job& G);

}  // namespace graviel

namespace graviel {

// ---- Multiscan normalisation ----

// Brings the scans of a multiscan load (formats 56 and 58) to one counting time per step, merges
// them sorted by x into "<stem>_INSTRM10.dat" beside the data file and, unless origin begins
// with "CMD" (a command file), loads that file in place of the scans.
void constant_time_normalization(Graviel_Job& G, const std::string& origin);

}  // namespace graviel

namespace graviel {

// ---- Powder CIF profiles (result format 105) ----

// Counts the diffractograms of the open CIF file and positions it for the reader.
void lecture_fichier_cif_profile_nb_pattern(Graviel_Job& G);
// Reads observed and calculated profiles, wavelength, title and the first reflection loop.
void lecture_fichier_cif_profile(Graviel_Job& G);
// Swap a time-of-flight CIF pattern between its TOF and d-spacing abscissae.
void passage_tof_d_cif(Graviel_Job& G);
void passage_d_tof_cif(Graviel_Job& G);

}  // namespace graviel

namespace graviel {

// ---- Raw multi-detector step scans ----
void data_esrf_multi_analysers(Graviel_Job& G);   // one pattern per analyser
void read_7w4(Graviel_Job& G, int& n_counters);     // 50 or 20 counters
void read_mpd(Graviel_Job& G);                    // 70 counters, seven modules of ten
void data_k53_k86(Graviel_Job& G);                // 400 or 800 cells, one pattern
void read_9w2(Graviel_Job& G);                    // one pattern

}  // namespace graviel

namespace graviel {

// ---- Single-crystal scans (9W6) ----

// The store made patterns x points (settings read again; file, format and active pattern kept).
void redimension_store(Graviel_Job& G, int patterns, int points);
// Reads the scans of the open file into the store, one pattern each.
void read_9w6(Graviel_Job& G);
// The records of one scan, as the shared parser read them, into slot Npat; hkl and delta receive
// the hkl of the point and its change from the reflection's hkl.
void read_9w6_scan(Graviel_Job& G, const KSX_Pattern_Layouts::Sc_Scan& scan, double hkl[3], double delta[3]);
// Makes the active pattern the scan on screen (drawn alone when the store holds several).
void get_num_file_on_screen_features(Graviel_Job& G);
// Moves step scans through the store, or to the next numbered file (at_end 1 when it is missing).
void plot_another_hkl(Graviel_Job& G, int step, int& at_end);

}  // namespace graviel

namespace graviel {

// ---- Microstructure files (formats 201 to 204) ----

// Loads current_file_name as format Num_file_format (201 to 204) into one new slot.
void lecture_mic_file(Graviel_Job& G);
void lecture_fichier_whp_ass(Graviel_Job& G);
void lecture_fichier_tvmic(Graviel_Job& G);
void lecture_fichier_ipc(Graviel_Job& G);
// Convert all the patterns between the Williamson-Hall and the average size-strain plots.
void change_from_ass_to_whp(Graviel_Job& G);
void change_from_whp_to_ass(Graviel_Job& G);
// Writes the active pattern as a WHP or ASS file chosen by the user.
void save_as_mic_file(Graviel_Job& G);

}  // namespace graviel

namespace graviel {

// ---- Sequential microstructure results ----

// Takes a slot, lists the reflections of the file and lets the user choose one ("?" first: no
// phase, else the second character is the phase number).
void lecture_seq_mic(Graviel_Job& G, const std::string& phase_text);
void mic_hkl_list_dialog_box(Graviel_Job& G, const std::string& phase_text);
// Fills slot Npat with the size or strain of the chosen reflection in every block of the file.
void read_tvseq_mic_file(Graviel_Job& G);

}  // namespace graviel

namespace graviel {

// Lets the user pick a scan of the store by its label and shows it.
void select_hkl_reflexion(Graviel_Job& G);
// The list of the scans; choice is the scan number picked (click_on_ok when one was).
void select_hkl_dialog_box(Graviel_Job& G, int& choice);

}  // namespace graviel
