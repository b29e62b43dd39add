// The run of the representation-analysis program: job code, input file, report and block file,
// the job read from the input and the per-site steps.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "modalix/modalix_data.h"
#include "text/file_names.h"
#include "text/file_units.h"
#include "text/run_files.h"
#include "text/fixed_format.h"

namespace Modalix {
namespace {

void explanatory_block(Modalix_Job& M, int s) {
  const bool polar = M.Job.Vector_Type == 1;
  const std::string dash = " " + std::string(124, '-');
  const std::string v7(7, ' ');
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, dash);
  out(M, Bsr_Unit, polar ? "                     General information relating the calculated basis functions with the displacement vectors"
                      : "                     General information relating the calculated basis functions with the magnetic structure");
  out(M, Bsr_Unit, dash);
  out(M, Bsr_Unit, "");
  out(M, Bsr_Unit, "       The fundamental hypothesis of the representational analysis is that the vectorial Fourier coefficients are ");
  out(M, Bsr_Unit, "       LINEAR COMBINATIONS of Basis Functions, in a simplified form: Sk(j) = Sum{n}{C(n).BsV(n,j)}");
  std::string labels = "       The index 'j' labels the sublatices (j=1,2,...na) of the current site: ";
  for (int j = 0; j < M.Sites.Site_N_Atoms[s - 1]; ++j) labels += fixfmt::trimmed(M.Sites.Site_Atom_Label[s - 1][j]) + " ";
  out(M, Bsr_Unit, labels);
  out(M, Bsr_Unit, "       The simplified notation for C(n) used below, is given by the symbols: u,v,w,p,q ....(may be complex!)");
  out(M, Bsr_Unit, "       The Fourier coefficients are written as: Sk(j) = u BsV(1,j)+ v BsV(2,j)+ w BsV(3,j)+ p BsV(4,j)+ q BsV(5,j)+ ...");
  out(M, Bsr_Unit, "       The atomic components of the basis functions BsV(n,j) are 3D constant vectors (may be complex) written as row matrices");
  out(M, Bsr_Unit, "       BsV(n,j) represents the basis vector 'n' attached to the atom 'j' ");
  out(M, Bsr_Unit, "       BsV(n,1:na) represents the basis vectors 'n' of the atoms 1 up to na (row of na 3D-vectors) ");
  out(M, Bsr_Unit, polar ? "       The displacement vectors should be calculated from the Fourier coefficients using the general formula: "
                      : "       The magnetic moments should be calculated from the Fourier coefficients using the general formula: ");
  const std::string q = polar ? "d(L,j)" : "m(L,j)";
  out(M, Bsr_Unit, v7);
  out(M, Bsr_Unit, std::string(33, ' ') + q + " = Sum{k}{ Sk(j) exp[-2pi.i.k.R(L)] }");
  out(M, Bsr_Unit, v7);
  out(M, Bsr_Unit, "       or for a single pair (k,-k)");
  out(M, Bsr_Unit, v7);
  out(M, Bsr_Unit, std::string(33, ' ') + q + " = Sk(j) exp{-2pi.i.k.R(L)} +  Sk*(j) exp{2pi.i.k.R(L)}");
  out(M, Bsr_Unit, v7);
  out(M, Bsr_Unit, "       Where R(L) is the LATTICE translation giving the vector position of the cell labelled 'L':  R(L) = L1 a + L2 b + L3 c ");
  out(M, Bsr_Unit, std::string(12, ' '));
  out(M, Bsr_Unit, "       If the lattice is CENTRED the expression of R(L) contains also fractional indices (L1,L2,L3) ");
  out(M, Bsr_Unit, "       The components of " + q + ", Sk(j) and BsV(n,j) are given with respect to a frame with unit vectors along a,b,c");
  out(M, Bsr_Unit, v7);
  const std::string k = fixfmt::F(M.Job.Kvec[0], 8, 5) + "," + fixfmt::F(M.Job.Kvec[1], 8, 5) + "," + fixfmt::F(M.Job.Kvec[2], 8, 5);
  if (M.Job.K_Equiv_Minus_K) {
    out(M, Bsr_Unit, "       In the present case k = (" + k + ") is equivalent to -k and all Sk(j) should be real");
    if (M.Job.Kvec[0] * M.Job.Kvec[0] + M.Job.Kvec[1] * M.Job.Kvec[1] + M.Job.Kvec[2] * M.Job.Kvec[2] < 0.001) {
      out(M, Bsr_Unit, "       The magnetic moments are equal to the Fourier coefficients Sk(j):  m(L,j) = Sk(j) for all L  ");
    } else {
      std::array<long, 3> two_k{};
      for (int i = 0; i < 3; ++i) two_k[i] = std::lround(2.0 * M.Job.Kvec[i]);
      out(M, Bsr_Unit, "       Up to a sign, the magnetic moments are identified to the Fourier coefficients Sk(j):  m(L,j) = Sk(j)(-1)^{" +
                        std::to_string(two_k[0]) + " L1 + " + std::to_string(two_k[1]) + " L2 + " +
                        std::to_string(two_k[2]) + " L3 }");
    }
  } else {
    out(M, Bsr_Unit, "       We consider only the propagation vector pair (k,-k) with k = (" + k + ")");
  }
}

void run(Modalix_Job& M, const std::vector<std::string>& args) {
  console(M, " ");
  console(M, " ");
  console(M, "");
  console(M, "   +++++++++++++++++++++++++++++++++++++++++++++++++++");
  console(M, "   +++ PROGRAM:Modalix (Version 4.00, August 2007)+++");
  console(M, "   +++                  (THK- Ostrel)                 +++");
  console(M, "   +++++++++++++++++++++++++++++++++++++++++++++++++++");
  console(M, "");
  console(M, " ");
  std::string code;
  if (args.size() >= 2 && !fixfmt::trimmed(args[1]).empty()) {
    code = args[1].substr(0, 132).substr(0, 40);
  } else {
    if (!M.Main.Console_Quiet)
      file_units::write_text(file_units::Stdout_Unit, " => Code of the Input file (XX for XX.opr or XX.smb): ");
    file_units::flush(file_units::Stdout_Unit);
    std::string line;
    if (file_units::read_line(file_units::Stdin_Unit, line) != file_units::IO_OK) line.clear();
    code = line.substr(0, 40);
  }
  if (const auto b = code.find('!'); b != std::string::npos) code.resize(b);
  code = fixfmt::trimmed(code);
  namespace fs = std::filesystem;
  std::error_code ec;
  // The first dot of the file's own name: a dot of a folder (run.1/x.smb) would put the run's
  // results beside that folder as run.bsr and run.tv, over another job's.
  if (const auto dot = file_names::first_dot(code); dot != std::string::npos) {
    M.Main.Input_File = code;
    code.resize(dot);
  } else if (fs::is_regular_file(code + ".kxf", ec)) {
    M.Main.Input_File = code + ".kxf";
  } else {
    M.Main.Input_File = code + ".smb";
  }
  M.Main.File_Code = code;
  const bool exists = fs::exists(M.Main.Input_File, ec);
  M.Main.N_Input_Lines = 0;
  if (!exists) {
    // The run goes on with an input of no lines and ends at the missing KVEC line.
    console(M, "  => Error opening the input file of code: " + code);
  } else {
    // A folder of that name is no file that can be opened.
    const int ier = fs::is_directory(M.Main.Input_File, ec)
                        ? file_units::IO_Open_Failed
                        : file_units::open(Input_Unit, M.Main.Input_File, file_units::Mode::Read);
    std::string line;
    if (ier == file_units::IO_OK)
      while (file_units::read_line(Input_Unit, line) == file_units::IO_OK) ++M.Main.N_Input_Lines;
    if (ier != file_units::IO_OK) {
      console(M, "  IER: " + std::to_string(ier));
      console(M, " => Error opening the input file of code: " + code);
      throw Run_Stop{1};
    }
    file_units::rewind(Input_Unit);
  }
  M.Main.Bsr_File = code + ".bsr";
  // A result never replaces the data it comes from (a link or another spelling of the input's
  // path included): nothing is written then.
  // Nor is one result the other (a link of the block file onto the report).
  file_units::Run_Files files;
  file_units::note_input(files, M.Main.Input_File);
  for (const auto& name : {M.Main.Bsr_File, code + ".tv"}) {
    const file_units::Output_Clash clash = file_units::output_clash(files, name);
    if (clash.input) {
      console(M, " => Error: the output file " + name + " is the input file " + M.Main.Input_File +
                     ": nothing written");
      throw Run_Stop{1};
    }
    if (!clash.file.empty()) {
      console(M, " => Error: the output files " + clash.file + " and " + name + " are one file: nothing written");
      throw Run_Stop{1};
    }
    file_units::note_output(files, name);
  }
  for (const auto& [unit, name] : {std::pair{Bsr_Unit, M.Main.Bsr_File}, std::pair{Tv_Unit, code + ".tv"}}) {
    if (file_units::open_output(files, unit, name, file_units::Mode::Replace) != file_units::IO_OK) {
      console(M, " => Error writing file: " + name + " (" + file_units::output_failure_reason(files, unit) + ")");
      throw Run_Stop{1};
    }
  }
  out(M, Tv_Unit, "   -------------------------------");
  out(M, Tv_Unit, "   Output of Modalix for Tavrel");
  out(M, Tv_Unit, "   -------------------------------");
  out(M, Tv_Unit, "   The group of lines starting with the symbol of space groups and ");
  out(M, Tv_Unit, "   finishing with the last keyword BASI, may be pasted into the PCR file");
  out(M, Tv_Unit, "  ");
  Read_Modalix_Input(M, M.Main.N_Input_Lines);
  // Each stop on an error ends with exit status 1, so that a run that computed nothing is not
  // reported as a success to the front-end that started it; its report and block stay.
  if (!M.Job.Kvec_Done) {
    const char* m = " => Calculation of IRreps omitted ... no KVEC keyword given! ";
    console(M, m);
    out(M, Bsr_Unit, m);
    throw Run_Stop{1};
  }
  if (!M.Sites.Atoms_Given) {
    const char* m = M.Sites.Too_Many_Sites ? " => Calculation of basis functions omitted ... too many atoms given! "
                                   : " => Calculation of basis functions omitted ... no ATOM keywords given! ";
    console(M, m);
    out(M, Bsr_Unit, m);
  } else {
    for (int s = 1; s <= M.Sites.N_Sites; ++s) {
      Calc_Site_Representations(M, s);
      Decompose_Representations(M);
      explanatory_block(M, s);
      Calc_Basis_Functions(M, s);
    }
  }
}

// Closes the report and the block file; a run that stopped on an error keeps both, with the
// messages that say why.
int close_outputs(Modalix_Job& M, int status) {
  // A write that failed on either file discards both. Each file whose own write or rename
  // failed is named with the system's reason; a file discarded for the other one says so.
  const std::pair<int, std::string> outputs[] = {{Bsr_Unit, M.Main.Bsr_File}, {Tv_Unit, M.Main.File_Code + ".tv"}};
  // Both files are flushed first, so that a write that fails only when flushed discards both too,
  // and the place of each is checked: one that cannot be replaced (a folder of its name) would
  // otherwise fail only on its rename, after the other had replaced the file of an earlier run.
  std::vector<std::string> failed, discarded;
  for (const auto& [unit, name] : outputs) {
    if (!file_units::is_connected(unit)) continue;
    if (file_units::flush(unit) != file_units::IO_OK) {
      M.Main.Write_Failed = true;
    } else if (const std::string refused = file_units::replace_refusal(file_units::name_of(unit)); !refused.empty()) {
      console(M, " => Error writing file: " + name + " (" + refused + ")");
      failed.push_back(name);
      M.Main.Write_Failed = true;
    }
  }
  for (const auto& [unit, name] : outputs) {
    if (!file_units::is_connected(unit)) continue;
    if (file_units::close(unit, !M.Main.Write_Failed) == file_units::IO_OK && !M.Main.Write_Failed) continue;
    status = 1;
    if (std::find(failed.begin(), failed.end(), name) != failed.end()) continue;  // said above
    const std::string reason = file_units::failure_reason(unit);
    if (reason.empty()) {
      discarded.push_back(name);
      continue;
    }
    console(M, " => Error writing file: " + name + " (" + reason + ")");
    failed.push_back(name);
  }
  for (const auto& name : discarded)
    console(M, " => File not written: " + name +
                   (failed.empty() ? std::string(" (a line could not be written)")
                                   : ", because " + failed.front() + " could not be written"));
  file_units::close(Input_Unit);
  return status;
}

}  // namespace

void out(Modalix_Job& M, int unit, std::string_view text) {
  if (file_units::write_line(unit, text) != file_units::IO_OK) M.Main.Write_Failed = true;
}

void console(const Modalix_Job& M, std::string_view text) {
  if (!M.Main.Console_Quiet) file_units::write_line(file_units::Stdout_Unit, text);
}

int Modalix_Main(const std::vector<std::string>& args, Modalix_Job& M) {
  int status = 0;
  try {
    run(M, args);
  } catch (const Run_Stop& stop) {
    status = stop.status;
  }
  status = close_outputs(M, status);
  // The end is normal only when the report and the block file are in place.
  if (status == 0) console(M, " => Normal End ... Results in file: " + M.Main.Bsr_File);
  file_units::flush(file_units::Stdout_Unit);
  return status;
}

int Modalix_Main(const std::vector<std::string>& args) {
  // The job's tables take about a megabyte: on the heap, not the stack.
  const auto M = std::make_unique<Modalix_Job>();
  return Modalix_Main(args, *M);
}

}  // namespace Modalix
