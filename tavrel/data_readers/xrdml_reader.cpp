// The XRDML reader: the first 2Theta scan of the file, parsed as XML. The 2Theta positions are
// given by start and end positions or listed point by point; the counts come in an
// "intensities" (1.x schemas) or a "counts" element (later schemas). Counts of the later schemas
// are scaled by the beam-attenuation factors where the scan gives them; 1.x intensities already
// include the attenuation and are taken as they stand.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "tavrel/control_data/control_data.h"
#include "tavrel/data_readers/data_file_support.h"
#include "tavrel/data_readers/free_format_input.h"
#include "tavrel/data_readers/panalytical_readers.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

constexpr const char* Prefix = " Error reading a profile XRDML-DATA file: ";

[[noreturn]] void xrdml_error(const std::string& message, const std::string& what) {
  Write_Message(Prefix + message);
  data_file::stop_in_file(what, " Program interrupted");
}

// Element name without a namespace prefix.
bool named(const pugi::xml_node& node, const char* name) {
  const char* n = node.name();
  if (const char* colon = std::strrchr(n, ':')) n = colon + 1;
  return std::strcmp(n, name) == 0;
}

pugi::xml_node child(const pugi::xml_node& parent, const char* name) {
  for (pugi::xml_node c : parent.children())
    if (c.type() == pugi::node_element && named(c, name)) return c;
  return {};
}

// The document's text, for the line of an offset into it.
std::string_view document;

int line_at(std::ptrdiff_t offset) {
  const auto end = static_cast<std::ptrdiff_t>(std::min(static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0)),
                                                        document.size()));
  return 1 + static_cast<int>(std::count(document.begin(), document.begin() + end, '\n'));
}

// The numbers of an element's text, blank-separated; false at an item that is not a number. A
// value that is not finite stops with the element's line.
bool numbers(const pugi::xml_node& node, std::vector<double>& out) {
  out.clear();
  for (std::string_view item : free_format_items(node.child_value())) {
    double v = 0.0;
    if (fixfmt::is_non_finite_real(item))
      data_file::stop_at(line_at(node.offset_debug()), std::string("<") + node.name() + ">: \"" + std::string(item) +
                                            "\" is not a finite number",
                         " Program interrupted");
    if (!parse_free_real(item, v)) return false;
    out.push_back(v);
  }
  return true;
}

// One number of an element's text.
double single(const pugi::xml_node& node, const char* tag) {
  std::vector<double> v;
  if (!numbers(node, v) || v.size() != 1)
    xrdml_error(std::string("<") + tag + "> string not found!", std::string("<") + tag + "> holds no single number");
  return v[0];
}

}  // namespace

void Read_XRDML_Data(int p) {
  std::string text, line;
  while (data_file::next_line(line)) text.append(line).push_back('\n');
  document = text;
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
  if (!parsed) {
    xrdml_error("end of file!", std::string("not well-formed XML at line ") + std::to_string(line_at(parsed.offset)) +
                                    ": " + parsed.description());
  }

  // The first 2Theta positions in document order; its data points hold the counts.
  pugi::xml_node positions;
  struct Finder : pugi::xml_tree_walker {
    pugi::xml_node found;
    bool for_each(pugi::xml_node& node) override {
      if (node.type() == pugi::node_element && named(node, "positions") &&
          std::strcmp(node.attribute("axis").value(), "2Theta") == 0) {
        found = node;
        return false;
      }
      return true;
    }
  } finder;
  doc.traverse(finder);
  positions = finder.found;
  if (!positions) xrdml_error("end of file!", "no <positions axis=\"2Theta\"> element");
  const pugi::xml_node points = positions.parent();

  pugi::xml_node counts;
  bool attenuated = false;  // 1.x intensities include the attenuation already
  for (const char* tag : {"intensities", "counts"}) {
    const pugi::xml_node c = child(points, tag);
    if (c && std::strcmp(c.attribute("unit").value(), "counts") == 0) {
      counts = c;
      attenuated = std::strcmp(tag, "intensities") == 0;
      break;
    }
  }
  if (!counts)
    xrdml_error("<intensities unit=\"counts\"> string not found!",
                "the 2Theta scan has no <intensities unit=\"counts\"> or <counts unit=\"counts\"> element");
  std::vector<double> c;
  if (!numbers(counts, c)) xrdml_error("error reading the intensities", "a count is not a number");
  data_file::check_point_limit(static_cast<long long>(c.size()));
  if (c.size() < 2) xrdml_error("error reading the intensities", "the scan holds fewer than two counts");
  const int n = static_cast<int>(c.size());

  std::vector<double> attenuation(c.size(), 1.0);
  const pugi::xml_node a = attenuated ? pugi::xml_node() : child(points, "beamAttenuationFactors");
  if (a) {
    if (!numbers(a, attenuation) || attenuation.size() != c.size())
      xrdml_error("error reading the intensities", "the beam-attenuation factors are not one number per count");
    for (double f : attenuation)
      if (!(f > 0.0)) xrdml_error("error reading the intensities", "a beam-attenuation factor is zero or negative");
  }

  if (const pugi::xml_node list = child(positions, "listPositions")) {
    std::vector<double> x;
    if (!numbers(list, x) || x.size() != c.size())
      xrdml_error("<startPosition> string not found!", "<listPositions> does not give one angle per count");
    for (int i = 1; i < n; ++i)
      if (!(x[static_cast<std::size_t>(i)] > x[static_cast<std::size_t>(i) - 1]))
        data_file::stop_in_file("the listed 2Theta positions do not ascend (a zero or negative step)");
    Constant_Step(p) = 0;
    for (int i = 1; i <= n; ++i) TXV(i, p) = x[static_cast<std::size_t>(i) - 1];
    Thmin(p) = x.front();
    Thmax(p) = x.back();
    Step(p) = (Thmax(p) - Thmin(p)) / (n - 1);
  } else {
    const pugi::xml_node start = child(positions, "startPosition");
    if (!start) xrdml_error("<startPosition> string not found!", "the 2Theta positions give no <startPosition>");
    const pugi::xml_node end = child(positions, "endPosition");
    if (!end) xrdml_error("<endPosition> string not found!", "the 2Theta positions give no <endPosition>");
    Thmin(p) = single(start, "startPosition");
    Thmax(p) = single(end, "endPosition");
    Step(p) = (Thmax(p) - Thmin(p)) / (n - 1);
    data_file::check_step(Step(p), "the 2Theta start and end positions");
    for (int i = 1; i <= n; ++i) TXV(i, p) = Thmin(p) + (i - 1) * Step(p);
  }
  NPTS(p) = n;
  // A count c scaled by the factor a (1 for 1.x intensities): intensity c a, variance c a^2 (a
  // count at or below 1e-5 takes the variance of one count).
  for (int i = 1; i <= n; ++i) {
    const double raw = c[static_cast<std::size_t>(i) - 1], a = attenuation[static_cast<std::size_t>(i) - 1];
    Y(i, p) = raw * a;
    VAR(i, p) = (raw > 1.0e-5 ? raw : 1.0) * a * a;
  }
}

}  // namespace tavrel
