// Parameter names read back: the place of the data model a name denotes, and the list of the
// names of every refinable place.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tavrel/control_data/control_data.h"
#include "tavrel/reader/parameter_names.h"
#include "tavrel/reader/pcr_input.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace tavrel {

namespace {

// Translates parameter names to places in the job and lists the names the job gives rise to.
// Decoding splits a name at its "_pat" and "_ph" markers, then has the name builders produce the
// name of each candidate slot and compares; the word tables serve only when no built name agrees.
// Listing runs the same builders forward into J.Reader.Name_List. Both directions read atom
// counts, labels and phase flags from the job, so these must be filled in before either is called.
constexpr std::size_t npos = std::string::npos;
// Width used for building names, for cutting the name to be decoded and for padding list entries.
// The three must agree, or long names would no longer compare equal.
constexpr int Field = 30;

std::string upper(std::string_view s) { return KSX_String_Utilities::u_case(s); }

using Word = Param_Word;

}  // namespace

// Reads the integer in the half-open range from..to. An end beyond the text, npos included, is
// pulled back to its length, so callers may pass the result of find directly. An empty range or a
// start past the end gives false and leaves v alone.
bool Param_Number_In(std::string_view text, std::size_t from, std::size_t to, int& v) {
  if (from >= text.size() || to <= from) return false;
  return pcr::Read_Int(text.substr(from, std::min(to, text.size()) - from), v);
}

// Searched in this order for a word anywhere in the name, and the first hit decides. Several words
// may share a slot, as SyCos and Dtt1 do with 2.
const std::vector<Param_Word> Pattern_Param_Words = {
    {"Zero", 1},     {"SyCos", 2},    {"Dtt1", 2},      {"SySin", 3},     {"Dtt2", 3},    {"Ztherm", 4},
    {"Dtt1t", 5},    {"Dtt2t", 6},    {"Xcross", 7},    {"Wcross", 8},    {"Lambda", 9},  {"TOF_2Theta", 9},
    {"P0_mabs", 10}, {"Cp_mabs", 11}, {"Tau_mabs", 12}, {"Lambda_rat", 13}};

// Aliases share slots here too: C1_, Rx_, Rmom_ and Mr_ all lead to 6. Slots above 18 have no word
// and are reached through the FF form in Decode_Param_Name.
const std::vector<Param_Word> Atom_Param_Words = {
    {"X_", 1},      {"Y_", 2},      {"Z_", 3},      {"Biso_", 4},   {"Occ_", 5},    {"C1_", 6},
    {"Rx_", 6},     {"Rmom_", 6},   {"Mr_", 6},     {"C2_", 7},     {"Ry_", 7},     {"RPhi_", 7},
    {"ThRGB_", 7},  {"Mi_", 7},     {"C3_", 8},     {"Rz_", 8},     {"RThet_", 8},  {"PhRGB_", 8},
    {"HChi_", 8},   {"C4_", 9},     {"Ix_", 9},     {"Imon_", 9},   {"Dm_In_", 9},  {"HPhi_", 9},
    {"C5_", 10},    {"Iy_", 10},    {"IPhi_", 10},  {"TheIn_", 10}, {"HThet_", 10}, {"C6_", 11},
    {"Iz_", 11},    {"IThet_", 11}, {"PhiIn_", 11}, {"Mphas_", 12}, {"X_RGB_", 12}, {"C7_", 13},
    {"bet11_", 13}, {"Y_RGB_", 13}, {"C8_", 14},    {"bet22_", 14}, {"Z_RGB_", 14}, {"C9_", 15},
    {"bet33_", 15}, {"ChRGB_", 15}, {"bet12_", 16}, {"bet13_", 17}, {"bet23_", 18}};

// An empty built name, or one holding the "..?" mark, matches nothing. Only the built name is
// upper-cased here, so up must arrive in upper case.
bool Same_Param_Name(const std::string& built, const std::string& up) {
  return !built.empty() && built.find("..?") == std::string::npos && upper(built) == up;
}

// Atoms are numbered from 1 straight through all phases. With 4 and 6 atoms in the first two
// phases, phase 3 starts at 11. A negative count adds nothing.
int First_Atom_Of_Phase(job::Refinement_Job& J, int phase) {
  int a = 1;
  for (int q = 1; q < phase; ++q) a += std::max(J.Control.Phase_Flags(q).Nat, 0);
  return a;
}

