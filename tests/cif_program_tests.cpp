// Whole-program tests of the crystallographic information files (Rpa = -1): the structure report
// read back by the library's CIF reader, both files checked against an independent CIF syntax
// reader and an independent formatter of standard uncertainties, and the powder-profile rows
// against the data file and the agreement factors they must reproduce.
#include <cctype>
#include <map>
#include <set>

#include "formats/ksx_structure_input.h"
#include "program_test_support.h"

namespace program_tests {
namespace {

namespace si = KSX_Structure_Input;

// ---- An independent reader of CIF 1.1 syntax ----

struct Cif_Block {
  std::string name;
  std::map<std::string, std::vector<std::string>> items;  // tag (lower case) -> values
  std::vector<std::vector<std::string>> loops;            // tags of each loop
};

struct Cif_Token {
  std::string text;
  bool quoted = false;
  int line = 0;
};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool starts(const std::string& s, const std::string& head) { return lower(s.substr(0, head.size())) == head; }

// Tokens of a CIF text: text fields (lines beginning with ";"), quoted strings (closed by the
// quote followed by white space), bare words; comments dropped. Syntax faults go to errors.
std::vector<Cif_Token> cif_tokens(const std::string& text, std::vector<std::string>& errors) {
  std::vector<Cif_Token> tokens;
  const std::vector<std::string> lines = lines_of(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    const int n = static_cast<int>(i) + 1;
    if (!l.empty() && l[0] == ';') {
      std::string field = l.substr(1);
      std::size_t j = i + 1;
      while (j < lines.size() && (lines[j].empty() || lines[j][0] != ';')) field += "\n" + lines[j++];
      if (j == lines.size()) errors.push_back("line " + std::to_string(n) + ": text field not closed");
      tokens.push_back({field, true, n});
      i = j;
      continue;
    }
    std::size_t k = 0;
    while (k < l.size()) {
      if (l[k] == ' ' || l[k] == '\t') {
        ++k;
      } else if (l[k] == '#') {
        break;
      } else if (l[k] == '\'' || l[k] == '"') {
        const char q = l[k];
        std::size_t e = k + 1;
        while (e < l.size() && !(l[e] == q && (e + 1 == l.size() || l[e + 1] == ' ' || l[e + 1] == '\t'))) ++e;
        if (e >= l.size()) {
          errors.push_back("line " + std::to_string(n) + ": quoted string not closed");
          break;
        }
        tokens.push_back({l.substr(k + 1, e - k - 1), true, n});
        k = e + 1;
      } else {
        std::size_t e = k;
        while (e < l.size() && l[e] != ' ' && l[e] != '\t') ++e;
        tokens.push_back({l.substr(k, e - k), false, n});
        k = e;
      }
    }
  }
  return tokens;
}

bool reserved(const Cif_Token& t) {
  return !t.quoted && (starts(t.text, "data_") || starts(t.text, "loop_") || starts(t.text, "save_") ||
                       lower(t.text) == "global_" || lower(t.text) == "stop_");
}
bool is_tag(const Cif_Token& t) { return !t.quoted && !t.text.empty() && t.text[0] == '_'; }
bool bad_value(const Cif_Token& t) {
  return !t.quoted && !t.text.empty() && std::string("_#$[]").find(t.text[0]) != std::string::npos;
}

// The data blocks of a CIF; every fault of syntax (a tag without value, a loop whose values do
// not fill its rows, a repeated tag or block name, a value that cannot stand bare) in errors.
std::vector<Cif_Block> parse_cif(const std::string& text, std::vector<std::string>& errors) {
  std::vector<Cif_Block> blocks;
  const std::vector<Cif_Token> t = cif_tokens(text, errors);
  std::set<std::string> names;
  auto where = [&](std::size_t i) { return "line " + std::to_string(i < t.size() ? t[i].line : 0) + ": "; };
  auto add_item = [&](const std::string& tag, std::vector<std::string> values, std::size_t i) {
    if (blocks.empty()) return errors.push_back(where(i) + "item outside a data block");
    if (!blocks.back().items.emplace(lower(tag), std::move(values)).second)
      errors.push_back(where(i) + "repeated tag " + tag);
  };
  std::size_t i = 0;
  while (i < t.size()) {
    if (!t[i].quoted && starts(t[i].text, "data_")) {
      const std::string name = t[i].text.substr(5);
      if (name.empty() || !names.insert(lower(name)).second) errors.push_back(where(i) + "bad block name " + t[i].text);
      blocks.push_back({name, {}, {}});
      ++i;
    } else if (!t[i].quoted && lower(t[i].text) == "loop_") {
      const std::size_t at = i++;
      std::vector<std::string> tags;
      while (i < t.size() && is_tag(t[i])) tags.push_back(t[i++].text);
      std::vector<std::string> values;
      while (i < t.size() && !is_tag(t[i]) && !reserved(t[i])) {
        if (bad_value(t[i])) errors.push_back(where(i) + "bad value " + t[i].text);
        values.push_back(t[i++].text);
      }
      if (tags.empty() || values.empty() || values.size() % tags.size() != 0) {
        errors.push_back(where(at) + "loop of " + std::to_string(tags.size()) + " tags with " +
                         std::to_string(values.size()) + " values");
        continue;
      }
      for (std::size_t c = 0; c < tags.size(); ++c) {
        std::vector<std::string> column;
        for (std::size_t r = c; r < values.size(); r += tags.size()) column.push_back(values[r]);
        add_item(tags[c], column, at);
      }
      if (!blocks.empty()) blocks.back().loops.push_back(tags);
    } else if (is_tag(t[i])) {
      if (i + 1 >= t.size() || is_tag(t[i + 1]) || reserved(t[i + 1]) || bad_value(t[i + 1])) {
        errors.push_back(where(i) + "tag without value " + t[i].text);
        ++i;
        continue;
      }
      add_item(t[i].text, {t[i + 1].text}, i);
      i += 2;
    } else {
      errors.push_back(where(i) + "value without tag " + t[i].text);
      ++i;
    }
  }
  return blocks;
}

const std::vector<std::string>& item(const Cif_Block& b, const std::string& tag) {
  static const std::vector<std::string> none;
  const auto it = b.items.find(lower(tag));
  EXPECT_NE(it, b.items.end()) << b.name << " has no " << tag;
  return it == b.items.end() ? none : it->second;
}
std::string single(const Cif_Block& b, const std::string& tag) {
  const auto& v = item(b, tag);
  return v.empty() ? std::string() : v.front();
}
double number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// ---- An independent formatter of standard uncertainties ----
// The value rounded to the decimals at which the uncertainty reaches 2 units of the last digit,
// the uncertainty in those units in parentheses; a value without uncertainty with five decimals.
std::string su_text(double value, double su) {
  char buffer[64];
  if (std::fabs(su) < 1e-7) {
    std::snprintf(buffer, sizeof buffer, "%.5f", value);
    return buffer;
  }
  int n = 0;
  while (std::fabs(su) * std::pow(10.0, n) < 2.0) ++n;
  std::snprintf(buffer, sizeof buffer, "%.*f(%lld)", n, value,
                static_cast<long long>(std::llround(std::fabs(su) * std::pow(10.0, n))));
  return buffer;
}

// A value written with its uncertainty: both numbers.
void value_su(const std::string& text, double& v, double& s) {
  const std::size_t open = text.find('(');
  v = number(text.substr(0, open));
  s = 0.0;
  if (open == std::string::npos) return;
  const std::string value = text.substr(0, open);
  const std::size_t dot = value.find('.');
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(value.size() - dot - 1);
  s = number(text.substr(open + 1)) * std::pow(10.0, -decimals);
}

constexpr double Eight_Pi2 = 78.95683520871486;

std::string fixed_trim(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

std::string fixed_int(int x) {
  char b[16];
  std::snprintf(b, sizeof b, "%4d", x);
  return b;
}

// Runs an example's control file with Rpa = -1 (the 12th output flag) and its edits.
Run_Result run_with_cif(const fs::path& dir, const std::string& pcr, const std::vector<std::string>& args,
                        const std::function<std::string(std::string)>& edit = {}) {
  std::string text = read_file(dir / pcr);
  // Rpa is the 12th output flag of a single-pattern file, the 4th of a multi-pattern one.
  const std::string single_flags = "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n";
  const std::string multi_flags = "!Mat Pcr NLI Rpa Sym Sho\n";
  const bool single_layout = text.find(single_flags) != std::string::npos;
  const std::string flags = single_layout ? single_flags : multi_flags;
  const std::size_t at = text.find(flags);
  EXPECT_NE(at, std::string::npos);
  const std::size_t line = at + flags.size();
  std::istringstream values(text.substr(line, text.find('\n', line) - line));
  std::vector<int> v;
  for (int x; values >> x;) v.push_back(x);
  EXPECT_EQ(v.size(), single_layout ? 17u : 6u);
  v[single_layout ? 11 : 3] = -1;
  std::string row;
  for (int x : v) row += fixed_int(x);
  text.replace(line, text.find('\n', line) - line, row);
  if (edit) text = edit(text);
  write_text(dir / pcr, text);
  return run_program(dir, args);
}


// The control file with the "More" line of the phase named name added: Jdi and Jtyp given.
std::string with_more_line(std::string text, const std::string& name, int jdi, int jtyp) {
  const std::size_t at = text.find("\n" + name + "\n");
  EXPECT_NE(at, std::string::npos) << name;
  if (at == std::string::npos) return text;
  const std::size_t flags = text.find('\n', text.find("!Nat", at) + 1);  // end of the names
  const std::size_t end = text.find('\n', flags + 1);                     // end of the values
  text[end - 1] = '1';                                                     // More = 1
  char more[256];
  std::snprintf(more, sizeof more,
                "\n!\n!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n"
                "   0 %3d   0   0   0   0  1.0000  0.0000  0.0000  0.0000 %4d      0      0      0",
                jdi, jtyp);
  return text.insert(end, more);
}

// The records of an atom keyword file that begin with the label and "_": the positions.
std::map<std::string, std::vector<std::array<double, 3>>> numbered_positions(const std::string& text) {
  std::map<std::string, std::vector<std::array<double, 3>>> out;
  for (const std::string& l : lines_of(text)) {
    const std::size_t bar = l.find('_');
    if (bar == std::string::npos || bar > 7 || l.size() < 33) continue;
    std::array<double, 3> x{};
    for (int c = 0; c < 3; ++c) x[static_cast<std::size_t>(c)] = number(l.substr(9 + 8 * static_cast<std::size_t>(c), 8));
    out[l.substr(0, bar)].push_back(x);
  }
  return out;
}
}  // namespace

// The X-ray refinement of PbSO4: the report reads back through the library's CIF reader to the
// refined cell, group and atoms with their uncertainties; the profile CIF holds the measured
// counts, the fit whose agreement factors it states, and each reflection once.
TEST(CifFiles, XrayReportAndProfileReadBackToTheRefinement) {
  const fs::path dir = scratch("cif_xray");
  if (!prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA")) GTEST_SKIP() << "PBSO4.XRA is missing";
  const Run_Result run = run_with_cif(dir, "pbso4.pcr", {"pbso4", "PBSO4.XRA"});
  ASSERT_EQ(run.status, 0) << run.output;
  const auto refined = final_values(read_file(dir / "pbso4.out"));
  ASSERT_TRUE(refined.count("X_Pb_ph1") && refined.count("Cell_A_ph1_pat1"));

  // Syntax of both files.
  std::vector<std::string> errors;
  const std::vector<Cif_Block> report = parse_cif(read_file(dir / "pbso4.cif"), errors);
  const std::vector<Cif_Block> profile = parse_cif(read_file(dir / "PBSO4_prof.cif"), errors);
  EXPECT_EQ(errors, std::vector<std::string>{});
  ASSERT_EQ(report.size(), 2u);
  ASSERT_EQ(profile.size(), 1u);
  EXPECT_EQ(report[0].name, "global");
  EXPECT_EQ(report[1].name, "PbSO4");
  const Cif_Block& phase = report[1];

  // Every uncertainty is rounded as the independent formatter rounds it.
  const std::map<std::string, std::string> cell_items = {
      {"_cell_length_a", "Cell_A_ph1_pat1"}, {"_cell_length_b", "Cell_B_ph1_pat1"}, {"_cell_length_c", "Cell_C_ph1_pat1"}};
  for (const auto& [tag, name] : cell_items)
    EXPECT_EQ(single(phase, tag), su_text(refined.at(name).value, refined.at(name).sigma)) << tag;
  EXPECT_EQ(single(phase, "_cell_angle_beta"), "90.00000");
  const auto& labels = item(phase, "_atom_site_label");
  const std::vector<std::string> expected_labels = {"Pb", "S", "O1", "O2", "O3"};
  ASSERT_EQ(labels, expected_labels);
  const char* axes[] = {"X", "Y", "Z"};
  const char* columns[] = {"_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z"};
  for (std::size_t a = 0; a < labels.size(); ++a) {
    for (int c = 0; c < 3; ++c) {
      const std::string text = item(phase, columns[c])[a];
      const auto it = refined.find(std::string(axes[c]) + "_" + labels[a] + "_ph1");
      if (it != refined.end())
        EXPECT_EQ(text, su_text(it->second.value, it->second.sigma)) << labels[a] << " " << axes[c];
      else
        EXPECT_EQ(text, "0.25000") << labels[a] << " " << axes[c];  // on the mirror plane
    }
    const Final_Value& b = refined.at("Biso_" + labels[a] + "_ph1");
    EXPECT_EQ(item(phase, "_atom_site_U_iso_or_equiv")[a], su_text(b.value / Eight_Pi2, b.sigma / Eight_Pi2));
    EXPECT_EQ(item(phase, "_atom_site_occupancy")[a], "1.00000");
    EXPECT_EQ(item(phase, "_atom_site_adp_type")[a], "Uiso");
  }
  EXPECT_EQ(phase.items.count("_atom_site_aniso_label"), 0u);  // no anisotropic atom
  EXPECT_EQ(item(phase, "_symmetry_equiv_pos_as_xyz").size(), 8u);
  EXPECT_EQ(item(phase, "_atom_type_symbol").size(), 3u);  // Pb, S and O once each
  EXPECT_EQ(item(phase, "_atom_type_scat_cromer_mann_a1").size(), 3u);
  EXPECT_EQ(single(phase, "_diffrn_radiation_type"), "X-ray");
  EXPECT_EQ(phase.items.count("_diffrn_radiation_wavelength"), 0u);  // a laboratory source

  // The library's CIF reader: cell, group and atoms of the refinement.
  KSX_Crystal_Metrics::Cell_Type cell;
  KSX_Crystallographic_Symmetry::SpaceGroup_Type group;
  si::Xtal_Atom_List_Type atoms;
  si::Input_Error = false;
  si::Read_Xtal_Structure_File((dir / "pbso4.cif").string(), cell, group, atoms, std::string("CIF"));
  ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
  EXPECT_EQ(group.Number, 62);
  EXPECT_EQ(group.Multiplicity, 8);
  EXPECT_NEAR(cell.cell_len[0], refined.at("Cell_A_ph1_pat1").value, 1e-4);
  EXPECT_NEAR(cell.cell_len_std[0], refined.at("Cell_A_ph1_pat1").sigma, 1e-5);
  EXPECT_NEAR(cell.cell_len[2], refined.at("Cell_C_ph1_pat1").value, 1e-4);
  ASSERT_EQ(atoms.N_Atoms, 5);
  for (int a = 0; a < atoms.N_Atoms; ++a) {
    const auto& atom = atoms.Atom[static_cast<std::size_t>(a)];
    const std::string label = expected_labels[static_cast<std::size_t>(a)];
    EXPECT_EQ(atom.Label, label);
    if (const auto x = refined.find("X_" + label + "_ph1"); x != refined.end()) {
      EXPECT_NEAR(atom.X[0], x->second.value, 0.6 * atom.X_Sigma[0] / 2.0 + 1e-12) << label;
      EXPECT_NEAR(atom.X_Sigma[0], x->second.sigma, 0.05 * x->second.sigma + atom.X_Sigma[0] / 4.0) << label;
    }
    const Final_Value& b = refined.at("Biso_" + label + "_ph1");
    EXPECT_NEAR(atom.Biso, b.value, 0.05 * b.value) << label;
    // The reader gives the occupancy per site of the cell: m/M of the control file.
    EXPECT_NEAR(atom.Occ, label == "O3" ? 1.0 : 0.5, 1e-6) << label;
  }

  // The profile: one row per point, the counts of the data file, the corrected 2theta.
  const Cif_Block& prof = profile[0];
  EXPECT_EQ(prof.name, "PBSO4");
  EXPECT_EQ(single(prof, "_diffrn_radiation_probe"), "x-rays");
  const auto& ids = item(prof, "_pd_proc_point_id");
  const auto& two_theta = item(prof, "_pd_proc_2theta_corrected");
  const auto& total = item(prof, "_pd_proc_intensity_total");
  const auto& calc = item(prof, "_pd_calc_intensity_total");
  const auto& bkg = item(prof, "_pd_proc_intensity_bkg_calc");
  std::vector<double> counts;
  {
    std::istringstream data(read_file(dir / "PBSO4.XRA"));
    std::string skip;
    std::getline(data, skip);
    std::getline(data, skip);
    for (double c; data >> c;) counts.push_back(c);
  }
  ASSERT_GE(counts.size(), 6001u);
  counts.resize(6001);  // the last record of ten is filled up
  ASSERT_EQ(ids.size(), counts.size());
  EXPECT_EQ(number(single(prof, "_pd_proc_number_of_points")), 6001.0);
  const double zero = refined.at("Zero_pat1").value;
  double sum_y = 0, sum_diff = 0, sum_w_diff2 = 0, sum_w_y2 = 0, sum_net = 0;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    ASSERT_EQ(ids[i], std::to_string(i + 1));
    EXPECT_NEAR(number(two_theta[i]), 10.0 + 0.025 * static_cast<double>(i) - zero, 6e-5) << i;
    EXPECT_EQ(total[i], su_text(counts[i], std::sqrt(counts[i]))) << i;
    const double y = counts[i], yc = number(calc[i]), w = 1.0 / counts[i];
    sum_y += y;
    sum_diff += std::fabs(y - yc);
    sum_net += y - number(bkg[i]);
    sum_w_diff2 += w * (y - yc) * (y - yc);
    sum_w_y2 += w * y * y;
  }
  // The agreement factors that the rows give are the ones both files state.
  const double rp = 100.0 * sum_diff / sum_y, rwp = 100.0 * std::sqrt(sum_w_diff2 / sum_w_y2);
  EXPECT_NEAR(number(single(prof, "_pd_proc_ls_prof_R_factor")), rp, 2e-3);
  EXPECT_NEAR(number(single(prof, "_pd_proc_ls_prof_wR_factor")), rwp, 2e-3);
  EXPECT_NEAR(number(single(prof, "_pd_proc_ls_prof_cR_factor")), 100.0 * sum_diff / sum_net, 2e-3);
  EXPECT_EQ(single(phase, "_pd_proc_ls_prof_R_factor"), single(prof, "_pd_proc_ls_prof_R_factor"));

  // Reflections: each of the list (the second-wavelength entries too), observed, inside the
  // range; a reflection and its second-wavelength entry make at most two rows.
  const auto& h = item(prof, "_refln_index_h");
  const auto& k = item(prof, "_refln_index_k");
  const auto& l = item(prof, "_refln_index_l");
  const auto& d = item(prof, "_refln_d_spacing");
  ASSERT_GT(h.size(), 300u);
  std::map<std::string, int> seen;
  for (std::size_t r = 0; r < h.size(); ++r) {
    EXPECT_LE(++seen[h[r] + " " + k[r] + " " + l[r]], 2) << h[r] << k[r] << l[r];
    EXPECT_EQ(item(prof, "_refln_observed_status")[r], "o");
    const double tth = 2.0 * std::asin(1.54056 / (2.0 * number(d[r]))) * 180.0 / M_PI;
    EXPECT_LE(tth, 160.0 - zero + 0.01);
  }
  fs::remove_all(dir);
}

// The neutron refinement with anisotropic lead: the anisotropic loop holds lead alone, read back
// to the refined betas; neutron scattering lengths, the wavelength and the neutron probe.
TEST(CifFiles, AnisotropicAtomReadsBackToItsBetas) {
  const fs::path dir = scratch("cif_aniso");
  if (!prepare_example(dir, "pbso4_neutron", "pbso4n.pcr", "PBSO4.CWN")) GTEST_SKIP() << "PBSO4.CWN is missing";
  const Run_Result run = run_with_cif(dir, "pbso4n.pcr", {"pbso4n", "PBSO4.CWN"}, [](std::string t) {
    t = replace_start(t, "   48    !Number", "   50    !Number");
    return replace_start(t, "Pb     PB      0.18820  0.25000  0.16700  0.78957  0.50000   0   0   0    0\n"
                            "                301.00     0.00   311.00   411.00     0.00\n",
                         "Pb     PB      0.18820  0.25000  0.16700  0.78957  0.50000   0   0   2    0\n"
                         "                301.00     0.00   311.00     0.00     0.00\n"
                         "  0.00487  0.01200  0.00723  0.00000  0.00000  0.00000\n"
                         "   411.00   491.00   501.00     0.00     0.00     0.00\n");
  });
  ASSERT_EQ(run.status, 0) << run.output;
  const auto refined = final_values(read_file(dir / "pbso4n.out"));
  ASSERT_TRUE(refined.count("bet11_Pb_ph1")) << "lead is not anisotropic";

  std::vector<std::string> errors;
  const std::vector<Cif_Block> report = parse_cif(read_file(dir / "pbso4n.cif"), errors);
  const std::vector<Cif_Block> profile = parse_cif(read_file(dir / "PBSO4_prof.cif"), errors);
  EXPECT_EQ(errors, std::vector<std::string>{});
  ASSERT_EQ(report.size(), 2u);
  ASSERT_EQ(profile.size(), 1u);
  const Cif_Block& phase = report[1];
  EXPECT_EQ(item(phase, "_atom_site_aniso_label"), std::vector<std::string>{"Pb"});
  const std::vector<std::string> types = {"Uani", "Uiso", "Uiso", "Uiso", "Uiso"};
  EXPECT_EQ(item(phase, "_atom_site_adp_type"), types);
  EXPECT_EQ(item(phase, "_atom_type_scat_length_neutron").size(), 3u);
  EXPECT_EQ(single(phase, "_diffrn_radiation_wavelength"), "1.90900");
  EXPECT_EQ(single(profile[0], "_diffrn_radiation_probe"), "neutrons");

  // U11 of the file with its uncertainty, from beta11 and a* (the cell read back).
  KSX_Crystal_Metrics::Cell_Type cell;
  KSX_Crystallographic_Symmetry::SpaceGroup_Type group;
  si::Xtal_Atom_List_Type atoms;
  si::Input_Error = false;
  si::Read_Xtal_Structure_File((dir / "pbso4n.cif").string(), cell, group, atoms, std::string("CIF"));
  ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
  ASSERT_EQ(atoms.N_Atoms, 5);
  const auto& pb = atoms.Atom[0];
  ASSERT_EQ(pb.Thermal_Type, "aniso");
  const char* names[] = {"bet11_Pb_ph1", "bet22_Pb_ph1", "bet33_Pb_ph1"};
  for (int i = 0; i < 3; ++i) {
    const Final_Value& beta = refined.at(names[i]);
    const double to_u = 1.0 / (2.0 * M_PI * M_PI * cell.rcell_len[i] * cell.rcell_len[i]);
    EXPECT_EQ(item(phase, "_atom_site_aniso_U_" + std::string(1, '1' + i) + std::string(1, '1' + i))[0],
              su_text(beta.value * to_u, beta.sigma * to_u))
        << names[i];
    // The reader turns U back into betas.
    EXPECT_NEAR(pb.U[i], beta.value, 0.5e-4 / to_u + 1e-9) << names[i];
  }
  EXPECT_EQ(atoms.Atom[1].Thermal_Type, "isotr");
  // Ueq of an orthorhombic cell: the mean of the three diagonal U.
  double ueq = 0.0, s = 0.0;
  value_su(item(phase, "_atom_site_U_iso_or_equiv")[0], ueq, s);
  double mean = 0.0;
  for (int i = 0; i < 3; ++i)
    mean += refined.at(names[i]).value / (2.0 * M_PI * M_PI * cell.rcell_len[i] * cell.rcell_len[i]) / 3.0;
  EXPECT_NEAR(ueq, mean, 0.6 * std::pow(10.0, -4));
  fs::remove_all(dir);
}

// The atom file of PbSO4 in its own cell lists every atom once per distinct position of the cell:
// the orbit under the eight operators of P n m a of the refined position.
TEST(AtomKeywordFile, PositionsAreTheOrbitsOfTheRefinedAtoms) {
  const fs::path dir = scratch("atm_pbso4");
  if (!prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA")) GTEST_SKIP() << "PBSO4.XRA is missing";
  write_text(dir / "pbso4.pcr", with_more_line(read_file(dir / "pbso4.pcr"), "PbSO4", 1, 0));
  const Run_Result run = run_program(dir, {"pbso4", "PBSO4.XRA"});
  ASSERT_EQ(run.status, 0) << run.output;
  const auto refined = final_values(read_file(dir / "pbso4.out"));
  const std::string atm = read_file(dir / "pbso41.atm");
  const std::vector<std::string> lines = lines_of(atm);
  ASSERT_GE(lines.size(), 3u) << atm;
  EXPECT_EQ(lines[0], "TITLE  Atom coordinates of phase no:  1");
  const std::vector<double> cell = numbers_of(lines[1].substr(5));
  ASSERT_EQ(cell.size(), 6u);
  EXPECT_NEAR(cell[0], refined.at("Cell_A_ph1_pat1").value, 1e-6);
  EXPECT_EQ(fixed_trim(lines[2]), "SPGR P n m a");

  // P n m a: x,y,z; -x+1/2,-y,z+1/2; -x,y+1/2,-z; x+1/2,-y+1/2,-z+1/2 and their inverses.
  const int rot[4][3] = {{1, 1, 1}, {-1, -1, 1}, {-1, 1, -1}, {1, -1, -1}};
  const double tr[4][3] = {{0, 0, 0}, {0.5, 0, 0.5}, {0, 0.5, 0}, {0.5, 0.5, 0.5}};
  const auto positions = numbered_positions(atm);
  for (const std::string label : {"Pb", "S", "O1", "O2", "O3"}) {
    std::array<double, 3> x{};
    for (int c = 0; c < 3; ++c) {
      const auto it = refined.find(std::string("XYZ").substr(static_cast<std::size_t>(c), 1) + "_" + label + "_ph1");
      x[static_cast<std::size_t>(c)] = it != refined.end() ? it->second.value : 0.25;
    }
    std::vector<std::array<double, 3>> orbit;
    for (int inv = 1; inv >= -1; inv -= 2)
      for (int o = 0; o < 4; ++o) {
        std::array<double, 3> y{};
        for (int c = 0; c < 3; ++c) {
          const double v = inv * (rot[o][c] * x[static_cast<std::size_t>(c)] + tr[o][c]);
          y[static_cast<std::size_t>(c)] = v - std::floor(v);
          if (y[static_cast<std::size_t>(c)] > 0.99999) y[static_cast<std::size_t>(c)] = 0.0;
        }
        bool known = false;
        for (const auto& q : orbit)
          known = known || (std::fabs(q[0] - y[0]) < 2e-4 && std::fabs(q[1] - y[1]) < 2e-4 && std::fabs(q[2] - y[2]) < 2e-4);
        if (!known) orbit.push_back(y);
      }
    const auto it = positions.find(label);
    ASSERT_NE(it, positions.end()) << label << "\n" << atm;
    ASSERT_EQ(it->second.size(), orbit.size()) << label;
    EXPECT_EQ(orbit.size(), label == "O3" ? 8u : 4u);
    for (const auto& q : orbit) {
      bool found = false;
      for (const auto& p : it->second)
        found = found || (std::fabs(q[0] - p[0]) < 2e-5 && std::fabs(q[1] - p[1]) < 2e-5 && std::fabs(q[2] - p[2]) < 2e-5);
      EXPECT_TRUE(found) << label << " " << q[0] << " " << q[1] << " " << q[2];
    }
  }
  fs::remove_all(dir);
}

// MnO refined with its magnetic phase: the nuclear phase lists Mn and O once (the centring
// copies of the F lattice are the same atoms), the magnetic phase the propagation vector and
// the refined moment of Mn, Rx = -Ry.
TEST(AtomKeywordFile, MagneticPhaseCarriesTheRefinedMoment) {
  const fs::path dir = scratch("atm_mno");
  for (const char* f : {"mnosim.pcr", "mnofit.pcr"})
    fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "mno_magnetic" / f, dir / f);
  ASSERT_EQ(run_program(dir, {"mnosim"}).status, 0);
  use_kept_draw(dir, "mnosim");
  const Run_Result run = run_with_cif(dir, "mnofit.pcr", {"mnofit", "mnosim.sim"}, [](std::string pcr) {
    return with_more_line(with_more_line(pcr, "MnO nuclear", 1, 1), "MnO magnetic", -1, 1);
  });
  ASSERT_EQ(run.status, 0) << run.output;
  const auto refined = final_values(read_file(dir / "mnofit.out"));
  ASSERT_TRUE(refined.count("Rx_Mn_ph2"));
  const double rx = refined.at("Rx_Mn_ph2").value;

  const auto nuclear = numbered_positions(read_file(dir / "mnofit1.atm"));
  ASSERT_EQ(nuclear.size(), 2u);
  EXPECT_EQ(nuclear.at("Mn"), (std::vector<std::array<double, 3>>{{0, 0, 0}}));
  EXPECT_EQ(nuclear.at("O"), (std::vector<std::array<double, 3>>{{0.5, 0.5, 0.5}}));

  const std::vector<std::string> magnetic = lines_of(read_file(dir / "mnofit2.atm"));
  ASSERT_EQ(magnetic.size(), 8u);
  EXPECT_EQ(fixed_trim(magnetic[3]), "JBTV   1");
  EXPECT_EQ(fixed_trim(magnetic[4]), "VECK   1");
  EXPECT_EQ(numbers_of(magnetic[5].substr(5)), (std::vector<double>{0.5, 0.5, 0.5}));
  EXPECT_NE(magnetic[5].find("  MAG"), std::string::npos);
  const std::vector<std::string> atom_words = [&] {
    std::vector<std::string> w;
    std::istringstream in(magnetic[6]);
    for (std::string x; in >> x;) w.push_back(x);
    return w;
  }();
  ASSERT_EQ(atom_words.size(), 8u);
  EXPECT_EQ(atom_words[0], "ATOM");
  EXPECT_EQ(atom_words[1], "Mn");
  EXPECT_NEAR(number(atom_words[5]), refined.at("Biso_Mn_ph1").value, 1e-5);  // shared with phase 1
  EXPECT_EQ(atom_words[7], "MMN2");
  const std::vector<double> mk = numbers_of(magnetic[7].substr(5));
  ASSERT_EQ(mk.size(), 8u);
  EXPECT_EQ(mk[0], 1.0);
  EXPECT_NEAR(mk[1], rx, 6e-4);
  EXPECT_NEAR(mk[2], -rx, 6e-4);
  for (int k = 3; k <= 7; ++k) EXPECT_EQ(mk[static_cast<std::size_t>(k)], 0.0);

  // The report of both phases: block names without the blanks of the phase names, the magnetic
  // phase under the control file's symbol, read back by the library's reader.
  std::vector<std::string> errors;
  const std::vector<Cif_Block> report = parse_cif(read_file(dir / "mnofit.cif"), errors);
  EXPECT_EQ(errors, std::vector<std::string>{});
  ASSERT_EQ(report.size(), 3u);
  EXPECT_EQ(report[1].name, "MnO_nuclear");
  EXPECT_EQ(report[2].name, "MnO_magnetic");
  EXPECT_EQ(single(report[2], "_symmetry_space_group_name_H-M"), "F -1");
  // The magnetic atom (N_t 1) has no displacement type of its own in the report: "." and no value.
  EXPECT_EQ(item(report[2], "_atom_site_adp_type"), std::vector<std::string>{"."});
  KSX_Crystal_Metrics::Cell_Type cell;
  KSX_Crystallographic_Symmetry::SpaceGroup_Type group;
  si::Xtal_Atom_List_Type atoms;
  si::Input_Error = false;
  si::Read_Xtal_Structure_File((dir / "mnofit.cif").string(), cell, group, atoms, std::string("CIF"), 2);
  ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
  ASSERT_EQ(atoms.N_Atoms, 1);
  EXPECT_EQ(atoms.Atom[0].Label, "Mn");
  EXPECT_EQ(atoms.Atom[0].Biso, 0.0);
  EXPECT_NEAR(cell.cell_len[0], refined.at("Cell_A_ph1_pat1").value, 1e-4);
  fs::remove_all(dir);
}

// Two time-of-flight banks of one data file: one report per pattern, named with the pattern
// number, in time-of-flight form with the bank's angle; one profile file with a block per bank,
// whose rows carry d-spacings.
TEST(CifFiles, BanksOfOneFileGetAReportEachAndOneProfileBlockEach) {
  const fs::path dir = scratch("cif_banks");
  for (const char* f : {"twobanks.pcr", "pbso4_banks.dat"})
    fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "tof_two_banks" / f, dir / f);
  const Run_Result run = run_with_cif(dir, "twobanks.pcr", {"twobanks"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(fs::exists(dir / "twobanks.cif"));
  std::vector<std::string> errors;
  const double bank_angle[] = {145.0, 90.0};
  for (int n = 1; n <= 2; ++n) {
    const std::vector<Cif_Block> report = parse_cif(read_file(dir / ("twobanks_" + std::to_string(n) + ".cif")), errors);
    ASSERT_EQ(report.size(), 2u) << n;
    EXPECT_EQ(single(report[1], "_diffrn_radiation_type"), "TOF Neutron Diffraction");
    EXPECT_EQ(report[1].items.count("_diffrn_radiation_wavelength"), 0u);
    EXPECT_EQ(report[1].items.count("_pd_proc_wavelength"), 0u);
    EXPECT_DOUBLE_EQ(number(single(report[1], "_pd_meas_2theta_fixed")), bank_angle[n - 1]);
  }
  const std::vector<Cif_Block> profile = parse_cif(read_file(dir / "pbso4_banks_prof.cif"), errors);
  EXPECT_EQ(errors, std::vector<std::string>{});
  ASSERT_EQ(profile.size(), 2u);
  const std::size_t points[] = {2500, 1375};
  for (std::size_t b = 0; b < 2; ++b) {
    const Cif_Block& block = profile[b];
    EXPECT_EQ(block.name, "pbso4_banks_" + std::to_string(b + 1));
    EXPECT_EQ(block.items.count("_diffrn_radiation_probe"), 0u);  // Job -1
    EXPECT_EQ(block.items.count("_pd_meas_2theta_range_min"), 0u);
    const auto& d = item(block, "_pd_proc_d_spacing");
    ASSERT_EQ(d.size(), points[b]);
    EXPECT_EQ(number(single(block, "_pd_proc_number_of_points")), static_cast<double>(points[b]));
    for (std::size_t i = 1; i < d.size(); ++i) EXPECT_GT(number(d[i]), number(d[i - 1]) - 1e-4) << i;
  }
  fs::remove_all(dir);
}

// A report that cannot be put in place is reported with the system's reason, the job ends with
// the failure status and what stood under that name stays; each other file of the run is put in
// place when written.
TEST(CifFiles, ReportThatCannotBeReplacedIsReportedAndTheOldOneStays) {
  const fs::path dir = scratch("cif_blocked");
  if (!prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA")) GTEST_SKIP() << "PBSO4.XRA is missing";
  fs::create_directory(dir / "pbso4.cif");
  write_text(dir / "pbso4.cif" / "kept", "kept\n");
  const Run_Result run = run_with_cif(dir, "pbso4.pcr", {"pbso4", "PBSO4.XRA"});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find(" => Error replacing file: pbso4.cif ("), std::string::npos) << run.output;
  EXPECT_EQ(read_file(dir / "pbso4.cif" / "kept"), "kept\n");
  EXPECT_TRUE(fs::is_regular_file(dir / "PBSO4_prof.cif"));
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  fs::remove_all(dir);
}

// The modulated chain in its true cell (three cells along a, Jdi = 2): each atom once per cell,
// O displaced along c by the refined wave u(n) = Rz cos(2 pi n/3) + Iz sin(2 pi n/3).
TEST(AtomKeywordFile, EnlargedCellFollowsTheRefinedWave) {
  const fs::path dir = scratch("atm_chain");
  for (const char* f : {"chainsim.pcr", "chainfit.pcr"})
    fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "modulated_chain" / f, dir / f);
  std::string pcr = with_more_line(read_file(dir / "chainfit.pcr"), "SrO modulated", 2, 1);
  pcr = replace_start(pcr, "!-------> Profile Parameters for Pattern #  1",
                      "! Multiple Cell Transformation (origin in old cell)\n"
                      "   3.0   0.0   0.0   0.0000\n   0.0   1.0   0.0   0.0000\n   0.0   0.0   1.0   0.0000\n"
                      "!-------> Profile Parameters for Pattern #  1");
  write_text(dir / "chainfit.pcr", pcr);
  ASSERT_EQ(run_program(dir, {"chainsim"}).status, 0);
  use_kept_draw(dir, "chainsim");
  const Run_Result run = run_program(dir, {"chainfit", "chainsim.sim"});
  ASSERT_EQ(run.status, 0) << run.output;
  const auto refined = final_values(read_file(dir / "chainfit.out"));
  ASSERT_TRUE(refined.count("FF3_O_ph1") && refined.count("FF6_O_ph1"));
  const double rz = refined.at("FF3_O_ph1").value, iz = refined.at("FF6_O_ph1").value;
  const double c = refined.at("Cell_C_ph1_pat1").value;

  const std::vector<std::string> lines = lines_of(read_file(dir / "chainfit1.atm"));
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(numbers_of(lines[5].substr(5)), (std::vector<double>{0.33333, 0.0, 0.0}));
  EXPECT_NE(lines[5].find("  DEP"), std::string::npos);
  EXPECT_EQ(fixed_trim(lines[6]), "M_CEL   3   1   1");
  for (int n = 0; n < 3; ++n) {
    const std::vector<double> sr = numbers_of(lines[10 + 2 * static_cast<std::size_t>(n)].substr(10));
    const std::vector<double> o = numbers_of(lines[16 + 2 * static_cast<std::size_t>(n)].substr(10));
    ASSERT_EQ(sr.size(), 15u);
    ASSERT_EQ(o.size(), 15u);
    EXPECT_NEAR(sr[2], n / 3.0, 1e-5);
    EXPECT_NEAR(sr[4], 0.0, 1e-12);
    const double u = rz * std::cos(2.0 * M_PI * n / 3.0) + iz * std::sin(2.0 * M_PI * n / 3.0);
    EXPECT_NEAR(o[2], (0.5 + n) / 3.0, 1e-5) << n;
    EXPECT_NEAR(o[4], 0.5 + u / c, 1e-5) << n;
    EXPECT_EQ(o[12], static_cast<double>(n));  // the cell of the copy
    const std::vector<double> d = numbers_of(lines[17 + 2 * static_cast<std::size_t>(n)]);
    ASSERT_EQ(d.size(), 8u);
    EXPECT_NEAR(d[7], u / c, 1e-5) << n;
  }
  fs::remove_all(dir);
}

// A moment refined by its modulus and two angles (Jbt = -1) in the record of Jdi = 1: the
// components along the cell axes of Rm at phi = -45, theta = 90, and the code words beside them.
TEST(AtomKeywordFile, SphericalMomentInTheFullRecord) {
  const fs::path dir = scratch("atm_spherical");
  for (const char* f : {"mnosim.pcr", "mnofit_spherical.pcr"})
    fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "mno_magnetic" / f, dir / f);
  write_text(dir / "mnofit_spherical.pcr", with_more_line(read_file(dir / "mnofit_spherical.pcr"), "MnO magnetic", 1, 1));
  ASSERT_EQ(run_program(dir, {"mnosim"}).status, 0);
  use_kept_draw(dir, "mnosim");
  const Run_Result run = run_program(dir, {"mnofit_spherical", "mnosim.sim"});
  ASSERT_EQ(run.status, 0) << run.output;
  const auto refined = final_values(read_file(dir / "mnofit_spherical.out"));
  ASSERT_TRUE(refined.count("Rmom_Mn_ph2"));
  const double m = refined.at("Rmom_Mn_ph2").value / std::sqrt(2.0);
  const std::vector<std::string> lines = lines_of(read_file(dir / "mnofit_spherical2.atm"));
  ASSERT_EQ(lines.size(), 10u);
  const std::vector<double> head = numbers_of(lines[6].substr(11));
  ASSERT_EQ(head.size(), 10u) << lines[6];
  EXPECT_EQ(head[0], 1.0);  // Mag
  EXPECT_NEAR(head[7], m, 6e-4);
  EXPECT_NEAR(head[8], -m, 6e-4);
  EXPECT_NEAR(head[9], 0.0, 6e-4);
  const std::vector<double> codes = numbers_of(lines[7]);
  ASSERT_EQ(codes.size(), 8u);
  EXPECT_EQ(codes[5], 181.0);  // Rm refined as parameter 18
  EXPECT_EQ(numbers_of(lines[8]).size(), 7u);
  EXPECT_EQ(numbers_of(lines[9]).size(), 7u);
  fs::remove_all(dir);
}

}  // namespace program_tests
