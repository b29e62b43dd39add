// Shared pieces of the numor routines: error setting, the instrument key, the file image of a
// numor and the path separator of the data tree.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "patterns/ksx_instrm_data.h"

namespace KSX_Instrm_Data::detail {

// Sets the module error with text cut to 150 characters, noting the file it arose in (blank when
// it is tied to no file).
void set_error(std::string_view text, std::string_view file = {});
// The same for the file the reader reads.
void set_error(const Numor_Reader_Type& reader, std::string_view text);
// The reader whose file the block state was last loaded from (none for blocks read on their
// own): its file is named with the errors of the block readers, and it keeps the first damaged
// value. A reader holds it for its call through a Block_Reader_Scope.
inline Numor_Reader_Type* Block_Reader = nullptr;
struct Block_Reader_Scope {
  explicit Block_Reader_Scope(Numor_Reader_Type& reader) : saved(Block_Reader) { Block_Reader = &reader; }
  ~Block_Reader_Scope() { Block_Reader = saved; }
  Block_Reader_Scope(const Block_Reader_Scope&) = delete;
  Block_Reader_Scope& operator=(const Block_Reader_Scope&) = delete;
  Numor_Reader_Type* saved;
};
// The error of a block reader, for the file of the block reader's reader.
void set_block_error(std::string_view text);
// The numor number with six digits and leading zeros (I6.6).
std::string numor_text(int numor);
// The name without leading blanks, in upper case, cut to four characters, trailing blanks removed.
std::string instrument_key(std::string_view name);
// Characters from..to (1-based, inclusive) of text; empty when the range is empty.
std::string columns(std::string_view text, int from, int to);
// The separator of the directories of the data tree.
char separator();

// The lines of a numor file, each cut to 80 characters, and its block counts and table built in
// the module. False (with nothing read) when the file is missing or has no line.
bool load_numor_file(std::string_view path, std::vector<std::string>& lines);
// The same; on failure the error is set to problem followed by the file name, for the file of
// the blocks' reader.
bool load_numor_file(std::string_view path, std::vector<std::string>& lines,
                     const std::string& problem);
// The block counts equal the given pattern R, A, S, F, I, J, V.
bool blocks_match(const std::array<int, N_Block_Kinds>& pattern);
// The start of every numor reader: the reader takes the file (name trimmed), the module error is
// cleared, and the file's lines and blocks are loaded for that reader; false, with the error set
// to problem and the file name, where the file cannot be read.
bool open_numor(std::string_view filename, Numor_Reader_Type& reader, std::vector<std::string>& lines,
                const std::string& problem);
// The block counts are one of the format's patterns; otherwise the error says that the numor is
// not of the instrument's format.
bool format_matches(const Numor_Reader_Type& reader,
                    std::initializer_list<std::array<int, N_Block_Kinds>> patterns, std::string_view instrument);
// Marker line and last line of occurrence j (1-based) of kind k (0 R .. 6 V); 0, 0 when absent.
int block_first(int k, int j);
int block_last(int k, int j);
// Block value v (1-based) of the last F block read; 0 when the block holds fewer values.
double real_value(int v);

// A damaged header may announce arrays far larger than any detector: such sizes are refused
// before anything is allocated.
inline constexpr long long Max_Numor_Values = 1LL << 24;
inline bool sizes_fit(long long rows, long long cols) {
  return rows >= 0 && cols >= 0 && rows * cols <= Max_Numor_Values;
}
// Every value a header announces takes at least one character of the file after the header: a
// header announcing more than those characters is damaged, and is refused before allocating.
inline bool sizes_fit(long long rows, long long cols, long long room) {
  return sizes_fit(rows, cols) && rows * cols <= room;
}
// The characters of the file image after line `after` (1-based; 0 for the whole image), each line
// with its line end.
long long image_chars(const std::vector<std::string>& lines, int after);
// Frame number k in a field of five characters, left-adjusted and trimmed.
std::string frame_text(int k);
// The numor's file image helpers shared by the readers.
void read_r(const std::vector<std::string>& lines, int& numor);
int read_a(const std::vector<std::string>& lines, int k,
           std::string& text, std::size_t len);
void read_f(const std::vector<std::string>& lines, int k);
void read_i(const std::vector<std::string>& lines, int k);
// Block value v (1-based) of the last I or J block read; 0 when the block holds fewer values.
int int_value(int v);
void set_instrument_header(std::string_view text, std::string& instrm, std::string& header);

inline constexpr int R_Kind = 0, A_Kind = 1, S_Kind = 2, F_Kind = 3, I_Kind = 4, J_Kind = 5, V_Kind = 6;

}  // namespace KSX_Instrm_Data::detail
