// Creation, release and failure exit of the plotting program's arrays (graviel_params.h).
#include "graviel/job/graviel_job.h"
#include "graviel/base/graviel_params.h"
#include "graviel/base/macros.h"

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
void create(graviel::Graviel_Job& G, ksx::Array<T, R>& arr, const std::string& name, I... upper) {
  // The old array goes before the new one is requested, so the two are not held in memory
  // together; its contents are lost even when the creation then fails.
  arr = ksx::Array<T, R>();
  try {
    // A name put in Fail_Allocation_Of makes the creation of that array fail without any real
    // shortage. The throw stands inside the try so that it takes the same way out as a true
    // failure.
    if (!G.Graviel_Params.Fail_Allocation_Of.empty() && G.Graviel_Params.Fail_Allocation_Of == name) throw std::bad_alloc();
    // Each bound is clamped by itself: -1 and 5 give 0 rows and 5 columns.
    arr = ksx::Array<T, R>((upper < 0 ? 0 : upper)...);
  } catch (const std::bad_alloc&) {
    // write_err does not return, so the caller never goes on to the next array with this one
    // empty.
    write_err(G, name);
  }
}

template <class T, int R>
void release(ksx::Array<T, R>& arr) {
  // An array that is already empty may be released again, which lets deallocate_arrays run on a
  // set that is only partly created.
  arr = ksx::Array<T, R>();
}

}  // namespace

// Sizes come from the limits as they stand at the call, so MaxCourbes, MaxPoints and MaxRefl must
// be set before. sigY, sigma, raw_sigma and the scratch arrays are not made here;
// allocate_sigma_arrays and allocate_tmp_arrays create those.
void allocate_arrays(Graviel_Job& G) {
  const int nc = G.Graviel_Params.MaxCourbes, np = G.Graviel_Params.MaxPoints;
  // The quoted name is what the message box shows and what Fail_Allocation_Of is compared with; it
  // often differs from the member's name, so a changed text changes both uses.
  create(G, G.Graviel_Params.data_file, "data_file_features", nc);
  create(G, G.Graviel_Params.graviel_data_file, "graviel_data_file", N_Pattern_Formats);
  create(G, G.Graviel_Params.graviel_raw_data_file, "graviel_raw_data_file", N_Raw_Formats);
  create(G, G.Graviel_Params.prof_fit_file, "prof_fit_file", N_Profile_Formats);
  create(G, G.Graviel_Params.MIC_file, "MIC_file", N_MIC_Formats);
  create(G, G.Graviel_Params.MIC_Format_Fichier, "MIC_Format_fichier", nc);
  create(G, G.Graviel_Params.TV_format, "TV_Format", nc);
  create(G, G.Graviel_Params.nombre_de_points, "nombre_de_points", nc);
  // Points are rows and patterns columns: with 1000 points and 20 patterns X has 20000 elements,
  // and raising either limit multiplies the memory.
  create(G, G.Graviel_Params.X, "X", np, nc);
  create(G, G.Graviel_Params.Y, "Y", np, nc);
  G.Graviel_Params.X.set_zero();  // fresh zero pages: a large limit costs memory only where points are stored
  G.Graviel_Params.Y.set_zero();
  create(G, G.Graviel_Params.fit_point, "fit_point(pat)", nc);
  // Sized by points, not by patterns, so enlarge_point_arrays has to grow it along with X and Y.
  create(G, G.Graviel_Params.code, "code(pat)", np);
  create(G, G.Graviel_Params.Xmin, "Xmin", nc);
  create(G, G.Graviel_Params.Xmax, "Xmax", nc);
  create(G, G.Graviel_Params.Ymin, "Ymin", nc);
  create(G, G.Graviel_Params.Ymax, "Ymax", nc);
  create(G, G.Graviel_Params.my_diffracto, "Diffractometer", nc);
  create(G, G.Graviel_Params.Moniteur, "Moniteur", nc);
  create(G, G.Graviel_Params.step_size, "Step_size", nc);
  create(G, G.Graviel_Params.longueur_d_onde, "longueur d'onde", nc);
  create(G, G.Graviel_Params.p1, "p1", nc);
  create(G, G.Graviel_Params.p2, "p2", nc);
  create(G, G.Graviel_Params.temperature, "Temperature", nc);
  create(G, G.Graviel_Params.pattern, "pattern_features", nc);
  create(G, G.Graviel_Params.set_pattern, "pattern_features_in_setting_file", nc);
  create(G, G.Graviel_Params.PRF_pattern, "PRF_attern_features", nc);
  create(G, G.Graviel_Params.set_PRF_pattern, "PRF_pattern_features_in_setting_file", nc);
  create(G, G.Graviel_Params.CVX_pattern, "CVX_attern_features", nc);
  create(G, G.Graviel_Params.set_CVX_pattern, "CVX_pattern_features_in_setting_file", nc);
  create(G, G.Graviel_Params.MIC_pattern, "MIC_pattern_features", nc);
  create(G, G.Graviel_Params.set_MIC_pattern, "MIC_pattern_features_in_setting_file", nc);
  create(G, G.Graviel_Params.trace_pattern, "trace_pattern", nc);
  create(G, G.Graviel_Params.trace_section, "trace_section", 7);
  // The one array here that follows MaxRefl; the tables after it have fixed sizes that the three
  // limits do not change.
  create(G, G.Graviel_Params.H_ref, "H_ref", G.Graviel_Params.MaxRefl);
  create(G, G.Graviel_Params.ALOW, "angle_min_zone_exclue", N_Excluded_Regions);
  create(G, G.Graviel_Params.AHIGH, "angle_max_zone_exclue", N_Excluded_Regions);
  create(G, G.Graviel_Params.vecteur_k, "vecteur_k", 16, 64);
  create(G, G.Graviel_Params.write_indices_reflexion, "display_indices", 16);
  create(G, G.Graviel_Params.write_position_reflexion, "display_position", 16);
  create(G, G.Graviel_Params.write_d_reflexion, "display_d", 16);
  create(G, G.Graviel_Params.version, "version", N_Programs);
  create(G, G.Graviel_Params.nb_dos_arg, "nb_dos_arg", N_Programs);
  create(G, G.Graviel_Params.tavrel_progr, "tavrel_progr", N_User_Programs);
  create(G, G.Graviel_Params.user_progr_name, "user_prog_name", N_User_Programs);
  create(G, G.Graviel_Params.user_progr, "user_progr", N_User_Programs);
  create(G, G.Graviel_Params.user_progr_help, "user_progr_help", N_User_Programs);
  create(G, G.Graviel_Params.web_site_name, "web_site_name", N_Web_Sites);
  create(G, G.Graviel_Params.web_site_address, "web_site_address", N_Web_Sites);
  create(G, G.Graviel_Params.web_site_comment, "web_site_comment", N_Web_Sites);
  create(G, G.Graviel_Params.user_file_extension, "User_file_extension", N_User_Files);
  create(G, G.Graviel_Params.user_file_name, "User_file_name", N_User_Files);
  G.Graviel_Params.user_file_name.fill(std::string());
}

