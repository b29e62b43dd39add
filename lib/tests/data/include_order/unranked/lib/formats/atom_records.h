// A library header that reaches into a program.
#pragma once

#include "tavrel/job/refinement_job.h"
