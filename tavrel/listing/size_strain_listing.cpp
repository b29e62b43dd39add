// Anisotropic size and strain blocks of the phase listing: additional strain parameters,
// hkl-conditioned, quadratic-form and spherical-harmonics size coefficients, generalized,
// S_HKL and spherical-harmonics strain coefficients, the Lorentzian mixing of the anisotropic
// strain and the generalized size coefficients.
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/listing/later_blocks.h"
#include "tavrel/listing/listing_blocks.h"
#include "tavrel/reader/reader_data.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

// Prints one phase's anisotropic size and strain coefficients, for one pattern, to the listing,
// the summary and the .rpa file. List_Size_Strain decodes the output flags and the phase's model
// numbers, then runs through five independent blocks, so one phase can print several of them. Each
// block names a range of parameter slots. A Slots view fetches value, shift and sigma for that
// range and flattens them in the order which the block's Fortran-style format consumes. Range,
// ordering helper and format string must therefore change together. The parameters themselves are
// only read here.
std::size_t su(int i) { return static_cast<std::size_t>(i); }

// One group of S_HKL strain coefficients: headings of the listing and of the summary, and the
// slots first .. first + count - 1.
struct Strain_Group {
  const char* Long;
  const char* Short;
  int First, Count;
};

// Picks the S_HKL groups by strain model. Groups are contiguous from slot 18 and hold at most five
// coefficients, so a longer set is split: model 2 gives slots 18 to 22 and 23 to 26, model 1
// reaches slot 32 in three groups. The order of names in both headings must follow the slot order,
// because the numbers are printed below them by position. A model without a case gives an empty
// list.
std::vector<Strain_Group> strain_groups(int model) {
  const Strain_Group low = {
      " =>         S_400                    S_040                    S_004                    S_220                      S_202 ",
      " =>  S_400     S_040     S_004     S_220     S_202 ", 18, 5};
  switch (model) {
    case 13:
    case 14:
      return {{" =>         S_400                    S_220", " =>  S_400     S_220", 18, 2}};
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
      return {{" =>         S_400                    S_004                    S_112", " =>  S_400     S_004     S_112", 18, 3}};
    case 6:
    case 7:
      return {{" =>         S_400                    S_004                    S_112                    S_211",
               " =>  S_400     S_004     S_112     S_211", 18, 4}};
    case 4:
    case 5:
      return {{" =>         S_400                    S_004                    S_220                    S_202",
               " =>  S_400     S_004     S_220     S_202", 18, 4}};
    case 3:
      return {{" =>         S_400                    S_040                    S_004                    S_220          "
               "            S_202                   S_022",
               " =>  S_400     S_040     S_004     S_220     S_202     S_022", 18, 6}};
    case 2:
      return {low,
              {" =>         S_022                    S_121                    S_301                    S_103",
               " =>  S_022     S_121     S_301     S_103", 23, 4}};
    case -2:
      return {low,
              {" =>         S_022                    S_112                    S_310                    S_130",
               " =>  S_022     S_112     S_310     S_130", 23, 4}};
    case 1:
      return {low,
              {" =>         S_022                    S_211                    S_121                    S_112          "
               "            S_310",
               " =>  S_022     S_211     S_121     S_112     S_310", 23, 5},
              {" =>         S_301                    S_130                    S_103                    S_013          "
               "            S_031",
               " =>  S_301     S_130     S_103     S_013     S_031", 28, 5}};
    default:
      return {};
  }
}

// View of one phase in one pattern, addressed by slot number. It holds a reference to the job, so
// it must not outlive it, and it is built by position as job, phase, pattern.
struct Slots {
  job::Refinement_Job& J;
  int ph, p;
  double v(int s) const { return J.Control.Phase_Pattern_Params.Value(ph, s, p); }
  // The slot number indexes the table directly, without subtracting one. A slot beyond the end of
  // the table reads as a zero shift, so a short or empty table still prints a full row.
  double d(int s) const { return su(s) < J.Listing.Phase_Tables.Shift.size() ? J.Listing.Phase_Tables.Shift[su(s)] : 0.0; }
  double sg(int s) const { return su(s) < J.Listing.Phase_Tables.Sigma.size() ? J.Listing.Phase_Tables.Sigma[su(s)] : 0.0; }
  // V, shift, sigma of slots first .. last, in that order per slot.
  std::vector<double> triples(int first, int last) const {
    // Slots 18 to 22 give 15 numbers, which fill the five 3F8.2 groups of Five_Triples exactly.
    std::vector<double> x;
    for (int s = first; s <= last; ++s) x.insert(x.end(), {v(s), d(s), sg(s)});
    return x;
  }
  // V of the slots, then their sigma.
  std::vector<double> values_then_sigmas(int first, int last) const {
    // Two passes keep all values ahead of all sigmas, as two_rows needs: for slots 18 to 22 the
    // first five numbers fill the upper line and the last five the lower.
    std::vector<double> x;
    for (int s = first; s <= last; ++s) x.push_back(v(s));
    for (int s = first; s <= last; ++s) x.push_back(sg(s));
    return x;
  }
  // V and sigma of slots first .. last, pairwise.
  std::vector<double> pairs(int first, int last) const {
    std::vector<double> x;
    for (int s = first; s <= last; ++s) x.insert(x.end(), {v(s), sg(s)});
    return x;
  }
};

