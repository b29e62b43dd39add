/*
 * Turns the place of a refined value (an atom, a vector, a domain, a phase or a pattern, plus a
 * slot) into a short readable name. Build_Param_Names walks the places in a fixed order, finds the
 * parameter number each one carries, and has the matching builder name the first place of each
 * number, storing the result in NAMPAR. The builders choose a word from flags in the control data
 * and assemble it in a Name_Field, which enforces the length and marks names that don't fit. They
 * also work on their own, since each needs just the indices and, for some, the job.
 */
#include "tavrel/reader/parameter_names.h"

#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "tavrel/codes/code_words.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace tavrel {

namespace {

// A name field of a given length, filled piece by piece from the left.
class Name_Field {
 public:
  // A zero or negative length gives a field of size 0, so the first non-empty piece stops it and
  // the result is empty.
  explicit Name_Field(int length) : length_(length > 0 ? static_cast<std::size_t>(length) : 0) {}

  // Places a piece when it fits whole; otherwise this piece and all later ones are left out
  // and the name is marked incomplete.
  void put(std::string_view piece) {
    // Without this test a short later piece could still fit after a long one was refused, and the
    // name would have a hidden gap.
    if (stopped_) return;
    if (text_.size() + piece.size() > length_) {
      stopped_ = true;
      return;
    }
    text_ += piece;
  }
  // The number goes in as one piece, so its digits are never split: 12 is written whole or left
  // out, and cannot turn into 1.
  void put(int number) { put(std::to_string(number)); }
  // Assigns the text cut to the field, without a mark.
  void assign(std::string_view text) { text_ = std::string(text.substr(0, length_)); }
  void mark_incomplete() { stopped_ = true; }

  std::string result() const {
    std::string s = fixfmt::trimmed(text_);
    // The mark must fit in the field too. With length 20, a text of 16 characters shows all of "
    // ..?", while one of 17 keeps only " ..".
    if (stopped_) s = (s + " ..?").substr(0, length_);
    return fixfmt::trimmed(s);
  }

