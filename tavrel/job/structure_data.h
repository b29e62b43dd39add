// The structure-factor data: scattering tables, rigid bodies, moments. A block of the refinement job.
#pragma once

#include "tavrel/model/formfactor_fit_types.h"
#include "tavrel/model/magnetic_kernel_types.h"
#include "tavrel/model/multipole_form_factors_types.h"
#include "tavrel/model/rigid_bodies_types.h"
#include "tavrel/model/scattering_tables_types.h"

namespace tavrel::job {

struct Structure_Data {
  // ---- tavrel/structure_factors/formfactor_fit.h ----
  // Fit points of each pattern: (s = sin(theta)/lambda, f) pairs, at most 60 used.
  ksx::Array<std::vector<std::array<double, 2>>, 1> FormFactor_Fit_Points = ksx::Array<std::vector<std::array<double, 2>>, 1>(NPATT);

  // ---- tavrel/structure_factors/magnetic_kernel.h ----
  // Per phase (0/1): the prepared moment components belong to the current parameter values. The
  // cycle clears it at every pass over a pattern; the kernels set it.
  ksx::Array<int, 1> Moments_Ready = ksx::Array<int, 1>(NPHT);

  // ---- tavrel/structure_factors/multipole_form_factors.h ----
  // Switch of the integrated data: the nuclear structure factors come with the data in
  // REFS(reflection, 5 and 6, pattern); the kernel then evaluates no nuclear sum.
  bool Nuclear_SF_Given = false;

  // ---- tavrel/structure_factors/rigid_bodies.h ----
  // ---- Rigid_Body_Groups ----
  // Per atom (atoms numbered over all phases).
  ksx::Array<int, 1> Atom_Group_Seq = ksx::Array<int, 1>(NATS);                // 0 free, 1 first, n further
  ksx::Array<std::string, 1> Atom_Label_Prefix = ksx::Array<std::string, 1>(NATS);     // 2 characters
  ksx::Array<RB_Vec3, 1> Atom_Local_Sph = ksx::Array<RB_Vec3, 1>(NATS);            // r, theta, phi in the group frame
  ksx::Array<RB_Vec3, 1> Atom_Local_Cart = ksx::Array<RB_Vec3, 1>(NATS);           // group atom: from the origin (A)
  // Per group (numbered over all phases).
  ksx::Array<int, 1> Group_Type = ksx::Array<int, 1>(Max_RB_Groups);
  ksx::Array<std::string, 1> Group_Prefix = ksx::Array<std::string, 1>(Max_RB_Groups);
  ksx::Array<int, 1> Group_Com_Flag = ksx::Array<int, 1>(Max_RB_Groups);
  ksx::Array<double, 1> Group_Mass = ksx::Array<double, 1>(Max_RB_Groups);
  ksx::Array<RB_Vec3, 1> Group_Com = ksx::Array<RB_Vec3, 1>(Max_RB_Groups);        // Cartesian, from the origin
  ksx::Array<RB_Vec3, 1> Group_Origin = ksx::Array<RB_Vec3, 1>(Max_RB_Groups);     // fractional
  ksx::Array<RB_Vec3, 1> Group_Angles = ksx::Array<RB_Vec3, 1>(Max_RB_Groups);     // chi, phi, theta
  ksx::Array<RB_Mat3, 1> Group_Orient = ksx::Array<RB_Mat3, 1>(Max_RB_Groups), Group_Rot_Chi = ksx::Array<RB_Mat3, 1>(Max_RB_Groups),
      Group_Rot = ksx::Array<RB_Mat3, 1>(Max_RB_Groups), Group_dRot_Theta = ksx::Array<RB_Mat3, 1>(Max_RB_Groups), Group_dRot_Phi = ksx::Array<RB_Mat3, 1>(Max_RB_Groups),
      Group_dRot_Chi = ksx::Array<RB_Mat3, 1>(Max_RB_Groups);
  ksx::Array<std::array<double, 6>, 1> Group_T = ksx::Array<std::array<double, 6>, 1>(Max_RB_Groups), Group_L = ksx::Array<std::array<double, 6>, 1>(Max_RB_Groups);
  ksx::Array<std::array<double, 9>, 1> Group_S = ksx::Array<std::array<double, 9>, 1>(Max_RB_Groups);  // 11 22 33 12 13 23 21 31 32
  ksx::Array<int, 1> Group_Is_TLS = ksx::Array<int, 1>(Max_RB_Groups);
  ksx::Array<int, 1> Group_TLS_Block = ksx::Array<int, 1>(Max_RB_Groups);      // position before its 21 values
  ksx::Array<int, 1> Group_Ref_Group = ksx::Array<int, 1>(Max_RB_Groups);
  ksx::Array<std::array<int, 2>, 1> Group_Ref_Atoms = ksx::Array<std::array<int, 2>, 1>(Max_RB_Groups);
  ksx::Array<RB_Vec3, 1> Group_Ref_Point1 = ksx::Array<RB_Vec3, 1>(Max_RB_Groups), Group_Ref_Point2 = ksx::Array<RB_Vec3, 1>(Max_RB_Groups);
  ksx::Array<RB_Mat3, 1> Group_Frame = ksx::Array<RB_Mat3, 1>(Max_RB_Groups);      // frame of a converted group
  // Per phase (Phase_Group_Offset has one entry more).
  ksx::Array<int, 1> Phase_Groups_Done = ksx::Array<int, 1>(NPHT);
  ksx::Array<int, 1> Phase_Group_Offset = ksx::Array<int, 1>(NPHT + 1);
  ksx::Array<int, 1> Phase_Molecule_Count = ksx::Array<int, 1>(NPHT);
  // Scalars and molecule tables.
  int Group_Count = 0;
  int TLS_Param_Start = TLS_First_Position;
  bool Ort_File_Done = false;
  bool RB_Banner_Done = false;
  int Group_Setup_Cycle = -1;
  ksx::Array<int, 1> Molecule_First_Atom = ksx::Array<int, 1>(Max_RB_Molecules + 6);
  ksx::Array<int, 1> Molecule_Atom_Count = ksx::Array<int, 1>(Max_RB_Molecules + 6);
  // Work arrays of the kernel: overwritten by every call.
  ksx::Array<RB_Vec3, 1> Group_Trans_Grad = ksx::Array<RB_Vec3, 1>(Max_RB_Groups);
  ksx::Array<RB_Vec3, 1> Atom_Cart_Grad = ksx::Array<RB_Vec3, 1>(NATS);
  std::array<RB_Vec3, 6> Atom_Pos_Jacobian{};
  // Set while a set-up lists its molecules (the first cycle).
  bool Molecule_Listing_On = false;
  bool Err_RGB_Molec = false;
  std::string Err_RGB_Molec_Mess;
  std::vector<RGB_Molecule_Type> RGB_Molecules = std::vector<RGB_Molecule_Type>(Max_RB_Molecules);

