// Control-file writer: the frame (file choice, temporary file and rename, error report), the
// header and the flag lines of the run and of its patterns.
#include "tavrel/exports/control_file_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "tavrel/codes/code_places.h"
#include "tavrel/codes/code_words.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/exports/control_file_writer_detail.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"
#include "text/number_words.h"

namespace tavrel {

namespace control_writer {

double Written_Code(Written_Numbering& wn, double w, int width, int d) {
  const double a = std::fabs(w);
  if (!(a >= 10.0 && a < 1.0e9)) return w;  // no parameter number (or none the reader takes)
  const int n = static_cast<int>(a / 10.0);
  const double m = a - 10.0 * n;
  // The multiplier as the reader takes it back from the field's text.
  const std::string text = fixfmt::F(a, std::max(width, 12) + 20, d);
  const double back = number_words::first_real(text).value_or(0.0);
  const bool lost = back - 10.0 * static_cast<int>(back / 10.0) < 0.5 * std::pow(10.0, -d);
  if (wn.Probing) {
    std::vector<char>& v = lost ? wn.Lost : wn.Kept;
    if (v.size() <= static_cast<std::size_t>(n)) v.resize(static_cast<std::size_t>(n) + 1, 0);
    v[static_cast<std::size_t>(n)] = 1;
  }
  if (lost) return 0.0;
  const int written = wn.Number(n);
  if (written == n) return w;
  const double c = 10.0 * written + m;
  return w < 0.0 ? -c : c;
}

void Written_Numbering::Settle(bool editor_writing) {
  Probing = false;
  New_Number.clear();
  Dropped = 0;
  const std::size_t top = std::max(Kept.size(), Lost.size());
  Kept.resize(top, 0);
  Lost.resize(top, 0);
  // The editor also closes the gaps that no value of the control data carries any more (a
  // deleted pattern or phase took its parameters with it), so that the file it writes has no
  // hole among its parameters.
  auto dropped = [this, editor_writing](std::size_t n) {
    const bool present = n < Present.size() && Present[n];
    return !Kept[n] && (Lost[n] || (editor_writing && !present));
  };
  for (std::size_t n = 1; n < top; ++n)
    if (dropped(n)) ++Dropped;
  if (Dropped == 0) return;
  New_Number.assign(top, 0);
  int next = 0;
  for (std::size_t n = 1; n < top; ++n)
    New_Number[n] = dropped(n) ? 0 : ++next;
}

void Out::values_codes(const std::vector<double>& v, const std::vector<double>& c, int wv, int dv,
                       int wc, int dc, bool g) {
  Line lv, lc;
  for (double x : v) g ? lv.g(x, wv, dv) : lv.f(x, wv, dv);
  for (double x : c) lc.code(numbering, x, wc, dc);
  put(lv);
  put(lc);
}

int signed_Nba(job::Refinement_Job& J, int pat) { return J.Control.Nba_Sign(pat) < 0 ? -std::abs(J.Control.Nba(pat)) : J.Control.Nba(pat); }

int written_Nvk(job::Refinement_Job& J, int ph) {
  const int n = std::abs(J.Control.Phase_Flags(ph).Nvk);
  return fixfmt::trimmed(J.Control.Minus_K_Flag(ph)) == "Y" ? -(n / 2) : n;
}

std::vector<double> pp_values(job::Refinement_Job& J, int ph, int pat, std::initializer_list<int> slots) {
  std::vector<double> v;
  for (int s : slots) v.push_back(J.Control.Phase_Pattern_Params.Value(ph, s, pat));
  return v;
}
std::vector<double> pp_codes(job::Refinement_Job& J, int ph, int pat, std::initializer_list<int> slots) {
  std::vector<double> v;
  for (int s : slots) v.push_back(J.Control.Phase_Pattern_Params.Code(ph, s, pat));
  return v;
}
std::vector<double> pat_values(job::Refinement_Job& J, int pat, int first, int n) {
  std::vector<double> v;
  for (int s = first; s < first + n; ++s) v.push_back(J.Control.Pattern_Params.Value(s, pat));
  return v;
}
std::vector<double> pat_codes(job::Refinement_Job& J, int pat, int first, int n) {
  std::vector<double> v;
  for (int s = first; s < first + n; ++s) v.push_back(J.Control.Pattern_Params.Code(s, pat));
  return v;
}
std::vector<double> pp_values(job::Refinement_Job& J, int ph, int pat, int first, int n) {
  std::vector<double> v;
  for (int s = first; s < first + n; ++s) v.push_back(J.Control.Phase_Pattern_Params.Value(ph, s, pat));
  return v;
}
std::vector<double> pp_codes(job::Refinement_Job& J, int ph, int pat, int first, int n) {
  std::vector<double> v;
  for (int s = first; s < first + n; ++s) v.push_back(J.Control.Phase_Pattern_Params.Code(ph, s, pat));
  return v;
}

namespace {

// Irf of a phase in a pattern as the phase block writes it.
int written_Irf(job::Refinement_Job& J, const Context& ctx, int ph, int pat) {
  if (!ctx.classic && std::abs(J.Control.Phase_Flags(ph).Jbt) == Jbt_Matching_Fixed_Scale && J.Control.Contrib(ph, pat) != 0) return 2;
  return J.Control.Irf(ph, pat);
}

// Aut is written off (and no parameter is counted) when a profile-matching phase (Jbt = 2) has
// no intensities in some pattern: the codes of such a run cannot be numbered afresh.
bool aut_check(job::Refinement_Job& J, const Context& ctx) {
  if (!J.Control.Aut) return false;
  for (int ph = 1; ph <= J.Control.Nph && ph <= NPHT; ++ph) {
    if (J.Control.Phase_Flags(ph).Jbt != Jbt_Matching_Fixed_Scale) continue;
    for (int p = 1; p <= J.Control.Pattern_Count; ++p)
      if (written_Irf(J, ctx, ph, p) == 0) return true;
  }
  return false;
}

void put_wght(job::Refinement_Job& J, Out& out, int p) {
  const Wght_Record& w = J.Arrays.WGHT(p);
  Line l("WGHT ");
  for (double c : w.Coeff) l.f(c, 9, 4);
  l.a(w.Refine ? "  refine" : "  fixed");
  out.put(l);
}

void write_header_and_flags(job::Refinement_Job& J, Out& out, Context& ctx) {
  out.put(trim(J.Control.Title));
  if (J.Control.Global_Chi2 > 0.0)
    out.put(Line("! Current global Chi2 (Bragg contrib.) = ").g(J.Control.Global_Chi2, 14, 4));
  if (ctx.classic)
    out.put("! Files => DAT-file: " + trim(J.Status.File_Names(1)) + trim(J.Status.Data_Ext(1)) + ",  PCR-file: " +
            trim(J.Status.File_Names(0)));
  // The signed Nba goes back into the data model; written as -|Nba| so that a second writing
  // (the file is built twice, and the windowed build may save again) keeps the sign. The editor
  // goes on editing its model after a save and its dialogs read Nba as a magnitude with its sign
  // mark: there the model keeps that form.
  if (!J.Files.Editor_Writing)
    for (int p = 1; p <= J.Control.Pattern_Count; ++p) J.Control.Nba(p) = signed_Nba(J, p);
  if (J.Codes.Codes_Decoded) Encode_Codes(J);
  const bool aut_off = aut_check(J, ctx);
  if (aut_off) J.Control.Refined_Count = 0;
  const int aut = (J.Control.Aut && !aut_off) ? 1 : 0;
  const int opt = J.Control.Opt ? 1 : 0;

  if (ctx.classic) {
    out.put(std::string("!Job Npr Nph Nba Nex Nsc Nor Dum") + " Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut");
    Line l;
    for (int v : {J.Control.Job(1), J.Control.Npr(1), J.Control.Nph, signed_Nba(J, 1), J.Control.Nex(1), J.Control.Nsc(1), J.Control.Nor(1), J.Control.Dum, J.Control.Iwg(1), J.Control.Ilo(1), J.Control.Ias,
                  J.Control.Res(1), J.Control.Ste(1), written_Nre(J), J.Control.Cry, J.Control.Uni(1), J.Control.Cor(1), opt, aut})
      l.i(v, 4);
    out.put(l);
    if (J.Control.Iwg(1) == 3) put_wght(J, out, 1);
  } else {
    Line np("NPATT  ");
    np.i(J.Control.Pattern_Count, 5).x(6);
    for (int p = 1; p <= J.Control.Pattern_Count; ++p) np.i(J.Control.Pattern_Flag(p), 2);
    out.put(trim(np.str()) + " <- Flags for patterns (1:refined, 0: excluded)");
    Line w("W_PAT  ");
    for (int p = 1; p <= J.Control.Pattern_Count; ++p) w.f(J.Control.W_PAT(p), 6, 3);
    out.put(w);
    out.put("!Nph Dum Ias Nre Cry Opt Aut");
    Line g;
    for (int v : {J.Control.Nph, J.Control.Dum, J.Control.Ias, written_Nre(J), J.Control.Cry, opt, aut}) g.i(v, 4);
    out.put(g);
    out.put(std::string("!Job Npr Nba Nex Nsc Nor") + " Iwg Ilo Res Ste Uni Cor Anm Int");
    for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
      Line l;
      for (int v : {J.Control.Job(p), J.Control.Npr(p), signed_Nba(J, p), J.Control.Nex(p), J.Control.Nsc(p), J.Control.Nor(p), J.Control.Iwg(p), J.Control.Ilo(p), J.Control.Res(p),
                    J.Control.Ste(p), J.Control.Uni(p), J.Control.Cor(p), J.Control.Anm(p), J.Control.Int(p) != 0 ? 1 : 0})
        l.i(v, 4);
      out.put(l.a("  !-> Patt#:").i(p, 2));
    }
    out.put("!");
    for (int p = 1; p <= J.Control.Pattern_Count; ++p)
      if (J.Control.Iwg(p) == 3) put_wght(J, out, p);
    out.put("!File names of data(patterns) files");
    for (int p = 1; p <= J.Control.Pattern_Count; ++p) out.put(trim(J.Status.File_Names(p)) + trim(J.Status.Data_Ext(p)));
  }

