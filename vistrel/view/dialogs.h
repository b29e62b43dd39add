// The viewer's modeless dialogs: symmetry, box limits, cell, atoms, bonds, magnetic phase,
// graphics, lamp and magnetic moment. Each is set from the scene and its controls edit the
// scene, which the next render shows.
#pragma once

#include <optional>

namespace vistrel {

struct Vistrel_State;  // vistrel/state.h

// Loads every dialog of the viewer once (they stay loaded) and sets them from the scene.
void Load_Dialogs(Vistrel_State& S);
// Sets every dialog from the scene (after start-up and every read).
void Refresh_Dialogs(Vistrel_State& S);
// The detail of the entry selected in the atom, bond and k-vector lists.
void Refresh_Atom_Tabs(Vistrel_State& S);
void Refresh_Bond_Tabs(Vistrel_State& S);
void Refresh_K_Vectors(Vistrel_State& S);
// A field of dialog changed (field left, with the field entered when the focus moved on to
// another one); continuous may be set by the view bar.
void On_Field_Changed(Vistrel_State& S, int dialog, int field, bool& continuous, std::optional<int> entered = std::nullopt);
// The box limits of the scene set from the six fields of the box-limits dialog.
void box_from_fields(Vistrel_State& S);
// The mouse mode chosen in the view bar: 1 rotate, 2 zoom, 3 pan.
int View_Mode();
// A push button of dialog (Enter 1, close box or Esc 2, the dialogs' own buttons by id).
void On_Push_Button(Vistrel_State& S, int dialog, int button, bool& continuous);

}  // namespace vistrel
