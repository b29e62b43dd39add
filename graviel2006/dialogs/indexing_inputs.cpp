// Writers of the peak file and of the indexing and propagation-vector-search inputs.
#include "graviel2006/dialogs/indexing_inputs.h"
#include "graviel2006/io/data_files.h"
#include "graviel2006/text_helpers.h"

#include <ctime>

#include <filesystem>

#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/boxes.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/file_names.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {

using fixfmt::F;
using fixfmt::I;
using fixfmt::X;

namespace {

// Writes lines to path through a temporary file; blank on success, else the failure message.
std::string write_lines(Graviel2006_Job& G, const std::string& path, const std::vector<std::string>& lines,
                        const std::string& open_failure) {
  // Not in the writers as designed: a name that is one of the profiles open would overwrite that
  // data file, an input of the session (damage to an input).
  if (const std::string refusal = Export_Refusal(G, path); !refusal.empty()) return refusal;
  int u = 10;
  while (u < 500 && file_units::is_connected(u)) ++u;
  if (u >= 500 || file_units::open(u, path, file_units::Mode::Replace) != file_units::IO_OK)
    return open_failure;
  for (const auto& l : lines) file_units::write_line(u, l);
  // A file whose lines could not all be written is reported: given out as written, its name
  // would be shown and offered to the outside program as a complete input (a failure reported
  // as success).
  if (file_units::close(u) != file_units::IO_OK)
    return " => Error writing file: " + path + " (" + file_units::failure_reason(u) + ")";
  return std::string();
}

const Profile_Slot* first_profile(Graviel2006_Job& G) { return G.Store.Profiles.empty() ? nullptr : &G.Store.Profiles[0]; }

std::string data_file_line(Graviel2006_Job& G) {
  const auto* p = first_profile(G);
  if (!p) return "! Data file : ";
  return "! Data file : " + trim_right(p->display.directory) + G.Config.PathSep +
         trim_right(p->display.file_name);
}

std::string instrument_text(Graviel2006_Job& G) {
  const auto* p = first_profile(G);
  return p ? trim_right(p->pattern.source_label) : std::string();
}

std::string peak_line(const std::array<double, 3>& p) {
  return F(p[0], 15, 5) + F(p[1], 15, 5) + F(p[2], 15, 5);
}

}  // namespace

std::string Indexing_Date_Text() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return Indexing_Date_Text(t);
}

std::string Indexing_Date_Text(const std::tm& t) {
  return trim_right(I(t.tm_mday, 2) + "/" + I(t.tm_mon + 1, 2) + "/" + I(t.tm_year + 1900, 4) + " at " +
              I(t.tm_hour, 2) + ":" + I(t.tm_min, 2) + ":" + I(t.tm_sec, 2) + " ");
}

Drevin_Title_Parts Split_Drevin_Title(const std::string& title) {
  Drevin_Title_Parts r;
  const std::string s = trim_right(title);
  r.lattice = " P";
  r.cell = "   5.5000  5.5000  6.0000   90.0   90.0   90.0";
  const auto sp = s.find("SPGR:");
  const auto ce = s.find("CELL:");
  if (sp != std::string::npos) r.lattice = s.substr(sp + 5);
  if (ce != std::string::npos) {
    if (sp != std::string::npos && sp > ce) r.cell = s.substr(ce + 5, sp - ce - 5);
    else if (sp == std::string::npos) r.cell = s.substr(ce + 5, 60);
    else r.cell.clear();
    r.title = s.substr(0, ce);
  } else {
    r.title = s;
  }
  return r;
}

std::string Write_Peak_File(Graviel2006_Job& G, const std::string& path) {
  if (G.Indexing.PeakList.peaks.empty()) return "No peaks has been selected";
  std::vector<std::string> l{data_file_line(G), "! Format    : " + instrument_text(G),
                             "! peak_position   peak_intensity    peak_background"};
  for (const auto& p : G.Indexing.PeakList.peaks) l.push_back(peak_line(p));
  return write_lines(G, path, l, "Unable to write peaks data file!");
}

