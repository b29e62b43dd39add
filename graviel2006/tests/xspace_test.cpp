// Conversions of profiles between scattering variables, checked against the formulas worked here,
// the check of a new profile against the plot's x-space, the change of x-space of the whole store
// with its constant grids, and the axis titles with the X space menu.
#include <memory>
#include <cmath>

#include "graviel2006/dialogs/xspace.h"
#include "graviel2006_test_support.h"
#include "graviel2006/graphics/plot.h"
#include "graviel2006/startup/menu_states.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006::testing {
namespace {

constexpr double Pi = 3.14159265358979323846;

Profile_Slot make_slot(std::vector<double> x, const std::string& var = "2theta", double c1 = 1.5, double c2 = 0.0) {
  Profile_Slot s;
  s.pattern.npts = static_cast<int>(x.size());
  s.pattern.x = x;
  for (std::size_t i = 0; i < x.size(); ++i) s.pattern.y.push_back(100.0 + 10.0 * static_cast<double>(i));
  s.pattern.scat_var = var;
  s.pattern.wavelength1 = c1, s.pattern.wavelength2 = c2;
  s.display.file_name = "p.dat";
  return s;
}

bool menu_checked(int item) { return platform::Resources.menus.at(30001).item(item)->checked; }
bool menu_greyed(int item) { return platform::Resources.menus.at(30001).item(item)->greyed; }

// Each one-way map against its formula: points, order, limits, reflections and regions.
TEST(XspaceConversions, EachMapFollowsItsFormulaWithOrderLimitsReflectionsAndRegions) {
  const double lambda = 1.5, dtt1 = 5000.0, dtt2 = 3.0;
  struct Case {
    const char* name;
    void (*conv)(Diffraction_Pattern&, Profile_Display_Record&);
    std::vector<double> x;
    double (*f)(double);
    bool decreasing;
  };
  static double l = lambda, t1 = dtt1, t2 = dtt2;
  const std::vector<Case> cases = {
      {"d->s", Conv_D_To_S, {1.0, 2.0, 4.0}, [](double d) { return 1.0 / d; }, true},
      {"d->q", Conv_D_To_Q, {1.0, 2.0, 4.0}, [](double d) { return 2.0 * Pi / d; }, true},
      {"s->q", Conv_S_To_Q, {0.25, 0.5, 1.0}, [](double s) { return 2.0 * Pi * s; }, false},
      {"q->s", Conv_Q_To_S, {1.0, 2.0, 4.0}, [](double q) { return q / (2.0 * Pi); }, false},
      {"d->tof", Conv_D_To_TOF, {1.0, 2.0, 4.0}, [](double d) { return t1 * d + t2 * d * d; }, false},
      {"d->2theta", Conv_D_To_2Theta, {1.0, 2.0, 4.0},
       [](double d) { return 2.0 * std::asin(l / (2.0 * d)) * 180.0 / Pi; }, true},
      {"2theta->d", Conv_2Theta_To_D, {20.0, 60.0, 100.0},
       [](double t) { return l / (2.0 * std::sin(t * Pi / 360.0)); }, true},
      // The positive root of dtt2 d^2 + dtt1 d - t = 0, in the plain quadratic formula.
      {"tof->d", Conv_TOF_To_D, {6000.0, 12000.0, 30000.0},
       [](double t) { return (-t1 + std::sqrt(t1 * t1 + 4.0 * t2 * t)) / (2.0 * t2); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool tof = std::string(c.name).find("tof") != std::string::npos;
    Profile_Slot s = make_slot(c.x, "2theta", tof ? dtt1 : lambda, tof ? dtt2 : 0.0);
    s.display.nrefl = 2;
    s.display.refl_pos = {c.x[0], c.x[2]};
    s.display.nexcl = 1;
    s.display.excl_min[0] = c.x[0], s.display.excl_max[0] = c.x[1];
    c.conv(s.pattern, s.display);
    const std::size_t n = c.x.size();
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t from = c.decreasing ? n - 1 - i : i;
      EXPECT_NEAR(s.pattern.x[i], c.f(c.x[from]), 1e-9 * std::fabs(c.f(c.x[from])));
      EXPECT_DOUBLE_EQ(s.pattern.y[i], 100.0 + 10.0 * static_cast<double>(from));  // y follows its point
    }
    EXPECT_LT(s.pattern.x[0], s.pattern.x[2]);
    EXPECT_DOUBLE_EQ(s.pattern.xmin, s.pattern.x[0]);
    EXPECT_DOUBLE_EQ(s.pattern.xmax, s.pattern.x[2]);
    EXPECT_DOUBLE_EQ(s.pattern.ymin, 100.0);
    EXPECT_DOUBLE_EQ(s.pattern.ymax, 120.0);
    EXPECT_NEAR(s.display.refl_pos[0], c.f(c.x[0]), 1e-9 * std::fabs(c.f(c.x[0])));  // order kept
    EXPECT_NEAR(s.display.refl_pos[1], c.f(c.x[2]), 1e-9 * std::fabs(c.f(c.x[2])));
    EXPECT_LT(s.display.excl_min[0], s.display.excl_max[0]);
    EXPECT_NEAR(std::min(c.f(c.x[0]), c.f(c.x[1])), s.display.excl_min[0], 1e-9 * std::fabs(s.display.excl_min[0]));
  }
}

TEST(XspaceConversions, RoundTripsGiveTheValuesBackInTheirFirstOrder) {
  const std::vector<double> d = {0.8, 1.1, 1.7, 2.9, 5.0};
  using Conv = void (*)(Diffraction_Pattern&, Profile_Display_Record&);
  const std::vector<std::pair<std::vector<Conv>, double>> chains = {
      {{Conv_D_To_S, Conv_S_To_D}, 1e-14},
      {{Conv_D_To_Q, Conv_Q_To_D}, 1e-14},
      {{Conv_D_To_S, Conv_S_To_Q, Conv_Q_To_S, Conv_S_To_D}, 1e-14},
      {{Conv_D_To_TOF, Conv_TOF_To_D}, 1e-12},
      {{Conv_D_To_2Theta, Conv_2Theta_To_D}, 1e-12},
  };
  for (const auto& [chain, tol] : chains) {
    Profile_Slot s = make_slot(d, "2theta", chain[0] == Conv_D_To_TOF ? 4000.0 : 1.5,
                               chain[0] == Conv_D_To_TOF ? -7.5 : 0.0);
    for (Conv c : chain) c(s.pattern, s.display);
    for (std::size_t i = 0; i < d.size(); ++i) {
      EXPECT_NEAR(s.pattern.x[i], d[i], tol * d[i]);
      EXPECT_DOUBLE_EQ(s.pattern.y[i], 100.0 + 10.0 * static_cast<double>(i));
    }
  }
  // s -> q directly equals s -> d -> q.
  Profile_Slot a = make_slot({0.3, 0.6, 0.9}), b = a;
  Conv_S_To_Q(a.pattern, a.display);
  Conv_S_To_D(b.pattern, b.display);
  Conv_D_To_Q(b.pattern, b.display);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a.pattern.x[static_cast<std::size_t>(i)], b.pattern.x[static_cast<std::size_t>(i)], 1e-13);
}

TEST(XspaceConversions, EdgeCasesOfTheAngleAndTimeMaps) {
  Session session("xspace_edges", platform::Script{}.box());
  // Leading angles <= 0 take the d of the first positive angle and end up last; region (0, 5) is
  // deleted with one box, (30, 40) becomes ascending d; ycalc follows the points.
  Profile_Slot s = make_slot({-1.0, 0.0, 30.0, 60.0});
  s.pattern.ycalc_present = true;
  s.pattern.ycalc = {1, 2, 3, 4};
  s.display.nexcl = 2;
  s.display.excl_min[0] = 0, s.display.excl_max[0] = 5;
  s.display.excl_min[1] = 30, s.display.excl_max[1] = 40;
  Conv_2Theta_To_D(s.pattern, s.display);
  const double d30 = 1.5 / (2.0 * std::sin(15.0 * Pi / 180.0)), d40 = 1.5 / (2.0 * std::sin(20.0 * Pi / 180.0));
  EXPECT_NEAR(s.pattern.x[2], d30, 1e-12);
  EXPECT_NEAR(s.pattern.x[3], d30, 1e-12);
  EXPECT_EQ(s.pattern.ycalc, (std::vector<double>{4, 3, 2, 1}));
  ASSERT_EQ(s.display.nexcl, 1);
  EXPECT_NEAR(s.display.excl_min[0], d40, 1e-12);
  EXPECT_NEAR(s.display.excl_max[0], d30, 1e-12);
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"The excluded region No.   1 of\rp.dat contains an invalid "
                                                        "value.\rThis excluded region will be deleted"}));
  // d below lambda/2 gives 180 degrees; the angles ascend.
  Profile_Slot t = make_slot({0.5, 0.75, 3.0});
  Conv_D_To_2Theta(t.pattern, t.display);
  EXPECT_DOUBLE_EQ(t.pattern.x[1], 180.0);
  EXPECT_DOUBLE_EQ(t.pattern.x[2], 180.0);
  EXPECT_LT(t.pattern.x[0], 180.0);
  // TOF with dtt2 = 0 is a plain division; a small dtt2 / dtt1^2 (here 1e-7) still solves the
  // quadratic: d = 2 gives t = 8000 + 1.6 * 4 and comes back as 2, not as 8006.4 / 4000.
  for (double dtt2 : {0.0, 1.6}) {
    Profile_Slot v = make_slot({4000.0, 8000.0 + dtt2 * 4.0}, "TOF", 4000.0, dtt2);
    Conv_TOF_To_D(v.pattern, v.display);
    EXPECT_NEAR(v.pattern.x[1], 2.0, 1e-14);
  }
  // No points: the limits are the largest real the other way round.
  Profile_Slot e = make_slot({});
  e.display.nrefl = 1, e.display.refl_pos = {2.0};
  Conv_D_To_S(e.pattern, e.display);
  EXPECT_FLOAT_EQ(e.pattern.xmin, 3.4028235e38f);
  EXPECT_FLOAT_EQ(e.pattern.xmax, -3.4028235e38f);
  EXPECT_DOUBLE_EQ(e.display.refl_pos[0], 0.5);
}

