// Atomic data and the molecular-weight tool (molecular_weight.h).
#include "graviel/tools/molecular_weight.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/job/graviel_job.h"
#include "text/fixed_format.h"
#include "platform/core/backend.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

namespace fx = fixfmt;

struct Element {
  int slot;
  const char* symbol;
  double weight;
};

constexpr Element Elements[] = {
    {1, "H", 1.0079},      {2, "He", 4.0026},     {3, "Li", 6.941},      {4, "Be", 9.01218},
    {5, "B", 10.81},       {6, "C", 12.011},      {7, "N", 14.0067},     {8, "O", 15.9994},
    {9, "F", 18.998404},   {10, "Ne", 20.179},    {11, "Na", 22.98977},  {12, "Mg", 24.305},
    {13, "Al", 26.98154},  {14, "Si", 28.0855},   {15, "P", 30.97376},   {16, "S", 32.06},
    {17, "Cl", 35.453},    {18, "Ar", 39.9484},   {19, "K", 39.0983},    {20, "Ca", 40.08},
    {21, "Sc", 44.9559},   {22, "Ti", 47.905},    {23, "V", 50.9415},    {24, "Cr", 51.996},
    {25, "Mn", 54.938},    {26, "Fe", 55.847},    {27, "Co", 58.9332},   {28, "Ni", 58.7},
    {29, "Cu", 63.546},    {30, "Zn", 65.38},     {31, "Ga", 69.72},     {32, "Ge", 72.59},
    {33, "As", 74.9216},   {34, "Se", 78.96},     {35, "Br", 79.904},    {36, "Kr", 83.8},
    {37, "Rb", 85.4678},   {38, "Sr", 87.62},     {39, "Y", 88.9059},    {40, "Zr", 91.22},
    {41, "Nb", 92.9064},   {42, "Mo", 95.94},     {43, "Tc", 98.0},      {44, "Ru", 101.07},
    {45, "Rh", 102.9055},  {46, "Pd", 106.4},     {47, "Ag", 107.868},   {48, "Cd", 112.41},
    {49, "In", 114.82},    {50, "Sn", 118.69},    {51, "Sb", 121.75},    {52, "Te", 127.6},
    {53, "I", 126.9045},   {54, "Xe", 131.3},     {55, "Cs", 132.9024},  {56, "Ba", 137.33},
    {57, "La", 138.9055},  {58, "Ce", 140.12},    {59, "Pr", 140.9077},  {60, "Nd", 144.24},
    {61, "Pm", 145.0},     {62, "Sm", 150.4},     {63, "Eu", 151.96},    {64, "Gd", 157.25},
    {65, "Tb", 158.9254},  {66, "Dy", 162.5},     {67, "Ho", 164.9304},  {68, "Er", 167.26},
    {69, "Tm", 168.9342},  {70, "Yb", 173.04},    {71, "Lu", 174.967},   {72, "Hf", 178.49},
    {73, "Ta", 180.9479},  {74, "W", 183.85},     {75, "Re", 186.207},   {76, "Os", 190.2},
    {77, "Ir", 192.22},    {78, "Pt", 195.09},    {79, "Au", 196.9665},  {80, "Hg", 200.59},
    {81, "Tl", 204.37},    {82, "Pb", 207.2},     {83, "Bi", 208.9804},  {84, "Po", 209.0},
    {85, "At", 210.0},     {86, "Rn", 222.0},     {87, "Fr", 223.0},     {88, "Ra", 226.0},
    {89, "Ac", 227.0278},  {90, "Th", 232.0381},  {91, "Pa", 231.0359},  {92, "U", 238.029},
    {93, "Np", 237.0482},  {94, "Pu", 244.0},     {95, "Am", 243.0},     {96, "Cm", 247.0},
    {97, "Bk", 247.0},     {98, "Cf", 251.0},     {99, "Es", 252.0},     {100, "Fm", 257.0},
    {101, "Md", 258.0},    {102, "No", 259.0},    {103, "Lw", 260.0},    {201, "D", 2.0158},
};

const std::string Dashes = "     -----------------------------------------------";

void write_line(Graviel_Job& G, const std::string& line) {
  if (platform::Window* w = platform::window(G.Molecular_Weight.mw_window)) {
    w->text += line + "\n";
    platform::changed(G.Molecular_Weight.mw_window, platform::Change::Text);
  }
}

