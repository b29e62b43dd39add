// The run-summary block of the .rpa file and the listing of the global linear restraints.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/run_clock.h"
#include "tavrel/run_state.h"
#include "tavrel/setup/setup_stages.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel::setup {

using fixfmt::F;
using fixfmt::I;

namespace {

void rpa(const std::string& line) { file_units::write_line(Unit::Rpa, line); }

// Integers of a record: I5 and three blanks each (wide), or I4 and two blanks (narrow).
std::string ints(std::initializer_list<int> v, bool wide) {
  // Wide records take eight columns a value, narrow ones six, and the trailing blanks stay on the
  // line. For example, 3 and 12 in narrow form give "   3      12  ".
  std::string l;
  for (int x : v) l += wide ? I(x, 5) + "   " : I(x, 4) + "  ";
  return l;
}

}  // namespace

// Writes through the .rpa unit, which must already be open; the frame opens it and calls this only
// when Rpa is above 0. Rows written per pattern carry no pattern number, so their order alone
// tells which pattern they belong to.
void Write_Rpa_Summary(job::Refinement_Job& J) {
  const int n = J.Control.Pattern_Count;
  std::string title = fixfmt::trimmed(J.Control.Title);
  // A title shorter than four characters, even an empty one, does not match and is kept whole. A
  // bare "COMM" leaves only blanks after the cut and ends as an empty title.
  if (title.compare(0, 4, "COMM") == 0) title = fixfmt::trimmed(fixfmt::pad(title, 150).substr(4));
  rpa("TITL " + title);
  rpa("FILES => PCR-file : " + fixfmt::trimmed(J.Status.File_Names(0)));
  // The data-file codes in full 512-character fields: 20 in the first record, then 21 a record.
  std::string rec = "FILES => DAT-files: ";
  for (int p = 1; p <= n; ++p) {
    // Flushes before name p is added, at p = 21, 42, 63 and so on. With 45 patterns the records
    // hold names 1-20, 21-41 and 42-45; only the first has the "FILES" prefix.
    if (p == 21 || (p > 21 && (p - 21) % 21 == 0)) {
      rpa(rec);
      rec.clear();
    }
    rec += fixfmt::pad(J.Status.File_Names(p), 512);
  }
  // Writes the last record, full or not; with 20 patterns or fewer it is the only one.
  rpa(rec);
  rpa("DATE & TIME " + fixfmt::pad(J.Status.Date_Text, Date_Text_Length));
  rpa("REM   NPHASE    IDUM   IASG    NRELL   ICRYG ");
  rpa("GLB1 " + ints({J.Control.Nph, J.Control.Dum, J.Control.Ias, J.Control.Nre, J.Control.Cry}, true));
  rpa("REM   JOBTYP   NPROF  NBCKGD   NEXCRG   NSCAT   NORI");
  for (int p = 1; p <= n; ++p) rpa("GLB1 " + ints({J.Control.Job(p), J.Control.Npr(p), J.Control.Nba(p), J.Control.Nex(p), J.Control.Nsc(p), J.Control.Nor(p)}, true));
  rpa("REM    IWGT    ILOR   IRESO    ISTEP    IXUNIT  ICORR ");
  for (int p = 1; p <= n; ++p) rpa("GLB2 " + ints({J.Control.Iwg(p), J.Control.Ilo(p), J.Control.Res(p), J.Control.Ste(p), J.Control.Uni(p), J.Control.Cor(p)}, true));
  rpa("REM   IOT   IPL   IPC   MAT   NXT  lst1  lst2  lst3  NLIN  PL_PRF");
  for (int p = 1; p <= n; ++p)
    rpa("OUT1 " + ints({J.Control.Ipr(p), J.Control.Ppl(p), J.Control.Ioc(p), J.Control.Mat, J.Control.Pcr, J.Control.Ls1(p), J.Control.Ls2(p), J.Control.Ls3(p), J.Control.NLI, J.Control.Prf(p)}, false));
  rpa("REM   instr  JCIL  JSY  jlkh  jfou ISHOR ianaly");
  for (int p = 1; p <= n; ++p) rpa("OUT2 " + ints({J.Control.Ins(p), J.Control.Rpa, J.Control.Sym, J.Control.Hkl(p), J.Control.Fou(p), J.Control.Sho, J.Control.Ana(p)}, false));
  // From here the values of the two tables above are written again, regrouped: run-wide ones once,
  // pattern ones in OUT2 and OUT3. The tags OUT1 and OUT2 thus occur with two layouts, told apart
  // by the REM line before them.
  rpa("REM    MAT   NXT   NLIN  JCIL  JSY  ISHOR ");
  rpa("OUT1 " + ints({J.Control.Mat, J.Control.Pcr, J.Control.NLI, J.Control.Rpa, J.Control.Sym, J.Control.Sho}, false));
  rpa("REM    IOT   IPL   IPC  LST1  LST2  LST3  ");
  for (int p = 1; p <= n; ++p) rpa("OUT2 " + ints({J.Control.Ipr(p), J.Control.Ppl(p), J.Control.Ioc(p), J.Control.Ls1(p), J.Control.Ls2(p), J.Control.Ls3(p)}, false));
  rpa("REM  PL_PRF INSTR  JLKH JFOU  IANALY");
  for (int p = 1; p <= n; ++p) rpa("OUT3 " + ints({J.Control.Prf(p), J.Control.Ins(p), J.Control.Hkl(p), J.Control.Fou(p), J.Control.Ana(p)}, false));
}

void Write_Global_Restraints(job::Refinement_Job& J) {
  out("");
  out(" ==>  GLOBAL LINEAR RESTRAINTS");
  out("");
  // Keeps the loop within the stored restraints when NLI is larger; the heading below still prints
  // NLI itself.
  const int n = std::min<int>(J.Control.NLI, static_cast<int>(J.Reader.Linear_Constraints.size()));
  out(" =>  A set of " + I(J.Control.NLI, 2) + " linear restraints have been provided:");
  for (int r = 0; r < n; ++r) {
    const Linear_Constraint& c = J.Reader.Linear_Constraints[static_cast<std::size_t>(r)];
    // Keeps the term index within 0 to 9 whatever N holds.
    const int terms = std::clamp(c.N, 0, 10);
    out("    Restraint named: " + fixfmt::pad(c.Name, 8) + " with " + I(terms, 3) + " coefficients");
    std::string b;
    for (int t = 0; t < terms; ++t)
      b += F(c.Coeff[static_cast<std::size_t>(t)], 8, 4) + " * Par(" + I(c.Param[static_cast<std::size_t>(t)], 3) + ") +";
    // Swaps the plus sign after the last term for an arrow: "  1.0000 * Par(  3) +" becomes "
    // 1.0000 * Par(  3) ->". Without terms only the value and its sigma are listed.
    if (!b.empty()) b = b.substr(0, b.size() - 1) + "->";
    out(b + F(c.Value, 10, 5) + "+/-" + F(c.Sigma, 10, 5));
  }
}

}  // namespace tavrel::setup
