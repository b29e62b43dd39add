// A copy of the data-model fields that a control file carries, and their comparison: what a
// round trip (fill, write, reset, read, compare) or a repeated writing must keep.
#pragma once

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/run_state.h"
#include "text/fixed_format.h"

namespace tavrel::testing {

// Flat copy of field values under string keys. It holds no reference into the job, so a snapshot
// taken before a reset or a second read still carries the earlier state and can be compared with a
// later one.
struct Model_Snapshot {
  // Integers, flags and reals share this map as double. A key holds one value, so writing it twice
  // keeps the later one; names with the same number of indices must therefore differ. The pattern
  // key MORE(1) and the phase key More(1) stay apart by letter case alone.
  std::map<std::string, double> numbers;
  // Texts are kept apart from numbers because they must match exactly, while numbers are compared
  // with a tolerance.
  std::map<std::string, std::string> texts;
};

// Key of an indexed field: name(i,j,...).
inline std::string snapshot_key(const std::string& name, std::initializer_list<int> idx) {
  // Each index is appended with a comma, and the last comma is then overwritten by the closing
  // parenthesis: Dlim with {2, 1} grows to "Dlim(2,1," and ends as "Dlim(2,1)". The list must not
  // be empty, or the opening parenthesis would be the character replaced.
  std::string k = name + "(";
  for (int i : idx) k += std::to_string(i) + ",";
  k.back() = ')';
  return k;
}

// The blocks beside the pattern's flags and parameters: the set block of integrated data, the
// additional scattering factors and the .spr name.
inline void snapshot_pattern_blocks(Model_Snapshot& s, int p) {
  // Reads whichever job is current at the time of the call. The pattern number p counts from 1,
  // and the results are added to the snapshot that the caller is already filling.
  auto& J = job::Current();
  auto num = [&](const std::string& key, double v) { s.numbers[key] = v; };
  // Texts pass through fixfmt::trimmed before they are stored, so differences that it strips do
  // not count as changes.
  auto txt = [&](const std::string& key, const std::string& v) { s.texts[key] = fixfmt::trimmed(v); };
  const auto at = snapshot_key;
  // Set block of an integrated-intensity pattern, additional scattering factors, .spr name.
  for (auto [k, v] : std::map<std::string, double>{{"Laue_Sets", J.Control.Laue_Sets(p)}, {"Inc_Spect", J.Control.Inc_Spect(p)},
                                                   {"Abs_Model", J.Control.Abs_Model(p)}, {"Det_Eff", J.Control.Det_Eff(p)},
                                                   {"Delta_SinTL", J.Control.Delta_SinTL(p)}, {"Lambda_min", J.Control.Lambda_min(p)},
                                                   {"Lambda_max", J.Control.Lambda_max(p)}, {"Lambda_norm", J.Control.Lambda_norm(p)},
                                                   {"Laue_Multiphase", J.Reader.Laue_Multiphase(p)}})
    num(at(k, {p}), v);
  // The list of names is indexed from 0 but its keys count from 1, like the other keys of a
  // pattern.
  for (std::size_t i = 0; i < J.Control.Intensity_File_Names(p).size(); ++i)
    txt(at("Intensity_File_Names", {p, static_cast<int>(i) + 1}), J.Control.Intensity_File_Names(p)[i]);
  txt(at("Histogram_File_Name", {p}), J.Control.Histogram_File_Name(p));
  // From Inc_Spect 3 upwards that number also serves as the count of values read from Bkg_Pos, up
  // to 260. With Inc_Spect 5, Bkg_Pos(1,p) to Bkg_Pos(5,p) are stored as Spectrum_Lambda(1,p) to
  // Spectrum_Lambda(5,p). The separate name keeps them from mixing with the Bkg_Pos keys that
  // take_snapshot writes for the background points.
  if (J.Control.Inc_Spect(p) >= 3)
    for (int i = 1; i <= std::min(J.Control.Inc_Spect(p), 260); ++i) num(at("Spectrum_Lambda", {i, p}), J.Control.Bkg_Pos(i, p));
  txt(at("Spr_File_Names", {p}), J.Reader.Spr_File_Names(p));
  // The count of entries is the magnitude of Nsc: both 2 and -2 visit entries 1 and 2, and 0
  // visits none. The sign is not lost, since take_snapshot stores Nsc itself.
  for (int k = 1; k <= std::min(std::abs(J.Control.Nsc(p)), Max_Scatt_Entries); ++k) {
    const Scatt_Factor_Entry& e = J.Reader.Scatt_Entries(k, p);
    txt(at("Scatt.Name", {k, p}), e.Name);
    num(at("Scatt.A", {k, p}), e.A);
    num(at("Scatt.B", {k, p}), e.B);
    num(at("Scatt.Kind", {k, p}), e.Kind);
    num(at("Scatt.Count", {k, p}), e.Count);
    // X and F are copied at their full length of 60 whatever the kind of entry, so leftovers in
    // slots that the entry does not use are compared as well.
    for (int i = 0; i < 60; ++i) {
      num(at("Scatt.X", {k, p, i}), e.X[static_cast<std::size_t>(i)]);
      num(at("Scatt.F", {k, p, i}), e.F[static_cast<std::size_t>(i)]);
    }
    // The size gets its own key because compare_snapshots walks the keys of its first snapshot. If
    // the second one has an extra pair, it is this count, say 2 against 3, that reveals it.
    num(at("Scatt.Pairs", {k, p}), static_cast<double>(e.Pairs.size()));
    for (std::size_t i = 0; i < e.Pairs.size(); ++i)
      for (int j = 0; j < 2; ++j) num(at("Scatt.Pair", {k, p, static_cast<int>(i), j}), e.Pairs[i][static_cast<std::size_t>(j)]);
  }
}

// The phase's commands, magnetic options, symmetry block, modes and propagation vectors.
inline void snapshot_phase_blocks(Model_Snapshot& s, int ph) {
  // Called by take_snapshot once per phase, with ph counting from 1. Which groups are written
  // depends on the phase's own flags, so a changed flag can show up both as its own difference and
  // as missing keys of the group it governs.
  auto& J = job::Current();
  auto num = [&](const std::string& key, double v) { s.numbers[key] = v; };
  auto txt = [&](const std::string& key, const std::string& v) { s.texts[key] = fixfmt::trimmed(v); };
  const auto at = snapshot_key;
  const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
  // Phase commands, magnetic options, modes and propagation vectors.
  num(at("Ncmd", {ph}), J.Control.Ncmd(ph));
  // The writer puts the current populations after the colon of a MAGDOM line: the operator
  // part is the line's text, the populations are compared with the domain sets.
  for (int k = 1; k <= std::min(J.Control.Ncmd(ph), Max_Command_Lines); ++k) {
    const std::string& l = J.Control.Cmd_Lines(k, ph);
    // Both the word and a colon are needed for the cut, which is made at the first colon. A line
    // "MAGDOM -x,-y,z: 0.50" is stored as "MAGDOM -x,-y,z"; one without a colon is stored whole.
    const bool magdom = l.find("MAGDOM") != std::string::npos && l.find(':') != std::string::npos;
    txt(at("Cmd_Lines", {k, ph}), magdom ? l.substr(0, l.find(':')) : l);
  }
  // Max_Amplitude is stored as 0 unless Max_Amp_Given is set, so a value left in the array while
  // the flag is off cannot cause a difference. The flag has its own key, which tells a given
  // amplitude of 0 from none.
  for (auto [k, v] : std::map<std::string, double>{{"Layer_Axis", J.Reflections.Layer_Axis(ph)}, {"Layer_Order", J.Reflections.Layer_Order(ph)},
                                                   {"Mag_Merge", J.Reader.Mag_Merge(ph)}, {"Eff_Moment", J.Reflections.Eff_Moment(ph)},
                                                   {"Save_Mag_Strf", J.Reader.Save_Mag_Strf(ph)},
                                                   {"Content_Given", J.Reader.Content_Given(ph)},
                                                   {"MagDom_Set", f.MagDom_Set}, {"Ext_Model", f.Ext_Model},
                                                   {"Max_Amp_Given", f.Max_Amp_Given ? 1.0 : 0.0},
                                                   {"Max_Amplitude", f.Max_Amp_Given ? J.Control.Max_Amplitude(ph) : 0.0},
                                                   {"Last_Further_Slot", J.Control.Last_Further_Slot(ph)}})
    num(at(k, {ph}), v);
  // Names are read from slot 98 up to the last one in use, capped at MPAR. With Last_Further_Slot
  // 100 these are slots 98, 99 and 100; with anything below 98 the loop does not run.
  for (int s2 = 98; s2 <= std::min(J.Control.Last_Further_Slot(ph), MPAR); ++s2)
    txt(at("Further_Param_Name", {s2, ph}), J.Control.Further_Param_Name(s2, ph));
  // The second index of these flag tables starts at 0, and the full range is stored whatever Nvk
  // says. The vectors themselves, further down, count from 1 and stop at the magnitude of Nvk.
  for (int k = 0; k <= Max_Prop_Vectors; ++k) {
    num(at("Mag_Vector_Flag", {ph, k}), J.Reader.Mag_Vector_Flag(ph, k));
    num(at("Dep_Vector_Flag", {ph, k}), J.Reader.Dep_Vector_Flag(ph, k));
  }
  // Nvk may be negative, so its magnitude gives the number of vectors; the signed value is stored
  // by take_snapshot.
  for (int k = 1; k <= std::min(std::abs(f.Nvk), Max_Prop_Vectors); ++k)
    for (int c2 = 1; c2 <= 3; ++c2) {
      num(at("Prop_Vector.Value", {c2, k, ph}), J.Control.Prop_Vectors.Value(c2, k, ph));
      num(at("Prop_Vector.Code", {c2, k, ph}), J.Control.Prop_Vectors.Code(c2, k, ph));
    }
  const Phase_Model_Data_Type& md = J.Control.Phase_Model_Data(ph);
  // Symmetry block of explicit operators (with a symbol the operators are the group's):
  // operators, magnetic and displacement matrices, basis functions; time-reversal symbols.
  const bool explicit_ops = f.Isy != 0;
  // This case needs Isy to be 0 and explicit_ops needs it not to be, so the two never hold
  // together. A phase for which neither holds gets no operator keys.
  const bool reversal = f.Isy == 0 && J.Reader.Mag_Symmetry_Below(ph) == 1;
  if (explicit_ops) {
    // Nsym and the matrix and basis counts are stored for explicit operators. With Isy 0 they are
    // left out, even when the operators themselves are stored because of time reversal.
    for (auto [k, v] : std::map<std::string, int>{{"Nsym", f.Nsym}, {"Cen", f.Cen}, {"Laue", f.Laue},
                                                  {"MagMat", f.MagMat}, {"DepMat", f.DepMat}, {"N_Bas", f.N_Bas}})
      num(at(k, {ph}), v);
  }
  // A bound of 0 switches the loop off when neither case applies. Otherwise Nsym, capped at
  // Max_Phase_Ops, sets the number of operators.
  for (int j = 1; j <= (explicit_ops || reversal ? std::min(f.Nsym, Max_Phase_Ops) : 0); ++j) {
    num(at("Sym_Op_Code", {j, ph}), J.Reader.Sym_Op_Code(j, ph));
    for (int c2 = 1; c2 <= 3; ++c2) num(at("Sym_Op_Trans", {c2, j, ph}), J.Reader.Sym_Op_Trans(c2, j, ph));
    // The matrix tables in Phase_Model_Data count operators from 0, hence j - 1, while the Sym_Op
    // tables above count from 1. The keys use j in both cases, so one operator has the same number
    // throughout.
    for (int k = 0; k < 8; ++k) {
      num(at("MagMat_Code", {j, k, ph}), md.MagMat_Code[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(k)]);
      num(at("MagMat_Phase", {j, k, ph}), md.MagMat_Phase[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(k)]);
      num(at("Dep_Rot", {j, k, ph}), md.Dep_Rot[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(k)]);
      num(at("Dep_Phase", {j, k, ph}), md.Dep_Phase[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(k)]);
    }
  }
  if (reversal)
    for (int k = 0; k < 49; ++k) num(at("Time_Reversal", {k, ph}), f.Time_Reversal[static_cast<std::size_t>(k)]);
  // Stored for each phase without looking at Isy or N_Bas, unlike the operator tables above.
  for (int k = 0; k < 12; ++k) num(at("Basis_Imag", {k, ph}), f.Basis_Imag[static_cast<std::size_t>(k)]);
  num(at("Basis_Functions", {ph}), static_cast<double>(J.Reader.Basis_Functions(ph).size()));
  // The indices in these keys count from 0, except for the phase, and part is 0 for Real and 1 for
  // Imag. Basis(1,0,1,2,0,2) is therefore phase 1, first entry, Imag, third set, first vector,
  // third component. The inner bounds come from the containers themselves, as the sets may differ
  // in length.
  for (std::size_t j = 0; j < J.Reader.Basis_Functions(ph).size(); ++j)
    for (int part = 0; part < 2; ++part) {
      const auto& sets = part == 0 ? J.Reader.Basis_Functions(ph)[j].Real : J.Reader.Basis_Functions(ph)[j].Imag;
      for (std::size_t r = 0; r < sets.size(); ++r)
        for (std::size_t b = 0; b < sets[r].size(); ++b)
          for (int c2 = 0; c2 < 3; ++c2)
            num(at("Basis", {ph, static_cast<int>(j), part, static_cast<int>(r), static_cast<int>(b), c2}),
                sets[r][b][static_cast<std::size_t>(c2)]);
    }
  // The number of vectors is stored before their contents, so that a vector gained in the second
  // snapshot changes a key that the first one also has.
  num(at("Pol_Vectors", {ph}), static_cast<double>(md.Pol_Vectors.size()));
  for (std::size_t m = 0; m < md.Pol_Vectors.size(); ++m) {
    const auto& v = md.Pol_Vectors[m];
    const int mm = static_cast<int>(m) + 1;
    num(at("Pol.Nm", {mm, ph}), v.Nm);
    txt(at("Pol.Atm", {mm, ph}), v.Atm);
    txt(at("Pol.Irrep", {mm, ph}), v.Irrep);
    num(at("Pol.Coeff", {mm, ph}), v.Coeff);
    for (int c2 = 0; c2 < 3; ++c2) num(at("Pol.V", {mm, ph, c2}), v.V[static_cast<std::size_t>(c2)]);
  }
  num(at("Amp_Flags", {ph}), static_cast<double>(md.Amp_Flags.size()));
  for (std::size_t m = 0; m < md.Amp_Flags.size(); ++m) num(at("Amp_Flag", {static_cast<int>(m) + 1, ph}), md.Amp_Flags[m]);
  // Dlim and Hkl_File are stored for every pattern, before the test of Contrib. The scale count
  // and the special reflections follow only where the phase contributes. The index order in a key
  // follows the array it is read from, so Dlim has the pattern first and the others the phase.
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    num(at("Dlim", {p, ph}), J.Control.Dlim(p, ph));
    txt(at("Hkl_File", {ph, p}), J.Control.Hkl_File(ph, p));
    if (J.Control.Contrib(ph, p) == 0) continue;
    num(at("Num_ScaleFact", {ph, p}), J.Control.Num_ScaleFact(ph, p));
    num(at("Nsp_Ref", {ph, p}), J.Control.Nsp_Ref(ph, p));
    const auto& hkl = J.Reflections.Special_Hkl(ph, p);
    // Both the declared count and the actual length limit the loop. If Nsp_Ref is 3 and two rows
    // are stored, rows 1 and 2 are copied, while the Nsp_Ref key still says 3.
    for (int r = 0; r < J.Control.Nsp_Ref(ph, p) && r < static_cast<int>(hkl.size()); ++r)
      for (int c2 = 0; c2 < 4; ++c2) num(at("Special_Hkl", {ph, p, r + 1, c2}), hkl[static_cast<std::size_t>(r)][static_cast<std::size_t>(c2)]);
  }
}

