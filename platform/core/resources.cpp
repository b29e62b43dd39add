/*
 * Reads a resource script line by line and fills a Resource_Set with string tables, menus,
 * dialogs, tool bars, bitmaps and icons. load_program_resources finds the file, load_resources
 * reads it whole, and parse_resources hands the text to a Parser, whose run splits each line into
 * words and passes them to the line method of the open block. A cursor i is threaded through the
 * helpers and stands on the last word taken whenever one of them succeeds. The first error stops
 * the parse and is reported through Resource_Error and Resource_Error_Text. Entries go straight
 * into the caller's set, so a failed parse leaves there whatever was read before the bad line.
 */
#include "platform/core/resources.h"

#include "platform/core/environment.h"
#include "platform/core/field_length.h"
#include "text/ksx_string_utilities.h"
#include "text/number_words.h"
#include "text/text_lines.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace platform {

// A linear search that returns the first field with the id, or null. The result points into
// fields, so adding or removing fields may leave it dangling.
Field* Dialog_Store::field(int field_id) {
  for (Field& f : fields)
    if (f.id == field_id) return &f;
  return nullptr;
}

const Field* Dialog_Store::field(int field_id) const {
  for (const Field& f : fields)
    if (f.id == field_id) return &f;
  return nullptr;
}

namespace {

// Searches depth first in menu order and returns the first match. A popup is never returned
// itself, even when its own id equals the one sought; only the items below it are looked at.
Menu_Item* find_item(std::vector<Menu_Item>& items, int id) {
  for (Menu_Item& m : items) {
    if (!m.popup && m.id == id) return &m;
    if (Menu_Item* sub = find_item(m.items, id)) return sub;
  }
  return nullptr;
}

// The quoted flag keeps text apart from keywords and numbers: a quoted "end" does not close a
// block, and a quoted "5" is refused where a number is needed.
struct Word {
  std::string text;
  bool quoted = false;
};

// The state of one parse. It is filled as an aggregate in parse_resources, so the order of name,
// line_no and set matters. name is the path of the resource file: it heads the error messages and
// gives the folder that image files are relative to.
struct Parser {
  std::string name;
  int line_no = 0;
  Resource_Set& set;

  // Always returns false, so that a caller can record the error and leave in one statement. Each
  // call overwrites the text, so a method that gets false from a helper passes it on without
  // calling fail again, or the more exact message would be lost.
  bool fail(const std::string& what) {
    Resource_Error = true;
    Resource_Error_Text = name + ":" + std::to_string(line_no) + ": " + what;
    return false;
  }

  // Cuts a line at blanks, tabs and carriage returns; the last of these lets files with CR LF line
  // ends parse alike. A quote opens a text only at the start of a word: a"b is one unquoted word.
  // An unquoted word is never empty, while a quoted one may be.
  bool split(const std::string& line, std::vector<Word>& words) {
    words.clear();
    std::size_t i = 0;
    while (i < line.size()) {
      if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
        ++i;
        continue;
      }
      Word w;
      if (line[i] == '"') {
        w.quoted = true;
        ++i;
        bool closed = false;
        while (i < line.size()) {
          if (line[i] == '"') {
            // A doubled quote inside a text stands for one quote character, so "a""b" gives a"b.
            // This must be tested before the closing quote is accepted, or the text would end at
            // the first of the pair.
            if (i + 1 < line.size() && line[i + 1] == '"') {
              w.text += '"';
              i += 2;
              continue;
            }
            // The word ends at the closing quote even when no blank follows, so "a"b gives two
            // words, the quoted a and the unquoted b.
            ++i;
            closed = true;
            break;
          }
          w.text += line[i++];
        }
        if (!closed) return fail("unclosed quote");
      } else {
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
          w.text += line[i++];
      }
      words.push_back(std::move(w));
    }
    return true;
  }

  // A number is the whole word, without a leading '+'.
  static bool signed_plus(const Word& w) { return !w.text.empty() && w.text[0] == '+'; }

  // Leaves v unchanged on failure. A quoted word is refused even when its characters form a
  // number, which keeps texts and numbers from being mixed up in a line.
  bool to_int(const Word& w, int& v) {
    const std::optional<int> x = number_words::whole_int(w.text);
    if (w.quoted || signed_plus(w) || !x) return fail("\"" + w.text + "\" is not an integer");
    v = *x;
    return true;
  }

  bool to_real(const Word& w, double& v) {
    const std::optional<double> x = number_words::whole_real(w.text);
    if (w.quoted || signed_plus(w) || !x) return fail("\"" + w.text + "\" is not a number");
    v = *x;
    return true;
  }