std::string Write_Drevin_File(Graviel2006_Job& G, const std::string& path, const Drevin_Dialog_Values& v) {
  if (G.Indexing.PeakList.peaks.empty()) return "No peaks has been selected";
  std::vector<std::string> l{"! Input file for DREVIN",
                             "! created by Graviel-2006:" + Indexing_Date_Text(), data_file_line(G),
                             "TITLE " + trim_right(v.title), "SPGR    " + trim_right(v.lattice),
                             "CELL    " + trim_right(v.cell)};
  // By the radio left selected; none selected writes no output line.
  if (v.output == 1) l.push_back("SHORT-OUTPUT");
  else if (v.output == 2) l.push_back("LONG-OUTPUT");
  else if (v.output == 3) l.push_back("NO-OUTPUT");
  if (v.commensurate) l.push_back("K_COMMENSURATE");
  const auto* p = first_profile(G);
  const std::string sv = p ? trim_right(p->pattern.scat_var) : std::string();
  // The dialog texts are fixed 80-character texts: untrimmed, they stand in the line blank-padded.
  const auto text80 = [](const std::string& t) { return fixfmt::pad(t, 80); };
  if (sv == "2theta") l.push_back("CWTOL " + text80(v.wavelength) + "  " + text80(v.tolerance));
  else if (sv == "TOF") l.push_back("TOFTOL " + text80(v.wavelength) + "  " + text80(v.tolerance));
  l.push_back("K_RANGE " + text80(v.k_range));
  l.push_back("K_DIV   " + text80(v.k_div));
  l.push_back("! peak_position  peak_intensity  peak_background");
  const int n = static_cast<int>(G.Indexing.PeakList.peaks.size());
  const std::string xs = trim_right(G.Store.xspace);
  if (xs == "2theta" || xs == "----") l.push_back("2THETA_LIST  " + I(n, 5));
  else if (xs == "TOF") l.push_back("TOF_LIST  " + I(n, 5));
  else if (xs == "d-space") l.push_back("D_LIST  " + I(n, 5));
  else if (xs == "q-space") l.push_back("Q_LIST  " + I(n, 5));
  else if (xs == "s-space") l.push_back("D*_LIST  " + I(n, 5));
  for (const auto& q : G.Indexing.PeakList.peaks) l.push_back(peak_line(q));
  return write_lines(G, path, l, "Unable to write Satellites data file!");
}

std::string Write_Dicvol_File(Graviel2006_Job& G, const std::string& path, const Dicvol_Dialog_Values& v) {
  if (G.Indexing.PeakList.peaks.empty()) return "No peaks has been selected";
  const auto* p = first_profile(G);
  const int n = static_cast<int>(G.Indexing.PeakList.peaks.size());
  std::vector<std::string> l{"# Input file for WDICVOL06",
                             "# created by Graviel-2006:" + Indexing_Date_Text(),
                             "! DATA FILE: " + (p ? trim_right(p->display.file_name) : std::string()),
                             "! INSTRM: " + instrument_text(G)};
  l.push_back("! WAVE: " + (" " + F(v.wave_comment[0], 8, 5)) + " " + F(v.wave_comment[1], 8, 5) +
              " " + F(v.wave_comment[2], 8, 5));
  l.push_back(" " + trim_right(cut(v.title, 30)));
  std::string l7 = " " + I(std::min(n, v.lines_used), 3) + " " + I(v.itype, 3);
  for (int s : v.systems) l7 += " " + I(s, 3);
  l.push_back(l7 + X(22) + "! N,ITYPE,JC,JT,JH,JO,JM,JTR");
  l.push_back(F(v.amax, 6, 1) + F(v.bmax, 6, 1) + F(v.cmax, 6, 1) + F(v.volmin, 9, 1) +
              F(v.volmax, 9, 1) + F(v.bemin, 6, 1) + F(v.bemax, 6, 1) + X(6) +
              "! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX");
  l.push_back(" " + F(v.wavelength, 8, 5) + " " + F(v.molecular_weight, 8, 3) + " " +
              F(v.density, 8, 3) + " " + F(v.density_error, 8, 3) + X(18) +
              "! WAVE,POIMOL,DENS,DELDEN");
  l.push_back(" " + F(v.eps, 8, 3) + " " + F(v.fom, 8, 3) + I(v.impurities, 4) +
              I(v.zero_search, 4) + I(v.zero_refinement, 4) + I(v.dicvol06, 4) + I(2, 4) + X(16) +
              "! EPS,FOM, N_IMP, ZERO_search, ZERO_refinement, DICVOL06_OPTION, ISUP");
  for (const auto& q : G.Indexing.PeakList.peaks) l.push_back(F(q[0], 14, 5) + F(q[1], 16, 3) + F(q[2], 16, 3));
  return write_lines(G, path, l, "Unable to write peaks data file!");
}

