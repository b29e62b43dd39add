// Small text services of the plotting program: column counts of data lines, keyword search in
// a file, tightest number formats, plot-range repair, path splitting, case conversion, character
// removal and replacement, colour texts "RGB(r,g,b)", values with their deviation in
// parentheses and the uniform report of a read error.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace graviel {

struct Graviel_Job;

// Number of blank-separated columns of a data line (after the last double quote when it holds
// one); sets Lecture_ok: false for a blank line or an item "-NaN" (with its warning box).
void nombre_de_colonnes(Graviel_Job& G, const std::string& line, int& ncol);
void remove_character_left(char ch, std::string& s);
// The next line of the stream that does not begin with "!" (left-adjusted); false at its end.
bool get_texte(std::istream& in, std::string& line);
void chaine_caractere(double x, std::string& s);
void determ_format(double x, int& ndec, int maxdec = 8);
void format_ecriture(double x, int ndec, std::string& fmt);
// x written in the format format_ecriture gives for ndec decimals, in full (no length cut).
std::string formatted_value(double x, int ndec);
void transf_variable_text_formate(double x, std::string& s);
void test_min_max(Graviel_Job& G, double& xmin, double& xmax, double& ymin, double& ymax);
// Splits a path at its last folder separator: folder keeps the separator.
void get_name_directory(const std::string& path, std::string& name, std::string& folder);
// Reads the stream until a line holds the (lowered) keyword; found 1, or 0 at the end or when
// that line is commented ("!" or "#"). line is the left-adjusted, lowered line.
void recherche(std::istream& in, std::string& keyword, int& found, std::string& line);
void determine_indice(Graviel_Job& G, double x, int& i);
void lower_case(std::string& s);
void upper_case(std::string& s);
std::string l_case(const std::string& s);
std::string u_case(const std::string& s);
void without_car(std::string& s, char ch);
std::string remove_car(const std::string& s, const std::string& t);
void replace_car(std::string& s, const std::string& old_text, const std::string& new_text);
// The time of day in hundredths of a second, from midnight.
long long hundredths_of_day();
void wait(double seconds);
void test_extension(std::string& name, const std::string& ext);
void test_alpha_character(const std::string& s, int& flag);
void decode_rgb_color(const std::string& s, int& colour, int& ok);
void get_rgb_color(int colour, std::string& s);
void verif_logical_item(int flag, char& ch);
// Reports the status ier of the last read: 0 or negative, Lecture_ok true; positive, a box
// ("! Problem !" or the message) and Lecture_ok false.
void gestion_des_erreurs(Graviel_Job& G, const std::string& file, const std::optional<std::string>& message = std::nullopt);
void get_value_esd(std::string& s, double& value, double& esd);

// ---- Helpers of our own shared by the readers ----
// Left-adjusted copy (leading blanks removed) and trimmed copy.
std::string adjustl(const std::string& s);
std::string trim(const std::string& s);
// Free-format read of up to n numbers (blank, comma or tab separated); false when fewer than n
// items read as numbers.
bool read_numbers(const std::string& text, int n, std::vector<double>& out);
// Free-format values of the kinds given, one letter each: 'i' an integer (a word such as 2.0
// does not read as one), 'r' a real; false when fewer items, or one not of its kind.
bool read_values(const std::string& text, const std::string& kinds, std::vector<double>& out);
// Items of a line split as free format does (blanks and commas; a quoted text is one item).
std::vector<std::string> free_items(const std::string& text);
// A free-format number; nullopt when the item does not read as one.
std::optional<double> read_real(const std::string& item);
std::optional<int> read_int(const std::string& item);
// Fixed-column field (1-based column, width) as a real or integer; blank reads as 0.
double field_real(const std::string& line, int column, int width);
int field_int(const std::string& line, int column, int width);
// Windows-1252 text as UTF-8 (for the windowing layer).
std::string cp1252_to_utf8(const std::string& s);

}  // namespace graviel