  // Takes words[i+1 .. i+n] as integers.
  bool ints(const std::vector<Word>& words, std::size_t& i, int n, int* out) {
    // Demands that the last number, words[i + n], exists. With 5 words, i = 2 and n = 2, the last
    // index is 4 and the call goes on; with n = 3 it would be 5 and the call fails.
    if (i + n >= words.size()) return fail("\"" + words[i].text + "\" needs " + std::to_string(n) + " numbers");
    for (int k = 0; k < n; ++k)
      if (!to_int(words[i + 1 + k], out[k])) return false;
    // i now stands on the last number taken, so the ++i of the caller's loop moves to the next
    // attribute, and a caller that refuses the value can name it as words[i].
    i += n;
    return true;
  }

  // Builds the field from "KIND ID ["text"] attributes..." in a local Field and appends it only
  // after every check has passed, so a faulty line adds nothing to the dialog. Attributes may come
  // in nearly any order; checks that need several of them wait until the end of the loop.
  bool field_line(const std::vector<Word>& words, Dialog_Store& d) {
    static const std::map<std::string, Field_Kind> kinds = {
        {"label", Field_Kind::Label},     {"group", Field_Kind::Group},
        {"text", Field_Kind::Text},       {"integer", Field_Kind::Integer},
        {"real", Field_Kind::Real},       {"check", Field_Kind::Check},
        {"radio", Field_Kind::Radio},     {"option", Field_Kind::Option},
        {"list", Field_Kind::List},       {"trackbar", Field_Kind::Trackbar},
        {"progress", Field_Kind::Progress}, {"picture", Field_Kind::Picture},
        {"grid", Field_Kind::Grid},       {"tab", Field_Kind::Tab},
        {"tree", Field_Kind::Tree},       {"button", Field_Kind::Button}};
    auto k = kinds.find(words[0].text);
    if (words[0].quoted || k == kinds.end()) return fail("unknown field kind \"" + words[0].text + "\"");
    if (words.size() < 2) return fail("field without an id");
    Field f;
    f.kind = k->second;
    if (!to_int(words[1], f.id)) return false;
    // Ids need to be unique only within one dialog; the same id may appear in another one.
    if (d.field(f.id)) return fail("field " + words[1].text + " defined twice in dialog " + std::to_string(d.id));
    std::size_t i = 2;
    // Only a text directly after the id becomes the field's text. A quoted word met later, where
    // an attribute is expected, is an error.
    if (i < words.size() && words[i].quoted) f.text = words[i++].text;
    for (; i < words.size(); ++i) {
      const std::string& a = words[i].text;
      int v[2];
      if (words[i].quoted) return fail("unexpected text \"" + a + "\"");
      if (a == "at") {
        if (!ints(words, i, 2, v)) return false;
        f.x = v[0], f.y = v[1];
      } else if (a == "size") {
        if (!ints(words, i, 2, v)) return false;
        f.width = v[0], f.height = v[1];
      } else if (a == "range") {
        double lo, hi;
        if (i + 2 >= words.size()) return fail("\"range\" needs 2 numbers");
        if (!to_real(words[i + 1], lo) || !to_real(words[i + 2], hi)) return false;
        // Equal limits are accepted, which leaves exactly one value in the range.
        if (lo > hi) return fail("range " + words[i + 1].text + " " + words[i + 2].text + " is empty");
        f.low = lo, f.high = hi;
        i += 2;
      } else if (a == "format") {
        if (i + 1 >= words.size()) return fail("\"format\" needs a value");
        f.format = words[++i].text;
      } else if (a == "group") {
        if (!ints(words, i, 1, v)) return false;
        f.group = v[0];
      } else if (a == "page") {
        // A tab control names its pages' child dialogs one "page" at a time, in order.
        if (!ints(words, i, 1, v)) return false;
        // The first page also goes into f.page, while the list receives all of them: "page 11 page
        // 12" gives f.page = 11 and pages 11, 12.
        if (f.parts.pages.empty()) f.page = v[0];
        f.parts.pages.push_back(v[0]);
      } else if (a == "columns") {
        if (!ints(words, i, 1, v)) return false;
        f.columns = v[0];
      } else if (a == "rows" && f.kind == Field_Kind::Grid) {
        if (!ints(words, i, 1, v)) return false;
        if (v[0] < 0) return fail("a grid cannot have " + words[i].text + " rows");
        // Sizes the rows at once, because "labels" compares its count with them while the line is
        // still being read. "rows" must therefore stand before "labels".
        f.cells.resize(v[0]);
      } else if (a == "labels" && f.kind == Field_Kind::Grid) {
        // "rows N labels "a" "b" ...": the row headings, from the first row on.
        f.grid.row_labels.clear();
        while (i + 1 < words.size() && words[i + 1].quoted) f.grid.row_labels.push_back(words[++i].text);
        if (f.grid.row_labels.size() > f.cells.size())
          return fail("grid " + std::to_string(f.id) + " has more row labels than rows");
      } else if (a == "column" && f.kind == Field_Kind::Grid) {
        if (!grid_column(words, i, f)) return false;
      } else if (a == "font") {
        // "font "NAME" SIZE [bold]"
        if (i + 2 >= words.size() || !words[i + 1].quoted) return fail("\"font\" needs a name and a size");
        // Steps onto the name, since ints reads the words after the one that i stands on.
        f.font_name = words[++i].text;
        if (!ints(words, i, 1, v)) return false;
        if (v[0] <= 0) return fail("font size " + words[i].text + " is not a size");
        f.font_size = v[0];
        // "bold" is optional, so it is looked at ahead and i moves only when the word is there.
        // Any other word is left for the attribute loop.
        if (i + 1 < words.size() && words[i + 1].text == "bold" && !words[i + 1].quoted) f.font_bold = true, ++i;
      } else if (a == "colour") {
        int rgb[3];
        if (!ints(words, i, 3, rgb)) return false;
        for (int c : rgb)
          if (c < 0 || c > 255) return fail("colour value " + std::to_string(c) + " is not in 0-255");
        // Packs the colour with red in the lowest byte: "colour 255 128 0" gives 255 + 128 * 256 =
        // 33023. The range check above keeps a component from spilling into its neighbour's bits.
        f.parts.fore = rgb[0] | (rgb[1] << 8) | (rgb[2] << 16);
      } else if (a == "step" && f.kind == Field_Kind::Real) {
        if (i + 1 >= words.size()) return fail("\"step\" needs a number");
        if (!to_real(words[++i], f.real_step)) return false;
        // Written as a negated comparison, so that a value that compares false with everything,
        // such as a NaN, is refused together with zero and negative steps.
        if (!(f.real_step > 0)) return fail("step " + words[i].text + " is not positive");
      } else if (a == "step" && (f.kind == Field_Kind::Integer || f.kind == Field_Kind::Trackbar)) {
        if (!ints(words, i, 1, v)) return false;
        if (v[0] <= 0) return fail("step " + words[i].text + " is not positive");
        // The step of an integer field or trackbar is kept apart from real_step, which a real
        // field uses. For other kinds "step" ends as an unknown attribute.
        f.parts.small_step = v[0];
      } else if (a == "bitmap" && (f.kind == Field_Kind::Button || f.kind == Field_Kind::Picture || f.kind == Field_Kind::Radio ||
                                    f.kind == Field_Kind::Check)) {
        if (!ints(words, i, 1, v)) return false;
        if (v[0] <= 0) return fail("bitmap " + words[i].text + " is not a resource number");
        f.parts.image = v[0];
      } else if (a == "items") {
        while (i + 1 < words.size() && words[i + 1].quoted) f.items.push_back(words[++i].text);
      } else if (a == "spin") {
        f.spin = true;
      } else if (a == "default") {
        f.default_button = true;
      } else if (a == "checked") {
        f.int_value = 1;
      } else if (a == "disabled") {
        // "disabled", "hidden" and "readonly" write the same state, so the last one in the line
        // wins; they do not combine.
        f.state = Field_Disabled;
      } else if (a == "hidden") {
        f.state = Field_Hidden;
      } else if (a == "readonly") {
        f.state = Field_Read_Only;
      } else if (bool taken = false; !field_limit_word(words, i, f, taken)) {
        return false;
      } else if (!taken) {
        // taken was declared in the condition of the branch before and is still in scope here.
        // Reaching this line means that field_limit_word raised no error but did not know the word
        // for this kind of field.
        return fail("unknown attribute \"" + a + "\"");
      }
    }
    // Waits for the end of the line because "selected" may stand before "items", and a text
    // field's text is read before its "length".
    if (!check_field_limits(f)) return false;
    if (f.kind == Field_Kind::Grid) grid_normalise(f);
    if (f.kind == Field_Kind::Tab && !f.parts.pages.empty()) {
      // Gives each page its own state, index for index with pages, so the two lists must keep the
      // same length. The tab starts with int_value 1.
      f.parts.page_states.assign(f.parts.pages.size(), Field_Enabled);
      f.int_value = 1;
    }
    // The initial value of a number field is its text.
    if (f.kind == Field_Kind::Integer && !f.text.empty()) {
      // The text came from a quoted word, which to_int would refuse, so it is wrapped again as an
      // unquoted one. An initial value that is not a whole number is thus an error in the line.
      if (!to_int(Word{f.text, false}, f.int_value)) return false;
    } else if (f.kind == Field_Kind::Real && !f.text.empty()) {
      if (!to_real(Word{f.text, false}, f.real_value)) return false;
    }
    d.fields.push_back(std::move(f));
    return true;
  }

