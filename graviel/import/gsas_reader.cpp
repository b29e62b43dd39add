// GSAS raw powder files (pattern_readers.h): one pattern per bank, constant wavelength or time
// of flight, in the STD, ESD, ALT, FXYE and FXY layouts.
#include <algorithm>
#include <cstdio>

#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/import/data_import.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/import/reader_support.h"
#include "graviel/job/graviel_job.h"
#include "patterns/ksx_layout_gsas.h"
#include "platform/pull_kit/pull_kit.h"

namespace graviel {
namespace {

using readers::fail_at;
using readers::file_name;
using readers::rest_of_data_unit;

void gsas_box(Graviel_Job& G, const std::string& text, const std::string& log_text) {
  G.Plot_State.info_box = push_kit::Message_Box(text, "Graviel message: GSAS data", platform::Buttons_OK,
                                   platform::Icon_Exclamation);
  if (G.Plot_State.log_file) {
    write_log_file(G, log_text);
    write_log_file(G, " ");
  }
  G.Plot_State.Lecture_ok = false;
}

// The bank's sigmas and record once the next bank takes another slot (the store keeps one
// sigma column per pattern only when keep_sigmas is set).
void close_earlier_bank(Graviel_Job& G, int p) {
  G.Graviel_Params.TV_format(p) = 12;
  G.Graviel_Params.sigma(p) = 1;
  G.Graviel_Params.data_file(p).name = file_name(G);
  G.Graviel_Params.data_file(p).format = G.Plot_State.Num_file_format;
  if (G.Data_Import.keep_sigmas && G.Graviel_Params.sigY.extent(2) >= p && p > 1)
    for (int i = 1; i <= G.Graviel_Params.nombre_de_points(p); ++i) G.Graviel_Params.sigY(i, p) = G.Graviel_Params.sigY(i, 1);
}

// This program's box for a fault of the parser (false: the reading stops).
void refuse(Graviel_Job& G, const KSX_Pattern_Layouts::Gsas_Bank& bank) {
  namespace pl = KSX_Pattern_Layouts;
  const pl::Layout_Failure& f = bank.result.failure;
  if (f.code == pl::Failure_Code::Unknown_Type && f.key == "BINTYP") {
    if (bank.dattyp == "ESD")
      gsas_box(G, "=> Only BINTYP=CONST is allowed for ESD data", "=> Problem: only BINTYP=CONST is allowed for ESD data");
    else if (bank.dattyp == "ALT")
      gsas_box(G, " => Only BINTYP=RALF or CONST is allowed for ALT data",
               " => Problem: only BINTYP=RALF or CONST is allowed for ALT data");
    else
      gsas_box(G, " => Only BINTYP=CONST is allowed for standard data",
               " => Problem: Only BINTYP=CONST is allowed for standard data");
  } else if (f.code == pl::Failure_Code::Unknown_Type) {
    const std::string text = " !! " + f.detail.substr(0, 5) + " keyword not recognized by Graviel !!";  // the type: five characters
    gsas_box(G, text, text);
  } else if (f.line == bank.bank_line) {
    fail_at(G, f.line, "Error reading the BANK line");
  } else if (f.code == pl::Failure_Code::End_Of_File && (bank.dattyp == "FXYE" || bank.dattyp == "FXY")) {
    // Data that end early fail the load: kept, the missing points would hold what the store held
    // before and the load would end as a success (a failure reported as success).
    // A point is read value by value: the one that is missing is named, the first of the next
    // point when the file ends between points.
    const std::string value = f.key.rfind("value ", 0) == 0 ? f.key.substr(6) : std::string("1");
    fail_at(G, f.line + 1, "Error reading data: the file ends before value " + value + " of " +
                               std::string(bank.dattyp == "FXYE" ? "3" : "2"));
  } else if (f.code == pl::Failure_Code::End_Of_File && f.detail.rfind("the file ends", 0) == 0) {
    fail_at(G, f.line, "Error reading data: the file ends before point " + std::to_string(bank.result.y.size() + 1) + " of " +
                        std::to_string(bank.nchan));
  } else {
    fail_at(G, f.line, "Error reading data");
  }
  G.Plot_State.Lecture_ok = false;
}

// Whether the fault lies on the BANK line itself (read before the 2theta / TOF question).
bool bank_line_fault(const KSX_Pattern_Layouts::Gsas_Bank& bank) {
  namespace pl = KSX_Pattern_Layouts;
  const pl::Layout_Failure& f = bank.result.failure;
  if (bank.bank_line == 0) return true;
  return f.line == bank.bank_line && (f.code == pl::Failure_Code::Bad_Value || f.code == pl::Failure_Code::Too_Few_Points);
}

// A bank whose x coefficients are scaled by the kind of data: STD, ESD, FXY and FXYE banks, and
// an ALT bank of CONST binning (see read_gsas). Not an ALT bank of RALF binning (its x are 32nds
// of the unit), nor a bank of a type or binning the reader refuses.
bool scaled_bank(const KSX_Pattern_Layouts::Gsas_Bank& bank) {
  const std::string& t = bank.dattyp;
  return t == "STD" || t == "ESD" || t == "FXY" || t == "FXYE" || (t == "ALT" && bank.bintyp == "CONST");
}

}  // namespace

void read_gsas(Graviel_Job& G) {
  namespace pl = KSX_Pattern_Layouts;
  const std::string name = file_name(G);
  std::string bare, folder;
  get_name_directory(name, bare, folder);
  pl::Buffer_Source source = rest_of_data_unit(G);
  bool first_bank = true;
  for (;;) {
    pl::Gsas_Options options;  // each BANK line of this layout gives its binning and coefficients
    options.const_word = true;  // the constant binning is the whole word CONST
    options.ralf_keeps_last = true;
    options.bank_line_width = 128;  // the BANK line is read into a buffer of 128 characters
    options.any_step = true;  // a STD or ESD bank's step as written, also 0 or below
    options.real_counters = true;  // STD pairs are (F2.0, F6.0)
    // A BANK line of 0 points gives a bank of no point. A count below 0 stays refused at its
    // line: stored, it would be the pattern's number of points, a count that is no count, with
    // the bank's range ending before its first x (a garbage result).
    options.empty_bank = true;
    options.points_span_lines = true;  // an FXY or FXYE point read in free format, over line ends
    options.short_lines_zero = true;  // a field missing at the end of a short data line reads as 0
    pl::Gsas_Bank bank;
    if (first_bank) {
      // The BANK line is read before the question whether the file is 2theta or time of flight.
      const pl::Line_Source::Mark start = source.mark();
      const bool looked = pl::read_gsas_bank(source, options, bank);
      source.rewind(start);
      if (!looked && bank_line_fault(bank)) {
        // Also when the file ends before a BANK line: ending there with the load's flag as it was
        // would load a pattern without data (a failure reported as success).
        if (bank.bank_line == 0)
          gsas_box(G, "=> Error in the input GSAS-file: BANK not found!",
                   "=> Problem: Error in the input GSAS-file: BANK not found!");
        else
          refuse(G, bank);
        return;
      }
      // A BANK line without its first x and step (fewer than six words) is refused: read on, the
      // bank's x range, and the grid of an STD or ESD bank, would be built from values the line
      // does not hold (a plainly wrong result, loaded as a success).
      if (bank.items < 6) {
        fail_at(G, bank.bank_line, "Error reading the BANK line");
        return;
      }
      // A bank of more points than the store holds fails before the kind of data is asked.
      if (!room_for_points(G, bank.nchan)) return;
      // The kind is asked for the banks whose x coefficients it scales only. It is asked for an
      // ALT bank of CONST binning too: its x are in centidegrees for constant wavelength, and
      // without the kind they would be 2theta values a hundred times too large (a plainly wrong
      // result).
      if (scaled_bank(bank)) {
        if (!dialog_box_2theta_tof(G)) {
          G.Plot_State.Lecture_ok = false;
          return;
        }
        if (G.Pattern_Readers.gsas_x_kind == 0) G.Pattern_Readers.gsas_x_kind = G.Plot_State.data_tof ? -1 : 1;
      }
    } else if (G.Pattern_Readers.gsas_x_kind == 0) {
      // A file that began with a RALF bank: the first bank of a scaled type fixes the kind.
      const pl::Line_Source::Mark at = source.mark();
      pl::Gsas_Bank ahead;
      pl::read_gsas_bank(source, options, ahead);
      source.rewind(at);
      if (ahead.bank_line != 0 && scaled_bank(ahead)) G.Pattern_Readers.gsas_x_kind = G.Plot_State.data_tof ? -1 : 1;
    }
    options.time_of_flight = G.Pattern_Readers.gsas_x_kind == -1;
    const pl::Line_Source::Mark before = source.mark();
    bool ok = pl::read_gsas_bank(source, options, bank);
    if (options.time_of_flight && bank.bank_line != 0 && bank.dattyp == "STD") {
      // STD banks are counter numbers and intensities, ten pairs a line, also for time of flight
      // (not ten intensities): read again in that layout, on the grid of the coefficients as
      // written.
      source.rewind(before);
      pl::Gsas_Options pairs = options;
      pairs.time_of_flight = false;
      ok = pl::read_gsas_bank(source, pairs, bank);
      if (ok) {
        pl::Layout_Result& g = bank.result;
        g.xmin = bank.coeffs[0], g.step = bank.coeffs[1];
        g.xmax = g.xmin + (static_cast<double>(g.x.size()) - 1.0) * g.step;
        for (std::size_t i = 0; i < g.x.size(); ++i) g.x[i] = g.xmin + static_cast<double>(i) * g.step;
        g.x_kind = pl::X_Kind::Time_Of_Flight;
      }
    }
    if (!ok && bank.bank_line == 0) return;  // no further bank
    if (!first_bank) {
      if (G.Plot_State.Npat + 1 > G.Graviel_Params.MaxCourbes) {
        fail_at(G, "!! Max_Patterns = " + std::to_string(G.Graviel_Params.MaxCourbes) + " in Graviel.set !!");
        return;
      }
      close_earlier_bank(G, G.Plot_State.Npat);
      ++G.Plot_State.Npat;
      ++G.Plot_State.nb_pattern_to_plot;
      G.Graviel_Params.data_file(G.Plot_State.Npat).title.clear();
    }
    const int p = G.Plot_State.Npat;
    if (!ok) {
      // The point count is checked before the bank's type, binning and data, as for the first bank.
      if (!bank_line_fault(bank) && bank.items >= 6 && !room_for_points(G, bank.nchan)) return;
      refuse(G, bank);
      return;
    }
    if (bank.items < 6) {  // a later bank without its first x and step: as for the first one
      fail_at(G, bank.bank_line, "Error reading the BANK line");
      return;
    }
    if (!room_for_points(G, std::max<long long>(bank.nchan, static_cast<long long>(bank.result.points())))) return;
    const int n = static_cast<int>(bank.result.points());
    const pl::Layout_Result& r = bank.result;
    G.Data_Import.x_start = r.xmin;
    G.Data_Import.x_step = r.step;
    G.Data_Import.x_end = r.xmax;
    const std::string& type = bank.dattyp;
    for (int i = 1; i <= n; ++i) {
      const auto k = static_cast<std::size_t>(i - 1);
      G.Graviel_Params.X(i, p) = r.x[k];
      if (type == "STD") {
        // Counts over the number of counters; a count or counter below 1e-5 counts as 1.
        const double y = r.y[k] < 1.0E-5 ? 1.0 : r.y[k];
        const double c = r.counters.empty() || r.counters[k] < 1.0E-5 ? 1.0 : r.counters[k];
        G.Graviel_Params.Y(i, p) = y;
        G.Graviel_Params.sigY(i, 1) = std::sqrt(std::fabs(y / c));
      } else if (type == "FXYE" || type == "FXY") {
        // The x of these banks are in the unit of the coefficients, centidegrees for constant
        // wavelength, and are given in degrees as the bank's range is: taken as read they would
        // be 2theta values a hundred times too large (a plainly wrong result).
        if (!options.time_of_flight) G.Graviel_Params.X(i, p) = r.x[k] / 100.0;
        const double y = r.y[k] < 1.0E-5 ? 1.0 : r.y[k];
        const double s = r.esd.empty() ? std::sqrt(std::fabs(r.y[k])) : r.esd[k];
        G.Graviel_Params.Y(i, p) = y;
        G.Graviel_Params.sigY(i, 1) = s < 1.0E-5 ? 1.0 : s;
      } else if (type == "ALT" && bank.bintyp == "RALF") {  // deviations floored before the bin widths
        G.Graviel_Params.Y(i, p) = r.y[k];
        G.Graviel_Params.sigY(i, 1) = r.esd[k];
      } else {
        // ESD, and ALT with CONST binning. A constant-wavelength ALT bank's x and coefficients are
        // in centidegrees and come here in degrees, as for the other banks: taken as written they
        // would be 2theta values a hundred times too large (a plainly wrong result).
        G.Graviel_Params.Y(i, p) = r.y[k];
        G.Graviel_Params.sigY(i, 1) = r.esd[k] <= 1.0E-5 ? 1.0 : r.esd[k];
      }
    }
    if ((type == "FXYE" || type == "FXY") && r.bank >= 1 && r.bank <= 99) G.Graviel_Params.data_file(p).title = "BANK_" + std::to_string(r.bank);
    G.Plot_State.Lecture_ok = true;
    G.Graviel_Params.raw_sigma(p) = 1;
    if (G.Data_Import.x_start > 180.0) {
      G.Plot_State.data_tof = true;
      G.Plot_State.data_2theta = false;
      G.Plot_State.data_energy = false;
    }
    G.Graviel_Params.nombre_de_points(p) = n;
    first_bank = false;
  }
}

}  // namespace graviel