// The scratch arrays take the MaxPoints of the moment. When that limit is changed other than by
// enlarge_point_arrays, they keep their old length until this runs again.
void allocate_tmp_arrays(Graviel_Job& G) {
  // Every old scratch array goes before the first new one is made.
  release(G.Graviel_Params.tmp_ALOW);
  release(G.Graviel_Params.tmp_AHIGH);
  release(G.Graviel_Params.tmp_X);
  release(G.Graviel_Params.tempo_X);
  release(G.Graviel_Params.tmp_Y);
  release(G.Graviel_Params.tempo_Y);
  release(G.Graviel_Params.tmp_sigY);
  release(G.Graviel_Params.tmp_int);
  create(G, G.Graviel_Params.tmp_ALOW, "tmp_angle_min_zone_exclue", N_Excluded_Regions);
  create(G, G.Graviel_Params.tmp_AHIGH, "tmp_angle_max_zone_exclue", N_Excluded_Regions);
  create(G, G.Graviel_Params.tmp_X, "tmp_X", G.Graviel_Params.MaxPoints);
  create(G, G.Graviel_Params.tempo_X, "tempo_X", G.Graviel_Params.MaxPoints);
  create(G, G.Graviel_Params.tmp_Y, "tmp_Y", G.Graviel_Params.MaxPoints);
  create(G, G.Graviel_Params.tempo_Y, "tempo_Y", G.Graviel_Params.MaxPoints);
  create(G, G.Graviel_Params.tmp_sigY, "tmp_sigY", G.Graviel_Params.MaxPoints);
  create(G, G.Graviel_Params.tmp_int, "tmp_int", G.Graviel_Params.MaxPoints);
}

// columns is the caller's choice and may differ from MaxCourbes, while sigma and raw_sigma have
// one entry per pattern. Rows follow MaxPoints, as in X and Y.
void allocate_sigma_arrays(Graviel_Job& G, int columns) {
  create(G, G.Graviel_Params.sigY, "sigY", G.Graviel_Params.MaxPoints, columns);
  create(G, G.Graviel_Params.sigma, "sigma", G.Graviel_Params.MaxCourbes);
  create(G, G.Graviel_Params.raw_sigma, "raw_sigma", G.Graviel_Params.MaxCourbes);
}

