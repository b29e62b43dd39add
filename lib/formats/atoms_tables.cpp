// The atom table written into a listing and the binary atom block of the map files.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>

#include "formats/ksx_atoms.h"
#include "math/ksx_math_3d.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace KSX_Atoms {

namespace {

using Vec6 = std::array<double, 6>;
using Mat3 = std::array<std::array<double, 3>, 3>;

constexpr double pi = 3.141592653589793;

// Only blanks at the end are removed. For an all-blank or empty string find_last_not_of gives
// npos, and the length 0 chosen then yields an empty string.
std::string rtrim(std::string_view s) {
  const auto last = s.find_last_not_of(' ');
  return std::string(s.substr(0, last == std::string_view::npos ? 0 : last + 1));
}

// The smaller of the stated count and the array length, so loops bounded by it stay inside Atom
// even when N_Atoms is larger. A negative count is raised to 0 before the cast, since as a size_t
// it would become huge and the array length would win.
int count_of(const Xtal_Atom_List_Type& list) {
  return static_cast<int>(std::min(static_cast<std::size_t>(std::max(list.N_Atoms, 0)), list.Atom.size()));
}

void put(int lun, std::string_view text) { file_units::write_line(lun, text); }

// Principal axes of the displacement ellipsoid of the beta tensor, in the cell's Cartesian frame.
void write_principal_axes(int lun, const Vec6& beta, const Cell_Type& cell) {
  // This is 1/(2 pi^2), about 0.05066. It takes the factor 2 pi^2 out of the betas and leaves the
  // mean-square tensor on the fractional axes; a beta of 0.01 becomes about 0.000507. The six
  // components come in the order 11, 22, 33, 12, 13, 23.
  const double f = 0.5 / pi / pi;
  Mat3 bs{};
  bs[0][0] = beta[0] * f;
  bs[1][1] = beta[1] * f;
  bs[2][2] = beta[2] * f;
  bs[0][1] = bs[1][0] = beta[3] * f;
  bs[0][2] = bs[2][0] = beta[4] * f;
  bs[1][2] = bs[2][1] = beta[5] * f;
  const Mat3& a = cell.Cr_Orth_cel;
  Mat3 ab{};
  // With the next triple loop this forms A * bs * A^T, which carries the tensor to Cartesian axes
  // in square angstroms. The second product reads a[j][k], the transpose of A, and so keeps the
  // result symmetric for the diagonalisation.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) ab[i][j] += a[i][k] * bs[k][j];
  Mat3 uc{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) uc[i][j] += ab[i][k] * a[j][k];

  std::array<double, 3> lambda{};
  Mat3 vec{};
  KSX_Math_3D::matrix_diageigen(uc, lambda, vec);

  put(lun, "               U-Eigen Value(A**2) ----       Eigen vector(Orth. syst.)     R.M.S (Angstroms)");
  // Each eigenvector is a column of vec, hence the fixed second index k paired with lambda[k].
  for (int k = 0; k < 3; ++k) {
    const std::array<double, 3> e{vec[0][k], vec[1][k], vec[2][k]};
    // The r.m.s. displacement is the square root of the eigenvalue, so a negative one has none;
    // that axis gets a message in place of the last number.
    if (lambda[k] >= 0.0) {
      put(lun, fixfmt::write("(T16,F10.5,A,3(1X,F10.5),A,F14.5)", lambda[k], "          ---(", e, ")",
                             std::sqrt(lambda[k])));
    } else {
      put(lun, fixfmt::write("(T16,F10.5,A,3(1X,F10.5),A)", lambda[k], "          --- ", e,
                             "   -> Matrix U non-positive definite!"));
    }
  }
  // The mean of the eigenvalues is a third of the trace, which rotation of the axes does not
  // change. Negative eigenvalues enter the mean as they are.
  const double ueq = (lambda[0] + lambda[1] + lambda[2]) / 3.0;
  put(lun, fixfmt::write("(A,F8.4)", "               Isotropic temperature factor Uequiv(A**2): ", ueq));
  // B = 8 pi^2 U, with pi^2 written out as 9.8696...; a Uequiv of 0.01 gives a Bequiv of about
  // 0.7896.
  put(lun, fixfmt::write("(A,F8.4,/)", "               Isotropic temperature factor Bequiv(A**2): ",
                         ueq * 8.0 * 9.869604401089358));
}

// Text field of a binary record: blank-padded or cut to its width.
int write_chars(int lun, std::string_view s, std::size_t width) {
  // No length is stored with the text, so the reader has to ask for the same width. "Fe1" in a
  // field of 10 is written as three letters and seven blanks.
  const std::string f = fixfmt::pad(s, width);
  return file_units::write_bytes(lun, f.data(), width);
}

// The string is replaced only after a successful read; the padding blanks are dropped again, so a
// text that itself ended in blanks comes back without them.
int read_chars(int lun, std::string& s, std::size_t width) {
  std::string f(width, ' ');
  const int st = file_units::read_bytes(lun, f.data(), width);
  if (st == file_units::IO_OK) s = rtrim(f);
  return st;
}

template <std::size_t N>
void write_reals(int lun, const std::array<double, N>& v) {
  // Values are narrowed to single precision, so a double that is saved and loaded keeps only about
  // seven significant digits.
  for (double x : v) file_units::write_f32(lun, static_cast<float>(x));
}
template <std::size_t N>
void write_ints(int lun, const std::array<int, N>& v) {
  for (int x : v) file_units::write_i32(lun, x);
}

// Reads of one record stop at the first failure; ok_ keeps track of it.
class record_reader {
 public:
  explicit record_reader(int lun) : lun_(lun) {}
  bool ok() const { return ok_; }
  void chars(std::string& s, std::size_t width) {
    if (ok_) ok_ = read_chars(lun_, s, width) == file_units::IO_OK;
  }
  void logical(bool& v) {
    if (ok_) ok_ = file_units::read_logical(lun_, v) == file_units::IO_OK;
  }
  void integer(int& v) {
    // Reading into a temporary leaves the field at its earlier value when the read fails.
    std::int32_t t = 0;
    if (ok_) ok_ = file_units::read_i32(lun_, t) == file_units::IO_OK;
    if (ok_) v = t;
  }
  void real(double& v) {
    float t = 0.0f;
    if (ok_) ok_ = file_units::read_f32(lun_, t) == file_units::IO_OK;
    if (ok_) v = t;
  }
  template <std::size_t N>
  void reals(std::array<double, N>& v) {
    // After a failure the loop still runs to its end, but each call finds ok_ false and reads
    // nothing.
    for (auto& x : v) real(x);
  }
  template <std::size_t N>
  void integers(std::array<int, N>& v) {
    for (auto& x : v) integer(x);
  }

