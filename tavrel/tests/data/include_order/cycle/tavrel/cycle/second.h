#pragma once

#include "tavrel/cycle/first.h"
