#include <gtest/gtest.h>

#include "platform/core/environment.h"
#include "platform/core/resources.h"

using namespace platform;

TEST(Resources, TavrelwMenuAndSequentialDialog) {
  Resource_Set set;
  ASSERT_TRUE(load_resources(std::string(KSX_RESOURCES_DIR) + "/tavrelw.res", set)) << Resource_Error_Text;
  Menu& m = set.menus.at(30001);
  ASSERT_EQ(m.items.size(), 5u);
  EXPECT_EQ(m.items[0].text, "Load");
  EXPECT_EQ(m.items[0].status, "Load PCR File");
  ASSERT_TRUE(m.items[2].popup);
  EXPECT_EQ(m.items[2].text, "Mode");
  ASSERT_NE(m.item(40006), nullptr);
  EXPECT_TRUE(m.item(40006)->checked);
  EXPECT_FALSE(m.item(40005)->checked);
  EXPECT_EQ(m.item(40004)->status, "Quit of the Program");
  EXPECT_EQ(m.item(40002), nullptr);

  const Dialog_Store& d = set.dialogs.at(101);
  EXPECT_EQ(d.caption, "Tavrel Sequential Options");
  EXPECT_EQ(d.width, 452);
  EXPECT_EQ(d.height, 151);
  EXPECT_EQ(d.font, "MS Sans Serif");
  const Field* spin = d.field(1015);
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->kind, Field_Kind::Integer);
  EXPECT_TRUE(spin->spin);
  EXPECT_EQ(spin->low, 0);
  EXPECT_EQ(spin->high, 2147483647);
  EXPECT_EQ(d.field(1019)->text, "Do you want to save MIC/STR/SIZ files of each phase?");
  EXPECT_EQ(d.field(1019)->int_value, 0);
  EXPECT_TRUE(d.field(1)->default_button);
  EXPECT_EQ(d.field(1011)->x, 54);
  EXPECT_EQ(d.field(1011)->width, 40);
}

TEST(Resources, FieldKindsAndAttributes) {
  Resource_Set set;
  const char* text =
      "# comment\n"
      "  # a comment with an \"unclosed quote\n"
      "strings\n  7 \"He said \"\"go\"\"\"\nend\n"
      "dialog 5 \"All\"\n"
      "  real 1 \"0.25\" range -1 1 format F8.3\n"
      "  radio 2 \"A\" group 1 checked\n"
      "  option 3 items \"x\" \"y\" \"z\" disabled\n"
      "  tab 4 page 6 hidden\n"
      "  grid 8 columns 3 readonly\n"
      "end\n";
  ASSERT_TRUE(parse_resources(text, "t.res", set)) << Resource_Error_Text;
  EXPECT_EQ(set.strings.at(7), "He said \"go\"");
  const Dialog_Store& d = set.dialogs.at(5);
  EXPECT_DOUBLE_EQ(d.field(1)->real_value, 0.25);
  EXPECT_EQ(d.field(1)->format, "F8.3");
  EXPECT_EQ(d.field(2)->group, 1);
  EXPECT_EQ(d.field(2)->int_value, 1);
  EXPECT_EQ(d.field(3)->items, (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_EQ(d.field(3)->state, Field_Disabled);
  EXPECT_EQ(d.field(4)->page, 6);
  EXPECT_EQ(d.field(4)->state, Field_Hidden);
  EXPECT_EQ(d.field(8)->columns, 3);
  EXPECT_EQ(d.field(8)->state, Field_Read_Only);
}

TEST(Resources, ErrorsNameFileAndLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"menu 1\n  item 2 \"A\"\n", "bad.res:1: block not closed by \"end\""},
      {"dialog 1 \"D\"\n  knob 3\nend\n", "bad.res:2: unknown field kind \"knob\""},
      {"dialog 1 \"D\"\n  text 3\n  check 3 \"x\"\nend\n", "bad.res:3: field 3 defined twice in dialog 1"},
      {"dialog 1 \"D\"\n  integer x1\nend\n", "bad.res:2: \"x1\" is not an integer"},
      {"dialog 1 \"D\n", "bad.res:1: unclosed quote"},
      {"dialog 1 \"D\"\n  real 2 range 3 1\nend\n", "bad.res:2: range 3 1 is empty"},
      {"dialog 1 \"D\"\n  integer 2 \"abc\"\nend\n", "bad.res:2: \"abc\" is not an integer"},
      {"end\n", "bad.res:1: \"end\" without a block"},
      {"menu 1\nend\nmenu 1\nend\n", "bad.res:3: menu 1 defined twice"},
      {"menu 1\n  item 2 \"A\" bold\nend\n", "bad.res:2: unexpected \"bold\" in a menu item"},
  };
  for (const auto& c : cases) {
    Resource_Set set;
    EXPECT_FALSE(parse_resources(c.text, "bad.res", set)) << c.text;
    EXPECT_TRUE(Resource_Error);
    EXPECT_EQ(Resource_Error_Text, c.message) << c.text;
  }
}

TEST(Resources, MissingFileIsNamed) {
  Resource_Set set;
  EXPECT_FALSE(load_resources("/nonexistent/x.res", set));
  EXPECT_EQ(Resource_Error_Text, "/nonexistent/x.res: cannot be opened");
}

TEST(Resources, ProgramResourcesFoundAtStartUp) {
  Resources = Resource_Set{};
  ASSERT_TRUE(load_program_resources("tavrelw.res")) << Resource_Error_Text;
  EXPECT_EQ(Resources.menus.count(30001), 1u);
  EXPECT_FALSE(load_program_resources("no-such.res"));
  EXPECT_EQ(Resource_Error_Text, "resource file no-such.res not found (set KSX_RESOURCES to its folder)");
}
