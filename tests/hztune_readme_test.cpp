// The README's pictures of HZTUNE's menus are the ones the build makes:
// each docs/hztune/ picture that README.md shows is, pixel for pixel, the
// picture of that name that scripts/hztune-screens.sh wrote into
// build/screens/ (`make` runs it), and every picture the script makes is
// shown.  When the menus change, `make` makes new pictures and this test
// says which copies in docs/hztune/ are to be replaced by them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "tests/png_read.h"

namespace fs = std::filesystem;

namespace {

const std::string ROOT = Q7_SOURCE_DIR;

std::set<std::string> pictures_shown() {
    std::ifstream f(ROOT + "/README.md");
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    std::regex picture(R"(\]\(docs/hztune/([A-Za-z0-9_-]+\.png)\))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), picture); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    return names;
}

TEST(HztuneReadmePictures, AreTheOnesTheBuildMakes) {
    const std::string made_dir = ROOT + "/build/screens";
    if (!fs::exists(made_dir + "/hztune-main.png")) GTEST_SKIP() << "no pictures in build/screens: run make";
    std::set<std::string> shown = pictures_shown();
    EXPECT_FALSE(shown.empty());
    std::set<std::string> made;
    for (const auto& e : fs::directory_iterator(made_dir))
        if (e.path().extension() == ".png" && e.path().filename().string().rfind("hztune-", 0) == 0)
            made.insert(e.path().filename().string());
    EXPECT_EQ(shown, made) << "the README shows other pictures than the build makes";
    for (const std::string& name : shown) {
        SCOPED_TRACE(name);
        simtest::PngPicture copy = simtest::read_png(ROOT + "/docs/hztune/" + name);
        simtest::PngPicture fresh = simtest::read_png(made_dir + "/" + name);
        ASSERT_EQ(copy.error, "");
        ASSERT_EQ(fresh.error, "");
        EXPECT_EQ(copy.width, fresh.width);
        EXPECT_EQ(copy.height, fresh.height);
        EXPECT_TRUE(copy.rgb == fresh.rgb) << "docs/hztune/" << name << " is not the picture the build makes: copy "
                                           << made_dir << "/" << name << " over it";
    }
}

}  // namespace
