// Reading the binary map file of fourier into the job and the map model.
#include <cstdint>

#include "fourier/ombrel/ombrel_job.h"
#include "fourier/ombrel/ombrel_map.h"
#include "fourier/ombrel/ombrel_plot.h"
#include "fourier/ombrel/ombrel_shell.h"
#include "fourier/ombrel/ombrel_state.h"
#include "platform/core/backend.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/file_names.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace ombrel {

namespace {

namespace fu = file_units;

// An empty message fails silently, for callers that only need the flag set and the channel closed.
// Callers must return at once, as nothing more can be read after it.
void fail(Ombrel_Job& O, const std::string& message) {
  if (!message.empty()) pull_kit::WMessageBox(platform::Buttons_OK, platform::Icon_Stop, 1, message, "Error Message");
  O.Shell.error_flag = true;
  if (fu::is_connected(Map_Unit)) fu::close(Map_Unit);
}

// Texts are fields of a fixed number of bytes, so n has to match the file's layout or every later
// read is shifted. On failure s keeps its old value.
bool text(std::string& s, std::size_t n) {
  std::string buf(n, ' ');
  if (fu::read_bytes(Map_Unit, buf.data(), n) != fu::IO_OK) return false;
  s = fixfmt::trimmed(buf);
  return true;
}

// Values are stored in single precision and widened here, so 0.1 arrives as about 0.1000000015. On
// failure v is left alone.
bool real(double& v) {
  float f = 0;
  if (fu::read_f32(Map_Unit, f) != fu::IO_OK) return false;
  v = f;
  return true;
}

bool integer(int& v) {
  std::int32_t i = 0;
  if (fu::read_i32(Map_Unit, i) != fu::IO_OK) return false;
  v = i;
  return true;
}

// Both "run.inp" and "run" give "run.bin" with the extension "bin".
std::string with_extension(const std::string& name, const std::string& ext) {
  const std::string n = fixfmt::trimmed(name);
  const auto dot = file_names::last_dot(n);
  return (dot == std::string::npos ? n + "." : n.substr(0, dot + 1)) + ext;
}

}  // namespace

// The stream has no markers to search for: the order and the widths of the reads are the format,
// and none may be moved or dropped alone. A failure stops the reading, but the fields read up to
// then have already replaced the old ones.
void Read_Map_Binary_Header(Ombrel_Job& O) {
  Fourier_Map& m = O.Map;
  if (!text(O.Job.title, 80)) return fail(O, "Error reading the binary file...(Title)");
  if (!text(m.map_version, 5)) return fail(O, "Version of Fourier-Ombrel NOT FOUND in the binary file");
  bool ok = false;
  KSX_Crystal_Metrics::read_bin_crystal_cell(m.cell_record, Map_Unit, ok);
  if (!ok) return fail(O, "Error reading the binary file...(Cell...)");
  for (int k = 0; k < 3; ++k) {
    m.cell[static_cast<std::size_t>(k)] = m.cell_record.cell_len[static_cast<std::size_t>(k)];
    m.cell[static_cast<std::size_t>(k + 3)] = m.cell_record.cell_ang[static_cast<std::size_t>(k)];
  }
  // The map's cell and atoms are the job's too: the input pages and Save show them.
  O.Job.cell = m.cell;
  KSX_Crystallographic_Symmetry::read_bin_spacegroup(m.group_record, Map_Unit, ok);
  if (!ok) return fail(O, "Error reading the binary file...(Symmetry...)");
  KSX_Atoms::Load_Bin_Atom_List(m.atom_list, Map_Unit, ok);
  if (!ok) return fail(O, "Error reading the binary file...(Number of Atoms ...)");
  O.Job.atom_list = m.atom_list;
  // The joined tests stop reading at the first failure. The names recorded in the file replace the
  // job's own, bin_file included, so a caller that needs the opened name must save it first.
  ok = text(O.Job.input_file, 150) && text(O.Job.bin_file, 150) && text(O.Job.refl_file, 150) && text(O.Job.atoms_file, 150);
  for (int& c : O.Job.refl_columns) ok = ok && integer(c);
  ok = ok && integer(O.Job.list_option) && real(O.Job.dist_min) && real(O.Job.dist_max) && real(O.Job.angle_dmax);
  if (!ok) return fail(O, "Error reading the binary file...(Files...)");
  ok = real(O.Job.f000_value) && real(O.Job.scale) && integer(O.Job.synthesis) && real(O.Job.s_min) && real(O.Job.s_max) &&
       real(O.Job.sigma_limit) && integer(O.Job.n_peaks);
  if (!ok) return fail(O, "Error reading the binary file...(Variables...)");
  // The grid goes into the job and not into the map's n1, n2 and n3, which change only together
  // with their arrays in Allocate_Map_Arrays.
  ok = integer(O.Job.Nx) && integer(O.Job.Ny) && integer(O.Job.Nz) && real(m.rho_min) && real(m.rho_max) &&
       real(m.x_min) && real(m.x_max) && real(m.y_min) && real(m.y_max) && real(m.z_min) && real(m.z_max) &&
       real(m.dx) && real(m.dy) && real(m.dz);
  if (!ok) return fail(O, "Error reading the binary file...(Grid size of FFT...)");
  if (!real(m.rho_mean) || !real(m.rho_sigma)) return fail(O, "Error reading the binary file...(Statistics...)");
}