 private:
  std::size_t length_;
  std::string text_;
  bool stopped_ = false;
};

// The range test comes before the lookup, so an atom outside 1..NATS gives an empty label instead
// of an index outside the table.
std::string trimmed_label(job::Refinement_Job& J, int atom) {
  return atom >= 1 && atom <= NATS ? fixfmt::trimmed(J.Control.Atom_Label(atom)) : std::string();
}

// The word of atom slots 6..11, chosen by the kind of the phase.
std::string moment_word(int slot, const Phase_Flags_Type& f) {
  static const char* const isy_basis[] = {"C1_", "C2_", "C3_", "C4_", "C5_", "C6_"};
  static const char* const helix[] = {"Mr_", "Mi_", "HChi_", "HPhi_", "HThet_", nullptr};
  static const char* const cartesian[] = {"Rx_", "Ry_", "Rz_", "Ix_", "Iy_", "Iz_"};
  static const char* const spherical[] = {nullptr, "RPhi_", "RThet_", "Imon_", "IPhi_", "IThet_"};
  static const char* const cone[] = {nullptr, "RPhi_", "Mphas_", "PhCon_", "ThCon_", nullptr};
  static const char* const other[] = {"Rmom_", "ThRGB_", "PhRGB_", "Dm_In_", "TheIn_", "PhiIn_"};
  // Slots 6..11 become 0..5, the size of every table here. Nothing checks the range again, so
  // atom_word must pass no other slot.
  const int i = slot - 6;
  if (f.Isy == -2) return isy_basis[i];
  // A null entry means that this table has no word for the slot, and the search goes on below.
  // With Hel 2, slot 11 in a phase of kind Jbt_Magnetic falls through to "Iz_".
  if (f.Hel == 2 && helix[i]) return helix[i];
  if (f.Jbt == Jbt_Magnetic || f.Jbt == Jbt_Crystal_Magnetic) return cartesian[i];
  // The sign of Jbt matters here: positive kinds took the cartesian words above, negative ones
  // take the spherical words. Slot 6 is null in this table and ends as "Rmom_".
  if ((f.Jbt == -Jbt_Magnetic || f.Jbt == -Jbt_Crystal_Magnetic) && spherical[i]) return spherical[i];
  if (f.Jbt == Jbt_Magnetic_User_Model && cone[i]) return cone[i];
  return other[i];
}

std::string atom_word(int slot, const Phase_Flags_Type& f) {
  // Slots 12 to 15 ignore the sign of Jbt, unlike moment_word, which needs it.
  const int ajbt = std::abs(f.Jbt);
  switch (slot) {
    case 1: return "X_";
    case 2: return "Y_";
    case 3: return "Z_";
    case 4: return "Biso_";
    case 5: return "Occ_";
    case 12: return (ajbt == Jbt_Magnetic || ajbt == Jbt_Crystal_Magnetic) ? "Mphas_" : "X_RGB_";
    // For Isy -2, slots 13..15 continue the C1_ to C6_ of slots 6..11; slot 12 lies between them
    // and keeps its own word.
    case 13: return f.Isy == -2 ? "C7_" : (ajbt == Jbt_Rigid_Body ? "Y_RGB_" : "bet11_");
    case 14: return f.Isy == -2 ? "C8_" : (ajbt == Jbt_Rigid_Body ? "Z_RGB_" : "bet22_");
    case 15: return f.Isy == -2 ? "C9_" : (ajbt == Jbt_Rigid_Body ? "ChRGB_" : "bet33_");
    case 16: return "bet12_";
    case 17: return "bet13_";
    case 18: return "bet23_";
    default: return slot >= 6 && slot <= 11 ? moment_word(slot, f) : std::string();
  }
}

// ---- Names of the phase parameters in a pattern ----

struct Slot_Name {
  // The kind tells Build_Global_Param_Names how to fit the name: Plain in one piece, Numbered in
  // three, Assigned cut without a mark. None, the default, leaves the name empty.
  enum Kind { None, Plain, Numbered, Assigned } kind = None;
  std::string base;
  int number = 0;
};

Slot_Name plain(std::string b) { return {Slot_Name::Plain, std::move(b), 0}; }
Slot_Name numbered(std::string b, int n) { return {Slot_Name::Numbered, std::move(b), n}; }
Slot_Name assigned(std::string b) { return {Slot_Name::Assigned, std::move(b), 0}; }
Slot_Name none() { return {}; }

// U, V, W, X, Y of the profile: by the x unit and the profile function.
Slot_Name profile_width(int uni, int npr, const char* tof, const char* left, const char* other) {
  if (uni == 1) return plain(tof);
  if (uni == 0) return plain(npr == Npr_Split_PV ? left : other);
  // Any x unit other than 0 and 1 has no word for these slots, so the name stays empty.
  return none();
}

Slot_Name phase_slot_name(job::Refinement_Job& J, int p, int k, int n) {
  const bool irf4 = J.Control.Irf(p, n) == 4;
  const bool domains = J.Control.Phase_Flags(p).N_Domains != 0;
  const int uni = J.Control.Uni(n);
  const int npr = J.Control.Phase_Npr(p, n);
  // Integrated-data scales (or domain fractions): Scale<i> / Dom_x<i-1>.
  auto scale = [&](int i) { return domains ? plain("Dom_x" + std::to_string(i - 1))
                                           : plain("Scale" + std::to_string(i)); };
  if (k <= 0) return plain("PAR_unknown");
  // Tested before the switch, so these six slots have the same names whatever Irf is: slot 6 gives
  // Cell_A and slot 11 Cell_F.
  if (k >= 6 && k <= 11) return plain(std::string("Cell_") + static_cast<char>('A' + k - 6));
  switch (k) {
    // With domains the first slot stays a plain "Scale", and slot 2 starts the fractions at
    // Dom_x1. Without them slots 1 and 2 are Scale1 and Scale2.
    case 1: return irf4 && !domains ? plain("Scale1") : plain("Scale");
    case 2: return irf4 ? scale(2) : plain("Bover");
    case 3: return irf4 ? scale(3) : profile_width(uni, npr, "Sig-2", "U-left", "U-Cagl");
    case 4: return irf4 ? scale(4) : profile_width(uni, npr, "Sig-1", "V-left", "V-Cagl");
    case 5: return irf4 ? scale(5) : profile_width(uni, npr, "Sig-0", "W-left", "W-Cagl");
    // The scale numbers run on across scattered slots: 2..5 give 2 to 5, slot 12 gives 6, slots
    // 20..32 give 7 to 19, slots 33 and 34 give 20 and 21, and slots 36..38 give 22 to 24.
    // Changing one offset makes two slots share a name.
    case 12: return irf4 ? scale(6) : plain("Or1");
    case 13: return irf4 ? plain("Ext1") : plain("Or2");
    case 14: return irf4 ? plain("Ext2") : plain(uni == 1 ? "Alpha0" : "Asym1");
    case 15: return irf4 ? plain("Ext3") : profile_width(uni, npr, "XTOF", "X-left", "X-tan");
    case 16: return irf4 ? plain("Ext4") : profile_width(uni, npr, "YTOF", "Y-left", "Y-cos");
    case 17:
      if (irf4) return plain("Ext5");
      if (uni == 1) return plain("ExtTOF");
      if (uni != 0) return none();
      if (npr == Npr_Pseudo_Voigt || npr == Npr_PV_Axial) return plain("EtaPV");
      return npr == Npr_Pearson_VII ? plain("MPears") : none();
    case 18: return irf4 ? plain("Ext6") : plain("Strain1");
    case 19: return irf4 ? plain("Ext7") : plain("Strain2");
    case 33: return irf4 ? scale(20) : plain("LorStr");
    case 34: return irf4 ? scale(21) : plain(uni == 1 ? "Z1" : "G-Size");
    case 35: return uni == 1 ? plain("Beta0") : plain(irf4 ? "x-Lamb1_2" : "Asym2");
    case 36: return irf4 ? scale(22) : plain(uni == 1 ? "Alpha1" : "Asym3");
    case 37: return irf4 ? scale(23) : plain(uni == 1 ? "Beta1" : "Asym4");
    case 38: return irf4 ? scale(24) : numbered("Shift", 1);
    case 39: return irf4 ? plain("Chir_frac") : numbered("Shift", 2);
    case 40: return irf4 ? none() : numbered("Shift", 3);
    case 41: return plain(uni == 1 ? "TOF_Abs1" : (npr == Npr_TCH_PV || npr == Npr_PV_Axial) ? "SL_asym" : "Shp1");
    case 42: return plain(uni == 1 ? "TOF_Abs2" : (npr == Npr_TCH_PV || npr == Npr_PV_Axial) ? "DL_asym" : "Shp2");
    case 43: return plain("U-Lam2");
    case 44: return plain("V-Lam2");
    case 45: return plain("W-Lam2");
    case 46: return plain(uni == 1 ? "Gam-2" : "U-Rght");
    case 47: return plain(uni == 1 ? "Gam-1" : "V-Rght");
    case 48: return plain(uni == 1 ? "Gam-0" : "W-Rght");
    case 49: return plain(uni == 1 ? "LStr" : "EtaRght0");
    case 50: return plain(uni == 1 ? "LSiz" : "X-Rght");
    case 51: return plain(uni == 1 ? "Z0" : "L-Size");
    case 60: return plain("Alph0t");
    case 61: return plain("Beta0t");
    case 62: return plain("Alph1t");
    case 63: return plain("Beta1t");
    case 95: return assigned("phZero");
    case 96: return assigned("phSyCos");
    case 97: return assigned("phSySin");
    default: break;
  }
  if (k >= 20 && k <= 32) {
    // Slots 18 and 19 already hold Strain1 and Strain2, so slot 20 continues with Strain3 and slot
    // 32 ends with Strain15.
    if (!irf4) return numbered("Strain", k - 17);
    // A domain number is one below the scale number of the same slot, as in the scale lambda: slot
    // 20 is Scale7 or Dom_x6.
    return domains ? numbered("Dom_x", k - 14) : numbered("Scale", k - 13);
  }
  if (k >= 52 && k <= 59) return numbered("Size", k - 50);
  if (k >= 64 && k <= 84) {
    if (std::abs(J.Control.ModS(p)) < 100) return numbered("Shf", k - 63);
    // From |ModS| 100 on, the 21 slots split in two runs: 64..69 give D2_Shf1 to 6 and 70..84 give
    // D4_Shf1 to 15.
    return k <= 69 ? numbered("D2_Shf", k - 63) : numbered("D4_Shf", k - 69);
  }
  // Odd and even slots form pairs with one number: 85 and 86 give PO_MDol_1 and PO_Frac_1, 93 and
  // 94 give number 5.
  if (k >= 85 && k <= 94)
    return k % 2 == 1 ? numbered("PO_MDol_", (k - 83) / 2) : numbered("PO_Frac_", (k - 84) / 2);
  const int last_further = J.Control.Last_Further_Slot(p);
  if (k <= last_further) {
    // The stored names are read only while k is within MPAR and the phase has further parameters.
    if (J.Control.Phase_Flags(p).Furth > 0 && k <= MPAR) return assigned(fixfmt::trimmed(J.Control.Further_Param_Name(k, p)));
    return none();
  }
  // Slots past the further ones come in threes: j = 1, 2, 3 give DHG2_ref1, DHLo_ref1 and
  // Shft_ref1, and j = 4 starts number 2.
  const int j = k - last_further;
  if (J.Control.Nsp_Ref(p, n) > 0 && j >= 1) {
    const int r = (j - 1) / 3 + 1;
    static const char* const kinds[] = {"Shft_ref", "DHG2_ref", "DHLo_ref"};
    return numbered(kinds[j % 3], r);
  }
  return none();
}

// ---- Names of the pattern parameters ----

void Select_Index_Format(Name_Field& f, const char* word, int index, int pattern) {
  f.put(word);
  f.put(index);
  f.put("_pat");
  f.put(pattern);
}

// word, number, "_ph" and the phase; the unknown text when there is no word.
std::string counted_name(const std::string& word, int number, int phase, int length,
                         const char* unknown) {
  Name_Field f(length);
  // An empty word is the callers' signal for an index out of range; the numbers are then left out
  // as well.
  if (word.empty()) {
    f.put(unknown);
  } else {
    f.put(word);
    f.put(number);
    f.put("_ph");
    f.put(phase);
  }
  return f.result();
}

// The place's parameter number: the decoded one, or the one its code word names.
int place_number(job::Refinement_Job& J, double code, double num) {
  if (J.Codes.Codes_Decoded) return static_cast<int>(num);
  return Code_Number(code);
}

}  // namespace

