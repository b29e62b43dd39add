/*
 * Writes how one pattern's instrumental resolution is modelled, choosing among three layouts by
 * Res and Uni. Tables of Res 4 and 8 come first and return at once, time-of-flight patterns (Uni
 * 1) come next, and the remaining models end with one line of coefficients per wavelength. The
 * helpers format values straight from the pattern's Resolution_Params. The time-of-flight branch
 * also changes them: coefficients that a table replaces are set to zero after printing, so a
 * second call for that pattern would list zeros.
 */
#include "tavrel/resolution/resolution_listing.h"

#include <array>
#include <initializer_list>
#include <string>

#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

void out(const std::string& text) { file_units::write_line(Unit::Listing, text); }
// Right-aligned fixed-point text, w characters wide with d decimals: R(12.5, 12, 4) gives five
// blanks and 12.5000. The widths used below have to agree with the heading strings, which are
// spaced by hand.
std::string R(double v, int w, int d) { return fixfmt::F(v, w, d); }

// One line per wavelength, the first at index 0. With eta set, Z_inst is left out and the heading
// of the caller names X_inst as Eta and Y_inst as X, so five columns are printed instead of six.
void wavelength_lines(const Resolution_Params_Type& r, bool eta) {
  for (int k = 0; k < 2; ++k) {
    std::string line = R(r.U_inst[k], 11, 5) + R(r.V_inst[k], 11, 5) + R(r.W_inst[k], 11, 5) +
                       R(r.X_inst[k], 11, 5) + R(r.Y_inst[k], 11, 5);
    if (!eta) line += R(r.Z_inst[k], 11, 5);
    out(line);
  }
}

// Prints the coefficients as they stand even when a sigma/gamma table exists, because the zeroing
// happens only after the listing.
void sigma_gamma_lines(const Resolution_Params_Type& r) {
  out("");
  out("        Sig2_i        Sig1_i        Sig0_i");
  out(R(r.Sig2_i, 14, 5) + R(r.Sig1_i, 14, 5) + R(r.Sig0_i, 14, 5));
  out("");
  out("      Gamma2_i      Gamma1_i      Gamma0_i");
  out(R(r.Gamma2_i, 14, 5) + R(r.Gamma1_i, 14, 5) + R(r.Gamma0_i, 14, 5));
}

void alpha_beta_lines(const Resolution_Params_Type& r) {
  out("");
  out("      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i");
  out(R(r.Alpha0_i, 14, 5) + R(r.Beta0_i, 14, 5) + R(r.Alpha1_i, 14, 5) + R(r.Beta1_i, 14, 5));
  out("");
}

// One table listing: its title and column heading, a line per point with the d-spacing and the
// given columns, then the two closing texts.
void table_block(const Resolution_Params_Type& r, const char* title, const char* heading,
                 std::initializer_list<const std::array<double, Resolution_Params_Type::Max_Table_Points>*> columns,
                 const char* zeroed, const char* interpolated) {
  out("");
  out(title);
  out(heading);
  // With Table_N at 0 the title, the heading and the closing texts still appear, with no rows
  // between them.
  for (int i = 0; i < r.Table_N; ++i) {
    std::string line = R(r.Table_X[i], 19, 5);
    // The columns are pointers to whole arrays inside r, so nothing is copied, and only the first
    // Table_N entries are read. Each column adds 16 characters to the 19 of the d-spacing, so five
    // columns make a line of 99.
    for (const auto* c : columns) line += "  " + R((*c)[i], 14, 6);
    out(line);
  }
  out(" ");
  out(zeroed);
  out(interpolated);
}