// The arrays must already have the header's grid. The file runs fastest along the third index and
// memory along the first, so the values cannot be read as one block: in a 2 x 2 x 2 grid the
// second value is node (1, 1, 2), element 4 counted from 0.
void Read_Map_Binary_Density(Ombrel_Job& O) {
  Fourier_Map& m = O.Map;
  for (int i = 1; i <= m.n1; ++i)
    for (int j = 1; j <= m.n2; ++j)
      for (int k = 1; k <= m.n3; ++k) {
        double v = 0;
        if (!real(v)) return fail(O, "Error reading the binary file...(Density Map...)");
        m.cell_at(i, j, k) = v;
      }
  // This needs the complete density and replaces the header's rho_min and rho_max by those of the
  // resampled map.
  Resample_Map_To_Limits(O);
}

void Read_Map_Binary_Peaks(Ombrel_Job& O) {
  // Without peaks no second list is read, and the atoms from the header stay. Otherwise the list
  // read here replaces them in both the map and the job.
  if (O.Job.n_peaks < 1) return;
  bool ok = false;
  KSX_Atoms::Load_Bin_Atom_List(O.Map.atom_list, Map_Unit, ok);
  if (!ok) return fail(O, "Error reading the binary file...( Peaks data...)");
  O.Job.atom_list = O.Map.atom_list;
}

// The channel must be open at the start of the file and error_flag clear on entry, since a flag
// left set would end the work after the header.
void Read_Map_Binary_Contents(Ombrel_Job& O) {
  Read_Map_Binary_Header(O);
  if (O.Shell.error_flag) return;
  Allocate_Map_Arrays(O, O.Job.Nx, O.Job.Ny, O.Job.Nz);
  // The allocation only sets the flag, so the empty message is used here to close the channel.
  if (O.Shell.error_flag) return fail(O, "");
  Read_Map_Binary_Density(O);
  if (O.Shell.error_flag) return;
  Read_Map_Binary_Peaks(O);
}

// Kind 0 has fourier produce the binary file first and kind 2 goes through the ASCII section;
// other kinds take bin_file as it stands.
void Read_Map_Binary(Ombrel_Job& O) {
  if (O.Shell.file_kind == 0) {
    Run_Fourier(O);
    if (O.Shell.error_flag) return;
    O.Job.bin_file = with_extension(O.Job.input_file, "bin");
  } else if (O.Shell.file_kind == 2) {
    O.Job.bin_file = with_extension(O.Job.asc_file, "bin");
    Open_Map_Ascii(O);
    if (O.Shell.error_flag) return;
  }
  // A channel still connected from an earlier read is released before the unit is used again.
  if (fu::is_connected(Map_Unit)) fu::close(Map_Unit);
  const std::string name = fixfmt::trimmed(O.Job.bin_file);
  if (fu::open(Map_Unit, name, fu::Mode::Read, fu::Access::Stream) != fu::IO_OK)
    return fail(O, "Error opening the binary file");
  // The reset waits until the file is open, so a failed open leaves the plot settings as they
  // were.
  Reset_Plot_Parameters_Start(O);
  Read_Map_Binary_Contents(O);
  if (O.Shell.error_flag) return;
  Set_Menu_Item(Cmd::Fourier_Program, O.Shell.file_kind != 0);
  for (int id : {Cmd::Plot, Cmd::Calculations, Cmd::Edit, Cmd::Save, Cmd::Print_File}) Set_Menu_Item(id, true);
}

}  // namespace ombrel
