// The run of the representation-analysis program: job code, input file, report and block file,
// the job read from the input and the per-site steps.
#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>

#include "modalix/modalix_data.h"
#include "text/file_names.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace Modalix {
namespace {

bool write_failed = false;

void explanatory_block(int s) {
  const bool polar = Vector_Type == 1;
  const std::string dash = " " + std::string(124, '-');
  const std::string v7(7, ' ');
  out(Bsr_Unit, "");
  out(Bsr_Unit, dash);
  out(Bsr_Unit, polar ? "                     General information relating the calculated basis functions with the displacement vectors"
                      : "                     General information relating the calculated basis functions with the magnetic structure");
  out(Bsr_Unit, dash);
  out(Bsr_Unit, "");
  out(Bsr_Unit, "       The fundamental hypothesis of the representational analysis is that the vectorial Fourier coefficients are ");
  out(Bsr_Unit, "       LINEAR COMBINATIONS of Basis Functions, in a simplified form: Sk(j) = Sum{n}{C(n).BsV(n,j)}");
  std::string labels = "       The index 'j' labels the sublatices (j=1,2,...na) of the current site: ";
  for (int j = 0; j < Site_N_Atoms[s - 1]; ++j) labels += fixfmt::trimmed(Site_Atom_Label[s - 1][j]) + " ";
  out(Bsr_Unit, labels);
  out(Bsr_Unit, "       The simplified notation for C(n) used below, is given by the symbols: u,v,w,p,q ....(may be complex!)");
  out(Bsr_Unit, "       The Fourier coefficients are written as: Sk(j) = u BsV(1,j)+ v BsV(2,j)+ w BsV(3,j)+ p BsV(4,j)+ q BsV(5,j)+ ...");
  out(Bsr_Unit, "       The atomic components of the basis functions BsV(n,j) are 3D constant vectors (may be complex) written as row matrices");
  out(Bsr_Unit, "       BsV(n,j) represents the basis vector 'n' attached to the atom 'j' ");
  out(Bsr_Unit, "       BsV(n,1:na) represents the basis vectors 'n' of the atoms 1 up to na (row of na 3D-vectors) ");
  out(Bsr_Unit, polar ? "       The displacement vectors should be calculated from the Fourier coefficients using the general formula: "
                      : "       The magnetic moments should be calculated from the Fourier coefficients using the general formula: ");
  const std::string q = polar ? "d(L,j)" : "m(L,j)";
  out(Bsr_Unit, v7);
  out(Bsr_Unit, std::string(33, ' ') + q + " = Sum{k}{ Sk(j) exp[-2pi.i.k.R(L)] }");
  out(Bsr_Unit, v7);
  out(Bsr_Unit, "       or for a single pair (k,-k)");
  out(Bsr_Unit, v7);
  out(Bsr_Unit, std::string(33, ' ') + q + " = Sk(j) exp{-2pi.i.k.R(L)} +  Sk*(j) exp{2pi.i.k.R(L)}");
  out(Bsr_Unit, v7);
  out(Bsr_Unit, "       Where R(L) is the LATTICE translation giving the vector position of the cell labelled 'L':  R(L) = L1 a + L2 b + L3 c ");
  out(Bsr_Unit, std::string(12, ' '));
  out(Bsr_Unit, "       If the lattice is CENTRED the expression of R(L) contains also fractional indices (L1,L2,L3) ");
  out(Bsr_Unit, "       The components of " + q + ", Sk(j) and BsV(n,j) are given with respect to a frame with unit vectors along a,b,c");
  out(Bsr_Unit, v7);
  const std::string k = fixfmt::F(Kvec[0], 8, 5) + "," + fixfmt::F(Kvec[1], 8, 5) + "," + fixfmt::F(Kvec[2], 8, 5);
  if (K_Equiv_Minus_K) {
    out(Bsr_Unit, "       In the present case k = (" + k + ") is equivalent to -k and all Sk(j) should be real");
    if (Kvec[0] * Kvec[0] + Kvec[1] * Kvec[1] + Kvec[2] * Kvec[2] < 0.001) {
      out(Bsr_Unit, "       The magnetic moments are equal to the Fourier coefficients Sk(j):  m(L,j) = Sk(j) for all L  ");
    } else {
      std::array<long, 3> two_k{};
      for (int i = 0; i < 3; ++i) two_k[i] = std::lround(2.0 * Kvec[i]);
      out(Bsr_Unit, "       Up to a sign, the magnetic moments are identified to the Fourier coefficients Sk(j):  m(L,j) = Sk(j)(-1)^{" +
                        std::to_string(two_k[0]) + " L1 + " + std::to_string(two_k[1]) + " L2 + " +
                        std::to_string(two_k[2]) + " L3 }");
    }
  } else {
    out(Bsr_Unit, "       We consider only the propagation vector pair (k,-k) with k = (" + k + ")");
  }
}

void run(const std::vector<std::string>& args) {
  console(" ");
  console(" ");
  console("");
  console("   +++++++++++++++++++++++++++++++++++++++++++++++++++");
  console("   +++ PROGRAM:Modalix (Version 4.00, August 2007)+++");
  console("   +++                  (THK- Ostrel)                 +++");
  console("   +++++++++++++++++++++++++++++++++++++++++++++++++++");
  console("");
  console(" ");
  std::string code;
  if (args.size() >= 2 && !fixfmt::trimmed(args[1]).empty()) {
    code = args[1].substr(0, 132).substr(0, 40);
  } else {
    if (!Console_Quiet)
      file_units::write_text(file_units::Stdout_Unit, " => Code of the Input file (XX for XX.opr or XX.smb): ");
    file_units::flush(file_units::Stdout_Unit);
    std::string line;
    if (file_units::read_line(file_units::Stdin_Unit, line) != file_units::IO_OK) line.clear();
    code = line.substr(0, 40);
  }
  if (const auto b = code.find('!'); b != std::string::npos) code.resize(b);
  code = fixfmt::trimmed(code);
  while (!code.empty() && code.front() == ' ') code.erase(0, 1);
  namespace fs = std::filesystem;
  std::error_code ec;
  if (const auto dot = file_names::first_dot(code); dot != std::string::npos) {
    Input_File = code;
    code.resize(dot);
  } else if (fs::is_regular_file(code + ".kxf", ec)) {
    Input_File = code + ".kxf";
  } else {
    Input_File = code + ".smb";
  }
  File_Code = code;
  const bool exists = fs::is_regular_file(Input_File, ec);
  N_Input_Lines = 0;
  if (!exists) {
    // A missing input is an error of the run (the report is written all the same).
    console("  => Error opening the input file of code: " + code);
  } else {
    const int ier = file_units::open(Input_Unit, Input_File, file_units::Mode::Read);
    if (ier != file_units::IO_OK) {
      console("  IER: " + std::to_string(ier));
      console(" => Error opening the input file of code: " + code);
      throw Run_Stop{1};
    }
    std::string line;
    while (file_units::read_line(Input_Unit, line) == file_units::IO_OK) ++N_Input_Lines;
    file_units::rewind(Input_Unit);
    if (N_Input_Lines == 0) {
      console(" => Error in the input file: " + Input_File + ": the file is empty");
      throw Run_Stop{1};
    }
  }
  Bsr_File = code + ".bsr";
  for (const auto& [unit, name] : {std::pair{Bsr_Unit, Bsr_File}, std::pair{Tv_Unit, code + ".tv"}}) {
    if (file_units::open(unit, name, file_units::Mode::Replace) != file_units::IO_OK) {
      console(" => Error writing file: " + name + " (" + file_units::failure_reason(unit) + ")");
      throw Run_Stop{1};
    }
  }
  out(Tv_Unit, "   -------------------------------");
  out(Tv_Unit, "   Output of Modalix for Tavrel");
  out(Tv_Unit, "   -------------------------------");
  out(Tv_Unit, "   The group of lines starting with the symbol of space groups and ");
  out(Tv_Unit, "   finishing with the last keyword BASI, may be pasted into the PCR file");
  out(Tv_Unit, "  ");
  Read_Modalix_Input(N_Input_Lines);
  if (!Kvec_Done) {
    const char* m = " => Calculation of IRreps omitted ... no KVEC keyword given! ";
    console(m);
    out(Bsr_Unit, m);
    throw Run_Stop{1};
  }
  if (!Atoms_Given) {
    const char* m = Too_Many_Sites ? " => Calculation of basis functions omitted ... too many atoms given! "
                                   : " => Calculation of basis functions omitted ... no ATOM keywords given! ";
    console(m);
    out(Bsr_Unit, m);
  } else {
    for (int s = 1; s <= N_Sites; ++s) {
      Calc_Site_Representations(s);
      Decompose_Representations();
      explanatory_block(s);
      Calc_Basis_Functions(s);
    }
  }
}

// Closes the report and the block file. A run that stopped on an error, or whose writes failed,
// discards both new files, so that the report and block of an earlier run stay as they were; the
// console has told why.
int close_outputs(int status) {
  if (status != 0)
    for (const int unit : {Bsr_Unit, Tv_Unit})
      if (file_units::is_connected(unit)) file_units::close(unit, false);
  for (const auto& [unit, name] : {std::pair{Bsr_Unit, Bsr_File}, std::pair{Tv_Unit, File_Code + ".tv"}}) {
    if (!file_units::is_connected(unit)) continue;
    if (write_failed || file_units::close(unit) != file_units::IO_OK) {
      if (write_failed) file_units::close(unit, false);
      console(" => Error writing file: " + name + " (" + file_units::failure_reason(unit) + ")");
      status = 1;
    }
  }
  file_units::close(Input_Unit);
  return status;
}

}  // namespace

