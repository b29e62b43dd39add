// An editor state of a test's own, current while it lives.
#pragma once

#include <memory>

#include "scribon/scribon_state.h"

namespace editor_test_support {

struct Own_State {
  std::unique_ptr<scribon::Scribon_State> state = std::make_unique<scribon::Scribon_State>();
  scribon::Scribon_Scope current{*state};
};

}  // namespace editor_test_support