  // "column N KIND ["heading"] [items "a" "b" ...]" of a grid: words[i] is "column".
  bool grid_column(const std::vector<Word>& words, std::size_t& i, Field& f) {
    static const std::map<std::string, Cell_Kind> kinds = {{"string", Cell_Kind::String},
                                                           {"integer", Cell_Kind::Integer},
                                                           {"real", Cell_Kind::Real},
                                                           {"check", Cell_Kind::Check},
                                                           {"option", Cell_Kind::Option}};
    int n = 0;
    if (!ints(words, i, 1, &n)) return false;
    // The bound comes before the resize below, so a mistyped column number cannot ask for a huge
    // grid.
    if (n < 1 || n > 1000) return fail("grid column " + words[i].text + " is out of range");
    if (i + 1 >= words.size()) return fail("grid column " + words[i].text + " needs a kind");
    auto k = kinds.find(words[i + 1].text);
    if (words[i + 1].quoted || k == kinds.end()) return fail("unknown cell kind \"" + words[i + 1].text + "\"");
    ++i;
    // Columns may be given in any order or with gaps: "column 3" in an empty grid creates columns
    // 1 to 3, the first two with default settings until their own words arrive. The list only
    // grows, so columns set earlier are kept.
    if (f.grid.columns.size() < static_cast<std::size_t>(n)) f.grid.columns.resize(n);
    // A reference into the list just resized. It stays valid because nothing adds columns until
    // this method returns.
    Grid_Column& c = f.grid.columns[n - 1];
    c.kind = k->second;
    if (i + 1 < words.size() && words[i + 1].quoted) c.label = words[++i].text;
    if (i + 1 < words.size() && words[i + 1].text == "items" && !words[i + 1].quoted) {
      ++i;
      while (i + 1 < words.size() && words[i + 1].quoted) c.items.push_back(words[++i].text);
    }
    if (i + 1 < words.size() && words[i + 1].text == "readonly" && !words[i + 1].quoted) {
      ++i;
      c.state = Field_Read_Only;
    }
    // Hands over with i on the last word taken, and column_limits keeps that rule when it returns
    // to the attribute loop of field_line.
    return column_limits(words, i, c, n);
  }