  out.put("!");
  for (int p = 1; p <= J.Control.Pattern_Count; ++p)
    if (J.Control.Res(p) != 0) {
      out.put(Line("!  Resolution file for Pattern# ").i(p, 3));
      out.put(trim(J.Control.Res_File_Names(p)));
    }
  const int rpa = J.Control.Rpa == -3 ? -2 : J.Control.Rpa;
  if (ctx.classic) {
    out.put(std::string("!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3") + " NLI Prf Ins Rpa Sym Hkl Fou Sho Ana");
    Line l;
    for (int v : {J.Control.Ipr(1), J.Control.Ppl(1), J.Control.Ioc(1), J.Control.Mat, J.Control.Pcr, J.Control.Ls1(1), J.Control.Ls2(1), J.Control.Ls3(1), J.Control.NLI, J.Control.Prf(1), J.Control.Ins(1), rpa,
                  J.Control.Sym, J.Control.Hkl(1), J.Control.Fou(1), J.Control.Sho, J.Control.Ana(1)})
      l.i(v, 4);
    out.put(l);
    if (J.Control.Ipr(1) == -2) {
      out.put("!  File name (or filecode) of the *.spr file containing profile points information");
      out.put(fixfmt::pad(J.Reader.Spr_File_Names(1), 512));
    }
  } else {
    out.put("!Mat Pcr NLI Rpa Sym Sho");
    Line g;
    for (int v : {J.Control.Mat, J.Control.Pcr, J.Control.NLI, rpa, J.Control.Sym, J.Control.Sho}) g.i(v, 4);
    out.put(g);
    out.put("!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana");
    for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
      Line l;
      for (int v : {J.Control.Ipr(p), J.Control.Ppl(p), J.Control.Ioc(p), J.Control.Ls1(p), J.Control.Ls2(p), J.Control.Ls3(p), J.Control.Prf(p), J.Control.Ins(p), J.Control.Hkl(p), J.Control.Fou(p), J.Control.Ana(p)})
        l.i(v, 4);
      out.put(l.a("  !-> Patt#:").i(p, 2));
      if (J.Control.Ipr(p) == -2) {
        out.put("!  File name of the *.spr file containing profile points information");
        out.put(fixfmt::pad(J.Reader.Spr_File_Names(p), 512));
      }
    }
  }
  out.put("!");
}

void set_write_error(job::Refinement_Job& J, const std::string& text) {
  J.Status.Run_Error = true;
  J.Status.Run_Error_Text = text.substr(0, 512);
  Write_Message(J, J.Status.Run_Error_Text);
}

}  // namespace

}  // namespace control_writer

