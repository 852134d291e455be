// The simulated command interpreter over a bare machine, for the tests of
// its commands: run() gives one line's output, with keys typed ahead for
// what the line reads; expect_all() runs a table of lines.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sim/hardware/keyboard.h"
#include "sim/shell/shell.h"
#include "tests/pc_fixture.h"

namespace simtest {

class BareShellTest : public BarePcTest {
protected:
    void SetUp() override {
        BarePcTest::SetUp();
        shell_ = std::make_unique<sim::Shell>(machine());
    }
    // The shell goes before the machine it works on.
    void TearDown() override {
        shell_.reset();
        BarePcTest::TearDown();
    }
    std::string run(const std::string& line, const std::string& keys = "") {
        machine().clear_output();
        if (!keys.empty()) machine().keyboard().queue_text(keys);
        last_ = shell_->run_line(line);
        return machine().output();
    }
    struct Case {
        const char* line;
        std::string out;
    };
    void expect_all(const std::vector<Case>& cases) {
        for (const Case& c : cases) EXPECT_EQ(run(c.line), c.out) << c.line;
    }
    std::unique_ptr<sim::Shell> shell_;
    bool last_ = true;  // what the last run_line gave
};

}  // namespace simtest
