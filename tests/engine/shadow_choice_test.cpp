// The choice between the sun's shadow map and blob shadows for scenes that
// ask for the map: from the renderer's name and the frame times given.
#include "engine/render/ShadowChoice.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace ish {
namespace {

TEST(ShadowChoice, TellsSoftwareRasterisersFromGpus) {
    struct Case {
        const char* renderer;
        bool software;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"LLVMPIPE", true},
        {"softpipe", true},
        {"Google SwiftShader", true},
        {"Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"Adreno (TM) 640", false},
        {"Mali-G78", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ShadowChoice::software_renderer(c.renderer), c.software) << c.renderer;
}

TEST(ShadowChoice, AGpuGetsTheMapAtOnceWithoutMeasuring) {
    ShadowChoice choice("Mali-G78");
    ASSERT_TRUE(choice.decided());
    EXPECT_EQ(*choice.decided(), ShadowMode::Map);
    EXPECT_EQ(choice.for_map_scene(), ShadowMode::Map);
    EXPECT_NE(choice.reason().find("Mali-G78"), std::string::npos) << choice.reason();
    choice.add_frame(500.0);  // a slow frame later changes nothing
    EXPECT_EQ(*choice.decided(), ShadowMode::Map);
}

TEST(ShadowChoice, ASoftwareRasteriserDecidesByTheMedianFrameAfterItsWarmUpAndSample) {
    struct Case {
        const char* what;
        double usual_ms;   // most frames
        double spike_ms;   // every fifth frame (the system took the processor)
        ShadowMode want;
    };
    const Case cases[] = {
        {"fast, steady", 4.0, 4.0, ShadowMode::Map},
        {"fast with spikes", 6.0, 80.0, ShadowMode::Map},
        {"just within the budget", ShadowChoice::kMapBudgetMs, ShadowChoice::kMapBudgetMs, ShadowMode::Map},
        {"just over it", ShadowChoice::kMapBudgetMs + 0.01, ShadowChoice::kMapBudgetMs + 0.01, ShadowMode::Blob},
        {"held to a 60 Hz display", 1000.0 / 60.0, 1000.0 / 60.0, ShadowMode::Blob},
        {"slow with fast moments", 24.0, 2.0, ShadowMode::Blob},
    };
    for (const Case& c : cases) {
        ShadowChoice choice("llvmpipe (LLVM 15.0.6, 256 bits)");
        // The scene's first frames (meshes uploaded, shaders built) are slow
        // or fast for reasons of their own and are not counted.
        for (int i = 0; i < ShadowChoice::kWarmUpFrames; ++i) {
            choice.add_frame(c.want == ShadowMode::Map ? 400.0 : 1.0);
            ASSERT_FALSE(choice.decided()) << c.what;
        }
        for (int i = 0; i + 1 < ShadowChoice::kSampleFrames; ++i) {
            choice.add_frame(i % 5 == 4 ? c.spike_ms : c.usual_ms);
            ASSERT_FALSE(choice.decided()) << c.what << ": decided after " << i + 1 << " frames";
            EXPECT_EQ(choice.for_map_scene(), ShadowMode::Blob) << c.what << ": blob while measuring";
            EXPECT_TRUE(choice.reason().empty());
        }
        choice.add_frame(c.usual_ms);
        ASSERT_TRUE(choice.decided()) << c.what;
        EXPECT_EQ(*choice.decided(), c.want) << c.what << ": " << choice.reason();
        EXPECT_EQ(choice.for_map_scene(), c.want) << c.what;
        EXPECT_NE(choice.reason().find("llvmpipe"), std::string::npos) << choice.reason();
        // Decided once: later frames do not turn it round.
        for (int i = 0; i < 2 * ShadowChoice::kSampleFrames; ++i) choice.add_frame(c.want == ShadowMode::Map ? 90.0 : 0.5);
        EXPECT_EQ(*choice.decided(), c.want) << c.what;
    }
}

TEST(ShadowChoice, ImpossibleFrameTimesAreNotCounted) {
    ShadowChoice choice("llvmpipe");
    for (int i = 0; i < 3 * ShadowChoice::kSampleFrames; ++i) {
        choice.add_frame(-1.0);
        choice.add_frame(std::numeric_limits<double>::quiet_NaN());
    }
    EXPECT_FALSE(choice.decided());
    for (int i = 0; i < ShadowChoice::kWarmUpFrames + ShadowChoice::kSampleFrames; ++i) choice.add_frame(3.0);
    ASSERT_TRUE(choice.decided());
    EXPECT_EQ(*choice.decided(), ShadowMode::Map);
}

}  // namespace
}  // namespace ish
