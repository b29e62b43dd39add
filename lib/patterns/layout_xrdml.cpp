// The XRDML parser (ksx_layout_xrdml.h). The document is parsed in place with pugixml's minimal
// options (no entity or line-end conversion), so every element text stays where it stands in the
// file and a fault is told at the line of the item concerned. The counts are scanned straight
// from the element text.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "patterns/ksx_layout_xrdml.h"

namespace KSX_Pattern_Layouts {

namespace {

// The document: a copy the XML parser works in, and the file line of its first character.
struct Document {
  std::string text;
  int first_line = 1;
  int last_line = 0;  // the file's last line, for what is missing
  bool converted = false;  // parsed from a copy in UTF-8 (the file is in another encoding)

  // The line of a character of the text; 0 for one outside it (a document in another encoding
  // than UTF-8 is converted by the parser into a buffer of its own, whose lines are not known).
  int line_of(const char* p) const {
    const auto at = reinterpret_cast<std::uintptr_t>(p), begin = reinterpret_cast<std::uintptr_t>(text.data());
    if (converted || at < begin || at > begin + text.size()) return 0;
    return first_line + static_cast<int>(std::count(text.data(), text.data() + (at - begin), '\n'));
  }
  int line_of(const pugi::xml_node& node) const {
    const std::ptrdiff_t at = node.offset_debug();
    if (converted) return 0;
    return at < 0 ? last_line : line_of(text.data() + at);
  }
};

// The rest of the source as one text. A text in memory is copied whole from where it stands; a
// unit is read line by line.
void take_document(Line_Source& source, Document& doc) {
  doc.first_line = source.line_number() + 1;
  std::string_view line;
  if (source.in_memory()) {
    if (source.next(line)) {
      const std::string& all = source.text();
      doc.text.assign(all, static_cast<std::size_t>(line.data() - all.data()));
      while (source.next(line)) {
      }
    }
  } else {
    while (source.next(line)) doc.text.append(line).push_back('\n');
  }
  doc.last_line = source.line_number();
}

// Element name without a namespace prefix.
bool named(const pugi::xml_node& node, const char* name) {
  if (node.type() != pugi::node_element) return false;
  const char* n = node.name();
  if (const char* colon = std::strrchr(n, ':')) n = colon + 1;
  return std::strcmp(n, name) == 0;
}

pugi::xml_node child(const pugi::xml_node& parent, const char* name) {
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
    if (named(c, name)) return c;
  return {};
}

// The first element of the name in the subtree under node, in document order.
pugi::xml_node descendant(const pugi::xml_node& node, const char* name) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (named(c, name)) return c;
    if (pugi::xml_node d = descendant(c, name)) return d;
  }
  return {};
}

bool attribute_is(const pugi::xml_node& node, const char* name, const char* value) {
  return std::strcmp(node.attribute(name).value(), value) == 0;
}

struct Reader {
  const Document& doc;
  Layout_Result& r;

  // The reals of an element's text appended to out; false (with the fault at the item's line)
  // at an item that is not a finite number.
  bool numbers(const pugi::xml_node& node, const char* key, std::vector<double>& out) {
    std::string_view rest = node.child_value();
    std::string_view item;
    double v = 0.0;
    Scan status = Scan::OK;
    while (next_real(rest, item, v, status)) {
      switch (status) {
        case Scan::OK:
          out.push_back(v);
          break;
        case Scan::Not_Finite:
          return fail(r, Failure_Code::Not_Finite, doc.line_of(item.data()), std::string(item),
                      std::string("<") + key + "> holds a value that is not a finite number");
        case Scan::Not_Number:
          return fail(r, Failure_Code::Bad_Value, doc.line_of(item.data()), key,
                      std::string("<") + key + "> holds an item that is not a number");
      }
    }
    return true;
  }

  // The one number of an element's text.
  bool single(const pugi::xml_node& node, const char* key, double& value) {
    std::vector<double> v;
    if (!numbers(node, key, v)) return false;
    if (v.size() != 1)
      return fail(r, Failure_Code::Bad_Value, doc.line_of(node), key, std::string("<") + key + "> holds no single number");
    value = v[0];
    return true;
  }

  // An optional value: the first element of the name under the nearest ancestor of from that
  // holds one, up to the scan's measurement (the whole document when the scan stands in none).
  bool optional_value(const pugi::xml_node& from, const char* name, std::optional<double>& value) {
    for (pugi::xml_node at = from; at; at = at.parent()) {
      if (const pugi::xml_node found = descendant(at, name)) {
        double v = 0.0;
        if (!single(found, name, v)) return false;
        value = v;
        return true;
      }
      if (named(at, "xrdMeasurement")) break;
    }
    return true;
  }

  bool missing(const char* key, const char* detail) { return fail(r, Failure_Code::Missing_Key, doc.last_line, key, detail); }

