// The preset choices, text lengths, label backgrounds and column ranges that the programs'
// resource files give their dialogs.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/resources.h"
#include "platform/tests/program_resources.h"

using namespace platform;

namespace {

// Finds a field by resource file, dialog number and field number, and gives null when the dialog
// is absent, so that callers can name the missing entry. The static map loads each file once and
// keeps it until the program ends. Pointers into it stay valid as further files are added, because
// std::map does not move its existing entries.
const Field* field_of(const char* file, int dialog, int field) {
  static std::map<std::string, Resource_Set> loaded;
  auto it = loaded.find(file);
  if (it == loaded.end()) {
    // emplace gives an iterator and a flag; first is the iterator to the new set, so the code
    // below works alike for a cached file and a fresh one.
    it = loaded.emplace(file, program_resources::load(file)).first;
  }
  auto d = it->second.dialogs.find(dialog);
  if (d == it->second.dialogs.end()) return nullptr;
  return d->second.field(field);
}

}  // namespace

TEST(ResourceFileLimits, TextFieldLengths) {
  // One row covers one dialog, with as many pairs of field and length as needed: the row for 3560
  // checks fields 102 and 104, both at 16.
  const struct {
    const char* file;
    int dialog;
    std::vector<std::pair<int, int>> lengths;  // field, maximum length
  } cases[] = {
      {"gmodalix.res", 101, {{1012, 2}}},
      {"graviel-2006.res", 151, {{1326, 200}, {1407, 200}}},
      {"graviel-2006.res", 111, {{1301, 50}, {1283, 50}}},
      {"graviel-2006.res", 112, {{1284, 50}}},
      {"graviel-2006.res", 114, {{1287, 50}}},
      {"graviel-2006.res", 125, {{1286, 120}}},
      {"graviel-2006.res", 128, {{1264, 10000}}},
      {"graviel-2006.res", 181, {{1655, 256}}},
      {"graviel-2006.res", 167, {{1594, 30}}},
      {"graviel.res", 3551, {{102, 16}}},
      {"graviel.res", 3560, {{102, 16}, {104, 16}}},
      {"graviel.res", 3575, {{102, 16}, {104, 16}, {106, 16}}},
      {"graviel.res", 3580, {{102, 256}, {104, 256}, {106, 256}}},
      {"graviel.res", 3410, {{102, 64}}},
      {"graviel.res", 3411, {{102, 64}}},
      {"graviel.res", 3412, {{102, 64}}},
      {"graviel.res", 3413, {{102, 64}}},
      {"graviel.res", 3101, {{102, 256}, {104, 256}}},
      {"graviel.res", 3102, {{102, 256}}},
      {"gsorvik.res", 102, {{1004, 40}, {1002, 80}, {1008, 60}, {1011, 256}, {1027, 80}, {1034, 20}, {1032, 40}}},
      {"gvalsum.res", 101, {{1004, 80}, {1006, 80}, {1012, 130}, {1029, 130}}},
      {"ombrel.res", 116, {{1147, 80}}},
      {"ombrel.res", 102, {{1028, 150}, {1078, 150}, {1049, 150}}},
      {"ombrel.res", 118, {{1006, 150}}},
      {"ombrel.res", 115, {{1050, 150}}},
      {"ombrel.res", 101, {{1095, 80}, {1096, 80}, {1097, 80}}},
      {"quorbar.res", 108, {{1005, 80}, {1019, 20}, {1020, 80}, {1023, 20}, {1024, 80}, {1027, 20}, {1028, 80}, {1031, 20}}},
      {"scribon.res", 213, {{1370, 150}}},
      {"scribon.res", 252, {{1373, 20}}},
      {"scribon.res", 305, {{1460, 255}, {1463, 150}}},
      {"scribon.res", 103, {{1023, 80}}},
      {"scribon.res", 304, {{1099, 255}}},
      {"scribon.res", 101, {{1239, 164}}},
      {"selvane.res", 102, {{1008, 40}, {1018, 80}, {1020, 80}, {1002, 256}}},
      {"symcalc.res", 102, {{1008, 60}, {1036, 65535}}},
      {"varnel.res", 102, {{1002, 140}, {1013, 40}, {1042, 255}, {1045, 80}}},
      {"vistrel.res", 102, {{1008, 80}}},
      {"vistrel.res", 109, {{1080, 10}, {1081, 2}}},
      {"vistrel.res", 115, {{1168, 10}, {1169, 10}}},
      {"zendrel.res", 105, {{1034, 40}}},
      {"zendrel.res", 109, {{1039, 30}}},
      {"zendrel.res", 111, {{1042, 80}, {1043, 80}, {1045, 80}}},
      {"zendrel.res", 115, {{1050, 80}}},
  };
  for (const auto& c : cases) {
    for (const auto& [id, length] : c.lengths) {
      const Field* f = field_of(c.file, c.dialog, id);
      // Ends the test at the first missing field, since the next lines dereference f; later rows
      // are then not examined.
      ASSERT_NE(f, nullptr) << c.file << " " << c.dialog << "/" << id;
      EXPECT_EQ(f->kind, Field_Kind::Text) << c.file << " " << c.dialog << "/" << id;
      // The length must match exactly. Expected values run from 2 to 65535, so max_length needs a
      // type wider than a signed 16-bit integer.
      EXPECT_EQ(f->max_length, length) << c.file << " " << c.dialog << "/" << id;
    }
  }
}

