// PANalytical XRDML exports (an XML document, read with pugixml).
#include <algorithm>
#include <cmath>

#include <pugixml.hpp>

#include "patterns/ksx_diffraction_patterns.h"
#include "patterns/patterns_detail.h"

namespace KSX_Diffraction_Patterns {

namespace {

using detail::Line_Input;

bool first_real(const std::string& text, double& v) {
  const auto items = detail::free_items(text);
  return !items.empty() && detail::parse_real(items[0], v);
}

void common_start(Diffraction_Pattern& p) { p.extra_value = p.monitor = p.t_sample = p.t_setting = 0.0; }

void finish(Diffraction_Pattern& p) {
  for (int i = 0; i < p.npts; ++i) p.sigma[i] = std::abs(p.y[i]);
  detail::set_y_extremes(p);
}

bool allocate(Diffraction_Pattern& p, const Line_Input& in, const char* msg) {
  Allocate_Diffraction_Pattern(p);
  if (!Pattern_Error) return true;
  in.fail(msg);
  return false;
}

}  // namespace

void Read_Pattern_XRDML(int unit, Diffraction_Pattern& pattern) {
  constexpr const char* Msg = " Error reading a profile XRDML-DATA file: end of file";
  Reset_Pattern_Error();
  common_start(pattern);
  // The document is parsed whole, so its lines are taken uncut: a scan's intensities stand on one
  // line that can be longer than any fixed record.
  Line_Input in(unit, std::string::npos);
  std::string text, line;
  std::vector<std::size_t> line_start;
  while (in.next(line)) {
    line_start.push_back(text.size());
    text += line;
    text += '\n';
  }
  const int last_line = in.line_number();
  auto line_at = [&](std::ptrdiff_t offset) {
    const auto at = std::upper_bound(line_start.begin(), line_start.end(), static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0)));
    return static_cast<int>(at - line_start.begin());
  };
  auto fail_at = [&](std::ptrdiff_t offset) { detail::set_error(Msg, in.file(), line_at(offset)); };
  // A value of an element that is not finite is refused at the element's line.
  auto finite_items = [&](const pugi::xml_node& n) {
    for (const auto& item : detail::free_items(n.child_value()))
      if (fixfmt::is_non_finite_real(item)) {
        detail::refuse_non_finite(item, in.file(), line_at(static_cast<std::ptrdiff_t>(n.offset_debug())));
        return false;
      }
    return true;
  };
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
  if (!parsed) return fail_at(parsed.offset);

  // The elements in document order; each search goes on from the element after the last found.
  std::vector<pugi::xml_node> all;
  struct Walker : pugi::xml_tree_walker {
    std::vector<pugi::xml_node>* out;
    bool for_each(pugi::xml_node& n) override {
      if (n.type() == pugi::node_element) out->push_back(n);
      return true;
    }
  } walker;
  walker.out = &all;
  doc.traverse(walker);
  auto attr_is = [](const pugi::xml_node& n, const char* a, const char* v) {
    return std::string_view(n.attribute(a).value()) == v;
  };
  auto value = [&](const pugi::xml_node& n, double& v) {
    return finite_items(n) && first_real(n.child_value(), v);
  };
  auto fail_eof = [&] { detail::set_error(Msg, in.file(), last_line); };
  std::size_t k = 0;
  bool wl = false;
  for (; k < all.size() && !wl; ++k) {
    const pugi::xml_node& n = all[k];
    if (std::string_view(n.name()) != "kAlpha1" || !attr_is(n, "unit", "Angstrom")) continue;
    const pugi::xml_node a2 = n.next_sibling();
    if (!a2 || std::string_view(a2.name()) != "kAlpha2" || !attr_is(a2, "unit", "Angstrom")) continue;
    const pugi::xml_node skipped = a2.next_sibling();
    const pugi::xml_node ratio = skipped ? skipped.next_sibling() : pugi::xml_node();
    if (!ratio || std::string_view(ratio.name()) != "ratioKAlpha2KAlpha1") continue;
    if (!value(n, pattern.wavelength1) || !value(a2, pattern.wavelength2) || !value(ratio, pattern.ratio21))
      return fail_eof();
    wl = true;
    while (k + 1 < all.size() && all[k + 1] != ratio) ++k;
    ++k;
  }
  if (!wl) return fail_eof();
  auto find = [&](const char* name, const char* attr = nullptr, const char* v = nullptr, const char* attr2 = nullptr,
                  const char* v2 = nullptr) -> pugi::xml_node {
    for (; k < all.size(); ++k) {
      const pugi::xml_node& n = all[k];
      if (std::string_view(n.name()) != name) continue;
      if (attr && !attr_is(n, attr, v)) continue;
      if (attr2 && !attr_is(n, attr2, v2)) continue;
      ++k;
      return n;
    }
    return {};
  };
  if (!find("positions", "axis", "2Theta", "unit", "deg")) return fail_eof();
  const pugi::xml_node start = find("startPosition");
  if (!start || !value(start, pattern.xmin)) return fail_eof();
  const pugi::xml_node end = find("endPosition");
  if (!end || !value(end, pattern.xmax)) return fail_eof();
  const pugi::xml_node counts = find("intensities", "unit", "counts");
  if (!counts) return fail_eof();
  if (!finite_items(counts)) return;
  const auto items = detail::free_items(counts.child_value());
  pattern.npts = std::max<int>(1, static_cast<int>(items.size()));
  if (!allocate(pattern, in, Msg)) return fail_eof();
  pattern.step = pattern.npts > 1 ? (pattern.xmax - pattern.xmin) / (pattern.npts - 1) : 0.0;
  if (items.empty()) return fail_at(static_cast<std::ptrdiff_t>(counts.offset_debug()));
  for (int i = 0; i < pattern.npts; ++i) {
    if (!detail::parse_real(items[static_cast<std::size_t>(i)], pattern.y[i]))
      return fail_at(static_cast<std::ptrdiff_t>(counts.offset_debug()));
  }
  detail::fill_grid(pattern, pattern.npts);
  finish(pattern);
}

}  // namespace KSX_Diffraction_Patterns