// The check of a new profile: the axis set by the first profile, then accepted or refused.
TEST(ConvertXspace, NewProfilesAreAcceptedOrRefusedByThePresentSpace) {
  Session session("xspace_new");
  Graviel2006_Job& G = session.G;
  struct Case {
    const char *present, *var, *message;
  };
  const std::vector<Case> cases = {
      {"2theta", "2theta", "noerror"},
      {"2theta", "TOF", "Present space: 2theta, file in TOF,\rIt is not possible to merge different scattering variables "},
      {"2theta", "mono", "Present Space: 2theta, file type Integrated Intensity,\rconversion of xspace is not permitted"},
      {"TOF", "Energy", "Present Space: TOF, file type: General Abcisa,\rIt is not possible to merge different x-spaces"},
      {"mono", "mono", "Present space: Integrated Intensity, file type Integrated Intensity,\r"
                       "only one profile of type Integrated Intensity can be plotted at same time"},
      {"mono", "2theta", "Present space: Integrated Intensity, file in 2theta,\rconversion of xspace is not permitted"},
      {"q-space", "mono", "Present Space: q-space, file type Integrated Intensity ,\r"
                          "only one profile of type Integrated Intensity is allowed at same time"},
      {"Temperature", "2theta", "Present space: Temperature, file in 2Theta,\rIt is not possible to merge different x-spaces"},
      {"Time", "Lambda", "Present Space: Time, file type General Abcisa \rIt is not possible to merge different x-spaces"},
      {"Distance", "Distance", "noerror"},
      {"2theta", "2THETA", "Unknown scattering variable: 2THETA"},
      {"weird", "2theta", "Graviel in unknown X-space "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.present) + " " + c.var);
    G.Store.xspace = c.present;
    Profile_Slot s = make_slot({10.0, 20.0}, c.var);
    bool error = false;
    std::string message;
    Convert_Xspace(G, s.pattern, s.display, error, message);
    EXPECT_EQ(error, std::string(c.message) != "noerror");
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(s.pattern.x, (std::vector<double>{10.0, 20.0}));
    EXPECT_EQ(G.Store.xspace, c.present);
  }
  G.Store.xspace = "----";
  Profile_Slot first = make_slot({1.0, 2.0}, "Temperature");
  bool error = true;
  std::string message;
  Convert_Xspace(G, first.pattern, first.display, error, message);
  EXPECT_FALSE(error);
  EXPECT_EQ(G.Store.xspace, "Temperature");
  EXPECT_EQ(G.Store.xaxis_label, "Temperature");
}