TEST(ResourceFileLimits, PresetChoicesAndLabelBackground) {
  const struct {
    const char* file;
    int dialog, field, choice;
    const char* item;
  } choices[] = {
      {"graviel-2006.res", 165, 1577, 1, "*** Select Instrument ***"},
      {"graviel-2006.res", 165, 1627, 8, "---"},
      {"graviel-2006.res", 165, 1648, 1, "Detector Space"},
      {"gsorvik.res", 102, 1014, 1, "h, k, l, F^2, sigma(F^2) (Shelx Format)"},
      {"gsorvik.res", 102, 1030, 1, "Type 1"},
      {"selvane.res", 102, 1005, 1, "Monoclinic"},
      {"selvane.res", 102, 1024, 1, "Single Crystal (Shelx Format)"},
  };
  for (const auto& c : choices) {
    const Field* f = field_of(c.file, c.dialog, c.field);
    ASSERT_NE(f, nullptr) << c.file << " " << c.dialog << "/" << c.field;
    EXPECT_EQ(f->int_value, c.choice) << c.file << " " << c.dialog << "/" << c.field;
    // int_value counts the items from 1. A value below 1 has to stop the test, because subtracting
    // 1 from 0 would index items outside its bounds.
    ASSERT_GE(f->int_value, 1);
    // Choice 8 of field 1627 reads items[7], which must be "---".
    EXPECT_EQ(f->items[f->int_value - 1], c.item) << c.file << " " << c.dialog << "/" << c.field;
  }
  const Field* led = field_of("graviel-2006.res", 165, 1592);
  ASSERT_NE(led, nullptr);
  EXPECT_EQ(led->kind, Field_Kind::Label);
  // 255 is 0x0000FF, so red sits in the lowest byte of the colour, as in a Windows COLORREF.
  EXPECT_EQ(led->parts.back, 255);  // red
}

TEST(ResourceFileLimits, GridColumnRanges) {
  const struct {
    const char* file;
    int dialog, grid, column;
    // nullopt stands for a side without a limit, which is not the same as 0: the first row expects
    // a low limit of 0 and no high limit.
    std::optional<double> low, high;
    bool spin;
  } cases[] = {
      {"varnel.res", 102, 1004, 1, 0, std::nullopt, false},
      {"varnel.res", 102, 1004, 2, 0, std::nullopt, false},
      {"varnel.res", 102, 1004, 3, 0, std::nullopt, false},
      {"varnel.res", 102, 1004, 4, 0, 180, false},
      {"varnel.res", 102, 1004, 5, 0, 180, false},
      {"varnel.res", 102, 1004, 6, 0, 180, false},
      {"varnel.res", 102, 1019, 1, 0, std::nullopt, false},
      {"varnel.res", 102, 1019, 2, 0, std::nullopt, false},
      {"varnel.res", 102, 1019, 3, 0, std::nullopt, false},
      {"varnel.res", 102, 1028, 1, 1, 200, true},
      {"varnel.res", 102, 1028, 2, 1, 200, true},
      {"varnel.res", 102, 1028, 3, 1, 200, true},
      {"zendrel.res", 103, 1009, 3, 0, std::nullopt, true},
      {"zendrel.res", 103, 1009, 8, 0, std::nullopt, true},
      {"zendrel.res", 106, 1046, 1, -25, 25, true},
      {"zendrel.res", 106, 1046, 2, std::nullopt, std::nullopt, true},
      {"zendrel.res", 106, 1046, 3, std::nullopt, std::nullopt, true},
  };
  for (const auto& c : cases) {
    const Field* f = field_of(c.file, c.dialog, c.grid);
    ASSERT_NE(f, nullptr) << c.file << " " << c.dialog << "/" << c.grid;
    // Columns count from 1, so the last one equals the size and the check allows it; column 3 then
    // reads columns[2].
    ASSERT_LE(c.column, int(f->grid.columns.size()));
    const Grid_Column& col = f->grid.columns[c.column - 1];
    // Two optionals are equal when both are empty or both hold the same number, so a limit found
    // where none is expected also fails.
    EXPECT_EQ(col.low, c.low) << c.file << " " << c.dialog << "/" << c.grid << " column " << c.column;
    EXPECT_EQ(col.high, c.high) << c.file << " " << c.dialog << "/" << c.grid << " column " << c.column;
    // Spin is tested apart from the limits: columns 2 and 3 of grid 1046 have spin but no limits,
    // while the columns of grid 1004 in varnel.res have limits but no spin.
    EXPECT_EQ(col.spin, c.spin) << c.file << " " << c.dialog << "/" << c.grid << " column " << c.column;
  }
}
