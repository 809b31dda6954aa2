// The utility functions: text, dates, times, spelled-out dates, file copy.
#pragma once

#include "util/copyfile.h"
#include "util/dates.h"
#include "util/fulldate.h"
#include "util/text.h"
#include "util/times.h"
