// KSX_Crystal_Metrics: the 297-byte binary record of a cell and its text report.
#include <array>
#include <cstdint>
#include <string>

#include "symmetry/ksx_crystal_metrics.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace KSX_Crystal_Metrics {

namespace {

using mat3 = std::array<std::array<double, 3>, 3>;
using vec3 = std::array<double, 3>;

// Values are narrowed from double to float on the way out, so a cell read back agrees with the
// original to about seven significant digits rather than exactly.
void put(int lun, const vec3& v) {
  for (double x : v) file_units::write_f32(lun, static_cast<float>(x));
}

// Column by column: (1,1), (2,1), (3,1), (1,2), ...
void put(int lun, const mat3& m) {
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) file_units::write_f32(lun, static_cast<float>(m[i][j]));
}

void put(int lun, double x) { file_units::write_f32(lun, static_cast<float>(x)); }

// Each reader fills its field only when the whole field was read.
bool get(int lun, vec3& v) {
  vec3 t{};
  for (double& x : t) {
    float f = 0.0f;
    if (file_units::read_f32(lun, f) != file_units::IO_OK) return false;
    x = f;
  }
  v = t;
  return true;
}

bool get(int lun, mat3& m) {
  mat3 t{};
  // The row index runs fastest, as in the matching put, so the second value read lands in t[1][0].
  // Swapping the loops on one side only would transpose each matrix.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      float f = 0.0f;
      if (file_units::read_f32(lun, f) != file_units::IO_OK) return false;
      t[i][j] = f;
    }
  m = t;
  return true;
}

bool get(int lun, double& x) {
  float f = 0.0f;
  if (file_units::read_f32(lun, f) != file_units::IO_OK) return false;
  x = f;
  return true;
}

void line(int lun, const std::string& text) { file_units::write_line(lun, text); }

}  // namespace

// The order of these calls is the record layout, and read_bin_crystal_cell must follow it field
// for field. Six vectors give 18 floats, six matrices 54 and the volumes 2, so 74 floats take 296
// bytes and the frame character is the last one.
void write_bin_crystal_cell(const Cell_Type& celda, int lun) {
  put(lun, celda.cell_len);
  put(lun, celda.cell_ang);
  put(lun, celda.cell_len_std);
  put(lun, celda.cell_ang_std);
  put(lun, celda.rcell_len);
  put(lun, celda.rcell_ang);
  put(lun, celda.GD);
  put(lun, celda.GR);
  put(lun, celda.Cr_Orth_cel);
  put(lun, celda.Orth_Cr_cel);
  put(lun, celda.BL_M);
  put(lun, celda.BL_Minv);
  put(lun, celda.cell_volume);
  put(lun, celda.rcell_volume);
  // Only the first character of cart_frame is kept, and a blank stands for an empty one, so the
  // record has the same length for every cell.
  const char frame = celda.cart_frame.empty() ? ' ' : celda.cart_frame[0];
  file_units::write_bytes(lun, &frame, 1);
}

// The && chain stops at the first field that cannot be read. Fields before it then already hold
// values from the file while it and the later ones keep their old contents, so celda is usable
// only when ok comes back true.
void read_bin_crystal_cell(Cell_Type& celda, int lun, bool& ok) {
  ok = get(lun, celda.cell_len) && get(lun, celda.cell_ang) && get(lun, celda.cell_len_std) &&
       get(lun, celda.cell_ang_std) && get(lun, celda.rcell_len) && get(lun, celda.rcell_ang) &&
       get(lun, celda.GD) && get(lun, celda.GR) && get(lun, celda.Cr_Orth_cel) &&
       get(lun, celda.Orth_Cr_cel) && get(lun, celda.BL_M) && get(lun, celda.BL_Minv) &&
       get(lun, celda.cell_volume) && get(lun, celda.rcell_volume);
  if (!ok) return;
  char frame = ' ';
  // A record that ends just before this byte also counts as failed, although by now the numeric
  // fields have all been replaced; cart_frame keeps its old value.
  if (file_units::read_bytes(lun, &frame, 1) != file_units::IO_OK) {
    ok = false;
    return;
  }
  celda.cart_frame = frame == ' ' ? std::string() : std::string(1, frame);
}

// Prints the stored fields without recomputing any, so the tensors, matrices and volumes match the
// constants only if the cell was set up beforehand.
void write_crystal_cell(const Cell_Type& celda, int lun) {
  using fixfmt::write;
  const vec3& l = celda.cell_len;
  const vec3& a = celda.cell_ang;
  const vec3& rl = celda.rcell_len;
  const vec3& ra = celda.rcell_ang;

  line(lun, write("(/,a)", "        Metric information:"));
  line(lun, write("(a,/)", "        -------------------"));
  line(lun, write("(a,/)", " => Direct cell parameters:"));
  line(lun, write("(3(a,f12.4))", "         a = ", l[0], "      b = ", l[1], "      c = ", l[2]));
  line(lun, write("(3(a,f12.3))", "     alpha = ", a[0], "   beta = ", a[1], "  gamma = ", a[2]));
  line(lun, write("(a,f12.4)", "                        Direct Cell Volume = ", celda.cell_volume));
  line(lun, write("(/,a,/)", " => Reciprocal cell parameters:"));
  line(lun, write("(3(a,f12.6))", "         a*= ", rl[0], "      b*= ", rl[1], "      c*= ", rl[2]));
  line(lun, write("(3(a,f12.3))", "     alpha*= ", ra[0], "   beta*= ", ra[1], "  gamma*= ", ra[2]));
  line(lun, write("(a,f12.8)", "                    Reciprocal Cell Volume = ", celda.rcell_volume));
  line(lun, write("(/,a,/)", " => Direct and Reciprocal Metric Tensors:"));
  line(lun, write("(a)", "                   GD                                       GR"));
  // GR gets two more decimals than GD because its entries are small: an orthogonal axis of length
  // 10 shows as 100.0000 in GD and 0.010000 in GR.
  for (int i = 0; i < 3; ++i)
    line(lun, write("(3f12.4,a,3f12.6)", celda.GD[i], "      ", celda.GR[i]));
  // The test for an empty text must come first, since it guards the access to character 0. An
  // empty frame, or one starting with anything but A or a, is reported as z // c.
  const bool x_along_a = !celda.cart_frame.empty() &&
                         (celda.cart_frame[0] == 'A' || celda.cart_frame[0] == 'a');
  if (x_along_a)
    line(lun, write("(/,a,/)", " =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   "));
  else
    line(lun, write("(/,a,/)", " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   "));
  line(lun, write("(a)", "     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix"));
  line(lun, write("(a)", "              Cr_Orth_cel                               Orth_Cr_cel  "));
  for (int i = 0; i < 3; ++i)
    line(lun, write("(3f12.4,a,3f12.6)", celda.Cr_Orth_cel[i], "      ", celda.Orth_Cr_cel[i]));
  line(lun, write("(/,a)", "     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix"));
  line(lun, write("(a)", "                BL_M                                      BL_Minv  "));
  // The precisions are the other way round here: BL_M is on the reciprocal scale and needs the
  // extra decimals, while its inverse is on the scale of the cell lengths.
  for (int i = 0; i < 3; ++i)
    line(lun, write("(3f12.6,a,3f12.4)", celda.BL_M[i], "      ", celda.BL_Minv[i]));
}

}  // namespace KSX_Crystal_Metrics
