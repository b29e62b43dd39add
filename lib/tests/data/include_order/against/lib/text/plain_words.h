// A text header that calls into the window form of the messages.
#pragma once

#include "text/window/message_box.h"