// Stores what belongs to the run and not to one pattern or phase, so take_snapshot calls it once,
// outside its pattern and phase loops.
inline void snapshot_run_records(Model_Snapshot& s) {
  auto& J = job::Current();
  auto num = [&](const std::string& key, double v) { s.numbers[key] = v; };
  auto txt = [&](const std::string& key, const std::string& v) { s.texts[key] = fixfmt::trimmed(v); };
  const auto at = snapshot_key;
  // Run-wide records: shapes, local frames, cell content, magnetic domains.
  num("Shape_Count", J.Control.Shape_Count);
  // The record loop is capped at Max_Frame_Records, but the count above is stored uncapped, so a
  // change of the count beyond the cap is still noticed. The local frames below work the same way.
  for (int r = 1; r <= std::min(J.Control.Shape_Count, Max_Frame_Records); ++r) {
    const Shape_Record& x = J.Control.Shape_Records(r);
    txt(at("Shape.Kind", {r}), x.Kind);
    num(at("Shape.Terms", {r}), x.Terms);
    for (int k = 0; k < 9; ++k) num(at("Shape.Matrix", {r, k}), x.Matrix[static_cast<std::size_t>(k)]);
    for (int k = 0; k < 12; ++k)
      for (int j = 0; j < 3; ++j) num(at("Shape.Index", {r, k, j}), x.Index[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)]);
  }
  num("Local_Frame_Count", J.Control.Local_Frame_Count);
  for (int r = 1; r <= std::min(J.Control.Local_Frame_Count, Max_Frame_Records); ++r) {
    const Multipole_Frame_Line& x = J.Control.Multipole_Frame_Lines(r);
    num(at("Frame.By_Atoms", {r}), x.By_Atoms);
    // The text of the line is stored only for a frame given by atoms. For other frames the angle,
    // axis and exponents carry the content, and the text is not compared.
    if (x.By_Atoms) txt(at("Frame.Line", {r}), x.Line);
    num(at("Frame.Angle", {r}), x.Angle);
    for (int k = 0; k < 3; ++k) num(at("Frame.Axis", {r, k}), x.Axis[static_cast<std::size_t>(k)]);
    for (int k = 0; k < 6; ++k) num(at("Frame.Exponents", {r, k}), x.Exponents[static_cast<std::size_t>(k)]);
  }
  num("N_species", J.Reader.N_species);
  // The loop trusts N_species as the number of filled entries in Cell_Content, which must be at
  // least that long. Entries count from 0, keys from 1.
  for (int k = 0; k < J.Reader.N_species; ++k) {
    txt(at("Content.Symbol", {k + 1}), J.Reader.Cell_Content[static_cast<std::size_t>(k)].Symbol);
    num(at("Content.Count", {k + 1}), J.Reader.Cell_Content[static_cast<std::size_t>(k)].Count);
    num(at("Content.Z", {k + 1}), J.Reader.Cell_Content[static_cast<std::size_t>(k)].Z);
  }
  // Every set up to the maximum is visited, used or not. An empty one still leaves its Count of 0
  // and its Flags, so a set that gains domains on the way is reported through its count.
  for (int d = 1; d <= Max_Magnetic_Domain_Sets; ++d) {
    const Magnetic_Domain_Set& m = J.Control.Magnetic_Domain_Sets(d);
    num(at("Domains.Count", {d}), m.Count);
    // Three flags are packed into one number, one binary digit each: Chiral and Translated without
    // Twin give 4 + 0 + 1 = 5. A difference here has to be split back into its digits to see which
    // flag changed.
    num(at("Domains.Flags", {d}), m.Chiral * 4 + m.Twin * 2 + m.Translated);
    for (int n = 1; n <= std::min(m.Count, Max_Magnetic_Domains); ++n) {
      for (int i = 1; i <= 3; ++i) {
        num(at("Domains.Translation", {d, n, i}), m.Translation(i, n));
        for (int j = 1; j <= 3; ++j) num(at("Domains.Rotation", {d, n, i, j}), m.Rotation(i, j, n));
      }
      // The populations cut from the MAGDOM command lines are covered by these keys, two per
      // domain, each with its refinement code.
      for (int i = 1; i <= 2; ++i) {
        num(at("Domains.Population", {d, n, i}), m.Population(i, n));
        num(at("Domains.Code", {d, n, i}), m.Code(i, n));
      }
    }
  }
}