void Build_Atom_Param_Names(job::Refinement_Job& J, int atom, int slot, int phase, std::string& name, int length) {
  Name_Field f(length);
  const Phase_Flags_Type& flags = J.Control.Phase_Flags(phase);
  const std::string label = trimmed_label(J, atom);
  // Slots from 19 on are numbered from 1, so slot 19 gives FF1 and slot 64 gives FF46.
  if (slot >= 19) {
    f.put("FF" + std::to_string(slot - 18) + "_" + label + "_ph");
  } else {
    // Word, label and "_ph" are one piece: if they don't fit together, nothing but the mark is
    // left of the name.
    f.put(atom_word(slot, flags) + label + "_ph");
  }
  f.put(phase);
  name = f.result();
}

void Build_PVK_Param_Names(int phase, int vector, int component, std::string& name, int length) {
  const bool known = component >= 1 && component <= 3;
  name = counted_name(known ? std::string("K") + static_cast<char>('x' + component - 1) + "_" : "",
                      vector, phase, length, "PVK_unknown");
}

void Build_MagDom_Param_Names(int phase, int kind, int domain, std::string& name, int length) {
  const char* word = kind == 1 ? "Pop_MagD_" : (kind == 2 ? "Pop_Chir_MagD_" : "");
  name = counted_name(word, domain, phase, length, "PMagD_unknown");
}

