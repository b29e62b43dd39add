/*
 * Builds crystallographic CIF text from the job's arrays: a structure report with one data block
 * per phase, and powder profile blocks with the points and reflections of a pattern.
 * Write_Cif_Files is the entry; it picks the file names and decides which patterns get a report, a
 * profile or both. The text is first gathered in memory as a list of lines and handed to
 * write_file in one go, so the order of the calls is the order of the sections in the file. Value
 * helpers near the top turn a parameter number and its code into a value with its standard
 * deviation, and the section writers share them.
 */
#include "tavrel/exports/cif_files.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "symmetry/ksx_crystal_metrics.h"
#include "tavrel/codes/code_places.h"
#include "tavrel/codes/code_words.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/restraint_results.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/cycle/agreement_factors.h"
#include "tavrel/exports/final_output_data.h"
#include "tavrel/run_state.h"
#include "tavrel/setup/setup_data.h"
#include "tavrel/structure_factors/scattering_tables.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace tavrel {

namespace {

using Lines = std::vector<std::string>;
using fixfmt::pad;
using fixfmt::trimmed;

constexpr int Cif_Unit = 61;
// B and U differ by the factor 8 pi^2, so a stored B of 0.5 is reported as U = 0.5 / 78.9568 =
// 0.00633. The constant below is 2 pi^2, the factor between the betas and U, and u_equivalent
// divides by three times that value.
constexpr double Eight_Pi2 = 78.95683520871486;
constexpr double Two_Pi2 = 19.739208;

// Strips leading blanks and keeps trailing ones; a text of blanks alone becomes empty.
// Report::value relies on it to move the right-justified output of the fixed formats up against
// its column.
std::string left(std::string_view s) {
  const std::size_t i = s.find_first_not_of(' ');
  return i == std::string_view::npos ? std::string() : std::string(s.substr(i));
}

// The value with its standard deviation as the report writes it: no inner blank, one blank
// before a value that does not begin with "-".
std::string value_text(double value, double esd) {
  // The esd is passed on as it is, so callers give 0.0 for a value that was not refined. The text
  // goes into loop rows that are split at blanks, which is why one value must stay one unbroken
  // word.
  std::string t;
  KSX_String_Utilities::setnum_std(value, esd, t, 30);
  return trimmed(t);
}

// Multiplier of a refined value: the code holds it while the codes are decoded, else the code
// word sign(m)(10 n + |m|) holds it beside the parameter number n.
double multiplier(job::Refinement_Job& J, double code, int num) {
  // Number 0 marks a slot that is not refined and gives 0, which makes its esd 0 too. With
  // parameter 12 and the code word -120.5, the size left after taking off 10 x 12 is 0.5 and the
  // sign of the word makes it -0.5. A code word of exactly 120 leaves nothing, and that case is
  // read as a multiplier of 1.
  if (num == 0) return 0.0;
  const double m = J.Codes.Codes_Decoded ? code : (std::fabs(code) - 10.0 * num) * (code < 0.0 ? -1.0 : 1.0);
  return std::fabs(m) < 1.0e-9 ? 1.0 : m;
}

// SVALX is indexed from 1 by the parameter number. Number 0 and numbers beyond the array give 0,
// so callers can pass the number of a fixed slot without a check of their own.
double param_sigma(job::Refinement_Job& J, int num) {
  if (num < 1 || num > J.Arrays.SVALX.ubound(1)) return 0.0;
  return J.Arrays.SVALX(num);
}

// Standard deviation of slot k of atom n: |multiplier| x SVALX, since a slot refined with a negative
// multiplier would otherwise be given a negative esd.
double atom_sigma(job::Refinement_Job& J, int n, int k) {
  // A multiplier of -0.5 on a parameter with an esd of 0.004 gives 0.002. For a slot with number 0
  // both factors are 0, so the result is 0 whatever the code holds.
  const int num = J.Control.Atom_Params.Num(n, k);
  return std::fabs(multiplier(J, J.Control.Atom_Params.Code(n, k), num)) * param_sigma(J, num);
}

// Writes the lines into the file through a temporary file. A file that cannot be opened stops
// the run; a failed write is reported and the job ends with the failure status, the older file
// staying as it was.
void write_file(job::Refinement_Job& J, const std::string& name, const Lines& lines) {
  // A file that is still connected under this name is closed first and its unit is used again;
  // otherwise the same file would be connected on two units at once. A negative result means that
  // no unit holds the name.
  int unit = file_units::unit_of(name);
  if (unit >= 0) {
    file_units::close(unit);
  } else {
    unit = Cif_Unit;
    // A unit 61 held by another file is left alone (opening over it would cut that file short):
    // the report then takes a free unit.
    if (file_units::is_connected(unit)) KSX_String_Utilities::get_logunit(unit);
  }
  // The test of the unit comes first, so a negative unit is not handed to the open call and ends
  // in the same error message as a failed open.
  if (unit < 0 || Open_Output_Unit(J, unit, name, file_units::Mode::Replace) != file_units::IO_OK) {
    Write_Message_Stop(J, " => Error opening file: " + name + Open_Failure_Text(J, unit), true);
    return;
  }
  // The complete text is ready before the first line goes out, so nothing computed from the job
  // can stop the file halfway. Close_Result_File has to follow the last line, as it settles
  // whether the new file takes the place of the older one.
  for (const std::string& l : lines) file_units::write_line(unit, l);
  Close_Result_File(J, unit);
}

// ---- Structure report ----

struct Report {
  // Collects the lines of one report in the order of the calls; nothing reaches the disk until
  // write_file gets the finished list. The list is open to its users, and several section writers
  // add lines they have formatted themselves. Names and values are joined here with fixed columns
  // for the reader's eye, while a CIF parser needs just the blank between them.
  Lines out;
  void line(std::string_view s) { out.emplace_back(s); }
  void lines(std::initializer_list<std::string_view> ls) {
    for (auto s : ls) line(s);
  }
  void blank() { out.emplace_back(" "); }
  void rule() { out.push_back("#" + std::string(77, '=')); }
  // In CIF a semicolon opens or closes a text field when it stands in the first column, so these
  // two strings must not be indented. The pair has to stay together: without the closing line the
  // items that follow would be read as part of the text.
  void text_field() { lines({"; ?", ";"}); }
  void texts(std::initializer_list<std::string_view> names) {
    for (auto n : names) {
      line(n);
      text_field();
    }
  }
  // Items waiting for their value: "?" in column 38, or 35 for the short ones.
  void q(std::initializer_list<std::string_view> names, std::size_t col = 38) {
    for (auto n : names) out.push_back(pad(n, col - 1) + "?");
  }
  void qs(std::initializer_list<std::string_view> names) { q(names, 35); }
  // The value starts in column width + 1 whatever its own padding. A count of 2501 formatted six
  // wide is "  2501"; after the blanks are dropped it stands in column 35 for a width of 34.
  void value(std::string_view name, std::size_t width, const std::string& text) {
    out.push_back(pad(name, width) + left(text));
  }
};

// Writes the part that appears once per file: the data_global block with journal, submission and
// author items. The title is the one value taken from the job. The phase blocks must come after
// it, since each later data_ line ends the block before it. The item names listed under the non
// standard definitions are the ones that refinement_data writes, so a renamed item has to be
// changed in both places.
void report_head(job::Refinement_Job& J, Report& r) {
  r.line(std::string(78, '#'));
  r.line("###      Tavrel-generated CIF output file  (version: May 2011)             ###");
  r.line("###      Template of CIF submission form for structure report              ###");
  r.line(std::string(78, '#'));
  r.blank();
  r.lines({"# This file has been generated using Tavrel.2k taking one example of ",
           "# structure report provided by Acta Cryst. It is given as a 'template' with ",
           "# filled structural items. Many other items are left unfilled and it is the  ",
           "# responsibility of the user to properly fill or suppress them. In principle ",
           "# all question marks '?' should be replaced by the appropriate text or ",
           "# numerical value depending on the kind of CIF item. ",
           "# See the document: cif_core.dic (URL: https://www.iucr.org) for details. "});
  r.blank();
  r.lines({"# Please notify any error or suggestion to: ", "# the maintainers of Tavrel",
           "# Improvements will be progressively added as needed."});
  r.blank();

  r.rule();
  r.line(" data_global");
  r.rule();
  r.blank();
  r.line("# PROCESSING SUMMARY (IUCr Office Use Only)");
  r.blank();
  r.q({"_journal_data_validation_number"});
  r.blank();
  r.q({"_journal_date_recd_electronic", "_journal_date_to_coeditor", "_journal_date_from_coeditor",
       "_journal_date_accepted", "_journal_date_printers_first", "_journal_date_printers_final",
       "_journal_date_proofs_out", "_journal_date_proofs_in", "_journal_coeditor_name",
       "_journal_coeditor_code"});
  r.texts({"_journal_coeditor_notes"});
  r.q({"_journal_techeditor_code"});
  r.texts({"_journal_techeditor_notes"});
  r.q({"_journal_coden_ASTM", "_journal_name_full", "_journal_year", "_journal_volume",
       "_journal_issue", "_journal_page_first", "_journal_page_last", "_journal_paper_category",
       "_journal_suppl_publ_number", "_journal_suppl_publ_pages"});
  r.blank();
  r.rule();
  r.blank();

  r.line("# 1. SUBMISSION DETAILS");
  r.blank();
  r.line("_publ_contact_author_name            ?  # Name of author for correspondence");
  r.line("_publ_contact_author_address            # Address of author for correspondence");
  r.text_field();
  r.q({"_publ_contact_author_email", "_publ_contact_author_fax", "_publ_contact_author_phone"});
  r.blank();
  r.texts({"_publ_contact_letter"});
  r.blank();
  r.q({"_publ_requested_journal", "_publ_requested_coeditor_name"});
  r.line("_publ_requested_category             ?   # Acta C: one of CI/CM/CO/FI/FM/FO");
  r.blank();
  r.blank();

  r.line("# Definition of non standard CIF items (Reliability indices used in TAVREL) ");
  r.blank();
  r.lines({"loop_ ", "_publ_manuscript_incl_extra_item", "_publ_manuscript_incl_extra_info",
           "_publ_manuscript_incl_extra_defn",
           "#      Name                               Explanation                 Standard?",
           "#     ------                              -----------                 ---------",
           " '_pd_proc_ls_prof_cR_factor'    'Prof. R-factor CORRECTED for background'   no",
           " '_pd_proc_ls_prof_cwR_factor'   'wProf.R-factor CORRECTED for background'   no",
           " '_pd_proc_ls_prof_cwR_expected' 'wProf.Expected CORRECTED for background'   no",
           " '_pd_proc_ls_prof_chi2'         'Chi-square for all considered points'      no",
           " '_pd_proc_ls_prof_echi2'        'Chi-2 for points with Bragg contribution'  no"});
  r.rule();
  r.blank();

  r.line("# 3. TITLE AND AUTHOR LIST");
  r.blank();
  r.line("_publ_section_title");
  // The four letters are dropped only from a title that begins with "COMM", also in a run of
  // several patterns: a title without them would lose its first four characters.
  r.line("; '" + Quoted_Title(J) + "'");
  r.line(";");
  r.lines({"_publ_section_title_footnote", ";", ";"});
  r.blank();
  r.lines({"# The loop structure below should contain the names and addresses of all ",
           "# authors, in the required order of publication. Repeat as necessary."});
  r.blank();
  r.lines({"loop_", "    _publ_author_name", "    _publ_author_footnote", "    _publ_author_address",
           "?                                   #<--'Last name, first name' "});
  r.text_field();
  r.text_field();
  r.blank();
  r.rule();
  r.blank();

  r.line("# 4. TEXT");
  r.blank();
  r.lines({"_publ_section_synopsis", ";  ?", ";"});
  r.texts({"_publ_section_abstract", "_publ_section_comment"});
  r.lines({"_publ_section_exptl_prep      # Details of the preparation of the sample(s)",
           "                              # should be given here. "});
  r.text_field();
  r.texts({"_publ_section_exptl_refinement", "_publ_section_references",
           "_publ_section_figure_captions", "_publ_section_acknowledgements"});
  r.blank();
  r.rule();
  r.blank();
  r.rule();
  r.lines({"# If more than one structure is reported, the remaining sections should be ",
           "# completed per structure. For each data set, replace the '?' in the",
           "# data_? line below by a unique identifier."});
}

// What the report knows of the radiation of a phase in a pattern.
enum class Radiation { Lab_Xray, Synchrotron, Electrons, Tof_Neutrons, Cw_Neutrons };

// The type of the phase in this pattern decides first: 0 and 2 are X-rays, which Ilo 3 turns into
// synchrotron radiation, and 4 is electrons. Any other type is taken as neutrons, where Uni 1
// selects time of flight and every other Uni constant wavelength.
Radiation radiation_of(job::Refinement_Job& J, int ph, int p) {
  const int j = J.Control.Jtyp(ph, p);
  if (j == 0 || j == 2) return J.Control.Ilo(p) == 3 ? Radiation::Synchrotron : Radiation::Lab_Xray;
  if (j == 4) return Radiation::Electrons;
  return J.Control.Uni(p) == 1 ? Radiation::Tof_Neutrons : Radiation::Cw_Neutrons;
}

// Lists the scattering species used by the atoms of one phase, in the order in which the atoms
// first use them. The argument before is the number of atoms of the earlier phases, so this phase
// owns the atoms before + 1 to before + Nat. Atoms with the species 3, -3, 5 and 3 give the two
// rows 3 and 5.
void atom_type_loop(job::Refinement_Job& J, Report& r, int ph, int p, int before) {
  const int j = J.Control.Jtyp(ph, p);
  const bool xray = j == 0 || j == 2 || j == 4;
  std::vector<int> listed;
  for (int n = before + 1; n <= before + J.Control.Phase_Flags(ph).Nat; ++n) {
    // The sign of the stored index plays no part here; without the absolute value a species met
    // with both signs would not be found in the list. Indices outside 1 to N_SPE are passed over,
    // as they would address no entry of the species tables.
    const int s = std::abs(J.Structure.Atom_Species(n, 1, p));
    if (s < 1 || s > N_SPE || std::find(listed.begin(), listed.end(), s) != listed.end()) continue;
    listed.push_back(s);
  }
  // A loop without rows is no valid CIF: no species, no loop.
  if (listed.empty()) return;
  r.lines({"loop_", "    _atom_type_symbol               "});
  // X-ray and electron phases get the Cromer-Mann columns, other types the neutron scattering
  // length. The same flag chooses headings and rows, because the number of values in a row must
  // equal the number of names in the loop.
  if (xray) {
    r.lines({"    _atom_type_scat_Cromer_Mann_a1 ", "    _atom_type_scat_Cromer_Mann_b1 ",
             "    _atom_type_scat_Cromer_Mann_a2 ", "    _atom_type_scat_Cromer_Mann_b2 ",
             "    _atom_type_scat_Cromer_Mann_a3 ", "    _atom_type_scat_Cromer_Mann_b3 ",
             "    _atom_type_scat_Cromer_Mann_a4 ", "    _atom_type_scat_Cromer_Mann_b4 ",
             "    _atom_type_scat_Cromer_Mann_c ", "    _atom_type_scat_dispersion_real ",
             "    _atom_type_scat_dispersion_imag ", "    _atom_type_scat_source          "});
    for (const int s : listed) {
      // One row has 13 values spread over three lines: the symbol and six coefficients, then three
      // coefficients and the two dispersion terms, then the source. CIF counts values and not
      // lines, so the breaks do no harm. The source must contain no blank, or it would count as
      // several values and shift the rows after it.
      std::string a = pad(J.Structure.Species_Code(s, p), 4);
      for (int k = 1; k <= 6; ++k) a += fixfmt::F(J.Structure.Form_Values(k, s, p), 10, 5);
      r.line(a);
      std::string b(4, ' ');
      for (int k = 7; k <= 9; ++k) b += fixfmt::F(J.Structure.Form_Values(k, s, p), 10, 5);
      b += fixfmt::F(J.Structure.Dfp(s, p), 10, 5) + fixfmt::F(J.Structure.Dfpp(s, p), 10, 5);
      r.line(b);
      r.line(" International_Tables_for_Crystallography_Vol.C(1991)_Tables_6.1.1.4_and_6.1.1.5");
    }
  } else {
    // For neutrons Dfp holds the scattering length, the same array that holds the real dispersion
    // term in the other branch. Symbol, length and source make three values per row for three
    // names.
    r.lines({"    _atom_type_scat_length_neutron      ", "    _atom_type_scat_source          "});
    for (const int s : listed)
      r.line(pad(J.Structure.Species_Code(s, p), 4) + fixfmt::F(J.Structure.Dfp(s, p), 10, 5) +
             " V.F._Sears_Neutron_News_3_26_(1992)");
  }
}

// Value text of cell constant j of a phase in a pattern.
std::string cell_text(job::Refinement_Job& J, int ph, int j, int p) {
  // The six cell constants take consecutive slots from Slot_Cell, so j = 1 is the slot itself and
  // j = 6 lies five further on. A refined constant is written from its parameter with that
  // parameter's esd; number 0, or one beyond the array, falls back to the phase's stored cell with
  // an esd of 0.
  const int num = J.Control.Phase_Pattern_Params.Num(ph, Slot_Cell + j - 1, p);
  if (num >= 1 && num <= J.Arrays.VALX.ubound(1)) return value_text(J.Arrays.VALX(num), J.Arrays.SVALX(num));
  return value_text(Phase_Cell_Value(J, ph, j, p), 0.0);
}

void crystal_data(job::Refinement_Job& J, Report& r, int ph, int p, bool powder) {
  const auto& g = J.Control.Phase_Space_Groups(ph);
  r.line(powder ? "# 6. POWDER SPECIMEN AND CRYSTAL DATA" : "# 6. CRYSTAL DATA");
  r.blank();
  r.line(pad("_symmetry_cell_setting", 38) + trimmed(g.Crystal_System));
  // A group built from listed operators has no symbol of its own: the control file's symbol
  // names it, and its Hall symbol is not known.
  const auto known = [](const std::string& t) { return !trimmed(t).empty() && trimmed(t) != "unknown"; };
  const std::string hm = known(g.HM_Symbol) ? trimmed(g.HM_Symbol) : trimmed(J.Control.Spg_Symbol(ph));
  // The question mark goes out without quotes. In CIF a bare ? means that the value is unknown,
  // while '?' in quotes would be a symbol consisting of that character. Real symbols need the
  // quotes, as they contain blanks.
  r.line(pad("_symmetry_space_group_name_H-M", 37) + (hm.empty() ? "?" : "'" + hm + "'"));
  r.line(pad("_symmetry_space_group_name_Hall", 37) +
         (known(g.Hall_Symbol) ? "'" + trimmed(g.Hall_Symbol) + "'" : std::string("?")));
  r.blank();
  r.lines({"loop_", "    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'"});
  // The count is held to the number of operator texts present, so a multiplicity of 8 with 4 texts
  // writes 4 rows and reads nothing beyond the list. With no operator the loop gets a single "?"
  // row, because a loop needs at least one value.
  const int m = std::clamp(g.Multiplicity, 0, static_cast<int>(g.Op_Texts.size()));
  for (int k = 0; k < m; ++k) r.line("'" + trimmed(g.Op_Texts[static_cast<std::size_t>(k)]) + "'");
  if (m == 0) r.line(" ?");
  r.blank();
  static constexpr std::array<const char*, 6> names = {"_cell_length_a", "_cell_length_b",
                                                       "_cell_length_c", "_cell_angle_alpha",
                                                       "_cell_angle_beta", "_cell_angle_gamma"};
  const int laue = J.Control.Phase_Flags(ph).Laue;
  // Laue numbers 8 to 12 are written on hexagonal axes: b repeats the text of a, esd included, and
  // the three angles are given without an esd because the lattice fixes them. The other classes
  // take every constant from its own parameter.
  const bool hexagonal = laue >= 8 && laue <= 12;
  std::array<std::string, 6> t;
  // The constants have to be handled in ascending order, since the hexagonal case copies the text
  // of a, filled at j = 1, when it reaches j = 2.
  for (int j = 1; j <= 6; ++j) {
    if (hexagonal && j == 2)
      t[1] = t[0];
    else if (hexagonal && j >= 4)
      t[static_cast<std::size_t>(j - 1)] = value_text(Phase_Cell_Value(J, ph, j, p), 0.0);
    else
      t[static_cast<std::size_t>(j - 1)] = cell_text(J, ph, j, p);
  }
  for (int j = 0; j < 6; ++j) r.value(names[static_cast<std::size_t>(j)], 37, t[static_cast<std::size_t>(j)]);
  // The second statistic is a squared quantity, so its root is the esd: 0.0004 becomes 0.02. The
  // absolute value keeps a slightly negative entry from turning the root into a NaN.
  r.value("_cell_volume", 37,
          value_text(J.Control.Phase_Volume_Stats(ph, 1, p), std::sqrt(std::fabs(J.Control.Phase_Volume_Stats(ph, 2, p)))));
  r.q({"_cell_formula_units_Z", "_cell_measurement_temperature"});
  r.texts({"_cell_special_details"});
  if (!powder) {
    r.q({"_cell_measurement_reflns_used", "_cell_measurement_theta_min", "_cell_measurement_theta_max"});
    r.blank();
    r.q({"_exptl_crystal_description", "_exptl_crystal_colour", "_exptl_crystal_size_max",
         "_exptl_crystal_size_mid", "_exptl_crystal_size_min", "_exptl_crystal_size_rad",
         "_exptl_crystal_density_diffrn", "_exptl_crystal_density_meas",
         "_exptl_crystal_density_method", "_exptl_crystal_F_000"});
  } else {
    const std::string c42(42, ' ');
    r.lines({"# The next three fields give the specimen dimensions in mm.  The equatorial",
             "# plane contains the incident and diffracted beam."});
    r.blank();
    r.line("_pd_spec_size_axial               ?       # perpendicular to ");
    r.line(c42 + "# equatorial plane");
    r.line("_pd_spec_size_equat               ?       # parallel to ");
    r.line(c42 + "# scattering vector");
    r.line(c42 + "# in transmission");
    r.line("_pd_spec_size_thick               ?       # parallel to ");
    r.line(c42 + "# scattering vector");
    r.line(c42 + "# in reflection");
    r.blank();
    r.line("# The next five fields are character fields that describe the specimen.");
    r.blank();
    r.line("_pd_spec_mounting                         # This field should be");
    r.line(c42 + "# used to give details of the ");
    r.line(c42 + "# container.");
    r.text_field();
    r.line("_pd_spec_mount_mode               ?       # options are 'reflection'");
    r.line(c42 + "# or 'transmission'");
    r.line("_pd_spec_shape                    ?       # options are 'cylinder' ");
    r.line(c42 + "# 'flat_sheet' or 'irregular'");
    r.qs({"_pd_char_particle_morphology"});
    r.line("_pd_char_colour                   ?       # use ICDD colour descriptions");
    r.blank();
    r.lines({"# The following three fields describe the preparation of the specimen.",
             "# The cooling rate is in K/min.  The pressure at which the sample was ",
             "# prepared is in kPa.  The temperature of preparation is in K.        "});
    r.blank();
    r.qs({"_pd_prep_cool_rate", "_pd_prep_pressure", "_pd_prep_temperature"});
  }
  r.blank();
  r.line("# The next four fields are normally only needed for transmission experiments.");
  r.blank();
  r.q({"_exptl_absorpt_coefficient_mu", "_exptl_absorpt_correction_type",
       "_exptl_absorpt_process_details", "_exptl_absorpt_correction_T_min",
       "_exptl_absorpt_correction_T_max"});
  r.blank();
  r.rule();
  r.blank();
}

// Writes section 7 from a shared start, a radiation part chosen by radiation_of and an end that
// depends on powder. In the powder case the number of points, the range and the step come from the
// pattern; in the other case the reflection statistics are left as question marks for the user.
void experimental_data(job::Refinement_Job& J, Report& r, int ph, int p, bool powder) {
  r.line("# 7. EXPERIMENTAL DATA");
  r.blank();
  r.texts({"_exptl_special_details"});
  const std::string c42(42, ' ');
  if (powder) {
    r.blank();
    r.lines({"# The following item is used to identify the equipment used to record ",
             "# the powder pattern when the diffractogram was measured at a laboratory ",
             "# other than the authors' home institution, e.g. when neutron or synchrotron",
             "# radiation is used."});
    r.blank();
    r.texts({"_pd_instr_location"});
    r.line("_pd_calibration_special_details           # description of the method used");
    r.line(c42 + "# to calibrate the instrument");
    r.text_field();
  }
  r.blank();
  r.q({"_diffrn_ambient_temperature"});
  // The line is prepared once and added by the electron, constant wavelength neutron and
  // synchrotron cases. The time-of-flight case leaves it out, as such a beam has no single
  // wavelength, and the laboratory X-ray case leaves it out as well.
  const std::string wavelength = pad("_diffrn_radiation_wavelength", 34) + fixfmt::F(J.Control.Lambda1(p), 12, 5);
  switch (radiation_of(J, ph, p)) {
    case Radiation::Electrons:
      r.line("_diffrn_source                   'Electron Microscope' ");
      r.line("_diffrn_radiation_type           'Electrons' ");
      r.line(wavelength);
      r.line("_diffrn_source_type  ?  # Put here the type of electron microscope and site");
      break;
    case Radiation::Tof_Neutrons:
      r.line("_diffrn_source           'spallation source'");
      r.line("_diffrn_source_target     ?  # Put here the type of target ");
      r.line("_diffrn_radiation_type   'TOF Neutron Diffraction' ");
      r.line("_diffrn_source_type       ?  # Put here the diffractometer and site ");
      break;
    case Radiation::Cw_Neutrons:
      r.line("_diffrn_source           'nuclear reactor' ");
      r.line("_diffrn_radiation_type   'Constant Wavelength Neutron Diffraction' ");
      r.line(wavelength);
      r.line("_diffrn_source_type      ?  # Put here the diffractometer and site");
      break;
    case Radiation::Synchrotron:
      r.line("_diffrn_source          'Synchrotron' ");
      r.line("_diffrn_radiation_type  ?  # Put here the name of the beam-line and site ");
      r.line(wavelength);
      break;
    case Radiation::Lab_Xray:
      r.line("_diffrn_source              ? # Put here: 'rotating-anode X-ray tube' or similar ");
      r.line("_diffrn_radiation_type     'X-ray' ");
      r.line("_diffrn_source_target       ? # Put here the chemical symbol of the anode");
      break;
  }
  r.blank();
  r.q({"_diffrn_radiation_monochromator", "_diffrn_measurement_device_type",
       "_diffrn_measurement_method"});
  r.line("_diffrn_detector_area_resol_mean     ? # Not in version 2.0.1");
  r.q({"_diffrn_detector"});
  r.line("_diffrn_detector_type                ? # make or model of detector");
  if (powder) {
    const std::string c30(30, ' ');
    r.line("_pd_meas_scan_method      ?   # options are 'step', 'cont',");
    r.line(c30 + "# 'tof', 'fixed' or");
    r.line(c30 + "# 'disp' (= dispersive)");
    r.lines({"_pd_meas_special_details", ";  ?", ";"});
    r.blank();
    r.lines({"#  The following four items give details of the measured (not processed)",
             "#  powder pattern.  Angles are in degrees."});
    r.blank();
    r.value("_pd_meas_number_of_points", 34, fixfmt::I(J.Control.NPTS(p), 6));
    r.value("_pd_meas_2theta_range_min", 34, fixfmt::F(J.Control.Thmin(p), 12, 5));
    r.value("_pd_meas_2theta_range_max", 34, fixfmt::F(J.Control.Thmax(p), 12, 5));
    r.value("_pd_meas_2theta_range_inc", 34, fixfmt::F(J.Control.Step(p), 12, 6));
    if (J.Control.Uni(p) == 1) {
      r.blank();
      r.line("# The following three items are used for time-of-flight measurements only.");
      r.blank();
      r.line(pad("_pd_instr_dist_src/spec", 34) + "?");
      r.line(pad("_pd_instr_dist_spec/detc", 34) + "?");
      r.value("_pd_meas_2theta_fixed", 34, fixfmt::F(J.Reader.Bank_Angle(p), 10, 4));
    }
  } else {
    r.blank();
    r.q({"_diffrn_reflns_number", "_diffrn_reflns_av_R_equivalents", "_diffrn_reflns_av_sigmaI/netI",
         "_diffrn_reflns_theta_min", "_diffrn_reflns_theta_max"});
    r.lines({"_diffrn_reflns_theta_full            ?   # Not in version 2.0.1",
             "_diffrn_measured_fraction_theta_max  ?   # Not in version 2.0.1",
             "_diffrn_measured_fraction_theta_full ?   # Not in version 2.0.1"});
    r.q({"_diffrn_reflns_limit_h_min", "_diffrn_reflns_limit_h_max", "_diffrn_reflns_limit_k_min",
         "_diffrn_reflns_limit_k_max", "_diffrn_reflns_limit_l_min", "_diffrn_reflns_limit_l_max",
         "_diffrn_reflns_reduction_process"});
    r.blank();
    r.q({"_diffrn_standards_number", "_diffrn_standards_interval_count",
         "_diffrn_standards_interval_time", "_diffrn_standards_decay_%"});
    r.lines({"loop_", "    _diffrn_standard_refln_index_h", "    _diffrn_standard_refln_index_k",
             "    _diffrn_standard_refln_index_l", "?   ?   ?"});
  }
  r.blank();
  r.rule();
  r.blank();
}

// Writes section 8. For a powder pattern the agreement factors and counts are filled in from the
// run; for other data the items are placeholders. Most values belong to the pair of phase and
// pattern or to the pattern alone, so in a report with several phases the profile factors are
// repeated under each phase, while the Bragg factor, the reflections and the restraints differ.
void refinement_data(job::Refinement_Job& J, Report& r, int ph, int p, bool powder) {
  r.line("# 8. REFINEMENT DATA");
  r.blank();
  r.texts({"_refine_special_details"});
  if (powder) {
    const Agreement_Stats_Type& a = J.Reflections.Agreement_Stats(p);
    auto f124 = [](double v) { return fixfmt::F(v, 12, 4); };
    r.blank();
    r.lines({"# Use the next field to give any special details about the fitting of the",
             "# powder pattern."});
    r.blank();
    r.texts({"_pd_proc_ls_special_details"});
    r.blank();
    r.line("# The next three items are given as text.");
    r.blank();
    r.qs({"_pd_proc_ls_profile_function", "_pd_proc_ls_background_function"});
    r.texts({"_pd_proc_ls_pref_orient_corr"});
    r.blank();
    r.lines({"#  The following profile R-factors are NOT CORRECTED for background",
             "#  The sum is extended to all non-excluded points.", "#  These are the current CIF standard"});
    r.blank();
    r.line(pad("_pd_proc_ls_prof_R_factor", 35) + f124(a.All.Rp));
    r.line(pad("_pd_proc_ls_prof_wR_factor", 35) + f124(a.All.Rwp));
    r.line(pad("_pd_proc_ls_prof_wR_expected", 35) + f124(a.All.Rexp));
    r.blank();
    r.lines({"#  The following profile R-factors are CORRECTED for background",
             "#  The sum is extended to all non-excluded points.",
             "#  These items are not in the current CIF standard, but are defined above"});
    r.blank();
    r.line(pad("_pd_proc_ls_prof_cR_factor", 36) + f124(a.All.Rp_c));
    r.line(pad("_pd_proc_ls_prof_cwR_factor", 36) + f124(a.All.Rwp_c));
    r.line(pad("_pd_proc_ls_prof_cwR_expected", 36) + f124(a.All.Rexp_c));
    r.blank();
    r.line("#  The following items are not in the CIF standard, but are defined above");
    r.blank();
    r.line(pad("_pd_proc_ls_prof_chi2", 32) + f124(a.All.Chi2));
    // The second chi-square comes from the Bragg set, the points with a reflection contribution,
    // whereas all the profile factors above it come from the set of all points. The two therefore
    // differ when a pattern has long stretches of pure background.
    r.line(pad("_pd_proc_ls_prof_echi2", 32) + f124(a.Bragg.Chi2));
    r.blank();
    r.line("#  Items related to LS refinement");
    r.blank();
    r.line(pad("_refine_ls_R_I_factor", 32) + f124(J.Results.R_Bragg(ph, p)));
    r.line(pad("_refine_ls_number_reflns", 34) + fixfmt::I(J.Control.Phase_Refl_Count(ph, p), 12));
    r.line(pad("_refine_ls_number_parameters", 34) + fixfmt::I(J.Control.Refined_Count, 12));
    // Distance and angle restraints of this phase are added up: 12 distances and 5 angles are
    // reported as 17. Restraints of other kinds do not enter the number.
    r.line(pad("_refine_ls_number_restraints", 34) +
           fixfmt::I(J.Cycle.Restraint_Sums(Restraint_Distance, ph).N + J.Cycle.Restraint_Sums(Restraint_Angle, ph).N, 12));
    if (J.Control.Uni(p) == 0) {
      const double zero = J.Control.Pattern_Params.Value(Slot_Zero, p);
      r.blank();
      r.lines({"# The following four items apply to angular dispersive measurements.",
               "# 2theta minimum, maximum and increment (in degrees) are for the ",
               "# intensities used in the refinement."});
      r.blank();
      // The processed range has the zero shift taken off, unlike the measured range in section 7.
      // A start of 10.00 with a zero of 0.05 is written as 9.95. A shift moves both ends alike, so
      // the increment stays as it is.
      r.line(pad("_pd_proc_2theta_range_min", 35) + f124(J.Control.Thmin(p) - zero));
      r.line(pad("_pd_proc_2theta_range_max", 35) + f124(J.Control.Thmax(p) - zero));
      r.line(pad("_pd_proc_2theta_range_inc", 35) + fixfmt::F(J.Control.Step(p), 12, 6));
      r.line(pad("_pd_proc_wavelength", 35) + fixfmt::F(J.Control.Lambda1(p), 12, 6));
    }
    r.blank();
    r.line("_pd_block_diffractogram_id        ?  # The id used for the block containing");
    r.line("                                     # the powder pattern profile (section 11)");
    r.blank();
    r.line("# Give appropriate details in the next two text fields.");
    r.blank();
    r.qs({"_pd_proc_info_excluded_regions", "_pd_proc_info_data_reduction"});
  } else {
    r.blank();
    r.q({"_reflns_number_total"});
    r.lines({"_reflns_number_gt                    ?  # Not in version 2.0.1",
             "_reflns_threshold_expression         ?  # Not in version 2.0.1"});
    r.blank();
    r.q({"_refine_ls_structure_factor_coef", "_refine_ls_matrix_type", "_refine_ls_R_I_factor",
         "_refine_ls_R_Fsqd_factor", "_refine_ls_R_factor_all"});
    r.line("_refine_ls_R_factor_gt               ?   # Not in version 2.0.1");
    r.q({"_refine_ls_wR_factor_all"});
    r.line("_refine_ls_wR_factor_ref             ?   # Not in version 2.0.1");
    r.q({"_refine_ls_goodness_of_fit_all"});
    r.line("_refine_ls_goodness_of_fit_ref       ?   # Not in version 2.0.1");
    r.q({"_refine_ls_restrained_S_all", "_refine_ls_restrained_S_obs", "_refine_ls_number_reflns",
         "_refine_ls_number_parameters", "_refine_ls_number_restraints", "_refine_ls_number_constraints",
         "_refine_ls_hydrogen_treatment", "_refine_ls_weighting_scheme", "_refine_ls_weighting_details"});
    r.lines({"_refine_ls_shift/su_max              ?   # Not in version 2.0.1",
             "_refine_ls_shift/su_mean             ?   # Not in version 2.0.1"});
    r.q({"_refine_diff_density_max", "_refine_diff_density_min", "_refine_ls_extinction_method",
         "_refine_ls_extinction_coef", "_refine_ls_abs_structure_details",
         "_refine_ls_abs_structure_Flack", "_refine_ls_abs_structure_Rogers"});
  }
  r.blank();
  r.line("# The following items are used to identify the programs used.");
  r.blank();
  r.q({"_computing_data_collection"});
  if (!powder) {
    r.q({"_computing_cell_refinement"});
    r.line("_computing_data_reduction            'SORVIK (KSX-v.1)'");
  }
  r.q({"_computing_structure_solution"});
  r.line("_computing_structure_refinement      TAVREL");
  r.q({"_computing_molecular_graphics", "_computing_publication_material"});
  r.blank();
  r.rule();
  r.blank();
}

// The six U (11 22 33 12 13 23) of atom n with their standard deviations, from its betas.
void atom_u(job::Refinement_Job& J, int n, const KSX_Crystal_Metrics::Cell_Type& cell, std::array<double, 6>& u,
            std::array<double, 6>& su) {
  // The betas lie in six consecutive slots from Slot_Beta in the order 11, 22, 33, 12, 13, 23.
  // Both results keep this order, and the headings of the anisotropic loop in coordinates depend
  // on it. The esds go through the same conversion as the values.
  std::array<double, 6> b{}, sb{};
  for (int k = 0; k < 6; ++k) {
    b[static_cast<std::size_t>(k)] = J.Control.Atom_Params.Value(n, Slot_Beta + k);
    sb[static_cast<std::size_t>(k)] = atom_sigma(J, n, Slot_Beta + k);
  }
  u = KSX_Crystal_Metrics::convert_betas_u(b, cell);
  su = KSX_Crystal_Metrics::convert_betas_u(sb, cell);
  // The conversion mixes in metric terms of either sign, so a converted esd can come out negative;
  // an esd is a magnitude.
  for (double& s : su) s = std::fabs(s);
}

// The equivalent isotropic U of the betas: a third of the trace of the Cartesian tensor (the betas
// contracted with the metric); the plain mean of U11, U22, U33 is wrong in a non-orthogonal cell,
// where the cross terms add to the trace.
double u_equivalent(job::Refinement_Job& J, int n, const KSX_Crystal_Metrics::Cell_Type& cell) {
  // Maps a tensor position to the slot order of the betas, so 12 and 21 both lead to slot 3 and
  // the cross terms count twice, as they must in the full contraction. In a cubic cell of 5, GD is
  // 25 on the diagonal; three betas of 0.005 sum to 0.375, and division by 3 x 19.7392 gives
  // 0.00633.
  static constexpr std::array<std::array<int, 3>, 3> slot = {{{0, 3, 4}, {3, 1, 5}, {4, 5, 2}}};
  double sum = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      sum += J.Control.Atom_Params.Value(n, Slot_Beta + slot[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]) *
             cell.GD[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
  return sum / (3.0 * Two_Pi2);
}

// Displacement of an atom by its type: betas for 2 and 3, B for 0; any other type gets "." and
// no value ("?").
bool anisotropic(job::Refinement_Job& J, int n) { return J.Control.Atom_N_t(n) == 2 || J.Control.Atom_N_t(n) == 3; }
bool isotropic(job::Refinement_Job& J, int n) { return J.Control.Atom_N_t(n) == 0; }

// Standard deviation of coordinate c of atom n of a symmetry-mode phase, from the amplitudes
// of the modes that move it.
double mode_sigma(job::Refinement_Job& J, int ph, int n, int c) {
  // The displacements of the modes are combined as independent errors: two contributions of 0.003
  // and 0.004 give 0.005. An atom that no refined mode moves keeps the sum 0 and so an esd of 0.
  double sum = 0.0;
  for (const auto& v : J.Control.Phase_Model_Data(ph).Pol_Vectors) {
    // A vector belongs to an atom by its label, so atoms of the phase that share a label also
    // share the contributions. Trimming both sides keeps different padding from hiding a match.
    if (trimmed(v.Atm) != trimmed(J.Control.Atom_Label(n))) continue;
    // The amplitude of mode Nm is kept in the phase parameters at slot 97 + Nm, so mode 1 is slot
    // 98. Slots outside the parameter table are skipped before they are used as an index. The
    // number is looked up under pattern 1, whichever pattern the report is for.
    const int slot = 97 + v.Nm;
    if (slot < 1 || slot > MPAR) continue;
    const int m = J.Control.Phase_Pattern_Params.Num(ph, slot, 1);
    if (m == 0) continue;
    const double d = v.Coeff * v.V[static_cast<std::size_t>(c)] * param_sigma(J, m);
    sum += d * d;
  }
  return std::sqrt(sum);
}

// Writes section 9 in two passes over the atoms of the phase. The first gives one row of eight
// values per atom, matching the eight names of the loop, and notes whether an anisotropic atom
// occurred. The second runs just in that case and writes the six U of those atoms. The range of
// atoms follows from before, as in atom_type_loop.
void coordinates(job::Refinement_Job& J, Report& r, int ph, int before) {
  const auto& cell = J.Control.Phase_Cells(ph);
  const int M = J.Control.Phase_Space_Groups(ph).Multiplicity;
  // A scale that is zero or negative counts as not set and is replaced by 1, since the occupancies
  // below are divided by it.
  const double scale = J.Setup.Occ_Scale(ph) > 0.0 ? J.Setup.Occ_Scale(ph) : 1.0;
  const int nat = J.Control.Phase_Flags(ph).Nat;
  r.line("# 9. ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS");
  r.blank();
  r.lines({"loop_", "    _atom_site_label", "    _atom_site_fract_x", "    _atom_site_fract_y",
           "    _atom_site_fract_z", "    _atom_site_U_iso_or_equiv", "    _atom_site_occupancy",
           "    _atom_site_adp_type              # Not in version 2.0.1", "    _atom_site_type_symbol"});
  bool any_aniso = false;
  for (int n = before + 1; n <= before + nat; ++n) {
    std::string row = " " + trimmed(J.Control.Atom_Label(n));
    for (int c = 0; c < 3; ++c) {
      // In a symmetry-mode phase the refined quantities are the mode amplitudes, so the esd of a
      // coordinate is worked out from them and the coordinate's own code is not consulted. The
      // value itself is read from the atom in both cases.
      const double sigma = J.Control.Phase_Flags(ph).Jbt == Jbt_Symmetry_Modes ? mode_sigma(J, ph, n, c) : atom_sigma(J, n, Slot_X + c);
      row += " " + value_text(J.Control.Atom_Params.Value(n, Slot_X + c), sigma);
    }
    // An atom of any other displacement type keeps this "." and gets "?" for its U. Both marks
    // hold their places in the row; without them the occupancy would move into the U column and
    // all later rows would be shifted.
    std::string type = ".";
    if (isotropic(J, n)) {
      type = "Uiso";
      // Uiso from the atom's own stored B (and |multiplier| x SVALX): the value of its parameter is not
      // the B of an atom refined with a multiplier other than 1, or of one sharing the parameter.
      row += " " + value_text(J.Control.Atom_Params.Value(n, Slot_Biso) / Eight_Pi2, atom_sigma(J, n, Slot_Biso) / Eight_Pi2);
    } else if (anisotropic(J, n)) {
      type = "Uani";
      any_aniso = true;
      std::array<double, 6> u{}, su{};
      atom_u(J, n, cell, u, su);
      // The equivalent U is written with the plain mean of the three diagonal esds. It is an
      // estimate that leaves out the cross terms, although the value beside it includes them.
      row += " " + value_text(u_equivalent(J, n, cell), (su[0] + su[1] + su[2]) / 3.0);
    } else {
      row += " ?";
    }
    const int m = J.Control.Atom_Mult(n);
    // The stored occupancy contains the site multiplicity over the general multiplicity and the
    // scale, and the factor takes both out again. For a site of multiplicity 4 in a group of 8
    // with scale 1, f is 0.5 and a stored 0.5 is reported as a fully occupied 1. An unset
    // multiplicity counts as a ratio of 1. Value and esd are divided by the same factor, so their
    // ratio stays the same.
    const double f = (m > 0 && M > 0 ? static_cast<double>(m) / M : 1.0) * scale;
    row += " " + value_text(J.Control.Atom_Params.Value(n, Slot_Occ) / f, atom_sigma(J, n, Slot_Occ) / f);
    row += " " + type + " " + trimmed(J.Control.Atom_Typ(n));
    r.line(row);
  }
  // The anisotropic loop only when it has rows (a loop without values is no valid CIF), and
  // whenever an atom is written "Uani" above, also in a phase whose anisotropy indicator is 0:
  // without the loop the U values of that atom would be missing from the report.
  if (any_aniso) {
    r.blank();
    r.lines({"loop_", "    _atom_site_aniso_label ", "    _atom_site_aniso_U_11  ",
             "    _atom_site_aniso_U_22  ", "    _atom_site_aniso_U_33  ", "    _atom_site_aniso_U_12  ",
             "    _atom_site_aniso_U_13  ", "    _atom_site_aniso_U_23  ", "    _atom_site_aniso_type_symbol"});
    for (int n = before + 1; n <= before + nat; ++n) {
      // The same test as in the first pass, so the loop opened above has at least one row. The U
      // values are computed again here because the first pass did not keep them.
      if (!anisotropic(J, n)) continue;
      std::array<double, 6> u{}, su{};
      atom_u(J, n, cell, u, su);
      std::string row = " " + trimmed(J.Control.Atom_Label(n));
      for (int k = 0; k < 6; ++k)
        row += " " + value_text(u[static_cast<std::size_t>(k)], su[static_cast<std::size_t>(k)]);
      r.line(row + "  " + trimmed(J.Control.Atom_Typ(n)));
    }
  }
  r.blank();
  r.lines({"# Note: if the displacement parameters were refined anisotropically",
           "# the U matrices should be given as for single-crystal studies."});
  r.blank();
  r.rule();
  r.blank();
}

// Takes nothing from the job: distances, angles, torsions and hydrogen bonds are left to the user
// as empty loops.
void geometry(Report& r) {
  r.line("# 10. DISTANCES AND ANGLES / MOLECULAR GEOMETRY ");
  r.blank();
  r.q({"_geom_special_details"});
  r.blank();
  // Gives n question marks, the first without blanks before it: 3 gives "?   ?   ?". The number in
  // each call must equal the count of names in its loop, 6, 6, 8, 10 and 11 here, so adding a name
  // to a loop means raising its number as well.
  auto marks = [](int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += k == 0 ? "?" : "   ?";
    return s;
  };
  r.lines({"loop_", "    _geom_bond_atom_site_label_1  ", "    _geom_bond_atom_site_label_2  ",
           "    _geom_bond_site_symmetry_1    ", "    _geom_bond_site_symmetry_2    ",
           "    _geom_bond_distance           ", "    _geom_bond_publ_flag          "});
  r.line("    " + marks(6));
  r.blank();
  r.lines({"loop_", "    _geom_contact_atom_site_label_1 ", "    _geom_contact_atom_site_label_2 ",
           "    _geom_contact_distance          ", "    _geom_contact_site_symmetry_1   ",
           "    _geom_contact_site_symmetry_2   ", "    _geom_contact_publ_flag         "});
  r.line("    " + marks(6));
  r.blank();
  r.lines({"loop_", "_geom_angle_atom_site_label_1", "_geom_angle_atom_site_label_2",
           "_geom_angle_atom_site_label_3", "_geom_angle_site_symmetry_1", "_geom_angle_site_symmetry_2",
           "_geom_angle_site_symmetry_3", "_geom_angle", "_geom_angle_publ_flag"});
  r.line(marks(8));
  r.blank();
  r.lines({"loop_", "_geom_torsion_atom_site_label_1", "_geom_torsion_atom_site_label_2",
           "_geom_torsion_atom_site_label_3", "_geom_torsion_atom_site_label_4",
           "_geom_torsion_site_symmetry_1", "_geom_torsion_site_symmetry_2",
           "_geom_torsion_site_symmetry_3", "_geom_torsion_site_symmetry_4", "_geom_torsion",
           "_geom_torsion_publ_flag"});
  r.line(marks(10));
  r.blank();
  r.lines({"loop_", "_geom_hbond_atom_site_label_D", "_geom_hbond_atom_site_label_H",
           "_geom_hbond_atom_site_label_A", "_geom_hbond_site_symmetry_D", "_geom_hbond_site_symmetry_H",
           "_geom_hbond_site_symmetry_A", "_geom_hbond_distance_DH", "_geom_hbond_distance_HA",
           "_geom_hbond_distance_DA", "_geom_hbond_angle_DHA", "_geom_hbond_publ_flag"});
  r.line(marks(11));
  r.blank();
  r.rule();
  r.blank();
}

// All four lines begin with "#", so CIF readers skip them as comments. They go after the last
// block, once per report.
void charset_lines(Lines& out) {
  out.push_back("# The following lines are used to test the character set of files sent by     ");
  out.push_back("# network email or other means. They are not part of the CIF data set.        ");
  out.push_back("# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789              ");
  out.push_back(std::string("# !@#$%^&*()_+{}:") + '"' + "~<>?|\\-=[];'" + '`' + ",./ ");
}

// Block names of the phases: each phase name made fit for a data block, and made unique by the
// phase number where two phases would share one.
std::vector<std::string> block_names(job::Refinement_Job& J, int nph) {
  // The result has one name per phase, in phase order, so phase ph is found at index ph - 1.
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (int ph = 1; ph <= nph; ++ph) {
    std::string b = Cif_Block_Name(trimmed(J.Control.Phase_Name(ph)).substr(0, 30));
    // CIF compares block names without regard to case, so the lower-case form is what has to be
    // unique. Phases 1 and 2 named Fe2O3 and FE2O3 become "Fe2O3" and "FE2O3_2". A phase 3 with a
    // blank name comes back from Cif_Block_Name as "?" and is written as "phase_3".
    std::string key = KSX_String_Utilities::l_case(b);
    if (b == "?" || seen.count(key)) {
      b = (b == "?" ? std::string("phase") : b) + "_" + std::to_string(ph);
      key = KSX_String_Utilities::l_case(b);
    }
    seen.insert(key);
    names.push_back(b);
  }
  return names;
}

}  // namespace

// A block name ends at the first blank, so blanks inside the text, control characters and bytes
// outside printable ASCII each become an underscore: " Al2O3 alpha " gives "Al2O3_alpha". The
// replacement works by bytes, so one accented letter in UTF-8 turns into two underscores. An empty
// text gives "?", which block_names tests for to put a name of its own in its place.
std::string Cif_Block_Name(const std::string& text) {
  std::string s = trimmed(text);
  const std::size_t start = s.find_first_not_of(' ');
  s = start == std::string::npos ? std::string() : s.substr(start);
  for (char& c : s)
    if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 127) c = '_';
  return s.empty() ? std::string("?") : s;
}

