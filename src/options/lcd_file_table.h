// The file table moved to the run (run/lcd_file_table.h), which reads it;
// this header stays only for lcd_listing.h, which another branch is
// changing at the same time. Remove it once that one includes the run's.
#pragma once

#include "run/lcd_file_table.h"