  // "selected N" (option and list boxes: the item chosen at load, from 1), "background R G B"
  // (labels) and "length N" (text fields: at most N characters) at words[i]; taken is false
  // when words[i] is none of them. False on an error.
  bool field_limit_word(const std::vector<Word>& words, std::size_t& i, Field& f, bool& taken) {
    const std::string& a = words[i].text;
    int v[3];
    if (a == "selected" && (f.kind == Field_Kind::Option || f.kind == Field_Kind::List)) {
      if (!ints(words, i, 1, v)) return false;
      if (v[0] < 1) return fail("selected item " + words[i].text + " is not an item number");
      f.int_value = v[0];
    } else if (a == "background" && f.kind == Field_Kind::Label) {
      if (!ints(words, i, 3, v)) return false;
      for (int c : v)
        if (c < 0 || c > 255) return fail("colour value " + std::to_string(c) + " is not in 0-255");
      // The same packing as the fore colour, with red in the lowest byte.
      f.parts.back = v[0] | (v[1] << 8) | (v[2] << 16);
    } else if (a == "length" && f.kind == Field_Kind::Text) {
      if (!ints(words, i, 1, v)) return false;
      if (v[0] < 1) return fail("length " + words[i].text + " is not a length");
      f.max_length = v[0];
    } else if (a == "multiline" && f.kind == Field_Kind::Text) {
      f.multi_line = true;
    } else {
      return true;
    }
    taken = true;
    return true;
  }

  // What the whole field line must agree with: the chosen item is one of the items, the text
  // fits the length.
  bool check_field_limits(const Field& f) {
    // Items count from 1, so the highest valid choice equals the number of items: with two items,
    // "selected 2" passes and "selected 3" fails. A value of 0 passes even for an empty list.
    if ((f.kind == Field_Kind::Option || f.kind == Field_Kind::List) && f.int_value > static_cast<int>(f.items.size()))
      return fail("field " + std::to_string(f.id) + " has no item " + std::to_string(f.int_value));
    // The text fits if cutting it to the limit changes nothing, which leaves the way characters
    // are counted to cut_to_length. A max_length of 0 means that there is no limit to check.
    if (f.max_length > 0 && cut_to_length(f.text, f.max_length) != f.text)
      return fail("the text of field " + std::to_string(f.id) + " is longer than " + std::to_string(f.max_length) +
                  " characters");
    return true;
  }

