// The job of graviel-2006 under its former name, for a program beside it that still includes it
// from here; new code includes graviel2006/job/graviel2006_job.h and the headers of the routines
// it calls.
#pragma once

#include "graviel2006/job/graviel2006_job.h"