TEST(ConvertXspace, AMissingWavelengthIsAskedForAndUsedForBothSteps) {
  Session session("xspace_lambda", platform::Script{}
                                       .dialog(124, {{1314, "2.0"}}, 1)
                                       .dialog(124, {}, 2)
                                       .dialog(134, {{1316, "-1"}}, 1));
  Graviel2006_Job& G = session.G;
  G.Store.xspace = "q-space";
  Profile_Slot s = make_slot({30.0, 60.0}, "2theta", 0.0);
  bool error = true;
  std::string message;
  Convert_Xspace(G, s.pattern, s.display, error, message);
  EXPECT_FALSE(error);
  EXPECT_DOUBLE_EQ(s.pattern.wavelength1, 2.0);
  // q = 4 pi sin(theta) / lambda, ascending.
  EXPECT_NEAR(s.pattern.x[0], 4.0 * Pi * std::sin(15.0 * Pi / 180.0) / 2.0, 1e-12);
  EXPECT_NEAR(s.pattern.x[1], 4.0 * Pi * std::sin(30.0 * Pi / 180.0) / 2.0, 1e-12);

  Profile_Slot c = make_slot({30.0, 60.0}, "2theta", 0.0);
  Convert_Xspace(G, c.pattern, c.display, error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "Load profile cancelled");
  EXPECT_EQ(c.pattern.x, (std::vector<double>{30.0, 60.0}));
  // dtt1 = 0 passes; a negative one typed in is refused by the second check.
  Profile_Slot z = make_slot({3000.0, 6000.0}, "TOF", 0.0);
  bool bad = true;
  Check_Dtt(z.pattern, z.display, bad, message);
  EXPECT_FALSE(bad);
  Profile_Slot n = make_slot({3000.0, 6000.0}, "TOF", -5.0);
  Convert_Xspace(G, n.pattern, n.display, error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "vtt1 < 0 - Value incorrect for p.dat\rOperation cancelled.");
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// Only trailing blanks are dropped: a leading blank stays part of the scattering variable and
// of the file name in the messages.
TEST(ConvertXspace, LeadingBlanksOfTheVariableAndTheFileNameAreKept) {
  Session session("xspace_blanks");
  Graviel2006_Job& G = session.G;
  G.Store.xspace = "2theta";
  Profile_Slot s = make_slot({10.0, 20.0}, " 2theta  ");
  bool error = false;
  std::string message;
  Convert_Xspace(G, s.pattern, s.display, error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "Unknown scattering variable:  2theta");
  Profile_Slot w = make_slot({10.0, 20.0}, "2theta", 0.0);
  w.display.file_name = " p.dat  ";
  Check_Lambda(w.pattern, w.display, error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "lambda<=0 - Value incorrect for  p.dat\rOperation cancelled.");
  Profile_Slot t = make_slot({3000.0, 6000.0}, "TOF", -1.0);
  t.display.file_name = " t.dat";
  Check_Dtt(t.pattern, t.display, error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "vtt1 < 0 - Value incorrect for  t.dat\rOperation cancelled.");
}

void load(Graviel2006_Job& G, int i, Profile_Slot s) { Slot(G, i) = std::move(s), G.Store.nperfiles = std::max(G.Store.nperfiles, i); }

TEST(ConvertAllProfiles, RefusalsLeaveEveryProfileAndTheSpaceAsTheyWere) {
  Session session("xspace_refuse");
  Graviel2006_Job& G = session.G;
  load(G, 1, make_slot({1.0, 2.0}));
  struct Case {
    const char *cur, *target, *message;
    bool mixed;
  };
  const std::vector<Case> cases = {
      {"d-space", "d-space", "Same xspace...", false},
      {"d-space", "2theta", "Profiles with diferent scat_var were loaded.\rUnable to converter xspace to scar_var of origin.", true},
      {"TOF", "2theta", "Fault in Graviel: Impossible to convert TOF -> 2theta", false},
      {"2theta", "TOF", "Fault in Graviel: Impossible to convert 2theta -> TOF", false},
      {"mono", "q-space", "Conversion not possible", false},
      {"mono", "s-space", "Conversion not posible", false},
      {"Energy", "q-space", "Graviel in unknown xspace  : Energy", false},
      {"Energy", "s-space", "Graviel in unknown xspace : Energy", false},
      {"d-space", "lambda", "Unknown Xspace target", false},
      // Only trailing blanks are taken off the present space: a leading blank is not a space.
      {" d-space", "q-space", "Graviel in unknown xspace  :  d-space", false},
      {"d-space  ", "d-space", "Same xspace...", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cur) + " -> " + c.target);
    G.Store.xspace = c.cur;
    G.View.Limits.MixedScatVar = c.mixed;
    bool error = false;
    std::string message;
    Convert_All_Profiles(G, c.target, error, message);
    EXPECT_TRUE(error);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(G.Store.xspace, c.cur);
    EXPECT_EQ(Slot(G, 1).pattern.x, (std::vector<double>{1.0, 2.0}));
  }
}

