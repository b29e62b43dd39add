// The data-reduction run: control file or questions, reading, sorting, the listing head, the
// space group and propagation vector, averaging, statistics, the .int file and the summary.
#include <cmath>
#include <string>

#include "math/ksx_math_general.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "tools/sorvik/sorvik_detail.h"

namespace sorvik {

namespace {

using detail::put;
using detail::stop;
namespace CS = KSX_Crystallographic_Symmetry;

const std::vector<std::string> Banner = {
    "       ===============================", "       DATA REDUCTION PROGRAM: Sorvik",
    "       ===============================", "          THK-Ostrel version:30-5-2006", "       "};

std::string ask(const Run_Data& run, const std::string& prompt, bool same_line = false) {
  std::string a;
  // Input that ends before a question is answered stops the run: an empty answer would
  // otherwise be taken as a file name, a "no" or a number and the reduction go on wrongly.
  if (!Ask(run, prompt, a, same_line)) stop(run, {" => No answer given to the question: " + fixfmt::trimmed(prompt)});
  return a;
}

bool yes(const std::string& a) {
  const std::string t = detail::left_adjust(a);
  return !t.empty() && (t[0] == 'y' || t[0] == 'Y');
}

// The answer, whose first count numbers are in v (the rest of the line is ignored).
std::string ask_numbers(const Run_Data& run, const std::string& prompt, int count, std::vector<double>& v) {
  const std::string a = ask(run, prompt);
  // Numbers that cannot be read stop the run, as a read error would: no value is made up.
  if (detail::free_numbers(a, count, v) != count)
    stop(run, {" => " + std::to_string(count) + " numbers expected in the answer: " + fixfmt::trimmed(a)});
  return a;
}

void questions(Run_Data& run) {
  Reduction_Options& o = run.opt;
  o.title = " Data reduction on the file: ";
  o.input_file = detail::left_adjust(ask(run, " => Give the name of the input file: "));
  o.output_code = detail::left_adjust(ask(run, " => Give the code of the output file (xx for xx.out,xx.int): "));
  std::vector<double> v;
  if (yes(ask(run, " => Is there a propagation vector?:"))) {
    ask_numbers(run, " => Give the propagation vector: ", 3, v);
    o.kvec = {v[0], v[1], v[2]};
    o.kvec_given = true;
  }
  if (yes(ask(run, " => Do you want to change the indexation?:"))) {
    ask_numbers(run, " => Give the transformation matrix (by rows):", 9, v);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) o.trans[r][c] = v[3 * r + c];
    // A singular matrix would send different reflections to the same new indices (or all to
    // 0 0 0) and merge them as equivalents, so it is refused.
    if (!Transformation_Is_Regular(o.trans))
      stop(run, {" => The transformation matrix is singular: it does not give new indices to every reflection"});
    o.trans_given = true;
  }
  const std::string format =
      ask_numbers(run, " => Raw data (hkl F2 sigma - 1) or angles also given ( hkl F2 sigma twotheta, .. -2): ", 1, v);
  // The answer is an integer; any other number reads nothing (too few reflections).
  if (!(std::fabs(v[0]) < 2147483647.0) || v[0] != std::trunc(v[0]))
    stop(run, {" => An integer is expected in the answer: " + detail::left_adjust(format)});
  o.hkl_type = static_cast<int>(v[0]);
}

const std::vector<std::string>& format_lines(int t) {
  static const std::vector<std::vector<std::string>> lines = {
      {" Format of the reflections file =>  ShelX-like format h k l intens sigma (3i4,2f8.2)"},
      {" Format of the reflections file =>  FREE format:  h k l intens sigma "},
      {" Data from VESK6 (two lines per reflection) *.fsq           ",
       " Format of the reflections file =>  (i6,3f7.3,2f10.2,3f8.2) ",
       " For reading the items: Numor, h k l Int Sigma gamma nu phi"},
      {" Data in Tavrel *.int format           ", " Format of the reflections read in the file ",
       " For reading the items:  h k l Int Sigma angles(1:4)"},
      {" Data from VESK6 (1 line per reflection) *.col (hkl-integer)      ",
       " Format of the reflections file =>  (i6,3i4,2f10.2,4f8.2) ",
       " For reading the items: Numor, h k l Int Sigma theta omega chi phi"},
      {" Data from VESK6 (1 line per reflection) *.col (hkl-real)",
       " Format of the reflections file =>  (i6,3f6.2,f8.0,f4.0,4f8.2) ",
       " For reading the items: Numor, h k l Int Sigma theta omega chi phi"},
      {" Data from VESK6 (1 line per reflection) *.col (hkl-real) 9W6-Pendrix",
       " Format of the reflections file =>  (i4,3f6.2,2f10.2,4f8.2) ",
       " For reading the items: Numor, h k l Int Sigma theta omega chi phi"},
      {},
      {" Data from QR8 file (1 line per reflection) *.bpbres (hkl-real) QR8-Ostrel",
       " Format of the Flipping Ratio reflections file =>  (i8,6f8.3,2f10.2) ",
       " For reading the items: Numor, h k l omega gamma nu R Sigma(R) "},
      {" Data from Modified VESK6 (1 line per reflection) *.col (hkl-real)",
       " Format of the reflections file =>  (i6,3f10.4,2f10.2,4f8.2) ",
       " For reading the items: Numor, h k l Int Sigma theta omega chi phi"}};
  static const std::vector<std::string> none;
  return t >= 0 && t <= 9 ? lines[t] : none;
}

std::string k_text(const Vec3& k) { return fixfmt::write("(3f8.4)", k); }

void listing_head(Run_Data& run) {
  Reduction_Options& o = run.opt;
  for (const auto& l : Banner) put(Out_Unit, l);
  put(Out_Unit, o.control_file.empty() ? " Control file: interactive" : " Control file: " + o.control_file);
  put(Out_Unit, " Input   file: " + fixfmt::trimmed(o.input_file));
  put(Out_Unit, " Output  file: " + o.output_code + ".out");
  put(Out_Unit, " Reflex  file: " + o.output_code + ".int");
  put(Out_Unit, " Reject  file: " + o.output_code + ".rej");
  put(Out_Unit, "");
  put(Out_Unit, "");
  if (o.hkl_type == 7) {
    put(Out_Unit, " Data from SXD in format adequate for Tavrel");
    put(Out_Unit, " Format of the reflections file => " + fixfmt::trimmed(run.refl.sxd_layout));
    put(Out_Unit, o.kvec_given ? " For reading:  h k l ivk Fsqr s(Fsqr) Cod  Lambda Twotheta Absorpt. Tbar "
                               : " For reading:  h k l Fsqr s(Fsqr) Cod  Lambda Twotheta Absorpt. Tbar ");
  }
  for (const auto& l : format_lines(o.hkl_type)) put(Out_Unit, l);
  put(Out_Unit, "");
  put(Out_Unit, fixfmt::write("(a,i6)", " => Number of reflections read: ", run.refl.n));
  if (o.scale_given) {
    put(Out_Unit, " => A scale factor " + fixfmt::F(o.scale, 8, 4) + " has been applied to intensities and sigmas ");
    for (int k = 0; k < run.refl.n; ++k) {
      run.refl.intensity[k] *= o.scale;
      run.refl.sigma[k] *= o.scale;
      const double s = run.refl.sigma[k];
      // A scaled value or weight 1/sigma^2 that overflows or vanishes would turn the averages
      // into inf or NaN, so the run stops at the first such reflection.
      if (!Value_Can_Be_Averaged(run.refl.intensity[k]) || !Value_Can_Be_Averaged(s) || !std::isfinite(1.0 / (s * s)))
        stop(run, {" => The SCALE factor of file: " + o.control_file +
                  " makes an intensity or its sigma too large or too small to be averaged",
              " => Reflection: " + fixfmt::write("(3f8.3)", run.refl.hkl[k])});
    }
  }
  if (run.refl.real_indices) {
    put(Out_Unit, " => hkl indices will be treated as real numbers ");
    Screen(run, " => hkl indices will be treated as real numbers ");
  }
  if (o.kvec_given) put(Out_Unit, " => Input propagation vector: " + k_text(o.kvec));
  const std::string rule =
      o.statistical_sigma
          ? " => Statistical errors are considered for sigmas of average intensisites (propagation error formula)"
          : " => Statistics is NOT considered for sigmas of average intensities: exp. variance weighted with 1/sigmas^2";
  put(Out_Unit, rule);
  Screen(run, rule);
  if (o.trans_given) {
    put(Out_Unit, " => Input indices trasformed with matrix: ");
    const char* lab[3][2] = {{"         (Hnew)     (", " )   (Hold)"},
                             {"         (Knew)  =  (", " )   (Kold)"},
                             {"         (Lnew)     (", " )   (Lold)"}};
    for (int r = 0; r < 3; ++r) put(Out_Unit, lab[r][0] + fixfmt::write("(3f7.2)", o.trans[r]) + lab[r][1]);
    if (o.kvec_given) {
      o.kvec = detail::mat_vec(o.trans, o.kvec);
      put(Out_Unit, " => Transformed propagation vector: " + k_text(o.kvec));
    }
  }
}

void build_group(const Run_Data& run, const std::string& symbol, CS::SpaceGroup_Type& g, int line) {
  const Reduction_Options& o = run.opt;
  CS::Symm_Error = false;
  CS::Set_SpaceGroup(symbol, g);
  // A symbol that cannot be built (or none at all) would leave an empty group, every
  // reflection its own class and a plainly wrong averaging; the run stops instead.
  if (CS::Symm_Error || fixfmt::trimmed(symbol).empty()) {
    std::vector<std::string> msg = {" => The space group \"" + fixfmt::trimmed(symbol) + "\" cannot be built:" +
                                    CS::Symm_Error_Text};
    if (!o.control_file.empty())
      msg.push_back(line > 0 ? " => In file: " + o.control_file + ", line: " + std::to_string(line)
                             : " => No SPGR line in file: " + o.control_file);
    stop(run, msg);
  }
}

void summary(const Run_Data& run) {
  const Agreement& a = run.stats;
  std::vector<std::string> lines = {
      "",
      fixfmt::write("(a,i6)", " => Number of reflections read               : ", run.refl.n),
      fixfmt::write("(a,i6)", " => Number of valid independent   reflections: ", run.groups.m),
      fixfmt::write("(a,i6)", " => Number of obs. with equival.  reflections: ", a.n_equiv),
      fixfmt::write("(a,i6)", " => Number of rejected (absences) reflections: ", run.groups.rejected),
      " => R-internal for equivalent reflections (%): " + fixfmt::F(a.r_int, 6, 2),
      " => R-weighted for equivalent reflections (%): " + fixfmt::F(a.r_w, 6, 2),
      " => Average sigma for equivalent reflections : " + fixfmt::F(a.avg_sigma, 6, 2)};
  for (const auto& l : lines) put(Out_Unit, l);
  for (const auto& l : lines) Screen(run, l);
  if (run.opt.twin) {
    const std::string l1 = fixfmt::write("(a,i6)", " => Number of domain rejected reflections    : ", run.domain_rejected);
    const std::string l2 = fixfmt::write("(a,f9.2)", " => Average intensity of domain rejected ref.: ", run.domain_rejected_mean);
    put(Out_Unit, l1);
    Screen(run, l1);
    put(Out_Unit, l2);
    Screen(run, l2);
  }
}

// No result may replace a file the run reads: each output is compared, as a file (device and
// inode, so that links and other spellings of a path are caught), with the control file, the
// reflection file and the other outputs, before any of them is opened.
void check_outputs_apart(Run_Data& run) {
  const Reduction_Options& o = run.opt;
  const std::string code_line = o.control_file.empty() ? "" : " (OUTFIL, line 3 of file: " + o.control_file + ")";
  const std::string reflections_what = o.control_file.empty() ? "the reflection file" : "the reflection file of INPFIL (line 2)";
  file_units::note_input(run.files, o.input_file);
  file_units::note_input(run.files, o.control_file);
  for (const char* ext : {".out", ".int", ".rej"}) {
    const std::string path = o.output_code + ext;
    const file_units::Output_Clash clash = file_units::output_clash(run.files, path);
    if (clash.input) {
      const std::string what = file_units::same_file(clash.file, o.input_file) ? reflections_what : "the control file";
      stop(run, {" => The output file: " + path + code_line + " is " + what + ": " + fixfmt::trimmed(clash.file),
            " => Nothing is written: give another output code"});
    }
    if (!clash.file.empty())
      stop(run, {" => The output files: " + clash.file + " and " + path + code_line + " are one file",
            " => Nothing is written: give another output code"});
    file_units::note_output(run.files, path);
  }
}

void open_output(Run_Data& run, int unit, const std::string& name) {
  if (file_units::open_output(run.files, unit, name, file_units::Mode::Replace) != file_units::IO_OK)
    stop(run, {" => Error opening file: " + name + " (" + file_units::output_failure_reason(run.files, unit) + ")"});
}

void run_steps(Run_Data& run, const std::vector<std::string>& args) {
  Reduction_Options& o = run.opt;
  // The code is the first word up to its first blank; the control file is the code and ".red".
  const bool given = !args.empty() && !detail::left_adjust(args[0]).empty();
  const std::string code = given ? args[0].substr(0, args[0].find(' ')) : std::string();
  const std::string control = code + ".red";
  if (given && !file_units::is_connected(Control_Unit)) {
    detail::open_input(run, Control_Unit, control);
    file_units::close(Control_Unit);
  }
  for (const auto& l : Banner) Screen(run, l);
  if (given) {
    Read_Reduction_Control(control, run);
    Screen(run, " => Name of the input file: " + fixfmt::trimmed(o.input_file));
    Screen(run, " => Code of the output file: " + fixfmt::trimmed(o.output_code));
  } else {
    questions(run);
  }
  if (o.eps_given) {
    KSX_Math_General::set_epsg(o.eps);
    Screen(run, " => Epsilon for integer/real comparisons set to: " + fixfmt::F(o.eps, 8, 4));
  } else {
    KSX_Math_General::set_epsg(0.01);
    Screen(run, " => Default value of Epsilon for integer/real comparisons : 0.0100");
  }
  detail::open_input(run, Input_Unit, o.input_file);
  check_outputs_apart(run);
  open_output(run, Out_Unit, o.output_code + ".out");
  open_output(run, Int_Unit, o.output_code + ".int");
  open_output(run, Rej_Unit, o.output_code + ".rej");

  Read_Reflections(run);
  file_units::close(Input_Unit);
  Screen(run, fixfmt::write("(a,i6)", " => Total number of reflections read: ", run.refl.n));
  if (run.refl.n < 3)
    stop(run, {" => The number of reflections is TOO LOW! ... there is a problem!",
          " => Last read line: " + fixfmt::trimmed(run.refl.last_line)});

  std::vector<int> perm;
  KSX_Math_General::sort_r(run.refl.sort_key, run.refl.n, perm);
  run.refl.reorder(perm);
  Screen(run, " => Reflections ordered by ascending two-theta O.K.!");

  listing_head(run);
  if (!given) {
    // The answer is read into its 20 characters, then left-adjusted.
    const std::string a = ask(run, " => Give the symbol (H-M,Hall,number) of the space group: ", true);
    o.spgr_symbol = fixfmt::trimmed(detail::left_adjust(a.substr(0, std::min<std::size_t>(a.size(), 20))));
  }
  put(Out_Unit, "");
  put(Out_Unit, " => Input Space Group Symbol: " + fixfmt::trimmed(o.spgr_symbol));
  build_group(run, o.spgr_symbol, run.spg, o.spgr_line);
  CS::write_spacegroup(run.spg, Out_Unit);
  if (o.cell_given) KSX_Crystal_Metrics::write_crystal_cell(o.cell, Out_Unit);
  if (o.twin) {
    Calc_Twin_Domains(run.twin, Out_Unit, o.cell_given ? &o.cell : nullptr, run.screen_unit);
    if (run.twin.spg_given) {
      build_group(run, run.twin.domain_spg, run.domain_spg, 0);
      put(Out_Unit, "");
      put(Out_Unit, "     SPACE GROUP FOR DOMAINS OF A TWINNED CRYSTAL: USED FOR SYSTEMATIC ABSENCES");
      put(Out_Unit, "     " + std::string(74, '='));
      CS::write_spacegroup(run.domain_spg, Out_Unit);
    }
  }
  if (run.spg.Centred == 1 && !given)
    if (const std::string a = detail::left_adjust(ask(run, " => Non-centrosymmetric group, is the Friedel law obeyed? (y/n): "));
        !a.empty() && (a[0] == 'n' || a[0] == 'N'))
      o.friedel = false;
  if (o.kvec_given) {
    KSX_Propagation_Vectors::Build_Little_Group_K(o.kvec, run.spg, run.gk);
    KSX_Propagation_Vectors::Write_Group_K(run.gk, Out_Unit);
  }
  put(Out_Unit, "");
  if (o.trans_given) {
    put(Out_Unit, "    DETAILED TREATMENT OF REFLECTIONS USING TRANSFORMED INDICES AS GIVEN ABOVE");
    put(Out_Unit, "    " + std::string(74, '='));
  } else {
    put(Out_Unit, "    DETAILED TREATMENT OF REFLECTIONS USING INDICES AS IN DATA COLLECTION");
    put(Out_Unit, "    " + std::string(69, '='));
  }
  put(Out_Unit, "");
  put(Out_Unit, o.kvec_given
                    ? "  No      hr      kr      lr    NEqv   Ini   Fin     <Inten>      Sigma      h   k   l   iv       Numor    2Theta"
                    : "      No   h   k   l  NEqv   Ini   Fin     <Inten>       Sigma       Numor    2Theta");
  Average_Equivalents(run);
  // The .int file is read by the refinement program: it never gets a number that is not finite.
  for (int j = 0; j < run.groups.m; ++j)
    if (!std::isfinite(run.groups.mean[j]) || !std::isfinite(run.groups.sigma[j]))
      stop(run, {" => The average of the reflection " + fixfmt::write("(3f8.3)", run.refl.hkl[run.groups.first[j]]) +
            " is not a finite number"});
  run.stats = Agreement_Statistics(run.refl, run.groups);
  Write_Int_File(run);
  summary(run);
}

// Closes the three result files; a failed write is reported and makes the run fail. The files
// are put in place together: each is first written out in full and its target checked, so that
// one that cannot be (a full disk, a folder of its name) leaves every file of an earlier run as
// it was instead of failing after the others had replaced theirs.
bool close_outputs(const Run_Data& run) {
  const Reduction_Options& o = run.opt;
  bool ok = true;
  const std::array<std::pair<int, const char*>, 3> files = {{{Out_Unit, ".out"}, {Int_Unit, ".int"}, {Rej_Unit, ".rej"}}};
  for (const auto& [unit, ext] : files) {
    if (!file_units::is_connected(unit)) continue;
    const std::string why = file_units::flush(unit) != file_units::IO_OK
                                ? "could not be written"
                                : file_units::replace_refusal(file_units::name_of(unit));
    if (why.empty()) continue;
    Screen(run, " => Error writing file: " + o.output_code + ext + " (" + why + ")");
    ok = false;
  }
  if (!ok) {
    for (const auto& [unit, ext] : files) file_units::close(unit, false);
    return false;
  }
  for (const auto& [unit, ext] : files) {
    if (!file_units::is_connected(unit)) continue;
    if (file_units::close(unit) != file_units::IO_OK) {
      Screen(run, " => Error writing file: " + o.output_code + ext + " (" + file_units::failure_reason(unit) + ")");
      ok = false;
    }
  }
  return ok;
}

}  // namespace

int Main_Sorvik(Run_Data& run, const std::vector<std::string>& args) {
  try {
    run_steps(run, args);
  } catch (const Stop& s) {
    // The older files of the same names stay as they were.
    for (int unit : {Control_Unit, Input_Unit}) file_units::close(unit);
    for (int unit : {Out_Unit, Int_Unit, Rej_Unit}) file_units::close(unit, false);
    return s.status;
  }
  if (!close_outputs(run)) return 1;
  const std::string& c = run.opt.output_code;
  Screen(run, " => Program finished O.K.!, look in output files!");
  Screen(run, "           Output  file: " + c + ".out");
  Screen(run, "           Reflex  file: " + c + ".int");
  Screen(run, "           Reject  file: " + c + ".rej");
  // The pause keeps the console window that the front-end opens visible until a key is pressed.
  Screen(run, " " + std::string("  => Press <cr> to finish ...."));
  std::string key;
  file_units::read_line(run.keyboard_unit, key);
  return 0;
}

int Main_Sorvik(const std::vector<std::string>& args) {
  Run_Data run;
  return Main_Sorvik(run, args);
}

}  // namespace sorvik
