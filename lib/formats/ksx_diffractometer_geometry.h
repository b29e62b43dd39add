// KSX_Diffractometer_Geometry: single-crystal diffractometer geometry. Frames of the scattering
// vector (phi axis z1, after phi z2, chi axis z3, laboratory z4), rotation matrices of the
// circles, angle folding, UB matrices and the UB report, area detectors and scan frames,
// four-circle, normal-beam and Laue setting angles, azimuthal rotation and psi scans.
// Every angle is in degrees and every real single precision. The module keeps no error state:
// routines that can fail report through a status argument.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "math/ksx_array.h"
#include "symmetry/ksx_crystal_metrics.h"

namespace KSX_Instrm_Data {
struct SXTAL_Numor_Type;
}

namespace KSX_Diffractometer_Geometry {

using Vec3f = std::array<float, 3>;
using Mat3f = std::array<std::array<float, 3>, 3>;

// ---- Diffractometer frames and angle conventions ----
// Frames of a scattering vector (1/Angstrom): z1 = UB h (phi-axis frame), z2 = PHI(phi) z1,
// z3 = CHI(chi) z2 (chi-axis frame), z4 = OMEGA(omega) z3 (laboratory: beam along +y, z up).
// Rotation matrices (rows, c and s of the angle): PHI = OMEGA = (c,s,0),(-s,c,0),(0,0,1);
// CHI = (c,0,s),(0,1,0),(-s,0,c); ROT_X = (1,0,0),(0,c,-s),(0,s,c).

// Rule A: 360 subtracted or added until the angle lies in [-180, 180] (both ends kept).
float Fold_Angle_180(float angle);
// Rule B, the truncating fold: x - 360 trunc((x + 180 sgn x) / 360); inside (-180, 180) the
// angle is unchanged, 180 becomes -180 and -180 becomes 180.
float fold_angle_trunc(float angle);

void Rotation_Phi(float a, Mat3f& M);
void Rotation_Chi(float a, Mat3f& M);
void Rotation_X(float a, Mat3f& M);

void Z3_From_Z1(const Vec3f& z1, float chi, float phi, Vec3f& z3);
void Z1_From_Z3(const Vec3f& z3, float chi, float phi, Vec3f& z1);
void Z3_From_Z4(const Vec3f& z4, float omega, Vec3f& z3);
void Z4_From_Z3(const Vec3f& z3, float omega, Vec3f& z4);
void Z1_From_Z4(const Vec3f& z4, float omega, float chi, float phi, Vec3f& z1);
void Z4_From_Z1(const Vec3f& z1, float omega, float chi, float phi, Vec3f& z4);
// Scattering vector for a detector at horizontal angle gamma and elevation nu. A zero
// wavelength gives the null vector (which the angle routines report as unreachable).
void Z4_From_Detector(float wave, float gamma, float nu, Vec3f& z4);
void Z1_From_Normal_Beam(float wave, float gamma, float omega, float nu, Vec3f& z1);
void Z1_From_Lifted_Detector(float wave, float chi, float phi, float gamma, float omega,
                             float nu, Vec3f& z1);
void Z1_From_Four_Circle(float wave, float ttheta, float omega, float chi, float phi,
                         Vec3f& z1);
void Z1_From_Four_Circle_Direct(float wave, float ttheta, float omega, float chi, float phi,
                                Vec3f& z1);

// v divided by its length, status 0; status -1 and v unchanged for a null vector.
void Normalize_Vector(Vec3f& v, int& status);
// T = [e1 e2 e3]: e1 along s1, e3 along s1 x s2, e2 = e3 x e1; s1 becomes e1 and s2 e2.
// Null or parallel vectors: status -1, s2 the null vector and T not written.
void Orthonormal_Frame(Vec3f& s1, Vec3f& s2, Mat3f& T, int& status);

// ---- end Diffractometer frames and angle conventions ----

// ---- UB matrices and the UB report ----
// UB turns indices h into z1 = UB h; column j is the reciprocal axis j in the phi-axis frame.

// Busing-Levy B of the cell: rows (a*, b* cos gamma*, c* cos beta*),
// (0, b* sin gamma*, -c* sin beta* cos alpha), (0, 0, 1/c).
void B_Matrix_From_Cell(const KSX_Crystal_Metrics::Cell_Type& Cell, Mat3f& B);

// UB that turns B h1 along u1 and keeps B h2 in the plane of u1 and u2. Null or parallel
// vectors: UB zero, status -1. The caller's vectors are not changed.
void UB_From_Vector_Pairs(const Mat3f& B, const Vec3f& h1, const Vec3f& h2, const Vec3f& u1,
                          const Vec3f& u2, Mat3f& UB, int& status);

// UB from two reflections observed in the equatorial plane (chi = phi = 0), h2 at omega and
// h1 at the omega that their angle implies. ok false and a message on failure.
void UB_From_Two_Reflections(float wave, const KSX_Crystal_Metrics::Cell_Type& Cell,
                             const Vec3f& h1, const Vec3f& h2, float omega, Mat3f& UB, bool& ok,
                             std::string& mess);

// UB from reflection h1 observed at omega with the zone axis Zone.zone_uvw vertical; the record
// is completed with the basis of the reflection plane. ok false and a message on failure.
void UB_From_Zone_Axis(float wave, const KSX_Crystal_Metrics::Cell_Type& Cell,
                       KSX_Crystal_Metrics::Zone_Basis_Type& Zone, const Vec3f& h1, float omega,
                       Mat3f& UB, bool& ok, std::string& mess);

// Direct cell (a, b, c, alpha, beta, gamma) and reciprocal cell deduced from UB, copied to the
// outputs that are given; with a unit, the orientation report is written on it.
void Write_UB_Info(const Mat3f& UB, const std::optional<int>& Lun = std::nullopt,
                   std::array<float, 6>* Cell = nullptr, std::array<float, 6>* RCell = nullptr);

// ---- end UB matrices and the UB report ----

// ---- Four-circle and normal-beam angles ----
// Four-circle setting (2theta, omega, chi, phi); normal-beam setting (gamma, omega, nu).
// Status 0 is success; other codes are listed with each routine.

// d = 1/|z|, theta the Bragg angle. 1: |z| <= 1e-4 (d = theta = 0); 2: beyond the sphere
// (theta = 0).
void Bragg_From_Z(float wave, const Vec3f& z, float& d, float& theta, int& status);
// The same from indices and the cell (a, b, c, alpha, beta, gamma). -1: the cell does not
// close or has a zero length (d = theta = 0); 1: no positive 1/d^2 (theta = 0); 2: beyond the
// sphere (theta = 0).
void Bragg_From_Cell(float wave, const Vec3f& h, const std::array<float, 6>& cell, float& d,
                     float& theta, int& status);
// chi and phi that bring z to +x of the chi-axis frame.
void Chi_Phi_From_Z(const Vec3f& z, float& chi, float& phi);
// Bisecting setting of z1. 1: |z1| <= 1e-4; 2: beyond the sphere (all four angles 0).
void Bisecting_Angles(float wave, const Vec3f& z1, float& ttheta, float& omega, float& chi,
                      float& phi, int& status);
// Setting of h for the geometry code geom (1 bisecting, 2 its other branch, 3 chi = -90,
// 4 chi = +90, other: only 2theta and omega) with the wavelength and UB given: 2theta range
// [0, 180], upper chi limit 200 for code 2 and 170 otherwise. 1: beyond the sphere (outputs
// untouched) or 2theta outside its range (2theta and omega written).
void Angles_From_HKL(const Vec3f& h, float& ttheta, float& omega, float& chi, float& phi,
                     int& status, float wave, const Mat3f& UB, int geom);
// The same with the values of an instrument: its 2theta range (limits of angular motor 1) and
// upper chi limit (upper limit of motor 3).
void Angles_From_HKL(const Vec3f& h, float& ttheta, float& omega, float& chi, float& phi,
                     int& status, float wave, const Mat3f& UB, int geom, float ttheta_min,
                     float ttheta_max, float chi_max);
// The same with the data of the current instrument and orientation: the wavelength, UB and
// geometry code given are used only when all three are; otherwise the wavelength and UB are those
// of the current orientation, the geometry code the one given or else the instrument's, and the
// limits those of the instrument.
void Angles_From_HKL(const Vec3f& h, float& ttheta, float& omega, float& chi, float& phi,
                     int& status, std::optional<float> wave = std::nullopt,
                     const std::optional<Mat3f>& UB = std::nullopt,
                     std::optional<int> geom = std::nullopt);
// Normal-beam setting of z in the frame of the omega axis. 1: |z| <= 1e-4; 2: beyond the
// sphere (all 0); -1: z along the omega axis; -2: no omega reaches it (gamma = omega = nu = 0).
void Normal_Beam_From_Z(float wave, const Vec3f& z, float& gamma, float& omega, float& nu,
                        int& status);
// The same for z1 with the crystal turned by chi and phi.
void Normal_Beam_From_Z1(float wave, const Vec3f& z1, float chi, float phi, float& gamma,
                         float& omega, float& nu, int& status);
// angles = (gamma, omega, nu, signed theta) of h on the given side (0 becomes 1, also in the
// caller's variable), offsets added to the first three. Side -1 puts the detector on the other
// side of the beam (gamma and theta change sign, omega follows). Codes: 4 null vector, 1 beyond the
// sphere, 2 unreachable nu, 3 unreachable gamma; angles then stay 0.
void Normal_Beam_From_HKL(float wave, const Mat3f& UB, const Vec3f& h, int& side,
                          std::array<float, 4>& angles, int& status,
                          const std::optional<Vec3f>& offsets = std::nullopt,
                          std::optional<int> vertical_sense = std::nullopt);
// Four-circle (2theta, omega, chi, phi) to normal-beam (gamma, omega, nu); the four-circle
// omega is not used. Codes 1 (nu), 2 (gamma), 3 (omega) name the angle that cannot be reached.
void Normal_Beam_From_Four_Circle(const std::array<float, 4>& fc, std::array<float, 3>& nb,
                                  int& status);
// Normal-beam (gamma, omega, nu) to the bisecting four-circle setting (2theta, omega, chi, phi).
void Four_Circle_From_Normal_Beam(const std::array<float, 3>& nb, std::array<float, 4>& fc);
// White beam: the wavelength at which z4 diffracts and the detector angles there. 1: no such
// wavelength or direction (wave = 0 when none, gamma = nu = 0).
void Laue_Angles_From_Z4(const Vec3f& z4, float& wave, float& gamma, float& nu, int& status);
// Four-circle with the detector lifted by nu. 1: |z| <= 1e-4; 2: beyond the sphere; -1: detector
// vertical without a solution; -2: no gamma (all four 0 on failure).
void Lifted_Detector_Angles(float wave, const Vec3f& z, float nu, float& chi, float& phi,
                            float& gamma, float& omega, int& status);

// ---- end Four-circle and normal-beam angles ----

// ---- Area detectors and scan frames ----

// Area detector. Pixel coordinates px (columns) and pz (rows) count from 0; the centre is at
// xc = (N_Horizontal - 1) / 2, zc = (N_Vertical - 1) / 2. Lengths in mm.
struct Diff_Detector_Type {
  std::string Name;          // instrument name, 12 characters; set by the host program
  float X_Offset = 0.0f;     // horizontal offset of the centre, across the beam
  float Z_Offset = 0.0f;     // vertical offset of the centre
  float Distance = 0.0f;     // sample-detector distance, or radius of a curved detector
  float Y_Offset = 0.0f;     // offset along the beam, added to Distance
  float Pixel_Width = 0.0f;
  float Pixel_Height = 0.0f;
  int N_Horizontal = 0;      // pixel columns
  int N_Vertical = 0;        // pixel rows
  int Detector_Type = 0;     // 1 curved about a horizontal axis, 2 flat, 3 curved about the
                             // vertical axis through the sample
};

// Flat time-of-flight detector; pixels counted from the centre, |px| <= N_X/2, |pz| <= N_Z/2.
struct Tof_Detector_Type {
  float Moderator_Distance = 0.0f;  // source-sample flight path
  float Distance = 0.0f;            // sample-detector distance
  float Width = 0.0f;               // active width
  float Height = 0.0f;              // active height
  float X_Offset = 0.0f;
  float Y_Offset = 0.0f;
  float Z_Offset = 0.0f;
  float Time_Offset = 0.0f;        // added to the measured time of flight
  float Velocity_Constant = 0.0f;  // time per path length to wavelength
  int N_X = 0;
  int N_Z = 0;
};

// The detectors of the run; every pixel conversion sees the last values set.
inline Diff_Detector_Type Diff_Detector;
inline Tof_Detector_Type Tof_Detector;

// Sets the area detector from explicit values; the offsets become 0 and Name is kept.
void Set_Diff_Geometry_Params(float Distance, float Pixel_Width, float Pixel_Height,
                              int N_Horizontal, int N_Vertical, int Detector_Type);
// With any of the six values absent, the detector of the current instrument: its offsets, its
// sample-detector distance, its cathode gap as pixel width and anode gap as pixel height, its
// pixel columns and rows and its detector type. Name is kept.
void Set_Diff_Geometry_Params(std::optional<float> Distance = std::nullopt,
                              std::optional<float> Pixel_Width = std::nullopt,
                              std::optional<float> Pixel_Height = std::nullopt,
                              std::optional<int> N_Horizontal = std::nullopt,
                              std::optional<int> N_Vertical = std::nullopt,
                              std::optional<int> Detector_Type = std::nullopt);

// Mode >= 0: pixel (Px, Pz) to angles Gamma, Nu and the point (X, Z) on the detector relative
// to its centre, for a detector centre at horizontal angle Gamma_C. Mode < 0: angles to X, Z,
// Px, Pz; Status -1 unless the pixel lies strictly inside the first and last rows and
// columns. Status -1 too when the geometry gives no point (a curved detector of zero radius;
// a direction that misses a detector curved about a horizontal axis), outputs then untouched.
void Pixel_Angles(int Mode, float Gamma_C, float& Gamma, float& Nu, float& X, float& Z,
                  float& Px, float& Pz, int& Status);
// The same for a detector curved about a horizontal axis whose centre column follows Gamma:
// Mode >= 0 adds the pixel's horizontal angle to Gamma (the centre's angle on entry) and sets
// Nu; Mode < 0 gives the column of the centre (plus offset) and the row of elevation Nu.
// Status -1 for a column or row on or beyond the edge, or a detector without radius (Mode < 0
// then still gives the column; Mode >= 0 writes nothing).
void Pixel_Angles_Column(int Mode, float& Gamma, float& Nu, float& Px, float& Pz, int& Status);
// Time-of-flight detector: Mode >= 0 pixel and time of flight to Gamma, Nu, X, Z and the
// wavelength; Mode < 0 Gamma, Nu and wavelength to X, Z, pixel and time of flight. Status -1
// for a pixel off the detector, an angle 90 degrees or more from the centre, or a detector
// record without pixels (or, Mode < 0, without a velocity constant).
void Tof_Pixel_Angles(int Mode, float Gamma_C, float& Wave, float& Nu, float& Gamma, float& X,
                      float& Z, float& Px, float& Tof, float& Pz, int& Status);

// Scattering vector z1 (phi-axis frame) of pixel (Row, Column) of frame Frame of a
// single-crystal scan with fixed angles Phi, Chi, Omega, Gamma and the per-frame table
// Frame_Table(quantity, frame) (entry 4 the scanned angle; for "q-scan" entries 4..7 gamma,
// omega, chi, phi), at wavelength Wave. Scan types "omega", "phi", "q-scan" (case kept) take
// their angles from the frame; others keep the fixed ones. A frame or entry outside the table,
// or a detector type other than 1, 2, 3, gives the null vector.
void Get_Scan_Frame_Angles(int Row, int Column, int Frame, const std::string& Scan_Type,
                           float Phi, float Chi, float Omega, float Gamma,
                           const ksx::Matrix<float>& Frame_Table, float Wave, Vec3f& z1);
// The same for frame Frame (a column of its per-frame table) of a loaded single-crystal numor,
// at the wavelength of the current orientation.
void Get_Scan_Frame_Angles(int Row, int Column, int Frame,
                           const KSX_Instrm_Data::SXTAL_Numor_Type& Numor, Vec3f& z1);

// ---- end Area detectors and scan frames ----

// ---- Azimuthal rotation and psi scans ----
// The azimuth psi of a reflection in diffraction position is its turn about its own
// scattering vector; psi = 0 when the plane of the scattering vector and the crystal
// direction r1 lies on the plane of the scattering vector and the laboratory vertical.

// r1 = UB (0,0,1), or UB (0,1,0) for h along (0,0,1); r4 = (0,0,1). Status -1 for h = 0.
void Psi_Reference_Vectors(const Vec3f& h, const Mat3f& UB, Vec3f& r1, Vec3f& r4, int& status);
// Azimuth of reflection h (z1 = UB h) at the angles omega, chi, phi. Status -1 (psi
// untouched) for h = 0 or when z1 or its laboratory vector is parallel to its reference.
void Psi_From_Angles(const Vec3f& h, const Vec3f& z1, float omega, float chi, float phi,
                     const Mat3f& UB, float& psi, int& status);
// Angles omega, chi, phi that give reflection h the azimuth psi; on entry they must put the
// reflection in diffraction position. Status -1 as for Psi_From_Angles, angles unchanged.
void Angles_For_Psi(const Vec3f& h, const Vec3f& z1, float psi, const Mat3f& UB, float& omega,
                    float& chi, float& phi, int& status);
// Settings of a psi scan of the scattering vector z from psi1 to psi2 in n steps, with the
// scattering vector brought to (0, sin q, cos q): the arrays are resized to n and filled;
// accepted settings lie inside limits(1:2, 1:3) (omega, chi, phi) directly or as the
// equivalent (omega + 180, -chi, phi + 180) folded into [-180, 180]. n = 1 gives the one
// setting at psi1. R0 turns z onto (0, sin q, cos q); for z opposite to it, R0 is the half-turn
// about x. A setting that cannot be decomposed stays zero, and the message of the geometry
// error state is written as one line to standard output.
void Psi_Scan_Angles(const Vec3f& z, float q, float psi1, float psi2, int n,
                     const ksx::Matrix<float>& limits, std::vector<float>& psi,
                     std::vector<float>& omega, std::vector<float>& chi,
                     std::vector<float>& phi, std::vector<bool>& accepted,
                     Mat3f* R0 = nullptr);
// Setting in which the direct-lattice axis uvw of the crystal lies along (cos A, -sin A, 0) in
// the laboratory while reflection z1 diffracts with the detector at gamma = A and elevation B:
// psi, chi, phi, A, omega, B. uvw changes sign when z1 lies on its
// negative side. Status 0; -1 (null axis, axis component beyond the sphere, or no frame),
// 1 (|z1| <= 1e-4), 2 (beyond the sphere), -2 (no elevation); all six outputs 0 on failure.
void Axis_Constrained_Angles(float wave, const Vec3f& z1, const Mat3f& UB, Vec3f& uvw,
                             float& psi, float& chi, float& phi, float& A, float& omega,
                             float& B, int& status);

// ---- end Azimuthal rotation and psi scans ----

}  // namespace KSX_Diffractometer_Geometry