  // The words after a grid column's kind and heading: "range LO HI", "min LO", "max HI" (a
  // number column's values), "step X" (its spinner's step), "spin" (spinner buttons) and
  // "readonly", in any order; words[i] is the last word taken so far.
  bool column_limits(const std::vector<Word>& words, std::size_t& i, Grid_Column& c, int n) {
    const bool integer = c.kind == Cell_Kind::Integer;
    // Reads a limit in the column's own kind: an integer column refuses 2.5, although the limits
    // of both kinds are stored as reals.
    const auto number = [&](const Word& w, double& x) {
      if (!integer) return to_real(w, x);
      int k;
      if (!to_int(w, k)) return false;
      x = k;
      return true;
    };
    // Looks at words[i + 1] and takes it only when it is known, so a word such as "size" after the
    // column stays for field_line. With i on the kind, "range 0 9" adds 2 for the numbers and the
    // loop's own ++i accounts for the keyword, which leaves i on the 9.
    for (; i + 1 < words.size() && !words[i + 1].quoted; ++i) {
      const std::string& a = words[i + 1].text;
      const bool limit = a == "range" || a == "min" || a == "max" || a == "step" || a == "spin";
      // Refuses the word here instead of leaving it to field_line, where "range" would be taken as
      // an attribute of the whole grid.
      if (limit && !integer && c.kind != Cell_Kind::Real)
        return fail("\"" + a + "\" needs a number column, grid column " + std::to_string(n) + " is not one");
      double lo, hi;
      if (a == "range") {
        if (i + 3 >= words.size()) return fail("\"range\" needs 2 numbers");
        if (!number(words[i + 2], lo) || !number(words[i + 3], hi)) return false;
        if (lo > hi) return fail("range " + words[i + 2].text + " " + words[i + 3].text + " is empty");
        c.low = lo, c.high = hi;
        i += 2;
      } else if (a == "min" || a == "max") {
        if (i + 2 >= words.size()) return fail("\"" + a + "\" needs a number");
        if (!number(words[i + 2], lo)) return false;
        (a == "min" ? c.low : c.high) = lo;
        // Checked after each single limit, once both are known, so "min 5 max 3" and "max 3 min 5"
        // fail alike. A column with one limit stays open on the other side.
        if (c.low && c.high && *c.low > *c.high) return fail("grid column " + std::to_string(n) + " has an empty range");
        ++i;
      } else if (a == "step") {
        if (i + 2 >= words.size()) return fail("\"step\" needs a number");
        if (!number(words[i + 2], c.step)) return false;
        if (!(c.step > 0)) return fail("step " + words[i + 2].text + " is not positive");
        ++i;
      } else if (a == "spin") {
        c.spin = true;
      } else if (a == "readonly") {
        c.state = Field_Read_Only;
      } else {
        // Leaves the loop without moving i, so the next step of the attribute loop in field_line
        // lands on this word.
        break;
      }
    }
    return true;
  }

  // "button ID ["text"] [bitmap "file"] [tip "text"] [status "text"] [checked] [greyed] [hidden]" or
  // "separator" of a tool bar.
  bool toolbar_line(const std::vector<Word>& words, Toolbar& t) {
    Toolbar_Button b;
    if (words[0].text == "separator" && !words[0].quoted) {
      if (words.size() != 1) return fail("text after \"separator\"");
      // A separator is a button entry with nothing set; it is stored in the same list to keep its
      // place among the buttons.
      t.buttons.push_back(b);
      return true;
    }
    if (words[0].text != "button" || words[0].quoted) return fail("unknown tool bar line \"" + words[0].text + "\"");
    if (words.size() < 2) return fail("\"button\" needs a command number");
    if (!to_int(words[1], b.command)) return false;
    if (b.command <= 0) return fail("command " + words[1].text + " is not a command number");
    std::size_t i = 2;
    if (i < words.size() && words[i].quoted) b.text = words[i++].text;
    for (; i < words.size(); ++i) {
      const std::string& a = words[i].text;
      // Tells whether a quoted text follows. Words that need one test it in their condition, so
      // "tip" without a text falls through to the "unexpected" error.
      const bool has_text = i + 1 < words.size() && words[i + 1].quoted;
      if (words[i].quoted) return fail("unexpected text \"" + a + "\"");
      if (a == "bitmap" && has_text) {
        b.bitmap = words[++i].text;
      } else if (a == "bitmap") {
        // "bitmap" without a quoted file name must be followed by a resource number. The file name
        // and the number are stored apart, and a line that gives both fills both.
        int v;
        if (!ints(words, i, 1, &v)) return false;
        if (v <= 0) return fail("bitmap " + words[i].text + " is not a resource number");
        b.bitmap_id = v;
      } else if (a == "standard") {
        if (!standard_word(words, i, b.standard)) return false;
      } else if (a == "tip" && has_text) {
        b.tip = words[++i].text;
      } else if (a == "status" && has_text) {
        b.status = words[++i].text;
      } else if (a == "key" && has_text) {
        b.key = words[++i].text;
        if (b.key.empty()) return fail("empty key of tool bar button " + words[1].text);
      } else if (a == "checked") {
        b.checked = true;
      } else if (a == "greyed") {
        b.greyed = true;
      } else if (a == "hidden") {
        b.hidden = true;
      } else {
        return fail("unexpected \"" + a + "\" in a tool bar button");
      }
    }
    // A button needs at least one of text, bitmap file, bitmap number or standard image, since it
    // would have nothing to show otherwise. Having both a text and an image is allowed.
    if (b.text.empty() && b.bitmap.empty() && !b.bitmap_id && b.standard == Standard_Image::None)
      return fail("button " + words[1].text + " has neither a text nor a bitmap");
    t.buttons.push_back(std::move(b));
    return true;
  }

