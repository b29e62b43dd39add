// The block of graviel_params and the types it is made of, without the routines
// (declared in graviel/base/graviel_params.h).
#pragma once

#include <array>
#include <string>

#include "math/ksx_array.h"

namespace graviel {

struct Graviel_Job;

// A logical element of the arrays (char, so that an element can be referenced: 0 false, 1 true).
using Logical = char;

// Thrown where the program stops (after its message has been shown); the main routine catches it.
struct Program_Stop {};

// Element of data_file.
struct File_Record {
  int format = 0;       // format number of the file
  std::string name;     // 256
  std::string title;    // 256
  std::string comment;  // 256
};

// Element of graviel_data_file, graviel_raw_data_file, prof_fit_file and MIC_file.
struct File_Type_Entry {
  std::string extension;  // 256
  std::string type;       // 256, the description shown with it
};

// Element of pattern and the other feature arrays.
struct Curve_Features {
  int color = 0;       // red + 256 green + 65536 blue, -1 the kit's default
  int type = 0;        // marker kind
  double size = 0.0;   // marker size
  int style = 0;       // line style
  int pen_width = 0;
};

// Element of H_ref. The reflection identification and labels know i_vk, i_phase, i_wave, wave,
// hkl and h, k, l as k_index (number of the propagation vector, 0 none), refl_phase, refl_kind
// (1 or 2, the first or second wavelength), refl_lambda, hkl_text and refl_hkl.
struct Reflection_Record {
  int code = 0;
  int i_vk = 0;
  int i_phase = 0;
  int i_wave = 0;
  double wave = 0.0;
  std::string hkl;  // 256
  int h = 0;
  int k = 0;
  int l = 0;
  double F2_obs = 0.0;
  double F2_calc = 0.0;
  double F_phase = 0.0;
  std::array<double, 3> k_components{};  // kx, ky, kz of the reflection's propagation vector
};

// Fixed table sizes used by the settings file and the menus.
inline constexpr int N_Pattern_Formats = 16;

inline constexpr int N_Raw_Formats = 8;

inline constexpr int N_Profile_Formats = 7;

inline constexpr int N_MIC_Formats = 4;

// Kind texts: the standard programs at 1..20 (ten, and up to ten more positions taken by keys
// named again), user program k at 20 + k (user_program_entry). At 9 + k, user program 1 and the
// tenth standard program would share entry 10 and overwrite each other's kind: the entries are
// kept apart so that every program keeps its own.
inline constexpr int N_Standard_Entries = 20;

inline constexpr int N_Programs = 32;

inline constexpr int N_User_Programs = 12;

inline constexpr int user_program_entry(int k) { return N_Standard_Entries + k; }

inline constexpr int N_Web_Sites = 5;

inline constexpr int N_User_Files = 4;

inline constexpr int N_Excluded_Regions = 100;

// Largest point count a pattern may have: a damaged header must not ask for gigabytes.
inline constexpr int Max_Store_Points = 2000000;

// The pattern arrays and program tables of one run (a field of its job).
struct Graviel_Params_Block {
  // ---- Limits ----
  int MaxCourbes = 0;
  int MaxPoints = 0;
  int MaxRefl = 0;