// Writes the report of phases 1 to nph as pattern p sees them: radiation, cell, agreement factors
// and reflection counts are those of p. The global head comes once, then each phase gets its data_
// line and sections 5 to 10. The whole text is passed to write_file at the end.
void Write_Cif_Report(job::Refinement_Job& J, const std::string& name, int nph, int p) {
  Report r;
  report_head(J, r);
  // The powder template needs both a powder refinement and a pattern that is not marked by Int. A
  // marked pattern within a powder run is therefore reported with the single-crystal items.
  const bool powder = J.Control.Cry == Cry_Powder_Refinement && !J.Control.Int(p);
  const std::vector<std::string> blocks = block_names(J, nph);
  for (int ph = 1; ph <= nph; ++ph) {
    // The atoms of all phases stand in one list, so the sections about atoms need the number that
    // belongs to the earlier phases to find the first one of this phase.
    const int before = code_places::atoms_before(J, ph);
    r.blank();
    r.line("data_" + blocks[static_cast<std::size_t>(ph - 1)]);
    r.blank();
    r.rule();
    r.blank();
    r.line("# 5. CHEMICAL DATA");
    r.blank();
    r.texts({"_chemical_name_systematic"});
    r.qs({"_chemical_name_common", "_chemical_formula_moiety", "_chemical_formula_structural",
          "_chemical_formula_analytical", "_chemical_formula_iupac", "_chemical_formula_sum",
          "_chemical_formula_weight", "_chemical_melting_point"});
    r.line("_chemical_compound_source         ?       # for minerals and ");
    r.line("                                          # natural products");
    r.blank();
    atom_type_loop(J, r, ph, p, before);
    r.blank();
    r.rule();
    r.blank();
    crystal_data(J, r, ph, p, powder);
    experimental_data(J, r, ph, p, powder);
    refinement_data(J, r, ph, p, powder);
    coordinates(J, r, ph, before);
    geometry(r);
    r.rule();
    r.line("# Additional structures (last six sections and associated data_? identifiers) ");
    r.line("# may be added at this point.                                                 ");
    r.rule();
  }
  r.blank();
  charset_lines(r.out);
  write_file(J, trimmed(name), r.out);
}

