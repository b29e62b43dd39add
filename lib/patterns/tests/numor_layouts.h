// Writers of numor files in the block layout of the institute's instruments, for the tests: each
// block is a marker line of ten equal letters, a count line (10I8) and its text and data lines.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "text/fixed_format.h"

namespace numor_layouts {

inline std::string marker(char k) { return std::string(80, k); }

inline std::string count_line(const std::vector<int>& v) {
  std::string s;
  for (int x : v) s += fixfmt::I(x, 8);
  return s;
}

// A block with its count line values and text lines, then data lines.
struct Block {
  std::vector<std::string> lines;
};

inline Block r_block(int numor, std::vector<std::string> text = {}, int extra = 0) {
  Block b{{marker('R'), count_line({numor, static_cast<int>(text.size()), extra})}};
  for (auto& t : text) b.lines.push_back(t);
  return b;
}

// An A block whose character text is cut into 80-character lines.
inline Block a_block(const std::string& text, std::vector<std::string> comments = {}) {
  Block b{{marker('A'), count_line({static_cast<int>(text.size()), static_cast<int>(comments.size())})}};
  for (auto& t : comments) b.lines.push_back(t);
  for (std::size_t i = 0; i < text.size(); i += 80) b.lines.push_back(text.substr(i, 80));
  return b;
}

inline Block s_block(int s1 = 0) { return Block{{marker('S'), count_line({s1, 0, 0, 0, 0, 0})}}; }

inline Block f_block(const std::vector<double>& v, std::vector<std::string> comments = {}) {
  Block b{{marker('F'), count_line({static_cast<int>(v.size()), static_cast<int>(comments.size())})}};
  for (auto& t : comments) b.lines.push_back(t);
  std::string line;
  for (std::size_t i = 0; i < v.size(); ++i) {
    line += fixfmt::E(v[i], 16, 8);
    if (i % 5 == 4 || i + 1 == v.size()) b.lines.push_back(line), line.clear();
  }
  return b;
}

inline Block int_block(char kind, const std::vector<int>& v) {
  const std::size_t per = kind == 'J' ? 8 : 10;
  const int width = kind == 'J' ? 10 : 8;
  Block b{{marker(kind), count_line({static_cast<int>(v.size()), 0})}};
  std::string line;
  for (std::size_t i = 0; i < v.size(); ++i) {
    line += fixfmt::I(v[i], width);
    if (i % per == per - 1 || i + 1 == v.size()) b.lines.push_back(line), line.clear();
  }
  return b;
}

inline std::vector<std::string> join(const std::vector<Block>& blocks) {
  std::vector<std::string> lines;
  for (const Block& b : blocks) lines.insert(lines.end(), b.lines.begin(), b.lines.end());
  return lines;
}

inline void write_lines(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path);
  for (const auto& l : lines) out << l << '\n';
}

// The first text block of a numor: instrument, experiment name (10) and date (18).
inline std::string header_text(const std::string& instrm, const std::string& exp, const std::string& date) {
  return fixfmt::pad(instrm, 4) + fixfmt::pad(exp, 10) + fixfmt::pad(date, 18);
}

inline std::vector<double> ramp(int n, double start = 1.0) {
  std::vector<double> v(n);
  for (int i = 0; i < n; ++i) v[i] = start + i;
  return v;
}

// A QK5 numor: R, A, A, S, six F blocks and the J block of 1600 counts (count i is 10 + i).
inline std::vector<std::string> qk5_numor(int numor, double wave = 2.52, double start = 5.0) {
  std::vector<double> f1(10, 0.0);
  f1[3] = wave;
  std::vector<double> f5(60, 0.0);
  f5[50] = 125000.0;
  f5[51] = 300.0;
  std::vector<double> f6 = {0.0, 10.0, 11.0, 12.0, start};
  std::vector<int> counts(1600);
  for (int i = 0; i < 1600; ++i) counts[i] = 10 + i;
  return join({r_block(numor), a_block(header_text("QK5", "exp01", "19-Dec-26 10:00")),
               a_block("Title : Powder run 12\tLocal contact: X"), s_block(), f_block(f1),
               f_block({1.0}), f_block({2.0}), f_block({3.0}), f_block(f5), f_block(f6),
               int_block('J', counts)});
}

// A QB3 numor: monitor 90000, time 45, 400 counts 1 .. 400 from 10.5 degrees.
inline std::vector<std::string> qb3_numor(int numor) {
  std::vector<int> i2 = {90000, 45000, 10500};
  for (int k = 1; k <= 400; ++k) i2.push_back(k);
  std::vector<double> f1(48, 0.0);
  f1[17] = 1.594;
  return join({r_block(numor), a_block(header_text("QB3", "e", "d")), a_block("QB3 title"), s_block(),
               f_block(f1), int_block('I', std::vector<int>(10, 3)), int_block('I', i2)});
}

}  // namespace numor_layouts
