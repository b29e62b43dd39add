// The forms of the area-detector and setting-angle routines that take their data from the
// current instrument and orientation of the instrument-data module.
#include "formats/ksx_diffractometer_geometry.h"
#include "patterns/ksx_instrm_data.h"

namespace KSX_Diffractometer_Geometry {

namespace {

namespace kid = KSX_Instrm_Data;

float f(double v) { return static_cast<float>(v); }

}  // namespace

void Set_Diff_Geometry_Params(std::optional<float> Distance, std::optional<float> Pixel_Width,
                              std::optional<float> Pixel_Height, std::optional<int> N_Horizontal,
                              std::optional<int> N_Vertical, std::optional<int> Detector_Type) {
  // One missing argument is enough for the whole set to come from the current instrument; those
  // given are then ignored, not merged.
  if (Distance && Pixel_Width && Pixel_Height && N_Horizontal && N_Vertical && Detector_Type) {
    Set_Diff_Geometry_Params(*Distance, *Pixel_Width, *Pixel_Height, *N_Horizontal, *N_Vertical,
                             *Detector_Type);
    return;
  }
  // Values are copied into Diff_Detector, so a later change of Current_Instrm has no effect there
  // until this is called again.
  const kid::Diffractometer_Type& d = kid::Current_Instrm;
  Diff_Detector.X_Offset = f(d.det_offsets[0]);
  Diff_Detector.Y_Offset = f(d.det_offsets[1]);
  Diff_Detector.Z_Offset = f(d.det_offsets[2]);
  Diff_Detector.Distance = f(d.dist_samp_detr);
  Diff_Detector.Pixel_Width = f(d.cathode_gap);
  Diff_Detector.Pixel_Height = f(d.anode_gap);
  Diff_Detector.N_Horizontal = d.np_horiz;
  Diff_Detector.N_Vertical = d.np_vert;
  Diff_Detector.Detector_Type = d.ipsd;
}

void Get_Scan_Frame_Angles(int Row, int Column, int Frame,
                           const KSX_Instrm_Data::SXTAL_Numor_Type& Numor, Vec3f& z1) {
  // The per-frame table as the explicit form takes it, with the numor's bounds.
  const auto& fv = Numor.frame_values;
  // The table keeps the lower bounds of frame_values, so a frame or row index means the same in
  // both. The whole table is converted on each call, which counts when calling pixel by pixel.
  ksx::Matrix<float> table(ksx::Bounds{fv.lbound(1), fv.ubound(1)},
                           ksx::Bounds{fv.lbound(2), fv.ubound(2)});
  for (int j = fv.lbound(2); j <= fv.ubound(2); ++j)
    for (int i = fv.lbound(1); i <= fv.ubound(1); ++i) table(i, j) = f(fv(i, j));
  const auto& a = Numor.angles;  // phi, chi, omega, gamma, psi
  // The wavelength comes from the current orientation, not from the numor, so that must be set
  // first. psi is not passed on.
  Get_Scan_Frame_Angles(Row, Column, Frame, Numor.scan_type, f(a[0]), f(a[1]), f(a[2]), f(a[3]),
                        table, f(kid::Current_Orientation.wave), z1);
}

void Angles_From_HKL(const Vec3f& h, float& ttheta, float& omega, float& chi, float& phi,
                     int& status, std::optional<float> wave, const std::optional<Mat3f>& UB,
                     std::optional<int> geom) {
  // This path uses the fixed limits of the explicit form: 2theta from 0 to 180, and chi_max 200
  // for geom 2, otherwise 170.
  if (wave && UB && geom) {
    Angles_From_HKL(h, ttheta, omega, chi, phi, status, *wave, *UB, *geom);
    return;
  }
  const kid::SXTAL_Orient_Type& o = kid::Current_Orientation;
  const kid::Diffractometer_Type& d = kid::Current_Instrm;
  Mat3f ub{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) ub[i][j] = f(o.ub[i][j]);
  // A geom given alone is honoured, but wave or UB without the other two arguments is ignored. Row
  // 0 of ang_limits bounds 2theta; outside it status is 1 and chi and phi are not set. The upper
  // limit in row 2 steers the chi folding: with 200, a chi of -170 lies below 200 - 360 = -160 and
  // becomes 190.
  Angles_From_HKL(h, ttheta, omega, chi, phi, status, f(o.wave), ub, geom ? *geom : d.igeom,
                  f(d.ang_limits[0][0]), f(d.ang_limits[0][1]), f(d.ang_limits[2][1]));
}

}  // namespace KSX_Diffractometer_Geometry