  // "standard X" (words[i] is "standard"): a standard image by name or strip position.
  bool standard_word(const std::vector<Word>& words, std::size_t& i, Standard_Image& out) {
    if (i + 1 >= words.size()) return fail("\"standard\" needs an image name or position");
    // Moves i before the checks, so that the error below names the refused word and, on success, i
    // stands on the last word taken.
    const std::optional<Standard_Image> s = standard_image(words[++i].text);
    if (words[i].quoted || !s) return fail("unknown standard image \"" + words[i].text + "\"");
    out = *s;
    return true;
  }

  // A line of a "bitmaps" or "icons" block: the key (a number; for icons also a name), then
  // an image file ("path", relative to the resource file's folder) or "standard X".
  bool image_line(const std::vector<Word>& words, bool icons) {
    const char* what = icons ? "icon" : "bitmap";
    std::string key;
    int id = 0;
    if (icons && words[0].quoted) {
      if (words[0].text.empty()) return fail("an icon needs a number or a name");
      // Names are stored in their l_case form, so a lookup has to use the same form to find them.
      key = KSX_String_Utilities::l_case(words[0].text);
    } else {
      if (!to_int(words[0], id)) return false;
      if (id <= 0) return fail(std::string(what) + " " + words[0].text + " is not a resource number");
      // A numbered icon is stored under its digits, in the same map as the named ones. Icon 5 and
      // an icon named "5" therefore share a key, and the second is refused as a duplicate.
      key = std::to_string(id);
    }
    Image_Source src;
    std::size_t i = 1;
    if (i < words.size() && words[i].quoted) {
      if (words[i].text.empty()) return fail("empty file name of " + std::string(what) + " " + key);
      std::filesystem::path file(words[i].text);
      // With the resource file res/app.txt, "../img/a.bmp" becomes res/../img/a.bmp, which the
      // next line shortens to img/a.bmp. Both steps work on the path's text alone, so a missing
      // image file is not noticed here. An absolute path keeps its place.
      if (file.is_relative()) file = std::filesystem::path(name).parent_path() / file;
      src.file = file.lexically_normal().string();
    } else if (i < words.size() && words[i].text == "standard") {
      if (!standard_word(words, i, src.standard)) return false;
    } else {
      return fail(std::string(what) + " " + key + " needs an image file or \"standard\"");
    }
    // In both forms i stands on the last word used, the file name or the standard image, so
    // anything after it is surplus.
    if (i + 1 < words.size()) return fail("unexpected \"" + words[i + 1].text + "\" in " + what + " " + key);
    if (icons) {
      if (set.icons.count(key)) return fail("icon " + key + " defined twice");
      set.icons[key] = std::move(src);
    } else {
      if (set.bitmaps.count(id)) return fail("bitmap " + key + " defined twice");
      set.bitmaps[id] = std::move(src);
    }
    return true;
  }

  // The words after an item's (or a popup's) text: checked, greyed, status "..", key "..".
  bool menu_attributes(const std::vector<Word>& words, std::size_t i, Menu_Item& m) {
    // Serves items and popups with one loop and tells them apart by m.popup, which must be set
    // before the call: "checked" and "key" belong to items and "id" to popups. In the wrong place
    // they end in the "unexpected" error.
    for (; i < words.size(); ++i) {
      const bool has_text = i + 1 < words.size() && words[i + 1].quoted;
      const std::string& a = words[i].text;
      if (words[i].quoted) {
        return fail("unexpected text \"" + a + "\" in a menu " + (m.popup ? "popup" : "item"));
      } else if (a == "checked" && !m.popup) {
        m.checked = true;
      } else if (a == "greyed") {
        m.greyed = true;
      } else if (a == "status" && has_text) {
        m.status = words[++i].text;
      } else if (a == "key" && has_text && !m.popup) {
        m.key = words[++i].text;
        if (m.key.empty()) return fail("empty key of menu item " + std::to_string(m.id));
      } else if (a == "id" && m.popup) {
        int v = 0;
        if (!ints(words, i, 1, &v)) return false;
        if (v <= 0) return fail("popup id " + words[i].text + " is not a command number");
        m.id = v;
      } else {
        return fail("unexpected \"" + a + "\" in a menu " + (m.popup ? "popup" : "item"));
      }
    }
    return true;
  }

