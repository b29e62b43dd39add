// CIF templates: the powder-profile frame and the structure-report form.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/ksx_structure_input.h"
#include "formats_test_support.h"
#include "text/file_units.h"

namespace si = KSX_Structure_Input;
namespace fs = std::filesystem;

namespace {

// The shared helper gets a tag of this file's own, so the names below stay short.
std::string temp_path(const std::string& name) {
  return formats_test::temp_path("ksx_cif_writer", name);
}

using formats_test::raw_lines;

// Writes one profile block to disk and hands back its raw records. Each call uses the same file
// name, so the lines are copied out before the file is removed and the next call starts without
// it. Block 0 leaves the "?" placeholder in place of a number.
std::vector<std::string> profile(int block) {
  const std::string path = temp_path("profile.cif");
  si::Write_Cif_Profile_Block(path, block);
  auto lines = raw_lines(path);
  fs::remove(path);
  return lines;
}

// Writes, reads and removes the report form in the same way. Kind 0 gives the single-crystal
// items, 1 the powder items, and the other kinds tried here give neither. An empty code keeps
// "data_?" as the name of the second data block.
std::vector<std::string> form(int kind, const std::string& code = "") {
  const std::string path = temp_path("form.cif");
  si::Write_Cif_Report_Form(path, kind, code);
  auto lines = raw_lines(path);
  fs::remove(path);
  return lines;
}

// Both writers end with these four records. The comparison is exact, so the trailing blanks count.
// In the last one each escaped quote or backslash is one character, which makes 35 in all.
const std::vector<std::string> charset_lines = {
    "# The following lines are used to test the character set of files sent by     ",
    "# network email or other means. They are not part of the CIF data set.        ",
    "# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789              ",
    "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ "};

// Index of the first line that begins with prefix, or -1 when there is none; the result is signed
// so that callers can test for that. Longer names with the same beginning match too, and indented
// loop names must be asked for with their four blanks.
std::ptrdiff_t index_of(const std::vector<std::string>& lines, const std::string& prefix) {
  const auto it = std::find_if(lines.begin(), lines.end(),
                               [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  return it == lines.end() ? -1 : it - lines.begin();
}

// Column (1-based) of the placeholder of a value item: a data name at the start of the line,
// blanks, then "?". 0 for any other line.
std::size_t placeholder_column(const std::string& line) {
  // Indented loop names and rows of "?" do not start with an underscore, so they count as no value
  // item.
  if (line.empty() || line[0] != '_') return 0;
  const auto end = line.find(' ');
  // A name with nothing after it has its value on the following lines, as the text sections do.
  if (end == std::string::npos) return 0;
  const auto q = line.find_first_not_of(' ', end);
  // The position found is zero-based, hence the + 1. _publ_contact_author_name has 25 characters
  // and 12 blanks after it, so "?" is at position 37 and the result is 38.
  return q != std::string::npos && line[q] == '?' ? q + 1 : 0;
}

}  // namespace

TEST(StructureOutputCif, ProfileBlockLines) {
  // Fourteen records come before the character-set lines, 18 in all, the total the next tests rely
  // on. The blank lines are records of one blank, not empty strings.
  std::vector<std::string> expected = {"data_profile",
                                       " ",
                                       "_pd_block_id      ?",
                                       " ",
                                       "loop_",
                                       "_pd_proc_point_id",
                                       "_pd_proc_2theta_corrected             # one of ",
                                       "_pd_proc_energy_incident              # these ",
                                       "_pd_proc_d_spacing                    # three",
                                       "_pd_proc_intensity_net",
                                       "_pd_calc_intensity_net ",
                                       "_pd_proc_ls_weight      ",
                                       "?     ?     ?     ?     ?     ?     ?",
                                       " "};
  expected.insert(expected.end(), charset_lines.begin(), charset_lines.end());
  EXPECT_EQ(profile(0), expected);
  EXPECT_EQ(charset_lines[3].size(), 35u);

  // The number is right-aligned in three columns after seven blanks. -99 just fills them; 1000
  // needs four and turns into asterisks instead of moving the line out of shape.
  const struct {
    int id;
    const char* line;
  } ids[] = {{7, "_pd_block_id         7"},
             {12, "_pd_block_id        12"},
             {-99, "_pd_block_id       -99"},
             {1000, "_pd_block_id       ***"}};
  for (const auto& c : ids) {
    const auto lines = profile(c.id);
    ASSERT_EQ(lines.size(), 18u) << c.id;
    EXPECT_EQ(lines[2], c.line);
  }
}

// The file is replaced and closed, also when the program holds it open on a unit.
TEST(StructureOutputCif, ProfileBlockReplacesAnOpenFile) {
  const std::string path = temp_path("open.cif");
  si::Write_Cif_Profile_Block(path, 1);
  si::Write_Cif_Profile_Block(path + "   ", 2);  // trailing blanks of the name are ignored
  EXPECT_FALSE(fs::exists(path + "   "));
  // Still 18 lines after two writes: the second replaced the first and did not add to it.
  ASSERT_EQ(raw_lines(path).size(), 18u);
  EXPECT_EQ(raw_lines(path)[2], "_pd_block_id         2");
  // Unit 34 now holds the file open with a line of its own. The next write has to disconnect the
  // unit, and "more" must not turn up among the 18 lines read afterwards.
  ASSERT_EQ(file_units::open(34, path, file_units::Mode::Append), file_units::IO_OK);
  file_units::write_line(34, "more");
  si::Write_Cif_Profile_Block(path, 3);
  EXPECT_FALSE(file_units::is_connected(34));
  const auto lines = raw_lines(path);
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[2], "_pd_block_id         3");
  fs::remove(path);

  // The error flag is shared by the whole module, so it is cleared first; a true value can then
  // come only from the folder that does not exist.
  si::Init_Err_Input();
  si::Write_Cif_Profile_Block(temp_path("missing_folder") + "/p.cif", 1);
  EXPECT_TRUE(si::Input_Error);
}

TEST(StructureOutputCif, ReportFormKinds) {
  // Section 6 changes its heading with the kind and is absent where heading6 is null. Kinds 2 and
  // -3 give the same short form, so a negative kind is no special case.
  const struct {
    int kind;
    std::size_t lines;
    const char* heading6;
  } kinds[] = {{0, 404, "# 6. CRYSTAL DATA"},
               {1, 462, "# 6. POWDER SPECIMEN AND CRYSTAL DATA"},
               {2, 359, nullptr},
               {-3, 359, nullptr}};
  for (const auto& k : kinds) {
    const auto lines = form(k.kind);
    ASSERT_EQ(lines.size(), k.lines) << k.kind;
    const auto h6 = index_of(lines, "# 6.");
    if (k.heading6)
      EXPECT_EQ(h6 >= 0 ? lines[h6] : "", k.heading6);
    else
      EXPECT_EQ(h6, -1);
    EXPECT_GE(index_of(lines, "# 7. EXPERIMENTAL DATA"), 0);
    EXPECT_GE(index_of(lines, "# 8. REFINEMENT DATA"), 0);
    EXPECT_EQ(index_of(lines, "# 2."), -1);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()), charset_lines);
    // Single-crystal and powder items appear only in their own form.
    EXPECT_EQ(index_of(lines, "_diffrn_reflns_number") >= 0, k.kind == 0);
    EXPECT_EQ(index_of(lines, "_reflns_number_total") >= 0, k.kind == 0);
    EXPECT_EQ(index_of(lines, "_pd_spec_size_axial") >= 0, k.kind == 1);
    EXPECT_EQ(index_of(lines, "_pd_proc_wavelength") >= 0, k.kind == 1);
    for (const auto& l : lines) {
      EXPECT_FALSE(l.empty()) << k.kind;  // an empty line is a record of one blank
      // Columns are counted in characters throughout these tests, and a tab would upset that
      // count.
      EXPECT_EQ(l.find('\t'), std::string::npos);
    }
  }
}

