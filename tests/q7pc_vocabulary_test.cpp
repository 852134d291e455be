// q7pc's vocabularies, each a table (tools/q7pc/vocabulary.h): the options,
// the words of --adapter and --monitor, the machine commands.  --help lists
// every row, the messages that list the valid choices name every one, and
// the README names every one.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/q7pc/commands.h"
#include "tools/q7pc/monitor_option.h"
#include "tools/q7pc/options.h"

namespace {

std::string readme() {
    std::ifstream f(std::string(Q7_SOURCE_DIR) + "/README.md");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The README's code spans: the texts between pairs of backticks.
std::vector<std::string> code_spans(const std::string& text) {
    std::vector<std::string> spans;
    size_t at = 0;
    for (;;) {
        size_t open = text.find('`', at);
        if (open == std::string::npos) break;
        size_t close = text.find('`', open + 1);
        if (close == std::string::npos) {
            ADD_FAILURE() << "a backtick without its pair in the README";
            break;
        }
        spans.push_back(text.substr(open + 1, close - open - 1));
        at = close + 1;
    }
    return spans;
}

bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; }

// True when `word` stands in `text` as a word of its own: not inside a
// longer name ("none" is not in "nonexistent", "--mouse" not in "--mouses").
bool has_word(const std::string& text, const std::string& word) {
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        size_t end = at + word.size();
        if ((at == 0 || !word_char(text[at - 1])) && (end == text.size() || !word_char(text[end]))) return true;
    }
    return false;
}

bool named_in_code(const std::vector<std::string>& spans, const std::string& word) {
    for (const std::string& s : spans)
        if (has_word(s, word)) return true;
    return false;
}

TEST(Q7pcVocabulary, HasWordTakesWholeNamesOnly) {
    EXPECT_TRUE(has_word("--adapter none", "none"));
    EXPECT_TRUE(has_word("stretch=N", "stretch"));
    EXPECT_TRUE(has_word("KEY ALT+P", "KEY"));
    EXPECT_FALSE(has_word("--drive C=/nonexistent", "none"));
    EXPECT_FALSE(has_word("stuck-low", "stuck"));
    EXPECT_FALSE(has_word("Q7REGSX", "Q7REGS"));
    EXPECT_FALSE(has_word("---help", "--help"));
}

// Every row of every table is named in a code span of the README.
TEST(Q7pcVocabulary, TheReadmeNamesEveryRow) {
    std::string text = readme();
    ASSERT_FALSE(text.empty());
    std::vector<std::string> spans = code_spans(text);
    for (const q7pc::Option& o : q7pc::OPTIONS) {
        EXPECT_TRUE(named_in_code(spans, o.name)) << "the README does not name the option " << o.name;
        if (o.also) {
            EXPECT_TRUE(named_in_code(spans, o.also)) << "the README does not name the option " << o.also;
        }
    }
    for (const q7pc::AdapterWord& w : q7pc::ADAPTER_WORDS)
        EXPECT_TRUE(named_in_code(spans, w.name)) << "the README does not name --adapter's " << w.name;
    for (const q7pc::MonitorWord& w : q7pc::MONITOR_WORDS)
        EXPECT_TRUE(named_in_code(spans, w.name)) << "the README does not name --monitor's " << w.name;
    for (const q7pc::MachineCommand& c : q7pc::MACHINE_COMMANDS)
        EXPECT_TRUE(named_in_code(spans, c.name)) << "the README does not name the machine command " << c.name;
}

// Runs of blanks as one.
std::string squeezed(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\n') c = ' ';
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out += c;
    }
    return out;
}

// --help has a row for every row of the tables: a line that starts with
// its syntax (after `indent` blanks), its help on that line and the lines
// that continue it.
TEST(Q7pcVocabulary, HelpListsEveryRow) {
    std::string help = "\n" + q7pc::usage();
    auto listed = [&](size_t indent, const std::string& syntax, const std::string& text) {
        std::string start = "\n" + std::string(indent, ' ') + syntax + " ";
        std::string continued = "\n" + std::string(q7pc::HELP_COLUMN, ' ');
        for (size_t at = help.find(start); at != std::string::npos; at = help.find(start, at + 1)) {
            size_t end = help.find('\n', at + 1);
            while (end != std::string::npos && help.compare(end, continued.size(), continued) == 0)
                end = help.find('\n', end + 1);
            std::string row = squeezed(help.substr(at + 1, end - at - 1));
            if (row == squeezed(std::string(indent, ' ') + syntax + " " + text)) return true;
        }
        return false;
    };
    for (const q7pc::Option& o : q7pc::OPTIONS) {
        std::string s = o.syntax;
        std::string form = std::string(o.name) + (s.empty() || s[0] == '[' ? s : " " + s);
        std::string shown = o.also ? form + ", " + o.also : form;
        EXPECT_TRUE(listed(0, shown, o.help)) << shown;
        EXPECT_NE(help.find("[" + form), std::string::npos) << "the usage line has no " << form;
    }
    for (const q7pc::AdapterWord& w : q7pc::ADAPTER_WORDS) EXPECT_TRUE(listed(4, w.syntax, w.help)) << w.syntax;
    for (const q7pc::MonitorWord& w : q7pc::MONITOR_WORDS) EXPECT_TRUE(listed(4, w.syntax, w.help)) << w.syntax;
    for (const q7pc::MachineCommand& c : q7pc::MACHINE_COMMANDS) EXPECT_TRUE(listed(2, c.syntax, c.help)) << c.syntax;
}

// The messages on a word that is none name every word there is.
TEST(Q7pcVocabulary, UnknownWordsAreToldTheChoices) {
    std::optional<sim::Q7Config> adapter;
    std::string preset_error, setting_error;
    EXPECT_FALSE(q7pc::parse_adapter("q7-8mb", adapter, preset_error));
    EXPECT_FALSE(q7pc::parse_adapter("speed=9", adapter, setting_error));
    for (const q7pc::AdapterWord& w : q7pc::ADAPTER_WORDS) {
        const std::string& error = w.kind == q7pc::AdapterWord::PRESET ? preset_error : setting_error;
        EXPECT_TRUE(has_word(error, w.name)) << w.name << ": " << error;
    }
    std::optional<sim::MonitorConfig> monitor;
    std::string monitor_error;
    EXPECT_FALSE(q7pc::parse_monitor("colour=blue", monitor, monitor_error));
    for (const q7pc::MonitorWord& w : q7pc::MONITOR_WORDS) {
        if (w.kind == q7pc::MonitorWord::FILE) continue;
        EXPECT_NE(monitor_error.find(w.syntax), std::string::npos) << w.syntax << ": " << monitor_error;
    }
    EXPECT_NE(monitor_error.find("or a file"), std::string::npos) << monitor_error;
}

}  // namespace