namespace {

// A copy of arr with rows rows, its columns kept; an empty array, or one that has that many rows
// already, is copied as it is.
template <class T>
ksx::Array<T, 2> with_rows(const ksx::Array<T, 2>& arr, int rows) {
  // Arrays are never shrunk: one with more rows than asked for keeps them, so the result may be
  // longer than rows.
  if (arr.empty() || arr.extent(1) >= rows) return arr;
  const int old_rows = arr.extent(1), columns = arr.extent(2);
  ksx::Array<T, 2> grown(rows, columns);
  // Columns lie one after another, so a new row count shifts the start of each column after the
  // first: going from 100 to 250 rows, the column at k = 2 moves from offset 200 to 500. One flat
  // copy would put its points in the wrong pattern. The cast makes the offset a std::size_t
  // product, which a large array could overflow as int.
  for (int k = 0; k < columns; ++k)
    std::copy_n(arr.data() + static_cast<std::size_t>(k) * old_rows, old_rows,
                grown.data() + static_cast<std::size_t>(k) * rows);
  return grown;
}

template <class T>
ksx::Array<T, 1> with_rows(const ksx::Array<T, 1>& arr, int rows) {
  // With a single dimension the elements keep their offsets, so one straight copy is enough.
  if (arr.empty() || arr.extent(1) >= rows) return arr;
  ksx::Array<T, 1> grown(rows);
  std::copy(arr.begin(), arr.end(), grown.begin());
  return grown;
}

}  // namespace

// Unlike the allocate functions, a failure here is reported by the return value and does not stop
// the program, so the caller must test it before storing points beyond the old limit.
bool enlarge_point_arrays(Graviel_Job& G, long long n) {
  // Room enough already, which includes n of 0 or less; nothing is reallocated and MaxPoints is
  // not lowered.
  if (n <= G.Graviel_Params.MaxPoints) return true;
  // Tested on the full long long, before n is narrowed to int below.
  if (n > Max_Store_Points) return false;
  const int rows = static_cast<int>(n);
  try {
    // The same name that fails X in allocate_arrays, but here it leads to false and not to
    // write_err.
    if (G.Graviel_Params.Fail_Allocation_Of == "X") throw std::bad_alloc();
    // The scratch arrays grow with the point arrays: a pattern of more points than they hold
    // would be copied through them only in part (or past their end), and its last points lost.
    // Every copy is made before any array is replaced, so that a failure changes nothing.
    auto x = with_rows(G.Graviel_Params.X, rows), y = with_rows(G.Graviel_Params.Y, rows), s = with_rows(G.Graviel_Params.sigY, rows);
    // An array not created yet comes back empty from with_rows and stays empty; its own allocate
    // function later gives it the new MaxPoints. During these copies the old and the new arrays
    // exist side by side, so memory must hold both.
    auto c = with_rows(G.Graviel_Params.code, rows), ti = with_rows(G.Graviel_Params.tmp_int, rows);
    auto tx = with_rows(G.Graviel_Params.tmp_X, rows), ox = with_rows(G.Graviel_Params.tempo_X, rows), ty = with_rows(G.Graviel_Params.tmp_Y, rows),
         oy = with_rows(G.Graviel_Params.tempo_Y, rows), ts = with_rows(G.Graviel_Params.tmp_sigY, rows);
    // An array added to the copies above needs its line here too, or it keeps the old row count
    // while MaxPoints says otherwise.
    G.Graviel_Params.X = std::move(x);
    G.Graviel_Params.Y = std::move(y);
    G.Graviel_Params.sigY = std::move(s);
    G.Graviel_Params.code = std::move(c);
    G.Graviel_Params.tmp_int = std::move(ti);
    G.Graviel_Params.tmp_X = std::move(tx);
    G.Graviel_Params.tempo_X = std::move(ox);
    G.Graviel_Params.tmp_Y = std::move(ty);
    G.Graviel_Params.tempo_Y = std::move(oy);
    G.Graviel_Params.tmp_sigY = std::move(ts);
  } catch (const std::bad_alloc&) {
    // The copies made so far are locals of the try block and are freed on the way out.
    return false;
  } catch (const std::length_error&) {
    // A size beyond what a container accepts is treated like missing memory.
    return false;
  }
  // Raised only after every array has its new rows, so MaxPoints does not promise rows that are
  // not there.
  G.Graviel_Params.MaxPoints = rows;
  return true;
}

