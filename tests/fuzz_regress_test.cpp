// Every target's stored inputs (fuzz/regress/TARGET/: the inputs the
// fuzzers have found trouble with, and small ones at the edges of what the
// target reads) and its seed corpus, run through the same target functions
// as the libFuzzer programs.  A target reports a failed check by throwing.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "pc/pc.h"

namespace q7fuzz {
// Test names and messages show a target by its name.
void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }
}  // namespace q7fuzz

namespace {

std::string read_file(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Runs one input; an empty string when every check held.
std::string run_one(const q7fuzz::Target& t, const std::string& input) {
    try {
        t.run((const uint8_t*)input.data(), input.size());
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

class FuzzTarget : public testing::TestWithParam<q7fuzz::Target> {};

TEST_P(FuzzTarget, StoredInputsPass) {
    const q7fuzz::Target& t = GetParam();
    std::filesystem::path dir = std::filesystem::path(Q7_SOURCE_DIR) / "fuzz" / "regress" / t.name;
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << "no stored inputs for " << t.name << " in " << dir;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.is_regular_file()) files.push_back(e.path());
    ASSERT_FALSE(files.empty()) << "no stored inputs for " << t.name << " in " << dir;
    std::sort(files.begin(), files.end());
    for (const auto& f : files) EXPECT_EQ(run_one(t, read_file(f)), "") << f.filename().string();
}

TEST_P(FuzzTarget, SeedsPass) {
    const q7fuzz::Target& t = GetParam();
    std::vector<std::string> seeds;
    t.seeds(seeds);
    ASSERT_FALSE(seeds.empty());
    for (size_t i = 0; i < seeds.size(); i++) EXPECT_EQ(run_one(t, seeds[i]), "") << "seed " << i;
}

// The harness itself: a fault of the simulated PC counts as a finding, and no
// file is left over from one input for the next.
TEST(FuzzHarness, FaultsBecomeFindingsAndInputsStartAfresh) {
    {
        q7fuzz::Pc pc;
        EXPECT_THROW(pc.run([] {
            q7fuzz::Block b(1);
            pc::FarBytes view(b.seg(), 16);
            view.get(16);
        }),
                     q7fuzz::Finding);
        pc.put("LEFT.BIN", "x");
        EXPECT_TRUE(pc.exists("LEFT.BIN"));
    }
    q7fuzz::Pc next;
    EXPECT_FALSE(next.exists("LEFT.BIN"));
    EXPECT_EQ(q7fuzz::find_target("no_such_target"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(All, FuzzTarget, testing::ValuesIn(q7fuzz::targets()),
                         [](const testing::TestParamInfo<q7fuzz::Target>& info) { return std::string(info.param.name); });

}  // namespace
