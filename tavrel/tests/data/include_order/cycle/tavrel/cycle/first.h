#pragma once

#include "tavrel/cycle/second.h"
