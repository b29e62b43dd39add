// Screenshot of the powder-pattern calculator's form on a real (virtual) display with the
// template job shown; the PNG goes into the folder given.
#include <filesystem>

#include "tools/front_end/front_end.h"
#include "tools/front_end/front_end_smoke.h"
#include "tools/varnel/varnel_window.h"

int main(int argc, char** argv) {
  const std::filesystem::path work = std::filesystem::temp_directory_path() / "varnel_smoke";
  const int status = front_end::save_dialog_screenshot(argc, argv, "varnel", 102, "varnel_form.png", [&work] {
    front_end::open_main_window("Powder Pattern Calculator", 102);
    std::filesystem::create_directories(work);
    std::filesystem::current_path(work);
    varnel::Varnel_State S;
    auto& d = S.Data;
    varnel::Set_Start_Values(d.job);
    varnel::Write_Varnel_Template(d, "SrTiO3_Template.kxf");
    varnel::Read_Varnel_Input(d);
    varnel::Show_Varnel_Job(S);
  });
  std::error_code ec;
  std::filesystem::remove_all(work, ec);
  return status;
}
