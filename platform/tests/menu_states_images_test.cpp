#include <gtest/gtest.h>

#include "platform/core/bitmaps.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/push_kit/push_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "platform/tests/dialog_fixture.h"

using namespace platform;

namespace {

const char* Menus = R"(
menu 30001
  popup "&Editor" id 40002 status "Edit or View Files"
    item 40023 "PCR File"
    item 40025 "OUT File" greyed
  end
  popup "T&ools" id 40003
    popup "User Defined" id 40042
      item 40043 "Empty"
    end
  end
end
toolbar 30102
  button 40023 "PCR"
end
)";

void start() {
  start_with_resources(Script{}, Menus, "menus.res");
  ASSERT_TRUE(parse_resources(Dialog_Fixture, "fixture.res", Resources)) << Resource_Error_Text;
}

const Menu_Item& popup(std::vector<Menu_Item>& items, int id) {
  for (Menu_Item& m : items) {
    if (m.popup && m.id == id) return m;
    if (m.popup)
      if (const Menu_Item& p = popup(m.items, id); p.id == id) return p;
  }
  static const Menu_Item none;
  return none;
}

const Menu_Item& popup(int id) { return popup(Resources.menus.at(30001).items, id); }

}  // namespace

// A popup's own number greys or enables it as a whole (its items keep their own states), in
// both kits; a nested popup is found too, and a check mark does not reach a popup.
TEST(MenuStates, WholePopupsGreyedAndEnabledByTheirNumber) {
  start();
  pull_kit::WindowOpen("Editor of PCR Files", 600, 400, 30001);
  const std::size_t shown = details("menu").size();
  pull_kit::WMenuSetState(40002, 1, 0);
  EXPECT_TRUE(popup(40002).greyed);
  EXPECT_FALSE(Resources.menus.at(30001).item(40023)->greyed);
  EXPECT_TRUE(Resources.menus.at(30001).item(40025)->greyed);
  pull_kit::WMenuSetState(40042, 1, 0);
  EXPECT_TRUE(popup(40042).greyed);
  EXPECT_FALSE(popup(40003).greyed);
  pull_kit::WMenuSetState(40002, 1, 1);
  EXPECT_FALSE(popup(40002).greyed);
  pull_kit::WMenuSetState(40042, 2, 1);  // a check mark: popups have none
  EXPECT_FALSE(popup(40042).checked);
  pull_kit::WMenuSetState(40023, 1, 0);  // an item: no popup record
  push_kit::Grey_Menu_Item(40003, true);
  push_kit::Grey_Menu_Item(40003, false);
  EXPECT_EQ(details("popup"), (std::vector<std::string>{"40002 &Editor greyed", "40042 User Defined greyed",
                                                        "40002 &Editor enabled", "40003 T&ools greyed",
                                                        "40003 T&ools enabled"}));
  // Every change shows the menu anew.
  EXPECT_EQ(details("menu").size(), shown + 7);
  EXPECT_TRUE(Resources.menus.at(30001).item(40023)->greyed);
  EXPECT_TRUE(Resources.toolbars.at(30102).button(40023)->greyed);
}

// Steps of integer spinners and track bars from the resource and from the program; the bitmap of
// a picture field takes the place of what was drawn into it.
TEST(DialogSteps, StepsAndPicturesOfFields) {
  start();
  ASSERT_TRUE(parse_resources("dialog 3506 \"For all curves:\"\n"
                              "  integer 102 \"1\" range 1 5 spin step 1\n"
                              "  trackbar 103 range 2 40 step 2\n"
                              "end\n",
                              "steps.res", Resources))
      << Resource_Error_Text;
  ASSERT_TRUE(pull_kit::WDialogLoad(3506));
  EXPECT_EQ(pull_kit::Current_Dialog()->field(103)->parts.small_step, 2);
  pull_kit::WDialogPutTrackBar(103, 10);
  pull_kit::WDialogSpinnerStep(102, 1, 2);
  ASSERT_TRUE(pull_kit::WDialogLoad(101));
  pull_kit::WDialogSpinnerStep(1006, 5, 20);
  pull_kit::WDialogPutInteger(1007, 7);  // the kit's steps: the value alone
  EXPECT_EQ(details("field"), (std::vector<std::string>{"3506/103=10 step 2/10", "3506/102=1 step 1/2",
                                                        "101/1006=0 step 5/20", "101/1007=7"}));

  pull_kit::IGrSelect(pull_kit::Target_Dialog_Field, 1008);
  pull_kit::IGrRectangle(0, 0, 1, 1);
  pull_kit::IGrSelect(pull_kit::Target_Window, 0);
  ASSERT_FALSE((Field_Drawings[{101, 1008}].primitives.empty()));
  pull_kit::WDialogPutImage(1008, 1287);
  EXPECT_TRUE((Field_Drawings[{101, 1008}].primitives.empty()));
  EXPECT_EQ(pull_kit::Current_Dialog()->field(1008)->parts.image, 1287);
  EXPECT_EQ(details("field").back(), "101/1008=0 bitmap 1287");
}

TEST(DialogSteps, PictureRadioButtonsAndTimedWaits) {
  start();
  ASSERT_TRUE(parse_resources("dialog 3507 \"Mode\"\n"
                              "  radio 11 \"Rotate\" group 1 bitmap 7 checked\n"
                              "  radio 12 \"Zoom\" group 1 bitmap 8\n"
                              "end\n",
                              "radios.res", Resources))
      << Resource_Error_Text;
  ASSERT_TRUE(pull_kit::WDialogLoad(3507));
  EXPECT_EQ(pull_kit::Current_Dialog()->field(11)->parts.image, 7);
  EXPECT_EQ(pull_kit::Current_Dialog()->field(12)->parts.image, 8);
  pull_kit::WDialogPutRadioButton(12);
  EXPECT_EQ(details("field").back(), "3507/12=1 bitmap 8");
  // A check box may carry a bitmap too, and its steps record it.
  ASSERT_TRUE(parse_resources("dialog 3509 \"Bar\"\n  check 13 bitmap 9\nend\n", "check.res", Resources))
      << Resource_Error_Text;
  ASSERT_TRUE(pull_kit::WDialogLoad(3509));
  EXPECT_EQ(pull_kit::Current_Dialog()->field(13)->parts.image, 9);
  pull_kit::WDialogPutCheckBox(13, 1);
  EXPECT_EQ(details("field").back(), "3509/13=1 bitmap 9");
  // A label takes no bitmap.
  EXPECT_FALSE(parse_resources("dialog 3508 \"x\"\n  label 1 \"a\" bitmap 7\nend\n", "label.res", Resources));
  pull_kit::IOsWait(200);
  pull_kit::IOsWait(0);
  pull_kit::IOsWait(-5);
  EXPECT_EQ(details("wait"), std::vector<std::string>{"200"});
}