TEST(StructureOutputCif, ReportFormDataBlockLine) {
  auto lines = form(0);
  const auto global = index_of(lines, "data_global");
  ASSERT_EQ(global, 5);
  const auto block = index_of(lines, "data_?");
  // A missing block line would give -1 and stop the test here, before the index is used below.
  ASSERT_GT(block, global);
  // The index comes from the first form, so the code must replace "?" on the same line without
  // moving it. The blanks after "abc" are dropped.
  lines = form(0, "abc   ");
  EXPECT_EQ(lines[block], "data_abc");
}

// Placeholders in column 38, those of the chemical and powder items in column 35.
TEST(StructureOutputCif, ReportFormPlaceholderColumns) {
  for (int kind : {0, 1, 2}) {
    int items = 0;
    for (const auto& l : form(kind)) {
      const auto col = placeholder_column(l);
      if (col == 0) continue;
      ++items;
      // _pd_meas_scan_method is the exception among the powder items: its placeholder stands in
      // column 38 like those of the general items.
      const bool narrow = (l.rfind("_chemical_", 0) == 0 || l.rfind("_pd_", 0) == 0) &&
                          l.rfind("_pd_meas_scan_method", 0) != 0;
      EXPECT_EQ(col, narrow ? 35u : 38u) << l;
    }
    EXPECT_GT(items, 100) << kind;  // the check is not vacuous
  }
}