  // The scan whose 2Theta positions element is positions.
  bool scan(const pugi::xml_node& positions, std::vector<double>& attenuation) {
    const pugi::xml_node points = positions.parent();
    pugi::xml_node counts;
    const char* counts_key = "intensities";
    bool already_attenuated = false;
    for (const char* tag : {"intensities", "counts"}) {
      const pugi::xml_node c = child(points, tag);
      if (c && attribute_is(c, "unit", "counts")) {
        counts = c;
        counts_key = tag;
        already_attenuated = std::strcmp(tag, "intensities") == 0;
        break;
      }
    }
    if (!counts)
      return missing("intensities", "the 2Theta scan has no <intensities unit=\"counts\"> or <counts unit=\"counts\">");
    r.y.reserve(std::strlen(counts.child_value()) / 4);
    if (!numbers(counts, counts_key, r.y)) return false;
    const std::size_t n = r.y.size();
    if (n < 2)
      return fail(r, Failure_Code::Too_Few_Points, doc.line_of(counts), counts_key, "the scan holds fewer than two counts");

    if (const pugi::xml_node a = already_attenuated ? pugi::xml_node() : child(points, "beamAttenuationFactors")) {
      if (!numbers(a, "beamAttenuationFactors", attenuation)) return false;
      if (attenuation.size() != n)
        return fail(r, Failure_Code::Count_Mismatch, doc.line_of(a), "beamAttenuationFactors",
                    "the beam-attenuation factors are not one number per count");
      for (std::size_t i = 0; i < n; ++i) {
        if (!(attenuation[i] > 0.0))
          return fail(r, Failure_Code::Bad_Value, doc.line_of(a), "beamAttenuationFactors",
                      "a beam-attenuation factor is zero or negative");
        r.y[i] *= attenuation[i];
      }
    }

    if (const pugi::xml_node list = child(positions, "listPositions")) {
      r.x.reserve(n);
      if (!numbers(list, "listPositions", r.x)) return false;
      if (r.x.size() != n)
        return fail(r, Failure_Code::Count_Mismatch, doc.line_of(list), "listPositions",
                    "<listPositions> does not give one angle per count");
      for (std::size_t i = 1; i < n; ++i)
        if (!(r.x[i] > r.x[i - 1]))
          return fail(r, Failure_Code::Bad_Step, doc.line_of(list), "listPositions",
                      "the listed 2Theta positions do not ascend");
      r.constant_step = false;
      r.xmin = r.x.front();
      r.xmax = r.x.back();
    } else {
      const pugi::xml_node start = child(positions, "startPosition");
      if (!start) return missing("startPosition", "the 2Theta positions give no <startPosition>");
      const pugi::xml_node end = child(positions, "endPosition");
      if (!end) return missing("endPosition", "the 2Theta positions give no <endPosition>");
      if (!single(start, "startPosition", r.xmin) || !single(end, "endPosition", r.xmax)) return false;
      if (!(r.xmax > r.xmin))
        return fail(r, Failure_Code::Bad_Step, doc.line_of(end), "endPosition",
                    "the 2Theta end position is not above the start position");
      r.constant_step = true;
      r.x.resize(n);
      const double step = (r.xmax - r.xmin) / static_cast<double>(n - 1);
      for (std::size_t i = 0; i < n; ++i) r.x[i] = r.xmin + static_cast<double>(i) * step;
    }
    r.step = (r.xmax - r.xmin) / static_cast<double>(n - 1);

    if (const pugi::xml_node t = child(points, "commonCountingTime")) {
      double v = 0.0;
      if (!single(t, "commonCountingTime", v)) return false;
      r.count_time = v;
    }
    return optional_value(points, "kAlpha1", r.wavelength1) && optional_value(points, "kAlpha2", r.wavelength2) &&
           optional_value(points, "ratioKAlpha2KAlpha1", r.ratio21);
  }
};

// The 2Theta positions elements in document order (all of them, or the first only).
void find_positions(const pugi::xml_node& node, std::vector<pugi::xml_node>& out, bool first_only) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (first_only && !out.empty()) return;
    if (named(c, "positions") && attribute_is(c, "axis", "2Theta")) {
      out.push_back(c);
      continue;
    }
    if (c.type() == pugi::node_element) find_positions(c, out, first_only);
  }
}

std::vector<Xrdml_Scan> read(Line_Source& source, bool first_only) {
  Document doc;
  take_document(source, doc);
  std::vector<Xrdml_Scan> scans;
  auto refuse = [&](Failure_Code code, int line, const char* key, std::string detail) {
    scans.emplace_back();
    fail(scans.back().result, code, line, key, std::move(detail));
    return scans;
  };
  pugi::xml_document xml;
  const pugi::xml_parse_result parsed = xml.load_buffer_inplace(doc.text.data(), doc.text.size(), pugi::parse_minimal);
  doc.converted = parsed.encoding != pugi::encoding_utf8;
  if (!parsed)
    return refuse(Failure_Code::Bad_Layout, doc.line_of(doc.text.data() + parsed.offset), "",
                  std::string("not well-formed XML: ") + parsed.description());
  std::vector<pugi::xml_node> positions;
  find_positions(xml, positions, first_only);
  if (positions.empty()) return refuse(Failure_Code::Missing_Key, doc.last_line, "positions", "no <positions axis=\"2Theta\">");
  for (const pugi::xml_node& p : positions) {
    scans.emplace_back();
    Xrdml_Scan& s = scans.back();
    Reader reader{doc, s.result};
    if (!reader.scan(p, s.attenuation)) break;
  }
  return scans;
}

}  // namespace

Xrdml_Scan read_xrdml(Line_Source& source) { return std::move(read(source, true).front()); }

std::vector<Xrdml_Scan> read_xrdml_scans(Line_Source& source) { return read(source, false); }

}  // namespace KSX_Pattern_Layouts