std::string Write_Ito_File(Graviel2006_Job& G, const std::string& path, const Ito_Dialog_Values& v) {
  if (G.Indexing.PeakList.peaks.empty()) return "No peaks has been selected";
  std::string title = trim_right(cut(v.title, 30));
  if (title.empty()) title = "ITO input parameters";
  std::vector<std::string> l{title};
  if (v.wavelength < 0.001) {
    l.push_back("9");
  } else {
    l.push_back(I(0, 1) + "0" + " " + I(4, 1) + I(0, 2) + I(0, 2) + I(0, 2) + F(3.0, 5, 2) +
                F(4.5, 5, 2) + F(v.wavelength, 10, 5) + I(0, 2) + I(0, 1) + I(0, 1) + I(3, 2) +
                I(6, 2) + I(6, 2) + I(6, 2) + I(0, 2));
  }
  l.push_back(F(v.zero, 10, 5) + F(4.0, 10, 5) + F(14.0, 10, 5) + F(0.0, 10, 5));
  for (const auto& q : G.Indexing.PeakList.peaks) l.push_back(F(q[0], 10, 5));
  l.push_back("0.0 ");
  l.push_back("END");
  return write_lines(G, path, l, "Unable to write peaks data file!");
}

std::string Write_Treor_File(Graviel2006_Job& G, const std::string& path, const Treor_Dialog_Values& v) {
  if (G.Indexing.PeakList.peaks.empty()) return "No peaks has been selected";
  std::string title = trim_right(cut(v.title, 30));
  if (title.empty()) title = "Treor input parameters";
  std::vector<std::string> l{title};
  for (const auto& q : G.Indexing.PeakList.peaks)
    l.push_back(X(2) + F(q[0], 12, 5) + X(2) + F(q[1], 12, 5) + X(2) + F(q[2], 12, 5));
  l.push_back(" ");
  l.push_back(X(2) + "CHOICE=" + I(v.choice, 1) + ",");
  l.push_back(X(2) + "WAVE=" + F(v.wavelength, 8, 5) + ",");
  if (v.beta_max > 0.0) l.push_back(X(2) + "MONO=" + F(v.beta_max, 6, 2) + ",");
  l.push_back(X(2) + "VOL=" + F(v.vol_max, 7, 0) + ",");
  l.push_back(X(2) + "CEM=" + F(v.cell_edge_max <= 0.001 ? 20.0 : v.cell_edge_max, 5, 0) + ",");
  if (v.fom > 0.001) l.push_back(X(2) + "MERIT=" + F(v.fom, 5, 0) + ",");
  l.push_back(X(2) + "END*");
  return write_lines(G, path, l, "Unable to write peaks data file!");
}

namespace {

namespace pk = pull_kit;

// The save selector and the overwrite question; blank when the user gave up.
std::string choose_output(const std::string& filter, const std::string& title, const std::string& start) {
  std::string name = start;
  // The selector asks nothing about an existing file: the question below is the one asked.
  pk::WSelectFile(filter, platform::Save_Without_Replace_Question, name, title, true);
  if (pk::WInfoDialog(pk::Exit_Confirmed) != 1 || trim(name).empty()) return std::string();
  // Kept whole, not cut to the 200 characters of the name being written: a cut name is another
  // file, which would be written in place of the one chosen (over it, once the question is
  // answered for the name as cut).
  name = trim_right(name);
  std::error_code ec;
  if (std::filesystem::exists(name, ec) &&
      !Ask_Yes_No("The file exist,\rDo you want overwrite it?", "Over Write this file?"))
    return std::string();
  return name;
}

std::string default_name(Graviel2006_Job& G, const std::string& ext) {
  const auto* p = first_profile(G);
  std::string n = p ? trim_right(p->display.file_name) : std::string();
  const auto dot = file_names::last_dot(n);
  return (dot == std::string::npos ? n : n.substr(0, dot)) + ext;
}

double profile_lambda(Graviel2006_Job& G) {
  const auto* p = first_profile(G);
  return p ? p->pattern.wavelength1 : 0.0;
}

bool dialog_ok() { return pk::WInfoDialog(pk::Exit_Button) == 1; }

}  // namespace

