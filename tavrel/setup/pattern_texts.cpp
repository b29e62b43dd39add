// Texts of the pattern conditions chosen by value: kind of data, geometry, abscissa, models,
// profile functions, output options and data formats; the numerical profile file; the search
// counts; the title of the symmetry file.
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "refine_support/ksx_powderprofiles_finger.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/setup/setup_data.h"
#include "tavrel/setup/setup_stages.h"
#include "tavrel/setup_listings/free_format.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel::setup {

using fixfmt::F;
using fixfmt::I;

namespace {

void outs(std::initializer_list<const char*> lines) {
  for (const char* l : lines) out(l);
}

void axial_divergence_lines() {
  outs({"    This function is convoluted with asymmetry due to axial ", "    divergence as formulated by: ",
        "    van Laar and Yelon, J. Appl. Cryst. 17, 47(1984).", "    and using the method of:",
        "    Finger, Cox and Jephcoat, J. Appl. Cryst. 27, 892 (1994).",
        "    The module is adapted from the function PROFVAL of:",
        "    L.W. Finger, J. Appl. Cryst. 31, 111 (1998)."});
}

}  // namespace

void asymmetry_tables() {
  if (!KSX_PowderProfiles_Finger::tables_ready) KSX_PowderProfiles_Finger::init_prof_val();
}

void Write_Job_Kind(job::Refinement_Job& J, int p) {
  const int job = J.Control.Job(p);
  if (std::abs(job) == 1) {
    J.Setup.Job_Text = (J.Control.Cry != Cry_Powder_Refinement || J.Control.Int(p) != 0)
                   ? " => Refinement/Calculation of Neutron integrated intensity(Laue or monochromatic) data or "
                     "Flipping Ratios"
                   : " => Global Refinement of neutron powder data ";
    both(fixfmt::pad(J.Setup.Job_Text, Job_Text_Length));  // the whole field
    if (job == -1) both(" => Neutron Time-Of-Flight data");
  } else if (std::abs(job) == 4) {
    J.Setup.Job_Text = J.Control.Cry != Cry_Powder_Refinement ? " => Refinement/Calculation of Electron Diffraction integrated intensity data"
                        : " => Global Refinement of Electron diffraction data ";
    both(fixfmt::pad(J.Setup.Job_Text, Job_Text_Length));  // the whole field
    if (job == -4) both(" => Calculation of Electron Diffraction structure factors");
  }
}

void Write_Calculation_Texts(job::Refinement_Job& J, int p) {
  if (J.Control.Job(p) == 2) {
    out(" => Pattern calculation, X-ray");
    J.Setup.Xray_Flag(p) = 1;
  }
  if (J.Setup.Xray_Flag(p) == 1) {
    switch (J.Control.Ilo(p)) {
      case 0: both("    Bragg-Brentano(X-rays) or Debye-Scherrer geometry(Neutrons)"); break;
      case 1: both("    Flat plate with PSD"); break;
      case 2: both("    Transmission Geometry (Flat Sample)"); break;
      case -2: both("    Debye-Scherrer Geometry (X-rays)"); break;
      case 3: both("    Synchrotron Debye-Scherrer Geometry"); break;
      case -1: both("    Lorentz-Polarisation not applied: profile LP-corrected"); break;
      default: break;
    }
  }
  switch (J.Control.Uni(p)) {
    case 1: both(" => Abcisa variable is T.O.F. in microsecs"); break;
    case 2: both(" => Abcisa variable is Energy in Kev"); break;
    case 3: both(" => Abcisa variable is Q in recipr. Angstr"); break;
    case 4: both(" => Abcisa variable is S in recipr. Angstr"); break;
    default: break;
  }
  if (std::abs(J.Control.Job(p)) == 3) out(" => Pattern calculation, Neutrons");
  if (std::abs(J.Control.Job(p)) > 4) Write_Message_Stop(J, " Invalid JOBTYP ", true);
}

void Write_Orientation_Model(job::Refinement_Job& J, int p) {
  switch (J.Control.Nor(p)) {
    case 1: out(" => March-Dollase model for preferred orientation"); break;
    case 2: out(" => Multi-axial March-Dollase model for preferred orientation"); break;
    case 3: out(" => Multi-axial March-Dollase-Wright model for preferred orientation"); break;
    default: break;
  }
}