// Builds the whole snapshot from the current job without changing it: run header, then patterns,
// phases with their atoms, run-wide records, parameter limits and linear constraints. Take it
// while the job is in the state to be kept, since a reset or a new read changes what it sees.
inline Model_Snapshot take_snapshot() {
  auto& J = job::Current();
  Model_Snapshot s;
  auto num = [&](const std::string& key, double v) { s.numbers[key] = v; };
  auto txt = [&](const std::string& key, const std::string& v) { s.texts[key] = fixfmt::trimmed(v); };
  // Builds keys in the same form as snapshot_key, so entries written here and by the helper
  // functions follow one naming scheme.
  auto at = [](const std::string& name, std::initializer_list<int> idx) {
    std::string k = name + "(";
    for (int i : idx) k += std::to_string(i) + ",";
    k.back() = ')';
    return k;
  };
  txt("Title", J.Control.Title);
  for (auto [k, v] : std::map<std::string, int>{{"Pattern_Count", J.Control.Pattern_Count}, {"Nph", J.Control.Nph}, {"Dum", J.Control.Dum},
                                                {"Ias", J.Control.Ias}, {"Nre", J.Control.Nre}, {"Cry", J.Control.Cry}, {"Mat", J.Control.Mat},
                                                {"Pcr", J.Control.Pcr}, {"NLI", J.Control.NLI}, {"Rpa", J.Control.Rpa}, {"Sym", J.Control.Sym},
                                                {"Sho", J.Control.Sho}, {"NCY", J.Control.NCY}, {"Opt", J.Control.Opt}, {"Aut", J.Control.Aut},
                                                {"Refined_Count", J.Control.Refined_Count}})
    num(k, v);
  for (auto [k, v] : std::map<std::string, double>{{"Eps", J.Control.Eps}, {"R_at", J.Control.R_at}, {"R_an", J.Control.R_an},
                                                   {"R_pr", J.Control.R_pr}, {"R_gl", J.Control.R_gl}})
    num(k, v);
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    // The table pairs a key name with a pointer to its array, so a further integer field of the
    // pattern needs just one more row. The name is what a reported difference shows and may not be
    // the member's: Ratio_Sign reads Lambda2_UVW and IPAT reads Pattern_Flag.
    const std::pair<const char*, ksx::Array<int, 1>*> pattern_ints[] = {
        {"Job", &J.Control.Job},
        {"Npr", &J.Control.Npr},
        {"Nba", &J.Control.Nba},
        {"Nba_Sign", &J.Control.Nba_Sign},
        {"Nex", &J.Control.Nex},
        {"Nsc", &J.Control.Nsc},
        {"Nor", &J.Control.Nor},
        {"Iwg", &J.Control.Iwg},
        {"Ilo", &J.Control.Ilo},
        {"Res", &J.Control.Res},
        {"Ste", &J.Control.Ste},
        {"Uni", &J.Control.Uni},
        {"Cor", &J.Control.Cor},
        {"Anm", &J.Control.Anm},
        {"Int", &J.Control.Int},
        {"Ipr", &J.Control.Ipr},
        {"Ppl", &J.Control.Ppl},
        {"Ioc", &J.Control.Ioc},
        {"Ls1", &J.Control.Ls1},
        {"Ls2", &J.Control.Ls2},
        {"Ls3", &J.Control.Ls3},
        {"Prf", &J.Control.Prf},
        {"Ins", &J.Control.Ins},
        {"Hkl", &J.Control.Hkl},
        {"Fou", &J.Control.Fou},
        {"Ana", &J.Control.Ana},
        {"Iabscor", &J.Control.Iabscor},
        {"Ratio_Sign", &J.Control.Lambda2_UVW},
        {"MORE", &J.Reader.Pattern_More},
        {"IPAT", &J.Control.Pattern_Flag}};
    for (const auto& [name, a] : pattern_ints) num(at(name, {p}), (*a)(p));
    const std::pair<const char*, ksx::Array<double, 1>*> pattern_reals[] = {
        {"Lambda1", &J.Control.Lambda1},
        {"Lambda2", &J.Control.Lambda2},
        {"Ratio", &J.Control.Ratio},
        {"Bkpos", &J.Control.Bkpos},
        {"Wdt", &J.Control.Wdt},
        {"Cthm", &J.Control.Cthm},
        {"muR", &J.Control.muR},
        {"muR2", &J.Control.muR2},
        {"AsyLim", &J.Control.AsyLim},
        {"Rpolarz", &J.Control.Rpolarz},
        {"Thmin", &J.Control.Thmin},
        {"Step", &J.Control.Step},
        {"Thmax", &J.Control.Thmax},
        {"PSD", &J.Control.PSD},
        {"Sent0", &J.Control.Sent0},
        {"W_PAT", &J.Control.W_PAT}};
    // The multi-pattern layout that the writer writes has no range line for integrated data
    // (pattern 1 of a global search or single-crystal run): its range is not carried.
    const bool no_range = p == 1 && J.Control.Cry > 0 && J.Control.Uni(1) != 10;
    for (const auto& [name, a] : pattern_reals) {
      // The name is a plain character pointer; turning it into a string makes the comparisons
      // below compare text and not addresses.
      const std::string n = name;
      // With Cry 2 and Uni(1) 0, these five keys are absent for pattern 1 but present for pattern
      // 2. Both snapshots must agree on Cry and Uni, or the keys may be reported as missing.
      if (no_range && (n == "Thmin" || n == "Step" || n == "Thmax" || n == "PSD" || n == "Sent0")) continue;
      num(at(name, {p}), (*a)(p));
    }
    txt(at("File_Names", {p}), J.Status.File_Names(p));
    txt(at("Data_Ext", {p}), J.Status.Data_Ext(p));
    for (int i = 1; i <= NGL; ++i) {
      num(at("Pattern_Params.Value", {i, p}), J.Control.Pattern_Params.Value(i, p));
      num(at("Pattern_Params.Code", {i, p}), J.Control.Pattern_Params.Code(i, p));
    }
    // Bkg_Pos is read up to Nba, capped at Max_Background_Points; an Nba of 0 or less leaves no
    // such keys. Nba itself is stored with the integer fields above.
    for (int i = 1; i <= std::min(J.Control.Nba(p), Max_Background_Points); ++i) num(at("Bkg_Pos", {i, p}), J.Control.Bkg_Pos(i, p));
    snapshot_pattern_blocks(s, p);
  }
  // Atoms of all phases lie in one list, and this number runs on from phase to phase. If phase 1
  // has Nat 3, its atoms are 1 to 3 and phase 2 starts at 4. It must therefore stay outside the
  // phase loop, and the phases must be taken in order.
  int atom = 1;
  for (int ph = 1; ph <= J.Control.Nph; ++ph) {
    const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
    txt(at("Phase_Name", {ph}), J.Control.Phase_Name(ph));
    txt(at("Spg_Symbol", {ph}), J.Control.Spg_Symbol(ph));
    for (auto [k, v] : std::map<std::string, int>{{"Nat", f.Nat}, {"Dis", f.Dis}, {"Ang", f.Ang}, {"Jbt", f.Jbt},
                                                  {"Isy", f.Isy}, {"Str", f.Str}, {"Furth", f.Furth},
                                                  {"Nvk", f.Nvk}, {"More", f.More}, {"Sol", f.Sol},
                                                  {"Size_Model", f.Size_Model}, {"Strain_Model", f.Strain_Model},
                                                  {"ModS", J.Control.ModS(ph)}, {"N_Domains", f.N_Domains}})
      num(at(k, {ph}), v);
    num(at("ATZ", {ph}), J.Control.ATZ(ph));
    snapshot_phase_blocks(s, ph);
    for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
      num(at("Contrib", {ph, p}), J.Control.Contrib(ph, p));
      // Contrib is stored first, so a phase that stops contributing to a pattern is seen there.
      // The parameters of a pair without contribution are not compared.
      if (J.Control.Contrib(ph, p) == 0) continue;
      num(at("Irf", {ph, p}), J.Control.Irf(ph, p));
      num(at("Phase_Npr", {ph, p}), J.Control.Phase_Npr(ph, p));
      // Just the first axis is stored, which is the fixed 1 in the key. The key lists component,
      // axis, phase and pattern, whereas Pref_Axis takes phase and pattern first.
      for (int k = 1; k <= 3; ++k) num(at("Pref_Axes", {k, 1, ph, p}), J.Reader.Pref_Axis(ph, p, 1, k));
      for (int k = 1; k <= 6; ++k) num(at("Cell_Constants", {ph, k, p}), J.Control.Cell_Constants(ph, k, p));
      for (int i = 1; i <= MPAR; ++i) {
        // Values in slots 6 to 11 are left out, but their codes are still stored on the next line.
        // The six Cell_Constants have keys of their own just above.
        if (i < 6 || i > 11) num(at("Phase_Pattern_Params.Value", {ph, i, p}), J.Control.Phase_Pattern_Params.Value(ph, i, p));
        num(at("Phase_Pattern_Params.Code", {ph, i, p}), J.Control.Phase_Pattern_Params.Code(ph, i, p));
      }
    }
    // Both counters advance together: k limits the loop to this phase's Nat, while atom is the
    // position in the common list that the arrays and keys use.
    for (int k = 0; k < f.Nat; ++k, ++atom) {
      txt(at("Atom_Label", {atom}), J.Control.Atom_Label(atom));
      txt(at("Atom_Typ", {atom}), J.Control.Atom_Typ(atom));
      num(at("Atom_N_t", {atom}), J.Control.Atom_N_t(atom));
      txt(at("Atom_Text", {atom}), J.Control.Atom_Text(atom));
      for (auto [key, v] : std::map<std::string, int>{{"In", J.Control.Atom_In(atom)}, {"Fin", J.Control.Atom_Fin(atom)}, {"Spc", J.Control.Atom_Spc(atom)},
                                                    {"Mag", J.Control.Atom_Imag(atom)}, {"Vek", J.Control.Atom_Ikv(atom)},
                                                    {"DEG", J.Control.Atom_Orient_Code(atom)}, {"KIND", J.Control.Atom_Coord_Type(atom)},
                                                    {"Nki", J.Control.Atom_Nki(atom)}})
        num(at(key, {atom}), v);
      // Nki gives the number of further entries in use, capped at Max_Further_K; slots beyond it
      // are not compared.
      for (int j = 1; j <= std::min(J.Control.Atom_Nki(atom), Max_Further_K); ++j) {
        num(at("Dep", {j, atom}), J.Control.Atom_Dep(j, atom));
        num(at("Dvek", {j, atom}), J.Control.Atom_Dvek(j, atom));
      }
      for (int i = 1; i <= NAT_P; ++i) {
        num(at("Atom_Params.Value", {atom, i}), J.Control.Atom_Params.Value(atom, i));
        num(at("Atom_Params.Code", {atom, i}), J.Control.Atom_Params.Code(atom, i));
      }
    }
  }
  snapshot_run_records(s);
  // ILI gives the number of a restricted parameter, and the limits are stored under that number,
  // not under e. With ILI(1) = 7 the keys are ILI(1), VLIM1(7) and VLIM2(7). A number outside the
  // limit arrays leaves just its ILI key.
  for (int e = 1; e <= J.Control.Nre && e <= static_cast<int>(J.Arrays.ILI.size()); ++e) {
    const int n = J.Arrays.ILI(e);
    num(at("ILI", {e}), n);
    if (n >= 1 && n <= static_cast<int>(J.Arrays.VLIM1.size())) {
      num(at("VLIM1", {n}), J.Arrays.VLIM1(n));
      num(at("VLIM2", {n}), J.Arrays.VLIM2(n));
    }
  }
  for (std::size_t i = 0; i < J.Reader.Linear_Constraints.size(); ++i) {
    const Linear_Constraint& r = J.Reader.Linear_Constraints[i];
    const int k = static_cast<int>(i) + 1;
    txt(at("Linear_Constraint.Name", {k}), r.Name);
    num(at("Linear_Constraint.N", {k}), r.N);
    num(at("Linear_Constraint.Value", {k}), r.Value);
    num(at("Linear_Constraint.Sigma", {k}), r.Sigma);
    // At most ten terms are copied, the bound used for Coeff and Param. N is stored as it is, so a
    // constraint with N 12 gives ten coefficients and still shows 12.
    for (int c = 0; c < r.N && c < 10; ++c) {
      num(at("Linear_Constraint.Coeff", {k, c + 1}), r.Coeff[c]);
      num(at("Linear_Constraint.Param", {k, c + 1}), r.Param[c]);
    }
  }
  return s;
}

