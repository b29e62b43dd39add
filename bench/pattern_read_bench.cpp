// Reading a 70,000-point powder pattern in each main layout (free format, GSAS STD, ESD and ALT,
// XYSIGMA with and without its heading, Socabim UXD, PANalytical CSV, UDF, JCP and XRDML 1.x and
// 2.x, counts with deviations) through Read_Diffraction_Pattern.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "patterns/ksx_diffraction_patterns.h"
#include "patterns/tests/pattern_layouts.h"
#include "text/fixed_format.h"

namespace {

namespace dp = KSX_Diffraction_Patterns;
namespace pl = pattern_layouts;

// The generated source, the check after each read and the items count all use this number. The
// benchmark names spell 70000 out as text, so they have to be changed along with it.
constexpr int Points = 70000;

// An XRDML 2.x scan: the 1.x document with the counts in <counts> and the positions as a list.
std::string xrdml_2(const pl::Source& s) {
  std::string text = pl::xrdml(s);
  // Replaces the first stretch from from_tag through the end of to_tag, both tags included; to_tag
  // is searched for only after from_tag. Both must occur in the text: with from_tag absent, the
  // replace throws std::out_of_range.
  auto replace = [&text](const std::string& from_tag, const std::string& to_tag, const std::string& with) {
    const std::size_t a = text.find(from_tag), b = text.find(to_tag, a);
    text.replace(a, b + to_tag.size() - a, with);
  };
  std::string positions;
  // Four decimals, padding trimmed and one blank between numbers, so a position of 5.002 is
  // written as 5.0020.
  for (int i = 0; i < s.n(); ++i) positions += (i ? " " : "") + fixfmt::trimmed(fixfmt::F(s.x(i), 12, 4));
  replace("<startPosition>", "</endPosition>", "<listPositions>" + positions + "</listPositions>");
  // These offsets are taken after the positions went in, because that replacement shifts
  // everything behind it. The opening tag is searched without its '>' since attributes may follow
  // the name; b is where that tag ends.
  const std::size_t a = text.find("<intensities"), b = text.find('>', a);
  const std::size_t e = text.find("</intensities>");
  // The counts between b + 1 and e are carried over untouched; only the tags around them change.
  // The 14 is the length of "</intensities>" and must follow that tag if it is edited.
  text = text.substr(0, a) + "<commonCountingTime unit=\"seconds\">1.0</commonCountingTime>\n    <counts unit=\"counts\">" +
         text.substr(b + 1, e - b - 1) + "</counts>" + text.substr(e + 14);
  return text;
}

// The file of one layout, written once per run in a scratch folder.
std::string layout_file(const std::string& name, const std::function<std::string(const pl::Source&)>& write) {
  // Generated on the first call and then shared, so the layouts all hold the same pattern and
  // their times can be compared.
  static const pl::Source source = pl::peak_source(Points, 5.0, 0.002);
  // The process id keeps two runs at the same time from writing into, or removing, each other's
  // files.
  const auto dir = std::filesystem::temp_directory_path() / ("ksx_pattern_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / name).string();
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before its path is returned.
  std::ofstream(path, std::ios::binary) << write(source);
  return path;
}

// Times the reading alone: the file is written before the loop and removed after it. The library
// may call this function several times while it settles the iteration count, and each call writes
// its file anew.
void read_layout(benchmark::State& state, const std::string& name, const char* mode,
                 const std::function<std::string(const pl::Source&)>& write) {
  const std::string path = layout_file(name, write);
  dp::Diffraction_Pattern p;
  for (auto _ : state) {
    dp::Read_Diffraction_Pattern(path, p, mode);
    // A read that stops short without raising an error is reported as a failure too, rather than
    // as a fast time.
    if (dp::Pattern_Error || p.npts != Points) state.SkipWithError(dp::Pattern_Error_Message().c_str());
    benchmark::DoNotOptimize(p.y.data());
  }
  // Makes the reported rate points per second, comparable between layouts whose files differ in
  // size.
  state.SetItemsProcessed(state.iterations() * Points);
  std::filesystem::remove(path);
  // The scratch folder goes with its last file (removing a folder that still holds one fails).
  std::error_code ec;
  // The error_code overload does not throw when the folder still holds a file; the next
  // layout_file call creates the folder again if it is gone.
  std::filesystem::remove(std::filesystem::path(path).parent_path(), ec);
}

void BM_ReadPattern_Free_70000(benchmark::State& s) { read_layout(s, "free.dat", "DEFAULT", pl::free_format); }
void BM_ReadPattern_GSAS_70000(benchmark::State& s) { read_layout(s, "std.gsa", "GSAS", pl::gsas_std); }
void BM_ReadPattern_XYSigma_70000(benchmark::State& s) { read_layout(s, "p.xys", "XYSIGMA", pl::xysigma); }
void BM_ReadPattern_Socabim_70000(benchmark::State& s) { read_layout(s, "p.uxd", "SOCABIM", pl::socabim); }
void BM_ReadPattern_CSV_70000(benchmark::State& s) { read_layout(s, "p.csv", "PANALYTICAL", pl::csv); }
void BM_ReadPattern_XRDML_70000(benchmark::State& s) { read_layout(s, "p.xrdml", "PANALYTICAL", pl::xrdml); }
void BM_ReadPattern_K53_70000(benchmark::State& s) { read_layout(s, "counts.dat", "K53", pl::k53); }
void BM_ReadPattern_XYSigmaPlain_70000(benchmark::State& s) { read_layout(s, "plain.xys", "XYSIGMA", pl::xysigma_plain); }
void BM_ReadPattern_UDF_70000(benchmark::State& s) { read_layout(s, "p.udf", "PANALYTICAL", pl::udf); }
void BM_ReadPattern_JCP_70000(benchmark::State& s) { read_layout(s, "p.jcp", "PANALYTICAL", pl::jcp); }
void BM_ReadPattern_GSASESD_70000(benchmark::State& s) { read_layout(s, "esd.gsa", "GSAS", pl::gsas_esd); }
void BM_ReadPattern_GSASALT_70000(benchmark::State& s) { read_layout(s, "alt.gsa", "GSAS", pl::gsas_alt_const); }
// Has its own file name beside the 1.x document, and takes the local xrdml_2 as its writer instead
// of one from pattern_layouts.
void BM_ReadPattern_XRDML2_70000(benchmark::State& s) { read_layout(s, "p2.xrdml", "PANALYTICAL", xrdml_2); }

}  // namespace

BENCHMARK(BM_ReadPattern_Free_70000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPattern_GSAS_70000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPattern_XYSigma_70000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPattern_Socabim_70000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPattern_CSV_70000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPattern_XRDML_70000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPattern_K53_70000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPattern_XYSigmaPlain_70000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPattern_UDF_70000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPattern_JCP_70000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPattern_GSASESD_70000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPattern_GSASALT_70000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPattern_XRDML2_70000)->Unit(benchmark::kMillisecond);
