// KSX_Structure_Input: reading crystal structures out of text held in memory. The module's
// error state, whole files loaded as lines, the item readers of KXF files (CELL, SPGR, ATOM,
// U_IJ/B_IJ/BETA, WAVE, RNGSL, TRANS), the CIF item readers and the CIF structure reader.
//
// Lines are held as a vector of texts; line number i (1-based) is Lines[i-1]. Ranges are given
// by their first and last line numbers; a last line beyond the vector counts as its end.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "formats/ksx_atoms.h"
#include "math/ksx_array.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"

namespace KSX_Structure_Input {

using Cell_Type = KSX_Crystal_Metrics::Cell_Type;
using SpaceGroup_Type = KSX_Crystallographic_Symmetry::SpaceGroup_Type;
using Xtal_Atom_Type = KSX_Atoms::Xtal_Atom_Type;
using Xtal_Atom_List_Type = KSX_Atoms::Xtal_Atom_List_Type;

// ---- Structure-file input state and KXF item readers ----

// Module error state (text at most 150 characters).
inline bool Input_Error = false;
inline std::string Input_Error_Text;

// The lines of a text file (at most 256 characters each); Line[i-1] is line i.
struct File_Lines_Type {
  int N_Lines = 0;
  std::vector<std::string> Line;
};

// Named points: Point_Name[i-1] (12 characters), Point_Tag[i-1] and Point_X(1:3, i).
struct Point_Set_Type {
  int N_Points = 0;
  std::vector<std::string> Point_Name;
  std::vector<int> Point_Tag;
  ksx::Matrix<double> Point_X;
};

void Init_Err_Input();

// Every line of the file into Lines; an empty or missing file sets the error state, which the
// reader does not clear (its caller does).
void Read_File_Lines(const std::string& Filename, File_Lines_Type& Lines);

// "CELL a b c alpha beta gamma": Line loses its first word.
void Get_KXF_Cell_Line(std::string& Line, std::array<double, 6>& Cell);
// "ATOM label species x y z [Biso [Occ [Moment [Charge]]]] [# info]": Line loses its first words.
void Get_KXF_Atom_Line(std::string& Line, Xtal_Atom_Type& Atom);
// "U_IJ/B_IJ/BETA u11 u22 u33 u12 u13 u23" for Atom; Kind "u_ij", "b_ij" or "beta".
void Get_KXF_Aniso_Line(const std::string& Line, Xtal_Atom_Type& Atom, const std::string& Kind);
// Atoms of the ATOM lines (keyword in column 1) from N_Ini to N_End, each with the anisotropic
// line that follows it. The list's array grows when it has too few records.
void Get_KXF_Atom_List(const std::vector<std::string>& Lines, int N_Ini, int N_End,
                       Xtal_Atom_List_Type& Atoms);
// Points of the ATOM lines from N_Ini to N_End; the arrays grow when they are too small.
void Get_KXF_Point_Set(const std::vector<std::string>& Lines, int N_Ini, int N_End,
                       Point_Set_Type& Points);
void Get_KXF_Cell_Values(const std::vector<std::string>& Lines, int N_Ini, int N_End,
                         std::array<double, 6>& Cell);
// Cell with standard deviations; Cartesian convention "A" when CarType is absent.
void Get_KXF_Cell(const std::vector<std::string>& Lines, int N_Ini, int N_End, Cell_Type& Cell,
                  std::optional<std::string> CarType = std::nullopt);
void Get_KXF_Wave(const std::vector<std::string>& Lines, int N_Ini, int N_End, double& Lambda1,
                  double& Lambda2, double& Ratio);
void Get_KXF_Rngsl(const std::vector<std::string>& Lines, int N_Ini, int N_End, double& Smin,
                   double& Smax);
// Text after SPGR (after SUBG when Subgroup is given, whatever its value), else after SPACEG.
void Get_KXF_Spgr(const std::vector<std::string>& Lines, int N_Ini, int N_End,
                  std::string& Spgr, std::optional<std::string> Subgroup = std::nullopt);
// TRANS: twelve numbers, matrix row by row then the origin shift.
void Get_KXF_Trans(const std::vector<std::string>& Lines, int N_Ini, int N_End,
                   std::array<std::array<double, 3>, 3>& Matrix, std::array<double, 3>& Orig);

// ---- end Structure-file input state and KXF item readers ----

// ---- CIF item readers ----
// Each reader looks for its item from N_Ini (moved to the line where the item was found) to
// N_End by the keyword search (case-blind, anywhere in a line, lines beginning with "!"
// skipped); the value is the rest of that line. Texts (title, names, symbols, formula) are taken
// from the next line when their own line gives none; symbols, formula and operators must be
// quoted. An absent or unreadable item leaves its default; none sets an error.

void Get_Cif_Cell(const std::vector<std::string>& Lines, int& N_Ini, int N_End,
                  std::array<double, 6>& Cell, std::array<double, 6>* Std = nullptr);
void Get_Cif_Chem_Name(const std::vector<std::string>& Lines, int& N_Ini, int N_End,
                       std::string& ChemName);
// Element symbols Elem_Type[0..N_Elem_Type-1] (2 characters; the vector's size is the room) and
// their counts N_Elem (same room) when given.
void Get_Cif_Formula(const std::vector<std::string>& Lines, int& N_Ini, int N_End,
                     int& N_Elem_Type, std::vector<std::string>& Elem_Type,
                     std::vector<double>* N_Elem = nullptr);
// Hall symbol of "_symmetry_space_group_name_Hall"; "?", "#" or an unquoted value give blank.
void Get_Cif_Hall(const std::vector<std::string>& Lines, int& N_Ini, int N_End,
                  std::string& Spgr_Hall);
// Hermann-Mauguin symbol of "_symmetry_space_group_name_H-M" (blank as for the Hall symbol)
// with its setting suffix normalised.
void Get_Cif_HM(const std::vector<std::string>& Lines, int& N_Ini, int N_End,
                std::string& Spgr_Hm);
void Get_Cif_Wave(const std::vector<std::string>& Lines, int& N_Ini, int N_End, double& Wave);
// Quoted operator texts of "_symmetry_equiv_pos_as_xyz" and of the lines after it up to a blank
// line (N_Ini then the line after it; unquoted lines skipped), into Oper_Symm[0..N_Oper-1]; the
// vector's size is the room (operators beyond it are not stored).
void Get_Cif_Symm(const std::vector<std::string>& Lines, int& N_Ini, int N_End, int& N_Oper,
                  std::vector<std::string>& Oper_Symm);
void Get_Cif_Title(const std::vector<std::string>& Lines, int& N_Ini, int N_End,
                   std::string& Title);
void Get_Cif_Z(const std::vector<std::string>& Lines, int& N_Ini, int N_End, int& Z);

// ---- end CIF item readers ----

// ---- CIF structure reader ----

// Cell, space group and atoms of data block Phase (1 when absent) of the first N_Lines lines.
// CarType goes to set_crystal_cell ("A" when absent). Failures set Input_Error; the reader never
// clears it.
void Read_Cif_Structure(const std::vector<std::string>& Lines, int N_Lines, Cell_Type& Cell,
                        SpaceGroup_Type& SpG, Xtal_Atom_List_Type& Atoms,
                        std::optional<std::string> CarType = std::nullopt,
                        std::optional<int> Phase = std::nullopt);
// Atom-site loop and anisotropic loop of N_Ini..N_End into a new list (N_Atoms atoms).
void Get_Cif_Atoms(const std::vector<std::string>& Lines, int& N_Ini, int N_End, int& N_Atoms,
                   Xtal_Atom_List_Type& Atoms);

// ---- end CIF structure reader ----

// ---- KXF job descriptions and KXF structure files ----

struct Range_Pair {
  double Low = 0.0;
  double High = 0.0;
};

// The job part of a KXF file. Per-pattern vectors have Num_Patterns entries ([k-1] is pattern
// k), Phase_Name Num_Phases and Cmd_Line Num_Cmd (empty when there is none).
struct Job_Description_Type {
  std::string Title;  // 120 characters
  int Num_Phases = 0;
  int Num_Patterns = 0;
  int Num_Cmd = 0;
  std::vector<std::string> Pat_Type;    // 16 characters
  std::vector<std::string> Phase_Name;  // 128 characters
  std::vector<std::string> Cmd_Line;    // 128 characters
  std::vector<Range_Pair> Range_Stl;
  std::vector<Range_Pair> Range_Q;
  std::vector<Range_Pair> Range_d;
  std::vector<Range_Pair> Range_2theta;
  std::vector<Range_Pair> Range_Energy;
  std::vector<Range_Pair> Range_TOF;
  std::vector<Range_Pair> Lambda;
  std::vector<double> Ratio;
  std::vector<double> Dtt1;
  std::vector<double> Dtt2;
};

// Title, patterns, phase names and command lines of lines N_Ini..N_End; reports nothing (a
// PATT_ line that does not fit "9fffff" ends the reading: it and the later patterns stay blank).
void Read_KXF_Job(const std::vector<std::string>& Lines, int N_Ini, int N_End,
                  Job_Description_Type& Job);

// Cell, space group and atoms of phase Phase (1 when absent) of the first N_Lines lines, and the
// job description of that phase when Job is given. CarType goes to set_crystal_cell ("A" when
// absent). Failures set Input_Error.
void Read_KXF_Structure(const std::vector<std::string>& Lines, int N_Lines, Cell_Type& Cell,
                        SpaceGroup_Type& SpG, Xtal_Atom_List_Type& Atoms,
                        std::optional<std::string> CarType = std::nullopt,
                        std::optional<int> Phase = std::nullopt,
                        Job_Description_Type* Job = nullptr);

// ---- end KXF job descriptions and KXF structure files ----

// ---- SHELX cards and structure reader ----

// Card readers of SHELX .ins/.res files. Each searches its card from N_Ini (moved to the line of
// a card found) to N_End and leaves its defaults when the card is absent or does not read.
// CELL (exactly 7 numbers) then ZERR (from the CELL line, exactly 7 numbers); all 0 by default.
void Get_Shx_Cell(const std::vector<std::string>& Lines, int& N_Ini, int N_End,
                  std::array<double, 6>& Cell, std::array<double, 6>* Std_Cell = nullptr,
                  double* Lambda = nullptr, int* Z = nullptr);
// SFAC words into Elem_Type[0..N_Elem_Type-1] (the vector's size is the room); UNIT into
// N_Elem (entries beyond the card's numbers 0) when given.
void Get_Shx_Sfac_Unit(const std::vector<std::string>& Lines, int& N_Ini, int N_End,
                       int& N_Elem_Type, std::vector<std::string>& Elem_Type,
                       std::vector<double>* N_Elem = nullptr);
// FVAR values into Fvar (the vector's size is the room); N_Fvar the number read, 1 by default.
void Get_Shx_Fvar(const std::vector<std::string>& Lines, int& N_Ini, int N_End, int& N_Fvar,
                  std::vector<double>& Fvar);
void Get_Shx_Latt(const std::vector<std::string>& Lines, int& N_Ini, int N_End, int& Latt);
// One operator text per SYMM card into Text[0..N_Symm-1] (the vector's size is the room); N_Ini
// ends on the line after the last SYMM card, unchanged when there is none.
void Get_Shx_Symm(const std::vector<std::string>& Lines, int& N_Ini, int N_End, int& N_Symm,
                  std::vector<std::string>& Text);
void Get_Shx_Title(const std::vector<std::string>& Lines, int& N_Ini, int N_End,
                   std::string& Title);
// Atom lines of N_Ini..N_End into a new list, with fixed parameters, free variables (the first
// N_Fvar values of Fvar) and riding displacements decoded. Elem_Type: the SFAC names.
void Get_Shx_Atoms(const std::vector<std::string>& Lines, int N_Ini, int N_End, int N_Fvar,
                   const std::vector<double>& Fvar, const std::vector<std::string>& Elem_Type,
                   const Cell_Type& Cell, Xtal_Atom_List_Type& Atoms);
// Cell, space group (LATT and SYMM as generators) and atoms of the first N_Lines lines; CarType
// goes to set_crystal_cell ("A" when absent). Cards are found anywhere in a line; a missing
// CELL card of seven numbers is the one error of the reader's own.
void Read_Shx_Structure(const std::vector<std::string>& Lines, int N_Lines, Cell_Type& Cell,
                        SpaceGroup_Type& SpG, Xtal_Atom_List_Type& Atoms,
                        std::optional<std::string> CarType = std::nullopt);

// ---- end SHELX cards and structure reader ----

// ---- Control-file phase reader ----

// Cell, space group and atoms of phase Phase (1 when absent) of the first N lines of a refinement
// control file, found by the comment markers and keywords its writer puts in every phase block.
// Frame goes to set_crystal_cell unchanged (the setter's default when absent). Atoms is always
// reset first; Cell and SpG change only when their lines are read. Failures set Input_Error,
// which the reader never clears. A missing cell, group or atom part is no error; the list has
// the records announced, those not read at their initial values. A Phase beyond the phases
// located reads line N alone; one outside 1 to 20 is refused. A symbol that does not build is
// the symmetry module's error; the atoms are read.
void Read_Pcr_Structure(const std::vector<std::string>& Lines, int N, Cell_Type& Cell,
                        SpaceGroup_Type& SpG, Xtal_Atom_List_Type& Atoms,
                        std::optional<std::string> Frame = std::nullopt,
                        std::optional<int> Phase = std::nullopt);

// ---- end Control-file phase reader ----

// ---- Structure-file dispatcher and phase location ----

// Reads the file once (at most 132 characters of each line) and hands its lines to the reader
// that the first three characters of Mode name, case-blind: "cif" Read_Cif_Structure, "pcr"
// Read_Pcr_Structure, "shx" Read_Shx_Structure, anything else (or no Mode) Read_KXF_Structure.
// Phase, Job_Info and Frame are passed on to the readers that take them, only when given. Atoms,
// and Job_Info and File_List when given, are reset first; File_List then receives the lines.
// A missing or empty file sets Input_Error; otherwise the reader's error state is the result.
void Read_Xtal_Structure_File(const std::string& File_Name, Cell_Type& Cell, SpaceGroup_Type& SpG,
                              Xtal_Atom_List_Type& Atoms,
                              std::optional<std::string> Mode = std::nullopt,
                              std::optional<int> Phase = std::nullopt,
                              Job_Description_Type* Job_Info = nullptr,
                              File_Lines_Type* File_List = nullptr,
                              std::optional<std::string> Frame = std::nullopt);

// Phases of a CIF (data blocks) or control file: N_Phases, Phase_Names[k-1] the name of phase k
// and Phase_Lines(1, k) / Phase_Lines(2, k) its first and last line (first index from the
// matrix's lower bound). The caller sizes both; the room is the smaller of Phase_Names.size()
// and the columns of Phase_Lines (none with fewer than two rows). A file with more phases than
// the room fills the room and sets Input_Error.
// Locate_Phases_In_File chooses by the extension after the last "." (CIF or PCR, case-blind).
void Locate_Phases_In_File(const std::string& File_Name, int& N_Phases,
                           std::vector<std::string>& Phase_Names, ksx::Matrix<int>& Phase_Lines);
void Locate_Cif_Phases(const std::string& File_Name, int& N_Phases,
                       std::vector<std::string>& Phase_Names, ksx::Matrix<int>& Phase_Lines);
void Locate_Pcr_Phases(const std::string& File_Name, int& N_Phases,
                       std::vector<std::string>& Phase_Names, ksx::Matrix<int>& Phase_Lines);

// ---- end Structure-file dispatcher and phase location ----

// ---- KXF writer ----

// The structure as a KXF file on Lun, a unit the caller has opened (and closes): TITLE (when
// Title is given), two comment lines, Cell with standard deviations, Spgr and the atom block.
// Reports nothing.
void Write_KXF(int Lun, const Cell_Type& Cell, const SpaceGroup_Type& SpG,
               const Xtal_Atom_List_Type& Atoms, std::optional<std::string> Title = std::nullopt);
// The atom block alone on Lun (6, standard output, when absent); with Cell, anisotropic atoms
// also get the comment line of their tensor in the other convention (betas or U).
void Write_KXF_Atoms(const Xtal_Atom_List_Type& Atoms, std::optional<int> Lun = std::nullopt,
                     const Cell_Type* Cell = nullptr);

// ---- end KXF writer ----

// ---- SHELX instruction writer ----

// SHELX instruction file File_Name: TITL, CELL, ZERR, LATT, SYMM, empty SFAC and UNIT, the job
// block of Job (0 PATT, 1 TREF, 2 least squares with the atoms, other codes none), HKLF 4, END.
// A group whose inversion centre is off the origin ends the file after ZERR with an error line.
// The file is written through a temporary file and stays attached to its unit (the one that
// held it, else 61) at its end; a failure to open or write it sets Input_Error.
void Write_Shx_Ins(const std::string& File_Name, int Job, const std::string& Title,
                   double Lambda, int Z, const Cell_Type& Cell, const SpaceGroup_Type& SpG,
                   const Xtal_Atom_List_Type& Atoms);

// ---- end SHELX instruction writer ----

// ---- CIF powder-profile writer and structure-report form ----
// Both write through a temporary file renamed into place, on the unit that already holds the
// file (closed first) or else unit 61, and close the file. A failure to open or write it sets
// Input_Error.

// The empty frame of a powder-profile block (18 lines); Block_Id 0 writes no identifier.
void Write_Cif_Profile_Block(const std::string& File_Name, int Block_Id);
// The empty CIF submission form of a structure report: Report_Kind 0 single crystal (404
// lines), 1 powder (462 lines), any other value the common items only (359 lines). A blank
// Block_Code gives the data block line "data_?".
void Write_Cif_Report_Form(const std::string& File_Name, int Report_Kind,
                           const std::string& Block_Code);

// ---- end CIF powder-profile writer and structure-report form ----

}  // namespace KSX_Structure_Input
