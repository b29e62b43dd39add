// CIF templates: the empty frame of a powder-profile block and the CIF submission form of a
// structure report. Every value is the CIF placeholder "?"; the author fills them in.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ksx_structure_input.h"
#include "formats/structure_output_detail.h"
#include "text/fixed_format.h"

namespace KSX_Structure_Input {

namespace {

using Lines = std::vector<std::string>;
using output_detail::write_report_file;


// The four lines that test the character set of a file sent by mail.
void add_charset_test(Lines& out) {
  out.push_back("# The following lines are used to test the character set of files sent by     ");
  out.push_back("# network email or other means. They are not part of the CIF data set.        ");
  out.push_back("# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789              ");
  // The quote and the backtick are joined in as single characters, and the doubled backslash
  // leaves one in the file. Like the three lines above it, this one starts with "#", so a CIF
  // reader skips it although it holds quotes, brackets and a semicolon.
  out.push_back(std::string("# !@#$%^&*()_+{}:") + '"' + "~<>?|\\-=[];'" + '`' + ",./ ");
}

// Builder of the report form. Columns are 1-based as in the layout of the form.
struct Form {
  // Lines of the form in file order. The methods below append at the end and never go back, so the
  // order of calls is the order of the printed form.
  Lines out;

  // Copies the text, so a view of a temporary string may be passed. emplace_back is needed because
  // a std::string is built from a string_view only by an explicit constructor.
  void line(std::string_view s) { out.emplace_back(s); }
  // Holds one blank, not a string of length zero.
  void empty() { out.emplace_back(" "); }
  // 78 characters wide: the "#" and 77 "=". The leading "#" makes the rule a comment to a CIF
  // reader.
  void separator() { out.push_back("#" + std::string(77, '=')); }
  void heading(std::string_view s) {
    line(s);
    empty();
  }
  // The lines go out as given and no "#" is added, so every string passed here has to begin with
  // its own; without it the words would be read as CIF data.
  void comments(std::initializer_list<std::string_view> lines) {
    for (auto s : lines) line(s);
  }

  // Value item with its placeholder in column col; the columns of the form are 38, and 35 for
  // the chemical and powder items.
  void item(std::string_view name, std::size_t col = 38) { out.push_back(fixfmt::pad(name, col - 1) + "?"); }
  // With the default column a name is padded to 37 characters and "?" follows: "_cell_length_a"
  // has 14 characters and gets 23 blanks. A name may have at most col - 2 characters if a blank is
  // to remain before the "?", and CIF needs that blank to tell name from value.
  void items(std::initializer_list<std::string_view> names, std::size_t col = 38) {
    for (auto n : names) item(n, col);
  }
  // Column 35 instead of 38: the name field is 34 wide, so "_pd_prep_pressure" with 17 characters
  // is followed by 17 blanks and the "?". pd() gives the same layout.
  void chem(std::initializer_list<std::string_view> names) { items(names, 35); }
  void pd(std::initializer_list<std::string_view> names) { items(names, 35); }

  // Value item followed by a comment, "#" gap blanks after the placeholder; continuation
  // lines put their "#" under the first one.
  void noted(std::string_view name, std::size_t col, std::size_t gap,
             std::initializer_list<std::string_view> notes) {
    // The first line up to the place of its "#": col - 1 characters of name, the "?" and gap
    // blanks, which makes col + gap characters.
    const std::string first = fixfmt::pad(name, col - 1) + "?" + std::string(gap, ' ');
    // With col 38 and gap 3 the first part has 41 characters and the "#" stands in column 42; with
    // col 35 and gap 3 it stands in column 39. Calls of noted_text next to such items pass 42 or
    // 39 to line up with them.
    const std::size_t hash_col = first.size() + 1;
    bool head = true;
    // The item is written together with its first note, so the list needs at least one entry: an
    // empty one would drop the item itself from the form.
    for (auto n : notes) {
      out.push_back(head ? first + std::string(n) : std::string(hash_col - 1, ' ') + std::string(n));
      head = false;
    }
  }
  // Marks a name that the 2.0.1 dictionary does not have. The mark is a CIF comment, so the item
  // stays an ordinary value item. Gap 3 puts the "#" in column 42, gap 2 in column 41.
  void not_in_2_0_1(std::string_view name, std::size_t gap = 3) {
    noted(name, 38, gap, {"# Not in version 2.0.1"});
  }

