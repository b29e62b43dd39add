// The display preference record: its defaults, what the default setting leaves alone, and where
// each named field stands in the preferences file (read back column by column here).
#include "graviel2006/io/preferences.h"
#include "graviel2006_test_support.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006::testing {
namespace {

// Packs three components into one integer with red in the lowest byte: (150, 200, 150) gives 150 +
// 51200 + 9830400 = 9881750. Each component has to stay within 0 to 255, or it carries into the
// next one.
int colour(Graviel2006_Job&, int r, int g, int b) { return r + 256 * g + 65536 * b; }

// Cuts the text at each newline and leaves the newline out. Text after the last newline is not
// returned, so "a\nb" gives only "a", and an empty line still counts as a line.
std::vector<std::string> file_lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t s = 0;
  for (std::size_t e; (e = text.find('\n', s)) != std::string::npos; s = e + 1) out.push_back(text.substr(s, e - s));
  return out;
}

// The k-th (1-based) integer of a line of 10-column integer fields.
int field10(const std::string& line, int k) { return std::stoi(line.substr(static_cast<std::size_t>(10 * (k - 1)), 10)); }

TEST(PreferenceRecord, DefaultsOfTheRowsAndTheTables) {
  Session session("record_defaults", {}, false);
  Graviel2006_Job& G = session.G;
  // Row 9 and the level count start from values that differ from every default checked below, so a
  // reset that skips them shows up.
  G.Preferences.DisplayPreferences.ProfileStyles[8] = {1, 3, 4, 2, 7, 30, false};
  G.Preferences.DisplayPreferences.ContourLevels = 3;
  // Both switches start opposite to the defaults expected at the end; the commands after them hold
  // values that must survive the reset.
  G.Config.AlwaysSaveContext = true, G.Config.UseInternalEditor = false;
  G.Config.BrowserCommand = "mybrowser", G.Config.CompressionCommand = "xz -d", G.Config.EditorCommand = "vi", G.Config.SuiteExeName = "tavrelc";
  Set_Default_Preferences(G);
  // Six colours serve twelve rows, so rows 1 and 7 are both red. Row 9 takes index (9 - 1) % 6 =
  // 2, which is yellow.
  const int line[6] = {colour(G, 255, 0, 0), colour(G, 0, 0, 255), colour(G, 255, 255, 0),
                       colour(G, 0, 255, 0), colour(G, 255, 0, 255), colour(G, 0, 255, 255)};
  for (int r = 1; r <= 12; ++r) {
    SCOPED_TRACE(r);
    const Profile_Style& s = G.Preferences.DisplayPreferences.ProfileStyles[static_cast<std::size_t>(r - 1)];
    EXPECT_EQ(s.LineColour, line[(r - 1) % 6]);
    EXPECT_EQ(s.MarkerColour, s.LineColour);  // circles in the line colour
    EXPECT_EQ(s.LineStyle, 0);                // solid
    EXPECT_EQ(s.LinePitch, 1);
    EXPECT_EQ(s.MarkerType, 2);               // "circle"
    EXPECT_EQ(s.MarkerSize, 5);
    EXPECT_TRUE(s.MatchColour);
  }
  const Display_Preferences& d = G.Preferences.DisplayPreferences;
  EXPECT_EQ(d.FrameBackColour, colour(G, 150, 200, 150));
  EXPECT_EQ(d.TitleColour, colour(G, 128, 0, 64));
  EXPECT_EQ(d.LabelYColour, colour(G, 0, 64, 128));
  EXPECT_EQ(d.LabelYPos, 7);
  EXPECT_EQ(d.LegendSize, 10);
  EXPECT_EQ(d.ReflColour, colour(G, 0, 128, 0));
  EXPECT_EQ(d.YdifColour, colour(G, 0, 0, 255));
  EXPECT_EQ(d.ContourForeColour, colour(G, 255, 255, 202));
  EXPECT_EQ(d.ContourLevels, 30);
  EXPECT_EQ(d.FillColourCount, 20);
  EXPECT_EQ(d.FillColours[0], colour(G, 0, 0, 191));
  EXPECT_EQ(d.FillColours[19], colour(G, 223, 0, 0));
  EXPECT_EQ(d.SurfaceMinZColour, colour(G, 128, 0, 0));
  EXPECT_EQ(d.QuickViewBackColour, colour(G, 164, 202, 246));
  EXPECT_TRUE(d.ShowExclRegions && d.ExclMatchFore && d.HideNegative && d.QuickViewShowExcl);
  EXPECT_FALSE(d.LiveReflections || d.ExclIgnoreSides);
  EXPECT_EQ(d.Title2DMulti, "Plot multi file");
  EXPECT_EQ(d.ContourTitle, "Plot 2D contour multi file");
  // The two switches go back to their defaults; the other environment settings stay.
  EXPECT_FALSE(G.Config.AlwaysSaveContext);
  EXPECT_TRUE(G.Config.UseInternalEditor);
  EXPECT_EQ(G.Config.BrowserCommand, "mybrowser");
  EXPECT_EQ(G.Config.CompressionCommand, "xz -d");
  EXPECT_EQ(G.Config.EditorCommand, "vi");
  EXPECT_EQ(G.Config.SuiteExeName, "tavrelc");
}