  // ---- tavrel/structure_factors/scattering_tables.h ----
  // ---- Scattering_Tables (index pattern 1..NPATT) ----
  ksx::Array<int, 1> N_Species = ksx::Array<int, 1>(NPATT);
  ksx::Array<std::string, 2> Species_Code = ksx::Array<std::string, 2>(N_SPE, NPATT);  // 4 characters
  ksx::Array<double, 2> Dfp = ksx::Array<double, 2>(N_SPE, NPATT);   // f'; neutrons: the scattering length
  ksx::Array<double, 2> Dfpp = ksx::Array<double, 2>(N_SPE, NPATT);  // f''
  // X-ray species: 1 a1 2 b1 3 a2 4 b2 5 a3 6 b3 7 a4 8 b4 9 c 10 f(0) 11 Z; magnetic: 1-7 <j0>
  // (an MPOL object also 8-14 <j2>, 15-21 <j4>, 22-28 <j6>); tabulated: the ordinates.
  ksx::Array<double, 3> Form_Values = ksx::Array<double, 3>(N_FORM, N_SPE, NPATT);
  ksx::Array<double, 3> Form_S = ksx::Array<double, 3>(N_FORM, N_SPE, NPATT);
  ksx::Array<int, 2> Form_Points = ksx::Array<int, 2>(N_SPE, NPATT);
  // Species index of atom a for kind 1 (nuclear or X-ray) and 2 (magnetic); -k: a user-supplied
  // object whose chemical species is k; 0: none.
  ksx::Array<int, 3> Atom_Species = ksx::Array<int, 3>(NATS, 2, NPATT);
};

}  // namespace tavrel::job