  // Text field: the name, "; ?" and ";".
  void text(std::string_view name, std::string_view value = "; ?", std::string_view close = ";") {
    // CIF opens and closes a text field with a ";" in the first column of a line. value and close
    // therefore have to begin with ";" and must not be indented; what follows the opening ";" on
    // its line already belongs to the text.
    line(name);
    line(value);
    line(close);
  }
  void texts(std::initializer_list<std::string_view> names) {
    for (auto n : names) text(n);
  }
  // Text field whose name line carries a comment with its "#" in column hash_col.
  void noted_text(std::string_view name, std::size_t hash_col,
                  std::initializer_list<std::string_view> notes) {
    // The name goes out with the first note, so notes must not be empty: the field would then be
    // written without a name.
    bool head = true;
    for (auto n : notes) {
      // The first line pads the name to hash_col - 1, later ones put as many blanks there. With
      // hash_col 31 the 24 characters of "_publ_section_exptl_prep" get 6 blanks and both "#"
      // stand in column 31.
      out.push_back((head ? fixfmt::pad(name, hash_col - 1) : std::string(hash_col - 1, ' ')) +
                    std::string(n));
      head = false;
    }
    // The field opens after the last note. A note placed behind the opening ";" would become part
    // of the text instead of a comment.
    line("; ?");
    line(";");
  }

