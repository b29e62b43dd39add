// Structure factor of one reflection without tables, and the kernels it shares with the
// tabulated path: the trigonometric sums of one atom and the combination of the atoms.
#include <cctype>
#include <cmath>

#include "reflections/ksx_reflections_utilities.h"
#include "reflections/structure_factors_detail.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Structure_Factors {

namespace detail {

std::string mode3(std::optional<std::string_view> Mode) {
  if (!Mode) return "XRA";
  std::string m(Mode->substr(0, 3));
  m.resize(3, ' ');
  return KSX_String_Utilities::u_case(m);
}

bool centring_allows(const std::array<int, 3>& h, const SpaceGroup_Type& Grp) {
  const int nlat = std::clamp(Grp.Num_Lattice, 0, 12);
  for (int k = 0; k < nlat; ++k) {
    const auto& t = Grp.Lattice_Trans[k];
    const double v = h[0] * t[0] + h[1] * t[1] + h[2] * t[2];
    if (std::abs(v - std::nearbyint(v)) > 0.0002) return false;
  }
  return true;
}

void ab_sum(const Xtal_Atom_Type& at, const std::array<int, 3>* hr, const double* htr, int nops,
            bool centric, double& A, double& B, double* dA, double* dB) {
  A = 0.0;
  B = 0.0;
  if (dA) std::fill(dA, dA + 9, 0.0);
  if (dB) std::fill(dB, dB + 9, 0.0);
  const bool aniso = is_aniso(at);
  const auto& x = at.X;
  const auto& b = at.U;
  const bool need_sin = !centric || dA != nullptr;
  for (int q = 0; q < nops; ++q) {
    const double H = hr[q][0], K = hr[q][1], L = hr[q][2];
    double arg = H * x[0] + K * x[1] + L * x[2] + htr[q];
    // Whole cycles removed (an inline truncation rather than a library call). From 2^52 on a
    // double holds whole numbers only, so such a phase is whole cycles (and would not fit the
    // integer); a phase that is not a number stays one.
    if (std::fabs(arg) < 0x1p52)
      arg -= static_cast<double>(static_cast<long long>(arg + (arg >= 0.0 ? 0.5 : -0.5)));
    else if (std::isfinite(arg))
      arg = 0.0;
    const double phi = two_pi * arg;
    const double T = aniso ? std::exp(-(b[0] * H * H + b[1] * K * K + b[2] * L * L +
                                        2.0 * b[3] * H * K + 2.0 * b[4] * H * L +
                                        2.0 * b[5] * K * L))
                           : 1.0;
    const double cT = T * std::cos(phi);
    const double sT = need_sin ? T * std::sin(phi) : 0.0;
    A += cT;
    if (!centric) B += sT;
    if (dA) {
      const double v[9] = {sT * H,     sT * K,     sT * L,     cT * H * H, cT * K * K,
                           cT * L * L, cT * H * K, cT * H * L, cT * K * L};
      for (int k = 0; k < 9; ++k) dA[k] += v[k];
      if (!centric && dB) {
        const double w[9] = {cT * H,     cT * K,     cT * L,     sT * H * H, sT * K * K,
                             sT * L * L, sT * H * K, sT * H * L, sT * K * L};
        for (int k = 0; k < 9; ++k) dB[k] += w[k];
      }
    }
  }
}

void combine_sf(bool powder, double sn, const Xtal_Atom_List_Type& Atm, int n,
                const std::array<int, 3>* hr, const double* htr, int nops, bool centric,
                const atom_terms& terms, double& sf2, std::vector<double>* deriv,
                std::complex<double>* fc) {
  std::vector<double> A(n, 0.0), B(n, 0.0);
  std::vector<double> dA, dB;
  if (deriv) {
    dA.assign(9 * static_cast<std::size_t>(n), 0.0);
    dB.assign(9 * static_cast<std::size_t>(n), 0.0);
  }
  for (int j = 0; j < n; ++j)
    ab_sum(Atm.Atom[j], hr, htr, nops, centric, A[j], B[j], deriv ? &dA[9 * j] : nullptr,
           deriv ? &dB[9 * j] : nullptr);

  double a1 = 0.0, b1 = 0.0, a2 = 0.0, b2 = 0.0;
  for (int j = 0; j < n; ++j) {
    const double g = terms.f[j] * terms.t[j];
    const double gpp = terms.fpp[j] * terms.t[j];
    a1 += g * A[j];
    b1 += g * B[j];
    a2 += gpp * A[j];
    b2 += gpp * B[j];
  }
  const double Fr = a1 - b2;
  const double Fi = a2 + b1;
  if (fc) *fc = {Fr, Fi};
  sf2 = powder ? a1 * a1 + b1 * b1 + a2 * a2 + b2 * b2 : Fr * Fr + Fi * Fi;
  if (!deriv) return;

  const int size = static_cast<int>(deriv->size());
  auto add = [&](int code, double mult, double v) {
    // A code outside the caller's vector names no entry of it.
    if (code < 1 || code > size) return;
    (*deriv)[code - 1] += mult < 0.0 ? -v : v;
  };
  const double four_pi = 2.0 * two_pi;
  for (int j = 0; j < n; ++j) {
    const Xtal_Atom_Type& at = Atm.Atom[j];
    const double g = terms.f[j] * terms.t[j];
    const double gpp = terms.fpp[j] * terms.t[j];
    // The occupancy derivative at unit occupancy, defined also for an atom of occupancy zero.
    const double g0 = terms.f[j] * terms.t0[j];
    const double g0pp = terms.fpp[j] * terms.t0[j];
    const double* da = &dA[9 * j];
    const double* db = &dB[9 * j];
    const double Aa = A[j], Bb = B[j];
    for (int k = 0; k < 3; ++k) {
      const double v =
          powder ? four_pi * (g * (b1 * db[k] - a1 * da[k]) + gpp * (b2 * db[k] - a2 * da[k]))
                 : -four_pi * (Fr * (g * da[k] + gpp * db[k]) + Fi * (gpp * da[k] - g * db[k]));
      add(at.X_Index[k], at.X_Code[k], v);
    }
    const double biso =
        powder ? -2.0 * sn * (g * (a1 * Aa + b1 * Bb) + gpp * (a2 * Aa + b2 * Bb))
               : -2.0 * sn * (Fr * (g * Aa - gpp * Bb) + Fi * (g * Bb + gpp * Aa));
    add(at.Biso_Index, at.Biso_Code, biso);
    const double occ =
        powder ? 2.0 * (g0 * (a1 * Aa + b1 * Bb) + g0pp * (a2 * Aa + b2 * Bb))
               : 2.0 * (Fr * (g0 * Aa - g0pp * Bb) + Fi * (g0 * Bb + g0pp * Aa));
    add(at.Occ_Index, at.Occ_Code, occ);
    for (int k = 3; k < 9; ++k) {
      const double w = k < 6 ? 1.0 : 2.0;
      const double v =
          powder ? -2.0 * w * (g * (a1 * da[k] + b1 * db[k]) + gpp * (a2 * da[k] + b2 * db[k]))
                 : -2.0 * w * (Fr * (g * da[k] - gpp * db[k]) + Fi * (g * db[k] + gpp * da[k]));
      add(at.U_Index[k - 3], at.U_Code[k - 3], v);
    }
  }
}

}  // namespace detail