// The phase-pattern words in the decoder's order: the first that begins a name gives its slot.
const std::vector<Param_Word> Phase_Param_Words = [] {
  // The table is put together in pieces, and the order of the pieces is the order of the search,
  // so a moved entry can change which word wins.
  std::vector<Param_Word> w = {
      {"Scale1", 1},   {"Scale", 1},    {"Scale2", 2},  {"Bover", 2},   {"Scale3", 3},  {"Sig-2", 3},
      {"U-left", 3},   {"U-cagl", 3},   {"Scale4", 4},  {"Sig-1", 4},   {"V-left", 4},  {"V-cagl", 4},
      {"Scale5", 5},   {"Sig-0", 5},    {"W-left", 5},  {"W-cagl", 5},  {"Cell_A", 6},  {"Cell_B", 7},
      {"Cell_C", 8},   {"Cell_D", 9},   {"Cell_E", 10}, {"Cell_F", 11}, {"Scale6", 12}, {"Or1", 12},
      {"Ext1", 13},    {"Or2", 13},     {"Ext2", 14},   {"Alpha0", 14}, {"Asym1", 14},  {"Ext3", 15},
      {"XTOF", 15},    {"X-left", 15},  {"X-tan", 15},  {"Ext4", 16},   {"YTOF", 16},   {"Y-left", 16},
      {"Y-cos", 16},   {"Ext5", 17},    {"ExtTOF", 17}, {"EtaPV", 17},  {"MPears", 17}, {"Ext6", 18},
      {"Strain1", 18}, {"Ext7", 19},    {"Strain2", 19}};
  for (int k = 3; k <= 15; ++k) w.push_back({"Strain" + std::to_string(k), 17 + k});  // slots 20..32
  const std::vector<Param_Word> tail = {
      {"LorStr", 33},  {"Z1", 34},      {"G-Size", 34},  {"Beta0", 35},   {"Asym2", 35},  {"Alpha1", 36},
      {"Asym3", 36},   {"Beta1", 37},   {"Asym4", 37},   {"Shift1", 38},  {"Shift2", 39}, {"Shift3", 40},
      {"TOF_Abs1", 41}, {"SL_asym", 41}, {"Shp1", 41},   {"TOF_Abs2", 42}, {"DL_asym", 42}, {"Shp2", 42},
      {"U-Lam2", 43},  {"V-Lam2", 44},  {"W-Lam2", 45},  {"Gam-2", 46},   {"U-Rght", 46}, {"Gam-1", 47},
      {"V-Rght", 47},  {"Gam-0", 48},   {"W-Rght", 48},  {"LStr", 49},    {"EtaRght0", 49}, {"LSiz", 50},
      {"X-Rght", 50},  {"Z0", 51},      {"L-Size", 51},  {"Size1", 51}};
  w.insert(w.end(), tail.begin(), tail.end());
  // Continues from Size1 at 51: Size2 is 52 and Size9 is 59.
  for (int k = 2; k <= 9; ++k) w.push_back({"Size" + std::to_string(k), 50 + k});
  const std::vector<Param_Word> rest = {
      {"Alph0t", 60},   {"Beta0t", 61},   {"Alph1t", 62},  {"Beta1t", 63},   {"D2_Shf", 64},
      {"D4_Shf", 70},   {"Shf", 64},      {"PO_MDol_", 85}, {"PO_Frac_", 86}, {"phZero", 95},
      {"phSyCos", 96},  {"phSySin", 97},  {"DHG2_ref", 98}, {"DHLo_ref", 99}, {"Shft_ref", 100}};
  w.insert(w.end(), rest.begin(), rest.end());
  // Scale7 to Scale21 take slots 20 to 34. The next loop starts again at 36, leaving out 35, which
  // is why there are two loops with different offsets.
  for (int k = 7; k <= 21; ++k) w.push_back({"Scale" + std::to_string(k), 13 + k});
  for (int k = 22; k <= 24; ++k) w.push_back({"Scale" + std::to_string(k), 14 + k});
  return w;
}();