void close_window(Graviel_Job& G) {
  if (G.Molecular_Weight.mw_window != 0 && platform::window(G.Molecular_Weight.mw_window)) platform::close_window(G.Molecular_Weight.mw_window);
  G.Molecular_Weight.mw_window = 0;
}

// One line typed by the user into the tool's window after the question written there, up to 128
// characters; nullopt when none was obtained (the window was closed). A window the user closed
// is forgotten.
std::optional<std::string> read_line(Graviel_Job& G) {
  std::optional<std::string> text = platform::read_text_line(G.Molecular_Weight.mw_window, 128);
  if (!platform::window(G.Molecular_Weight.mw_window)) G.Molecular_Weight.mw_window = 0;
  return text;
}

bool blank(const std::string& s) { return trim(adjustl(s)).empty(); }

std::string first_item(const std::string& s) {
  const std::vector<std::string> w = free_items(s);
  return w.empty() ? std::string() : w[0];
}

// The count appended to the formula: the whole part of the count in one to three digits, nothing
// from 1000 on.
std::string count_text(double count) {
  // Compared before it is made an integer: a count beyond the integer range has no whole part
  // that converts (undefined, and it wrote a star into the formula).
  if (count >= 1000.0) return "";
  const long long k = static_cast<long long>(count);
  if (k < 10) return fx::I(k, 1);
  if (k < 100) return fx::I(k, 2);
  if (k < 1000) return fx::I(k, 3);
  return "";
}

}  // namespace

void definition_data(Graviel_Job& G) {
  G.Molecular_Weight.element_symbol.fill("");
  G.Molecular_Weight.atomic_weight.fill(0.0);
  for (const Element& e : Elements) {
    G.Molecular_Weight.element_symbol[static_cast<std::size_t>(e.slot - 1)] = e.symbol;
    G.Molecular_Weight.atomic_weight[static_cast<std::size_t>(e.slot - 1)] = e.weight;
  }
  for (std::string& s : G.Molecular_Weight.element_symbol) upper_case(s);
}

void close_molecular_weight_window(Graviel_Job& G) { close_window(G); }

