// The reflection list and the marker values of a refinement control file.
#include "patterns/ksx_layout_reflection_list.h"

namespace KSX_Pattern_Layouts {

namespace {

std::string_view record(std::string_view line, std::size_t width) { return line.substr(0, width); }

// Whether line holds marker. The wavelength marker is compared without case: the suite's own
// writer puts "! Lambda1" where the marker reads "! lambda1", and compared exactly the wavelength
// of every control file the suite writes would be dropped without a word, the hkl tools working
// on with another wavelength (a failure reported as success). The other markers are compared as
// written.
bool holds(std::string_view line, std::string_view marker) {
  if (marker != Control_Wave_Marker) return line.find(marker) != std::string_view::npos;
  for (std::size_t k = 0; k + marker.size() <= line.size(); ++k)
    if (starts_with_nocase(line.substr(k), marker)) return true;
  return false;
}

// The n free-format numbers after the first line holding marker: they start on the next line
// and run over further lines (blank ones passed) until n are read. False when there is no marker,
// or, with a fault, when the file ends first or an item is not a number.
bool values_after(Buffer_Source& source, std::string_view marker, std::span<double> values, const char* key,
                  std::vector<Layout_Failure>& faults) {
  source.rewind();
  std::string_view raw;
  while (source.next(raw)) {
    if (!holds(record(raw, 256), marker)) continue;
    std::size_t count = 0;
    while (count < values.size()) {
      if (!source.next(raw)) {
        faults.push_back(Layout_Failure{Failure_Code::End_Of_File, source.line_number() + 1, key, {}});
        return false;
      }
      const Items_Read r = scan_reals(record(raw, 256), values.subspan(count));
      count += r.count;
      if (r.status != Scan::OK) {
        faults.push_back(Layout_Failure{Failure_Code::Bad_Value, source.line_number(), key, {}});
        return false;
      }
    }
    return true;
  }
  return false;
}

}  // namespace

bool read_reflection_list(Line_Source& source, Reflection_List& list, Layout_Failure& failure) {
  list = Reflection_List{};
  std::string_view raw;
  while (source.next(raw)) {
    const std::string_view line = left_adjusted(record(raw, 132));
    // A blank line holds no position: counted as a reflection it would stand at whatever the
    // store held there (a plainly wrong result).
    if (line.empty()) continue;
    const std::size_t p = line.find(' ');  // the text starts after the first blank
    std::string_view field = line.substr(0, p), item;
    double x = 0.0;
    if (!next_item(field, item) || scan_real(item, x) != Scan::OK)
      return fail(failure, Failure_Code::Bad_Value, source.line_number(), "position");
    list.position.push_back(x);
    list.line.push_back(source.line_number());
    const std::string_view text = p == std::string_view::npos ? std::string_view() : left_adjusted(line.substr(p + 1));
    const std::size_t e = text.find_last_not_of(' ');
    list.text.emplace_back(e == std::string_view::npos ? std::string_view() : text.substr(0, e + 1));
  }
  return true;
}

Control_File_Values read_control_file_values(Buffer_Source& source) {
  Control_File_Values values;
  std::array<double, 6> cell{};
  if (values_after(source, Control_Cell_Marker, cell, "cell", values.faults)) values.cell = cell;
  double w = 0.0;
  if (values_after(source, Control_Wave_Marker, std::span<double>(&w, 1), "wavelength", values.faults)) values.wavelength = w;
  source.rewind();
  std::string_view raw;
  while (source.next(raw)) {
    const std::string_view l = record(raw, 256);
    const std::size_t at = l.find(Control_Group_Marker);
    if (at == std::string_view::npos) continue;
    const std::string_view symbol = left_adjusted(l.substr(0, at)).substr(0, 20);
    const std::size_t e = symbol.find_last_not_of(' ');
    values.space_group = std::string(e == std::string_view::npos ? std::string_view() : symbol.substr(0, e + 1));
    values.space_group_line = source.line_number();
    break;
  }
  return values;
}

}  // namespace KSX_Pattern_Layouts
