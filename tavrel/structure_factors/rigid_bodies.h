// The routines and types of rigid_bodies_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/rigid_bodies_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Clears the block (start of a run of the process).
void Reset_Rigid_Body_Groups(job::Refinement_Job& J);

// Label prefix (2 characters, blank-padded) and sequence number of a label: the text before the
// first digit and the integer from it on; no digit gives 0 and the first two characters. A
// label whose number part is not an integer returns false.
bool Split_Atom_Label(const std::string& label, std::string& prefix, int& number);
// Mass of an element symbol (upper-cased in place); error 1 when the table lacks it.
void Get_Atomic_Mass(std::string& symbol, double& mass, int& error);

// Set-up of the groups of one phase for the powder kernel (TLS tensors from the pattern's phase
// values) and its listing; the reduced set-up for integrated data and the global search.
void Set_Rigid_Body_Groups(job::Refinement_Job& J, int pattern, int phase, int natoms, int atom_offset);
void Set_Atom_Groups_Int(job::Refinement_Job& J, int phase, int natoms, int atom_offset);
// The set-up of Set_Rigid_Body_Groups without banner, check file and listing.
void Refresh_Rigid_Body_Groups(job::Refinement_Job& J, int pattern, int phase, int natoms, int atom_offset);
// Sets up the groups and molecules of a phase at its first call in a cycle (the listing with
// it), and again whenever what the set-up reads changed since. powder: the set-up of the powder
// kernel, else that of the integrated-data kernels.
void Ensure_Rigid_Groups(job::Refinement_Job& J, int pattern, int phase, int nat, int offset, bool powder);

// Structure factors of a rigid-body phase, with the arguments of every kernel.
void Calc_SF_Rigid(job::Refinement_Job& J, int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                   const std::array<double, 3>& h, double s2, double& result);
void Calc_SF_Rigid_Int(job::Refinement_Job& J, int pattern, int reflection, int phase, int nsym, int nat, int offset,
                       int cen, const std::array<double, 3>& h, double s2, double& result);

// d_k = -dE/dp_k of E = 2 pi^2 s^T U s, s = M^T h', for the 21 TLS values of a block (T, L, S11
// S22 S33 S12 S13 S23 S21 S31 S32) at the position r (Cartesian, from the TLS centre); the
// diagonal S values are those of the block with S22 = -(S11 + S33) kept: S22 itself gets 0.
void Calc_TLS_Derivs(const RB_Vec3& hp, const RB_Mat3& M, double x, double y, double z,
                     std::array<double, 21>& d);
// Cartesian TLS tensor U = T + A L A^T + A S + S^T A^T at r (6 values 11 22 33 12 13 23).
std::array<double, 6> TLS_U_Tensor(const std::array<double, 6>& T, const std::array<double, 6>& L,
                                   const std::array<double, 9>& S, const RB_Vec3& r);
// Derivatives of P = Rz(phi) Ry(theta) r (sin ta cos(chi + pa), sin ta sin(chi + pa), cos ta)
// with respect to theta, phi, chi, r, ta, pa.
void Calc_Spher_Jacobian(double theta, double phi, double chi, double r, double ta, double pa,
                         std::array<RB_Vec3, 6>& J);
// Jacobian of the Cartesian position of atom n of the standard group g with respect to the
// group's three angles and the atom's internal coordinates; returns the atom's KIND.
int Calc_Group_Atom_Jacobian(job::Refinement_Job& J, int g, int n, std::array<RB_Vec3, 6>& jac);
// Principal axes of T (100 A^2) and L (degrees^2) on unit1, and on unit2 too when k1 = k2.
void List_TL_Eigen(const std::string& label, const std::array<double, 6>& T,
                   const std::array<double, 6>& L, int group, int unit1, int unit2, int k1, int k2);
// The same blocks, on unit2 when second is set; the closing blank record on unit2 only with
// closing_blank (the group listing of the set-up writes none).
void list_tl_eigen_blocks(const std::string& label, const std::array<double, 6>& T, const std::array<double, 6>& L,
                          int group, int unit1, int unit2, bool second, bool closing_blank);

// Rotation matrices.
RB_Mat3 RB_Rz(double a);
RB_Mat3 RB_Ry(double a);
RB_Mat3 RB_Mul(const RB_Mat3& a, const RB_Mat3& b);
RB_Vec3 RB_Apply(const RB_Mat3& a, const RB_Vec3& v);

void Init_RGB_Molecule(RGB_Molecule_Type& m, int n);
void Alloc_Molecule_Atoms(RGB_Molecule_Type& m, int n);
void Zmatrix_to_Cartesian(RGB_Molecule_Type& m);
void Cartesian_to_Fractional(RGB_Molecule_Type& m, const KSX_Crystal_Metrics::Cell_Type& cell);
// The molecule report on a text unit, or on the standard output without one.
void List_Molecule(const RGB_Molecule_Type& m, std::optional<int> unit = std::nullopt);
void Connectivity(job::Refinement_Job& J, RGB_Molecule_Type& m, std::optional<double> d_min = std::nullopt,
                  std::optional<double> d_max = std::nullopt);
void Cartesian_to_Zmatrix(job::Refinement_Job& J, RGB_Molecule_Type& m, const KSX_Crystal_Metrics::Cell_Type& cell,
                          std::optional<double> d_min = std::nullopt,
                          std::optional<double> d_max = std::nullopt);
// Places the molecule atoms of phase p from their Z-matrix parameters.
void Calc_Molecule_Atoms(job::Refinement_Job& J, int p);

}  // namespace tavrel
