/*
 * Tells callers to keep their work on the main thread.
 */
#include "engine/platform/Threads.h"

namespace ish {

bool can_start_threads() { return false; }

}  // namespace ish