TEST(ConvertAllProfiles, MixedProfilesGoToQAndSAndTofDataComesBackWithItsConstants) {
  Session session("xspace_mixed", platform::Script{}.box());
  Graviel2006_Job& G = session.G;
  load(G, 1, make_slot({1.0, 2.0}, "2theta", 1.5));
  load(G, 2, make_slot({1.5, 3.0}, "TOF", 4000.0, 2.0));
  G.Store.xspace = "d-space";
  G.View.Limits.MixedScatVar = true;
  // The menu refuses 2theta with its box and converts nothing.
  EXPECT_TRUE(Xspace_Command(G, 40042));
  EXPECT_EQ(session.errors().size(), 1u);
  bool error = true;
  std::string message;
  Convert_All_Profiles(G, "s-space", error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_EQ(G.Store.xspace, "s-space");
  EXPECT_NEAR(Slot(G, 2).pattern.x[0], 1.0 / 3.0, 1e-15);
  Convert_All_Profiles(G, "q-space", error, message);
  ASSERT_FALSE(error);
  EXPECT_NEAR(Slot(G, 1).pattern.x[1], 2.0 * Pi, 1e-13);
  Convert_All_Profiles(G, "s-space", error, message);
  EXPECT_NEAR(Slot(G, 1).pattern.x[0], 0.5, 1e-15);
  // Only TOF data: s -> d -> TOF with the stored dtt1 and dtt2.
  Close_All_Profiles(G);
  load(G, 1, make_slot({0.25, 0.5}, "TOF", 4000.0, 2.0));  // s values of d = 4 and 2
  G.Store.xspace = "s-space";
  G.View.Limits.MixedScatVar = false;
  Convert_All_Profiles(G, "TOF", error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_NEAR(Slot(G, 1).pattern.x[0], 4000.0 * 2 + 2.0 * 4, 1e-9);
  EXPECT_NEAR(Slot(G, 1).pattern.x[1], 4000.0 * 4 + 2.0 * 16, 1e-9);
  EXPECT_EQ(G.Store.xspace, "TOF");
}

// The names of the profiles still invalid after OK fill a message of at most 500 characters.
TEST(ConvertAllProfiles, InvalidProfilesMessageIsCutAtFiveHundredCharacters) {
  Session session("xspace_cut", platform::Script{}.push(129, 1));
  Graviel2006_Job& G = session.G;
  for (int i = 1; i <= 3; ++i) {
    load(G, i, make_slot({20.0, 40.0}, "2theta", 0.0, 0.5));
    Slot(G, i).display.file_name = std::string(240, char('a' + i));
  }
  int status = 0;
  std::string message;
  Check_Wavelengths(G, status, message);
  EXPECT_EQ(status, -1);
  ASSERT_EQ(message.size(), 500u);
  EXPECT_EQ(message.substr(0, 38), "Invalid value of wavelength found in:\r");
  EXPECT_EQ(message.back(), 'c');  // the second name cut short, the third left out
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// The message is the caller's 500 characters at every name added: when the cut falls on a blank
// of a name, the next name, added after the text without its trailing blanks, takes its place.
TEST(ConvertAllProfiles, ANameAfterACutOnABlankTakesItsPlace) {
  Session session("xspace_cut_blank", platform::Script{}.push(129, 1));
  Graviel2006_Job& G = session.G;
  const std::string names[3] = {std::string(230, 'a'), std::string(230, 'b') + " c", "Z"};
  for (int i = 1; i <= 3; ++i) {
    load(G, i, make_slot({20.0, 40.0}, "2theta", 0.0, 0.5));
    Slot(G, i).display.file_name = names[i - 1];
  }
  int status = 0;
  std::string message;
  Check_Wavelengths(G, status, message);
  EXPECT_EQ(status, -1);
  // 38 + 230 + 1 characters, then the b's up to character 499 and the blank at 500.
  ASSERT_EQ(message.size(), 500u);
  EXPECT_EQ(message.substr(494), "bbbbbZ");
}

TEST(ConvertAllProfiles, WavelengthGridIsShownOnlyForInvalidValuesAndItsAnswersAreChecked) {
  Session session("xspace_grid", platform::Script{}
                                     .change_cell(129, 1305, 2, 1, "1.2")
                                     .push(129, 1)  // profile 3 still at 0
                                     .change(129, 1327, "1.8")
                                     .push(129, 1328)
                                     .push(129, 1)
                                     .push(129, 2));
  Graviel2006_Job& G = session.G;
  load(G, 1, make_slot({20.0, 40.0}, "2theta", 0.0, 0.7));
  load(G, 2, make_slot({20.0, 40.0}, "2theta", 1.5, 0.8));
  load(G, 3, make_slot({20.0, 40.0}, "2theta", -1.0, 0.9));
  Slot(G, 3).display.file_name = "third.dat";
  G.Store.xspace = "2theta";
  int status = 0;
  std::string message = "before";
  // All valid: no dialog, message untouched.
  Slot(G, 1).pattern.wavelength1 = 1.0, Slot(G, 3).pattern.wavelength1 = 1.0;
  Check_Wavelengths(G, status, message);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(message, "before");
  Slot(G, 1).pattern.wavelength1 = 0.0, Slot(G, 3).pattern.wavelength1 = -1.0;
  bool error = false;
  Convert_All_Profiles(G, "d-space", error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "Invalid value of wavelength found in:\rthird.dat\r");
  EXPECT_DOUBLE_EQ(Slot(G, 1).pattern.wavelength1, 1.2);
  EXPECT_EQ(Slot(G, 1).pattern.x, (std::vector<double>{20.0, 40.0}));
  // "Set all" writes Lambda 1 of every row and leaves Lambda 2.
  Slot(G, 3).pattern.wavelength1 = 0.0;
  Convert_All_Profiles(G, "d-space", error, message);
  ASSERT_FALSE(error) << message;
  for (int i = 1; i <= 3; ++i) {
    EXPECT_DOUBLE_EQ(Slot(G, i).pattern.wavelength1, 1.8);
    EXPECT_DOUBLE_EQ(Slot(G, i).pattern.wavelength2, 0.6 + 0.1 * i);
    EXPECT_NEAR(Slot(G, i).pattern.x[1], 1.8 / (2.0 * std::sin(10.0 * Pi / 180.0)), 1e-12);
  }
  // Cancel in the menu's grid stores nothing.
  Edit_Wavelengths(G, status);
  EXPECT_EQ(status, -1);
  EXPECT_DOUBLE_EQ(Slot(G, 1).pattern.wavelength1, 1.8);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}


TEST(ConvertAllProfiles, TheMenuConvertsTheLoadedProfilesAndRemakesThePlot) {
  Session session("xspace_menu", platform::Script{}.box());
  Graviel2006_Job& G = session.G;
  load(G, 1, make_slot({20.0, 30.0, 40.0}, "2theta", 1.54));
  load(G, 2, make_slot({20.0, 30.0, 40.0}, "2theta", 1.54));
  G.Store.xspace = "2theta";
  Plot_ReMake(G);
  ASSERT_EQ(G.Store.Plot_Mode, "multi");
  EXPECT_TRUE(Xspace_Command(G, 40017));
  EXPECT_EQ(G.Store.xspace, "d-space");
  EXPECT_EQ(G.Store.xaxis_label, "d-spacing (\xC5)");
  EXPECT_NEAR(Slot(G, 2).pattern.x[0], 1.54 / (2 * std::sin(20.0 * Pi / 180)), 1e-12);
  // The plot window follows the new abscissae.
  EXPECT_NEAR(G.View.Limits.GlobalXmax, 1.54 / (2 * std::sin(10.0 * Pi / 180)), 1e-9);
  EXPECT_TRUE(session.errors().empty());
  // The same item again is refused and the plot is remade all the same.
  EXPECT_TRUE(Xspace_Command(G, 40017));
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"Same xspace..."}));
}

