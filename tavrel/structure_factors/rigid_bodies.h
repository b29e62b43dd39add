// The program-wide names of the fields declared with rigid_bodies_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/structure_factors/rigid_bodies_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Atom_Group_Seq = ::tavrel::job::Default_Job.Structure.Atom_Group_Seq;
inline auto& Atom_Label_Prefix = ::tavrel::job::Default_Job.Structure.Atom_Label_Prefix;
inline auto& Atom_Local_Sph = ::tavrel::job::Default_Job.Structure.Atom_Local_Sph;
inline auto& Atom_Local_Cart = ::tavrel::job::Default_Job.Structure.Atom_Local_Cart;
inline auto& Group_Type = ::tavrel::job::Default_Job.Structure.Group_Type;
inline auto& Group_Prefix = ::tavrel::job::Default_Job.Structure.Group_Prefix;
inline auto& Group_Com_Flag = ::tavrel::job::Default_Job.Structure.Group_Com_Flag;
inline auto& Group_Mass = ::tavrel::job::Default_Job.Structure.Group_Mass;
inline auto& Group_Com = ::tavrel::job::Default_Job.Structure.Group_Com;
inline auto& Group_Origin = ::tavrel::job::Default_Job.Structure.Group_Origin;
inline auto& Group_Angles = ::tavrel::job::Default_Job.Structure.Group_Angles;
inline auto& Group_Orient = ::tavrel::job::Default_Job.Structure.Group_Orient;
inline auto& Group_Rot_Chi = ::tavrel::job::Default_Job.Structure.Group_Rot_Chi;
inline auto& Group_Rot = ::tavrel::job::Default_Job.Structure.Group_Rot;
inline auto& Group_dRot_Theta = ::tavrel::job::Default_Job.Structure.Group_dRot_Theta;
inline auto& Group_dRot_Phi = ::tavrel::job::Default_Job.Structure.Group_dRot_Phi;
inline auto& Group_dRot_Chi = ::tavrel::job::Default_Job.Structure.Group_dRot_Chi;
inline auto& Group_T = ::tavrel::job::Default_Job.Structure.Group_T;
inline auto& Group_L = ::tavrel::job::Default_Job.Structure.Group_L;
inline auto& Group_S = ::tavrel::job::Default_Job.Structure.Group_S;
inline auto& Group_Is_TLS = ::tavrel::job::Default_Job.Structure.Group_Is_TLS;
inline auto& Group_TLS_Block = ::tavrel::job::Default_Job.Structure.Group_TLS_Block;
inline auto& Group_Ref_Group = ::tavrel::job::Default_Job.Structure.Group_Ref_Group;
inline auto& Group_Ref_Atoms = ::tavrel::job::Default_Job.Structure.Group_Ref_Atoms;
inline auto& Group_Ref_Point1 = ::tavrel::job::Default_Job.Structure.Group_Ref_Point1;
inline auto& Group_Ref_Point2 = ::tavrel::job::Default_Job.Structure.Group_Ref_Point2;
inline auto& Group_Frame = ::tavrel::job::Default_Job.Structure.Group_Frame;
inline auto& Phase_Groups_Done = ::tavrel::job::Default_Job.Structure.Phase_Groups_Done;
inline auto& Phase_Group_Offset = ::tavrel::job::Default_Job.Structure.Phase_Group_Offset;
inline auto& Phase_Molecule_Count = ::tavrel::job::Default_Job.Structure.Phase_Molecule_Count;
inline auto& Group_Count = ::tavrel::job::Default_Job.Structure.Group_Count;
inline auto& TLS_Param_Start = ::tavrel::job::Default_Job.Structure.TLS_Param_Start;
inline auto& Ort_File_Done = ::tavrel::job::Default_Job.Structure.Ort_File_Done;
inline auto& RB_Banner_Done = ::tavrel::job::Default_Job.Structure.RB_Banner_Done;
inline auto& Group_Setup_Cycle = ::tavrel::job::Default_Job.Structure.Group_Setup_Cycle;
inline auto& Molecule_First_Atom = ::tavrel::job::Default_Job.Structure.Molecule_First_Atom;
inline auto& Molecule_Atom_Count = ::tavrel::job::Default_Job.Structure.Molecule_Atom_Count;
inline auto& Group_Trans_Grad = ::tavrel::job::Default_Job.Structure.Group_Trans_Grad;
inline auto& Atom_Cart_Grad = ::tavrel::job::Default_Job.Structure.Atom_Cart_Grad;
inline auto& Atom_Pos_Jacobian = ::tavrel::job::Default_Job.Structure.Atom_Pos_Jacobian;
inline auto& Molecule_Listing_On = ::tavrel::job::Default_Job.Structure.Molecule_Listing_On;
inline auto& Err_RGB_Molec = ::tavrel::job::Default_Job.Structure.Err_RGB_Molec;
inline auto& Err_RGB_Molec_Mess = ::tavrel::job::Default_Job.Structure.Err_RGB_Molec_Mess;
inline auto& RGB_Molecules = ::tavrel::job::Default_Job.Structure.RGB_Molecules;
}  // namespace tavrel
