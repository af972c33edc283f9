#pragma once
// What the game needs of the reward-wheel mini game: its two class-wide
// flags saying why the player asked for a rewarded video.
//
//   coinExchange  set by the wheel when the player asks to exchange coins by
//                 watching a video; the wheel's ExchnageCoinsButton comes
//                 back once the video completes
//   freeTurn      set by the wheel when the player asks for a free turn by
//                 watching a video; its FreeTurnButton comes back once the
//                 video completes
//
// The wheel itself (its spin, its prizes, its "Spin" and "Coins" analytics
// events) is a separate package and is not part of this build: with no wheel
// the flags stay false. Process-wide, like the game's other static flags:
// they survive scene loads, and whoever sets them resets them.
class RewardWheel {
public:
    RewardWheel() = delete;

    static bool coinExchange;
    static bool freeTurn;

    // Both flags back to false.
    static void reset();
};