  bool menu_line(const std::vector<Word>& words, std::vector<Menu_Item>& into) {
    Menu_Item m;
    std::size_t i = 1;
    if (words[0].text == "separator") {
      into.push_back(m);
      return true;
    }
    if (words[0].text == "item") {
      if (words.size() < 3 || !words[2].quoted) return fail("\"item\" needs an id and a text");
      // m.id has to be known before menu_attributes runs, because its error for an empty key names
      // the item.
      if (!to_int(words[1], m.id)) return false;
      m.text = words[2].text;
      i = 3;
    } else {
      return fail("unknown menu line \"" + words[0].text + "\"");
    }
    if (!menu_attributes(words, i, m)) return false;
    into.push_back(std::move(m));
    return true;
  }

  // Reads lines with one open block at a time. block chooses the method for each line, and table,
  // menu_stack, dialog or toolbar points to the entry in the set that the lines go to; each is set
  // when its block opens, before any line uses it.
  bool run(std::istream& in) {
    enum class Block { None, Strings, Menu, Dialog, Toolbar, Bitmaps, Icons } block = Block::None;
    Toolbar* toolbar = nullptr;
    std::map<int, std::string>* table = nullptr;
    std::vector<std::vector<Menu_Item>*> menu_stack;
    Dialog_Store* dialog = nullptr;
    int block_line = 0;
    std::string line;
    std::vector<Word> words;
    while (file_units::get_line(in, line)) {
      ++line_no;
      // A comment line is skipped whole, whatever it holds (quotes included).
      const std::size_t first = line.find_first_not_of(" \t\r");
      if (first == std::string::npos || line[first] == '#') continue;
      if (!split(line, words)) return false;
      if (words.empty() || (!words[0].quoted && words[0].text[0] == '#')) continue;
      // A quoted first word gives an empty w0, which matches no keyword. The error messages still
      // use words[0].text, so they show what was written.
      const std::string& w0 = words[0].quoted ? std::string() : words[0].text;
      if (w0 == "end") {
        if (words.size() != 1) return fail("text after \"end\"");
        if (block == Block::None) return fail("\"end\" without a block");
        // Inside a popup "end" closes only that popup. The stack holds the menu's own list at the
        // bottom and one list for each open popup above it, so the block itself ends when a single
        // list is left.
        if (block == Block::Menu && menu_stack.size() > 1) {
          menu_stack.pop_back();
        } else {
          block = Block::None;
          menu_stack.clear();
          dialog = nullptr;
          toolbar = nullptr;
        }
        continue;
      }
      switch (block) {
        case Block::None: {
          // Remembers where the block opened, for the error at the end of the input.
          block_line = line_no;
          if (w0 == "strings") {
            // "strings" is table 0; "strings ID" another table.
            table = &set.strings;
            if (words.size() > 2) return fail("text after \"strings\"");
            // "strings 0" is the same as plain "strings". A table may be opened more than once,
            // and its blocks then add to one another.
            if (words.size() == 2) {
              int id;
              if (!to_int(words[1], id)) return false;
              if (id < 0) return fail("string table " + words[1].text + " is not a table number");
              if (id > 0) table = &set.string_tables[id];
            }
            block = Block::Strings;
          } else if (w0 == "menu") {
            int id;
            // When the number itself was bad, to_int has already recorded the exact error, which
            // is kept. Resource_Error can tell the two cases apart because parse_resources clears
            // it before the run.
            if (words.size() != 2 || !to_int(words[1], id)) return Resource_Error ? false : fail("\"menu\" needs one id");
            if (set.menus.count(id)) return fail("menu " + words[1].text + " defined twice");
            Menu& m = set.menus[id];
            m.id = id;
            menu_stack = {&m.items};
            block = Block::Menu;
          } else if (w0 == "dialog") {
            int id;
            if (words.size() < 3 || !words[2].quoted) return fail("\"dialog\" needs an id and a caption");
            if (!to_int(words[1], id)) return false;
            if (set.dialogs.count(id)) return fail("dialog " + words[1].text + " defined twice");
            Dialog_Store d;
            d.id = id;
            d.caption = words[2].text;
            for (std::size_t i = 3; i < words.size(); ++i) {
              int v[2];
              if (words[i].text == "size" && !words[i].quoted) {
                if (!ints(words, i, 2, v)) return false;
                d.width = v[0], d.height = v[1];
              } else if (words[i].text == "font" && !words[i].quoted) {
                if (!ints(words, i, 1, v)) return false;
                d.font_size = v[0];
                if (i + 1 < words.size() && words[i + 1].quoted) d.font = words[++i].text;
              } else {
                return fail("unexpected \"" + words[i].text + "\" in a dialog line");
              }
            }
            // The dialog enters the set only when its opening line is fully read. dialog then
            // points to the stored object, not to the moved-from local one, so the field lines
            // fill the entry in place.
            dialog = &(set.dialogs[id] = std::move(d));
            block = Block::Dialog;
          } else if (w0 == "toolbar") {
            int id;
            if (words.size() < 2) return fail("\"toolbar\" needs an id");
            if (!to_int(words[1], id)) return false;
            if (set.toolbars.count(id)) return fail("toolbar " + words[1].text + " defined twice");
            Toolbar t;
            t.id = id;
            for (std::size_t i = 2; i < words.size(); ++i) {
              int v[2];
              if (words[i].text == "size" && !words[i].quoted) {
                if (!ints(words, i, 2, v)) return false;
                t.button_width = v[0], t.button_height = v[1];
              } else {
                return fail("unexpected \"" + words[i].text + "\" in a toolbar line");
              }
            }
            toolbar = &(set.toolbars[id] = std::move(t));
            block = Block::Toolbar;
          } else if (w0 == "bitmaps" || w0 == "icons") {
            if (words.size() != 1) return fail("text after \"" + w0 + "\"");
            block = w0 == "icons" ? Block::Icons : Block::Bitmaps;
          } else {
            return fail("unknown block \"" + words[0].text + "\"");
          }
          break;
        }
        case Block::Strings: {
          int id;
          // Within a table a repeated id replaces the earlier text without an error, unlike menus,
          // dialogs, tool bars and images, where a second definition is refused.
          if (words.size() != 2 || !words[1].quoted) return fail("a string line is an id and one text");
          if (!to_int(words[0], id)) return false;
          (*table)[id] = words[1].text;
          break;
        }
        case Block::Menu: {
          if (w0 == "popup") {
            if (words.size() < 2 || !words[1].quoted) return fail("\"popup\" needs a text");
            Menu_Item p;
            p.popup = true;
            p.text = words[1].text;
            if (!menu_attributes(words, 2, p)) return false;
            menu_stack.back()->push_back(std::move(p));
            // Takes the address after the popup is in its parent's list, since the local p has
            // been moved from. The pointer stays good while the popup is open: new entries go only
            // to the list on top of the stack, so the parent does not grow until "end" has removed
            // this pointer.
            menu_stack.push_back(&menu_stack.back()->back().items);
          } else if (!menu_line(words, *menu_stack.back())) {
            return false;
          }
          break;
        }
        case Block::Dialog:
          if (!field_line(words, *dialog)) return false;
          break;
        case Block::Toolbar:
          if (!toolbar_line(words, *toolbar)) return false;
          break;
        case Block::Bitmaps:
        case Block::Icons:
          if (!image_line(words, block == Block::Icons)) return false;
          break;
      }
    }
    if (block != Block::None) {
      // Points the message at the line that opened the block instead of the end of the file. For a
      // popup left open this is the line of its menu.
      line_no = block_line;
      return fail("block not closed by \"end\"");
    }
    return true;
  }
};

}  // namespace