void Build_Global_Param_Names(job::Refinement_Job& J, int phase, int slot, int pattern, std::string& name, int length) {
  Name_Field f(length);
  // The numbers are formatted three wide and then packed, which gives endings such as "_ph1_pat1".
  const std::string suffix = KSX_String_Utilities::pack_string(
      "_ph" + fixfmt::I(phase, 3) + "_pat" + fixfmt::I(pattern, 3));
  const Slot_Name s = phase_slot_name(J, phase, slot, pattern);
  switch (s.kind) {
    case Slot_Name::Plain:
      f.put(s.base + suffix);
      break;
    case Slot_Name::Numbered:
      // Separate pieces let the word and number survive when the ending doesn't fit. In a field of
      // 20, PO_MDol_1 with "_ph10_pat100" needs 21 characters and becomes "PO_MDol_1 ..?".
      f.put(s.base);
      f.put(s.number);
      f.put(suffix);
      break;
    case Slot_Name::Assigned:
      f.assign(s.base + suffix);
      break;
    case Slot_Name::None:
      break;
  }
  name = f.result();
}

void Build_Pattern_Param_Names(job::Refinement_Job& J, int slot, int pattern, std::string& name, int length) {
  Name_Field f(length);
  if (J.Control.Uni(pattern) == 10) {
    // Detector efficiency in slots 1-12, absorption in 13-40, incident flux from 41.
    if (slot >= 1 && slot <= 12) Select_Index_Format(f, "Laue_DEff_", slot, pattern);
    if (slot >= 13 && slot <= 40) Select_Index_Format(f, "Laue_Abs_", slot - 12, pattern);
    if (slot >= 41) Select_Index_Format(f, "Laue_flux_", slot - 40, pattern);
    name = f.result();
    return;
  }
  static const char* const words_2theta[] = {"Zero", "SyCos", "SySin", "Ztherm", "Dtt1t",
                                             "Dtt2t", "Xcross", "Wcross", "Lambda", "P0_mabs",
                                             "Cp_mabs", "Tau_mabs", "Lambda_rat"};
  if (slot <= 0) {
    f.put("GLB_unknown_pat");
    f.put(pattern);
  } else if (slot <= 13) {
    const char* word = words_2theta[slot - 1];
    // Only slots 2, 3 and 9 change their word for other x units; the rest keep the one from the
    // table.
    if (J.Control.Uni(pattern) != 0) {
      if (slot == 2) word = "Dtt1";
      if (slot == 3) word = "Dtt2";
      if (slot == 9) word = "TOF_2Theta";
    }
    f.put(word);
    f.put("_pat");
    f.put(pattern);
  } else {
    // Background names count from 0: slot 14 is Bck_0. The additional background profiles, stored
    // from slot 291, follow the same count and start at Bck_277.
    Select_Index_Format(f, "Bck_", slot - 14, pattern);
  }
  name = f.result();
}

