// The restraints file of the distance report: proposed soft distance and angle restraints,
// each independent bond and bond pair once.
#include <algorithm>
#include <cmath>

#include "formats/ksx_structure_geometry.h"
#include "formats/structure_geometry_report_detail.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace KSX_Structure_Geometry::report_detail {

namespace {

constexpr std::size_t kLineLength = 132;
constexpr std::size_t kListCapacity = 500;


// The symmetry code "_j.pqr" of a neighbour, blank for operator 1 without translation.
std::string symmetry_code(int j, const Vec3& tn) {
  std::string code;
  KSX_Crystallographic_Symmetry::write_symtrans_code(j, tn, code);
  return fixfmt::trimmed(code);
}

// A new line goes after the last one; once the list is full it takes the last place.
void keep(std::vector<std::string>& list, std::string line) {
  if (list.size() < kListCapacity)
    list.push_back(std::move(line));
  else
    list.back() = std::move(line);
}

// Whether the first p characters of the line (p the position of its first underscore, else its
// length without trailing blanks) agree with those of a kept line.
bool repeats_afix(const std::vector<std::string>& list, const std::string& line) {
  const std::size_t u = line.find('_');
  const std::size_t p = u == std::string::npos ? fixfmt::trim_right(line).size() : u + 1;
  const std::string head = line.substr(0, p);
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (it->compare(0, p, head) == 0) return true;
  return false;
}

}  // namespace

void restraints_file::put(const std::string& text) {
  if (file_units::write_line(unit, text) != file_units::IO_OK) write_failed = true;
}

bool restraints_file::open(int u, const std::optional<std::string>& file,
                           const SpaceGroup_Type& spg, int nops) {
  name = file ? fixfmt::trimmed(*file) : std::string();
  if (name.empty()) name = "KSX_Restraints.tpcr";
  // A file that is already open is written on its own unit; the unit given is taken over.
  const int already = file_units::unit_of(name);
  unit = already >= 0 ? already : u;
  if (file_units::is_connected(unit)) file_units::close(unit);
  if (file_units::open(unit, name, file_units::Mode::Replace) != file_units::IO_OK) return false;
  is_open = true;
  write_failed = false;

  put(" FILE with lines for soft distance and angle constraints (restraints).");
  put(" It is intended to help editing PCR files with restraints by pasting, ");
  put(" after correcting the values as wished, to the appropriate lines.  ");
  put(" Lines with repeated identical distances have been excluded because symmetry ");
  put(" already force a hard constraint.");
  put(" Accidental coincidences have also been excluded, check that in list of distances! ");
  put(fixfmt::write("(/,a)", " Warning! "));
  put(fixfmt::write("(a,/,a,/)", " Symmetry constrained angles have not been eliminated,",
                    " this has to be performed by hand!"));

  // Rotation numbers in the table of the group's axes; 0 when the rotation is in neither sign.
  rotation_number.assign(static_cast<std::size_t>(nops), 0);
  op_translation.assign(static_cast<std::size_t>(nops), Vec3{});
  for (int j = 1; j <= nops; ++j) {
    int isym = 0;
    if (spg.Hexagonal)
      KSX_Crystallographic_Symmetry::searchop(spg.Ops[j - 1].Rotation, 25, 36, isym);
    else
      KSX_Crystallographic_Symmetry::searchop(spg.Ops[j - 1].Rotation, 1, 24, isym);
    rotation_number[j - 1] = isym;
    op_translation[j - 1] = spg.Ops[j - 1].Translation;
  }
  restraint_lines.clear();
  dfix_lines.clear();
  afix_lines.clear();
  return true;
}

int restraints_file::rotation_of(int j) const {
  return j >= 1 && j <= static_cast<int>(rotation_number.size()) ? rotation_number[j - 1] : 0;
}

Vec3 restraints_file::total_translation(int j, const Vec3& tn) const {
  Vec3 t = tn;
  if (j >= 1 && j <= static_cast<int>(op_translation.size()))
    for (int a = 0; a < 3; ++a) t[a] += op_translation[j - 1][a];
  return t;
}

