// Front layer for the programs written for the event-pulling kit: its operations in their own
// shapes (boxes, windows, text editors, menus, dialogs, drawing, the event wait, operating-
// system services), carried out by the layer's core and backend. Window 0 is the main window.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/backend.h"

namespace pull_kit {

// Message box. The button that closed it is then WInfoDialog(Exit_Button): 1 OK/Yes/Retry,
// 2 No, 0 Cancel.
void WMessageBox(int buttons, int icon, int default_button, const std::string& message,
                 const std::string& title);

// Items of WInfoDialog.
inline constexpr int Exit_Button = 1;  // last box or dialog: the button that closed it
inline constexpr int Exit_Confirmed = 4;  // last file or folder selector: 1 confirmed, 0 cancelled
int WInfoDialog(int item);

// Screen query: item 1 width, item 2 height, in pixels.
int WInfoScreen(int item);

// Windows. A child window's placement: x, y (-1 for the default) and size in pixels.
struct Child_Window {
  std::string title;
  int x = -1, y = -1, width = 0, height = 0;
};
void WindowOpen(const std::string& title, int width, int height, int menu = 0);
// The same with the kit's window flags; flag Stays_On_Top keeps the window above the others.
inline constexpr int Stays_On_Top = 512;
void WindowOpen(const std::string& title, int width, int height, int menu, int flags);
// The main window with its frame's top left corner at x, y of the screen (pixels).
void WindowOpenAt(const std::string& title, int x, int y, int width, int height, int menu = 0);
void WindowOpenChild(int& handle, const Child_Window& spec);
void WindowCloseChild(int handle);
void WindowSelect(int handle);
int Current_Window();
// Splits the main window into two panes, one above the other; their handles are returned.
void WindowSplit(int& upper, int& lower);

// Text editor bound to the current window: blank file for an empty text; flags, font and the
// further option are the kit's editor codes, kept with the window as given.
void WEditFile(const std::string& file, int flags, int font, int option = 0);
// Item 2: length of the text of window handle, in characters.
inline constexpr int Editor_Text_Length = 2;
int WInfoEditor(int handle, int item);
// Inserts text before character position (1-based; length + 1 appends) of the current window.
void WEditPutTextPart(const std::string& text, int position);

// Menus of the resources. Menu states: type 2 the check mark (value 1 checked), type 1 grey.
void WMenu(int menu_id);
void WMenuSetState(int item, int type, int value);

// The event wait: blocks until an event comes; type is its message type (platform::Event_*).
// Dialog messages: push button (3) value the button, win and dialog the dialog; field changed
// (10) value the field left, value2 the field entered and, in a grid, the cells left and
// entered; tab changed (11) field the tab control, value and value2 the pages left and entered.
// Mouse messages (4-6): value2 the mouse state, 1 Ctrl, 2 Shift, 4 left, 8 middle, 16 right
// button held (as the Qt backend reports it).
struct Win_Message {
  int value = 0;
  int win = 0;
  double x = 0, y = 0;
  int value2 = 0;
  int dialog = 0;
  int field = 0;
  int column_left = 0, row_left = 0, column_entered = 0, row_entered = 0;
};
void WMessage(int& type, Win_Message& message);
// As WMessage, without waiting: type Event_None (-1) when no message is pending.
void WMessagePeek(int& type, Win_Message& message);

// File selector. name holds the initial name or folder and receives the chosen path.
void WSelectFile(const std::string& filter, int flags, std::string& name, const std::string& title,
                 bool save = false);
void WSelectDir(int flags, std::string& name, const std::string& title);

// Dialogs from the resources. A loaded dialog keeps its field store until unloaded; loading a
// dialog loads the child dialogs of its tab pages too, which WDialogSelect addresses.
bool WDialogLoad(int id);
void WDialogSelect(int id);
// Shows the selected dialog at x, y (-1, -1 the default place) with the focus in field focus
// (0 the first). Type 1 (modal) returns when it closes, the closing button then being
// WInfoDialog(Exit_Button); type 2 (modeless) and 3 (semi-modeless) return at once and the
// dialog sends its push buttons (and, when enabled, field and tab changes) as messages.
inline constexpr int Modal = platform::Dialog_Modal;
inline constexpr int Modeless = platform::Dialog_Modeless;
inline constexpr int Semi_Modeless = platform::Dialog_Semi_Modeless;
void WDialogShow(int x = -1, int y = -1, int focus = 0, int type = Modal);
// Unloads dialog id (0 the selected one) with its pages.
void WDialogUnload(int id = 0);
void WDialogPutString(int field, const std::string& value);
void WDialogGetString(int field, std::string& value);
void WDialogPutInteger(int field, int value);
void WDialogGetInteger(int field, int& value);
void WDialogPutReal(int field, double value);
void WDialogGetReal(int field, double& value);
// True when the text typed in a real field was not a number (WDialogGetReal then gives the value
// the field held before).
bool WDialogRealUnreadable(int field);
void WDialogPutCheckBox(int field, int value);
void WDialogGetCheckBox(int field, int& value);
void WDialogFieldState(int field, int state);
platform::Dialog_Store* Current_Dialog();

// Drawing into the current window, in its units.
void IGrUnits(double x0, double y0, double x1, double y1);
void IGrColour(int rgb);
// Plot mode 3 is exclusive-or drawing; any other value normal drawing.
void IGrPlotMode(int mode);
void IGrFillPattern(int style);  // 0 outline, any other value solid
void IGrMoveTo(double x, double y);
void IGrLineTo(double x, double y);
void IGrRectangle(double xa, double ya, double xb, double yb);
void IGrCircle(double x, double y, double r);
void IGrCharOut(double x, double y, const std::string& text);
// Line type of what is drawn next: 0 and 1 solid, 2 dots, 3 dashes, 4 dot/dash (others solid);
// line width in pixels (1 the kit's default).
void IGrLineType(int style);
void IGrLineWidth(double width);
// Horizontal alignment of the texts drawn next on their anchor: "L" (or blank) left, "C"
// centred, "R" right; only the first letter counts, in either case.
void IGrCharJustify(const std::string& justify);
// Angle of the texts drawn next, in degrees counter-clockwise about their anchor (0 level).
void IGrCharRotate(double degrees);
// Clears the whole current window: its drawing and its plot.
void IGrClear();
// Presentation graphics: shows plot in the current window; what is drawn afterwards lies on
// top of it (in the window's drawing units over the whole pane).
void IPgPlot(const platform::Plot& plot);

// Operating system. IOsCommand starts argv[0] with its arguments; never through a shell.
platform::Process_Result IOsCommand(const std::vector<std::string>& argv, bool hidden, bool wait,
                                    std::optional<double> timeout_seconds = std::nullopt);
std::string IOsVariable(const std::string& name);
std::string IOsDirName();
bool IOsDirChange(const std::string& path);
bool IOsCopyFile(const std::string& from, const std::string& to);
bool IOsDeleteFile(const std::string& path);

// Tool bars, grids, colour selector, help pages and timers.

// Shows the tool bar resource toolbar_id in the current window at position (1 the first);
// toolbar_id 0 removes the bar at that position. A button sends its command as a menu event
// (message type 2); WMenuSetState sets the buttons of the same command along with the menu.
void WMenuToolbar(int toolbar_id, int position = 1);

// Grids of the current dialog: field is the grid, columns and rows count from 1. A read of a
// cell that holds no number of the kind asked (or of a cell that does not exist) leaves the
// value as it was and sets the kit's error, which InfoError(1) returns and clears.
void WGridRows(int field, int rows);
// Sets the number of columns; column j takes the kind and heading of the resource's column
// list[j-1] (column j when the list is shorter).
void WGridColumns(int field, int columns, const std::vector<int>& list = {});
void WGridDeleteRows(int field, int row, int count = 1);
void WGridLabelRow(int field, int row, const std::string& label);
void WGridLabelColumn(int field, int column, const std::string& label);
// Field states (0 disabled, 1 enabled, 2 read-only, 3 hidden) of a whole column or one cell;
// a column's state replaces what its cells had.
void WGridState(int field, int column, int state);
void WGridStateCell(int field, int column, int row, int state);
// Text and background colour of a cell (red in the lowest byte; -1 the kit's default).
void WGridColourCell(int field, int column, int row, int fore, int back);
void WGridClearCell(int field, int column, int row);
void WGridPutCellString(int field, int column, int row, const std::string& value);
void WGridGetCellString(int field, int column, int row, std::string& value);
void WGridPutCellInteger(int field, int column, int row, int value);
void WGridGetCellInteger(int field, int column, int row, int& value);
// format: a classic real format such as "(f10.5)"; blank for the shortest form.
void WGridPutCellReal(int field, int column, int row, double value, const std::string& format = "");
void WGridGetCellReal(int field, int column, int row, double& value);
void WGridPutCellCheckBox(int field, int column, int row, int value);
void WGridGetCellCheckBox(int field, int column, int row, int& value);
// Option cells: the 1-based choice of the column's list (0 none).
void WGridPutCellOption(int field, int column, int row, int value);
void WGridGetCellOption(int field, int column, int row, int& value);
// Puts a list of choices into an option column with the choice of each row (rows beyond the
// selections keep theirs).
void WGridPutOptionList(int field, int column, const std::vector<std::string>& items,
                        const std::vector<int>& selections = {});
// Cell query: item 1 whether the cell holds a text (1) or is blank (0), item 2 its state;
// -1 for a cell that does not exist.
inline constexpr int Grid_Cell_Occupied = 1;
inline constexpr int Grid_Cell_State = 2;
int WInfoGridCell(int field, int column, int row, int item);
// Grid query: item 1 its rows, item 2 its columns.
inline constexpr int Grid_Rows = 1;
inline constexpr int Grid_Columns = 2;
int WInfoGrid(int field, int item);
// The kit's last error (0 none); item 1 also clears it.
inline constexpr int Error_Cell_Not_A_Number = 1;
inline constexpr int Error_No_Such_Cell = 2;
int InfoError(int item);

// Colour selector on rgb (red in the lowest byte): rgb becomes the chosen colour; a cancelled
// selector leaves it. WInfoDialog(Exit_Confirmed) tells which.
void WSelectColour(int& rgb);

// Opens file (an HTML page; topic an anchor in it, blank for the top) in the help viewer. A
// missing file gives a message box naming it.
void WHelpFile(const std::string& file, const std::string& topic = "");
// The browser a program names for its help pages (the Unix flavour's setting); the kit keeps it
// and, holding its own viewer, shows the pages there. Blank: none named.
void WHelpBrowser(const std::string& browser);
const std::string& WInfoHelpBrowser();

// Timer id delivers timer events (message type 10, value id) every msecs milliseconds, or
// once when repeat is 0; msecs 0 stops it.
void WMessageTimer(int msecs, int id = 1, int repeat = 1);
// Presentation graphics of maps and hardcopy.
// A map plot is described by a new plot with one set per contour level, the style of each set,
// the data range of the grid (IPgArea) and, for a surface, its vertical range and view angles;
// the contour, filled-contour and surface calls then draw the grid z (nx x ny values, x running
// fastest) into the whole of the current window's drawing units, over what was drawn before.
void IPgNewPlot(int kind, int sets, int nx, int ny = 0);
// Style of set (1-based): line type 0 or 1 solid, 2 dots, 3 dashes, 4 dot/dash; the set's
// colour (RGB); the other values are kept for the kit's shape and not used here.
void IPgStyle(int set, int line_type, int second, int third, int colour, int colour2);
void IPgArea(double xmin, double ymin, double xmax, double ymax);
void IPgUnitsZ(double zmin, double zmax);
void IPgElevation(double degrees);
void IPgAzimuth(double degrees);
// Contour lines of z at the levels, each with the style of its set (unstyled sets take the kit's
// default colours).
void IPgContourPlot(const std::vector<double>& z, int nx, int ny, const std::vector<double>& levels);
// Filled bands from each level up to the next. With fewer styled sets than levels, the band
// colours run from the first styled set's colour to the last one's.
void IPgContourPlotF(const std::vector<double>& z, int nx, int ny, const std::vector<double>& levels);
// The grid as a surface seen from the elevation and azimuth; with levels, facets take the band
// colours of the levels, else colours from set 1 (lowest) to set 2 (highest); the mesh lines
// in the current colour.
void IPgSurfacePlot(const std::vector<double>& z, int nx, int ny, const std::vector<double>& levels = {});
// The plot area of the maps, as fractions of the current window's drawing units (initially
// the whole); its frame, numbered scales along its lower and left edges over the data range of
// IPgArea (options: "T" ticks, "N" numbers), the axis titles and the title above it (position
// "L", "C" or "R"), all in the current colour.
void IPgPlotArea(double x0, double y0, double x1, double y1);
void IPgBorder();
void IPgXScale(const std::string& options);
void IPgYScale(const std::string& options);
void IPgXLabel(const std::string& text);
// Option "9": the y title turned 90 degrees to read upwards, centred along the left edge.
void IPgYLabel(const std::string& text, const std::string& options = "");
// Graduations of the next x or y scales of this plot, in data units (a new plot clears them;
// without them the scales take round graduations).
void IPgXUserScale(const std::vector<double>& values);
void IPgYUserScale(const std::vector<double>& values);
// Right after a surface map (no new plot, IPgArea or IPgPlotArea since), the scales and titles
// run along its cube as the 3-D frame's do (IPgScale3D, IPgLabel3D), each scale with its edge:
// x and y on the floor's edges nearer to the viewer, and IPgZScale / IPgZLabel the vertical axis
// (the range of IPgUnitsZ, else the grid's own) at the floor corner farthest left; before any
// surface these two draw nothing.
void IPgZScale(const std::string& options);
void IPgZLabel(const std::string& text);
void IPgTitle(const std::string& text, const std::string& position = "C");
// Sizes of the axis texts of the plots that follow, until the next IPgNewPlot: the numbers and
// the title of the x, y and z axes (IPgXScale and IPgXLabel, and so on, flat or along a
// surface's cube) are written factor x Axis_Text_Height of the graphics area's height high,
// and placed by that height. A factor not above 0 leaves the axis at the backend's default
// text size, which is also what every axis takes before the call.
inline constexpr double Axis_Text_Height = 0.08;
void IPgAxisTextSize(double x, double y, double z = 0);
// Without levels, a contour plot takes one level per set evenly inside the grid's range, and a
// filled one 16 bands from the grid's lowest value up, coloured from set 1 to the last set.
// A key of the levels of the last map drawn, in the box x0..x1, y0..y1 of the drawing units:
// a sample of each level (highest at the top) and its label.
void IPgKeyAll(const std::vector<std::string>& labels, double x0, double y0, double x1, double y1);
// The legend call: the box of the keys that follow, in fractions of the drawable whatever the
// graphics area and units, until the next IPgNewPlot. The key call of that box: the labels cut
// to label_length characters; the position code and the three other values are kept for the
// kit's shape and not used here. Before any legend box the key fills the drawable.
void IPgLegendBox(double x0, double y0, double x1, double y1);
void IPgKeyAll(const std::vector<std::string>& labels, const std::string& position, int first, int label_length,
               int second, int third);
// Labels of the levels of the contour-line plots that follow (until the next IPgNewPlot): label
// k is written on the lines of level k of the levels given to IPgContourPlot, in its colour, at
// up to two places apart from the other labels (blank: that level has none). A style changes
// that (one place per level, boxes kept apart, a patch behind each, one colour); with boxes, the
// sizes and the font are those of the current text font (WGrTextFont) when the plot is drawn.
void IPgContourLabels(const std::vector<std::string>& labels, const platform::Contour_Label_Style& style = {});

// Hardcopy of the current window. Drivers: 1 HPGL, 2 PostScript, 3 SVG, 6 bitmap (BMP, PCX or
// PNG by the file's extension, PNG for any other), 8 DXF, 9 CGM, 10 the printer (a PDF file where
// none is present), 11 Windows metafile (placeable; the enhanced metafile when option 27 is 2);
// other drivers write nothing. Options: 1 width, 2 height (pixels: the page of SVG, DXF, CGM and
// the metafiles, and of a bitmap of a 3-D page), 27 the metafile. IGrHardCopy with a file name
// (blank for the printer) starts the hardcopy; the program then draws the picture;
// IGrHardCopy("S") ends it and writes the window's picture. Hardcopy_Written tells whether the
// last one was written. A hardcopy of a 3-D view writes a page of the model rendered into it
// (W3dRender), or else of the frame its OpenGL view shows, under what the program drew into the
// window meanwhile; its bitmap is that page rendered at the options' size (else the view's).
void IGrHardCopySelect(int option, int driver);
void IGrHardCopyOptions(int option, int value);
void IGrHardCopy(const std::string& option);
bool Hardcopy_Written();
// Prints the text file as plain text (a PDF file "hardcopy.pdf" in the working folder where no
// printer is present); Hardcopy_Written tells whether it went.
void IGrHardCopyTextFile(const std::string& file);
// The text-print options dialog: the orientation chosen there holds for the text prints that
// follow (portrait until it is set). WInfoDialog(Exit_Confirmed) tells whether it ended with OK.
void WHardCopyOptionsText();
// The hardcopy-options dialog of the selected driver: a file driver asks for the file in a save
// selector that starts from name; leaving it without OK makes name a single blank. The printer
// asks nothing here: its own dialog comes when the hardcopy ends.
void WHardCopyOptions(std::string& name);

// Bitmaps and images.
// Targets of IGrSelect: the drawing calls (IGr*, the maps and charts) go to the target.
inline constexpr int Target_Window = 1;        // id: a window handle (0: the current window)
inline constexpr int Target_Bitmap = 2;        // id: a bitmap of WBitmapCreate or WBitmapGet
inline constexpr int Target_Dialog_Field = 3;  // id: a picture field of the current dialog
void IGrSelect(int target, int id = 0);
// The bitmap that is the graphics target (0 none).
int Graphics_Bitmap();
// Copies the bitmap's drawing over the whole client area of the current window (placement and
// stretch are the kit's codes; the copy always covers the whole area).
void WBitmapPut(int handle, int placement = 0, int stretch = 1);
// A new bitmap of the current window's size holding what the window shows.
void WBitmapGet(int& handle, int option = 0);
// Loads an image file over the graphics area of the target; a file that is missing or is no
// readable image sets the kit's error Error_Image_File and draws nothing.
inline constexpr int Error_Image_File = 3;
void IGrLoadImage(const std::string& path);
// Width (item 1) and height (item 2) in pixels of the graphics target; the largest page of a
// file hardcopy (items 101 and 102: A4 landscape at 300 dots an inch) and the printer's page
// (items 91 and 92: A4 portrait at 300 dots an inch), which a program scales its output size
// to with hardcopy options 1 and 2.
int WInfoDrawable(int item);
// The graphics area as fractions of the target (left, bottom, right, top); IGrUnits then
// spans it. IGrAreaClear fills the graphics area with palette entry 0 (the whole target: its
// drawing starts anew).
void IGrArea(double x0, double y0, double x1, double y1);
void IGrAreaClear();
// Palette entries 0..255 (initially grey levels from black to white): IGrPaletteRGB defines an
// entry, IGrColourN makes it the current colour (later definitions do not recolour what was
// drawn). WRGB composes an RGB value (red in the lowest byte), WRGBsplit splits one.
void IGrPaletteRGB(int index, int red, int green, int blue);
void IGrColourN(int index);
int WRGB(int red, int green, int blue);
void WRGBsplit(int rgb, int& red, int& green, int& blue);
// A triangle and a polygon, filled or outlined by the fill pattern.
void IGrTriangle(double xa, double ya, double xb, double yb, double xc, double yc);
void IGrPolygonComplex(const std::vector<double>& x, const std::vector<double>& y);
// Fill pattern of the kit: style 0 outline, any other style solid (density and hatch kept for
// the kit's shape).
void IGrFillPattern(int style, int density, int hatch);
// Text font: the kit's family (101 fixed pitch, 102 sans-serif, 103 serif, 104 Symbol; 0 and any
// other the default) and style, character width and height as fractions of the graphics area
// (each absent: unchanged).
void WGrTextFont(int family, std::optional<int> style, std::optional<double> width = std::nullopt,
                 std::optional<double> height = std::nullopt);
// Character width and height alone, as WGrTextFont gives them; family and style stay.
void IGrCharSize(double width, double height);

// Further plot kinds, drawn into the plot area of the graphics target (IPgPlotArea of the
// graphics area) over what was drawn before. Data sets count from 1 and take the colour of
// their IPgStyle, else the kit's default colour of the set.
// Histogram bars of set: value j in slot j of the new plot's values per set (IPgNewPlot nx),
// the sets side by side, over the y range of IPgArea from 0 (or the nearer end of the range).
void IPgHistogram(int set, const std::vector<double>& values);
// Polar plots: radius 0..r_max over the largest circle of the plot area (r_max not above 0
// gives 1); angles in degrees counter-clockwise from the right. The frame (circles, spokes every
// 30 degrees), its scale ("N" numbers the radii and the angles), and markers of set at the
// (radius, angle) pairs.
void IPgUnitsPolar(double r_max);
void IPgPolarFrame();
void IPgPolarScale(const std::string& options);
void IPgPolarPlot(int set, const std::vector<double>& radius, const std::vector<double>& degrees);
// Pie chart: value k is segment k (the colour of set k), clockwise from start_degrees.
void IPgPieChart(const std::vector<double>& values, double start_degrees = 90);
// 3-D lines: the data window (x across, y in depth, z up), the line of set through the points
// seen from IPgElevation (clamped to 0..45) and IPgAzimuth, and the axis frame (the floor and
// the two back walls).
void IPgArea3D(double xmin, double ymin, double zmin, double xmax, double ymax, double zmax);
void IPgLine3D(int set, const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& z);
void IPgFrame3D();
// IPgKeyAll keys what was drawn last: the levels of a map, else one row per label for the sets:
// a swatch (histogram, pie; the pie's key has no frame), a marker (polar) or a line sample.

// Clears the kit's own state (current window, loaded dialogs, last answers): for a new start.
void Reset_Kit();

// Dialog messages, dialog operations, tab pages and tree views.

// Switches a message type on (on 1) or off (0): field changed (10) and tab changed (11) are off
// at the start, the others on (mouse up and move, 5 and 6, can be switched off); switching one
// off drops its messages not yet taken, and WMessage never returns one.
inline constexpr int Field_Changed = platform::Event_Field_Changed;
inline constexpr int Tab_Changed = platform::Event_Tab_Changed;
void WMessageEnable(int type, int on);

// Hides the selected dialog (it stays loaded); caption and size (dialog units; 0 keeps one).
void WDialogHide();
void WDialogTitle(const std::string& title);
void WDialogSize(int width, int height);

// Fields of the selected dialog.
void WDialogRangeInteger(int field, int low, int high);
void WDialogRangeReal(int field, double low, double high);
// Radio buttons: puts field on and the others of its group off; reads which of the group of
// field is on (its place in the group from 1, 0 none).
void WDialogPutRadioButton(int field);
void WDialogGetRadioButton(int field, int& which);
// Option (drop-down) and list boxes: the 1-based choice (0 none).
void WDialogPutOption(int field, int choice);
void WDialogGetOption(int field, int& choice);
// A list's entries (the first count of items; all when count is negative) and its choice.
void WDialogPutMenu(int field, const std::vector<std::string>& items, int count, int choice);
void WDialogGetMenu(int field, int& choice, std::string& text);
void WDialogPutTrackBar(int field, int value);
void WDialogGetTrackBar(int field, int& value);
// Empties a field: a text, a number (0), the entries of a list, the nodes of a tree, the cells of a grid.
void WDialogClearField(int field);
// Text and background colour of a field (red in the lowest byte; -1 the kit's default).
void WDialogColour(int field, int fore, int back);
void WDialogSpinnerStep(int field, int small_step, int large_step);
// The steps of a real field's spinner (the small one is its arrows' step); ignored unless positive.
void WDialogSpinnerStep(int field, double small_step, double large_step);
void WDialogPutImage(int field, int image);
// Field query: item 1 its state (0 disabled, 1 enabled, 2 read-only, 3 hidden); -1 for no field.
inline constexpr int Field_State = 1;
int WInfoField(int field, int item);

// Tab controls: the page is given by its child dialog. WDialogGetTab reads the page shown;
// WDialogSetTab shows a page (not a disabled one); WDialogTabState enables (1), disables (0)
// or hides (3) a page.
void WDialogSetTab(int field, int page);
void WDialogGetTab(int field, int& page);
void WDialogTabState(int field, int page, int state);

// Tree views: adds a node under parent (0 the top level) with the program's data and returns
// its number (from 1; 0 when parent is unknown); WDialogClearField empties the tree. The node
// the user picked, with its data (0 and 0 when none); picking one sends a field change of the tree.
int WDialogPutTreeNode(int field, int parent, const std::string& label, int data = 0);
void WDialogGetTreeNode(int field, int& node, int& data);
// The label of a node set; its expanded state (1 its children shown, 0 folded; a new node is
// expanded) read and set, as the user leaves it. An unknown node changes nothing and reads 0.
void WDialogPutTreeNodeText(int field, int node, const std::string& label);
void WDialogGetTreeNodeExpanded(int field, int node, int& expanded);
void WDialogPutTreeNodeExpanded(int field, int node, int expanded);

// Status-bar parts, cursor shapes, pop-up menus.

// Divides the current window's status bar into count parts of the widths (ten-thousandths of
// the window's width, -1 the rest) and styles (0 plain, 1 sunken; missing ones 0).
void WindowStatusBarParts(int count, const std::vector<int>& widths, const std::vector<int>& styles = {});
// Writes text into part (from 1) of the current window's status bar; without parts, part 1 is
// the one-line status.
void WindowOutStatusBar(int part, const std::string& text);
// The cursor over the program's windows (platform::Cursor_*).
void WCursorShape(int shape);
// Shows menu resource menu as a pop-up menu at x, y (the current window's units); the item
// chosen comes as a menu message.
void WMenuFloating(int menu, double x, double y);
// Waits hundredths of a second (a non-positive count: not at all) with the windows shown;
// messages that come meanwhile stay queued for the loop.
void IOsWait(int hundredths);

// 3-D scales and axis titles, surface fills, frame walls (the range of IPgArea3D, the view of
// IPgElevation and IPgAzimuth, in the current colour and text font). Axis 'X' runs along the
// floor edge nearest the eye, 'Y' along the nearest floor edge across it, 'Z' up the vertical
// edge at the floor corner farthest to the left. Scale options: "T" ticks, "N" numbers at round
// graduations; a title stands beyond the numbers, label option "V" writes it as a column of its
// characters, "R" turned a quarter clockwise, "9" a quarter counter-clockwise, and a 'Z' title
// without any of them stands above the top of its axis; along: where a title stands beside its
// axis, the fraction of the axis from its lowest value (0.5, its middle).
void IPgScale3D(char axis, const std::string& options);
// The angle (degrees counter-clockwise, 0 level) of the numbers of axis 'X', 'Y' or 'Z' of the
// next 3-D scales (IPgScale3D, and the scales along a surface's cube), until IPgNewPlot.
void IPgScaleAngle3D(char axis, double angle);
void IPgLabel3D(char axis, const std::string& text, const std::string& options = "", double along = 0.5);
// The facets of the next surfaces: graduated from the low to the high set colour by height, all
// in the low colour, in eight steps, or no fill (the mesh alone); lit darkens each facet by the
// angle between its normal and a light halfway between the line of sight and the vertical. IPgNewPlot puts back graduated and unlit;
// so does the call without its arguments, and an argument left out takes that default.
inline constexpr int Surface_Fill_Graduated = 0;
inline constexpr int Surface_Fill_Uniform = 1;
inline constexpr int Surface_Fill_Banded = 2;
inline constexpr int Surface_Fill_Mesh = 3;
void IPgSurfaceFill(std::optional<int> fill = std::nullopt, std::optional<bool> lit = std::nullopt);
// IPgFrame3D fills the floor and the back walls (across x, across y) in these colours before
// their outlines, until the next IPgNewPlot.
void IPgFrame3DWalls(int floor_colour, int wall_colour_x, int wall_colour_y);

// Loads dialog id as WDialogLoad does, owned by window owner: shown over that window and kept
// above it (a window that is not open: the program's, as WDialogLoad).
bool WDialogLoadOwner(int id, int owner);

// Shows the selected dialog modeless (as WDialogShow type 2) as the left pane of a child window,
// beside the window's own drawing; a window that is not open: beside the program, as WDialogShow.
void WDialogShowInPane(int window);

// Shows the selected dialog modeless as a bar across the top of the main window, above the
// window's own drawing (its OpenGL view, say); no main window open: beside the program, as
// WDialogShow.
void WDialogShowInMainWindow();

}  // namespace pull_kit