namespace control_writer {
namespace {

std::vector<std::string> file_lines(job::Refinement_Job& J, int Iscale, int Idif) {
  Out out{J.Files.Numbering};
  Context ctx;
  ctx.Iscale = Iscale;
  ctx.Idif = Idif;
  // A single pattern keeps the classic layout only under a title beginning with "COMM": the flag
  // is cleared in the data model otherwise.
  if (J.Control.Pattern_Count == 1 && !J.Files.Editor_Writing && fixfmt::trimmed(J.Control.Title).substr(0, 4) != "COMM")
    J.Reader.Single_Layout = false;
  ctx.classic = J.Control.Pattern_Count == 1 && J.Reader.Single_Layout;
  write_header_and_flags(J, out, ctx);
  write_pattern_blocks(J, out, ctx);
  int first_atom = 1;
  for (int ph = 1; ph <= J.Control.Nph && ph <= NPHT; ++ph) {
    write_phase_head(J, out, ctx, ph);
    write_atoms(J, out, ctx, ph, first_atom);
    write_profile_blocks(J, out, ctx, ph);
    write_phase_end(J, out, ph);
    first_atom += std::max(J.Control.Phase_Flags(ph).Nat, 0);
  }
  write_closing_blocks(J, out, ctx);
  return out.lines;
}

}  // namespace
}  // namespace control_writer