void Write_Background_Kind(job::Refinement_Job& J, int p) {
  const int n = J.Control.Nba(p);
  const bool minus = J.Control.Nba_Sign(p) < 0;
  if (n == 0) {
    out(" => Background refined by polynomial function");
  } else if (n == 1) {
    out(minus ? " => Background refined by Debye-like and Polynomial functions" : " => Background read from file");
  } else if (!minus) {
    out(" => Background linearly interpolated between the " + I(n, 4) + " points given");
  } else if (n == 2) {
    out(" => Background adjusted by Fourier filtering ");
    J.Control.Ppl(p) = 2;
  } else if (n == 3) {
    out(" => Background adjusted by 12-terms polynomial function ");
  } else if (n == 4) {
    out(" => Background adjusted by 12/18-terms cosine Fourier series ");
  } else if (n == 5) {
    out(" => Background adjusted by 24-terms Chebychev polynomials ");
  } else {
    out(" => Background interpolated by cubic splines between the " + I(n, 4) + " points given");
  }
}

void Write_Profile_Description(job::Refinement_Job& J, int p) {
  switch (J.Control.Npr(p)) {
    case Npr_Tripled_PV:
      outs({" => Tripled pseudo-Voigt function (ETA unique)", "      p4(x) = X*pV(x-D) + (1-X-Y)*pV(x) + Y*pV(x+D) ",
            "          D = Shp1*tan(theta)      ", "      pV(x) = ETA*L(x)+(1-ETA)*G(x)"});
      break;
    case Npr_Pseudo_Voigt:
      outs({" => Pseudo-Voigt function (ETA variable)", "                 X-parameter correspond to: ETA=ETA0+X*2theta",
            "                       pV(x)= ETA*L(x)+(1-ETA)*G(x)"});
      break;
    case Npr_Pearson_VII:
      outs({" => Normalized Pearson VII (m exponent variable)", "                 X and Y parameters correspond to:",
            "                m=m0+100*X/2theta+10000*Y/2theta**2 "});
      break;
    case Npr_TCH_PV:
      if (J.Control.Uni(p) == 1) {
        outs({" => T-C-H Pseudo-Voigt function for Time-of-flight",
              "    This function is supposedly appropriate for pulse-shaping TOF machines "});
      } else {
        out(" => T-C-H Pseudo-Voigt function ");
        axial_divergence_lines();
      }
      asymmetry_tables();
      break;
    case Npr_Numerical: out(" => Numerical profile provided by user in file GLOBAL.SHP"); break;
    case Npr_TOF_Exp_PV:
    case Npr_TOF_Exp_PV_Thermal:
      outs({" => T.O.F Profile Function #1 ", "    Decay double Exponential convoluted with pseudo-Voigt:",
            "    Omega(DT) = (1-eta)N {Exp(u).Erfc(y)+ Exp(v).Erfc(z)} +  ",
            "                2N eta/pi{-Im[Exp(p)E1(p)]-Im[Exp(q)E1(q)]}  "});
      break;
    case Npr_Split_PV:
      outs({" => Split pseudo-Voigt function ", "    For x<=0 eta and FWHM (H) are different than for x>0",
            "     x<=0    pV(x)= {ETAl*L(x,Hl)+(1-ETAl)*G(x,Hl)}/(N/4)",
            "     x>0     pV(x)= {ETAr*L(x,Hr)+(1-ETAr)*G(x,Hr)}/(N/4)",
            "   L(x,H)=1/{1+4*(x/H)^2};  G(x,H)= exp{-4Ln2*(x/H)^2}",
            "   N ={Hl*((pi-a)*ETAl+a)+Hr*((pi-a)*ETAr+a)}; a=sqrt(pi/Ln2)"});
      break;
    case Npr_PV_Axial:
      outs({" => Pseudo-Voigt function (ETA variable)", "                 X-parameter correspond to: ETA=ETA0+X*2theta",
            "                       pV(x)= ETA*L(x)+(1-ETA)*G(x)"});
      axial_divergence_lines();
      asymmetry_tables();
      break;
    case Npr_TOF_Ikeda_Carpenter:
      outs({" => T.O.F Profile Function #3 ", "    Ikeda-Carpenter function convoluted with pseudo-Voigt:",
            "    Omega(DT) =  (1+delta(t)*R) <*> TCH-Pseudo-Voigt  "});
      break;
    default:
      break;
  }
}

