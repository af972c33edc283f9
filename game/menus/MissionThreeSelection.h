#pragma once
// The level screen of mission group 3 ("MissionThreeLevels"): up to five
// level buttons, the first "Tank3" of them unlocked (bounded to 1..5 when the
// screen starts; no win raises it). Unlike groups 1 and 2 this screen keeps
// the time scale as it finds it, loads its gameplay scene "The City 3"
// synchronously with no loading bar and no analytics, and runs its unlock
// pass and the back key every frame. Back (the button, or the back key on
// Android) returns to the scene at build index 1.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

#include <string_view>
#include <vector>

class MissionThreeSelection : public ish::Component {
public:
    ish::Ref<ish::SceneObject> loading;  // shown while the gameplay scene loads
    ish::AudioClipPtr buttonSound;
    int levelOpen = 0;                   // the bounded "Tank3"
    std::vector<ish::Ref<ish::SceneObject>> levelsContent;  // level buttons; child 0 of each is its lock

    static constexpr std::string_view kGameplayScene = "The City 3";
    static constexpr int kReturnBuildIndex = 1;

    void start() override;
    // The unlock pass, then the back key.
    void update() override;

    // Back button: the scene at build index 1 (no analytics).
    void OnBtnBack();
    // The fixed level buttons: level index 10 .. 15.
    void OnBtnLevel1() { choose_level(1); }
    void OnBtnLevel2() { choose_level(2); }
    void OnBtnLevel3() { choose_level(3); }
    void OnBtnLevel4() { choose_level(4); }
    void OnBtnLevel5() { choose_level(5); }
    void OnBtnLevel6() { choose_level(6); }
    // Shows the loading display.
    void OnLoading();

private:
    // The K-th fixed level operation: sound, loading display, level index
    // 9 + K, "The City 3".
    void choose_level(int k);
};
