/*
 * Splits a text line into items and converts them to numbers. The readers cap the split at the
 * count they need, then parse item by item and stop at the first failure. Items are views into the
 * caller's text, which must outlive them.
 */
#include "tavrel/data_readers/free_format_input.h"

#include <optional>

#include "text/fixed_format.h"
#include "text/number_words.h"

namespace tavrel {

namespace {

// Counting the carriage return keeps it out of the last item of a CR LF line.
bool is_separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

}  // namespace

std::vector<std::string_view> free_format_items(std::string_view text, int max_items) {
  std::vector<std::string_view> items;
  std::size_t i = 0;
  while (i < text.size()) {
    if (max_items >= 0 && static_cast<int>(items.size()) >= max_items) break;
    if (is_separator(text[i])) {
      ++i;
      continue;
    }
    // A slash also cuts an item short: "1.5 2/3" gives 1.5 and 2.
    if (text[i] == '/') break;
    const std::size_t start = i;
    while (i < text.size() && !is_separator(text[i]) && text[i] != '/') ++i;
    items.push_back(text.substr(start, i - start));
  }
  return items;
}

bool parse_free_real(std::string_view item, double& value) {
  return fixfmt::parse_free_real(item, value);
}

bool parse_free_int(std::string_view item, int& value) {
  const std::optional<int> v = number_words::whole_int(item);
  if (v) value = *v;
  return v.has_value();
}

bool read_free_reals(std::string_view text, std::vector<double>& values) {
  // The cap keeps k inside values; an empty vector takes no items and gives true.
  const auto items = free_format_items(text, static_cast<int>(values.size()));
  for (std::size_t k = 0; k < items.size(); ++k)
    if (!parse_free_real(items[k], values[k])) return false;
  return items.size() == values.size();
}

bool read_free_ints(std::string_view text, std::vector<int>& values) {
  const auto items = free_format_items(text, static_cast<int>(values.size()));
  for (std::size_t k = 0; k < items.size(); ++k)
    if (!parse_free_int(items[k], values[k])) return false;
  return items.size() == values.size();
}

bool first_free_real(std::string_view text, double& value) {
  const auto items = free_format_items(text, 1);
  // Parsing into a local keeps value unchanged whatever a failed parse stores.
  double v = 0.0;
  if (items.empty() || !parse_free_real(items[0], v)) return false;
  value = v;
  return true;
}

bool first_free_int(std::string_view text, int& value) {
  const auto items = free_format_items(text, 1);
  int v = 0;
  if (items.empty() || !parse_free_int(items[0], v)) return false;
  value = v;
  return true;
}

}  // namespace tavrel