namespace {

// The slot of a phase-pattern word the upper-cased name begins with; 0 when none.
int phase_word_slot(const std::string& up) {
  // Only the beginning of the name is compared. Slots start at 1, which leaves 0 free to mean no
  // match.
  for (const Word& w : Phase_Param_Words)
    if (up.rfind(upper(w.word), 0) == 0) return w.slot;
  return 0;
}

// Wipes numbers already decoded, so that a result of 1 comes with an empty d.
int not_recognised(Decoded_Name& d) {
  d = Decoded_Name{};
  return 1;
}

}  // namespace

// Returns 0 when the place is found, 1 when the name is not recognised and 2 when a number in it
// cannot be read; after 2, d may be partly filled. Kind is 1 for a pattern parameter, 2 for an
// atom, 3 for a phase in a pattern and 4 for a vector component.
int Decode_Param_Name(job::Refinement_Job& J, std::string_view name_in, Decoded_Name& d) {
  d = Decoded_Name{};
  const std::string name = pcr::Left(name_in);
  // Cut to the builders' width for the comparisons. The markers below are looked for in the uncut
  // name and in lower case only.
  const std::string up = upper(fixfmt::trimmed(name.substr(0, std::min<std::size_t>(Field, name.size()))));
  const std::string first2 = name.substr(0, std::min<std::size_t>(2, name.size()));
  const std::size_t a = name.find("_pat");
  const std::size_t h = name.find("_ph");
  if (a != npos && h != npos) {
    d.Kind = 3;
    // The phase number ends where "_pat" begins, so "_ph2_pat1" gives phase 2 and pattern 1. With
    // the markers the other way round the range is empty and the result is 2.
    if (!Param_Number_In(name, h + 3, a, d.Phase) || !Param_Number_In(name, a + 4, name.size(), d.Pattern)) return 2;
    // The range test must come before the builders and tables below use these numbers as indices.
    if (d.Phase < 1 || d.Phase > NPHT || d.Pattern < 1 || d.Pattern > NPATT) return not_recognised(d);
    // Built names are tried first because they follow the present settings of the job, while a
    // word fits a slot whatever the settings are.
    for (int s = 1; s <= MPAR; ++s) {
      std::string built;
      Build_Global_Param_Names(J, d.Phase, s, d.Pattern, built, Field);
      if (Same_Param_Name(built, up)) {
        d.Slot = s;
        return 0;
      }
    }
    if (const int s = phase_word_slot(up); s != 0) {
      d.Slot = s;
      return 0;
    }
    // Written in upper case to suit up, with the numbers in plain form.
    const std::string suffix = "_PH" + std::to_string(d.Phase) + "_PAT" + std::to_string(d.Pattern);
    const int furth = J.Control.Phase_Flags(d.Phase).Furth;
    // Further parameters start at slot 98, and the second condition keeps t within the slots that
    // exist.
    for (int t = 1; t <= furth && 97 + t <= MPAR; ++t)
      if (up.find(upper(fixfmt::trimmed(J.Control.Further_Param_Name(97 + t, d.Phase))) + suffix) != npos) {
        d.Slot = 97 + t;
        return 0;
      }
    if (J.Control.Nsp_Ref(d.Phase, d.Pattern) > 0) {
      int slot = 0;
      const char* words[3] = {"DHG2_REF", "DHLO_REF", "SHFT_REF"};
      for (int k = 0; k < 3; ++k) {
        if (up.find(words[k]) == npos) continue;
        int r = 0;
        if (!Param_Number_In(up, 8, up.find('_', 8), r)) return 2;
        slot = J.Control.Last_Further_Slot(d.Phase) + 3 * r - 2 + k;
      }
      if (slot != 0) {
        d.Slot = slot;
        return 0;
      }
    }
    return not_recognised(d);
  }
  if (a != npos) {
    d.Kind = 1;
    if (!Param_Number_In(name, a + 4, name.size(), d.Pattern)) return 2;
    if (d.Pattern < 1 || d.Pattern > NPATT) return not_recognised(d);
    for (int s = 1; s <= NGL; ++s) {
      std::string built;
      Build_Pattern_Param_Names(J, s, d.Pattern, built, Field);
      if (Same_Param_Name(built, up)) {
        d.Slot = s;
        return 0;
      }
    }
    if (up.find("BCK_") != npos) {
      int index = 0;
      // The index starts right after the four characters of "Bck_" and ends at "_pat":
      // "Bck_3_pat1" gives 3 and so slot 17.
      if (!Param_Number_In(name, 4, a, index)) return 2;
      d.Slot = index + 14;
      return 0;
    }
    for (const Word& w : Pattern_Param_Words)
      if (up.find(upper(w.word)) != npos) {
        d.Slot = w.slot;
        return 0;
      }
    return not_recognised(d);
  }
  if (first2 == "Kx" || first2 == "Ky" || first2 == "Kz") {
    d.Kind = 4;
    // x, y and z become 1, 2 and 3. "Kx_2_ph1" is slot 1 of vector 2 in phase 1.
    d.Slot = first2[1] - 'x' + 1;
    const std::size_t u = name.find('_');
    if (h == npos || !Param_Number_In(name, h + 3, name.size(), d.Phase) || !Param_Number_In(name, u + 1, h, d.Vector))
      return 2;
    return 0;
  }
  // Whatever has no "_pat" and is not a vector component is taken as an atom name, which needs a
  // phase number.
  d.Kind = 2;
  if (h == npos || !Param_Number_In(name, h + 3, name.size(), d.Phase)) return 2;
  if (d.Phase < 1 || d.Phase > NPHT || J.Control.Phase_Flags(d.Phase).Nat < 1) return not_recognised(d);
  const int first = First_Atom_Of_Phase(J, d.Phase);
  // Atom numbers are counted over all phases, and the last one is held within the NATS atoms there
  // is room for.
  const int last = std::min(first + J.Control.Phase_Flags(d.Phase).Nat - 1, NATS);
  for (int at = first; at <= last; ++at)
    for (int s = 1; s <= NAT_P; ++s) {
      std::string built;
      Build_Atom_Param_Names(J, at, s, d.Phase, built, Field);
      if (Same_Param_Name(built, up)) {
        d.Slot = s;
        d.Atom_Number = at;
        return 0;
      }
    }
  // Without an exact match, slot and atom are found separately: the slot from a word here, the
  // atom from its label further down.
  for (const Word& w : Atom_Param_Words)
    if (up.find(upper(w.word)) != npos) {
      d.Slot = w.slot;
      break;
    }
  if (d.Slot == 0 && up.rfind("FF", 0) == 0) {
    int n = 0;
    if (!Param_Number_In(up, 2, up.find('_'), n)) return 2;
    // These slots follow the 18 covered by words, so a name starting with "FF3_" gives slot 21.
    d.Slot = n + 18;
  }
  if (d.Slot == 0) return not_recognised(d);
  for (int at = first; at <= last; ++at) {
    const std::string label = fixfmt::trimmed(J.Control.Atom_Label(at));
    // The label is compared with its case as written, and the first atom of the phase whose label
    // occurs in the name is taken. Empty labels are skipped, since they would be found in any
    // name.
    if (!label.empty() && name.find(label) != npos) {
      d.Atom_Number = at;
      return 0;
    }
  }
  return not_recognised(d);
}

