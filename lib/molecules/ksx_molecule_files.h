// Molecule blocks of KXF files, read into a molecular crystal: the structure-file readers' part
// that needs the molecules module, kept in that module so that the structure-file formats do not
// depend on it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "formats/ksx_structure_input.h"
#include "molecules/ksx_molecular_crystals.h"

namespace KSX_Structure_Input {

// ---- Molecule blocks in KXF files ----

using Molecular_Crystal_Type = KSX_Molecular_Crystals::Molecular_Crystal_Type;

// Every molecule block of the first N_Lines lines into Crystal.Molecules (one molecule for every
// line that is no comment and holds MOLE anywhere), each block followed by an optional XYZ_FRAME
// line that places its molecule on three points. A block that does not read ends the reading
// with the molecules before it and the molecule module's message in Input_Error.
void Get_KXF_Molecule(const std::vector<std::string>& Lines, int N_Lines,
                      Molecular_Crystal_Type& Crystal);
// Cell, space group and free atoms of a structure file read as Read_Xtal_Structure_File reads
// it, and for KXF files the molecule blocks too. With a positive cell every molecule counts as
// placed in the crystal.
void Read_Molecular_Crystal_File(const std::string& File_Name, Molecular_Crystal_Type& Crystal,
                                 std::optional<std::string> Mode = std::nullopt,
                                 std::optional<int> Phase = std::nullopt,
                                 Job_Description_Type* Job_Info = nullptr,
                                 File_Lines_Type* File_List = nullptr,
                                 std::optional<std::string> Frame = std::nullopt);

}  // namespace KSX_Structure_Input
