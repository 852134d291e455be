// The layout of q7pc's --help (see vocabulary.h).
#include "tools/q7pc/vocabulary.h"

namespace q7pc {

namespace {

// `line` (the start of the first line), then the words of `text` up to
// HELP_WIDTH columns a line, the lines after the first starting with
// `rest` blanks.  The blanks between two words on one line stay as the
// text has them.
void wrap(std::string& out, std::string line, size_t rest, const std::string& text) {
    bool empty = true;  // no word on `line` yet
    size_t i = text.find_first_not_of(' ');
    while (i != std::string::npos) {
        size_t end = text.find(' ', i);
        std::string word = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
        size_t next = end == std::string::npos ? end : text.find_first_not_of(' ', end);
        std::string blanks = end == std::string::npos ? "" : text.substr(end, next == std::string::npos ? 0 : next - end);
        if (!empty && line.size() + word.size() > HELP_WIDTH) {
            while (!line.empty() && line.back() == ' ') line.pop_back();
            out += line + "\n";
            line = std::string(rest, ' ');
        }
        line += word + blanks;
        empty = false;
        i = next;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
}

}  // namespace

void help_row(std::string& out, size_t indent, const std::string& syntax, const std::string& help) {
    std::string line = std::string(indent, ' ') + syntax;
    line += line.size() + 2 <= HELP_COLUMN ? std::string(HELP_COLUMN - line.size(), ' ') : "  ";
    wrap(out, line, HELP_COLUMN, help);
}

void help_text(std::string& out, size_t first, size_t rest, const std::string& text) {
    wrap(out, std::string(first, ' '), rest, text);
}

}  // namespace q7pc