  // ---- Arrays 1-51, created by allocate_arrays in this order ----
  ksx::Array<File_Record, 1> data_file;                // MaxCourbes
  ksx::Array<File_Type_Entry, 1> graviel_data_file;    // 16
  ksx::Array<File_Type_Entry, 1> graviel_raw_data_file;  // 8
  ksx::Array<File_Type_Entry, 1> prof_fit_file;        // 7
  ksx::Array<File_Type_Entry, 1> MIC_file;             // 4
  ksx::Array<int, 1> MIC_Format_Fichier;               // MaxCourbes
  ksx::Array<int, 1> TV_format;                        // MaxCourbes
  ksx::Array<int, 1> nombre_de_points;                 // MaxCourbes: points of each pattern
  ksx::Array<double, 2> X;                             // MaxPoints x MaxCourbes
  ksx::Array<double, 2> Y;                             // MaxPoints x MaxCourbes
  ksx::Array<Logical, 1> fit_point;                       // MaxCourbes
  ksx::Array<int, 1> code;                             // MaxPoints
  ksx::Array<double, 1> Xmin, Xmax, Ymin, Ymax;        // MaxCourbes
  ksx::Array<int, 1> my_diffracto;                     // MaxCourbes
  ksx::Array<double, 1> Moniteur;                      // MaxCourbes
  ksx::Array<double, 1> step_size;                     // MaxCourbes
  ksx::Array<double, 1> longueur_d_onde;               // MaxCourbes: wavelength
  ksx::Array<double, 1> p1, p2;                        // MaxCourbes
  ksx::Array<double, 1> temperature;                   // MaxCourbes
  // The drawing and the legends know pattern, set_pattern, PRF_pattern, CVX_pattern and
  // MIC_pattern as pattern_features, pattern_features_in_setting_file, PRF_pattern_features,
  // CVX_pattern_features and MIC_pattern_features.
  ksx::Array<Curve_Features, 1> pattern;               // MaxCourbes: working features
  ksx::Array<Curve_Features, 1> set_pattern;           // MaxCourbes: from the settings file
  ksx::Array<Curve_Features, 1> PRF_pattern;           // MaxCourbes
  ksx::Array<Curve_Features, 1> set_PRF_pattern;       // MaxCourbes
  ksx::Array<Curve_Features, 1> CVX_pattern;           // MaxCourbes
  ksx::Array<Curve_Features, 1> set_CVX_pattern;       // MaxCourbes
  ksx::Array<Curve_Features, 1> MIC_pattern;           // MaxCourbes
  ksx::Array<Curve_Features, 1> set_MIC_pattern;       // MaxCourbes
  ksx::Array<Logical, 1> trace_pattern;                   // MaxCourbes: pattern is drawn
  ksx::Array<Logical, 1> trace_section;                   // 7
  ksx::Array<Reflection_Record, 1> H_ref;              // MaxRefl
  // 100: excluded regions (angle_min_zone_exclue and angle_max_zone_exclue to the profile
  // readers, which count them as n_excluded).
  ksx::Array<double, 1> ALOW, AHIGH;
  ksx::Array<std::string, 2> vecteur_k;                // 16 x 64, texts of 32
  ksx::Array<Logical, 1> write_indices_reflexion, write_position_reflexion,
      write_d_reflexion;                                      // 16
  ksx::Array<std::string, 1> version;                  // N_Programs: kind text of each outside program
  ksx::Array<int, 1> nb_dos_arg;                       // N_Programs
  ksx::Array<Logical, 1> tavrel_progr;                    // 12
  ksx::Array<std::string, 1> user_progr_name;          // 12, texts of 16
  ksx::Array<std::string, 1> user_progr, user_progr_help;  // 12
  ksx::Array<std::string, 1> web_site_name;            // 5, texts of 32
  ksx::Array<std::string, 1> web_site_address, web_site_comment;  // 5
  ksx::Array<std::string, 1> user_file_extension, user_file_name;  // 4

  // ---- Scratch arrays, created by allocate_tmp_arrays ----
  ksx::Array<double, 1> tmp_ALOW, tmp_AHIGH;                     // 100
  ksx::Array<double, 1> tmp_X, tempo_X, tmp_Y, tempo_Y, tmp_sigY;  // MaxPoints
  ksx::Array<int, 1> tmp_int;                                    // MaxPoints

  // ---- Created on demand by other parts of the program, released by deallocate_arrays ----
  ksx::Array<double, 2> sigY;                 // MaxPoints x patterns: point sigmas
  ksx::Array<Logical, 1> sigma, raw_sigma;       // per pattern: the pattern has sigmas
  ksx::Array<std::string, 1> XRDML_line, XRDML_intensities_line;
  ksx::Array<double, 1> X_IRESO_4, HG_IRESO_4, HL_IRESO_4;
  ksx::Array<double, 1> position_pic, intensite_pic, background_pic;

  // ---- Settings read from graviel.set that no other block holds ----
  std::string help_viewer = "winhlp32";  // the program that shows the help files
  int n_user_files = 0;                  // user file types of the "EDIT FILES" section
  int mic_command_line_plot = 1;         // plot choice (1-2) of a .MIC file given on the command line
  bool intrinsic_profile = false;        // determination of the intrinsic profile components

  // Test hook: when set, the creation of the array with this message name fails (for "X", the
  // enlargement of the point arrays too).
  std::string Fail_Allocation_Of;
};

}  // namespace graviel
