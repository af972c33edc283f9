#pragma once
// The game's process-wide state: the static fields that outlive scene loads
// (GlobalScripts' values, the mission's pause and time-over flags, the forms'
// flight flags, the advert facade in use, the consent value, the menus'
// picks). A program starts with them at these values; reset() puts them back
// there, for a second game run in the same process (the program's tests and
// benchmarks run several). Every such static field is reset here, once.
namespace ish::GameProcess {

// Call between runs, with no engine running (it drops the handle to the
// advert facade in use without touching the facade).
void reset();

}  // namespace ish::GameProcess