// The X space items stay usable in the contour and 3-D plots: a change of space there converts
// the profiles and rebuilds their 2-D plot instead of stopping the program.
TEST(ConvertAllProfiles, AChangeOfSpaceFromAThreeDimensionalPlotRebuildsTheProfilePlot) {
  for (void (*enter)(Graviel2006_Job&) : {Set_Menus_Graph3D, Set_Menus_Graph2DContour, Set_Menus_Graph3DSurf}) {
    Session session("xspace_3d");
    Graviel2006_Job& G = session.G;
    load(G, 1, make_slot({20.0, 30.0, 40.0}, "2theta", 1.54));
    load(G, 2, make_slot({20.0, 30.0, 40.0}, "2theta", 1.54));
    G.Store.xspace = "----";
    Set_Xspace_Labels(G, "2theta");
    Plot_ReMake(G);
    enter(G);
    SCOPED_TRACE(G.Store.Plot_Mode);
    ASSERT_FALSE(menu_greyed(40017));
    EXPECT_TRUE(Xspace_Command(G, 40017));
    EXPECT_EQ(G.Store.xspace, "d-space");
    EXPECT_EQ(G.Store.Plot_Mode, "multi");
    EXPECT_EQ(G.Store.nperfiles, 2);
    EXPECT_TRUE(session.errors().empty());
  }
}