Menu_Item* Menu::item(int item_id) { return find_item(items, item_id); }

// Adds to set without clearing it, so several texts can be read into one set, but an id that an
// earlier one defined counts as a duplicate. name need not be an existing file; it serves for
// messages and as the base of relative image paths.
bool parse_resources(const std::string& text, const std::string& name, Resource_Set& set) {
  Resource_Error = false;
  Resource_Error_Text.clear();
  std::istringstream in(text);
  Parser p{name, 0, set};
  return p.run(in);
}

// When no file is found, Resources is left untouched and only the error is set.
bool load_program_resources(const std::string& name) {
  const std::string path = find_resource_file(name);
  if (path.empty()) {
    Resource_Error = true;
    Resource_Error_Text = "resource file " + name + " not found (set KSX_RESOURCES to its folder)";
    return false;
  }
  return load_resources(path, Resources);
}

// Passes the path on as the parser's name, so relative image files are looked for beside the
// resource file and not in the current folder.
bool load_resources(const std::string& path, Resource_Set& set) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Resource_Error = true;
    Resource_Error_Text = path + ": cannot be opened";
    return false;
  }
  std::ostringstream s;
  // Copies the whole file in one step. An empty file sets the fail state of s, which is not
  // consulted: the text is then empty and parses as a valid set of no entries.
  s << in.rdbuf();
  return parse_resources(s.str(), path, set);
}

}  // namespace platform