void molecular_weight(Graviel_Job& G) {
  G.Molecular_Weight.mw_formula.clear();
  definition_data(G);
  close_window(G);
  G.Molecular_Weight.mw_window = text_window("Molecular weight calculation:", "", Screen_Place{0.25, 0.01, 0.5, 0.4});
  push_kit::Set_Foreground(G.Molecular_Weight.mw_window);
  write_line(G, Dashes);
  write_line(G, "            Molecular weight calculation");
  write_line(G, Dashes);
  write_line(G, "");
  const std::string ask_n = "   >> Enter number of different atoms in the molecule (max=10):";
  write_line(G, ask_n);
  int n = 0;
  for (;;) {
    const std::optional<std::string> answer = read_line(G);
    if (!answer) return;
    if (blank(*answer)) return close_window(G);
    const std::optional<int> v = read_int(first_item(*answer));
    if (v) {
      n = *v;
      break;
    }
    // An answer that is not a number is asked again, saying why.
    write_line(G, "  >>> \"" + trim(adjustl(*answer)) + "\" is not a number of different atoms");
    write_line(G, ask_n);
  }
  if (n == 0 || n > MW_Max_Types) return close_window(G);
  G.Molecular_Weight.mw_n_types = std::max(n, 0);
  for (int i = 1; i <= n; ++i) {
    MW_Atom_Type& t = G.Molecular_Weight.mw_types[static_cast<std::size_t>(i - 1)];
    const std::string ask_label = "  > Enter label for atom type #" + fx::I(i, 2) + ":";
    std::string symbol;
    for (;;) {
      write_line(G, "");
      write_line(G, ask_label);
      const std::optional<std::string> answer = read_line(G);
      if (!answer) return;
      if (blank(*answer)) continue;  // only an empty line is asked again
      // The first item, cut to 4 characters and shifted left; its trailing blanks do not count.
      symbol = trim(adjustl(first_item(*answer).substr(0, 4)));
      break;
    }
    upper_case(symbol);
    const std::string ask_count = "  > Enter number of atoms (integer value) for atom type #" + fx::I(i, 2) + ":";
    double count = 0.0;
    for (;;) {
      write_line(G, "");
      write_line(G, ask_count);
      const std::optional<std::string> answer = read_line(G);
      if (!answer) return;
      if (blank(*answer)) continue;
      const std::optional<double> v = read_real(first_item(*answer));
      // Counts of 0 or less and undefined ones are asked again without a word; an answer that is
      // no number is asked again, saying why. An infinite count is asked again too: the weight
      // and the percentages would be infinite and NaN, and its digits for the formula undefined
      // (a garbage result).
      if (v && std::isfinite(*v) && *v > 0.0) {
        count = *v;
        break;
      }
      if (!v) write_line(G, "  >>> \"" + trim(adjustl(*answer)) + "\" is not a number of atoms above 0");
    }
    int slot = 0;
    for (int j = 1; j <= 201 && slot == 0; ++j)
      if (!G.Molecular_Weight.element_symbol[static_cast<std::size_t>(j - 1)].empty() && G.Molecular_Weight.element_symbol[static_cast<std::size_t>(j - 1)] == symbol)
        slot = j;
    if (slot == 0) {
      write_line(G, "");
      write_line(G, " >>> incorrect atomic symbol !!");
      write_line(G, " Press [return] key to continue");
      if (read_line(G)) close_window(G);
      return;
    }
    if (symbol.size() == 2) symbol[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(symbol[1])));
    t.symbol = symbol;
    t.count = count;
    t.slot = slot;
    const std::string second = symbol.size() >= 2 ? symbol.substr(1, 1) : " ";
    G.Molecular_Weight.mw_formula = trim(trim(G.Molecular_Weight.mw_formula) + G.Molecular_Weight.element_symbol[static_cast<std::size_t>(slot - 1)].substr(0, 1) + second);
    G.Molecular_Weight.mw_formula += count_text(count);
  }
  G.Molecular_Weight.mw_weight = G.Molecular_Weight.mw_atoms = 0.0;
  for (int i = 1; i <= n; ++i) {
    const MW_Atom_Type& t = G.Molecular_Weight.mw_types[static_cast<std::size_t>(i - 1)];
    G.Molecular_Weight.mw_weight += t.count * G.Molecular_Weight.atomic_weight[static_cast<std::size_t>(t.slot - 1)];
    G.Molecular_Weight.mw_atoms += t.count;
  }
  for (int i = 1; i <= n; ++i) {
    MW_Atom_Type& t = G.Molecular_Weight.mw_types[static_cast<std::size_t>(i - 1)];
    t.weight_percent = t.count * G.Molecular_Weight.atomic_weight[static_cast<std::size_t>(t.slot - 1)] * 100.0 / G.Molecular_Weight.mw_weight;
    t.atomic_percent = t.count * 100.0 / G.Molecular_Weight.mw_atoms;
  }
  write_line(G, "");
  write_line(G, "");
  write_line(G, "    Atom   Atomic weight   Stoechiometry        % atomic        % weight");
  write_line(G, "");
  const std::string b8(8, ' '), b10(10, ' ');
  for (int i = 1; i <= n; ++i) {
    const MW_Atom_Type& t = G.Molecular_Weight.mw_types[static_cast<std::size_t>(i - 1)];
    write_line(G, fx::A(trim(t.symbol), 8) + b10 + fx::F(G.Molecular_Weight.atomic_weight[static_cast<std::size_t>(t.slot - 1)], 8, 4) + b8 +
               fx::F(t.count, 6, 2) + b10 + fx::F(t.atomic_percent, 6, 2) + b10 + fx::F(t.weight_percent, 6, 2));
  }
  write_line(G, "");
  // A formula longer than its 22 columns is shown in full: cut to the field, it would name
  // another compound than the one whose weight is shown (a plainly wrong result).
  const std::string formula = trim(G.Molecular_Weight.mw_formula);
  write_line(G, " >> Molecular formula   :  " + (formula.size() <= 22 ? fx::A(formula, 22) : formula));
  write_line(G, " >> Molecular weight (g):  " + fx::F(G.Molecular_Weight.mw_weight, 22, 2));
  write_line(G, "");
  write_line(G, "   Press [return] key to exit");
  if (read_line(G)) close_window(G);
}

}  // namespace graviel
