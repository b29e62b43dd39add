// The reflection list (positions with a text each) and the cell, wavelength and space group of
// a refinement control file (pattern_readers.h).
#include <fstream>

#include "graviel/calc/hkl_generation.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/import/reader_support.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/shell/menu_state.h"

namespace graviel {

void open_reflections_file() {
  const std::optional<std::string> chosen =
      push_kit::Open_File_Dialog("Select a data file:", "Reflection file|*.txt", data_directory);
  if (!chosen) return;
  std::string bare;
  get_name_directory(*chosen, bare, data_directory);
  current_file_name = *chosen;
  read_reflections_file();
  if (!Lecture_ok) return;
  dessin();
  modification_menus();
}

void read_reflections_file() {
  const std::string name = readers::file_name();
  const int s = nb_pattern_to_plot + 1;
  if (s > MaxCourbes) {
    info_box = push_kit::Message_Box("!! Max_Patterns = " + std::to_string(MaxCourbes) + " in Graviel.set !!",
                                     "Graviel Warning!", platform::Buttons_OK, platform::Icon_Exclamation);
    Lecture_ok = false;
    return;
  }
  if (!reopen_data_unit(name)) {
    info_box = push_kit::Message_Box("! ERROR OPENING THE " + name + " FILE !", "Graviel message:",
                                     platform::Buttons_OK, platform::Icon_Exclamation);
    Lecture_ok = false;
    return;
  }
  Lecture_ok = true;
  lecture_lignes_commentaires(data_unit, name);
  int i = 0;
  if (Lecture_ok) {
    std::string line;
    while (readers::next_line(line, 132)) {
      line = adjustl(line);
      if (trim(line).empty()) continue;
      const std::size_t p = line.find_first_of(" \t");
      std::vector<double> v;
      if (!read_numbers(p == std::string::npos ? line : line.substr(0, p), 1, v)) {
        readers::fail_at("Error reading the reflection position");
        data_unit.close();
        return;
      }
      if (i >= MaxPoints || i >= MaxRefl) {
        readers::fail_at("More reflections than Max_Points or Max_Refl in Graviel.set");
        data_unit.close();
        return;
      }
      ++i;
      X(i, s) = v[0];
      H_ref(i).hkl = p == std::string::npos ? std::string() : trim(adjustl(line.substr(p + 1)));
    }
    if (ier > 0) {
      readers::fail_at("");
      data_unit.close();
      return;
    }
  } else if (ier > 0) {
    data_unit.close();
    return;  // a read error in the comment lines
  }
  // A file of comments alone gives an empty list (its message is shown already).
  data_unit.close();
  nombre_de_points(s) = i;
  reflection_texts_on = true;
  write_2t = false;
  reflection_file_loaded = true;
  Lecture_ok = true;
}

void read_pcr_file(const std::string& file_name, const std::string& keyword) {
  std::ifstream in(trim(file_name), std::ios::binary);
  if (!in) return;
  auto find = [&](const std::string& marker, std::string& line) {
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.size() > 256) line.resize(256);
      if (line.find(marker) != std::string::npos) return true;
    }
    return false;
  };
  std::string line;
  Hkl_Generation_Parameters_Type& hkl = hkl_generation_parameters;
  if (keyword.compare(0, 4, "CELL") == 0) {
    if (find("!     a          b         c        alpha      beta       gamma", line) && std::getline(in, line)) {
      std::vector<double> v;
      if (read_numbers(line, 6, v))
        for (int k = 0; k < 6; ++k) cell_parameters[static_cast<std::size_t>(k)] = v[static_cast<std::size_t>(k)];
    }
    hkl.hkl_cell = cell_parameters;
  } else if (keyword.compare(0, 4, "WAVE") == 0) {
    if (find("! lambda1", line) && std::getline(in, line)) {
      std::vector<double> v;
      if (read_numbers(line, 1, v)) hkl.hkl_wavelength = v[0];
    }
  } else if (keyword.compare(0, 11, "SPACE_GROUP") == 0) {
    if (find("<--Space group symbol", line)) {
      std::string symbol = adjustl(line.substr(0, line.find("<--Space group symbol")));
      if (symbol.size() > 20) symbol.resize(20);
      hkl.hkl_sg_symbol = trim(symbol);
      KSX_Crystallographic_Symmetry::Set_SpaceGroup(hkl.hkl_sg_symbol, hkl.hkl_space_group);
      hkl.hkl_sg_number = hkl.hkl_space_group.Number;
    }
  }
}

}  // namespace graviel