 private:
  int lun_;
  bool ok_ = true;
};

// The record has no field markers, so the order, widths and number types here must match
// Save_Bin_Atom_List exactly; a change on one side alone shifts every later field and record. On
// false the atom may be partly filled and is not to be kept.
bool read_atom(int lun, Xtal_Atom_Type& a) {
  record_reader r(lun);
  r.chars(a.Label, 10);
  r.chars(a.Chem_Symbol, 2);
  r.chars(a.Species, 4);
  r.logical(a.Active);
  r.integer(a.Z);
  r.integer(a.Mult);
  r.reals(a.X);
  r.reals(a.X_Sigma);
  r.reals(a.X_Code);
  r.integers(a.X_Index);
  r.real(a.Occ);
  r.real(a.Occ_Sigma);
  r.real(a.Occ_Code);
  r.integer(a.Occ_Index);
  r.real(a.Biso);
  r.real(a.Biso_Sigma);
  r.real(a.Biso_Code);
  r.integer(a.Biso_Index);
  r.chars(a.U_Kind, 4);
  r.chars(a.Thermal_Type, 5);
  r.reals(a.U);
  r.reals(a.U_Sigma);
  r.real(a.Ueq);
  r.reals(a.U_Code);
  r.integers(a.U_Index);
  r.real(a.Charge);
  r.real(a.Moment);
  r.integers(a.Aux_Index);
  r.integer(a.N_Aux);
  r.reals(a.Aux_Var);
  r.chars(a.Info, 40);
  return r.ok();
}

}  // namespace