void Write_Low_Angle_Notes(job::Refinement_Job& J) {
  for (int p = 1; p <= J.Control.Pattern_Count; ++p)
    if (profile_pattern(J, p) && J.Control.Sent0(p) > 0.0 && J.Setup.Xray_Flag(p) == 1 &&
        (J.Control.Ilo(p) == 0 || J.Control.Ilo(p) == 3 || J.Control.Ilo(p) == -1))
      out(" => Low angle scale factor multiplied by sin(theta)/sin(t0), where t0=" + F(J.Control.Sent0(p), 8, 2));
}

void Write_Plot_Option(job::Refinement_Job& J, int p) {
  switch (J.Control.Ppl(p)) {
    case 1: out(" => Generate line printer plot"); break;
    case 2: out(" => Generate bacground file *.bac"); break;
    case 3: out(" => Difference curve in file *.bac "); break;
    default: break;
  }
}

bool Write_Data_Format(job::Refinement_Job& J, int p) {
  static const char* const text[12] = {
      " => Data in QA7,QC5 (Ostrel) format for pattern:",
      " => Data in QB3(Ostrel) format, Step=0.2 in 2theta for pattern:",
      " => Data in QB3,QK5 format for pattern:",
      " => Data in BNBL(Synchrotron) format for pattern:",
      " => Data in GENERAL FORMAT for TWO AXIS instrument for pattern:",
      " => Data in QA7,QC5 format as prepared by QA7(QC5)SUM for pattern:",
      " => Data in QD2,QK5L format for pattern:",
      " => Data in DMC format at Wurenlingen for pattern:",
      " => UXD data from Socabim Eva-2 Software for pattern:",
      " => X-Y type of data: 2theta/TOF/E(Kev) Intens sigma for pattern:",
      " => Variable time data collection (format as LHPM) for pattern:",
      " => Data read from GSAS file for pattern:"};
  int ins = J.Control.Ins(p);
  if (ins == -4 || ins == -11) ins = -ins;
  if (ins < 1 || ins > 12) return false;
  both("");
  both(text[ins - 1] + I(p, 3));
  return true;
}

void Write_Pattern_Options(job::Refinement_Job& J, int p) {
  if (J.Control.Ls2(p) == Ls2_Print_Corrected_Data) out(" => Print corrected data");
  if (std::abs(J.Control.Ls2(p)) == Ls2_Plot_Each_Cycle) out(" => Plot pattern at each cycle");
  if (J.Control.Ana(p) == 1) sum(" => Analysis of refinement at the end");
}

void Write_Instrument_Lines(job::Refinement_Job& J, int p) {
  both(" => Wavelengths: " + F(J.Control.Lambda1(p), 8, 5) + F(J.Control.Lambda2(p), 8, 5));
  out(" => Alpha2/Alpha1 ratio: " + F(J.Control.Ratio(p), 8, 4));
  if (J.Control.Lambda2_UVW(p) != 0) out(" => Different U,V,W parameters for Lambda(2) will be read");
  both(" => Cos(Monochromator angle)= " + F(J.Control.Cthm(p), 8, 4));
  if (J.Control.Ins(p) == 4) both(" => Polarization= " + F(J.Control.Rpolarz(p), 8, 4));
  out(" => Asymmetry correction for angles lower than " + F(J.Control.AsyLim(p), 8, 3) + " degrees");
  both(" => Absorption correction (AC), muR-eff = " + F(J.Control.muR(p), 8, 4) + F(J.Control.muR2(p), 8, 4));
  if (J.Control.muR(p) > 1.0e-6) {
    switch (J.Control.Iabscor(p)) {
      case 1: both(" => AC : Transmission geometry (STOE)"); break;
      case 2: both(" => AC : Cylinder Debye-Scherrer (Hewat formula)"); break;
      case 4: both(" => AC : Cylinder Debye-Scherrer (N.N Lobanov & L. Alte da Veiga formula)"); break;
      default: break;
    }
  }
}

