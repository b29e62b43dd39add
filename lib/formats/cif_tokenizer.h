// CIF 1.1 tokens of lines held in memory, and the data items and loops of a data block built
// from them. Every CIF reader of the suite reads through these: comments, quoted strings, text
// fields, values on the lines after their data name and loop rows over several lines are all
// read as CIF defines them.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace KSX_Structure_Input::cif_detail {

enum class Cif_Kind { Tag, Value, Loop, Data, Save, Global, Stop };

struct Cif_Token {
  Cif_Kind kind = Cif_Kind::Value;
  // Data name, or value without its quotes or text-field marks; for a "data_" or "save_" word the
  // whole word. Views into the lines held, or into the text-field store of Cif_Tokens.
  std::string_view text;
  int line = 0;         // line (from 1) on which the token begins
  bool quoted = false;  // quoted string or text field: "?" and "." are then plain texts
};

struct Cif_Tokens {
  std::vector<Cif_Token> tokens;
  std::deque<std::string> fields;  // contents of the text fields (stable addresses)
  int fault_line = 0;              // first lexical fault (0: none) and what it is
  std::string fault;
};

// Tokens of lines first..last (from 1, cut to the lines held). The lines are kept by the views of
// the tokens: they must outlive the result. Tabs and carriage returns count as blanks.
void tokenize(const std::vector<std::string>& lines, int first, int last, Cif_Tokens& out);

struct Cif_Loop {
  std::size_t first_tag = 0, n_tags = 0;      // token indices of the data names
  std::size_t first_value = 0, n_values = 0;  // token indices of the values, row by row
  std::size_t rows() const { return n_tags == 0 ? 0 : n_values / n_tags; }
};

// The items and loops of tokens [begin, end) of a tokenized text.
struct Cif_Block {
  const Cif_Tokens* tok = nullptr;
  std::size_t begin = 0, end = 0;
  std::vector<std::size_t> items;  // token indices of the data names outside loops
  std::vector<Cif_Loop> loops;
  int fault_line = 0;  // first fault of form: a value without name, a name without value, a
  std::string fault;   // loop whose values do not fill its rows

  const Cif_Token& token(std::size_t i) const { return tok->tokens[i]; }
  // The value of a data name outside loops; null when the name is absent or has no value.
  const Cif_Token* value_of(std::string_view name, int* tag_line = nullptr) const;
  // Number of words of an item's value: the value token and the unquoted values that follow it
  // on its line when the value is unquoted (an old-style symbol such as P n m a written without
  // quotes); 1 for a quoted value.
  std::size_t words_of(std::size_t value) const;
  // Those words as they stand on the line.
  std::string words_text(const Cif_Token* value) const;
  // The loop that names name, with the 0-based column of that name; null when none.
  const Cif_Loop* loop_of(std::string_view name, std::size_t& column) const;
  // Whether some data name of the block begins with head (case-blind).
  bool names_with_prefix(std::string_view head) const;
};

void build_block(const Cif_Tokens& tok, std::size_t begin, std::size_t end, Cif_Block& block);

// The data name item (case-blind) in lines first..last (cut to the lines held), read as CIF:
// hit is the line of the name, value its value (for a loop column the value of the first row)
// without quotes, wherever it stands; false, with value blank and hit unchanged, when absent.
bool find_item(const std::vector<std::string>& lines, int first, int last, std::string_view item,
               int& hit, std::string& value);

// The text of a value token, blank for "?" and "." and an absent value.
std::string value_text(const Cif_Token* t);
// The first value of name: its item value, else the value of its column in a loop's first row.
const Cif_Token* first_value(const Cif_Block& b, std::string_view name, int* tag_line = nullptr);
// Line of the first token after token index i of the block; 0 when the block ends first.
int line_after(const Cif_Block& b, std::size_t i);

bool equal_nocase(std::string_view a, std::string_view b);
// Whether a value is CIF's unknown "?" or inapplicable "." (unquoted only).
bool is_null(const Cif_Token& t);

}  // namespace KSX_Structure_Input::cif_detail