TEST(StructureOutputCif, ReportFormFixedLines) {
  const auto lines = form(0);
  // This separator is 78 characters long with its "#". One line of the form has an extra "=", and
  // the count below holds it to a single occurrence.
  const std::string sep = "#" + std::string(77, '=');
  EXPECT_EQ(lines[0], std::string(78, '#'));
  EXPECT_EQ(lines[1], "###    CIF submission form for molecular structure report (Acta Cryst. C)  ###");
  EXPECT_EQ(lines[4], sep);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "#" + std::string(78, '=')), 1);
  // Returns the line k places below the first one that begins with name, so the name must be in
  // the form. With k = 1 on a loop name it also shows that the name is the last of its loop, since
  // the values follow directly.
  const auto after = [&](const std::string& name, int k) { return lines[index_of(lines, name) + k]; };
  EXPECT_EQ(after("_publ_section_synopsis", 1), ";  ?");
  EXPECT_EQ(after("_publ_section_abstract", 2), ";" + std::string(10, ' '));
  // In CIF a semicolon in the first column opens and closes a text field, so two in a row are an
  // empty one.
  EXPECT_EQ(after("_publ_section_title_footnote", 1), ";");
  EXPECT_EQ(after("_publ_section_title_footnote", 2), ";");
  EXPECT_EQ(after("_publ_section_comment", 1), "; ?");
  // find counts from zero: 41 means column 42.
  EXPECT_EQ(after("_publ_contact_author_address", 0).find('#'), 41u);
  EXPECT_EQ(after("_publ_section_exptl_prep", 0).find('#'), 30u);
  EXPECT_EQ(after("_publ_section_exptl_prep", 1).find('#'), 30u);
  EXPECT_EQ(after("_publ_contact_author_name", 0),
            std::string("_publ_contact_author_name") + std::string(12, ' ') +
                "?   # Name of author for correspondence");
  EXPECT_EQ(after("    _publ_author_address", 1),
            "?" + std::string(35, ' ') + "#<--'Last name, first name' ");
  EXPECT_EQ(after("    _atom_type_scat_length_neutron", 0).find('#'), 41u);
  EXPECT_EQ(after("    _atom_type_scat_length_neutron", 1), "    ?    ?    ?    ?    ?      ?    ");
  EXPECT_EQ(after("    _atom_type_symbol", 0).size(), 36u);
  EXPECT_EQ(after("    _geom_bond_atom_site_label_1", 0).size(), 34u);
  EXPECT_EQ(after("_geom_angle_atom_site_label_1", 0).size(), 30u);
  EXPECT_EQ(after("    _atom_site_aniso_label", 0).size(), 27u);
  EXPECT_EQ(after("    _atom_site_aniso_type_symbol", 0), "    _atom_site_aniso_type_symbol");
  EXPECT_EQ(after("    _diffrn_standard_refln_index_l", 1), "?   ?   ?");
  EXPECT_EQ(after("    _atom_site_type_symbol", 1),
            "    ?   ?   ?   ?   ?   ?   ?   ?   ?   ?   ?   ?   ?");

  // "# Not in version 2.0.1": "#" in column 42, 41 for two reflns items, 38 in the loop.
  for (const char* name :
       {"_diffrn_detector_area_resol_mean", "_diffrn_reflns_theta_full",
        "_diffrn_measured_fraction_theta_max", "_diffrn_measured_fraction_theta_full",
        "_refine_ls_R_factor_gt", "_refine_ls_wR_factor_ref", "_refine_ls_goodness_of_fit_ref",
        "_refine_ls_shift/su_max", "_refine_ls_shift/su_mean"})
    EXPECT_EQ(after(name, 0).find("# Not in version 2.0.1"), 41u) << name;
  for (const char* name : {"_reflns_number_gt", "_reflns_threshold_expression"})
    EXPECT_EQ(after(name, 0).find("# Not in version 2.0.1"), 40u) << name;
  EXPECT_EQ(after("    _atom_site_adp_type", 0).find("# Not in version 2.0.1"), 37u);
}

TEST(StructureOutputCif, PowderFormOrder) {
  const auto lines = form(1);
  const auto scan = index_of(lines, "_pd_meas_scan_method");
  ASSERT_GE(scan, 0);
  // Zero-based 37 is column 38, the exception made in the placeholder test.
  EXPECT_EQ(lines[scan].find('?'), 37u);
  EXPECT_EQ(lines[scan + 3], "_pd_meas_special_details");
  EXPECT_EQ(lines[scan + 4], ";  ?");
  EXPECT_LT(scan, index_of(lines, "_pd_meas_number_of_points"));
  const auto refine = index_of(lines, "_refine_special_details");
  const auto fit = index_of(lines, "_pd_proc_ls_special_details");
  EXPECT_LT(refine, fit);
  EXPECT_LT(fit, index_of(lines, "_pd_proc_ls_prof_R_factor"));
  EXPECT_LT(index_of(lines, "_pd_proc_info_data_reduction"),
            index_of(lines, "_refine_ls_structure_factor_coef"));
  // Continued comments keep their "#" under the first one.
  const auto thick = index_of(lines, "_pd_spec_size_thick");
  const auto col = lines[thick].find('#');
  EXPECT_EQ(lines[thick + 1].find('#'), col);
  EXPECT_EQ(lines[thick + 2].find('#'), col);
  // The first character that is not blank is the "#" itself, so the continuation line holds
  // nothing but its comment.
  EXPECT_EQ(lines[thick + 1].find_first_not_of(' '), col);
}