// The alpha and beta part of a Res 5 time-of-flight pattern, by the table flags.
void tof_tables(const Resolution_Params_Type& r) {
  // The test for both flags has to come first: either single test would also accept that case and
  // drop the columns of the other table. The closing texts announce the zeroing, which
  // zero_tabulated_coefficients carries out later.
  if (r.Alf_Bet_Table && r.Sig_Gam_Table) {
    table_block(r, "      Variation of sigma, gamma, alpha, beta and shift parameters with d-spacing:",
                "          d-spacing           Sigma          Gamma           Alpha           Beta       Shift(us)",
                {&r.Table_HG, &r.Table_HL, &r.Table_Alpha, &r.Table_Beta, &r.Table_Shift},
                "  The instrumental coefficients: sig_i,gamma_i, alpha_i and beta_i have been put to zero! ",
                "  The calculation of the instrumental parameters are done by interpolating the above  values for each reflection");
  } else if (r.Alf_Bet_Table) {
    table_block(r, "      Variation of alpha and beta decay parameters with d-spacing:",
                "          d-spacing          Alpha            Beta", {&r.Table_Alpha, &r.Table_Beta},
                "  The instrumental coefficients: Alfa0_i, Beta0_i, Alfa1_i & Beta1_i have been put to zero! ",
                "  The calculation of the instrumental Alpha and Beta are done by interpolating the above  values for each reflection");
  } else if (r.Sig_Gam_Table) {
    table_block(r, "      Variation of Sigma and Gamma FWHM parameters with d-spacing:",
                "          d-spacing          Sigma            Gamma", {&r.Table_HG, &r.Table_HL},
                "  The instrumental coefficients: sig_i and gamma_i have been put to zero! ",
                "  The calculation of the instrumental Sigma and Gamma are done by interpolating the above  values for each reflection");
  } else {
    alpha_beta_lines(r);
  }
}

// A table replaces the coefficients it stands for, whatever the model and profile function:
// otherwise the instrumental width would be counted twice (a plainly wrong result).
void zero_tabulated_coefficients(Resolution_Params_Type& r) {
  // Each flag clears its own group only, so a pattern with just an alpha/beta table keeps its
  // sigma and gamma coefficients.
  if (r.Sig_Gam_Table) r.Sig2_i = r.Sig1_i = r.Sig0_i = r.Gamma2_i = r.Gamma1_i = r.Gamma0_i = 0.0;
  if (r.Alf_Bet_Table) r.Alpha0_i = r.Beta0_i = r.Alpha1_i = r.Beta1_i = 0.0;
}

}  // namespace