// The fields that differ (beyond tol, relative to max(1, |value|)), as "name: a / b".
inline std::vector<std::string> compare_snapshots(const Model_Snapshot& a, const Model_Snapshot& b,
                                                  double tol = 1e-5) {
  // An empty result means that each key of a was found in b with a matching value. Numbers come
  // before texts, and within each group the order is that of the keys as text, so Atom_N_t(10)
  // precedes Atom_N_t(2).
  std::vector<std::string> d;
  for (const auto& [k, v] : a.numbers) {
    // The walk follows the keys of a, normally the earlier state. Entries that exist in b alone
    // are not listed themselves; growth of a list appears through the count stored beside it.
    auto it = b.numbers.find(k);
    if (it == b.numbers.end())
      d.push_back(k + ": missing");
    else if (std::abs(it->second - v) > tol * std::max(1.0, std::abs(v)))
      d.push_back(k + ": " + std::to_string(v) + " / " + std::to_string(it->second));
  }
  for (const auto& [k, v] : a.texts) {
    auto it = b.texts.find(k);
    // Texts must be identical after the trimming done when they were stored. A key that b lacks is
    // reported even if its text in a is empty, and the message then shows empty quotes for b.
    if (it == b.texts.end() || it->second != v)
      d.push_back(k + ": \"" + v + "\" / \"" + (it == b.texts.end() ? "" : it->second) + "\"");
  }
  return d;
}

}  // namespace tavrel::testing
