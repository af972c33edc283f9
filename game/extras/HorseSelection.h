#pragma once
// The animal selection screen: one entry of `horses` is shown at a time, and
// its index is kept under the saved key "SelectedHorse" (0 when the screen
// starts, the shown entry's index whenever it changes). Every frame the key
// is read for the diagnostic log; the line "SelectedHorse <n>" is written
// when the value read differs from the last one written, not every frame.
#include "engine/core/Component.h"

#include <vector>

class HorseSelection : public ish::Component {
public:
    std::vector<ish::Ref<ish::SceneObject>> horses;  // the entries, one shown at a time

    void start() override;
    void update() override;

    // The next entry (the first after the last) / the previous one.
    void NextHorse();
    void PreviousHorse();

    [[nodiscard]] int shown() const { return shown_; }

private:
    void show(int index);

    int shown_ = 0;
    int logged_ = -1;
    bool any_logged_ = false;
};