void restraints_file::distance(const std::string& label_i, const std::string& label_k, int j,
                               const Vec3& tn, double d, double sigma) {
  const std::string line =
      fixfmt::pad(fixfmt::write("(a4,2x,a4,i5,3f10.5,5x,2f7.4)", fixfmt::pad(label_i, 4),
                                fixfmt::pad(label_k, 4), rotation_of(j), total_translation(j, tn),
                                d, sigma),
                  kLineLength);
  // The same bond seen from its other atom, or a bond that symmetry makes equal to a kept one,
  // prints the same labels, distance and deviation.
  for (auto it = restraint_lines.rbegin(); it != restraint_lines.rend(); ++it) {
    const std::string& e = *it;
    const bool same_atoms =
        (line.compare(0, 4, e, 0, 4) == 0 && line.compare(6, 4, e, 6, 4) == 0) ||
        (line.compare(0, 4, e, 6, 4) == 0 && line.compare(6, 4, e, 0, 4) == 0);
    if (same_atoms && line.compare(50, std::string::npos, e, 50, std::string::npos) == 0) return;
  }
  std::string dfix = fixfmt::write("(a,2f9.5,a)", "DFIX ", d, sigma,
                                   "  " + fixfmt::trimmed(fixfmt::pad(label_i, 10)) + "  " +
                                       fixfmt::trimmed(fixfmt::pad(label_k, 10)));
  dfix = fixfmt::trimmed(dfix) + symmetry_code(j, tn);
  keep(restraint_lines, line);
  keep(dfix_lines, fixfmt::pad(dfix, kLineLength));
}

void restraints_file::atom_header(const std::string& label_i) {
  put(fixfmt::write("(a,a)", "=> Help for possible angle restraints around atom ",
                    fixfmt::pad(label_i, 10)));
}

void restraints_file::angles(const std::string& label_i, const bond_end& q1, const bond_end& q2,
                             double a1, double s1, double a2, double s2) {
  const std::string at1 = fixfmt::pad(label_i, 4);
  const auto angle_line = [&](const bond_end& mid, const bond_end& last, double a, double s) {
    return fixfmt::write("(3(a4,1x),i3,i4,1x,3f8.4,1x,3f8.4,2f7.2)", at1,
                         fixfmt::pad(mid.label, 4), fixfmt::pad(last.label, 4),
                         rotation_of(mid.op), rotation_of(last.op),
                         total_translation(mid.op, mid.tn), total_translation(last.op, last.tn), a,
                         s);
  };
  put(angle_line(q1, q2, a1, s1));
  put(angle_line(q2, q1, a2, s2));

  const auto afix_line = [&](const bond_end& mid, const bond_end& last, double a, double s) {
    std::string t = fixfmt::write("(a,2f9.3,a)", "AFIX ", a, s,
                                  "  " + fixfmt::trimmed(fixfmt::pad(label_i, 10)) + " " +
                                      fixfmt::trimmed(mid.label));
    t = fixfmt::trimmed(t) + symmetry_code(mid.op, mid.tn);
    t = fixfmt::trimmed(t) + " " + fixfmt::trimmed(last.label);
    t = fixfmt::trimmed(t) + symmetry_code(last.op, last.tn);
    return fixfmt::pad(t, kLineLength);
  };
  const std::string first = afix_line(q1, q2, a1, s1);
  const std::string second = afix_line(q2, q1, a2, s2);
  if (afix_lines.empty()) {
    afix_lines.push_back(first);
    afix_lines.push_back(second);
    return;
  }
  for (const std::string* line : {&first, &second})
    if (!repeats_afix(afix_lines, *line)) keep(afix_lines, *line);
}

bool restraints_file::finish() {
  if (!is_open) return false;
  put(fixfmt::write("(/,a,i5)", "=> Total number of independent distances: ",
                    static_cast<int>(restraint_lines.size())));
  put(fixfmt::write("(a,/)", "   List of possible restraints: "));
  put(" At1   At2  ITnum     T1        T2        T3          DIST   SIGMA");
  for (const auto& l : restraint_lines) put("  " + l);
  put(fixfmt::write("(/,a)", "   ========================================= "));
  put("   List of possible restraints in KXF format ");
  put(fixfmt::write("(a,/)", "   ========================================= "));
  put(fixfmt::write("(/,a,i5)", "=> Total number of independent distance restraints: ",
                    static_cast<int>(dfix_lines.size())));
  for (const auto& l : dfix_lines) put(l);
  put(fixfmt::write("(/,a,i5)", "=> Total number of possible angle restraints: ",
                    static_cast<int>(afix_lines.size())));
  for (const auto& l : afix_lines) put(l);
  // Only a file written whole is renamed into place.
  const bool ok = !write_failed;
  const int status = file_units::close(unit, ok);
  is_open = false;
  return ok && status == file_units::IO_OK;
}

void restraints_file::keep_open() {
  if (!is_open) return;
  // The temporary file is moved into place with what it holds and the file attached again at
  // its end: left as a temporary, what was written would never reach the file's name.
  file_units::close(unit, !write_failed);
  is_open = false;
  if (!write_failed) is_open = file_units::open(unit, name, file_units::Mode::Append) == file_units::IO_OK;
}

}  // namespace KSX_Structure_Geometry::report_detail
