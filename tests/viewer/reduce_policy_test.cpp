// The choice of reduced frames: the modes POLYVANE_REDUCE names, which frames of input are
// reduced, and when the full frame follows the movement.
#include "viewer/reduce_policy.h"

#include <gtest/gtest.h>

#include <optional>

namespace pv {
namespace {

TEST(ReduceModeTest, TheEnvironmentTextNamesNeverOrAlways) {
    EXPECT_EQ(ReduceModeFromText(nullptr), TReduceMode::Auto);
    EXPECT_EQ(ReduceModeFromText(""), TReduceMode::Auto);
    EXPECT_EQ(ReduceModeFromText("never"), TReduceMode::Never);
    EXPECT_EQ(ReduceModeFromText("always"), TReduceMode::Always);
    EXPECT_EQ(ReduceModeFromText("Always"), TReduceMode::Auto);
    EXPECT_EQ(ReduceModeFromText("sometimes"), TReduceMode::Auto);
}

TEST(ReducePolicyTest, FramesOfInputAreReducedOnlyWhileFullFramesAreSlow) {
    struct Case {
        const char* Name;
        TReduceMode Mode;
        bool Enabled;
        std::optional<double> LastFull; ///< seconds of the last full frame; none drawn yet
        bool Ready;                     ///< a reduced mesh exists
        bool Reduced;
    };
    const Case cases[] = {
        {"no full frame timed yet", TReduceMode::Auto, true, std::nullopt, true, false},
        {"fast full frames", TReduceMode::Auto, true, 0.030, true, false},
        {"at the threshold", TReduceMode::Auto, true, kSlowFullFrame, true, false},
        {"slow full frames", TReduceMode::Auto, true, 0.041, true, true},
        {"no reduced mesh yet", TReduceMode::Auto, true, 0.5, false, false},
        {"switched off", TReduceMode::Auto, false, 0.5, true, false},
        {"never", TReduceMode::Never, true, 0.5, true, false},
        {"always, fast frames", TReduceMode::Always, true, 0.001, true, true},
        {"always, none timed", TReduceMode::Always, true, std::nullopt, true, true},
        {"always, no reduced mesh", TReduceMode::Always, true, 0.5, false, false},
        {"always, switched off", TReduceMode::Always, false, 0.5, true, false},
    };
    for (const Case& c : cases) {
        TReducePolicy policy;
        policy.Mode = c.Mode;
        policy.Enabled = c.Enabled;
        if (c.LastFull) policy.FullDrawn(*c.LastFull);
        EXPECT_EQ(policy.ReduceInputFrame(1.0, true, c.Ready), c.Reduced) << c.Name;
        EXPECT_EQ(policy.Wanted(), c.Enabled && c.Mode != TReduceMode::Never) << c.Name;
    }
}

TEST(ReducePolicyTest, TheFullFrameFollowsTheReleaseOrARestWithNoButtonHeld) {
    TReducePolicy policy;
    policy.FullDrawn(0.2);
    EXPECT_EQ(policy.FullFrameDueIn(0), std::nullopt); // the picture shown is full

    // A drag: reduced frames; nothing is due while the button is held, however long.
    ASSERT_TRUE(policy.ReduceInputFrame(10.0, true, true));
    policy.ReducedDrawn();
    EXPECT_EQ(policy.FullFrameDueIn(10.0), std::nullopt);
    EXPECT_EQ(policy.FullFrameDueIn(99.0), std::nullopt);
    // The release: the full frame is due at once.
    EXPECT_TRUE(policy.ButtonUp());
    policy.FullDrawn(0.2);
    EXPECT_FALSE(policy.ButtonUp()); // a release after a full picture draws nothing
    EXPECT_EQ(policy.FullFrameDueIn(10.5), std::nullopt);

    // Moves with no button (or keys, the wheel): due kRestDelay after the last of them.
    ASSERT_TRUE(policy.ReduceInputFrame(20.0, false, true));
    policy.ReducedDrawn();
    EXPECT_NEAR(*policy.FullFrameDueIn(20.0), kRestDelay, 1e-9);
    ASSERT_TRUE(policy.ReduceInputFrame(20.1, false, true));
    policy.ReducedDrawn();
    EXPECT_NEAR(*policy.FullFrameDueIn(20.2), kRestDelay - 0.1, 1e-9);
    EXPECT_EQ(*policy.FullFrameDueIn(20.3), 0.0);
    EXPECT_EQ(*policy.FullFrameDueIn(25.0), 0.0);
    policy.FullDrawn(0.2);
    EXPECT_EQ(policy.FullFrameDueIn(25.0), std::nullopt);

    // A full frame of input in between (the reduced mesh gone) leaves nothing pending.
    ASSERT_TRUE(policy.ReduceInputFrame(30.0, false, true));
    policy.ReducedDrawn();
    ASSERT_FALSE(policy.ReduceInputFrame(30.05, false, false));
    policy.FullDrawn(0.2);
    EXPECT_EQ(policy.FullFrameDueIn(31.0), std::nullopt);

    // A new model starts afresh: full frames until one is timed.
    policy.Reset();
    EXPECT_FALSE(policy.ReduceInputFrame(40.0, true, true));
}

} // namespace
} // namespace pv