// Works in two stages: it first adds up how many entries to reserve, then fills them in a fixed
// order. On return count is the number filled; reserved entries beyond it stay empty.
void Build_Param_Name_List(job::Refinement_Job& J, int& count) {
  count = 0;
  long long atoms = 0, furth = 0, vectors = 0;
  for (int p = 1; p <= NPHT; ++p) atoms += std::max(J.Control.Phase_Flags(p).Nat, 0);
  for (int p = 1; p <= J.Control.Nph; ++p) {
    furth += std::max(J.Control.Phase_Flags(p).Furth, 0);
    const int nvk = std::abs(J.Control.Phase_Flags(p).Nvk);
    // Three components per vector, with the vectors halved when the flag is "Y": Nvk = -2 reserves
    // 3 entries with it and 6 without.
    vectors += 3LL * (fixfmt::trimmed(J.Control.Minus_K_Flag(p)) == "Y" ? nvk / 2 : nvk);
  }
  auto background = [&J](int pat) {
    // The sign is held apart from the number, so the two are joined before the cases below are
    // told apart.
    const int nba = J.Control.Nba_Sign(pat) < 0 ? -std::abs(J.Control.Nba(pat)) : J.Control.Nba(pat);
    if (nba == 0) return 6;
    if (nba == -1 || nba == -4) return 18;
    if (nba == -3) return 12;
    return nba >= 2 ? nba : 0;
  };
  // 32 is the largest number of names an atom gets in the filling loop, so atoms with fewer leave
  // some reserve.
  long long total = 32 * atoms + furth;
  if (J.Control.Cry <= Cry_Powder_Refinement) {
    for (int pat = 1; pat <= J.Control.Pattern_Count; ++pat) total += 13 + background(pat);
    total += 800LL * J.Control.Pattern_Count * J.Control.Nph + vectors;
  } else {
    total += 20LL * J.Control.Nph;
  }
  // A negative sum is raised to 0 before the cast, which would otherwise turn it into a huge size.
  J.Reader.Name_List.assign(static_cast<std::size_t>(std::max(0LL, total)), std::string());
  // Refuses a name once the list is full, and the callers then stop altogether, so the list never
  // grows past its reserved size.
  auto add = [&](const std::string& n) {
    if (count >= static_cast<int>(J.Reader.Name_List.size())) return false;
    J.Reader.Name_List[static_cast<std::size_t>(count++)] = fixfmt::pad(n, Field);
    return true;
  };
  std::string n;
  if (J.Control.Cry <= Cry_Powder_Refinement)
    for (int pat = 1; pat <= J.Control.Pattern_Count; ++pat)
      for (int s = 1; s <= std::min(13 + background(pat), NGL); ++s) {
        Build_Pattern_Param_Names(J, s, pat, n, Field);
        if (!add(n)) return;
      }
  // Not reset between phases, which keeps it in step with the through numbering of
  // First_Atom_Of_Phase.
  int atom = 1;
  for (int p = 1; p <= J.Control.Nph; ++p) {
    const Phase_Flags_Type& f = J.Control.Phase_Flags(p);
    for (int k = 0; k < f.Nat && atom <= NATS; ++k, ++atom) {
      const int nt = J.Control.Atom_N_t(atom);
      // The atom's type decides how many slots are listed: type 0 gives 5, or 15 in a rigid-body
      // phase, and type 4 gives 32. A type outside 0 to 5 lists nothing, but the atom is still
      // counted.
      int q = 0;
      if (nt == 0) q = std::abs(f.Jbt) == Jbt_Rigid_Body ? 15 : 5;
      else if (nt == 1) q = 12;
      else if (nt == 2 || nt == 3) q = 18;
      else if (nt == 4 || nt == 5) q = 32;
      for (int s = 1; s <= q; ++s) {
        Build_Atom_Param_Names(J, atom, s, p, n, Field);
        if (!add(n)) return;
      }
    }
    // The vector names of a phase come directly after its atoms, before the next phase begins.
    if (J.Control.Cry <= Cry_Powder_Refinement)
      for (int v = 1; v <= std::abs(f.Nvk) && v <= Max_Prop_Vectors; ++v)
        for (int c = 1; c <= 3; ++c) {
          Build_PVK_Param_Names(p, v, c, n, Field);
          if (!add(n)) return;
        }
  }
  if (J.Control.Cry <= Cry_Powder_Refinement) {
    // Pattern is the outer loop, then phase, then slot. Names are added without a test, so each
    // pair of pattern and phase takes MPAR entries in a row.
    for (int pat = 1; pat <= J.Control.Pattern_Count; ++pat)
      for (int p = 1; p <= J.Control.Nph; ++p)
        for (int s = 1; s <= MPAR; ++s) {
          Build_Global_Param_Names(J, p, s, pat, n, Field);
          if (!add(n)) return;
        }
  } else {
    // Outside powder refinement only slots 1 to 19 of each phase are listed, with the pattern
    // fixed at 1.
    for (int p = 1; p <= J.Control.Nph; ++p)
      for (int s = 1; s <= 19; ++s) {
        Build_Global_Param_Names(J, p, s, 1, n, Field);
        if (!add(n)) return;
      }
  }
}

}  // namespace tavrel
