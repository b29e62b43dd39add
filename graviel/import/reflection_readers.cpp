// The reflection list (positions with a text each) and the cell, wavelength and space group of
// a refinement control file (pattern_readers.h).
#include <algorithm>

#include "graviel/base/macros.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/program_hooks.h"
#include "graviel/calc/hkl_generation.h"
#include "graviel/import/data_import.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/import/reader_support.h"
#include "graviel/job/graviel_job.h"
#include "patterns/ksx_layout_reflection_list.h"

namespace graviel {

namespace pl = KSX_Pattern_Layouts;

void open_reflections_file(Graviel_Job& G) {
  const std::optional<std::string> chosen =
      push_kit::Open_File_Dialog("Select a data file:", "Reflection file|*.txt", G.Plot_State.data_directory);
  if (!chosen) return;
  get_name_directory(*chosen, G.Links.fichier_reduit, G.Plot_State.data_directory);
  G.Plot_State.current_file_name = *chosen;
  read_reflections_file(G);
  if (!G.Plot_State.Lecture_ok) return;
  call_dessin(G);
  modification_menus(G);
}

void read_reflections_file(Graviel_Job& G) {
  const std::string name = readers::file_name(G);
  const int s = G.Plot_State.nb_pattern_to_plot + 1;
  // A slot beyond the store is refused: the positions would be written past the pattern arrays.
  if (s > G.Graviel_Params.MaxCourbes) {
    G.Plot_State.info_box = push_kit::Message_Box("!! Max_Patterns = " + std::to_string(G.Graviel_Params.MaxCourbes) + " in Graviel.set !!",
                                     "Graviel Warning!", platform::Buttons_OK, platform::Icon_Exclamation);
    G.Plot_State.Lecture_ok = false;
    return;
  }
  if (!reopen_data_unit(G, name)) {
    G.Plot_State.info_box = push_kit::Message_Box("! ERROR OPENING THE " + name + " FILE !", "Graviel message:",
                                     platform::Buttons_OK, platform::Icon_Exclamation);
    G.Plot_State.Lecture_ok = false;
    return;
  }
  G.Plot_State.Lecture_ok = true;
  lecture_lignes_commentaires(G, G.Data_Import.data_unit, name);
  int i = 0;
  if (G.Plot_State.Lecture_ok) {
    pl::Buffer_Source source = readers::rest_of_data_unit(G);
    pl::Reflection_List list;
    pl::Layout_Failure failure;
    const bool read = pl::read_reflection_list(source, list, failure);
    // The reflections read before a fault count against the store first.
    const std::size_t room = static_cast<std::size_t>(std::max(0, std::min(G.Graviel_Params.MaxPoints, G.Graviel_Params.MaxRefl)));
    for (std::size_t k = 0; k < list.position.size() && k < room; ++k) {
      ++i;
      G.Graviel_Params.X(i, s) = list.position[k];
      G.Graviel_Params.H_ref(i).hkl = list.text[k];
    }
    if (list.position.size() > room) {
      readers::fail_at(G, list.line[room], "More reflections than Max_Points or Max_Refl in Graviel.set");
      G.Data_Import.data_unit.close();
      return;
    }
    if (!read) {
      readers::fail_at(G, failure.line, "");  // the common read-error box, without a message of its own
      G.Data_Import.data_unit.close();
      return;
    }
  } else if (G.Plot_State.ier > 0) {
    G.Data_Import.data_unit.close();
    return;  // a read error in the comment lines
  }
  // A file of comments alone gives an empty list (its message is shown already).
  G.Data_Import.data_unit.close();
  G.Graviel_Params.nombre_de_points(s) = i;
  G.Plot_State.indices_hkl.write = true;
  G.Settings.peak_search_write_2t = false;
  G.Menu_State.reflexion_file = true;
  G.Pattern_Readers.hkl_file_loaded = true;
  G.Plot_State.Lecture_ok = true;
}

void read_pcr_file(Graviel_Job& G, const std::string& file_name, const std::string& keyword) {
  pl::Buffer_Source source;
  std::string reason;
  if (!pl::load_file(trim(file_name), source, reason)) return;
  const pl::Control_File_Values values = pl::read_control_file_values(source);
  Hkl_Generation_Parameters_Type& hkl = G.Hkl_Generation.hkl_generation_parameters;
  if (keyword.compare(0, 4, "CELL") == 0) {
    if (values.cell)
      for (std::size_t k = 0; k < 6; ++k) G.Pattern_Readers.cell_parameters[k] = (*values.cell)[k];
    hkl.hkl_cell = G.Pattern_Readers.cell_parameters;
  } else if (keyword.compare(0, 4, "WAVE") == 0) {
    if (values.wavelength) hkl.hkl_wavelength = *values.wavelength;
  } else if (keyword.compare(0, 11, "SPACE_GROUP") == 0) {
    if (values.space_group) {
      // A control file is read without a word: the group is kept as Set_SpaceGroup leaves it,
      // also when the symbol cannot be read. Such a record has number 0, which the space-group
      // information tool takes as no group, and the hkl generation builds the group of its own
      // dialog's choice before it generates.
      KSX_Crystallographic_Symmetry::SpaceGroup_Type group;
      KSX_Crystallographic_Symmetry::Set_SpaceGroup(*values.space_group, group);
      hkl.hkl_sg_symbol = *values.space_group;
      hkl.hkl_space_group = group;
      hkl.hkl_sg_number = group.Number;
      G.Cell_Tools.pcr_space_group = group;
    }
  }
}

}  // namespace graviel
