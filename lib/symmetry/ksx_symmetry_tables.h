// KSX_Symmetry_Tables: the constant space-group data of the library: the table of the 612
// space-group settings, the 230 setting-equivalence records, the Wyckoff-position records and the
// generator rows of the 230 standard groups, with their builders, releases and lookup.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "math/ksx_const_table.h"

namespace KSX_Symmetry_Tables {

// ---- Module state, generator rows and lookup ----

// Error state of the module, cleared and set by get_generators alone.
inline bool Spg_Tables_Error = false;
inline std::string Spg_Tables_Error_Text;

// Generator rows of the 230 standard space groups: IT_Generators[n-1] is the 120-column row of
// group n (trailing blanks dropped): the Hermann-Mauguin symbol in columns 1-10, ":" in column
// 11, a blank, then the generators as coordinate triplets separated by ";". Constant data for
// the whole run; IT_Generators_Set tells that set_it_gen has been called.
extern const std::array<std::string_view, 230> IT_Generators;
inline bool IT_Generators_Set = false;

// Sets IT_Generators_Set; the rows are the same constant ones at every call.
void set_it_gen();

// Generator text of a standard space group named by its number or by its Hermann-Mauguin
// symbol (as spelled in the rows; case-blind, exact in blanks). On success genstr receives
// columns 12-120 of the row (the blank after the colon and the generators), cut to
// genstr_length, the length of the caller's field. A number outside 1-230 gives the text of
// group 1 and an error; an unknown symbol leaves genstr unchanged and gives an error. The
// outcome is in Spg_Tables_Error.
void get_generators(std::string_view spg, std::string& genstr, std::size_t genstr_length = 130);

// Mark a built table absent; a table that is absent is left alone.
void remove_spgr_info();
void remove_system_equiv();
void remove_wyckoff_info();

// ---- end Module state, generator rows and lookup ----

// ---- Table of space-group settings ----

// One setting of a space group (row of Spgr_Info). Texts hold their trimmed content within the
// widths 12 (hm_symbol), 16 (hall_symbol) and 5 (setting_info).
struct Spgr_Setting_Type {
  int spg_number = 0;         // space-group number, 1 to 230
  std::string hm_symbol;      // Hermann-Mauguin symbol, upper case, e.g. "P 1 21/C 1", "R 3:R"
  std::string hall_symbol;    // Hall symbol, e.g. "-P 2ybc"; some hold a double quote as axis mark
  int laue_num = 0;           // Laue class, 1 to 14
  int pg_num = 0;             // point group, 1 to 39
  std::array<int, 6> asu_24{};  // box around an asymmetric unit in 24ths: lower x y z, upper x y z
  std::string setting_info;   // setting code, e.g. "b", "ba-c", "2cab", "H", "R"; empty if none
};

// Makes Spgr_Info (612 rows, row i in (*Spgr_Info)[i-1]) present; the rows are the same
// constant ones at every call. Cannot fail.
void set_spgr_info();

// ---- end Table of space-group settings ----

// ---- Table of setting equivalences ----

// Transformations of one space group from its standard setting ("IT") to the conventions "ML",
// "KO", "BC" and "ZA", as operator texts x' = R x + t in the target convention. Fields hold
// their trimmed content within the widths 6, 17, 18, 32 and 18; the last three texts carry a
// leading blank as sign position when they do not begin with "-".
struct Setting_Equiv_Type {
  std::string sch_symbol;  // Schoenflies symbol, e.g. "C3_2", "D24_2h", "T1"
  std::string ml_text;
  std::string ko_text;
  std::string bc_text;
  std::string za_text;
};

// The 230 records, (*System_Equiv)[n-1] for space group n; absent until set_system_equiv. The
// records are constant and stay in place through every build and release.
const std::vector<Setting_Equiv_Type>& system_equiv_rows();
inline ksx::Const_Table<Setting_Equiv_Type> System_Equiv{system_equiv_rows};

// Makes System_Equiv present, with the same constant records at every call.
void set_system_equiv();

// ---- end Table of setting equivalences ----

// ---- Wyckoff-position table ----

// Number of rows of Wyckoff_Info.
inline constexpr int Wyckoff_Table_Size = 273;

// One row of the Wyckoff-position table: the special Wyckoff positions of one tabulated setting.
// Texts hold their trimmed content within the widths 12 (HM_Symbol) and 15 (each orbit text).
struct Wyckoff_Table_Type {
  std::string HM_Symbol;  // the setting's symbol as Spgr_Info writes it, e.g. "P 21/C", "R 3:R"
  int Num_Orbits = 0;     // number of special positions listed, 0 to 26
  // One representative coordinate text per special position, in the order of the Wyckoff
  // letters (text 1 is site a), in the operator writer's form, e.g. "x,2x,1/4"; the texts after
  // the first Num_Orbits are blank. The general position is never listed.
  std::array<std::string, 26> Orbit_Texts;
};

// Allocates Wyckoff_Info (273 rows, row i in (*Wyckoff_Info)[i-1]) when it is absent and writes
// every row from the constants, whether or not it was allocated just now: each call restores
// the complete contents. Cannot fail.
void set_wyckoff_info();

// ---- end Wyckoff-position table ----

// ---- Tables (state) ----

// The settings table, (*Spgr_Info)[i-1] for row i of 612; absent until set_spgr_info. The rows
// are constant and stay in place through every build and release.
const std::vector<Spgr_Setting_Type>& spgr_info_rows();
inline ksx::Const_Table<Spgr_Setting_Type> Spgr_Info{spgr_info_rows};

// The Wyckoff-position table, (*Wyckoff_Info)[i-1] for row i of 273; absent until
// set_wyckoff_info, absent again after remove_wyckoff_info.
inline std::optional<std::vector<Wyckoff_Table_Type>> Wyckoff_Info;

// ---- end Tables (state) ----

}  // namespace KSX_Symmetry_Tables
