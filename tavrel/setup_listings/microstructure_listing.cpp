// Explanatory texts of the size, strain and shift models of a phase.
#include <initializer_list>
#include <string>

#include "tavrel/setup_listings/listing_output.h"
#include "tavrel/setup_listings/setup_listings.h"

namespace tavrel {

namespace {

using listings::lst;

// Explains in the listing which size, strain or shift model a phase uses, choosing a fixed text by
// model number. The three writers are independent, compute no broadening or shift themselves, and
// send their multi-line texts through one helper that keeps the order given. They differ on
// numbers they do not know: the size and strain writers stay silent, while the shift writer
// reports that no such model exists.
void lines(std::initializer_list<const char*> l) {
  for (const char* s : l) lst(s);
}

// Source of the spherical-harmonics treatment of anisotropic size broadening.
constexpr const char* Size_Citation = "    (M. Jarvinen, J. Appl. Cryst. 26 (1993), p. 527)";
// Source of the strain formula of LaNi5-like compounds.
constexpr const char* Strain_Citation = "    (J. Less-Common Metals, vol. 129, pages 105-114, 1987)";

}  // namespace

// The sign is part of the model number: 1 and -1, or 14 and -14, are different models. Numbers
// without a text, 0 among them, write nothing.
void Write_Size_Model(int model) {
  switch (model) {
    // With Phi the angle between [hkl] and [uvw], a reflection along the axis (Phi = 0) gets Y + e
    // and one at 90 degrees gets Y alone.
    case 1:
      lines({" => Platelet-like size effect: Lorentzian FWHM",
             "    modeled as HL*cos(theta)=Y + e cos(Phi), Y is the isotropic part",
             "    e is the anisotropic component and Phi=[hkl]^[uvw]"});
      break;
    // The sine reverses the platelet case: Y alone along the axis, Y + e at 90 degrees.
    case -1:
      lines({" => Needle-like size effect: Lorentzian FWHM",
             "    modeled as HL*cos(theta)=Y + e sin(Phi), Y is the isotropic part",
             "    e is the anisotropic component AND phi=[hkl]^[uvw]"});
      break;
    case 2: lst(" => Only 00L reflections are broadened by size"); break;
    case 3: lst(" => Only 0K0 reflections are broadened by size"); break;
    case 4: lst(" => Only H00 reflections are broadened by size"); break;
    case 5: lst(" => Only HK0 reflections are broadened by size"); break;
    case 6: lst(" => Only H0L reflections are broadened by size"); break;
    case 7: lst(" => Only 0KL reflections are broadened by size"); break;
    case 8: lst(" => Only satellites are broadened by size effects"); break;
    // Both indices must be odd: (1 3 0) is broadened, (1 2 0) is not.
    case 9: lst(" => Only h=2n+1,k=2m+1 are broadened by size effects"); break;
    // The sum H+L must be even: (1 0 3) qualifies with 4, (1 0 2) with 3 does not.
    case 10: lst(" => Only (H0L) wiht H+L=2n are broadened by size effects"); break;
    case 11: lst(" => Only (HKL) with H<>K are broadened by size effects"); break;
    case 12: lst(" => Only (HKL) with h=2n+1 are broadened by size effects"); break;
    case 13: lst(" => Only (HKL) with h=2n, k=2n+1 are broadened by size effects"); break;
    case 14:
      lst(" => Only (HKL) with h=2n+1 or k=2m+1 and l=2n+1 are broadened by size effects");
      break;
    // Indices all even or all odd stay sharp, such as (1 1 1) and (2 0 0); mixed ones such as (1 0
    // 0) and (1 1 0) are broadened. The number needs its own case because the default branch
    // covers only -9 to -2.
    case -14:
      lst(" => Only (HKL) of the same parity are free from broadening effects (Cu3Au-Antiphase "
          "Domains) ");
      break;
    // Laue symmetry includes inversion, so only even orders occur. The twofold axis leaves even
    // second indices: 1 + 3 + 5 = 9 functions for orders 0, 2 and 4.
    case 15:
      lines({" => Lorentzian broadening for Monoclinic with b-axis up to",
             "    4th-order (Laue class: 2/m, only lorentzian comp.)",
             "    Ylm's: Y00,Y22+,Y22-,Y20,Y44+,Y44-,Y42+,Y42-,Y40", Size_Citation});
      break;
    // The threefold axis keeps second indices 0, 3 and 6, giving seven functions up to order 6.
    case 16:
      lines({" => Trigonal Anisotropic Broadening using Spherical Harmonics up",
             "    to 6-th order (Laue class: -3 m, hexagonal setting, only lorentzian comp.) ",
             "    Ylm's up to 6th order:  Y00,Y20,Y40,Y43-,Y60,Y63-,Y66+ ", Size_Citation});
      break;
    // Five harmonics for m -3; with K62 zero in m -3 m, four are left.
    case 17:
      lines({" => Cubic Anisotropic Broadening using Cubic Harmonics up",
             "    to 8-th order (only lorentzian comp.) ",
             "    Klm's up to 8th order:  K00, K41, K61, K62, K81 ",
             "    K62 =0 for Laue class m -3 m (SPG:207-230)      ",
             "    No restrictions for Laue class m -3  (SPG:195-206)", Size_Citation});
      break;
    // The mirrors of mmm leave just the plus functions with even second index: 1 + 2 + 3 = 6
    // terms.
    case 18:
      lines({" => Orthorhombic Anisotropic Broadening using Spherical Harmonics up",
             "    to 4-th order (Laue class: mmm, SPG:16-74, only lorentzian comp.)",
             "    Ylm's up to 4th order: Y00,Y20,Y22+,Y40,Y42+,Y44+ ", Size_Citation});
      break;
    // A sixfold axis allows second indices 0 and 6, so dependence on the direction within the
    // basal plane first appears at order 6.
    case 19:
      lines({" => Hexagonal Anisotropic Broadening using Spherical Harmonics up",
             "    to 6-th order (only lorentzian comp.) ",
             "    Ylm's up to 6th order:  Y00, Y20, Y40, Y60, Y66+, Y66- ",
             "    Y66- =0 for Laue class 6/mmm (SPG:177-194)      ",
             "    No restrictions for Laue class 6/m  (SPG:168-176)", Size_Citation});
      break;
    // Stopping at order 4 leaves the Y43 pair as the only terms that vary around the threefold
    // axis.
    case 20:
      lines({" => Trigonal Anisotropic Broadening using Spherical Harmonics up to 4-th order",
             "    (Laue class -3, SPG: 143-148, hexagonal setting, only lorentzian comp.) ",
             "    Ylm's up to 4th order:  Y00, Y20, Y40, Y43-, Y43+  ", Size_Citation});
      break;
    case 21:
      lines({" => Tetragonal Anisotropic Broadening using Spherical Harmonics up",
             "    to 6-th order (only lorentzian comp.) ",
             "    Ylm's up to 6th order:  Y00, Y20, Y40, Y44+, Y44-, Y60, Y64+, Y64-",
             "    Y44-=0 & Y64=0 for Laue class 4/mmm (SPG:89-142)      ",
             "    No restrictions for Laue class 4/m  (SPG:75-88)", Size_Citation});
      break;
    // No symmetry restricts the second order, so all five of its functions join Y00, six in total.
    case 22:
      lines({" => Triclinic Anisotropic Broadening using Spherical Harmonics up",
             "    to 2-th order (only lorentzian comp.) ",
             "    Ylm s up to 2th order:  Y00, Y20, Y21+, Y21-, Y22+, Y22- ", Size_Citation});
      break;
    default:
      // The text announces conditions given below, so they have to be listed after this call. As
      // an example of the form, n1 = n2 = 1, n3 = 0, n4 = 2, n5 = 1 selects odd H+K: (1 0 0) fits
      // with n = 0, (1 1 0) does not.
      if (model <= -2 && model >= -9) {
        lines({" =>  Broadening of Bragg reflections according to the expressions: ",
               "     HL(size) =  SZ * (0.360/pi^2)*Lambda/CosTheta   (TwoTheta space)",
               "     HL(size) =  SZ * (2.0/pi) d^5* Dtt1 *1.E-03     (T.O.F.   space)",
               "     HL(size) =  SZ * 0.5* Dtt1/d        *1.E-03     (Energy   space)",
               "     SZ is the refined parameter for reflections with hkl satisfying the ",
               "     conditions given below, of the form: n1.H+n2.K+n3.L = n4. n + n5",
               "     The presence of this type of broadening is typical of antiphase domains ", ""});
      }
  }
}

// A known model is closed by a blank line; an unknown one returns before it and leaves the listing
// unchanged.
void Write_Strain_Model(int model) {
  constexpr const char* P = "    P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)";
  constexpr const char* FW = " FW^2= Var(SQ)(P/SQ)^2 {P=180/pi*sqrt(8Ln2) 1.E-03 tan(theta)}";
  switch (model) {
    // The width follows the difference of H*H and K*K, so (1 1 0) is not broadened while (2 0 0)
    // is.
    case 1:
      lines({" => Orth. strain in a tetragonal lattice ", "    Gaussian FWHM=2.0*P*e*ABS(H*H-K*K)/(a*a)/SQ",
             "               P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"});
      break;
    // Reflections with H = 0 get no width from this model.
    case 2:
      lines({" => Strain along a-axis ", "    Gaussian FWHM=2.0*P*e*H*H/(a*a)/SQ",
             "         P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"});
      break;
    case 3:
      lines({" => Strain along [110] in a monoclinic P112/m lattice ",
             "    Gaussian FWHM=P*e*{(H+K)/(a*cos(gam/2))}^2/(2.SQ)",
             "               P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"});
      break;
    // The two Gaussian contributions add as squares. For H = K the second vanishes, for H = -K the
    // first.
    case 4:
      lines({" => Strain along [1,1,0] and [1,-1,0] in a P112/m lattice ",
             "    Gaussian FWHM^2= D1^2 + D2^2,  where:", "      D1=P*e1*{(H+K)/(a*cos(gam/2))}^2/(2.SQ)",
             "      D2=P*e2*{(H-K)/(b*sin(gam/2))}^2/(2.SQ)", "      P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"});
      break;
    // The correlation term can cancel the other two: with sx = sy and (h/a)**2 = (k/b)**2,
    // corr(ab) = -1 gives zero width and +1 gives the largest.
    case 5:
      lines({" => Strain along a and/or b in an orthorrombic lattice ",
             "    Gaussian FWHM^2= 4.P^2.{sx**2.(h/a)**4 + sy**2.(k/b)**4 +",
             "       +2.corr(ab).sx.sy.(h/a)**2.(k/b)**2}/SQ.SQ ,  where:",
             "    the refined parameters are: sx,sy and corr(ab)", P});
      break;
    case 6:
      lines({" => Strain along a, b and c in an orthorrombic lattice ",
             "    with corr(a,b) = corr(a,c) = -1 and corr(b,c)=0",
             "    Gaussian FWHM^2= 4.P^2.{sx**2.(h/a)**4 + sy**2.(k/b)**4 +",
             "       +sz**2.(l/c)**4}/SQ.SQ ,  where:", "    the refined parameters are: sx,sy and sz", P});
      break;
    // The cosine gives full width to reflections along the direction and none to those
    // perpendicular to it.
    case 7:
      lines({" => Uniaxial strain along a direction [S1,S2,S3] ", "    Gaussian FWHM= P.E.cos(Phi)",
             "    where E is the refined parameter and Phi=[hkl]^[S1,S2,S3]", P});
      break;
    // SQ is linear in A and C, hence the variance with one cross term. For (1 1 0), m^2 = 3 and l
    // = 0, so Var(SQ) = 9 Saa^2, SQ = 3A and the width is P*Saa/A.
    case 8:
      lines({" => Strain adapted for hexagonal lattices   ", "    3 strain parameters corresponding to: ",
             "    Saa=Sigma(A), Scc=Sigma(C) and Cac=Correl(A,C)",
             "  ->    SQ = A (h^2+k^2+hk) + C l^2 = A m^2 + C l^2",
             "  -> Var(SQ)= Saa^2 m^4 + Scc^2 l^4 + 2 Saa Scc Cac m^2 l^2 ", FW});
      break;
    // Par(1) acts alike on all reflections. For (1 1 1) the other factors are 1/3, 2/3 and 1/3;
    // for (0 0 l) only the second remains, equal to l^2.
    case 9:
      lines({" => Strain adapted for compounds LaNi5-like. Formula by:  ", Strain_Citation,
             "    Four param.: Gaussian FWHM=Sqrt(Sumj[S(j)]) tan(theta)",
             "    -> S(1) =                                   x   Par(1)",
             "    -> S(2) =  l^4             /(h^2+k^2+l^2)   x   Par(2)",
             "    -> S(3) = (h^2 k^2+k^2 l^2)/(h^2+k^2+l^2)   x   Par(3)",
             "    -> S(4) =  h^2 k^2         /(h^2+k^2+l^2)   x   Par(4)"});
      break;
    // Three sigmas and three correlations. For (1 1 0) the variance is Saa^2 + Sbb^2 + 2 Saa Sbb
    // Cab, which is (Saa+Sbb)^2 at Cab = 1 and (Saa-Sbb)^2 at Cab = -1.
    case 10:
      lines({" => Strain adapted for Orthogonal lattices   ", "    6 strain parameters corresponding to :",
             "    Saa=Sigma(A), Sbb, Scc, Cab, Cac and Cbc=Correl(B,C) ",
             "  ->     SQ = A h^2+ B k^2 + C l^2 ", "  -> Var(SQ)= Saa^2 h^4 + Sbb^2 k^4 + Scc^2 l^4 + ",
             "              2 Saa Sbb Cab h^2 k^2 +", "              2 Saa Scc Cac h^2 l^2 +",
             "              2 Sbb Scc Cbc k^2 l^2 ", FW});
      break;
    // Compared with the orthogonal model, the D hk term adds one sigma and a single correlation,
    // with C, making eight parameters. Ccd has no effect when l = 0.
    case 11:
      lines({" => Strain in Monoclinic lattices (001-> 2-fold axis)", "    8 strain parameters corresponding to :",
             "    Saa=Sigma(A), Sbb, Scc, Sdd, Cab, Cac, Cbc, Ccd=Corr(C,D)",
             "  ->     SQ = A h^2+ B k^2 + C l^2  + D hk ",
             "  -> Var(SQ)= Saa^2 h^4 + Sbb^2 k^4 + Scc^2 l^4 + (Sdd hk)^2+",
             "              2 Saa Sbb Cab h^2 k^2 +", "              2 Saa Scc Cac h^2 l^2 +",
             "              2 Sbb Scc Cbc k^2 l^2 ", "              2 Scc Sdd Ccd h k l^2 ", FW});
      break;
    default:
      return;
  }
  lst("");
}

void Write_Shift_Model(int model) {
  if (model == 1) {
    lines({" => Uniaxial shifts along a direction [S1,S2,S3] ", "     Shift of Bragg reflections of the form: ",
           "             Shv = Shift1 * cos(Phi)    (Ishif= 1)", "          or Shv = Shift1 * sin(Phi)    (Ishif=-1)",
           "     Where Phi is the angle: between [hkl] and [S1,S2,S3]"});
  } else if (model == 2) {
    // The model supplies just tan(theta) and Shift1; the dependence on hkl comes entirely from the
    // coefficients read with the reflections.
    lines({" =>  Shift of Bragg reflections of the form (Ishif= 2): ",
           "        Shv = coeff(hkl) * Shift1 * tan(theta)  ",
           "     Where coeff(hkl) is a user-given coefficient for each", "     reflection read in CODFILn.hkl"});
  } else if (model <= -2 && model >= -10) {
    // Reached for -10 to -2, one number further than the similar size models. Here too the
    // conditions must be listed after the text.
    lines({" =>  Shifts of Bragg reflections according to the expressions: ",
           "        Shv =  Shift(i) * 2.0*d^2*tan(theta)*1.E-02   (TwoTheta space)",
           "        Shv = -Shift(i) * d^3* Dtt1         *1.E-02   (T.O.F.   space)",
           "        Shv =  Shift(i) * 0.5* Dtt1/d       *1.E-02   (Energy   space)",
           "     Shift(i) is the refined parameter for reflections with hkl satisfying the ",
           "     conditions given below, of the form: n1.H+n2.K+n3.L = n4. n + n5",
           "     The presence of this type of shifts is typical of stacking and twin faults "});
  } else if ((model >= 101 && model <= 114) || model == -102) {
    // The count follows from the exponents: H+K+L = 2 has 6 solutions and H+K+L = 4 has 15,
    // together 21 coefficients.
    lines({" =>  Shifts of Bragg reflections according to the expressions: ",
           "        Shv =  Shift * 2.0*d^2*tan(theta)*1.E-02   (TwoTheta space)",
           "        Shv = -Shift * d^3* Dtt1         *1.E-02   (T.O.F.   space)",
           "        Shv =  Shift * 0.5* Dtt1/d       *1.E-02   (Energy   space)",
           "     Shift is calculated according to a general expression of the form:",
           "     Shift = SUM(H+K+L=2){ D2_HKL h^H k^K l^L } + SUM(H+K+L=4){ D4_HKL h^H k^K l^L}",
           "     The refined parameters are the coefficients of the quadratic, D2_HKL,",
           "     and quartic, D4_HKL, forms. A maximum of 21 (6+15) parameters are refinable "});
  } else {
    // Model 0 also lands here, so a phase without a shift model should not be passed in if this
    // message is unwanted.
    lst(" ==> Sorry, no shift model available! " + fixfmt::I(model, 3));
  }
  // Closes each outcome, the message for an unknown model included.
  lst("");
}

}  // namespace tavrel
