// q7pc's vocabularies: its options (tools/q7pc/options.cpp), --adapter's
// words (the same file), --monitor's words (tools/q7pc/monitor_option.cpp)
// and the machine commands (tools/q7pc/commands.cpp).  Each is one table, a
// row per word: its name, its syntax as --help shows it, a line of help and
// the handler that does what the word says.  --help, the messages that list
// the valid choices, and the test that the README names every word
// (tests/q7pc_vocabulary_test.cpp) are made from the tables; a word is
// added by adding its row (and naming it in the README).
//
// The layout of --help: a row is its syntax, then its help from HELP_COLUMN
// on (after two blanks where the syntax reaches that far), wrapped at
// HELP_WIDTH columns, continued lines starting at HELP_COLUMN.
#pragma once

#include <cstddef>
#include <string>

namespace q7pc {

// A table's rows, for range-for.
template <class Row>
struct Table {
    const Row* first;
    size_t size;
    const Row* begin() const { return first; }
    const Row* end() const { return first + size; }
};

template <class Row, size_t N>
constexpr Table<Row> table(const Row (&rows)[N]) {
    return Table<Row>{rows, N};
}

constexpr size_t HELP_COLUMN = 20;
constexpr size_t HELP_WIDTH = 80;

// A row of --help: `indent` blanks, the syntax, the help.
void help_row(std::string& out, size_t indent, const std::string& syntax, const std::string& help);

// A paragraph wrapped at HELP_WIDTH: the first line from `first` blanks on,
// the others from `rest` blanks on.
void help_text(std::string& out, size_t first, size_t rest, const std::string& text);

}  // namespace q7pc
