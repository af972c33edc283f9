/*
 * Tells callers that work may go to threads here.
 */
#include "engine/platform/Threads.h"

namespace ish {

bool can_start_threads() { return true; }

}  // namespace ish
