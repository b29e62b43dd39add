// KSX_Instrm_Data: the raw data files ("numors") of the institute's powder and single-crystal
// diffractometers. Numor records and lists, the block layer of numor files, the location of a
// numor in the data tree (unpacking compressed copies with the outside archiver), the readers by
// instrument, and the conversion of powder numors into a Diffraction_Pattern.
//
// Directories use the system's path separator ('/' here, '\' on Windows); file paths given by the
// caller may use either.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "math/ksx_array.h"
#include "patterns/ksx_diffraction_patterns.h"

namespace KSX_Instrm_Data {

using KSX_Diffraction_Patterns::Diffraction_Pattern;

// ---- Numor records ----

// Error state of the module: false when the last operation succeeded; the text keeps at most 150
// characters.
inline bool Instrm_Data_Error = false;
inline std::string Instrm_Data_Error_Text;
// The numor file being read when the error arose (blank outside the readers).
inline std::string Instrm_Data_Error_File;

// The header-only request: while true the numor readers fill the header fields and skip the
// detector counts. The dispatchers set it for one call asked with info true.
inline bool Header_Only = false;

// One numor of a powder or liquids diffractometer. The 2-D arrays hold one frame per column
// (element (i, k) belongs to frame k); an empty array is an unallocated one.
struct Powder_Numor_Type {
  int numor = 0;
  int principal_angle = 0;
  int angle_calc_type = 0;
  std::string header;     // 32
  std::string instrm;     // 12
  std::string title;      // 32
  std::string scan_type;  // 8
  std::array<double, 5> angles{};      // phi, chi, omega, gamma, psi
  std::array<double, 3> scans{};       // start, step, width
  double monitor = 0.0;
  double time = 0.0;
  double wave = 0.0;
  std::array<double, 5> conditions{};  // set-point, regulation, sample temperature, voltmeter, field
  int n_pixels = 0;
  int n_frames = 0;
  int n_angles = 0;
  std::array<int, 11> aux_ints{};
  ksx::Array<double, 2> frame_values;  // per frame: time, monitor, total counts, angles
  ksx::Array<double, 2> counts;        // counts(cell, frame)
};

// One numor of a single-crystal diffractometer.
struct SXTAL_Numor_Type {
  std::string filename;  // 512
  int numor = 0;
  int principal_angle = 0;
  int angle_calc_type = 0;
  std::string header;
  std::string instrm;
  std::string title;
  std::string scan_type;
  std::array<double, 3> hmin{};
  std::array<double, 3> hmax{};
  std::array<double, 5> angles{};
  std::array<std::array<double, 3>, 3> ub{};
  std::array<double, 3> dh{};
  std::array<double, 3> scans{};
  double preset = 0.0;
  double wave = 0.0;
  double aux_real = 0.0;
  double cpl_fact = 0.0;
  std::array<double, 5> conditions{};
  int n_pixels = 0;
  int n_frames = 0;
  int n_angles = 0;
  std::array<int, 11> aux_ints{};
  int header_lines = 0;
  int frame_lines = 0;
  std::vector<int> frame_list;
  ksx::Array<double, 2> frame_values;
  ksx::Array<double, 2> counts;
};

// The named parameters of a numor, section by section: n values, their names (40 characters; the
// counts section has one name for the whole list) and values.
template <class T>
struct Numor_Info_Section {
  int n = 0;
  std::vector<std::string> names;
  std::vector<T> values;
};

struct Numor_Info_Type {
  int numor = 0;
  std::string instrm;    // 4
  std::string exp_name;  // 10
  std::string date;      // 20
  std::string title;     // 80
  Numor_Info_Section<std::string> sample_info;  // values of 80 characters
  Numor_Info_Section<double> optics_params;
  Numor_Info_Section<double> mono_motors;
  Numor_Info_Section<double> diff_motors;
  Numor_Info_Section<double> detector_params;
  Numor_Info_Section<int> acq_flags;
  Numor_Info_Section<double> acq_params;
  Numor_Info_Section<double> sample_status;
  Numor_Info_Section<int> counts_info;
};

void Reset_Instrm_Data_Error();
// The error text followed by the file it arose in, for callers that show it.
std::string Instrm_Data_Error_Message();
// Empties the record and stores the three sizes (0 when absent); with n_frames > 0 it allocates
// frame_values (n_angles x n_frames) and counts (n_pixels x n_frames) for the positive sizes.
void Init_Powder_Numor(Powder_Numor_Type& num, std::optional<int> n_angles = std::nullopt,
                       std::optional<int> n_pixels = std::nullopt, std::optional<int> n_frames = std::nullopt);
void Init_SXTAL_Numor(SXTAL_Numor_Type& num, std::optional<int> n_angles = std::nullopt,
                      std::optional<int> n_pixels = std::nullopt, std::optional<int> n_frames = std::nullopt);
// A list of max(n, 0) records, each initialised with the sizes. The allocators take the cell count
// before the angle count.
void Alloc_Powder_Numors(int n, std::optional<int> n_pixels, std::optional<int> n_angles,
                         std::optional<int> n_frames, std::vector<Powder_Numor_Type>& numors);
void Alloc_SXTAL_Numors(int n, std::optional<int> n_pixels, std::optional<int> n_angles,
                        std::optional<int> n_frames, std::vector<SXTAL_Numor_Type>& numors);

// Positions and cell efficiencies of the detectors of one multi-detector diffractometer.
struct Calibration_Type {
  std::string instrm;             // 12: "QA7", "QC5", "QD2" or "QK5"
  int n_det = 0;
  int n_cells = 0;
  std::vector<double> positions;  // positions[d-1]: angle of detector d
  ksx::Array<double, 2> effic;    // effic(cell, detector)
  ksx::Array<std::uint8_t, 2> active;  // active(cell, detector): 1 when the cell is in use
};

// Reads a calibration file of the instrument (QA7, QC5, QD2 or QK5, any case).
void Read_Calibration_File(std::string_view filename, std::string_view instrm, Calibration_Type& calib);
void Read_Calibration_QA7(std::string_view filename, Calibration_Type& calib);
void Read_Calibration_QC5(std::string_view filename, Calibration_Type& calib);
void Read_Calibration_QD2(std::string_view filename, Calibration_Type& calib);
void Read_Calibration_QK5(std::string_view filename, Calibration_Type& calib);

// ---- Numor file blocks ----
// A numor file is a sequence of blocks, each starting with a marker line of ten equal letters
// (R, A, S, F, I, J or V). Lines are passed as a file image: line i (1-based) is lines[i-1].

inline constexpr int N_Block_Kinds = 7;  // R, A, S, F, I, J, V

// What a numor reader works with while it reads one file: the file, named with every error set
// meanwhile; and the first block value that was no finite number, kept across the later blocks
// (each block read clears the error state) so that the dispatcher still reports it after the
// read. The dispatchers hold one for their call; a reader called without one uses its own.
struct Numor_Reader_Type {
  std::string current_file;
  std::string damaged_value_text;
};

// The blocks of the numor file image counted and located last (module state, one file at a
// time): the count of each kind, where each block lies, and what the block readers took last
// (the text lines of any block, the reals of an F block, the integers of an I or J block).
inline std::array<int, N_Block_Kinds> Block_Counts{};
inline ksx::Array<int, 3> Block_Lines;  // (kind, occurrence, 1: marker line / 2: last line)
inline std::vector<std::string> Block_Text;
inline int N_Block_Text = 0;
inline std::vector<double> Block_Reals;
inline int N_Block_Reals = 0;
inline std::vector<int> Block_Ints;
inline int N_Block_Ints = 0;

void Count_Numor_Blocks(const std::vector<std::string>& lines, int n);
void Locate_Numor_Blocks(const std::vector<std::string>& lines, int n);
void Read_R_Block(const std::vector<std::string>& lines, int first, int last, int& numor, int& extra);
// text receives at most text_len characters.
void Read_A_Block(const std::vector<std::string>& lines, int first, int last, int& n_chars, std::string& text,
                  std::size_t text_len);
void Read_S_Block(const std::vector<std::string>& lines, int first, int last, int& s1, int& s2, int& s3,
                  int& s4, int& s6);
void Read_F_Block(const std::vector<std::string>& lines, int first, int last);
void Read_I_Block(const std::vector<std::string>& lines, int first, int last);
void Read_J_Block(const std::vector<std::string>& lines, int first, int last);
void Read_V_Block(const std::vector<std::string>& lines, int first, int last);

// ---- Data tree and numor location ----

// Start value of the data tree's root and of the scratch directory, until the environment or
// the program sets them.
inline constexpr std::string_view Default_Data_Dir = "c:\\diffraction_Windows\\ostreldata\\";
inline std::string Data_Dir{Default_Data_Dir};  // set by Init_Data_Directory or Set_Data_Directory
inline bool Data_Dir_Exists = false;
inline std::string Temp_Dir{Default_Data_Dir};
inline bool Temp_Dir_Exists = false;
inline std::string Instrm_Dir;
inline bool Instrm_Dir_Exists = false;
inline std::string Instrm_Geom_Dir;
inline bool Instrm_Geom_Dir_Exists = false;
// The archiver and its arguments, split at blanks into the argument vector it is started with;
// "7z e -y -so" when blank at the time of use. It writes the unpacked data to standard output.
inline std::string Uncompress_Command;
// Root of the data tree when OSTRELDATA is not set: the installation's share of the data.
inline constexpr std::string_view Ostrel_Data_Share = "/srv/ostreldata";

void Init_Data_Directories();
// Puts the directories, their flags and the archiver command back to their start values (for a
// caller, such as a test, that changed them).
void Reset_Data_Directories();
void Init_Data_Directory();
void Init_Temp_Directory();
void Set_Data_Directory(std::string_view directory);
void Set_Instrm_Directory(std::optional<std::string_view> work_dir = std::nullopt,
                          std::optional<std::string_view> instrm = std::nullopt,
                          std::optional<int> year = std::nullopt, std::optional<int> cycle = std::nullopt);
void Set_Instrm_Geom_Directory(std::optional<std::string_view> directory = std::nullopt);
void Set_Uncompress_Command(std::string_view command);
// path: the file to read, blank when not found; source_path: the last candidate tried (the
// compressed file when it was unpacked).
void Locate_Numor_File(int numor, std::string_view instrm, std::string& path,
                       std::optional<int> year = std::nullopt, std::optional<int> cycle = std::nullopt,
                       std::string* source_path = nullptr);

// ---- Reading numors by instrument ----

void Read_Powder_Numor(std::string_view filevar, std::string_view instrm, Powder_Numor_Type& num,
                       std::optional<bool> info = std::nullopt);
// Each reader also takes the context it reads with (see Numor_Reader_Type).
void Read_Numor_QK5(std::string_view filename, Powder_Numor_Type& num);
void Read_Numor_QK5(std::string_view filename, Powder_Numor_Type& num, Numor_Reader_Type& reader);
// Every parameter block of a QK5 numor with the names of its parameters.
void Read_Numor_Info_QK5(std::string_view filename, Numor_Info_Type& info);
void Read_Numor_QA7(std::string_view filename, Powder_Numor_Type& num);
void Read_Numor_QA7(std::string_view filename, Powder_Numor_Type& num, Numor_Reader_Type& reader);
void Read_Numor_QB3(std::string_view filename, Powder_Numor_Type& num);
void Read_Numor_QB3(std::string_view filename, Powder_Numor_Type& num, Numor_Reader_Type& reader);
void Read_Numor_QC5(std::string_view filename, Powder_Numor_Type& num);
void Read_Numor_QC5(std::string_view filename, Powder_Numor_Type& num, Numor_Reader_Type& reader);

// Single-crystal numors; frames (QJ9 only) selects the frames to read, all when absent.
void Read_SXTAL_Numor(std::string_view filevar, std::string_view instrm, SXTAL_Numor_Type& num,
                      std::optional<bool> info = std::nullopt, const std::vector<int>* frames = nullptr);
void Read_Numor_QE8(std::string_view filename, SXTAL_Numor_Type& num);
void Read_Numor_QE8(std::string_view filename, SXTAL_Numor_Type& num, Numor_Reader_Type& reader);
void Read_Numor_QF4(std::string_view filename, SXTAL_Numor_Type& num);
void Read_Numor_QF4(std::string_view filename, SXTAL_Numor_Type& num, Numor_Reader_Type& reader);
void Read_Numor_QH1(std::string_view filename, SXTAL_Numor_Type& num);
void Read_Numor_QH1(std::string_view filename, SXTAL_Numor_Type& num, Numor_Reader_Type& reader);
// QJ9 frame files: the header once per file (the record keeps its file name), then the selected
// frames; the file stays connected to its unit between calls.
void Read_Numor_QJ9(std::string_view filename, SXTAL_Numor_Type& num, const std::vector<int>* frames = nullptr);
void Read_Numor_QJ9(std::string_view filename, SXTAL_Numor_Type& num, const std::vector<int>* frames,
                    Numor_Reader_Type& reader);
// Lines before the first frame and lines of one frame of a QJ9 file.
void Count_Numor_Lines(std::string_view filename, int& header_lines, int& frame_lines);
void Read_Numor_QD2(std::string_view filevar, Powder_Numor_Type& num);
void Read_Numor_QD2(std::string_view filevar, Powder_Numor_Type& num, Numor_Reader_Type& reader);

// ---- Numors to diffraction patterns ----

// The calibration, when given, is used by the call it is given to.
void Sum_Powder_Numors(const std::vector<Powder_Numor_Type>& numors, int n_numors,
                       const std::vector<bool>& active, Powder_Numor_Type& sum,
                       const Calibration_Type* calibration = nullptr);
void Numor_To_Pattern(const Powder_Numor_Type& numor, Diffraction_Pattern& pattern,
                      std::optional<double> monitor_norm = std::nullopt);
void Numors_To_Pattern_QA7(const std::vector<Powder_Numor_Type>& numors, int n_numors,
                           const std::vector<bool>& active, Diffraction_Pattern& pattern,
                           std::optional<double> monitor_norm = std::nullopt,
                           const Calibration_Type* calibration = nullptr);
void Numors_To_Pattern_QD2(const std::vector<Powder_Numor_Type>& numors, int n_numors,
                           const std::vector<bool>& active, Diffraction_Pattern& pattern,
                           std::optional<double> monitor_norm = std::nullopt,
                           std::optional<int> bank = std::nullopt,
                           const Calibration_Type* calibration = nullptr);
void Add_Powder_Numors(const std::vector<Powder_Numor_Type>& numors, int n_numors,
                       const std::vector<bool>& active, Diffraction_Pattern& pattern,
                       std::optional<double> monitor_norm = std::nullopt,
                       std::optional<int> bank = std::nullopt,
                       const Calibration_Type* calibration = nullptr);

// ---- Diffractometer description and orientation ----

struct Diffractometer_Type {
  std::string info;        // 80
  std::string name;        // 12
  std::string geom;        // 15: any text containing "Laue" marks a Laue instrument
  std::string bl_frame;    // 6
  std::string dist_units;  // 4
  std::string angl_units;  // 4
  std::string det_type;    // 30
  double dist_samp_detr = 0.0;
  double wave_min = 0.0;
  double wave_max = 0.0;
  double vert_size = 0.0;
  double horiz_size = 0.0;
  double anode_gap = 0.0;
  double cathode_gap = 0.0;
  int np_vert = 0;
  int np_horiz = 0;
  int igeom = 0;
  int ipsd = 0;
  std::array<double, 3> e1{}, e2{}, e3{};
  int num_ang = 0;
  std::array<std::string, 15> ang_names;
  std::array<std::array<double, 2>, 15> ang_limits{};
  std::array<double, 15> ang_offsets{};
  int num_disp = 0;
  std::array<std::string, 10> disp_names;
  std::array<std::array<double, 2>, 10> disp_limits{};
  std::array<double, 10> disp_offsets{};
  std::array<double, 3> det_offsets{};
  ksx::Array<double, 2> alphas;  // alphas(horizontal pixel, vertical pixel)
};

using Matrix3 = std::array<std::array<double, 3>, 3>;

struct SXTAL_Orient_Type {
  bool orient_set = false;
  double wave = 0.0;
  Matrix3 ub{};
  Matrix3 ubinv{};
  Matrix3 setting{};
};

inline Diffractometer_Type Current_Instrm;
inline SXTAL_Orient_Type Current_Orientation;
inline bool Current_Instrm_Set = false;

// Reads an instrument description file of keyword lines into Current_Instrm.
void Read_Current_Instrm(std::string_view file_name);
// Stores the wavelength and setting x UB (UB alone without a setting) as the current orientation.
void Set_Current_Orientation(double wave, const Matrix3& ub, const std::optional<Matrix3>& setting = std::nullopt);
// The built-in four-circle diffractometer, or with laue given the built-in Laue diffractometer.
void Set_Default_Instrm(std::optional<bool> laue = std::nullopt,
                        std::optional<std::array<double, 2>> wave_limits = std::nullopt);
// Writes wave and ub into the WAVE line and the UBMAT rows of the file (keeping a ".bak" copy)
// and makes them the current orientation.
void Update_Current_Instrm_File(std::string_view file_name, const Matrix3& ub, double wave);
// The current instrument as a report, or with as_file given as the lines of an instrument file.
void Write_Current_Instrm(std::optional<int> lun = std::nullopt, std::optional<bool> as_file = std::nullopt);
// Column frame of the numor's counts laid out as an image of the current detector
// (image(h, v), h = 1 .. np_horiz), in orientation 1 to 4; optionally times the pixel efficiencies.
void Numor_Frame_Image(int frame, int orientation, const SXTAL_Numor_Type& num, ksx::Array<double, 2>& image,
                       std::optional<bool> apply_alphas = std::nullopt);

// ---- Reports and cycle codes ----

// Header of a powder numor, on the unit or standard output.
void Write_Powder_Numor_Info(const Powder_Numor_Type& num, std::optional<int> lun = std::nullopt);
// Cycle folders from the current year's cycle 7 backwards: restart true starts the walk, false
// repeats the current code, a call without it steps back one cycle; blank for the cycles of
// year 72, where the data tree begins. The module keeps where the walk stands.
std::string Get_Cycle_Code(std::optional<bool> restart = std::nullopt);
// The named parameters of a numor, with the layout of its instrument (QK5, QB3; others the head only).
void Write_Numor_Info_File(const Numor_Info_Type& info, std::optional<int> lun = std::nullopt);
void Write_Powder_Numor_Frames_Info(const Powder_Numor_Type& num, std::optional<int> lun = std::nullopt);
void Write_SXTAL_Numor_Info(const SXTAL_Numor_Type& num, std::optional<int> lun = std::nullopt);
void Write_SXTAL_Numor_Frames_Info(const SXTAL_Numor_Type& num, std::optional<int> lun = std::nullopt);

}  // namespace KSX_Instrm_Data