// "(kF10.5,/,kF10.5)": k values on one line, their deviations on the next.
std::string two_rows(int k) {
  // A count of 4 gives "(4F10.5,/,4F10.5)", which takes eight numbers.
  const std::string f = std::to_string(k) + "F10.5";
  return "(" + f + ",/," + f + ")";
}

// Listing of five coefficients with shifts: "(1(1X,5(3F8.2,1X)))".
constexpr const char* Five_Triples = "(1(1X,5(3F8.2,1X)))";

// The generalized or spherical-harmonics strain coefficients (slots 18 to 27).
void strain_coefficients(const Slots& s, bool listing, bool summary, const std::string& name) {
  // The ten coefficients go out as two runs of five, since both formats hold five per line. The
  // listing shows value, shift and sigma side by side, while the summary leaves out the shifts.
  if (listing) {
    Out_Line("\n\n => " + name + " strain parameters:\n\n");
    Out_Line(fixfmt::write(Five_Triples, s.triples(18, 22)));
    Out_Line("\n\n");
    Out_Line(fixfmt::write(Five_Triples, s.triples(23, 27)));
  }
  if (summary) {
    Sum_Line("\n => " + name + " strain parameters ==>\n");
    Sum_Line(fixfmt::write(two_rows(5), s.values_then_sigmas(18, 22)));
    Sum_Line(fixfmt::write(two_rows(5), s.values_then_sigmas(23, 27)));
    Sum_Line(" ");
  }
}

// The two records of a run of strain coefficients in the .rpa file.
void rpa_strain(const Slots& s, int first, int count) {
  // Both records are built in one pass, so the sigma of a coefficient stands in the same column as
  // its value. The tags are five characters wide and each number takes ten.
  std::string g = "GSTR ", m = "SIGM ";
  for (int k = first; k < first + count; ++k) {
    g += fixfmt::F(s.v(k), 10, 5);
    m += fixfmt::F(s.sg(k), 10, 5);
  }
  Rpa_Line(g);
  Rpa_Line(m);
}

}  // namespace

