// Helpers shared by the CIF item readers and the CIF structure reader.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "formats/cif_tokenizer.h"

namespace KSX_Structure_Input::cif_detail {

// Views of s without its leading blanks, and without leading and trailing blanks.
std::string_view left_view(std::string_view s);
std::string_view stripped_view(std::string_view s);
std::string left_adjusted(const std::string& s);
std::string trimmed(const std::string& s);
bool starts_with_nocase(std::string_view text, std::string_view head);
// A range of lines tokenized, with its items and loops.
struct Cif_Text {
  Cif_Tokens tok;
  Cif_Block block;
};
void read_range(const std::vector<std::string>& lines, int first, int last, Cif_Text& text);

// Readers of a block; each returns what the item reader of the same name returns.
// status[k]: 0 read, 1 absent, 2 present but no single number (cell item k).
void block_cell(const Cif_Block& b, std::array<double, 6>& cell, std::array<double, 6>* std,
                std::array<int, 6>* status, std::array<int, 6>* lines);
std::string block_hm(const Cif_Block& b, int* line);
std::string block_hall(const Cif_Block& b, int* line);
// Operators of the operator loop (or item), in file order; line the name's line (0 absent) and
// after the line of the first token after the operators (0 when none follows).
std::vector<std::string> block_symm(const Cif_Block& b, int* line, int* after);

// The names of the six cell items, a to gamma.
extern const std::array<const char*, 6> Cell_Items;
// The setting suffix of a Hermann-Mauguin symbol normalised.
std::string hm_suffix(const std::string& symbol);

}  // namespace KSX_Structure_Input::cif_detail