void out(int unit, std::string_view text) {
  if (file_units::write_line(unit, text) != file_units::IO_OK) write_failed = true;
}

void console(std::string_view text) {
  if (!Console_Quiet) file_units::write_line(file_units::Stdout_Unit, text);
}

void Reset_Modalix_Data() {
  Little_Group_Irreps = Little_Group_Irreps_Type{};
  Op_Text_Gk.fill("");
  Det_Gk.fill(0);
  File_Code.clear();
  Input_File.clear();
  Bsr_File.clear();
  N_Input_Lines = 0;
  Input_Lines.clear();
  Job_Title.clear();
  Spg_Symbol.clear();
  Gen_Text.clear();
  Spg_Given = Gen_Known = Lg_Given = Kvec_Done = K_Equiv_Minus_K = Basir_Given = false;
  Kvec = {};
  Bz_Label.clear();
  Vector_Type = 1;
  Cel_Option = 1;
  Spg = KSX_Crystallographic_Symmetry::SpaceGroup_Type{};
  Lat_Type = "P";
  Gk_Group = KSX_Propagation_Vectors::Little_Group_K{};
  N_Sites = 0;
  Site_N_Atoms.fill(0);
  for (auto& a : Site_Atom_Label) a.fill("");
  for (auto& a : Site_Atom_Op) a.fill("");
  for (auto& a : Site_Atom_Symop) a.fill("");
  Atoms_Given = Too_Many_Sites = false;
  Split_Messages.clear();
  N_Split = 0;
  N_Nu.fill(0);
  N_Nu_Perm.fill(0);
  write_failed = false;
}

int Modalix_Main(const std::vector<std::string>& args) {
  Reset_Modalix_Data();
  int status = 0;
  try {
    run(args);
  } catch (const Run_Stop& stop) {
    status = stop.status;
  }
  status = close_outputs(status);
  // The end is normal only when the report and the block file are in place.
  if (status == 0) console(" => Normal End ... Results in file: " + Bsr_File);
  file_units::flush(file_units::Stdout_Unit);
  return status;
}

}  // namespace Modalix