void Build_Param_Names(job::Refinement_Job& J, int N) {
  if (N <= 0) return;
  // Indexed directly by parameter number, so entry 0 is unused.
  std::vector<char> named(static_cast<std::size_t>(N) + 1, 0);
  std::string name;
  auto visit = [&](double code, double num, auto&& build) {
    const int n = place_number(J, code, num);
    // The first place visited wins, so the order of the loops below decides the name of a number
    // shared by several places. A number that no place carries keeps its old NAMPAR entry.
    if (n < 1 || n > N || named[static_cast<std::size_t>(n)]) return;
    named[static_cast<std::size_t>(n)] = 1;
    // N may exceed the size of NAMPAR; numbers past its end are skipped.
    if (n > J.Arrays.NAMPAR.ubound(1)) return;
    build(name);
    J.Arrays.NAMPAR(n) = name;
  };
  int before = 0;
  for (int p = 1; p <= J.Control.Nph; ++p) {
    const Phase_Flags_Type& flags = J.Control.Phase_Flags(p);
    // Atoms are numbered over all phases: with 3 atoms in phase 1 and 2 in phase 2, the second
    // phase covers 4 and 5. The count in "before" must therefore grow only after this loop.
    for (int a = before + 1; a <= before + flags.Nat && a <= NATS; ++a)
      for (int s = 1; s <= NAT_P; ++s)
        visit(J.Control.Atom_Params.Code(a, s), J.Control.Atom_Params.Num(a, s),
              [&](std::string& nm) { Build_Atom_Param_Names(J, a, s, p, nm); });
    before += flags.Nat;
    auto& V = J.Control.Prop_Vectors;
    for (int v = 1; v <= flags.Nvk && v <= Max_Prop_Vectors; ++v)
      for (int c = 1; c <= 3; ++c)
        visit(V.Code(c, v, p), V.Num(c, v, p),
              [&](std::string& nm) { Build_PVK_Param_Names(p, v, c, nm); });
    // Phases may refer to the same set; its numbers are then named after the first of them.
    const int set = flags.MagDom_Set;
    if (set >= 1 && set <= Max_Magnetic_Domain_Sets) {
      const Magnetic_Domain_Set& s = J.Control.Magnetic_Domain_Sets(set);
      for (int d = 1; d <= s.Count && d <= Max_Magnetic_Domains; ++d)
        for (int k = 1; k <= 2; ++k)
          visit(s.Code(k, d), std::trunc(s.Num(k, d)),
                [&](std::string& nm) { Build_MagDom_Param_Names(p, k, d, nm); });
    }
  }
  // Runs after all phases, so a number shared by an atom and a profile term keeps the atom's name.
  for (int i = 1; i <= J.Control.Pattern_Count; ++i) {
    for (int p = 1; p <= J.Control.Nph; ++p)
      for (int s = 1; s <= MPAR; ++s)
        visit(J.Control.Phase_Pattern_Params.Code(p, s, i), J.Control.Phase_Pattern_Params.Num(p, s, i),
              [&](std::string& nm) { Build_Global_Param_Names(J, p, s, i, nm); });
    for (int s = 1; s <= NGL; ++s)
      visit(J.Control.Pattern_Params.Code(s, i), J.Control.Pattern_Params.Num(s, i),
            [&](std::string& nm) { Build_Pattern_Param_Names(J, s, i, nm); });
  }
}

}  // namespace tavrel
