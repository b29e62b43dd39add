// KSX_Symmetry_Tables: generator lookup and the release of the built tables.
#include <optional>
#include <string_view>

#include "symmetry/ksx_symmetry_tables.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"
#include "text/number_words.h"

namespace KSX_Symmetry_Tables {

namespace {

constexpr std::size_t row_length = 120;
constexpr std::size_t symbol_columns = 10;
constexpr std::size_t generator_column = 12;  // first column handed out by get_generators

using fixfmt::trim_right;

// Reads the first item of text as a free-format integer: leading blanks skipped, the item ends
// at a blank, a comma, a slash or the end. False when the item is empty, is not a signed
// integer, or does not fit an int.
bool read_free_integer(std::string_view text, int& value) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return false;
  std::string_view item = text.substr(start);
  item = item.substr(0, item.find_first_of(" ,/"));
  const std::optional<int> v = number_words::whole_int(item);
  if (v) value = *v;
  return v.has_value();
}

// Columns 12 to 120 of row n, cut to the caller's field length, trailing blanks dropped.
std::string generator_part(int n, std::size_t genstr_length) {
  const std::string_view row = IT_Generators[n - 1];
  const std::size_t width = row_length - generator_column + 1;
  if (row.size() < generator_column) return {};
  std::string_view part = row.substr(generator_column - 1, width);
  if (part.size() > genstr_length) part = part.substr(0, genstr_length);
  return std::string(trim_right(part));
}

}  // namespace

void get_generators(std::string_view spg, std::string& genstr, std::size_t genstr_length) {
  Spg_Tables_Error = false;
  if (!IT_Generators_Set) set_it_gen();

  bool found = false;
  int n = 0;
  if (read_free_integer(spg, n)) {
    if (n >= 1 && n <= 230) {
      genstr = generator_part(n, genstr_length);
      found = true;
    } else {
      genstr = generator_part(1, genstr_length);
    }
  } else {
    const std::string key = KSX_String_Utilities::u_case(spg);
    const std::string_view wanted = trim_right(key);
    for (int k = 1; k <= 230 && !found; ++k) {
      const std::string_view row = IT_Generators[k - 1];
      const std::string symbol = KSX_String_Utilities::u_case(row.substr(0, symbol_columns));
      if (trim_right(symbol) == wanted) {
        genstr = generator_part(k, genstr_length);
        found = true;
      }
    }
  }

  if (!found) {
    Spg_Tables_Error = true;
    Spg_Tables_Error_Text = " Error in the symbol or number of the space group";
  }
}

void remove_spgr_info() { Spgr_Info.reset(); }

void remove_system_equiv() { System_Equiv.reset(); }

void remove_wyckoff_info() { Wyckoff_Info.reset(); }

}  // namespace KSX_Symmetry_Tables