TEST(XspaceLabels, TitlesAndMenuFollowTheSpace) {
  Session session("xspace_labels");
  Graviel2006_Job& G = session.G;
  Set_Xspace_Labels(G, "TOF");
  EXPECT_EQ(G.Store.xaxis_label, "TOF (\xB5sec)");
  EXPECT_TRUE(menu_checked(40043));
  EXPECT_FALSE(menu_greyed(40088));
  EXPECT_TRUE(menu_greyed(40087));
  Set_Xspace_Labels(G, "Energy   ");
  EXPECT_EQ(G.Store.xspace, "Energy");
  EXPECT_EQ(G.Store.yaxis_label, "F(Energy).");
  EXPECT_FALSE(menu_checked(40043));
  EXPECT_TRUE(menu_greyed(40017));
  // Capitals match nothing: the titles stay, the menu stays reset.
  Set_Xspace_Labels(G, "2THETA");
  EXPECT_EQ(G.Store.xaxis_label, "Energy");
  EXPECT_FALSE(menu_checked(40042));
  Set_Xspace_Labels(G, "d-space");
  EXPECT_EQ(G.Store.xaxis_label, "d-spacing (\xC5)");
  EXPECT_TRUE(menu_checked(40017));
  EXPECT_FALSE(menu_greyed(40081));
  Set_Xspace_Labels(G, "s-space-with-a-very-long-name");
  EXPECT_EQ(G.Store.xspace, "s-space-with-a-very-");
}

}  // namespace
}  // namespace graviel2006::testing
