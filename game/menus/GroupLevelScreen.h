#pragma once
// What the level screens of mission groups 1 and 2 share (the classes
// MissionOneSelection_HS and MissionTwoSelection_HS differ only in their saved
// key, their log text, where back leads and the name of the general level
// operation).
//
// When the screen starts: the time scale goes to 1, the stored count is
// logged, bounded to 1..10 and kept in `levelOpen`, and the unlock pass runs
// once over `levelsContent`. A level choice plays the button sound, shows
// `loading`, sets GlobalScripts.CurrLevelIndex, starts the loading bar
// routine for "The City 1" on this component and reports "Select_Level"
// with the new index. The loading display covers the screen, so its
// buttons cannot be pressed a second time while the bar fills.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/ui/Slider.h"

#include <string>
#include <string_view>
#include <vector>

class GroupLevelScreen : public ish::Component {
public:
    ish::Ref<ish::SceneObject> loading;  // shown while the gameplay scene loads
    ish::AudioClipPtr buttonSound;
    int levelOpen = 0;                   // the bounded count of opened levels
    ish::Ref<ish::Slider> myslider;      // the loading display's progress bar, range 0..1
    std::vector<ish::Ref<ish::SceneObject>> levelsContent;  // level buttons; child 0 of each is its lock

    // The gameplay scene both groups play.
    static constexpr std::string_view kGameplayScene = "The City 1";

    void start() override;

    // Back button.
    void OnBtnBack();
    // The fixed level buttons: level index 0 .. 5.
    void OnBtnLevel1() { choose_level(0); }
    void OnBtnLevel2() { choose_level(1); }
    void OnBtnLevel3() { choose_level(2); }
    void OnBtnLevel4() { choose_level(3); }
    void OnBtnLevel5() { choose_level(4); }
    void OnBtnLevel6() { choose_level(5); }
    // Loads the gameplay scene synchronously, then sets the time scale to 1.
    void OnLoading();
    // The loading bar routine for the gameplay scene.
    ish::Routine LoadScene();

protected:
    // The level choice: sound, loading display, level index, loading bar,
    // analytics.
    void choose_level(int level_index);

    // What tells the two groups apart.
    [[nodiscard]] virtual std::string_view count_key() const = 0;     // "Tank1" / "Tank2"
    [[nodiscard]] virtual std::string_view open_log_text() const = 0; // "Open Tanks1 Level: " ...
    [[nodiscard]] virtual std::string_view back_scene() const = 0;    // where the back button leads
};