double Calc_Form_Factor(double s, const std::array<double, 4>& a, const std::array<double, 4>& b,
                        double c) {
  const double s2 = s * s;
  double f = c;
  for (int i = 0; i < 4; ++i) f += a[i] * std::exp(-b[i] * s2);
  return f;
}

namespace {

// Whether the species set-up left tables that fit an atom list of n atoms.
bool species_ready(int n, bool need_species) {
  if (!AFP || !AFPP || static_cast<int>(AFP->size()) < n || static_cast<int>(AFPP->size()) < n)
    return false;
  if (!need_species) return true;
  if (!Species_Index || static_cast<int>(Species_Index->size()) < n) return false;
  if (!Species_A || !Species_B || !Species_C || !Species_Z) return false;
  if (Species_A->extent(2) < N_Species || Species_B->extent(2) < N_Species ||
      static_cast<int>(Species_C->size()) < N_Species ||
      static_cast<int>(Species_Z->size()) < N_Species)
    return false;
  for (int j = 0; j < n; ++j)
    if ((*Species_Index)[j] < 1 || (*Species_Index)[j] > N_Species) return false;
  return true;
}

}  // namespace

void Calc_Single_SF(std::string_view Mode, std::string_view Rad, const std::array<int, 3>& h,
                    double sn, const Xtal_Atom_List_Type& Atm, const SpaceGroup_Type& Grp,
                    double& sf2, std::vector<double>* deriv, std::complex<double>* fc) {
  sf2 = 0.0;
  if (fc) *fc = {0.0, 0.0};
  const int n = detail::atom_count(Atm);
  const int nops = detail::op_count(Grp);
  if (n <= 0 || nops <= 0) return;
  const bool powder =
      !Mode.empty() && std::toupper(static_cast<unsigned char>(Mode[0])) == 'P';
  const char rad = Rad.empty() ? ' ' : Rad[0];
  const bool form = rad == 'X' || rad == 'E';
  if (!species_ready(n, form)) {
    detail::set_error("Scattering species not set up for this atom list");
    return;
  }
  // Each centring translation repeats the atoms: a reflection it forbids has F = 0 (the bare
  // centring factor would give it NumLat times the primitive sum, a wrong value).
  if (!detail::centring_allows(h, Grp)) return;

  const double factor = detail::centre_lattice_factor(Grp);
  std::vector<double> ff;
  if (form) {
    ff.resize(N_Species);
    for (int k = 1; k <= N_Species; ++k) {
      double f0 = (*Species_C)[k - 1];
      for (int i = 1; i <= 4; ++i) f0 += (*Species_A)(i, k) * std::exp(-(*Species_B)(i, k) * sn);
      // At sn = 0 the electron factor divides by zero; 0 is returned there, not a non-finite value.
      if (rad == 'E') f0 = sn > 0.0 ? 0.023934 * ((*Species_Z)[k - 1] - f0) / sn : 0.0;
      ff[k - 1] = f0;
    }
  }
  detail::atom_terms terms;
  terms.f.assign(n, 0.0);
  terms.fpp.assign(n, 0.0);
  terms.t.assign(n, 0.0);
  terms.t0.assign(n, 0.0);
  for (int j = 0; j < n; ++j) {
    const Xtal_Atom_Type& at = Atm.Atom[j];
    double f = 0.0;
    if (rad == 'N') {
      f = (*AFP)[j];
    } else if (rad == 'X') {
      // f' enters the X-ray factor as it does in the list tables: left out, the X-ray structure
      // factor of an atom with anomalous dispersion would be wrong, and differ from the one the
      // tables give for the same reflection.
      f = ff[(*Species_Index)[j] - 1] + (*AFP)[j];
    } else if (rad == 'E') {
      f = ff[(*Species_Index)[j] - 1];
    }
    terms.f[j] = f * factor;
    // f'' belongs to the same atoms as f, so it carries the same centre and centring factors;
    // without them the anomalous part would be too small by that factor against f.
    terms.fpp[j] = (*AFPP)[j] * factor;
    terms.t0[j] = std::exp(-at.Biso * sn);
    terms.t[j] = at.Occ * terms.t0[j];
  }
  std::vector<std::array<int, 3>> hr(nops);
  std::vector<double> htr(nops);
  for (int q = 0; q < nops; ++q) {
    const auto& op = Grp.Ops[q];
    hr[q] = KSX_Reflections_Utilities::hr_i(h, op.Rotation);
    htr[q] = h[0] * op.Translation[0] + h[1] * op.Translation[1] + h[2] * op.Translation[2];
  }
  detail::combine_sf(powder, sn, Atm, n, hr.data(), htr.data(), nops, Grp.Centred == 2, terms, sf2,
                     deriv, fc);
}

}  // namespace KSX_Structure_Factors