  // Loop: "loop_", the names (indented, each line filled to width when width > 0), the row.
  void loop(std::initializer_list<std::string_view> names, std::size_t indent, std::size_t width,
            std::initializer_list<std::string_view> rows) {
    // The number of values in rows has to be a multiple of the number of names, or a CIF reader
    // assigns values to the wrong columns. Nothing here checks it: a name added to a call needs
    // one more placeholder in its row.
    line("loop_");
    for (auto n : names) {
      std::string s = std::string(indent, ' ') + std::string(n);
      // width counts the indent and only lengthens a line. With indent 4 and width 36,
      // "_atom_type_symbol" (17 characters) reaches 21 and gets 15 blanks, while a name that
      // carries a comment and is longer than 36 stays whole.
      if (width > 0 && s.size() < width) s.resize(width, ' ');
      out.push_back(s);
    }
    // Rows are not indented here; they bring their own blanks. An empty list leaves the loop open
    // for further names, as the second loop of form_coordinates needs.
    for (auto r : rows) line(r);
  }
  // Row of n placeholders three blanks apart, after indent blanks.
  static std::string marks(int n, std::size_t indent) {
    // marks(6, 4) gives 4 blanks, a "?" and five times "   ?", 25 characters in all. n has to
    // equal the number of names of the loop the row belongs to.
    std::string s(indent, ' ');
    for (int k = 0; k < n; ++k) s += k == 0 ? "?" : "   ?";
    return s;
  }
};

// Sections of the form, in order.
void form_header(Form& f) {
  f.line(std::string(78, '#'));
  f.line("###    CIF submission form for molecular structure report (Acta Cryst. C)  ###");
  f.line(std::string(78, '#'));
  f.empty();
  f.separator();
  // Opens the first data block. The items of the sections up to form_text belong to it, until
  // Write_Cif_Report_Form writes the next "data_" line.
  f.line("data_global");
  f.separator();
  f.empty();
}

void form_processing_summary(Form& f) {
  f.heading("# PROCESSING SUMMARY (IUCr Office Use Only)");
  f.item("_journal_data_validation_number");
  f.empty();
  f.items({"_journal_date_recd_electronic", "_journal_date_to_coeditor",
           "_journal_date_from_coeditor", "_journal_date_accepted", "_journal_date_printers_first",
           "_journal_date_printers_final", "_journal_date_proofs_out", "_journal_date_proofs_in",
           "_journal_coeditor_name", "_journal_coeditor_code"});
  // A text field rather than a "?" on the name line, so that notes of several lines can be
  // entered.
  f.text("_journal_coeditor_notes");
  f.item("_journal_techeditor_code");
  f.text("_journal_techeditor_notes");
  f.items({"_journal_coden_ASTM", "_journal_name_full", "_journal_year", "_journal_volume",
           "_journal_issue", "_journal_page_first", "_journal_page_last",
           "_journal_paper_category", "_journal_suppl_publ_number", "_journal_suppl_publ_pages"});
  f.empty();
  f.separator();
  f.empty();
}

void form_submission(Form& f) {
  f.heading("# 1. SUBMISSION DETAILS");
  f.noted("_publ_contact_author_name", 38, 3, {"# Name of author for correspondence"});
  // Column 42 is where noted() puts the "#" of the line above: 38 for the placeholder, 3 blanks,
  // then the "#".
  f.noted_text("_publ_contact_author_address", 42, {"# Address of author for correspondence"});
  f.items({"_publ_contact_author_email", "_publ_contact_author_fax",
           "_publ_contact_author_phone"});
  f.empty();
  f.text("_publ_contact_letter");
  f.empty();
  f.items({"_publ_requested_journal", "_publ_requested_coeditor_name"});
  f.noted("_publ_requested_category", 38, 3, {"# Acta C: one of CI/CM/CO/FI/FM/FO"});
  // One character wider than separator(): the "#" and 78 "=" make 79. Replacing it by separator()
  // would change the written form.
  f.line("#" + std::string(78, '='));
  f.empty();
}

void form_title_authors(Form& f) {
  f.heading("# 3. TITLE AND AUTHOR LIST");
  f.text("_publ_section_title");
  // The value line is a bare ";" and the next one closes the field, so this field is empty and
  // carries no "?".
  f.text("_publ_section_title_footnote", ";", ";");
  f.empty();
  f.comments({"# Give the name and address of every author, one after another, in the order",
              "# in which they are to appear in the publication."});
  f.empty();
  // Three names and three values on five lines: the "?" for the name, then a two-line text field
  // each for footnote and address. The hint after the first "?" starts with "#" and does not count
  // as a value. A further author repeats all five lines.
  f.loop({"_publ_author_name", "_publ_author_footnote", "_publ_author_address"}, 4, 0,
         {"?" + std::string(35, ' ') + "#<--'Last name, first name' ", "; ?", ";", "; ?", ";"});
  f.empty();
  f.separator();
  f.empty();
}

void form_text(Form& f) {
  f.heading("# 4. TEXT");
  f.text("_publ_section_synopsis", ";  ?");
  // The ten blanks after the closing ";" do not matter to the field: the ";" still stands in
  // column 1.
  f.text("_publ_section_abstract", "; ?", ";" + std::string(10, ' '));
  f.text("_publ_section_comment");
  f.noted_text("_publ_section_exptl_prep", 31,
               {"# Details of the preparation of the sample(s)",
                "# should be given here."});
  f.texts({"_publ_section_exptl_refinement", "_publ_section_references",
           "_publ_section_figure_captions", "_publ_section_acknowledgements"});
  f.empty();
  f.separator();
  f.empty();
  f.separator();
  // These lines close the global block and speak of the "data_?" line that follows them. They are
  // written as well when the caller gives a block code and no "?" is left there.
  f.comments({"# For a submission with more than one structure, the sections below are filled",
              "# in once for each structure, and the '?' of each 'data_?' line is replaced by",
              "# an identifier that names that structure uniquely."});
  f.empty();
}

void form_chemical(Form& f) {
  f.empty();
  f.empty();
  f.separator();
  f.empty();
  f.heading("# 5. CHEMICAL DATA");
  f.text("_chemical_name_systematic");
  f.chem({"_chemical_name_common", "_chemical_formula_moiety", "_chemical_formula_structural",
          "_chemical_formula_analytical", "_chemical_formula_iupac", "_chemical_formula_sum",
          "_chemical_formula_weight", "_chemical_melting_point"});
  f.noted("_chemical_compound_source", 35, 3, {"# for minerals and", "# natural products"});
  f.empty();
  // The neutron name is padded to 37 and indented by 4, so its "#" stands in column 42. That
  // string is a temporary seen through a string_view; it lives until the call ends, and loop()
  // copies it before then. Keeping such a list in a variable would leave the view dangling.
  f.loop({"_atom_type_symbol", "_atom_type_description", "_atom_type_scat_dispersion_real",
          "_atom_type_scat_dispersion_imag", "_atom_type_scat_source",
          fixfmt::pad("_atom_type_scat_length_neutron", 37) + "# include if applicable"},
         4, 36, {"    ?    ?    ?    ?    ?      ?    "});
  f.empty();
  f.separator();
  f.empty();
}

void form_crystal(Form& f, int kind) {
  // Kind 0 selects the crystal items and kind 1 the powder items. With another value the section
  // has no heading and keeps just the items common to both; the next two sections treat kind in
  // the same way, but with their headings.
  if (kind == 0) f.line("# 6. CRYSTAL DATA");
  if (kind == 1) f.line("# 6. POWDER SPECIMEN AND CRYSTAL DATA");
  f.empty();
  f.items({"_symmetry_cell_setting", "_symmetry_space_group_name_H-M",
           "_symmetry_space_group_name_Hall"});
  f.empty();
  // The name is padded to 33 and indented by 4, which puts the "#" in column 38.
  f.loop({fixfmt::pad("_symmetry_equiv_pos_as_xyz", 33) + "#<--must include 'x,y,z'"}, 4, 0,
         {" ?"});
  f.empty();
  f.items({"_cell_length_a", "_cell_length_b", "_cell_length_c", "_cell_angle_alpha",
           "_cell_angle_beta", "_cell_angle_gamma", "_cell_volume", "_cell_formula_units_Z",
           "_cell_measurement_temperature"});
  f.text("_cell_special_details");

  if (kind == 0) {
    f.items({"_cell_measurement_reflns_used", "_cell_measurement_theta_min",
             "_cell_measurement_theta_max"});
    f.empty();
    f.items({"_exptl_crystal_description", "_exptl_crystal_colour", "_exptl_crystal_size_max",
             "_exptl_crystal_size_mid", "_exptl_crystal_size_min", "_exptl_crystal_size_rad",
             "_exptl_crystal_density_diffrn", "_exptl_crystal_density_meas",
             "_exptl_crystal_density_method", "_exptl_crystal_F_000"});
  } else if (kind == 1) {
    f.comments({"# The dimensions of the specimen are given in mm.",
                "# The equatorial plane holds the incident and the diffracted beams."});
    f.empty();
    f.noted("_pd_spec_size_axial", 35, 3, {"# perpendicular to", "# equatorial plane"});
    f.noted("_pd_spec_size_equat", 35, 3,
            {"# parallel to", "# scattering vector", "# in transmission"});
    f.noted("_pd_spec_size_thick", 35, 3,
            {"# parallel to", "# scattering vector", "# in reflection"});
    f.empty();
    // The number is part of the printed text and covers the mounting, mount mode, shape,
    // morphology and colour items below. Adding or removing one of them means changing this
    // sentence too.
    f.comments({"# The next five items are character fields that describe the specimen."});
    f.empty();
    f.noted_text("_pd_spec_mounting", 39,
                 {"# the container that holds the", "# specimen and how it is held",
                  "# in the beam"});
    f.noted("_pd_spec_mount_mode", 35, 3, {"# options are 'reflection'", "# or 'transmission'"});
    f.noted("_pd_spec_shape", 35, 3, {"# options are 'cylinder'", "# 'flat_sheet' or 'irregular'"});
    f.pd({"_pd_char_particle_morphology"});
    f.noted("_pd_char_colour", 35, 3, {"# use ICDD colour descriptions"});
    f.empty();
    // The units are given in the order of the three items below (cooling rate, pressure,
    // temperature), so that order must not change by itself.
    f.comments({"# The next three items describe how the specimen was prepared: the cooling",
                "# rate in K/min, the pressure at which it was prepared in kPa, and the",
                "# temperature of preparation in K."});
    f.empty();
    f.pd({"_pd_prep_cool_rate", "_pd_prep_pressure", "_pd_prep_temperature"});
  }

  f.empty();
  // Written for every kind, after the part that depends on it.
  f.comments({"# The next fields are normally needed only for transmission experiments."});
  f.empty();
  f.items({"_exptl_absorpt_coefficient_mu", "_exptl_absorpt_correction_type",
           "_exptl_absorpt_process_details", "_exptl_absorpt_correction_T_min",
           "_exptl_absorpt_correction_T_max"});
  f.empty();
  f.separator();
  f.empty();
}

void form_experimental(Form& f, int kind) {
  f.heading("# 7. EXPERIMENTAL DATA");
  f.text("_exptl_special_details");

  if (kind == 1) {
    f.empty();
    f.comments({"# The next item identifies the equipment used when the pattern was",
                "# measured at another laboratory, for instance with neutron or",
                "# synchrotron radiation at a central facility; it gives the name of",
                "# the facility and of the instrument."});
    f.empty();
    f.text("_pd_instr_location");
    f.noted_text("_pd_calibration_special_details", 39,
                 {"# description of the method used", "# to calibrate the instrument"});
  }

  f.empty();
  f.items({"_diffrn_ambient_temperature", "_diffrn_radiation_type",
           "_diffrn_radiation_wavelength", "_diffrn_radiation_source", "_diffrn_source",
           "_diffrn_source_target", "_diffrn_source_type"});
  f.empty();
  f.items({"_diffrn_radiation_monochromator", "_diffrn_measurement_device_type",
           "_diffrn_measurement_method"});
  f.not_in_2_0_1("_diffrn_detector_area_resol_mean");
  f.item("_diffrn_detector");
  f.noted("_diffrn_detector_type", 38, 3, {"# make or model of detector"});

  if (kind == 0) {
    f.empty();
    f.items({"_diffrn_reflns_number", "_diffrn_reflns_av_R_equivalents",
             "_diffrn_reflns_av_sigmaI/netI", "_diffrn_reflns_theta_min",
             "_diffrn_reflns_theta_max"});
    f.not_in_2_0_1("_diffrn_reflns_theta_full");
    f.not_in_2_0_1("_diffrn_measured_fraction_theta_max");
    f.not_in_2_0_1("_diffrn_measured_fraction_theta_full");
    f.items({"_diffrn_reflns_limit_h_min", "_diffrn_reflns_limit_h_max",
             "_diffrn_reflns_limit_k_min", "_diffrn_reflns_limit_k_max",
             "_diffrn_reflns_limit_l_min", "_diffrn_reflns_limit_l_max",
             "_diffrn_reflns_reduction_process"});
    f.empty();
    f.items({"_diffrn_standards_number", "_diffrn_standards_interval_count",
             "_diffrn_standards_interval_time", "_diffrn_standards_decay_%"});
    // Unlike most loops here the row has no indent while the names have 4 blanks. CIF ignores the
    // difference; the three "?" match the three index names.
    f.loop({"_diffrn_standard_refln_index_h", "_diffrn_standard_refln_index_k",
            "_diffrn_standard_refln_index_l"},
           4, 0, {"?   ?   ?"});
  } else if (kind == 1) {
    // This powder item uses column 38, not the 35 of pd(), so its notes begin in column 42.
    f.noted("_pd_meas_scan_method", 38, 3,
            {"# options are 'step', 'cont',", "# 'tof', 'fixed' or", "# 'disp' (= dispersive)"});
    f.text("_pd_meas_special_details", ";  ?");
    f.empty();
    f.comments({"# The following items describe the measured (not the processed) pattern;",
                "# angles are in degrees."});
    f.empty();
    f.pd({"_pd_meas_number_of_points", "_pd_meas_2theta_range_min", "_pd_meas_2theta_range_max",
          "_pd_meas_2theta_range_inc"});
    f.empty();
    // "Three" counts the two distances and the fixed angle in the pd() call below.
    f.comments({"# The next three items are for time-of-flight measurements only."});
    f.empty();
    f.pd({"_pd_instr_dist_src/spec", "_pd_instr_dist_spec/detc", "_pd_meas_2theta_fixed"});
  }

  f.empty();
  f.separator();
  f.empty();
}

void form_refinement(Form& f, int kind) {
  f.heading("# 8. REFINEMENT DATA");
  f.text("_refine_special_details");

  if (kind == 1) {
    f.empty();
    f.comments({"# Special details of the fitting of the powder pattern go into the next",
                "# text field."});
    f.empty();
    f.text("_pd_proc_ls_special_details");
    f.empty();
    // The three are the two items of the next call and the preferred-orientation entry after it,
    // which is a text field of its own.
    f.comments({"# The next three items are text."});
    f.empty();
    f.pd({"_pd_proc_ls_profile_function", "_pd_proc_ls_background_function"});
    f.text("_pd_proc_ls_pref_orient_corr");
    f.empty();
    f.pd({"_pd_proc_ls_prof_R_factor", "_pd_proc_ls_prof_wR_factor",
          "_pd_proc_ls_prof_wR_expected"});
    f.empty();
    f.comments({"# The next four items apply to angular-dispersive measurements. The 2theta",
                "# limits and increment, in degrees, are those of the intensities used in",
                "# the refinement."});
    f.empty();
    f.pd({"_pd_proc_2theta_range_min", "_pd_proc_2theta_range_max", "_pd_proc_2theta_range_inc",
          "_pd_proc_wavelength"});
    f.empty();
    // The counterpart of this item is "_pd_block_id", which Write_Cif_Profile_Block writes. The
    // author has to enter the same identifier in both for the structure to point to its pattern.
    f.noted("_pd_block_diffractogram_id", 35, 3,
            {"# identifier of the block that holds", "# the powder pattern profile (section 11)"});
    f.empty();
    f.comments({"# Give the appropriate details in the next two text fields."});
    f.empty();
    f.pd({"_pd_proc_info_excluded_regions", "_pd_proc_info_data_reduction"});
  }

  if (kind == 0) {
    f.empty();
    f.item("_reflns_number_total");
    // Gap 2 instead of the default 3: the "#" of this item and the next stands in column 41.
    f.not_in_2_0_1("_reflns_number_gt", 2);
    f.not_in_2_0_1("_reflns_threshold_expression", 2);
  }

  f.empty();
  f.items({"_refine_ls_structure_factor_coef", "_refine_ls_matrix_type", "_refine_ls_R_I_factor",
           "_refine_ls_R_Fsqd_factor", "_refine_ls_R_factor_all"});
  f.not_in_2_0_1("_refine_ls_R_factor_gt");
  f.item("_refine_ls_wR_factor_all");
  f.not_in_2_0_1("_refine_ls_wR_factor_ref");
  f.item("_refine_ls_goodness_of_fit_all");
  f.not_in_2_0_1("_refine_ls_goodness_of_fit_ref");
  f.items({"_refine_ls_restrained_S_all", "_refine_ls_restrained_S_obs",
           "_refine_ls_number_reflns", "_refine_ls_number_parameters",
           "_refine_ls_number_restraints", "_refine_ls_number_constraints",
           "_refine_ls_hydrogen_treatment", "_refine_ls_weighting_scheme",
           "_refine_ls_weighting_details"});
  f.not_in_2_0_1("_refine_ls_shift/su_max");
  f.not_in_2_0_1("_refine_ls_shift/su_mean");
  f.items({"_refine_diff_density_max", "_refine_diff_density_min",
           "_refine_ls_extinction_method", "_refine_ls_extinction_coef",
           "_refine_ls_abs_structure_details", "_refine_ls_abs_structure_Flack",
           "_refine_ls_abs_structure_Rogers"});
  f.empty();
  f.comments({"# The next items name the programs used in the study."});
  f.empty();
  f.items({"_computing_data_collection", "_computing_cell_refinement",
           "_computing_data_reduction", "_computing_structure_solution",
           "_computing_structure_refinement", "_computing_molecular_graphics",
           "_computing_publication_material"});
  f.empty();
  f.separator();
  f.empty();
}

void form_coordinates(Form& f) {
  f.heading("# 9. ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS");
  // Thirteen names, so marks(13, 4) below. The padded displacement-type name has its "#" in column
  // 38.
  f.loop({"_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
          "_atom_site_U_iso_or_equiv",
          fixfmt::pad("_atom_site_adp_type", 33) + "# Not in version 2.0.1",
          "_atom_site_calc_flag", "_atom_site_calc_attached_atom", "_atom_site_refinement_flags",
          "_atom_site_occupancy", "_atom_site_disorder_assembly", "_atom_site_disorder_group",
          "_atom_site_type_symbol"},
         4, 0, {Form::marks(13, 4)});
  f.empty();
  // No rows yet: these seven names and the type symbol written below form one loop of eight
  // columns, which marks(8, 4) fills. A value written before the eighth name would end the list of
  // names.
  f.loop({"_atom_site_aniso_label", "_atom_site_aniso_U_11", "_atom_site_aniso_U_22",
          "_atom_site_aniso_U_33", "_atom_site_aniso_U_12", "_atom_site_aniso_U_13",
          "_atom_site_aniso_U_23"},
         4, 27, {});
  f.line("    _atom_site_aniso_type_symbol");
  f.line(Form::marks(8, 4));
  f.empty();
  f.comments({"# Anisotropically refined displacement parameters are given as U matrices,",
              "# as for single-crystal studies."});
  f.empty();
  f.separator();
  f.empty();
}

void form_geometry(Form& f) {
  f.heading("# 10. MOLECULAR GEOMETRY");
  f.item("_geom_special_details");
  f.empty();
  f.loop({"_geom_bond_atom_site_label_1", "_geom_bond_atom_site_label_2",
          "_geom_bond_site_symmetry_1", "_geom_bond_site_symmetry_2", "_geom_bond_distance",
          "_geom_bond_publ_flag"},
         4, 34, {Form::marks(6, 4)});
  f.empty();
  f.loop({"_geom_contact_atom_site_label_1", "_geom_contact_atom_site_label_2",
          "_geom_contact_distance", "_geom_contact_site_symmetry_1",
          "_geom_contact_site_symmetry_2", "_geom_contact_publ_flag"},
         4, 36, {Form::marks(6, 4)});
  f.empty();
  // Eight columns: three labels, three symmetry codes, the angle and the flag. The torsion loop
  // has ten in the same way (4 + 4 + 2), the hydrogen-bond loop eleven (3 + 3 + 3 distances,
  // angle, flag).
  f.loop({"_geom_angle_atom_site_label_1", "_geom_angle_atom_site_label_2",
          "_geom_angle_atom_site_label_3", "_geom_angle_site_symmetry_1",
          "_geom_angle_site_symmetry_2", "_geom_angle_site_symmetry_3", "_geom_angle",
          "_geom_angle_publ_flag"},
         0, 30, {Form::marks(8, 0)});
  f.empty();
  f.loop({"_geom_torsion_atom_site_label_1", "_geom_torsion_atom_site_label_2",
          "_geom_torsion_atom_site_label_3", "_geom_torsion_atom_site_label_4",
          "_geom_torsion_site_symmetry_1", "_geom_torsion_site_symmetry_2",
          "_geom_torsion_site_symmetry_3", "_geom_torsion_site_symmetry_4", "_geom_torsion",
          "_geom_torsion_publ_flag"},
         0, 32, {Form::marks(10, 0)});
  f.empty();
  f.loop({"_geom_hbond_atom_site_label_D", "_geom_hbond_atom_site_label_H",
          "_geom_hbond_atom_site_label_A", "_geom_hbond_site_symmetry_D",
          "_geom_hbond_site_symmetry_H", "_geom_hbond_site_symmetry_A",
          "_geom_hbond_distance_DH", "_geom_hbond_distance_HA", "_geom_hbond_distance_DA",
          "_geom_hbond_angle_DHA", "_geom_hbond_publ_flag"},
         0, 30, {Form::marks(11, 0)});
  f.empty();
  f.separator();
  f.empty();
  f.separator();
  // Padded to the 78 characters of the rules around it. The six sections it names are the ones
  // Write_Cif_Report_Form writes after the second "data_" line, chemical data to geometry; a
  // section added there changes the number.
  f.line(fixfmt::pad("# Further structures may be added at this point, each with the last six", 78));
  f.line(fixfmt::pad("# sections of this form and its own 'data_?' line.", 78));
  f.separator();
  f.empty();
}

}  // namespace

// Writes a data block with one loop for the pattern points. Block_Id 0 stands for "no number" and
// gives the placeholder, so 0 cannot be written as an identifier.
void Write_Cif_Profile_Block(const std::string& File_Name, int Block_Id) {
  Lines out;
  out.push_back("data_profile");
  out.push_back(" ");
  if (Block_Id == 0)
    out.push_back("_pd_block_id      ?");
  else
    out.push_back("_pd_block_id       " + fixfmt::I(Block_Id, 3));
  out.push_back(" ");
  // Seven names follow, and the row below holds seven "?".
  out.push_back("loop_");
  out.push_back("_pd_proc_point_id");
  // The three notes read downwards as one sentence, "one of these three": position, energy or d
  // spacing is enough. Whoever deletes two of the names has to delete two values from each row as
  // well.
  out.push_back(fixfmt::pad("_pd_proc_2theta_corrected", 38) + "# one of ");
  out.push_back(fixfmt::pad("_pd_proc_energy_incident", 38) + "# these ");
  out.push_back(fixfmt::pad("_pd_proc_d_spacing", 38) + "# three");
  out.push_back("_pd_proc_intensity_net");
  out.push_back("_pd_calc_intensity_net ");
  out.push_back("_pd_proc_ls_weight      ");
  out.push_back("?     ?     ?     ?     ?     ?     ?");
  out.push_back(" ");
  // May follow the loop directly: the lines are comments, so none of their words is taken as a
  // further loop value.
  add_charset_test(out);
  // The file is handed over once, when all its lines stand in memory.
  write_report_file(File_Name, out);
}

void Write_Cif_Report_Form(const std::string& File_Name, int Report_Kind,
                           const std::string& Block_Code) {
  Form f;
  // The calls up to form_text fill the global block and those after the "data_" line fill the
  // block of the structure. Moving a call across that line would move its items into the other
  // block.
  form_header(f);
  form_processing_summary(f);
  form_submission(f);
  form_title_authors(f);
  form_text(f);
  // Trimmed first, so a code of blanks counts as none and gives "data_?". "Y2O3" gives
  // "data_Y2O3". The code should hold no blank inside, since a CIF block name ends at the first
  // one.
  const std::string code = fixfmt::trimmed(Block_Code);
  f.line(code.empty() ? std::string("data_?") : "data_" + code);
  form_chemical(f);
  form_crystal(f, Report_Kind);
  form_experimental(f, Report_Kind);
  form_refinement(f, Report_Kind);
  form_coordinates(f);
  form_geometry(f);
  add_charset_test(f.out);
  write_report_file(File_Name, f.out);
}

}  // namespace KSX_Structure_Input