void Read_Numerical_Profile(job::Refinement_Job& J, int p) {
  if (J.Setup.Num_Prof_Read) return;
  Open_Run_File(J, 20, p, 1);
  if (J.Status.Run_Error) Write_Message_Stop(J, J.Status.Run_Error_Text, true);
  const std::string name = file_units::name_of(Unit::Shape);
  std::vector<double> v;
  int line_no = 0;
  std::string line;
  // Free-format numbers read as one stream, as many records as needed.
  auto take = [&](std::size_t wanted) {
    while (v.size() < wanted && file_units::read_line(Unit::Shape, line) == file_units::IO_OK) {
      ++line_no;
      if (!Free_Format_Numbers(line, v)) {
        Close_Run_File(J, Unit::Shape);
        Write_Message(J, " => Numerical profile file " + name + ", line " + std::to_string(line_no) +
                      ": a number cannot be read");
        Write_Message_Stop(J, " Error reading the numerical profile file", true);
      }
    }
    if (v.size() < wanted) {
      Close_Run_File(J, Unit::Shape);
      Write_Message(J, " => Numerical profile file " + name + ", line " + std::to_string(line_no) +
                    ": the file ends too early");
      Write_Message_Stop(J, " Error reading the numerical profile file", true);
    }
  };
  file_units::read_line(Unit::Shape, line);  // title
  ++line_no;
  take(2);
  const double np = v[0], nc = v[1];
  // The tables hold 150 points and 25 columns: other counts are refused.
  if (np > Max_Num_Prof_Points) {
    Close_Run_File(J, Unit::Shape);
    Write_Message_Stop(J, " => Too many points in numerical profile!", true);
  }
  if (np < 1 || nc < 1 || nc > Max_Num_Prof_Columns || np != std::floor(np) || nc != std::floor(nc)) {
    Close_Run_File(J, Unit::Shape);
    Write_Message(J, " => Numerical profile file " + name +
                  ": the numbers of points (1-150) and columns (1-25) are not valid");
    Write_Message_Stop(J, " Error reading the numerical profile file", true);
  }
  J.Setup.Num_Prof_Points = static_cast<int>(np);
  J.Setup.Num_Prof_Columns = static_cast<int>(nc);
  take(2 + static_cast<std::size_t>(J.Setup.Num_Prof_Columns));
  for (int j = 1; j <= J.Setup.Num_Prof_Columns; ++j) J.Setup.Num_Prof_Column_Par(j) = v[static_cast<std::size_t>(1 + j)];
  for (int i = 1; i <= J.Setup.Num_Prof_Points; ++i) {
    v.clear();
    take(1 + 2 * static_cast<std::size_t>(J.Setup.Num_Prof_Columns));
    J.Setup.Num_Prof_X(i) = v[0];
    for (int j = 1; j <= J.Setup.Num_Prof_Columns; ++j) {
      J.Setup.Num_Prof_Value(i, j) = v[static_cast<std::size_t>(2 * j - 1)];
      J.Setup.Num_Prof_Second(i, j) = v[static_cast<std::size_t>(2 * j)];
    }
  }
  Close_Run_File(J, Unit::Shape);
  J.Setup.Num_Prof_Read = true;
}

void Write_Search_Count(job::Refinement_Job& J) {
  if (J.Control.Cry == Cry_Global_Search) {
    both(" => Montecarlo search for a number of " + I(J.Control.Nre, 3) + " parameters");
    if (J.Control.Nre == 0) Write_Message_Stop(J, "Montecarlo search for 0 parameters???", true);
  } else if (J.Control.Cry == Cry_Simulated_Annealing) {
    both(" => Simulated Annealing for a number of " + I(J.Control.Nre, 3) + " parameters");
    if (J.Control.Nre == 0) Write_Message_Stop(J, "Simulated Annealing for 0 parameters???", true);
  }
}

void Write_Sym_Title(job::Refinement_Job& J) {
  if (J.Control.Sym == 1) file_units::write_line(Unit::Sym, " " + title_text(J));
}

}  // namespace tavrel::setup
