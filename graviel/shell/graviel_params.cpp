// Creation, release and failure exit of the plotting program's arrays (graviel_params.h).
#include "graviel/shell/graviel_params.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "platform/push_kit/push_kit.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace graviel {
namespace {

// Releases arr, then creates it with the given upper bounds (from 1; a negative limit gives an
// empty dimension); a failed creation is the allocation-failure exit under the message name.
template <class T, int R, class... I>
void create(ksx::Array<T, R>& arr, const std::string& name, I... upper) {
  arr = ksx::Array<T, R>();
  try {
    if (!Fail_Allocation_Of.empty() && Fail_Allocation_Of == name) throw std::bad_alloc();
    arr = ksx::Array<T, R>((upper < 0 ? 0 : upper)...);
  } catch (const std::bad_alloc&) {
    write_err(name);
  }
}

template <class T, int R>
void release(ksx::Array<T, R>& arr) {
  arr = ksx::Array<T, R>();
}

}  // namespace

void allocate_arrays() {
  const int nc = MaxCourbes, np = MaxPoints;
  create(data_file, "data_file_features", nc);
  create(graviel_data_file, "graviel_data_file", N_Pattern_Formats);
  create(graviel_raw_data_file, "graviel_raw_data_file", N_Raw_Formats);
  create(prof_fit_file, "prof_fit_file", N_Profile_Formats);
  create(MIC_file, "MIC_file", N_MIC_Formats);
  create(MIC_Format_Fichier, "MIC_Format_fichier", nc);
  create(TV_format, "TV_Format", nc);
  create(nombre_de_points, "nombre_de_points", nc);
  create(X, "X", np, nc);
  create(Y, "Y", np, nc);
  X.set_zero();  // fresh zero pages: a large limit costs memory only where points are stored
  Y.set_zero();
  create(fit_point, "fit_point(pat)", nc);
  create(code, "code(pat)", np);
  create(Xmin, "Xmin", nc);
  create(Xmax, "Xmax", nc);
  create(Ymin, "Ymin", nc);
  create(Ymax, "Ymax", nc);
  create(my_diffracto, "Diffractometer", nc);
  create(Moniteur, "Moniteur", nc);
  create(step_size, "Step_size", nc);
  create(longueur_d_onde, "longueur d'onde", nc);
  create(p1, "p1", nc);
  create(p2, "p2", nc);
  create(temperature, "Temperature", nc);
  create(pattern, "pattern_features", nc);
  create(set_pattern, "pattern_features_in_setting_file", nc);
  create(PRF_pattern, "PRF_attern_features", nc);
  create(set_PRF_pattern, "PRF_pattern_features_in_setting_file", nc);
  create(CVX_pattern, "CVX_attern_features", nc);
  create(set_CVX_pattern, "CVX_pattern_features_in_setting_file", nc);
  create(MIC_pattern, "MIC_pattern_features", nc);
  create(set_MIC_pattern, "MIC_pattern_features_in_setting_file", nc);
  create(trace_pattern, "trace_pattern", nc);
  create(trace_section, "trace_section", 7);
  create(H_ref, "H_ref", MaxRefl);
  create(ALOW, "angle_min_zone_exclue", N_Excluded_Regions);
  create(AHIGH, "angle_max_zone_exclue", N_Excluded_Regions);
  create(vecteur_k, "vecteur_k", 16, 64);
  create(write_indices_reflexion, "display_indices", 16);
  create(write_position_reflexion, "display_position", 16);
  create(write_d_reflexion, "display_d", 16);
  create(version, "version", N_Programs);
  create(nb_dos_arg, "nb_dos_arg", N_Programs);
  create(tavrel_progr, "tavrel_progr", N_User_Programs);
  create(user_progr_name, "user_prog_name", N_User_Programs);
  create(user_progr, "user_progr", N_User_Programs);
  create(user_progr_help, "user_progr_help", N_User_Programs);
  create(web_site_name, "web_site_name", N_Web_Sites);
  create(web_site_address, "web_site_address", N_Web_Sites);
  create(web_site_comment, "web_site_comment", N_Web_Sites);
  create(user_file_extension, "User_file_extension", N_User_Files);
  create(user_file_name, "User_file_name", N_User_Files);
  user_file_name.fill(std::string());
}

void allocate_tmp_arrays() {
  create(tmp_ALOW, "tmp_angle_min_zone_exclue", N_Excluded_Regions);
  create(tmp_AHIGH, "tmp_angle_max_zone_exclue", N_Excluded_Regions);
  create(tmp_X, "tmp_X", MaxPoints);
  create(tempo_X, "tempo_X", MaxPoints);
  create(tmp_Y, "tmp_Y", MaxPoints);
  create(tempo_Y, "tempo_Y", MaxPoints);
  create(tmp_sigY, "tmp_sigY", MaxPoints);
  create(tmp_int, "tmp_int", MaxPoints);
}