void List_Size_Strain(job::Refinement_Job& J, int p, int ph, int listing_flags, int summary_flags) {
  // Only the lowest bit of each flag word counts here. The .rpa records also depend on the summary
  // bit, so they are never written without it.
  const bool listing = (listing_flags & 1) != 0, summary = (summary_flags & 1) != 0;
  const bool rpa = summary && J.Control.Rpa > 0;
  const Phase_Flags_Type& fl = J.Control.Phase_Flags(ph);
  const int str = fl.Str, model = fl.Strain_Model, size = fl.Size_Model;
  const Slots s{J, ph, p};

  // 1. Additional strain parameters.
  if (model > 8 && str == 0) {
    // This block reads slots 21 to 25, which lie inside the range 18 to 27 of the strain
    // coefficients below. The two cannot both print, because this one needs str to be 0 and those
    // need 1, 3 or 4.
    if (listing) {
      Out_Line("\n\n => Additional strain parameters:\n\n");
      Out_Line(fixfmt::write(Five_Triples, s.triples(21, 25)));
      Out_Line("\n\n");
    }
    if (summary) {
      Sum_Line("\n => Additional strain parameters ==>\n");
      Sum_Line(fixfmt::write(two_rows(5), s.values_then_sigmas(21, 25)));
    }
  }

  // 2. Size coefficients.
  if (size >= -9 && size <= -2) {
    static constexpr const char* const texts[5] = {"H + ", "K + ", "L = ", "n +/- ", "   Size-param:"};
    // Builds the arguments of one condition line: five pairs of integer and text, then the numbers
    // of slot 50 + j. With the shift there are three numbers for 3F12.5, without it two for
    // 2F12.5, so the flag must agree with the format used.
    auto items = [&](int j, bool with_shift) {
      std::vector<fixfmt::Value> v;
      for (int c = 1; c <= 5; ++c) {
        v.emplace_back(static_cast<long long>(J.Reader.Size_Conditions(c, j, ph)));
        v.emplace_back(std::string_view(texts[c - 1]));
      }
      v.emplace_back(s.v(50 + j));
      if (with_shift) v.emplace_back(s.d(50 + j));
      v.emplace_back(s.sg(50 + j));
      return v;
    };
    const std::string head = "\n => Size-broadening parameters + hkl-conditions:";
    if (listing) {
      Out_Line(head);
      // A negative size model is minus the number of conditions: -3 prints j = 1 to 3 from slots
      // 51 to 53, and the limit -9 ends at slot 59.
      for (int j = 1; j <= -size; ++j) Out_Line(fixfmt::write_values("(1(3X,5(I3,A),3F12.5))", items(j, true)));
    }
    if (summary) {
      Sum_Line(head);
      for (int j = 1; j <= -size; ++j) Sum_Line(fixfmt::write_values("(1(3X,5(I3,A),2F12.5))", items(j, false)));
    }
  } else if (size >= 15) {
    // Size model 30 changes only the heading. Both cases print slots 51 to 59 as three rows of
    // three coefficients.
    const std::string head = size == 30
                                 ? "\n => Quadratic form coefficients (size): h2  k2  l2  2hk  2hl  2kl"
                                 : "\n => Spherical Harmonics coeff.(size):";
    if (listing) Out_Line(head + "\n" + fixfmt::write("(3(/,3(1X,3F14.6)))", s.triples(51, 59)));
    if (summary) Sum_Line(head + "\n" + fixfmt::write("(3(/,3(1X,2F11.5)))", s.pairs(51, 59)));
  }

  // 3. Strain coefficients.
  if ((str == 1 || str == 3) && model == 0) {
    // Strain model 0 has no S_HKL names, so slots 18 to 27 are printed under a general title.
    strain_coefficients(s, listing, summary, "Generalized");
    if (rpa) {
      rpa_strain(s, 18, 5);
      rpa_strain(s, 23, 5);
    }
  } else if (str == 1 || str == 3) {
    if (listing) Out_Line("\n => Generalized S_HKL strain parameters:\n");
    if (summary) Sum_Line("\n => Generalized S_HKL strain parameters ==>\n");
    // With a model that has no groups the list is empty, and only the titles above are written.
    const std::vector<Strain_Group> groups = strain_groups(model);
    for (const Strain_Group& g : groups) {
      // The last slot is inclusive: first 23 with a count of 4 ends at 26.
      const int last = g.First + g.Count - 1;
      if (listing) {
        Out_Line(g.Long);
        // The repeat count comes from the group, so that the format takes as many triples as are
        // passed: a count of 4 consumes 12 numbers.
        Out_Line(fixfmt::write("(1(1X," + std::to_string(g.Count) + "(3F8.4,1X)))", s.triples(g.First, last)));
      }
      if (summary) {
        Sum_Line(g.Short);
        Sum_Line(fixfmt::write(two_rows(g.Count), s.values_then_sigmas(g.First, last)));
      }
    }
    // One GSTR and SIGM pair is written per group, so model 1 gives three pairs.
    if (rpa)
      for (const Strain_Group& g : groups) rpa_strain(s, g.First, g.Count);
  } else if (str == 4) {
    strain_coefficients(s, listing, summary, "Spherical harmonics");
  }

  // 4. Lorentzian mixing of the anisotropic strain.
  if (model != 0 && J.Control.Phase_Npr(ph, p) >= Npr_TCH_PV) {
    // The mixing parameter sits in slot 33, just after the last S_HKL slot of model 1. This block
    // does not look at str, so it can also follow the additional strain parameters of block 1.
    const std::string head = "\n =>   Lorentzian-Anisotropic-Strain Mixing Parameter";
    if (listing) Out_Line(head + "\n     " + fixfmt::write("(3F8.4)", s.v(33), s.d(33), s.sg(33)));
    if (summary) Sum_Line(head + "\n     " + fixfmt::write("(2F8.4)", s.v(33), s.sg(33)));
  }

  // 5. Generalized size coefficients.
  if (str == 2 || str == 3) {
    // An str of 3 arrives here after its strain coefficients were printed in block 3. Slots 51 to
    // 56 are also read by the size block above. The listing puts three slots on each line, nine
    // numbers in all.
    if (listing) {
      Out_Line("\n\n => Generalized size parameters ==>\n\n");
      Out_Line(fixfmt::write("(2X,9F12.4,/,2X,9F12.4)", s.triples(51, 56)));
    }
    if (summary) {
      Sum_Line("\n => Generalized size parameters ==>\n");
      // Six values fill the first line and their six sigmas the second.
      Sum_Line(fixfmt::write("(6F10.4,/,6F10.4)", s.values_then_sigmas(51, 56)));
      Sum_Line(" ");
    }
  }
}

}  // namespace tavrel
