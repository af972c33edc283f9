#pragma once
// Whether this platform runs threads of the game's own. The browser build has
// none (threads there need cross-origin isolation the game's page cannot
// count on): work that would go to a thread runs on the main thread instead,
// a little at a time from the frame (the analytics delivery, for one).

namespace ish {

[[nodiscard]] bool can_start_threads();

}  // namespace ish