TEST(PreferenceRecord, EachFieldStandsAtItsLineAndColumns) {
  Session session("record_layout", {}, false);
  Graviel2006_Job& G = session.G;
  Set_Default_Preferences(G);
  // A reference into the job, not a copy: the later reset and the read both change what d shows.
  Display_Preferences& d = G.Preferences.DisplayPreferences;
  // Distinct values, so that a field written in another's place shows.
  d.FrameBackColour = 101, d.FrameForeColour = 102, d.ExclColour = 103;
  d.TitleColour = 111, d.TitlePos = 2, d.TitleFont = 3, d.TitleStyle = 4, d.TitleSize = 55;
  d.LabelXColour = 121, d.LabelXPos = 4, d.LabelXFont = 2, d.LabelXStyle = 9, d.LabelXSize = 33;
  d.LabelYColour = 131, d.LabelYPos = 10, d.LabelYFont = 4, d.LabelYStyle = 8, d.LabelYSize = 22;
  d.LegendPos = 4, d.LegendFont = 2, d.LegendStyle = 6, d.LegendSize = 29;
  // The scale rows set no position. Their lines still have that column, filled with 0, which keeps
  // font, style and size in the same columns as in the title and label lines.
  d.ScaleXColour = 141, d.ScaleXFont = 3, d.ScaleXStyle = 5, d.ScaleXSize = 28;
  d.ScaleYColour = 151, d.ScaleYFont = 2, d.ScaleYStyle = 7, d.ScaleYSize = 27;
  d.YcalcColour = 161, d.YcalcStyle = 3, d.YcalcPitch = 4, d.YcalcMarker = 8, d.YcalcMarkerSize = 26;
  d.YdifColour = 171, d.YdifStyle = 2, d.YdifPitch = 5, d.YdifMarker = 7, d.YdifMarkerSize = 25;
  d.ReflColour = 181, d.ReflPitch = 3, d.LiveReflections = true;
  d.ShowExclRegions = false, d.ExclIgnoreSides = true, d.ExclMatchFore = false, d.HideNegative = false;
  d.ContourBackColour = 191, d.ContourForeColour = 192, d.ContourMinZColour = 193, d.ContourMaxZColour = 194;
  d.ContourType = 5, d.FillColourCount = 8, d.ContourLevels = 44;
  d.Graph3DBackColour = 201;
  d.SurfaceBackColour = 211, d.SurfaceLatticeColour = 212, d.SurfaceMinZColour = 213, d.SurfaceMaxZColour = 214;
  d.SurfaceType = 4;
  d.QuickViewBackColour = 221, d.QuickViewForeColour = 222, d.QuickViewShowExcl = false, d.QuickViewExclColour = 223;
  d.ProfileStyles[2] = {301, -1, 2, 302, 6, 17, false};
  d.Title2DSingle = "Single one", d.Graph3DTitle = "Three D", d.SurfaceTitle = "Surface S";
  G.Config.AlwaysSaveContext = true, G.Config.UseInternalEditor = false;
  G.Config.BrowserCommand = "nav", G.Config.PdfReaderCommand = "pdf", G.Config.CifViewerCommand = "cif", G.Config.PsViewerCommand = "ps";
  // Starts as true so that the check after the write passes only if the call itself clears it.
  bool error = true;
  std::string message;
  Write_Preferences(G, error, message, "global");
  ASSERT_FALSE(error) << message;
  const auto l = file_lines(read_file(Preferences_Path(G)));
  // Has to stop the test on failure, because the checks below index up to l[58].
  ASSERT_EQ(l.size(), 59u);
  EXPECT_EQ(l[5], "  T  F");
  EXPECT_EQ(l[8], "nav");
  EXPECT_EQ(l[9], "pdf");
  EXPECT_EQ(l[10], "cif");
  EXPECT_EQ(l[11], "ps");
  // Six right-aligned integers of ten columns each, then the flag in three columns, in the order
  // of the initialiser above.
  EXPECT_EQ(l[18], "       301        -1         2       302         6        17  F");
  EXPECT_EQ(l[29], "Single one");
  EXPECT_EQ(l[49], "Three D");
  EXPECT_EQ(l[52], "Surface S");
  const struct {
    // Line number in the file, counted from 1; the loop below subtracts 1 to index the vector.
    int line;
    // Expected integers from the left edge. Flags that follow them on the same line are checked
    // separately after the loop.
    std::vector<int> values;
  } rows[] = {
      {32, {101, 102, 103}},           {33, {111, 2, 3, 4, 55}},       {34, {121, 4, 2, 9, 33}},
      {35, {131, 10, 4, 8, 22}},       {36, {4, 2, 6, 29}},            {37, {141, 0, 3, 5, 28}},
      {38, {151, 0, 2, 7, 27}},        {40, {161, 3, 4, 8, 26}},       {41, {171, 2, 5, 7, 25}},
      {42, {181, 3}},                  {43, {103}},                    {46, {191, 192, 193, 194}},
      {47, {5, 8, 44}},                {51, {201}},                    {54, {211, 212, 213, 214}},
      {55, {4}},                       {57, {221, 222}},               {59, {223}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    const std::string& text = l[static_cast<std::size_t>(r.line - 1)];
    for (std::size_t k = 0; k < r.values.size(); ++k) EXPECT_EQ(field10(text, static_cast<int>(k) + 1), r.values[k]) << k;
  }
  // Three colours fill the first 30 columns, so the flag starts at offset 30. The substring runs
  // to the end of the line, so anything written after the flag would fail too.
  EXPECT_EQ(l[31].substr(30), "  F");    // show exclude regions beside its colour
  EXPECT_EQ(l[41].substr(20), "  T");    // live reflections
  EXPECT_EQ(l[42].substr(10), "  F  T  F  F");  // show, ignore sides, match foreground, hide negative
  EXPECT_EQ(l[57], "  F");

  // Read back over the defaults: the same record.
  const Display_Preferences written = d;
  // Without this reset the record would still hold the values set above, and the checks would pass
  // even if the reader stored nothing.
  Set_Default_Preferences(G);
  // Cleared by hand because the defaults leave this command alone, as the first test shows.
  G.Config.BrowserCommand.clear();
  Read_Preferences(G, Preferences_Path(G), error, message);
  ASSERT_FALSE(error) << message;
  // Compares all the rows with the copy taken before the reset, so the untouched default rows must
  // survive the round trip as well as the changed third one.
  EXPECT_EQ(d.ProfileStyles, written.ProfileStyles);
  EXPECT_EQ(d.LabelYPos, 10);
  EXPECT_EQ(d.YdifMarkerSize, 25);
  EXPECT_EQ(d.ContourLevels, 44);
  EXPECT_EQ(d.FillColourCount, 8);
  EXPECT_TRUE(d.ExclIgnoreSides);
  EXPECT_FALSE(d.ExclMatchFore);
  EXPECT_EQ(d.QuickViewExclColour, 223);
  EXPECT_EQ(G.Config.BrowserCommand, "nav");
  // The reset put both switches back to the opposite values, so these two results can only come
  // from the file.
  EXPECT_TRUE(G.Config.AlwaysSaveContext);
  EXPECT_FALSE(G.Config.UseInternalEditor);
}

}  // namespace
}  // namespace graviel2006::testing
