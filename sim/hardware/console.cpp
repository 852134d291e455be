// The console as the machine has it: what programs write to CON captured
// (and passed to the front end's sink) and drawn on the text screen by the
// BIOS's teletype, and the script of console input that stands for the user
// at the keyboard.
//
// The script is bytes queued with feed_input() and, when those run out, the
// line source, one line at a time (ended by a carriage return, as Enter
// gives it).  Bytes fed "later" (feed_input_later) are held back from a
// given number of status polls that find nothing, so that a program which
// first empties the keyboard and then waits for a key gets its answer after
// the emptying; a read that waits for a key takes them at once.
//
// Determinism: a program that keeps polling an input device that has
// nothing (DOS's 06h and 0Bh, the keyboard BIOS, the mouse through the same
// count) faults after POLL_LIMIT tries with nothing in between.
#include "sim/hardware/hardware.h"

namespace sim {

void Hardware::console_write(const char* p, size_t n) {
    output_.append(p, n);
    if (sink_) sink_(p, n);
    for (size_t i = 0; i < n; ++i) screen_put(static_cast<uint8_t>(p[i]));
}

void Hardware::feed_input(const std::string& bytes) {
    if (!later_input_.empty())
        later_input_.push_back(LaterInput{bytes, 0});
    else
        input_ += bytes;
    input_eof_ = false;
}

void Hardware::feed_input_later(const std::string& bytes, uint32_t polls) {
    later_input_.push_back(LaterInput{bytes, polls});
    input_eof_ = false;
}

void Hardware::idle_poll(const char* what) {
    if (++idle_polls_ > POLL_LIMIT) input_exhausted(what);
}

void Hardware::input_exhausted(const char* what) const {
    fault("%s: the program waits for console input (or a mouse click) that the script never gives", what);
}

bool Hardware::script_peek(size_t i, uint8_t& c) const {
    if (i >= input_.size()) return false;
    c = static_cast<uint8_t>(input_[i]);
    return true;
}

bool Hardware::script_ready() {
    if (input_.empty() && !later_input_.empty()) {
        LaterInput& next = later_input_.front();
        if (next.polls > 0) {
            --next.polls;
            return false;
        }
        input_ += next.bytes;
        later_input_.erase(later_input_.begin());
    }
    if (input_.empty() && later_input_.empty() && input_wanted_ && !input_eof_) input_wanted_(script_waiting_);
    if (input_.empty() && later_input_.empty() && line_source_ && !input_eof_) {
        std::string line;
        if (line_source_(line))
            input_ += line + "\r";
        else
            input_eof_ = true;
    }
    return !input_.empty();
}

bool Hardware::script_read(uint8_t& c) {
    // Waiting for a key: held-back bytes arrive now.
    while (input_.empty() && !later_input_.empty()) {
        input_ += later_input_.front().bytes;
        later_input_.erase(later_input_.begin());
    }
    script_waiting_ = true;
    bool ready = script_ready();
    script_waiting_ = false;
    if (!ready) return false;
    c = static_cast<uint8_t>(input_[0]);
    input_.erase(0, 1);
    idle_polls_ = 0;
    return true;
}

}  // namespace sim
