// GFXSCENE, the program of the DOSBox plane comparison, on the simulated
// PC: the planes it writes are the ones its scene leaves in display memory
// (read back through the read map select), it goes back to the start-up
// mode, and a file it cannot write is reported and not left behind.
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "gfx/gfx.h"
#include "rt/start.h"
#include "rt/video.h"
#include "tests/dosbox/gfxscene/scene.h"
#include "tests/q7_fixture.h"

namespace {

class GfxSceneTest : public Q7Test {
protected:
    void SetUp() override {
        Q7Test::SetUp();
        register_test_program("GFXSCENE", gfxscene::gfxscene_main);
    }
};

// The font file the build makes, which the scene draws every strike of.
std::string built_font_file() {
    std::ifstream f(std::string(Q7_OUT_DIR) + "/HZTUNE.INI", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST_F(GfxSceneTest, ThePlanesFileHoldsWhatTheSceneLeavesInDisplayMemory) {
    std::string fonts = built_font_file();
    ASSERT_FALSE(fonts.empty()) << "no HZTUNE.INI in " << Q7_OUT_DIR;
    // Without the font file first: the scene's font text is then missing.
    ASSERT_EQ(run("GFXSCENE", "NOFONTS.BIN"), 0);
    put("HZTUNE.INI", fonts);
    rt::video_set_mode(0x01);  // a start-up mode of its own
    ASSERT_EQ(run("GFXSCENE", "PLANES.BIN"), 0);
    EXPECT_EQ(output(), "restored mode 01\r\n");
    EXPECT_EQ(q7().mode().number, 0x01);
    EXPECT_TRUE(all_memory_freed_after_last_run());
    std::string file = get("PLANES.BIN");
    ASSERT_EQ(file.size(), 4u * 38400u);
    EXPECT_TRUE(file != get("NOFONTS.BIN")) << "the font text drew nothing";
    // The scene once more, straight into display memory.
    gfx::reset_state();
    gfx::set_video_mode(gfx::MODE_640x480x16);
    gfxscene::draw_scene();
    std::string planes(4 * 38400, '\0');
    for (size_t p = 0; p < 38400; p++)
        for (size_t i = 0; i < 4; i++) planes[i * 38400 + p] = static_cast<char>(q7().memory()[p * 4 + i]);
    EXPECT_TRUE(file == planes);
    // Every colour is in it.
    std::vector<uint8_t> pic = q7().picture();
    EXPECT_EQ(std::set<uint8_t>(pic.begin(), pic.end()).size(), 16u);
}

TEST_F(GfxSceneTest, AFileThatCannotBeWrittenIsReported) {
    EXPECT_EQ(run("GFXSCENE", "NODIR\\PLANES.BIN"), 1);
    EXPECT_EQ(output(), "cannot write NODIR\\PLANES.BIN\r\n");
    EXPECT_EQ(q7().mode().number, 0x03);
    EXPECT_TRUE(all_memory_freed_after_last_run());
    disk_full_after(40000);
    EXPECT_EQ(run("GFXSCENE", "FULL.BIN"), 1);
    EXPECT_FALSE(exists("FULL.BIN"));
    EXPECT_TRUE(all_memory_freed_after_last_run());
}

}  // namespace