void Write_Indexing_Input(Graviel2006_Job& G, const std::string& mode, int& status, std::string& message,
                          std::string* written_file) {
  status = -1;
  if (written_file) written_file->clear();
  if (G.Indexing.PeakList.peaks.empty()) {
    message = "No peaks has been selected";
    return;
  }
  std::string file, reason;
  if (mode == "FreeFormat") {
    file = choose_output("Peaks data file (*.*)|*.*|", "Save Peaks Data File", "peak.aps");
    if (file.empty()) { message = "Cancelled"; return; }
    reason = Write_Peak_File(G, file);
  } else if (mode == "drevinFormat") {
    const auto* p = first_profile(G);
    const auto parts = Split_Drevin_Title(p ? p->pattern.title : std::string());
    pk::WDialogLoad(164);
    pk::WDialogPutString(1565, parts.title);
    pk::WDialogPutString(1566, parts.lattice);
    pk::WDialogPutString(1567, parts.cell);
    const std::string sv = p ? trim_right(p->pattern.scat_var) : std::string();
    pk::WDialogPutString(1568, sv == "2theta" ? "  0.300 " : sv == "TOF" ? " 2000.00 " : "");
    pk::WDialogPutString(1569, "   0.0  0.5    0.0  0.5    0.0  0.5 ");
    pk::WDialogPutString(1570, "      100         100         100 ");
    pk::WDialogPutString(1575, trim_right(F(profile_lambda(G), 14, 5)));
    pk::WDialogShow(-1, -1, 0, pk::Modal);
    if (!dialog_ok()) { pk::WDialogUnload(); message = "Cancelled"; return; }
    Drevin_Dialog_Values v;
    pk::WDialogGetString(1565, v.title);
    pk::WDialogGetString(1566, v.lattice);
    pk::WDialogGetString(1567, v.cell);
    pk::WDialogGetString(1568, v.tolerance);
    pk::WDialogGetString(1569, v.k_range);
    pk::WDialogGetString(1570, v.k_div);
    pk::WDialogGetString(1575, v.wavelength);
    for (std::string* t : {&v.title, &v.lattice, &v.cell, &v.tolerance, &v.k_range, &v.k_div, &v.wavelength})
      if (t->size() > 80) t->resize(80);  // the texts are read back in 80 characters
    pk::WDialogGetRadioButton(1571, v.output);
    int check = 0;
    pk::WDialogGetCheckBox(1574, check);
    v.commensurate = check != 0;
    pk::WDialogUnload();
    file = choose_output("drevin data file (*.sat)|*.sat|", "Save Satellites Data File", "drevin.sat");
    if (file.empty()) { message = "Cancelled"; return; }
    reason = Write_Drevin_File(G, file, v);
  } else if (mode == "DicvolFormat") {
    const auto* p = first_profile(G);
    Dicvol_Dialog_Values v;
    const double lam = profile_lambda(G);
    const std::array<std::array<double, 4>, 5> waves{{{lam, lam, lam, 1.0},
                                                      {1.5406, 1.5406, 1.54439, 0.5},
                                                      {0.70926, 0.70926, 0.71354, 0.5},
                                                      {1.78892, 1.78892, 1.79285, 0.5},
                                                      {1.5406, 0.0, 0.0, 0.0}}};
    const auto& w = waves[G.Indexing.peak_type >= 1 && G.Indexing.peak_type <= 4 ? G.Indexing.peak_type - 1 : 4];
    v.wave_comment = {w[1], w[2], w[3]};
    pk::WDialogLoad(150);
    pk::WDialogPutString(1386, p ? trim_right(p->pattern.title) : std::string());
    pk::WDialogPutInteger(1384, static_cast<int>(G.Indexing.PeakList.peaks.size()));
    pk::WDialogPutReal(1373, w[0]);
    // The spacing data the positions are written in: none selected would write ITYPE 0, which
    // the indexing program does not take.
    if (trim(G.Store.xspace) == "2theta") pk::WDialogPutRadioButton(1021);
    else if (trim(G.Store.xspace) == "d-space") pk::WDialogPutRadioButton(1023);
    pk::WDialogShow(-1, -1, 0, pk::Modal);
    if (!dialog_ok()) { pk::WDialogUnload(); message = "Cancelled"; return; }
    pk::WDialogGetString(1386, v.title);
    pk::WDialogGetInteger(1384, v.lines_used);
    pk::WDialogGetRadioButton(1020, v.itype);
    for (int i = 0; i < 6; ++i) pk::WDialogGetCheckBox(1360 + i, v.systems[i]);
    const int reals[11] = {1366, 1367, 1368, 1369, 1370, 1371, 1372, 1373, 1374, 1375, 1376};
    double* into[11] = {&v.amax, &v.bmax, &v.cmax, &v.bemin, &v.bemax, &v.volmin, &v.volmax,
                        &v.wavelength, &v.molecular_weight, &v.density, &v.density_error};
    for (int i = 0; i < 11; ++i) pk::WDialogGetReal(reals[i], *into[i]);
    pk::WDialogGetReal(1377, v.eps);
    pk::WDialogGetReal(1378, v.fom);
    pk::WDialogGetInteger(1379, v.impurities);
    pk::WDialogGetCheckBox(1380, v.zero_search);
    pk::WDialogGetCheckBox(1381, v.zero_refinement);
    pk::WDialogGetCheckBox(1593, v.dicvol06);
    pk::WDialogUnload();
    file = choose_output("DicVol06 data file (*.dic)|*.dic;*.dic04;*.dic06|", "DicVol06 Data File",
                         default_name(G, ".dic"));
    if (file.empty()) { message = "Cancelled"; return; }
    reason = Write_Dicvol_File(G, file, v);
  } else if (mode == "ItoFormat") {
    const auto* p = first_profile(G);
    Ito_Dialog_Values v;
    const double waves[5] = {profile_lambda(G), 1.5406, 0.71354, 1.79278, 1.5406};
    pk::WDialogLoad(167);
    pk::WDialogPutString(1594, p ? trim_right(p->pattern.title) : std::string());
    if (G.Indexing.peak_type >= 1 && G.Indexing.peak_type <= 4) pk::WDialogPutReal(1598, waves[G.Indexing.peak_type - 1]);
    pk::WDialogPutReal(1602, 0.0);
    pk::WDialogShow(-1, -1, 0, pk::Modal);
    if (!dialog_ok()) { pk::WDialogUnload(); message = "Cancelled"; return; }
    pk::WDialogGetString(1594, v.title);
    pk::WDialogGetReal(1598, v.wavelength);
    pk::WDialogGetReal(1602, v.zero);
    pk::WDialogUnload();
    file = choose_output("Ito 15 data file (*.ito)|*.ito|", "Ito15 Data File", default_name(G, ".ito"));
    if (file.empty()) { message = "Cancelled"; return; }
    reason = Write_Ito_File(G, file, v);
  } else if (mode == "TreorFormat") {
    const auto* p = first_profile(G);
    Treor_Dialog_Values v;
    const double waves[4] = {profile_lambda(G), 1.5406, 0.70926, 0.0};
    pk::WDialogLoad(168);
    pk::WDialogPutString(1603, p ? trim_right(p->pattern.title) : std::string());
    if (G.Indexing.peak_type >= 1 && G.Indexing.peak_type <= 3) pk::WDialogPutReal(1611, waves[G.Indexing.peak_type - 1]);
    else if (G.Indexing.peak_type != 4) pk::WDialogPutReal(1611, 1.5406);
    pk::WDialogShow(-1, -1, 0, pk::Modal);
    if (!dialog_ok()) { pk::WDialogUnload(); message = "Cancelled"; return; }
    pk::WDialogGetString(1603, v.title);
    int radio = 2;
    pk::WDialogGetRadioButton(1604, radio);
    v.choice = radio + 1;
    pk::WDialogGetReal(1607, v.cell_edge_max);
    pk::WDialogGetReal(1608, v.vol_max);
    pk::WDialogGetReal(1609, v.beta_max);
    pk::WDialogGetReal(1611, v.wavelength);
    pk::WDialogGetReal(1610, v.zero);
    pk::WDialogGetReal(1613, v.fom);
    pk::WDialogUnload();
    file = choose_output("Treor90 data file (*.inp)|*.inp|", "Treor90 Data File", default_name(G, ".inp"));
    if (file.empty()) { message = "Cancelled"; return; }
    reason = Write_Treor_File(G, file, v);
  } else {
    message = "File format unknow!";
    return;
  }
  if (!reason.empty()) {
    message = reason;
    return;
  }
  status = 0;
  message = file;
  if (written_file) *written_file = file;
}

}  // namespace graviel2006
