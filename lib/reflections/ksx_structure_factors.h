// KSX_Structure_Factors: structure factors of X-rays, electrons and neutrons from an atom list and
// a space group, for a whole reflection list through per-reflection tables or for one reflection
// at a time; the scattering species of an atom list with their information reports; the partial
// update of a list after a change of a few atoms.
#pragma once

#include <array>
#include <complex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ksx_atoms.h"
#include "reflections/ksx_reflections_utilities.h"
#include "symmetry/ksx_crystallographic_symmetry.h"

namespace KSX_Structure_Factors {

using Refl_Type = KSX_Reflections_Utilities::Refl_Type;
using Refl_List_Type = KSX_Reflections_Utilities::Refl_List_Type;
using SpaceGroup_Type = KSX_Crystallographic_Symmetry::SpaceGroup_Type;
using Xtal_Atom_Type = KSX_Atoms::Xtal_Atom_Type;
using Xtal_Atom_List_Type = KSX_Atoms::Xtal_Atom_List_Type;

// ---- Per-reflection scattering tables ----
//
// The module keeps the per-reflection and per-species tables of the last set-up (see
// structure_factors_detail.h); callers see only the error state below and the results written
// into their reflection records.

// Module error state (text at most 150 characters): only the set-ups clear the flag, at their
// start; the message stays until a failure replaces it.
inline bool SFac_Error = false;
inline std::string SFac_Error_Text;

// ---- end Per-reflection scattering tables ----

// ---- Structure factor of one reflection ----

// c + sum_i a_i exp(-b_i s^2), s = sin(theta)/lambda.
double Calc_Form_Factor(double s, const std::array<double, 4>& a, const std::array<double, 4>& b,
                        double c);

// Squared modulus sf2 of the structure factor of h (sn = (sin(theta)/lambda)^2) from the species
// that Init_Scattering_Species set up for the same atom list. Mode "P..." (case-blind) is
// powder mode (Friedel mates averaged); Rad "N", "X" or "E" (first letter, capital) the
// radiation. deriv, when given, receives the derivatives of sf2 added at the atoms' refinement
// codes (1-based: code L adds into (*deriv)[L-1]); fc, when given, receives F.
void Calc_Single_SF(std::string_view Mode, std::string_view Rad, const std::array<int, 3>& h,
                    double sn, const Xtal_Atom_List_Type& Atm, const SpaceGroup_Type& Grp,
                    double& sf2, std::vector<double>* deriv = nullptr,
                    std::complex<double>* fc = nullptr);

// ---- end Structure factor of one reflection ----

// ---- Per-reflection table kernels and partial update ----

void Fill_HR_HTR_Tables(const Refl_List_Type& Reflex, const SpaceGroup_Type& Grp);
void Fill_TH_Table(const Refl_List_Type& Reflex, const Xtal_Atom_List_Type& Atm);
// Zeroes Aj and Bj entirely, then fills the columns of reflections 1..n.
void Fill_AB_Tables(int n, const Xtal_Atom_List_Type& Atm, const SpaceGroup_Type& Grp);
// Calc_Single_SF for reflection nn (1-based) of the tabulated list; sn enters the Biso
// derivative only.
void Calc_Listed_SF(std::string_view Mode, std::string_view Rad, int nn, double sn,
                    const Xtal_Atom_List_Type& Atm, const SpaceGroup_Type& Grp, double& sf2,
                    std::vector<double>* deriv = nullptr, std::complex<double>* fc = nullptr);
// Recomputes Aj/Bj (partyp "CO", the default) or TH (partyp "TH") of the atoms List[0 ..
// NList-1] (1-based atom numbers), then the structure factors of Reflex (Mode absent, "XRA" or
// "ELE": X-ray kernel; "NUC": neutron kernel).
void Update_Structure_Factors(Refl_List_Type& Reflex, const Xtal_Atom_List_Type& Atm,
                              const SpaceGroup_Type& Grp, const std::vector<int>& List, int NList,
                              std::optional<std::string_view> partyp = std::nullopt,
                              std::optional<std::string_view> Mode = std::nullopt);

// ---- end Per-reflection table kernels and partial update ----

// ---- Structure factors of a reflection list ----

// Fills fcalc, phase, f_real and f_imag of every record; runs Setup_SF_Tables first when no
// set-up has succeeded yet. Mode absent, "XRA" or "ELE": X-ray kernel; "NUC": neutron kernel.
void Calc_Structure_Factors(const Xtal_Atom_List_Type& Atm, const SpaceGroup_Type& Grp,
                            Refl_List_Type& Reflex,
                            std::optional<std::string_view> Mode = std::nullopt,
                            std::optional<double> Lambda = std::nullopt);
void Sum_SF_Xray(Refl_List_Type& Reflex, const Xtal_Atom_List_Type& Atm, int Centre);
void Sum_SF_Neutron(Refl_List_Type& Reflex, const Xtal_Atom_List_Type& Atm, int Centre);
// The list with its structure factors as a text table on Lun.
void Write_SF_List(int Lun, const Refl_List_Type& Reflex,
                   std::optional<std::string_view> Mode = std::nullopt);

// ---- end Structure factors of a reflection list ----

// ---- Scattering species and their reports ----

// Re-creates AFP and AFPP for the atom list and sets up its species: Mode "XRA" (default),
// "ELE" or "NUC" by its first three characters, case-blind.
void Init_Scattering_Species(const Xtal_Atom_List_Type& Atm,
                             std::optional<std::string_view> Mode = std::nullopt,
                             std::optional<double> Lambda = std::nullopt,
                             std::optional<int> Lun = std::nullopt);
// X-ray species (electron form when Elect is given, whatever its value).
void Set_Form_Factors(const Xtal_Atom_List_Type& Atm, std::optional<double> Lambda = std::nullopt,
                      std::optional<bool> Elect = std::nullopt,
                      std::optional<int> Lun = std::nullopt);
void Set_Fermi_Lengths(const Xtal_Atom_List_Type& Atm, std::optional<int> Lun = std::nullopt);

// ---- end Scattering species and their reports ----

// ---- Set-up and form-factor tables of a reflection list ----

void Setup_SF_Tables(const Refl_List_Type& Reflex, const Xtal_Atom_List_Type& Atm,
                     const SpaceGroup_Type& Grp,
                     std::optional<std::string_view> Mode = std::nullopt,
                     std::optional<double> Lambda = std::nullopt,
                     std::optional<int> Lun = std::nullopt);
// Setup_SF_Tables, then TH.
void Setup_SF_Tables_TH(const Refl_List_Type& Reflex, const Xtal_Atom_List_Type& Atm,
                        const SpaceGroup_Type& Grp,
                        std::optional<std::string_view> Mode = std::nullopt,
                        std::optional<double> Lambda = std::nullopt,
                        std::optional<int> Lun = std::nullopt);
void Fill_SF_Tables(const Refl_List_Type& Reflex, const Xtal_Atom_List_Type& Atm,
                    const SpaceGroup_Type& Grp, std::optional<std::string_view> Mode = std::nullopt,
                    std::optional<double> Lambda = std::nullopt,
                    std::optional<int> Lun = std::nullopt);
void Set_Xray_AF0(const Refl_List_Type& Reflex, const Xtal_Atom_List_Type& Atm,
                  std::optional<double> Lambda = std::nullopt,
                  std::optional<int> Lun = std::nullopt);
void Set_Electron_AF0(const Refl_List_Type& Reflex, const Xtal_Atom_List_Type& Atm,
                      std::optional<int> Lun = std::nullopt);

// ---- end Set-up and form-factor tables of a reflection list ----

}  // namespace KSX_Structure_Factors
