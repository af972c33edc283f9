#pragma once
// The error a broken animation file raises while it is read. Its text is
//   "<file>: <json path>: <problem>"
// e.g. "assets/animation/robot.json: /layers/0/states/3/clip: no clip \"wlak\"".
#include <stdexcept>

namespace ish {

class AnimationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace ish