// Level 0 gives the short table and level 1 adds moment, charge and the active flag; any other
// level skips both but still reaches the anisotropic part. Without a Cell, the conversions that
// need the cell metric and the principal axes are left out.
void Write_Atoms_Table(const Xtal_Atom_List_Type& Atoms, std::optional<int> Level,
                       std::optional<int> Lun, const Cell_Type* Cell) {
  using namespace KSX_Crystal_Metrics;
  const int lun = Lun.value_or(file_units::Stdout_Unit);
  const int level = Level.value_or(0);
  const int n = count_of(Atoms);

  if (n == 0) {
    put(lun, "");
    put(lun, "  => No atoms provided!");
    put(lun, "");
    return;
  }

  put(lun, "");
  put(lun, "        Atoms information:");
  put(lun, "        ------------------");
  put(lun, "");

  if (level == 0) {
    put(lun, "    Atom      Chem        x/a       y/b       z/c       Biso     Occ       Mult");
    put(lun, "    " + std::string(75, '='));
    for (int i = 0; i < n; ++i) {
      const Xtal_Atom_Type& a = Atoms.Atom[i];
      // The array X supplies three of the five F10.4 fields; Biso and Occ take the other two.
      put(lun, fixfmt::write("(T5,A,T16,A,T21,5F10.4,I9,A)", a.Label, a.Chem_Symbol, a.X, a.Biso, a.Occ,
                             a.Mult, "  " + rtrim(a.Info)));
    }
  } else if (level == 1) {
    put(lun,
        "    Atom      Chem        x/a       y/b       z/c       Biso      Occ     Moment    Charge   Active   Mult");
    put(lun, "    " + std::string(102, '='));
    for (int i = 0; i < n; ++i) {
      const Xtal_Atom_Type& a = Atoms.Atom[i];
      // X, Biso, Occ, Moment and Charge fill the seven real fields. Column 96 holds "-" for an
      // inactive atom and a blank for an active one.
      put(lun, fixfmt::write("(T5,A,T16,A,T21,7F10.4,T96,A,T97,I9,A)", a.Label, a.Chem_Symbol, a.X, a.Biso,
                             a.Occ, a.Moment, a.Charge, a.Active ? " " : "-", a.Mult,
                             "  " + rtrim(a.Info)));
    }
  }

  const auto aniso = [](const Xtal_Atom_Type& a) { return rtrim(a.Thermal_Type) == "aniso"; };
  if (std::none_of(Atoms.Atom.begin(), Atoms.Atom.begin() + n, aniso)) return;

  put(lun, "");
  put(lun, "");
  put(lun, "    Atom       Type      T_11        T_22        T_33        T_12        T_13        T_23");
  put(lun, "    " + std::string(85, '='));
  for (int i = 0; i < n; ++i) {
    const Xtal_Atom_Type& a = Atoms.Atom[i];
    if (!aniso(a)) continue;
    const std::string kind = rtrim(a.U_Kind);
    // The betas stay zero for u_ij and b_ij when there is no Cell, but write_principal_axes is
    // called only with a Cell, so those zeros are not used.
    Vec6 beta{};
    if (kind == "beta") {
      put(lun, fixfmt::write("(T5,A,T16,A,6F12.6)", a.Label, "beta", a.U));
      if (Cell) {
        put(lun, fixfmt::write("(T16,A,6F12.6)", "U_ij", convert_betas_u(a.U, *Cell)));
        put(lun, fixfmt::write("(T16,A,6F12.6)", "B_ij", convert_betas_b(a.U, *Cell)));
      }
      beta = a.U;
    } else if (kind == "u_ij") {
      put(lun, fixfmt::write("(T5,A,T16,A,6F12.6)", a.Label, "u_ij", a.U));
      // U and B differ only by a constant factor, so this conversion needs no cell, unlike those
      // to and from the betas.
      put(lun, fixfmt::write("(T16,A,6F12.6)", "B_ij", convert_u_b(a.U)));
      if (Cell) {
        beta = convert_u_betas(a.U, *Cell);
        put(lun, fixfmt::write("(T16,A,6F12.6)", "Beta", beta));
      }
    } else if (kind == "b_ij") {
      put(lun, fixfmt::write("(T5,A,T16,A,6F12.6)", a.Label, "b_ij", a.U));
      put(lun, fixfmt::write("(T16,A,6F12.6)", "U_ij", convert_b_u(a.U)));
      if (Cell) {
        beta = convert_b_betas(a.U, *Cell);
        put(lun, fixfmt::write("(T16,A,6F12.6)", "Beta", beta));
      }
    } else {
      // An anisotropic atom whose U_Kind is none of the three gets no line in this table.
      continue;
    }
    if (Cell) write_principal_axes(lun, beta, *Cell);
  }
}

