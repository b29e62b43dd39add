// The 230 setting-equivalence records, one per International Tables number.
// Schoenflies symbols generated from the International Tables data as carried by cctbx.sgtbx;
// the transformation texts are the constant data of the setting conventions.
#include <vector>

#include "symmetry/ksx_symmetry_tables.h"

namespace KSX_Symmetry_Tables {

namespace {

// One row of the constant table. The fields are plain character pointers, so the whole array can
// be constexpr and needs no construction at start-up. Rows are brace-initialised by position and
// all five fields have the same type, so swapping two fields here, or two texts in a row, still
// compiles and silently gives one convention the transformation of another. There is no field for
// the code IT, because each text is a transformation from the IT setting. setting_change passes
// between two other codes by inverting the first text and then applying the second.
struct equiv_row {
  // The running number that is usually a superscript comes before the underscore and the subscript
  // after it, so group 14, "C5_2h", is the fifth group of class C2h. Classes without a subscript
  // have no underscore, as in "T1" or "O1". The coordinate transformations don't use this field.
  const char* sch_symbol;
  // Picked by the code ML. Like the other three texts it gives the new x, y and z as
  // comma-separated expressions in the IT coordinates, in the form read_xsym parses. For group 3,
  // "z,x,y" takes the point (0.1, 0.2, 0.3) to (0.3, 0.1, 0.2). The matrix in this column has
  // determinant +1 in every row, so it passes the unimodular test in read_and_invert. Its texts
  // carry no leading blank.
  const char* ml_text;
  // Picked by the code KO. The shift counts as well as the axes: for group 11, "-z,x,-y+1/4" takes
  // (0.1, 0.2, 0.3) to (-0.3, 0.1, 0.05). A text whose first term has no minus sign starts with a
  // blank, which trim_right leaves in place, so " x,y,z" here and "x,y,z" in the ML column are
  // different strings for the same transformation. The rhombohedral groups, such as 146 with
  // "-2x+y,-x-y,z", have determinant 3, which read_and_invert does not accept.
  const char* ko_text;
  // Picked by the code BC. Many centred groups have a text that also changes the cell volume: "
  // y+z,x+z,x+y" for group 79 has determinant 2 and "-x+y+z,x-y+z,x+y-z" for group 196 has
  // determinant 4. setting_change stops on these with Symm_Error set, before it touches the
  // operators. The text of group 70 is 32 characters long, so it still fits the 35 that
  // setting_change keeps of Text1. Longer texts added here would be cut there.
  const char* bc_text;
  // Picked by the code ZA. Here too the rhombohedral groups change the volume: " y,-x+y,3z" for
  // group 146 has determinant 3. In all four text columns the fractions have denominators that
  // divide 24, which the 24ths arithmetic of setting_change relies on. For example 7/8 becomes 21,
  // and -1/4 becomes -6, then (-6 + 48) % 24 = 18. A shift such as 1/5 would be rounded there and
  // the transformed translations would be wrong. The column's blank-or-minus first character
  // follows the same pattern as in the KO texts.
  const char* za_text;
};

// Record n is equiv_rows[n-1].
constexpr equiv_row equiv_rows[230] = {
    {"C1_1", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 1
    {"C1_i", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 2
    {"C1_2", "z,x,y", "-z,x,-y", "-x,z,y", " z,x,y"},  // 3
    {"C2_2", "z,x,y", "-z,x,-y", "-x,z,y", " z,x,y"},  // 4
    {"C3_2", "z,x,y", "-z,x,-y", " z,-x+y,-x-y", "-x,z,y"},  // 5
    {"C1_s", "z,x,y", "-z,x,-y", "-x,z,y", " z,x,y"},  // 6
    {"C2_s", "z,x,y", "-z,x,-y", " z,-x,-y", " z,x,y"},  // 7
    {"C3_s", "z,x,y", "-z,x,-y", " z,-x+y,-x-y", "-x,z,y"},  // 8
    {"C4_s", "z,x,y", "-z,x,-y", " z,-x+y,-x-y", "-x,z,y"},  // 9
    {"C1_2h", "z,x,y", "-z,x,-y", "-x,z,y", " z,x,y"},  // 10
    {"C2_2h", "z,x,y", "-z,x,-y+1/4", "-x,z,y+1/4", " z,x,y"},  // 11
    {"C3_2h", "z,x,y", "-z,x,-y", " z,-x+y,-x-y", "-x,z,y"},  // 12
    {"C4_2h", "z,x,y", "-z+1/4,x,-y", " z-1/4,-x,-y", "-x,z,y"},  // 13
    {"C5_2h", "z,x,y", "-z+1/4,x,-y+1/4", " z-1/4,-x,-y+1/4", "-x,z,y"},  // 14
    {"C6_2h", "z,x,y", "-z+1/4,x,-y", " z-1/4,-x+y,-x-y", "-x,z,y"},  // 15
    {"D1_2", "x,y,z", " x,y,z", "-y,x,z", " x,y,z"},  // 16
    {"D2_2", "x,y,z", " x,y,z", "-y,x,z+1/4", " x,y,z"},  // 17
    {"D3_2", "x,y,z", " x,y,z", "-y,x,z", " x,y,z"},  // 18
    {"D4_2", "x,y,z", " x,y,z", "-x,-y,z", " x,y,z"},  // 19
    {"D5_2", "x,y,z", " x,y,z+1/4", " x-y,x+y,z", " x,y,z"},  // 20
    {"D6_2", "x,y,z", " x,y,z", " x-y,x+y,z", " x,y,z"},  // 21
    {"D7_2", "x,y,z", " x,y,z", " x+y+z,-x-y+z,x-y-z", " x,y,z"},  // 22
    {"D8_2", "x,y,z", " x,y,z", " x+z,-y+z,x-y", " x,y,z"},  // 23
    {"D9_2", "x,y,z", " x,y,z", "-y+z,-x+z,-x-y", " x,y,z"},  // 24
    {"C1_2v", "x,y,z", " x,y,z", "-y,x,z", " x,y,z"},  // 25
    {"C2_2v", "x,y,z", " y,x,z", "-y,x,z", " x,y,z"},  // 26
    {"C3_2v", "x,y,z", " x,y,z", "-y,x,z", " x,y,z"},  // 27
    {"C4_2v", "x,y,z", " x+1/4,y,z", "-x-1/4,-y,z", " x,y,z"},  // 28
    {"C5_2v", "x,y,z", " x+1/4,y,z", "-x-1/4,-y,z", " x,y,z"},  // 29
    {"C6_2v", "x,y,z", " y+1/4,x,z", "-y-1/4,x,z", " x,y,z"},  // 30
    {"C7_2v", "x,y,z", " x,y,z", "-x,-y,z", " x,y,z"},  // 31
    {"C8_2v", "x,y,z", " x+1/4,y+1/4,z", "-y-1/4,x+1/4,z", " x,y,z"},  // 32
    {"C9_2v", "x,y,z", " x+1/4,y+1/4,z", "-x-1/4,-y+1/4,z", " x,y,z"},  // 33
    {"C10_2v", "x,y,z", " x+1/4,y+1/4,z", "-y-1/4,x+1/4,z", " x,y,z"},  // 34
    {"C11_2v", "x,y,z", " x,y,z", " x-y,x+y,z", " x,y,z"},  // 35
    {"C12_2v", "x,y,z", " x,y,z", "-x-y,x-y,z", " x,y,z"},  // 36
    {"C13_2v", "x,y,z", " x,y,z", " x-y,x+y,z", " x,y,z"},  // 37
    {"C14_2v", "-z,y,x", "-z,y,x", "-y+z,-y-z,x", "-y,-z,x"},  // 38
    {"C15_2v", "-z,y,x", "-z,y,x", "-y+z,-y-z,x", "-y,-z,x"},  // 39
    {"C16_2v", "-z,y,x", "-z,y,x", "-y+z,-y-z,x", "-y,-z,x"},  // 40
    {"C17_2v", "-z,y,x", "-z,y,x", "-y+z,-y-z,x", "-y,-z,x"},  // 41
    {"C18_2v", "x,y,z", " x,y,z", " x+y+z,-x-y+z,x-y-z", " x,y,z"},  // 42
    {"C19_2v", "x,y,z", " x-1/8,y-1/8,z", " x+y+z+1/2,-x-y+z-1/2,x-y-z-1/4", " x,y,z"},  // 43
    {"C20_2v", "x,y,z", " x,y,z", " x+z,-y+z,x-y", " x,y,z"},  // 44
    {"C21_2v", "x,y,z", " x,y,z", " x+z,-y+z,x-y", " x,y,z"},  // 45
    {"C22_2v", "x,y,z", " x,y,z", "-y+z,-x+z,-x-y", " x,y,z"},  // 46
    {"D1_2h", "x,y,z", " x,y,z", "-y,x,z", " x,y,z"},  // 47
    {"D2_2h", "x-1/4,y-1/4,z-1/4", " x-1/4,y-1/4,z-1/4", "-y+1/4,x-1/4,z-1/4", " x-1/4,y-1/4,z-1/4"},  // 48
    {"D3_2h", "x,y,z", " x,y,z+1/4", "-y,x,z+1/4", " x,y,z"},  // 49
    {"D4_2h", "x-1/4,y-1/4,z", " x-1/4,y-1/4,z", "-y+1/4,x-1/4,z", " x-1/4,y-1/4,z"},  // 50
    {"D5_2h", "x,y,z", " y,z,x", "-y,z,-x", " x,y,z"},  // 51
    {"D6_2h", "x,y,z", " z+1/4,x+1/4,y", " z-1/4,x+1/4,y", " x,y,z"},  // 52
    {"D7_2h", "x,y,z", " x-1/4,y,z", "-x-1/4,-y,z", " x,y,z"},  // 53
    {"D8_2h", "x,y,z", " y,z+1/4,x", "-y,z+1/4,-x", " x,y,z"},  // 54
    {"D9_2h", "x,y,z", " x,y,z", "-y,x,z", " x,y,z"},  // 55
    {"D10_2h", "x,y,z", " x+1/4,y+1/4,z+1/4", "-y-1/4,x+1/4,z+1/4", " x,y,z"},  // 56
    {"D11_2h", "x,y,z", "-z,-y-1/4,-x", "-z,y+1/4,x", " x,y,z"},  // 57
    {"D12_2h", "x,y,z", " x,y,z-1/4", "-y,x,z+1/4", " x,y,z"},  // 58
    {"D13_2h", "x-1/4,y-1/4,z", " x-1/4,y-1/4,z", "-y+1/4,x-1/4,z", " x-1/4,y-1/4,z+1/4"},  // 59
    {"D14_2h", "x,y,z", " z+1/4,x,y+1/4", " z-1/4,x,y+1/4", " x,y,z"},  // 60
    {"D15_2h", "x,y,z", " x,y,z", "-x,-y,z", " x,y,z"},  // 61
    {"D16_2h", "x,y,z", " y+1/4,x+1/4,z", "-y-1/4,x+1/4,z", " x,y,z"},  // 62
    {"D17_2h", "x,y,z", " y,x,z", " x-y,x+y,z", " x,y,z"},  // 63
    {"D18_2h", "x,y,z", " y,x+1/4,z", " x-y+1/4,x+y+1/4,z", " x,y,z"},  // 64
    {"D19_2h", "x,y,z", " x,y,z", " x-y,x+y,z", " x,y,z"},  // 65
    {"D20_2h", "x,y,z", " x,y,z+1/4", " x-y,x+y,z+1/4", " x,y,z"},  // 66
    {"D21_2h", "x,y,z", " x+1/4,y,z", " x-y+1/4,x+y+1/4,z", " x,y,z"},  // 67
    {"D22_2h", "x,y-1/4,z-1/4", " x,y-1/4,z-1/4", " x-y+1/4,x+y-1/4,z-1/4", " x,y-1/4,z-1/4"},  // 68
    {"D23_2h", "x,y,z", " x,y,z", " x+y+z,-x-y+z,x-y-z", " x,y,z"},  // 69
    {"D24_2h", "x-7/8,y-7/8,z-7/8", " x-7/8,y-7/8,z-7/8", " x+y+z-15/8,-x-y+z+5/8,x-y-z+5/8", " x-7/8,y-7/8,z-7/8"},  // 70
    {"D25_2h", "x,y,z", " x,y,z", " x+z,-y+z,x-y", " x,y,z"},  // 71
    {"D26_2h", "x,y,z", " x,y,z-1/4", " x+z+1/4,-y+z+1/4,x-y", " x,y,z"},  // 72
    {"D27_2h", "x,y,z", " x,y,z", " x+z+1/2,-y+z,x-y", " x,y,z"},  // 73
    {"D28_2h", "x,y,z", " x,y,z+1/4", " x+z+1/4,-y+z-1/4,x-y", " x,y,z"},  // 74
    {"C1_4", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 75
    {"C2_4", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 76
    {"C3_4", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 77
    {"C4_4", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 78
    {"C5_4", "x,y,z", " x,y,z", " y+z,x+z,x+y", " x,y,z"},  // 79
    {"C6_4", "x,y,z", " x,y,z", " y+z,x+z,x+y", " x,y,z"},  // 80
    {"S1_4", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 81
    {"S2_4", "x,y,z", " x,y,z", " y+z,x+z,x+y", " x,y,z"},  // 82
    {"C1_4h", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 83
    {"C2_4h", "x,y,z", " x,y,z+1/4", " x,y,z+1/4", " x,y,z"},  // 84
    {"C3_4h", "x-3/4,y-1/4,z", " x-3/4,y-1/4,z", " x-3/4,y-1/4,z", " x-3/4,y-1/4,z"},  // 85
    {"C4_4h", "x-3/4,y-3/4,z-3/4", " x-3/4,y-3/4,z-3/4", " x-3/4,y-3/4,z-3/4", " x-3/4,y-3/4,z-3/4"},  // 86
    {"C5_4h", "x,y,z", " x,y,z", " y+z,x+z,x+y", " x,y,z"},  // 87
    {"C6_4h", "x,y-3/4,z-7/8", " x,y-3/4,z-7/8", " y+z-13/8,x+z-7/8,x+y-3/4", " x,y-3/4,z-7/8"},  // 88
    {"D1_4", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 89
    {"D2_4", "x,y,z", " x,y-1/2,z", " x+1/2,y,z", " x,y,z"},  // 90
    {"D3_4", "x,y,z", " x,y,z+1/4", " x,y,z+1/4", " x,y,z"},  // 91
    {"D4_4", "x,y,z", " x,y-1/2,z+1/8", " x+1/2,y,z+1/8", " x,y,z"},  // 92
    {"D5_4", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 93
    {"D6_4", "x,y,z", " x,y+1/2,z+1/4", " x+1/2,y,z+1/4", " x,y,z"},  // 94
    {"D7_4", "x,y,z", " x,y,z+1/4", " x,y,z+1/4", " x,y,z"},  // 95
    {"D8_4", "x,y,z", " x,y-1/2,z-1/8", " x+1/2,y,z+3/8", " x,y,z"},  // 96
    {"D9_4", "x,y,z", " x,y,z", " y+z,x+z,x+y", " x,y,z"},  // 97
    {"D10_4", "x,y,z", " x,y,z", " y+z+1/8,x+z+1/8,x+y", " x,y,z"},  // 98
    {"C1_4v", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 99
    {"C2_4v", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 100
    {"C3_4v", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 101
    {"C4_4v", "x,y,z", " x,y-1/2,z", " x+1/2,y,z", " x,y,z"},  // 102
    {"C5_4v", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 103
    {"C6_4v", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 104
    {"C7_4v", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 105
    {"C8_4v", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 106
    {"C9_4v", "x,y,z", " x,y,z", " y+z,x+z,x+y", " x,y,z"},  // 107
    {"C10_4v", "x,y,z", " x,y,z", " y+z,x+z,x+y", " x,y,z"},  // 108
    {"C11_4v", "x,y,z", " x,y,z", " y+z,x+z,x+y", " x,y,z"},  // 109
    {"C12_4v", "x,y,z", " x,y,z", " y+z,x+z,x+y", " x,y,z"},  // 110
    {"D1_2d", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 111
    {"D2_2d", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 112
    {"D3_2d", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 113
    {"D4_2d", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 114
    {"D5_2d", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 115
    {"D6_2d", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 116
    {"D7_2d", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 117
    {"D8_2d", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 118
    {"D9_2d", "x,y,z", " x,y,z", " y+z,x+z,x+y", " x,y,z"},  // 119
    {"D10_2d", "x,y,z", " x,y,z", " y+z,x+z,x+y", " x,y,z"},  // 120
    {"D11_2d", "x,y,z", " x,y,z", " y+z,x+z,x+y", " x,y,z"},  // 121
    {"D12_2d", "x,y,z", " x+1/2,y,z+1/4", " x+z,-y+z,x-y", " x,y,z"},  // 122
    {"D1_4h", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 123
    {"D2_4h", "x,y,z", " x,y,z-1/4", " x,y,z+1/4", " x,y,z"},  // 124
    {"D3_4h", "x-3/4,y-3/4,z", " x-3/4,y-3/4,z", " x-1/4,y-3/4,z", " x-3/4,y-3/4,z"},  // 125
    {"D4_4h", "x-3/4,y-3/4,z-3/4", " x-3/4,y-3/4,z-3/4", " x-1/4,y-3/4,z-3/4", " x-3/4,y-3/4,z-3/4"},  // 126
    {"D5_4h", "x,y,z", " x,y,z", " x+1/2,y,z", " x,y,z"},  // 127
    {"D6_4h", "x,y,z", " x,y,z+1/4", " x+1/2,y,z+1/4", " x,y,z"},  // 128
    {"D7_4h", "x-3/4,y-1/4,z", " x-3/4,y+1/4,z", " x-1/4,y-1/4,z", " x-3/4,y-1/4,z"},  // 129
    {"D8_4h", "x-3/4,y-1/4,z", " x-3/4,y+1/4,z+1/4", " x-1/4,y-1/4,z+1/4", " x,y,z"},  // 130
    {"D9_4h", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 131
    {"D10_4h", "x,y,z", " x,y,z-1/4", " x,y,z+1/4", " x,y,z"},  // 132
    {"D11_4h", "x-3/4,y-1/4,z-3/4", " x-3/4,y+1/4,z-1/2", " x-3/4,y-1/4,z-1/2", " x,y,z"},  // 133
    {"D12_4h", "x-3/4,y-1/4,z-3/4", " x-3/4,y+1/4,z-3/4", " x-3/4,y-1/4,z-3/4", " x-3/4,y-1/4,z-3/4"},  // 134
    {"D13_4h", "x,y,z", " x,y,z", " x+1/2,y,z", " x,y,z"},  // 135
    {"D14_4h", "x,y,z", " x,y+1/2,z+1/4", " x,y,z+1/4", " x+1/2,y,z"},  // 136
    {"D15_4h", "x-3/4,y-1/4,z-3/4", " x-3/4,y+1/4,z-1/2", " x-1/4,y-1/4,z-1/2", " x,y,z"},  // 137
    {"D16_4h", "x-3/4,y-1/4,z-3/4", " x-3/4,y+1/4,z-3/4", " x-1/4,y-1/4,z-3/4", " x,y,z"},  // 138
    {"D17_4h", "x,y,z", " x,y,z", " y+z,x+z,x+y", " x,y,z"},  // 139
    {"D18_4h", "x,y,z", " x,y,z+1/4", " y+z+1/4,x+z+3/4,x+y+1/2", " x,y,z"},  // 140
    {"D19_4h", "x,y-1/4,z-7/8", " x,y-1/4,z-7/8", " y+z-3/4,x+z-3/4,x+y", " x,y-1/4,z-7/8"},  // 141
    {"D20_4h", "x,y-1/4,z-7/8", " x,y-1/4,z-9/8", " y+z,x+z-1/2,x+y+1/2", " x,y,z"},  // 142
    {"C1_3", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 143
    {"C2_3", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 144
    {"C3_3", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 145
    {"C4_3", "y,-x+y,z", "-2x+y,-x-y,z", " x+z,-x+y+z,-y+z", " y,-x+y,3z"},  // 146
    {"C1_3i", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 147
    {"C2_3i", "y,-x+y,z", "-2x+y,-x-y,z", " x+z,-x+y+z,-y+z", " y,-x+y,3z"},  // 148
    {"D1_3", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 149
    {"D2_3", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 150
    {"D3_3", "x,y,z-1/6", " x,y,z+1/6", " x,y,z+1/6", " x,y,z+1/6"},  // 151
    {"D4_3", "x,y,z", " x,y,z+1/3", " x,y,z", " x,y,z"},  // 152
    {"D5_3", "x,y,z-5/6", " x,y,z+1/3", " x,y,z-1/6", " x,y,z-1/6"},  // 153
    {"D6_3", "x,y,z-1/6", " x,y,z+1/6", " x,y,z+1/2", " x,y,z+1/2"},  // 154
    {"D7_3", "y,-x+y,z", "-2x+y,-x-y,z", " x+z,-x+y+z,-y+z", " y,-x+y,3z"},  // 155
    {"C1_3v", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 156
    {"C2_3v", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 157
    {"C3_3v", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 158
    {"C4_3v", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 159
    {"C5_3v", "y,-x+y,z", "-2x+y,-x-y,z", " x+z,-x+y+z,-y+z", " y,-x+y,3z"},  // 160
    {"C6_3v", "y,-x+y,z", "-2x+y,-x-y,z", " x+z,-x+y+z,-y+z", " y,-x+y,3z"},  // 161
    {"D1_3d", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 162
    {"D2_3d", "x,y,z", " x,y,z+1/4", " x,y,z", " x,y,z"},  // 163
    {"D3_3d", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 164
    {"D4_3d", "x,y,z", " x,y,z+1/4", " x,y,z", " x,y,z"},  // 165
    {"D5_3d", "y,-x+y,z", "-2x+y,-x-y,z", " x+z,-x+y+z,-y+z", " y,-x+y,3z"},  // 166
    {"D6_3d", "y,-x+y,z", "-2x+y,-x-y,z", " x+z,-x+y+z,-y+z", " y,-x+y,3z"},  // 167
    {"C1_6", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 168
    {"C2_6", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 169
    {"C3_6", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 170
    {"C4_6", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 171
    {"C5_6", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 172
    {"C6_6", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 173
    {"C1_3h", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 174
    {"C1_6h", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 175
    {"C2_6h", "x,y,z", " x,y,z", " x,y,z+1/4", " x,y,z"},  // 176
    {"D1_6", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 177
    {"D2_6", "x,y,z", " x,y,z+1/6", " x,y,z+1/4", " x,y,z"},  // 178
    {"D3_6", "x,y,z", " x,y,z+1/3", " x,y,z+1/4", " x,y,z"},  // 179
    {"D4_6", "x,y,z", " x,y,z+1/3", " x,y,z", " x,y,z"},  // 180
    {"D5_6", "x,y,z", " x,y,z-1/3", " x,y,z", " x,y,z"},  // 181
    {"D6_6", "x,y,z", " x,y,z", " x,y,z+1/4", " x,y,z"},  // 182
    {"C1_6v", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 183
    {"C2_6v", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 184
    {"C3_6v", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 185
    {"C4_6v", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 186
    {"D1_3h", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 187
    {"D2_3h", "x,y,z", " x,y,z", " x,y,z+1/4", " x,y,z"},  // 188
    {"D3_3h", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 189
    {"D4_3h", "x,y,z", " x,y,z", " x,y,z+1/4", " x,y,z"},  // 190
    {"D1_6h", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 191
    {"D2_6h", "x,y,z", " x,y,z-1/4", " x,y,z", " x,y,z"},  // 192
    {"D3_6h", "x,y,z", " x,y,z-1/4", " x,y,z", " x,y,z"},  // 193
    {"D4_6h", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 194
    {"T1", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 195
    {"T2", "x,y,z", " x,y,z", "-x+y+z,x-y+z,x+y-z", " x,y,z"},  // 196
    {"T3", "x,y,z", " x,y,z", " y+z,x+z,x+y", " x,y,z"},  // 197
    {"T4", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 198
    {"T5", "x,y,z", " x,y,z", " y+z,x+z,x+y", " x,y,z"},  // 199
    {"T1_h", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 200
    {"T2_h", "x-3/4,y-3/4,z-3/4", " x-3/4,y-3/4,z-3/4", " x-3/4,y-3/4,z-3/4", " x-3/4,y-3/4,z-3/4"},  // 201
    {"T3_h", "x,y,z", " x,y,z", "-x+y+z,x-y+z,x+y-z", " x,y,z"},  // 202
    {"T4_h", "x-7/8,y-7/8,z-7/8", " x-7/8,y-7/8,z-7/8", "-x+y+z-7/8,x-y+z-7/8,x+y-z-7/8", " x-7/8,y-7/8,z-7/8"},  // 203
    {"T5_h", "x,y,z", " x,y,z", " y+z,x+z,x+y", " x,y,z"},  // 204
    {"T6_h", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 205
    {"T7_h", "x,y,z", " x,y,z", " y+z,x+z,x+y", " x,y,z"},  // 206
    {"O1", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 207
    {"O2", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 208
    {"O3", "x,y,z", " x,y,z", "-x+y+z,x-y+z,x+y-z", " x,y,z"},  // 209
    {"O4", "x,y,z", " x,y,z", "-x+y+z,x-y+z,x+y-z", " x,y,z"},  // 210
    {"O5", "x,y,z", " x,y,z", " y+z,x+z,x+y", " x,y,z"},  // 211
    {"O6", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 212
    {"O7", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 213
    {"O8", "x,y,z", " x,y,z", " y+z,x+z,x+y", " x,y,z"},  // 214
    {"T1_d", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 215
    {"T2_d", "x,y,z", " x,y,z", "-x+y+z,x-y+z,x+y-z", " x,y,z"},  // 216
    {"T3_d", "x,y,z", " x,y,z", " y+z,x+z,x+y", " x,y,z"},  // 217
    {"T4_d", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 218
    {"T5_d", "x,y,z", " x,y,z", "-x+y+z,x-y+z,x+y-z", " x,y,z"},  // 219
    {"T6_d", "x,y,z", " x,y,z", " y+z,x+z,x+y", " x,y,z"},  // 220
    {"O1_h", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 221
    {"O2_h", "x-3/4,y-3/4,z-3/4", " x-3/4,y-3/4,z-3/4", " x-3/4,y-3/4,z-3/4", " x-3/4,y-3/4,z-3/4"},  // 222
    {"O3_h", "x,y,z", " x,y,z", " x,y,z", " x,y,z"},  // 223
    {"O4_h", "x-3/4,y-3/4,z-3/4", " x-3/4,y-3/4,z-3/4", " x-3/4,y-3/4,z-3/4", " x-3/4,y-3/4,z-3/4"},  // 224
    {"O5_h", "x,y,z", " x,y,z", "-x+y+z,x-y+z,x+y-z", " x,y,z"},  // 225
    {"O6_h", "x,y,z", " x-1/4,y-1/4,z-1/4", "-x+y+z+1/4,x-y+z+1/4,x+y-z+1/4", " x,y,z"},  // 226
    {"O7_h", "x,y,z", " x+1/8,y+1/8,z+1/8", "-x+y+z+1/8,x-y+z+1/8,x+y-z+1/8", " x+1/8,y+1/8,z+1/8"},  // 227
    {"O8_h", "x,y,z", " x+3/8,y+3/8,z+3/8", "-x+y+z+3/8,x-y+z+3/8,x+y-z+3/8", " x+3/8,y+3/8,z+3/8"},  // 228
    {"O9_h", "x,y,z", " x,y,z", " y+z,x+z,x+y", " x,y,z"},  // 229
    {"O10_h", "x,y,z", " x,y,z", " y+z,x+z,x+y", " x,y,z"},  // 230
};

}  // namespace

// Hands out the constant rows converted to the public record type, with group number n at index
// n-1. The result is a reference to one shared table that lives until the program ends, so a
// caller may keep the reference but must copy the vector to get one it can change.
const std::vector<Setting_Equiv_Type>& system_equiv_rows() {
  // The lambda runs only on the first call, and later calls go straight to the return.
  // Initialisation of a local static is guarded by the language, so threads that arrive together
  // wait for one build instead of filling the table twice. If an allocation throws during the
  // build, the static stays uninitialised and the next call tries again. Building inside a lambda
  // lets the finished vector be const.
  static const std::vector<Setting_Equiv_Type> rows = [] {
    // Sized in full at once, so records are filled by index and the vector never reallocates while
    // rec refers into it. The 230 must agree with the length of equiv_rows and with the loop
    // bound. Too many rows in the array would not compile, but a row left out would compile: every
    // later group would move down by one and the last entry would hold null pointers.
    std::vector<Setting_Equiv_Type> table(230);
    // n is the group number itself, counted from 1, hence the n - 1 in both lookups: n = 230 reads
    // index 229, the row "O10_h".
    for (int n = 1; n <= 230; ++n) {
      const equiv_row& row = equiv_rows[n - 1];
      // Must stay a reference, since the assignments below have to reach the record in the vector
      // and not a local copy.
      Setting_Equiv_Type& rec = table[n - 1];
      // These assignments go by field name, so they don't depend on the order of members in
      // Setting_Equiv_Type. A new convention needs a line here as well as a field in equiv_row, a
      // text in each row and a branch in table_text and known_code.
      rec.sch_symbol = row.sch_symbol;
      rec.ml_text = row.ml_text;
      rec.ko_text = row.ko_text;
      rec.bc_text = row.bc_text;
      rec.za_text = row.za_text;
    }
    return table;
  }();
  return rows;
}

// Constructs System_Equiv afresh in place, replacing a table that is already there, so references
// to its old records must not be kept across a call. setting_change calls this before table_text
// dereferences System_Equiv, which makes it work even after remove_system_equiv has emptied it.
// Other code that reads the table directly needs the same order.
void set_system_equiv() { System_Equiv.emplace(); }

}  // namespace KSX_Symmetry_Tables
