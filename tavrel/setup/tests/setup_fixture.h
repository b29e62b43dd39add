// A PbSO4-like job for the set-up tests: one phase P n m a with its five atoms, one pattern,
// the dynamic arrays allocated, and the listing and summary open in a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/codes/code_words.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/run_state.h"
#include "tavrel/setup/setup_data.h"
#include "tavrel/setup/setup_stages.h"
#include "tavrel/tests/test_support.h"
#include "text/file_units.h"

namespace tavrel::testing {

// Published PbSO4 (Pnma) cell and atoms.
inline constexpr std::array<double, 3> PbSO4_Cell{8.4804, 5.3988, 6.9632};
// The numeric fields stand in the order SetUp copies them into Atom_Params, so a new field or a
// changed order must be matched there.
struct Test_Atom {
  const char* label;
  const char* typ;
  double x, y, z, b, occ;
};
// Occupancies are site multiplicity over general multiplicity: the atoms at y = 0.25 lie on the
// mirror plane of P n m a, 4 of 8 positions, hence 0.5; O3 is general, 8 of 8, hence 1.0.
inline const std::vector<Test_Atom> PbSO4_Atoms = {
    {"Pb", "PB", 0.1879, 0.25, 0.1673, 1.4, 0.5}, {"S", "S", 0.0633, 0.25, 0.6842, 0.4, 0.5},
    {"O1", "O", 0.9083, 0.25, 0.5958, 1.9, 0.5},  {"O2", "O", 0.1943, 0.25, 0.5433, 1.4, 0.5},
    {"O3", "O", 0.0810, 0.0265, 0.8089, 1.3, 1.0}};

// GoogleTest builds a new fixture for each test, but the job behind job::Current() outlives it, so
// SetUp resets that shared state before filling it in.
class Setup_Job : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& J = job::Current();
    Init_Run_Globals(J);
    Reset_Reader_Data(J);
    Init_Reflection_Lists(J);
    J.Run_Dimensions = Standard_Dimensions;
    // The limits must be in place before Allocate_Global_Arrays below. A derived fixture that
    // needs another point limit sets max_point_ in its constructor, since SetUp reads it here.
    J.Run_Dimensions.MaxPOINT = max_point_;
    J.Run_Dimensions.MaxREFLX = 2000;
    J.Run_Dimensions.MaxPARAM = 60;
    J.Run_Dimensions.MaxOVERL = 64;
    J.Control.Pattern_Count = 1;
    J.Control.Pattern_Flag.fill(1);
    Deallocate_Global_Arrays(J);
    Allocate_Global_Arrays(J);
    Init_Setup_Data(J);
    J.Codes.Codes_Decoded = false;
    J.Reader.Pcr_Error = 0;
    J.Reader.Pcr_Messages.clear();
    J.Control.Opt = J.Control.Aut = false;
    J.Control.Title = "PbSO4 test job";
    J.Status.File_Names(0) = "job";
    J.Status.File_Names(1) = "pbso4";
    J.Status.Data_Ext(1) = ".dat";
    J.Control.Nph = 1;
    J.Control.Job(1) = 0;
    J.Control.Npr(1) = 7;
    J.Control.Phase_Npr(1, 1) = 7;
    J.Control.Jtyp(1, 1) = 0;
    J.Control.Contrib(1, 1) = 1;
    // Comes after the resets above, which could otherwise wipe the phase. A test may call
    // set_phase again to change symmetry or cell; the atoms stay as they are.
    set_phase("P n m a", PbSO4_Cell, {90.0, 90.0, 90.0});
    J.Control.Phase_Flags(1).Nat = static_cast<int>(PbSO4_Atoms.size());
    for (std::size_t i = 0; i < PbSO4_Atoms.size(); ++i) {
      const int a = static_cast<int>(i) + 1;
      const Test_Atom& t = PbSO4_Atoms[i];
      J.Control.Atom_Label(a) = t.label;
      J.Control.Atom_Typ(a) = t.typ;
      const double v[5] = {t.x, t.y, t.z, t.b, t.occ};
      // Parameters count from 1: x, y, z, b, occ go to k = 1 to 5, so for Pb Value(1, 4) is 1.4
      // and Value(1, 5) is 0.5.
      for (int k = 1; k <= 5; ++k) J.Control.Atom_Params.Value(a, k) = v[k - 1];
    }
    // listing() reads these two files back by name, so the names here and there must agree.
    file_units::open(Unit::Listing, (scratch_.path() / "job.out").string(), file_units::Mode::Write);
    file_units::open(Unit::Summary, (scratch_.path() / "job.sum").string(), file_units::Mode::Write);
  }
  // Runs before the members are destroyed, so both units are closed while scratch_ still exists.
  void TearDown() override {
    Close_Run_Files(job::Current());
    file_units::close(Unit::Listing);
    file_units::close(Unit::Summary);
  }

  static void set_phase(const char* symbol, std::array<double, 3> edges, std::array<double, 3> angles) {
    auto& J = job::Current();
    J.Control.Spg_Symbol(1) = symbol;
    KSX_Crystallographic_Symmetry::Set_SpaceGroup(symbol, J.Control.Phase_Space_Groups(1));
    KSX_Crystal_Metrics::set_crystal_cell(edges, angles, J.Control.Phase_Cells(1));
    // Edges fill constants 1 to 3 and angles 4 to 6; k = 2 stores the third edge at 3 and the
    // third angle at 6.
    for (int k = 0; k < 3; ++k) {
      J.Control.Cell_Constants(1, k + 1, 1) = edges[static_cast<std::size_t>(k)];
      J.Control.Cell_Constants(1, k + 4, 1) = angles[static_cast<std::size_t>(k)];
    }
  }

  // The listing (or summary) written so far.
  std::string listing(int unit = Unit::Listing) {
    // Text still buffered in the open unit would be missing from the file read next.
    file_units::flush(unit);
    return read_file(scratch_.path() / (unit == Unit::Listing ? "job.out" : "job.sum"));
  }
  std::vector<std::string> listing_lines(int unit = Unit::Listing) {
    std::vector<std::string> lines;
    std::istringstream in(listing(unit));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  // The number of listing lines that hold part.
  int count_lines(const std::string& part, int unit = Unit::Listing) {
    int n = 0;
    // The comparison adds 1 or 0, so a line holding part twice counts once.
    for (const std::string& l : listing_lines(unit)) n += l.find(part) != std::string::npos;
    return n;
  }
  // Whether a listing line reads line; trailing blanks are not compared (has_exact_line does).
  bool has_line(const std::string& line, int unit = Unit::Listing) {
    for (const std::string& l : listing_lines(unit))
      if (fixfmt::trim_right(l) == fixfmt::trim_right(line)) return true;
    return false;
  }
  bool has_exact_line(const std::string& line, int unit = Unit::Listing) {
    for (const std::string& l : listing_lines(unit))
      if (l == line) return true;
    return false;
  }
  // The stop a call ends with ("" when it returns).
  template <class F>
  static std::string stop_of(F&& f) {
    // Only Program_Stop is caught; any other exception passes on to the test. A stop with an empty
    // text looks the same as a normal return.
    try {
      f();
    } catch (const Program_Stop& s) {
      return s.Text;
    }
    return "";
  }

  int max_point_ = 4096;
  // Declared before console_, so it is constructed first and destroyed last.
  Scratch_Folder scratch_{"setup_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
  Captured_Console console_;
};

}  // namespace tavrel::testing