std::vector<std::string> Control_File_Lines(job::Refinement_Job& J, int Iscale, int Idif) {
  using namespace control_writer;
  J.Files.Numbering.Clear();
  if (J.Files.Editor_Writing) {
    // The parameter numbers that some value of the control data carries.
    std::vector<char>& present = J.Files.Numbering.Present;
    code_places::for_each_place(J,
        [&present, &J](double, double code, auto& num) {
          const int n = J.Codes.Codes_Decoded ? static_cast<int>(num) : Code_Number(code);
          if (n < 1 || n > 1000000) return;
          if (present.size() <= static_cast<std::size_t>(n)) present.resize(static_cast<std::size_t>(n) + 1, 0);
          present[static_cast<std::size_t>(n)] = 1;
        },
        true);
  }
  J.Files.Numbering.Probing = true;
  file_lines(J, Iscale, Idif);
  J.Files.Numbering.Settle(J.Files.Editor_Writing);
  return file_lines(J, Iscale, Idif);
}

void Report_Fixed_Multipliers(job::Refinement_Job& J) {
  for (std::size_t n = 1; n < J.Files.Numbering.Lost.size(); ++n) {
    if (!J.Files.Numbering.Lost[n]) continue;
    const std::string name =
        n <= J.Arrays.NAMPAR.size() ? fixfmt::trimmed(J.Arrays.NAMPAR(static_cast<int>(n))) : std::string();
    const std::string text = " => WARNING! Multiplier of parameter no." + fixfmt::I(static_cast<long long>(n), 4) +
                             " (" + name + ") too small for its code field: written as fixed";
    Write_Message(J, text);
    if (file_units::is_connected(Unit::Listing)) file_units::write_line(Unit::Listing, text);
  }
}

void Write_Control_File(job::Refinement_Job& J, int& Iscale, int& Idif) {
  using namespace control_writer;
  const std::string code = fixfmt::trimmed(J.Status.File_Names(0));
  const int unit = Unit::New_Pcr;
  std::string name = code + ".new";
  if (J.Control.Pcr == 1) {
    // The control file that was read is overwritten, through a temporary file in its folder and a
    // rename, so that a failed writing never leaves it cut short.
    name = file_units::is_connected(Unit::Control) ? file_units::name_of(Unit::Control) : code + ".pcr";
    if (file_units::is_connected(unit)) Close_Run_File(J, unit);
    // The control file is the input that its update (option 16) rewrites by design.
    if (Open_Output_Unit(J, unit, name, file_units::Mode::Replace, file_units::Access::Sequential, 16) != file_units::IO_OK) {
      J.Reader.Pcr_Error = 100;
      return set_write_error(J, "Error opening file: " + name + (J.Files.Run_File_Clash ? Open_Failure_Text(J, unit) : ""));
    }
  } else {
    Open_Run_File(J, 16, 0, 0);
    if (J.Status.Run_Error) {
      J.Reader.Pcr_Error = 100;
      return set_write_error(J, "Error opening file: " + code + ".new");
    }
  }
  std::vector<std::string> lines;
  try {
    lines = Control_File_Lines(J, Iscale, Idif);
  } catch (...) {
    file_units::close(unit, false);
    Close_Run_File(J, unit);
    throw;
  }
  // Every line and the closing are checked and a failure ends as "Error writing file": a control
  // file cut short (disk full, quota) would otherwise be taken for complete when read again.
  bool ok = true;
  for (const std::string& l : lines)
    if (file_units::write_line(unit, l) != file_units::IO_OK) {
      ok = false;
      break;
    }
  const int status = file_units::close(unit, ok);
  const std::string reason = Failure_Reason_Text(unit);
  Close_Run_File(J, unit);  // forget the unit in the file-opening service (already closed)
  if (!ok || status != file_units::IO_OK) return set_write_error(J, "Error writing file: " + name + reason);
  Report_Fixed_Multipliers(J);
}

}  // namespace tavrel