void Save_Bin_Atom_List(const Xtal_Atom_List_Type& Atoms, int Lun) {
  using namespace file_units;
  // The count written is the number of records that follow it.
  const int n = Atoms.N_Atoms <= 0 ? Atoms.N_Atoms : count_of(Atoms);
  // A zero or negative count is written unchanged with no record after it, which is how
  // Load_Bin_Atom_List takes it.
  write_i32(Lun, n);
  for (int i = 0; i < n; ++i) {
    const Xtal_Atom_Type& a = Atoms.Atom[i];
    write_chars(Lun, a.Label, 10);
    write_chars(Lun, a.Chem_Symbol, 2);
    write_chars(Lun, a.Species, 4);
    write_logical(Lun, a.Active);
    write_i32(Lun, a.Z);
    write_i32(Lun, a.Mult);
    write_reals(Lun, a.X);
    write_reals(Lun, a.X_Sigma);
    write_reals(Lun, a.X_Code);
    write_ints(Lun, a.X_Index);
    write_f32(Lun, static_cast<float>(a.Occ));
    write_f32(Lun, static_cast<float>(a.Occ_Sigma));
    write_f32(Lun, static_cast<float>(a.Occ_Code));
    write_i32(Lun, a.Occ_Index);
    write_f32(Lun, static_cast<float>(a.Biso));
    write_f32(Lun, static_cast<float>(a.Biso_Sigma));
    write_f32(Lun, static_cast<float>(a.Biso_Code));
    write_i32(Lun, a.Biso_Index);
    write_chars(Lun, a.U_Kind, 4);
    write_chars(Lun, a.Thermal_Type, 5);
    write_reals(Lun, a.U);
    write_reals(Lun, a.U_Sigma);
    write_f32(Lun, static_cast<float>(a.Ueq));
    write_reals(Lun, a.U_Code);
    write_ints(Lun, a.U_Index);
    write_f32(Lun, static_cast<float>(a.Charge));
    write_f32(Lun, static_cast<float>(a.Moment));
    // The auxiliary arrays are written at full length whatever N_Aux says, which keeps the layout
    // of every record the same.
    write_ints(Lun, a.Aux_Index);
    write_i32(Lun, a.N_Aux);
    write_reals(Lun, a.Aux_Var);
    write_chars(Lun, a.Info, 40);
  }
}

void Load_Bin_Atom_List(Xtal_Atom_List_Type& Atoms, int Lun, bool& ok) {
  ok = true;
  std::int32_t count = 0;
  // When even the count cannot be read, the list is left as the caller passed it.
  if (file_units::read_i32(Lun, count) != file_units::IO_OK) {
    ok = false;
    return;
  }
  Atoms.N_Atoms = count;
  if (count == 0) return;
  Free_Atom_List(Atoms);
  if (count < 0) return;  // stored as read; no record follows

  // Records are taken as they are read, never sized from the count alone: a corrupt count
  // would claim (and fill) memory the block does not back, and a count of some tens of
  // millions exhausts the machine and kills the run instead of giving ok false. A block that
  // ends early therefore leaves the list with the records it holds, its count equal to them,
  // and ok false.
  try {
    std::vector<Xtal_Atom_Type> read;
    // The reserve is only a starting size: a count of 5000 reserves 1024 records and push_back
    // grows the vector as further ones arrive.
    read.reserve(static_cast<std::size_t>(std::min<std::int32_t>(count, 1024)));
    for (std::int32_t i = 0; i < count; ++i) {
      Xtal_Atom_Type a;
      // A record cut short is dropped whole. If the count is 10 and the data end inside the fourth
      // record, three atoms remain, N_Atoms is 3 and ok is false.
      if (!read_atom(Lun, a)) {
        ok = false;
        break;
      }
      read.push_back(std::move(a));
    }
    // The size has to be taken before the move on the next line, which hands the records over to
    // the list.
    Atoms.N_Atoms = static_cast<int>(read.size());
    Atoms.Atom = std::move(read);
  } catch (const std::exception&) {
    Atoms.Atom = std::vector<Xtal_Atom_Type>{};
    Atoms.N_Atoms = 0;
    ok = false;
  }
}

}  // namespace KSX_Atoms