// Can be called at any stage, even halfway through allocate_arrays, as write_err does. An array
// added to allocate_arrays needs its release here as well. Afterwards no element may be indexed,
// nombre_de_points included, until the arrays are created again.
void deallocate_arrays(Graviel_Job& G) {
  release(G.Graviel_Params.data_file);
  release(G.Graviel_Params.graviel_data_file);
  release(G.Graviel_Params.graviel_raw_data_file);
  release(G.Graviel_Params.prof_fit_file);
  release(G.Graviel_Params.MIC_file);
  release(G.Graviel_Params.MIC_Format_Fichier);
  release(G.Graviel_Params.TV_format);
  release(G.Graviel_Params.nombre_de_points);
  release(G.Graviel_Params.X);
  release(G.Graviel_Params.Y);
  release(G.Graviel_Params.fit_point);
  release(G.Graviel_Params.code);
  release(G.Graviel_Params.Xmin);
  release(G.Graviel_Params.Xmax);
  release(G.Graviel_Params.Ymin);
  release(G.Graviel_Params.Ymax);
  release(G.Graviel_Params.my_diffracto);
  release(G.Graviel_Params.Moniteur);
  release(G.Graviel_Params.step_size);
  release(G.Graviel_Params.longueur_d_onde);
  release(G.Graviel_Params.p1);
  release(G.Graviel_Params.p2);
  release(G.Graviel_Params.temperature);
  release(G.Graviel_Params.pattern);
  release(G.Graviel_Params.set_pattern);
  release(G.Graviel_Params.PRF_pattern);
  release(G.Graviel_Params.set_PRF_pattern);
  release(G.Graviel_Params.CVX_pattern);
  release(G.Graviel_Params.set_CVX_pattern);
  release(G.Graviel_Params.MIC_pattern);
  release(G.Graviel_Params.set_MIC_pattern);
  release(G.Graviel_Params.trace_pattern);
  release(G.Graviel_Params.trace_section);
  release(G.Graviel_Params.H_ref);
  release(G.Graviel_Params.ALOW);
  release(G.Graviel_Params.AHIGH);
  release(G.Graviel_Params.vecteur_k);
  release(G.Graviel_Params.write_indices_reflexion);
  release(G.Graviel_Params.write_position_reflexion);
  release(G.Graviel_Params.write_d_reflexion);
  release(G.Graviel_Params.version);
  release(G.Graviel_Params.nb_dos_arg);
  release(G.Graviel_Params.tavrel_progr);
  release(G.Graviel_Params.user_progr_name);
  release(G.Graviel_Params.user_progr);
  release(G.Graviel_Params.user_progr_help);
  release(G.Graviel_Params.web_site_name);
  release(G.Graviel_Params.web_site_address);
  release(G.Graviel_Params.web_site_comment);
  release(G.Graviel_Params.user_file_extension);
  release(G.Graviel_Params.user_file_name);
  // These three come from allocate_sigma_arrays, so allocate_arrays alone does not bring them
  // back.
  release(G.Graviel_Params.sigY);
  release(G.Graviel_Params.sigma);
  release(G.Graviel_Params.raw_sigma);
  // From here on the arrays are ones that none of the allocate functions above creates; a caller
  // that still needs their contents must copy them first.
  release(G.Graviel_Params.XRDML_line);
  release(G.Graviel_Params.XRDML_intensities_line);
  release(G.Graviel_Params.X_IRESO_4);
  release(G.Graviel_Params.HG_IRESO_4);
  release(G.Graviel_Params.HL_IRESO_4);
  release(G.Graviel_Params.position_pic);
  release(G.Graviel_Params.intensite_pic);
  release(G.Graviel_Params.background_pic);
}

// The user is told first, then the arrays are released, and the exception comes last because
// nothing after it would run.
void write_err(Graviel_Job& G, const std::string& name) {
  push_kit::Message_Box("! Problem to allocate memory for \"" + name +
                            "\" array: Program will be stop!",
                        "Graviel message: memory allocation:", platform::Buttons_OK,
                        platform::Icon_Stop);
  deallocate_arrays(G);
  // Leaves through the handler in create and the allocate function that called it, so the arrays
  // still to come are not attempted.
  throw Program_Stop{};
}

void windows_or_dos_version(Graviel_Job& G, int i) {
  // Trimmed and in lower case, so neither capitals nor blanks after the closing bracket change the
  // result.
  const std::string kind = fixfmt::trimmed(KSX_String_Utilities::l_case(G.Graviel_Params.version(i)));
  if (!kind.empty() && kind[0] == 'w') return;  // a Windows program keeps its count
  const std::size_t n = kind.size();
  // Exactly one character may stand between the brackets: "dos(2)" gives 2, while "dos(12)" does
  // not match and ends with 0. The length test comes first because n - 3 would wrap round on a
  // shorter text.
  if (n >= 3 && kind[n - 1] == ')' && kind[n - 3] == '(') {
    const char c = kind[n - 2];
    int count = 0;  // a character that is not a digit counts as no argument
    if (c >= '0' && c <= '9') count = c - '0';
    // "(7)" becomes 3, and both "(0)" and "(x)" become 0.
    G.Graviel_Params.nb_dos_arg(i) = count < 1 ? 0 : (count > 3 ? 3 : count);
    return;
  }
  // Reached by a blank kind too, so an unused entry has its count reset.
  G.Graviel_Params.nb_dos_arg(i) = 0;
}

}  // namespace graviel