void Write_Resolution_Info(job::Refinement_Job& J, int p) {
  // A reference into the job, not a copy: the zeroing further down must reach the values that the
  // profile calculation uses.
  Resolution_Params_Type& r = J.Control.Resolution_Params(p);
  const int res = J.Control.Res(p);
  out(" => Instrumental Resolution read from file: " + fixfmt::trimmed(J.Control.Res_File_Names(p)));
  out(" => Title of data: " + fixfmt::trimmed(r.Irf_Title));
  out("");
  out(" => The resolution function is IRESOL:" + fixfmt::I(res, 4) + " for profile function #" +
      fixfmt::I(J.Control.Npr(p), 4));
  out("    Input resolution parameters:");

  // The table models are handled before the unit is looked at, and only the energy-dispersive unit
  // adds anything to them. Res 8 differs from Res 4 by two more columns, S_L and D_L.
  if (res == 4 || res == 8) {
    if (J.Control.Uni(p) == 2) {
      out(" => The resolution function is for Energy Dispersive mode");
      out(" =>    Zero-inst: " + R(r.Zero_i, 10, 5));
      out(" |");
      // In energy-dispersive mode Dtt1_i and Dtt2_i hold the linear and quadratic coefficients of
      // the energy scale, and Zero_i its constant term.
      out(" =>    StE1-inst: " + R(r.Dtt1_i, 10, 5));
      out("  > En(k)= Zero-inst + StE1-inst * S + StE2-inst * S^2");
      out(" =>    StE2-inst: " + R(r.Dtt2_i, 10, 5));
      out(" |");
    }
    out("");
    if (res == 4) {
      out("   2-Theta/Energy    Gaussian-HW   Lorentzian-HW");
      out("");
      for (int i = 0; i < r.Table_N; ++i)
        out(R(r.Table_X[i], 12, 4) + "    " + R(r.Table_HG[i], 12, 6) + "   " + R(r.Table_HL[i], 12, 6));
    } else {
      out("   2-Theta/Energy    Gaussian-HW   Lorentzian-HW      S_L(ins)    D_L(ins)");
      out("");
      for (int i = 0; i < r.Table_N; ++i)
        out(R(r.Table_X[i], 12, 4) + "  " + "  " + R(r.Table_HG[i], 12, 6) + "  " + R(r.Table_HL[i], 12, 6) +
            "  " + R(r.Table_SL[i], 12, 6) + "  " + R(r.Table_DL[i], 12, 6));
    }
    out(" ");
    return;
  }

  // Models other than 5 and 6 print no coefficients here, but still pass through the zeroing and
  // the range line below.
  if (J.Control.Uni(p) == 1) {
    if (res == 5) {
      out("");
      out("        Dtt1_i       Dtt2_i     TwoThetaBank      Zero_i");
      out(R(r.Dtt1_i, 14, 5) + R(r.Dtt2_i, 14, 5) + R(r.TwoThetaBank, 14, 5) + R(r.Zero_i, 14, 5));
      sigma_gamma_lines(r);
      // For Npr_TCH_PV neither alpha and beta nor the tables are listed, which is why the zeroing
      // cannot be left to tof_tables.
      if (J.Control.Npr(p) != Npr_TCH_PV) {
        // This heading stands in addition to what tof_tables prints, so without tables two alpha
        // headings follow each other.
        if (J.Control.Npr(p) == Npr_TOF_Ikeda_Carpenter) {
          out("");
          out("      Alpha0_i       Beta0_i       Alpha1_i      Kappa_i");
        }
        tof_tables(r);
      }
    } else if (res == 6) {
      out("");
      out("        Dtt1_i  TwoThetaBank");
      out(R(r.Dtt1_i, 14, 5) + R(r.TwoThetaBank, 14, 5));
      out("");
      out("       Dtt1t_i       Dtt2t_i      xcross_i      wcross_i");
      out(R(r.Dtt1t_i, 14, 5) + R(r.Dtt2t_i, 14, 5) + R(r.xcross_i, 14, 5) + R(r.wcross_i, 14, 5));
      sigma_gamma_lines(r);
      alpha_beta_lines(r);
      out("");
      out("     Alpha0t_i      Beta0t_i     Alpha1t_i      Beta1t_i");
      out(R(r.Alpha0t_i, 14, 5) + R(r.Beta0t_i, 14, 5) + R(r.Alpha1t_i, 14, 5) + R(r.Beta1t_i, 14, 5));
      out("");
    }
    // Has to stay after the printing above, so that the listing shows the coefficients before they
    // are cleared, and outside the model branches, so that it applies to every time-of-flight
    // pattern that gets here.
    zero_tabulated_coefficients(r);
    if (r.Range_Given) {
      out("");
      out("  => Time of flight limited to the range: [" + R(J.Control.TOF_Range1(p), 12, 2) + " , " +
          R(J.Control.TOF_Range2(p), 12, 2) + "] microseconds");
    }
    return;
  }

  if (J.Control.Uni(p) == 2) {
    out(" => The resolution function is for Energy Dispersive mode");
    out(" =>    Zero-inst: " + R(r.Zero_i, 10, 5) + " |");
    out(" =>    StE1-inst: " + R(r.Dtt1_i, 10, 5) + "  > En = Zero-inst + StE1_inst * S + StE2_inst * S^2");
    out(" =>    StE2-inst: " + R(r.Dtt2_i, 10, 5) + " |");
    // For example, U = V = W = 1 at En = 50 gives HG^2 = 2500 + 50 + 1 = 2551.
    out("    The U,V,W parameters correspond to HG^2 = U * En^2 + V * En + W");
    out("    The X,Y,Z parameters correspond to HL = X * En + Y  (Z is not used)");
    if (J.Control.Npr(p) == Npr_TCH_PV) out("    Strains affect U and Sizes affect W in energy space");
  }
  out("");
  // Res -1 describes the peak by a total width and a mixing parameter, hence the Eta column in
  // place of a Lorentzian polynomial.
  if (res == -1) {
    out("   U-inst    V-inst     W-inst     Eta-inst    X-inst   ");
    wavelength_lines(r, true);
  } else {
    out("     U-inst     V-inst     W-inst     X-inst     Y-inst     Z-inst");
    wavelength_lines(r, false);
  }
  out("");
}

}  // namespace tavrel