void allocate_sigma_arrays(int columns) {
  create(sigY, "sigY", MaxPoints, columns);
  create(sigma, "sigma", MaxCourbes);
  create(raw_sigma, "raw_sigma", MaxCourbes);
}

namespace {

// A copy of arr with rows rows, its columns kept; an empty array, or one that has that many rows
// already, is copied as it is.
template <class T>
ksx::Array<T, 2> with_rows(const ksx::Array<T, 2>& arr, int rows) {
  if (arr.empty() || arr.extent(1) >= rows) return arr;
  const int old_rows = arr.extent(1), columns = arr.extent(2);
  ksx::Array<T, 2> grown(rows, columns);
  for (int k = 0; k < columns; ++k)
    std::copy_n(arr.data() + static_cast<std::size_t>(k) * old_rows, old_rows,
                grown.data() + static_cast<std::size_t>(k) * rows);
  return grown;
}

template <class T>
ksx::Array<T, 1> with_rows(const ksx::Array<T, 1>& arr, int rows) {
  if (arr.empty() || arr.extent(1) >= rows) return arr;
  ksx::Array<T, 1> grown(rows);
  std::copy(arr.begin(), arr.end(), grown.begin());
  return grown;
}

}  // namespace

bool enlarge_point_arrays(long long n) {
  if (n <= MaxPoints) return true;
  if (n > Max_Store_Points) return false;
  const int rows = static_cast<int>(n);
  try {
    if (Fail_Allocation_Of == "X") throw std::bad_alloc();
    // Every copy is made before any array is replaced, so that a failure changes nothing.
    auto x = with_rows(X, rows), y = with_rows(Y, rows), s = with_rows(sigY, rows);
    auto c = with_rows(code, rows), ti = with_rows(tmp_int, rows);
    auto tx = with_rows(tmp_X, rows), ox = with_rows(tempo_X, rows), ty = with_rows(tmp_Y, rows),
         oy = with_rows(tempo_Y, rows), ts = with_rows(tmp_sigY, rows);
    X = std::move(x);
    Y = std::move(y);
    sigY = std::move(s);
    code = std::move(c);
    tmp_int = std::move(ti);
    tmp_X = std::move(tx);
    tempo_X = std::move(ox);
    tmp_Y = std::move(ty);
    tempo_Y = std::move(oy);
    tmp_sigY = std::move(ts);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  MaxPoints = rows;
  return true;
}

void deallocate_arrays() {
  release(data_file);
  release(graviel_data_file);
  release(graviel_raw_data_file);
  release(prof_fit_file);
  release(MIC_file);
  release(MIC_Format_Fichier);
  release(TV_format);
  release(nombre_de_points);
  release(X);
  release(Y);
  release(fit_point);
  release(code);
  release(Xmin);
  release(Xmax);
  release(Ymin);
  release(Ymax);
  release(my_diffracto);
  release(Moniteur);
  release(step_size);
  release(longueur_d_onde);
  release(p1);
  release(p2);
  release(temperature);
  release(pattern);
  release(set_pattern);
  release(PRF_pattern);
  release(set_PRF_pattern);
  release(CVX_pattern);
  release(set_CVX_pattern);
  release(MIC_pattern);
  release(set_MIC_pattern);
  release(trace_pattern);
  release(trace_section);
  release(H_ref);
  release(ALOW);
  release(AHIGH);
  release(vecteur_k);
  release(write_indices_reflexion);
  release(write_position_reflexion);
  release(write_d_reflexion);
  release(version);
  release(nb_dos_arg);
  release(tavrel_progr);
  release(user_progr_name);
  release(user_progr);
  release(user_progr_help);
  release(web_site_name);
  release(web_site_address);
  release(web_site_comment);
  release(user_file_extension);
  release(user_file_name);
  release(sigY);
  release(sigma);
  release(raw_sigma);
  release(XRDML_line);
  release(XRDML_intensities_line);
  release(X_IRESO_4);
  release(HG_IRESO_4);
  release(HL_IRESO_4);
  release(position_pic);
  release(intensite_pic);
  release(background_pic);
}

void write_err(const std::string& name) {
  push_kit::Message_Box("! Problem to allocate memory for \"" + name +
                            "\" array: Program will be stop!",
                        "Graviel message: memory allocation:", platform::Buttons_OK,
                        platform::Icon_Stop);
  deallocate_arrays();
  throw Program_Stop{};
}

void windows_or_dos_version(int i) {
  const std::string kind = fixfmt::trimmed(KSX_String_Utilities::l_case(version(i)));
  if (!kind.empty() && kind[0] == 'w') return;  // a Windows program keeps its count
  const std::size_t n = kind.size();
  if (n >= 3 && kind[n - 1] == ')' && kind[n - 3] == '(') {
    const char c = kind[n - 2];
    int count = 0;  // a character that is not a digit counts as no argument
    if (c >= '0' && c <= '9') count = c - '0';
    nb_dos_arg(i) = count < 1 ? 0 : (count > 3 ? 3 : count);
    return;
  }
  nb_dos_arg(i) = 0;
}

}  // namespace graviel