// ---- Powder profile ----

namespace {

// The data-file name of pattern p, blank for none.
std::string data_name(job::Refinement_Job& J, int p) { return p >= 1 && p <= NPATT ? trimmed(J.Status.File_Names(p)) : std::string(); }

// Whether another pattern of the run reads the same data file (the banks of one multi-bank
// file). Their blocks share one file, and each block name then carries the pattern number: two
// blocks of one name in a file break the CIF syntax, and no CIF reader can read the file (a wrong
// result).
bool shared_data_file(job::Refinement_Job& J, int p) {
  const std::string d = data_name(J, p);
  // Just the other patterns that are switched on and not marked by Int count, which are those that
  // Write_Cif_Files gives a profile block. A pattern whose partner is switched off thus keeps the
  // plain name. The relation holds both ways, so two patterns that share a file both get their
  // number.
  for (int q = 1; q <= std::min(J.Control.Pattern_Count, NPATT); ++q)
    if (q != p && J.Control.Pattern_Flag(q) == 1 && !J.Control.Int(q) && data_name(J, q) == d) return true;
  return false;
}

// The profile block of pattern p.
void profile_block(job::Refinement_Job& J, int p, Lines& out) {
  // Appends one complete data block to out and leaves what is already there, which lets the caller
  // gather several patterns in one list. The block runs from the template items through the
  // agreement factors to the loop of points and the loop of reflections.
  auto add = [&](std::string_view s) { out.emplace_back(s); };
  const std::string data = data_name(J, p);
  const bool named = p != 0 && !data.empty();
  // Patterns 1 and 2 that read the same file "bank" become "bank_1" and "bank_2"; a pattern with a
  // file of its own carries no number. Without a data file the block is called data_profile and
  // its identifier is left as "?".
  const std::string block = named ? Cif_Block_Name(data) + (shared_data_file(J, p) ? "_" + std::to_string(p) : "") : "";
  add(" ");
  add("#" + std::string(46, '='));
  add("# Powder diffraction pattern number " + fixfmt::I(p, 3));
  add("#" + std::string(46, '='));
  add(" ");
  add(named ? "data_" + block : std::string("data_profile"));
  add(" ");
  add(named ? "_pd_block_id    " + block : std::string("_pd_block_id      ?"));

  const std::string c42(42, ' '), c34(34, ' ');
  for (const std::string& l :
       {std::string("#" + std::string(78, '=')),
        std::string("# 9. INSTRUMENT CHARACTERIZATION"), std::string(), std::string("_exptl_special_details"),
        std::string("; ?"), std::string(";"), std::string(),
        std::string("# if regions of the data are excluded, the reason(s) are supplied here:"),
        std::string("_pd_proc_info_excluded_regions"), std::string("; ?"), std::string(";"), std::string(),
        std::string("# The following item is used to identify the equipment used to record"),
        std::string("# the powder pattern when the diffractogram was measured at a laboratory"),
        std::string("# other than the authors' home institution, e.g. when neutron or synchrotron"),
        std::string("# radiation is used."), std::string(), std::string("_pd_instr_location"),
        std::string("; ?"), std::string(";"),
        std::string("_pd_calibration_special_details           # description of the method used"),
        c42 + "# to calibrate the instrument", std::string("; ?"), std::string(";"), std::string(),
        std::string("_diffrn_ambient_temperature    ?"), std::string("_diffrn_source                 ?"),
        std::string("_diffrn_source_target          ?"), std::string("_diffrn_source_type            ?"),
        // A blank between the name and its value: without it the name would swallow the "?" and
        // no CIF reader could read the file (a wrong result).
        std::string("_diffrn_measurement_device_type ?"), std::string("_diffrn_detector               ?"),
        std::string("_diffrn_detector_type          ?  # make or model of detector"), std::string(),
        std::string("_pd_meas_scan_method           ?  # options are 'step', 'cont',"),
        c34 + "# 'tof', 'fixed' or", c34 + "# 'disp' (= dispersive)", std::string("_pd_meas_special_details"),
        std::string(";  ?"), std::string(";"), std::string(),
        std::string("# The following two items identify the program(s) used (if appropriate)."),
        std::string("_computing_data_collection        ?"), std::string("_computing_data_reduction         ?"),
        std::string(), std::string("# Describe any processing performed on the data, prior to refinement."),
        std::string("# For example: a manual Lp correction or a precomputed absorption correction"),
        std::string("_pd_proc_info_data_reduction      ?"), std::string(),
        std::string("# The following item is used for angular dispersive measurements only."), std::string(),
        std::string("_diffrn_radiation_monochromator   ?"), std::string(),
        std::string("# The following items are used to define the size of the instrument."),
        std::string("# Not all distances are appropriate for all instrument types."), std::string(),
        std::string("_pd_instr_dist_src/mono           ?"), std::string("_pd_instr_dist_mono/spec          ?"),
        std::string("_pd_instr_dist_src/spec           ?"), std::string("_pd_instr_dist_spec/anal          ?"),
        std::string("_pd_instr_dist_anal/detc          ?"), std::string("_pd_instr_dist_spec/detc          ?"),
        std::string(), std::string("# 10. Specimen size and mounting information"), std::string(),
        std::string("# The next three fields give the specimen dimensions in mm.  The equatorial"),
        std::string("# plane contains the incident and diffracted beam."), std::string(),
        std::string("_pd_spec_size_axial               ?       # perpendicular to"), c42 + "# equatorial plane",
        std::string(), std::string("_pd_spec_size_equat               ?       # parallel to"),
        c42 + "# scattering vector", c42 + "# in transmission", std::string(),
        std::string("_pd_spec_size_thick               ?       # parallel to"), c42 + "# scattering vector",
        c42 + "# in reflection", std::string(),
        std::string("_pd_spec_mounting                         # This field should be"),
        c42 + "# used to give details of the", c42 + "# container.", std::string("; ?"), std::string(";"),
        std::string(), std::string("_pd_spec_mount_mode               ?       # options are 'reflection'"),
        c42 + "# or 'transmission'", std::string(),
        std::string("_pd_spec_shape                    ?       # options are 'cylinder'"),
        c42 + "# 'flat_sheet' or 'irregular'", std::string()})
    out.push_back(pad(l, 92));

  // Radiation.
  add(std::string(5, ' '));
  // The block describes a pattern and not a phase, so the radiation is taken from the pattern's
  // Job here and not from the type of a phase as in radiation_of. A value outside the listed ones
  // writes no probe line.
  const int job = J.Control.Job(p);
  if (job == 0 || job == 2) add("_diffrn_radiation_probe                x-rays ");
  else if (job == 1 || job == 3) add("_diffrn_radiation_probe                neutrons ");
  else if (job == 4 || job == -4) add("_diffrn_radiation_probe                electrons ");
  if (J.Control.Uni(p) == 0) add("_diffrn_radiation_wavelength        " + fixfmt::F(J.Control.Lambda1(p), 10, 4));
  add(std::string(5, ' '));

  // Agreement factors.
  const Agreement_Stats_Type& a = J.Reflections.Agreement_Stats(p);
  auto f124 = [](double v) { return fixfmt::F(v, 12, 4); };
  add("#  The following profile R-factors are NOT CORRECTED for background");
  add("#  The sum is extended to all non-excluded points.");
  add("#  These are the current CIF standard");
  add(" ");
  add(pad("_pd_proc_ls_prof_R_factor", 35) + f124(a.All.Rp));
  add(pad("_pd_proc_ls_prof_wR_factor", 35) + f124(a.All.Rwp));
  add(pad("_pd_proc_ls_prof_wR_expected", 35) + f124(a.All.Rexp));
  add(" ");
  add("#  The following profile R-factors are CORRECTED for background");
  add("#  The sum is extended to all non-excluded points.");
  add("#  These items are not in the current CIF standard, but are defined above");
  add(" ");
  add(pad("_pd_proc_ls_prof_cR_factor", 36) + f124(a.All.Rp_c));
  add(pad("_pd_proc_ls_prof_cwR_factor", 36) + f124(a.All.Rwp_c));
  add(pad("_pd_proc_ls_prof_cwR_expected", 36) + f124(a.All.Rexp_c));
  add(" ");
  add("#  The following items are not in the CIF standard, but are defined above");
  add(" ");
  add(pad("_pd_proc_ls_prof_chi2", 32) + f124(a.All.Chi2));
  add(pad("_pd_proc_ls_prof_echi2", 32) + f124(a.Bragg.Chi2));

  // Refinement notes.
  add("  ");
  add("_pd_proc_ls_background_function   ");
  add(";   Tavrel Background function number  ");
  // The first entry closes the text field that the line above opened with its own semicolon, and
  // in the list further down the second entry does the same for the correction text. These entries
  // cannot be reordered or dropped without the following item names becoming part of a text field.
  for (const char* l : {";", "", "_exptl_absorpt_process_details"}) out.push_back(pad(l, 79));
  add(";   Tavrel Absorption/surface roughness correction    ");
  for (const char* l : {" No correction is applied ?.", ";", "", "_pd_proc_ls_profile_function", ";", ";",
                        "_pd_proc_ls_peak_cutoff 0.00500"})
    out.push_back(pad(l, 79));
  add(std::string("_pd_calc_method") + "  " + '"' + "   Rietveld Refinement" + '"' + " ");
  add(std::string(79, ' '));
  add("#---- raw/calc data loop -----   ");

  const double zero = J.Control.Pattern_Params.Value(Slot_Zero, p);
  if (J.Control.Uni(p) == 0) {
    auto f146 = [](double v) { return fixfmt::F(v, 14, 6); };
    add("_pd_meas_2theta_range_min " + f146(J.Control.Thmin(p)));
    add("_pd_meas_2theta_range_max " + f146(J.Control.Thmax(p)));
    add("_pd_meas_2theta_range_inc " + f146(J.Control.Step(p)));
    add("_pd_proc_2theta_range_min " + f146(J.Control.Thmin(p) - zero));
    add("_pd_proc_2theta_range_max " + f146(J.Control.Thmax(p) - zero));
    add("_pd_proc_2theta_range_inc " + f146(J.Control.Step(p)));
  }

  // Points.
  const int nex = std::clamp(J.Control.Nex(p), 0, Max_Excluded);
  // Both bounds belong to the region: with limits of 20 and 21 a point at exactly 20 is left out.
  // The points and the reflections go through the same test.
  auto excluded = [&](double x) {
    for (int k = 1; k <= nex; ++k)
      if (x >= J.Control.LowT(k, p) && x <= J.Control.HighT(k, p)) return true;
    return false;
  };
  add(" ");
  add("loop_");
  add("_pd_proc_point_id");
  // The position column exists for Uni 0, 1 and 2. The rows below branch on the same values, so
  // for any other Uni both the name and the value are missing and the loop stays consistent with
  // four columns instead of five.
  if (J.Control.Uni(p) == 0) add("_pd_proc_2theta_corrected   ");
  else if (J.Control.Uni(p) == 1) add("_pd_proc_d_spacing ");
  else if (J.Control.Uni(p) == 2) add("_pd_proc_energy_incident  ");
  add("_pd_proc_intensity_total");
  add("_pd_calc_intensity_total");
  add("_pd_proc_intensity_bkg_calc");
  add(" ");
  const double dtt1 = J.Control.Pattern_Params.Value(2, p);
  int written = 0;
  // The arrays are sized for the run, so the number of points of the pattern is held to the length
  // of TXV before the loop indexes it.
  const int npts = std::min(J.Control.NPTS(p), static_cast<int>(J.Arrays.TXV.extent(1)));
  for (int i = 1; i <= npts; ++i) {
    const double x = J.Arrays.TXV(i, p);
    if (excluded(x)) continue;
    // The identifier is the index of the point in the pattern, so excluded points show as gaps in
    // the numbering. With 1000 points and 50 of them excluded the last identifier can still be
    // 1000, while the count written after the loop is 950.
    std::string buf = fixfmt::I(i, 6);
    if (J.Control.Uni(p) == 0) {
      buf += "   " + fixfmt::F(x - zero, 8, 4);
    } else if (J.Control.Uni(p) == 1) {
      // The linear relation between time of flight and d is inverted: x = 15010 with a zero of 10,
      // no Zero_i and dtt1 = 7500 gives d = 2.0000. A dtt1 of 0 gives 0.0000 instead of a division
      // by zero, so the row keeps its number of values.
      buf += "   " + fixfmt::F(dtt1 != 0.0 ? (x - zero - J.Control.Zero_i(p)) / dtt1 : 0.0, 8, 4);
    } else if (J.Control.Uni(p) == 2) {
      // The energy in eV: one blank after the id, twelve columns up to column 19.
      buf += " " + fixfmt::F((x - zero) * 1000.0, 12, 4);
    }
    buf = pad(buf, 20);
    std::string t;
    // VAR holds the variance of the point, so an entry of 400 is written as an esd of 20. The
    // absolute value guards the root against a negative entry.
    KSX_String_Utilities::setnum_std(J.Arrays.Y(i, p), std::sqrt(std::fabs(J.Arrays.VAR(i, p))), t, 30);
    buf += trimmed(t) + " " + fixfmt::F(J.Arrays.YC(i, p), 18, 4) + fixfmt::F(J.Arrays.BK(i, p), 18, 4);
    out.push_back(pad(buf, 132));
    ++written;
  }
  // The number of rows is known only now, so the item follows the loop. Its name also ends the
  // list of values for a CIF reader.
  add("_pd_proc_number_of_points" + fixfmt::I(written, 7));
  add(" ");

  // Reflections.
  add(pad("loop_", 31));
  for (const char* n : {"_refln_index_h", "_refln_index_k", "_refln_index_l", "_refln_mult", "_pd_refln_phase_id",
                        "_refln_observed_status", "_refln_F_squared_meas", "_refln_F_squared_calc",
                        "_refln_phase_calc", "_refln_d_spacing"})
    add(std::string(6, ' ') + pad(n, 31));
  int nref = 0;
  // The reflections of all phases lie one after another in the arrays of a pattern, so the sum of
  // the phase counts is the last index in use. It is then held to the length of IREFS for the same
  // reason as the number of points.
  for (int k = 1; k <= NPHT; ++k) nref += J.Control.Phase_Refl_Count(k, p);
  nref = std::min(nref, static_cast<int>(J.Arrays.IREFS.extent(1)));
  for (int r = 1; r <= nref; ++r) {
    // One integer per reflection packs the three indices and the phase number; they have to be
    // unpacked before the phase can be used to look up its propagation vectors.
    const Refl_Code_Fields f = Decode_Refl_Code(J.Arrays.IREFS(r, p));
    const double pos = J.Arrays.REFS(r, 2, p);
    // Reflections are dropped where no point of the profile stands for them: inside an excluded
    // region or beyond the ends of the pattern. The zero shift is taken off the limits first, so a
    // pattern starting at 10.00 with a zero of 0.05 keeps reflections from 9.95 on.
    if (excluded(pos) || pos < J.Control.Thmin(p) - zero || pos > J.Control.Thmax(p) - zero) continue;
    // The status is the constant "o" for every reflection written. The phase angle is stored in
    // radians and written in degrees, so 1.5708 becomes 90.00. The last number is the d spacing.
    const std::string tail = "  o  " + fixfmt::F(J.Arrays.FOBS(r, p), 14, 4) + fixfmt::F(J.Arrays.FF(r, p), 14, 4) +
                             fixfmt::F(J.Arrays.FHASEN(r, p) * 57.29578, 8, 2) + fixfmt::F(J.Arrays.REFS(r, 4, p), 10, 5);
    const int kv = J.Arrays.IHKL(r, p);
    const int ph = f.Phase;
    // The order of the tests matters: the phase number is checked before it indexes Phase_Flags. A
    // reflection with kv = 0, or of a phase without propagation vectors, is an ordinary one and
    // keeps whole-number indices.
    const bool satellite = kv != 0 && ph >= 1 && ph <= NPHT && J.Control.Phase_Flags(ph).Nvk != 0 && kv <= Max_Prop_Vectors;
    std::string row;
    if (!satellite) {
      row = fixfmt::I(f.H, 4) + fixfmt::I(f.K, 4) + fixfmt::I(f.L, 4);
    } else {
      // The sign of kv is dropped to find the vector, which is then added to the indices as it is
      // stored. Index 1 with a component of 0.5 is written as 1.50, which is why these rows use a
      // decimal format in place of the integer one.
      const int v = std::abs(kv);
      row = fixfmt::F(f.H + J.Control.Prop_Vectors.Value(1, v, ph), 7, 2) + fixfmt::F(f.K + J.Control.Prop_Vectors.Value(2, v, ph), 7, 2) +
            fixfmt::F(f.L + J.Control.Prop_Vectors.Value(3, v, ph), 7, 2);
    }
    add(row + fixfmt::I(J.Arrays.MLT(r, p), 3) + fixfmt::I(ph, 3) + tail);
  }
  add(" ");
  out.push_back(pad("# The following lines are used to test the character set of files sent by", 78));
  out.push_back(pad("# network email or other means. They are not part of the CIF data set.", 78));
  out.push_back(pad("# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 78));
  out.push_back(std::string("# !@#$%^&*()_+{}:") + '"' + "~<>?|\\-=[];'" + '`' + ",./ ");
}

}  // namespace

// Each call writes the file new. Kept open for a later call of the same process, as a file unit
// would be, the file of a second run (the windowed program, a sequence) would carry the earlier
// run's block under the same name before its own (a wrong result); the blocks of the patterns of
// one run are gathered by the caller.
void Write_Profile_Cif(job::Refinement_Job& J, const std::string& name, int p) {
  Lines out;
  profile_block(J, p, out);
  write_file(J, trimmed(name), out);
}

// Does nothing unless Rpa is -1. Entry 0 of the file names gives the stem of the reports, entries
// from 1 on are the data files of the patterns and give the stem of the profile files.
void Write_Cif_Files(job::Refinement_Job& J) {
  if (J.Control.Rpa != -1) return;
  const std::string code = trimmed(J.Status.File_Names(0));
  const int npat = std::min(J.Control.Pattern_Count, NPATT);
  // A run that is not a powder refinement has no profile to export and gets one report, made for
  // pattern 1.
  if (J.Control.Cry != Cry_Powder_Refinement) {
    Write_Cif_Report(J, code + ".cif", J.Control.Nph, 1);
  } else if (npat == 1) {
    Write_Cif_Report(J, code + ".cif", J.Control.Nph, 1);
    Write_Profile_Cif(J, trimmed(J.Status.File_Names(1)) + "_prof.cif", 1);
  } else {
    // A pattern whose data file an earlier pattern of the run shares adds its block after the
    // blocks written so far. The blocks are kept for the whole run, also across a pattern of
    // another data file in between: opening the file new there would drop the earlier pattern's
    // profile without a word from a run that ends as a success.
    std::map<std::string, Lines> profiles;
    for (int n = 1; n <= npat; ++n) {
      if (J.Control.Pattern_Flag(n) != 1) continue;  // an excluded pattern gets no files
      if (!J.Control.Int(n)) {
        const std::string name = data_name(J, n) + "_prof.cif";
        // The blocks are gathered under the name of the output file. With the data files a, b and
        // a for three patterns, the list of a holds block 1 after the first pass and blocks 1 and
        // 3 after the third. Since write_file replaces the file, the whole list is written each
        // time, and the last write leaves the complete file.
        Lines& out = profiles[name];
        profile_block(J, n, out);
        write_file(J, name, out);
      }
      // The report is written for every pattern that is switched on, also one marked by Int that
      // got no profile above. The number in the name is the pattern's own, so with pattern 2
      // switched off a run of three gives the files _1 and _3.
      Write_Cif_Report(J, code + "_" + std::to_string(n) + ".cif", J.Control.Nph, n);
    }
  }
}

}  // namespace tavrel
