// Writer of the viewer's .vzm structure files, in the fixed layouts that the reader reads back.
#include <algorithm>
#include <cmath>

#include "text/file_units.h"
#include "text/fixed_format.h"
#include "vistrel/scene.h"
#include "vistrel/state.h"

namespace vistrel {

namespace {

using fixfmt::F;
using fixfmt::pad;

// One unit number serves the whole save: Write_Vst_File opens it, hands it to each record writer
// and closes it at the end.
constexpr int vzm_unit = 141;

// The components follow one another with no separator of their own, so the gaps between the
// numbers come only from the field width w.
std::string rgba(const RGBA& c, int w, int d) {
  std::string s;
  for (double v : c) s += F(v, w, d);
  return s;
}

// Both results are ten characters long, so a record has the same length whether its object is
// hidden or shown.
std::string hidden_text(bool hidden) { return hidden ? " NODISPLAY" : std::string(10, ' '); }

}  // namespace

// Takes q[0] as the cosine of half the turn and returns the angle in degrees, from 0 to 360. For q
// = (0.7071, 0, 0, 0.7071) the half angle is 45 degrees, so the angle is 90 and the axis (0, 0,
// 1).
void Quat_To_Angle_Axis(const Quaternion& q, double& angle, Vec3& axis) {
  // Rounding can leave q[0] slightly beyond 1 or -1, where acos would return NaN.
  const double w = std::max(-1.0, std::min(1.0, q[0]));
  angle = 2.0 * std::acos(w) * 180.0 / M_PI;
  const double s = std::sin(std::acos(w));
  // Near a turn of 0 or 360 degrees the sine vanishes and the division would blow up, so the
  // vector part is passed on undivided. The identity therefore gives the axis (0, 0, 0).
  if (std::abs(s) <= 1e-10)
    axis = {q[1], q[2], q[3]};
  else
    axis = {q[1] / s, q[2] / s, q[3] / s};
}

void Write_Atom_Records(Vistrel_State& S, int unit) {
  auto line = [unit](const std::string& s) { file_units::write_line(unit, s); };
  for (const Atom_Node& a : S.Scene.Atoms) {
    std::string s = "ATOM " + pad(a.label, 10) + pad(a.element, 2);
    for (double v : a.xyz) s += F(v, 9, 5);
    // No blanks stand in for a missing colour: the RADIUS field then moves left.
    if (!a.colour_from_element) s += " COLOR" + rgba(a.colour, 6, 3);
    line(s + " RADIUS" + F(a.radius, 6, 3) + hidden_text(a.hidden));
  }
}

void Write_Bond_Records(Vistrel_State& S, int unit) {
  auto line = [unit](const std::string& s) { file_units::write_line(unit, s); };
  for (const Bond_Rule& r : S.Scene.Bond_Rules) {
    std::string s = (r.by_element ? "CONN " : "BOND ") + pad(r.name1, 10) + pad(r.name2, 10);
    // A coloured rule has distances and radius in 7 columns, a plain one in 6, so the fields after
    // the names start at different columns in the two forms.
    if (r.colour)
      s += F(r.dmin, 7, 3) + F(r.dmax, 7, 3) + " RADIUS" + F(r.radius, 7, 3) + " COLOR" + rgba(*r.colour, 6, 3);
    else
      s += F(r.dmin, 6, 3) + F(r.dmax, 6, 3) + " RADIUS" + F(r.radius, 6, 3);
    line(s + hidden_text(r.hidden));
  }
}

void Write_Magnetic_Block(Vistrel_State& S, int unit) {
  auto line = [unit](const std::string& s) { file_units::write_line(unit, s); };
  // The braces are written even when there is neither magnetic symmetry nor a magnetic atom, which
  // leaves an empty block.
  line("{");
  if (S.Scene.Mag_Symmetry) {
    if (!S.Scene.Mag_Symmetry->lattice.empty()) line("LATTICE " + pad(S.Scene.Mag_Symmetry->lattice, 1));
    for (const Vec3& k : S.Scene.Mag_Symmetry->k_vectors) line("K " + F(k[0], 8, 4) + F(k[1], 8, 4) + F(k[2], 8, 4));
    bool any_msym = false;
    for (const auto& m : S.Scene.Mag_Symmetry->msym) any_msym = any_msym || !m.empty();
    // One operator with a magnetic part is enough for all SYMM lines to be written; with none, the
    // whole list is left out.
    if (!S.Scene.Mag_Symmetry->symm.empty() && any_msym)
      for (std::size_t i = 0; i < S.Scene.Mag_Symmetry->symm.size(); ++i) {
        line("SYMM " + pad(S.Scene.Mag_Symmetry->symm[i], 80));
        // msym may be shorter than symm; an operator past its end gets its SYMM line alone.
        if (i < S.Scene.Mag_Symmetry->msym.size())
          for (const std::string& m : S.Scene.Mag_Symmetry->msym[i]) line(pad(m, 80));
      }
  }
  for (const Magnetic_Atom& m : S.Scene.Magnetic_Atoms) {
    std::string s = "MATOM " + pad(m.label, 10) + pad(m.type, 2);
    for (double v : m.xyz) s += F(v, 9, 5);
    s += " SCALE " + F(m.scale, 5, 2) + (m.group ? " GROUP" : std::string(6, ' '));
    if (m.envelope) {
      // Edges are written only inside an envelope, and an envelope without a colour gets a
      // value-initialised RGBA.
      s += " ENVELOP ENVELOPCOL " + rgba(m.envelope_colour.value_or(RGBA{}), 5, 2);
      if (m.edges) s += " EDGE EDGECOL " + rgba(m.edge_colour, 5, 2) + " RADIUS " + F(m.radius, 5, 2);
    }
    line(s + hidden_text(m.hidden));
    // SKP lines carry no atom label, so they must directly follow the MATOM line they belong to.
    for (const Skp_Record& r : m.skp) {
      std::string k = "SKP " + fixfmt::I(r.ik, 3) + fixfmt::I(r.is, 3);
      for (const Vec3& part : r.parts)
        for (double v : part) k += F(v, 9, 3);
      line(k + F(r.phase, 9, 3) + " COLOR " + rgba(r.colour, 6, 3));
    }
  }
  line("}");
}

void Write_Poly_Records(Vistrel_State& S, int unit) {
  auto line = [unit](const std::string& s) { file_units::write_line(unit, s); };
  // Only the face colour and the hidden flag: edge flag, edge colour and line width are not
  // written, so a rule read back has no edges.
  for (const Polyhedron_Rule& r : S.Scene.Polyhedron_Rules)
    for (const Polyhedron_Centre& c : r.centres)
      line("POLY " + pad(r.label, 10) + " COLOR" + rgba(c.face_colour, 6, 3) + hidden_text(r.hidden));
}

// Failures are reported through S.Files. Save_Error is only ever raised here, so a caller that
// tests it must clear it beforehand.
void Write_Vst_File(Vistrel_State& S, const std::string& name, const Quaternion& view) {
  const std::string path = fixfmt::trimmed(name);
  // This test must come before the open, because Replace mode would overwrite a file still in use
  // on another unit.
  if (file_units::unit_of(path) >= 0) {
    S.Files.Save_Error = true;
    S.Files.Save_Message = " The file is being edited! Please close the file before saving!";
    return;
  }
  if (file_units::open(vzm_unit, path, file_units::Mode::Replace) != file_units::IO_OK) {
    S.Files.Save_Error = true;
    S.Files.Save_Message = (" Error opening the file " + path).substr(0, 80);
    return;
  }
  auto line = [](const std::string& s) { file_units::write_line(vzm_unit, s); };
  line("BKG" + rgba(S.Scene.Background, 7, 3));
  if (S.Scene.Cell) {
    std::string s = "CELL ";
    for (double v : S.Scene.Cell->lengths) s += F(v, 10, 4);
    for (double v : S.Scene.Cell->angles) s += F(v, 10, 4);
    // The nine blanks match the length of " MULTIPLE" and keep the hidden flag in its column.
    s += " COLOR" + rgba(S.Scene.Cell->colour, 7, 3) + (S.Scene.Cell->multiple ? " MULTIPLE" : std::string(9, ' ')) +
         hidden_text(S.Scene.Cell->hidden);
    line(s);
  }
  if (S.Scene.Box) {
    std::string s = "BOX";
    for (double v : *S.Scene.Box) s += F(v, 8, 3);
    line(s);
  }
  double angle = 0.0;
  Vec3 axis{};
  Quat_To_Angle_Axis(view, angle, axis);
  line("ROTAX " + F(angle, 9, 3) + F(axis[0], 9, 5) + F(axis[1], 9, 5) + F(axis[2], 9, 5));
  if (S.Scene.Space_Group) {
    if (S.Scene.Space_Group->HM_Symbol != "unknown") {
      line("SPACEG " + pad(S.Scene.Space_Group->HM_Symbol, 20));
    } else {
      // Every operator of the group without its centring copies and the centring translations
      // as generators: read back, they build the same group.
      const int n = KSX_Crystallographic_Symmetry::num_primitive_ops(*S.Scene.Space_Group);
      // Operator 0 is skipped, and the loop stops before the centring copies.
      for (int k = 1; k < n; ++k) line("GENR " + fixfmt::trimmed(pad(S.Scene.Space_Group->Op_Texts[k], 40)));
      for (int k = 1; k < S.Scene.Space_Group->Num_Lattice; ++k) {
        // Takes the operators as Num_Lattice equal blocks and picks the first of block k. With
        // Multiplicity 192 and Num_Lattice 4 the blocks hold 48, so m is 48, 96 and 144.
        const int m = k * S.Scene.Space_Group->Multiplicity / S.Scene.Space_Group->Num_Lattice;
        if (m < static_cast<int>(S.Scene.Space_Group->Op_Texts.size()))
          line("GENR " + fixfmt::trimmed(pad(S.Scene.Space_Group->Op_Texts[m], 40)));
      }
    }
  }
  Write_Atom_Records(S, vzm_unit);
  Write_Bond_Records(S, vzm_unit);
  Write_Magnetic_Block(S, vzm_unit);
  Write_Poly_Records(S, vzm_unit);
  // The results of the single writes are not looked at, so closing is the one place after the open
  // where a failed save is reported.
  if (file_units::close(vzm_unit) != file_units::IO_OK) {
    S.Files.Save_Error = true;
    S.Files.Save_Message = (" => Error writing file: " + path + " (" + file_units::failure_reason(vzm_unit) + ")").substr(0, 150);
  }
}

}  // namespace vistrel
