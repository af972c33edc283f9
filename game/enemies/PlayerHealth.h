#pragma once
// A health bar with death effects. At start-up the health is full
// (`currentHealth` = `maxHealth`), the death effects are armed, and the
// object's own audio source, when it has one, becomes `audioSource`.
// Every frame the bar's fill amount becomes currentHealth / 100 (not
// / maxHealth); once currentHealth is 0 or less, `deathSound` plays once on
// `audioSource` and a copy of `particles` is spawned at the object, once.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/ui/Image.h"

class PlayerHealth : public ish::Component {
public:
    float maxHealth = 100.0f;
    float currentHealth = 0.0f;
    ish::Ref<ish::Image> healthProgress;
    ish::Ref<ish::AudioSource> audioSource;
    ish::AudioClipPtr deathSound;
    ish::Ref<ish::SceneObject> particles;  // template
    bool explode = false;                  // the death effects are still to play
    bool playerDead = false;               // the death effects have played

    void start() override;
    void update() override;
};
