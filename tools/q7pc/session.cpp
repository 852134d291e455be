// q7pc's session: the command loop.  Owns the prompt's line editor and the
// command interpreter, marks where each command starts and ends, and puts
// together the presentation (tools/q7pc/terminal_view.h,
// tools/q7pc/graphics_view.h) and the input (tools/q7pc/input.h) that the
// PC's console, keyboard and mouse driver are given to.
#include "tools/q7pc/session.h"

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "sim/hardware/keyboard.h"
#include "sim/hardware/mouse.h"
#include "sim/shell/shell.h"
#include "tools/q7pc/commands.h"
#include "tools/q7pc/graphics_view.h"
#include "tools/q7pc/input.h"
#include "tools/q7pc/piped.h"
#include "tools/q7pc/piped_input.h"
#include "tools/q7pc/program_screen.h"
#include "tools/q7pc/prompt.h"
#include "tools/q7pc/terminal.h"
#include "tools/q7pc/terminal_view.h"

namespace q7pc {

InputPolicy input_policy(bool input_is_terminal, bool output_is_terminal) {
    if (!input_is_terminal) return InputPolicy::PipedKeys;
    return output_is_terminal ? InputPolicy::RawTerminal : InputPolicy::TypedLines;
}

namespace {

class Session {
public:
    Session(sim::Machine& m, InputPolicy policy, const ScreenOptions& screens);
    ~Session();
    int run();

private:
    // A prompt before each command line, and a blank line after its output.
    bool prompts() const { return policy_ != InputPolicy::PipedKeys; }
    // A command (AUTOEXEC.BAT, a command line) starts, and has ended.
    void command_begins();
    void end_command();
    // A fault of the simulated PC ended the command.
    void fault(const sim::Fault& f);
    // The command line: from the line editor on a terminal, else a line.
    bool read_command(std::string& line);
    // A prompt line of {SHOT name} escapes alone: the snapshots taken.
    bool shot_line(const std::string& line);

    // The prompt on the PC's screen, as COMMAND.COM writes it before it
    // reads a line: once, until a command of the interpreter has run (a
    // machine command of q7pc's own at the prompt leaves it standing).
    void prompt_on_screen();

    sim::Machine& m_;
    const InputPolicy policy_;
    bool prompt_on_screen_ = false;
    ProgramScreen screen_;
    TerminalView term_;
    GraphicsView graphics_;
    Input input_;
    std::unique_ptr<LineEditor> editor_;
    sim::Shell shell_;
};

Session::Session(sim::Machine& m, InputPolicy policy, const ScreenOptions& screens)
    : m_(m),
      policy_(policy),
      screen_(m),
      term_(m, policy == InputPolicy::RawTerminal),
      graphics_(m, screen_, term_, screens.window, screens.shots_dir),
      input_(m, policy, screen_, term_, graphics_),
      shell_(m) {
    m_.set_output_sink(
        [this](const char* p, size_t n) { term_.console(p, n, input_.terminal_raw() && screen_.text()); });
    m_.set_input_wanted(nullptr);
    m_.set_line_source(nullptr);
    m_.keyboard().set_input_source([this](bool wait) { input_.keyboard_wants(wait); });
    if (sim::Mouse* ms = m_.mouse()) ms->set_input_source([this] { return input_.mouse_polled(); });
    if (policy_ == InputPolicy::RawTerminal) {
        keep_terminal_keys_quiet(0);
        editor_ = std::make_unique<LineEditor>([this](char& c) { return input_.prompt_byte(c); });
    }
    shell_.set_machine_commands(machine_command);
}

Session::~Session() {
    if (editor_) {
        editor_.reset();
        restore_terminal_keys();
    }
    m_.set_output_sink(nullptr);
    m_.keyboard().set_input_source(nullptr);
    if (sim::Mouse* ms = m_.mouse()) ms->set_input_source(nullptr);
}

void Session::command_begins() {
    term_.command_begins();
    input_.command_begins();
}

void Session::end_command() {
    graphics_.hide();
    input_.end_command();
    term_.end_command();
    if (editor_) input_.keep_typed_ahead();
    m_.keyboard().clear_queue();
}

void Session::fault(const sim::Fault& f) {
    end_command();
    term_.note(std::string("q7pc: ") + f.what());
}

void Session::prompt_on_screen() {
    if (prompt_on_screen_) return;
    m_.screen_write(shell_.prompt());
    prompt_on_screen_ = true;
}

bool Session::read_command(std::string& line) {
    // Piped lines: the prompt once a line has come (none at the end of the
    // input, over what the last program left on the screen).
    if (!editor_) {
        if (!read_stdin_line(line)) return false;
        prompt_on_screen();
        return true;
    }
    prompt_on_screen();
    term_.prompt_begins();
    input_.prompt_begins();
    bool got = editor_->read(shell_.prompt(), line);
    keep_terminal_keys_quiet(0);
    // Something a resident program drew over the prompt stays as the PC
    // shows it.
    term_.prompt_ends();
    return got;
}

bool Session::shot_line(const std::string& line) {
    // Blanks between the escapes do not count.
    std::string l;
    int depth = 0;
    for (char c : line) {
        if (c == '{') ++depth;
        if (c == '}' && depth > 0) --depth;
        if (depth == 0 && (c == ' ' || c == '\t')) continue;
        l += c;
    }
    if (l.empty() || l[0] != '{') return false;
    std::string head = l.substr(0, 5);
    for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::vector<InputItem> items;
    std::string error;
    if (!decode_piped_line(l, items, error)) {
        if (head != "{SHOT") return false;
        term_.note("q7pc: " + error);
        return true;
    }
    if (items.empty()) return false;
    for (const InputItem& it : items)
        if (it.kind != InputItem::SHOT) return false;
    for (const InputItem& it : items) graphics_.snapshot(it.name);
    return true;
}

int Session::run() {
    int last = 0;
    term_.greet();
    // DOS's start: the boot drive's AUTOEXEC.BAT, when there is one.
    try {
        command_begins();
        screen_.command_begins();
        bool go_on = shell_.run_autoexec();
        end_command();
        if (!go_on) {
            term_.finish();
            return shell_.errorlevel();
        }
    } catch (const sim::Fault& f) {
        fault(f);
    }
    for (;;) {
        if (prompts() && !editor_) {
            term_.finish();
            term_.say(shell_.prompt());
        }
        std::string line;
        if (!read_command(line)) break;
        m_.keyboard().clear_queue();
        try {
            if (shot_line(line)) continue;
            // A machine command that does not answer through the command
            // interpreter is q7pc's own at the prompt: its line is not
            // shown on the simulated screen.
            const MachineCommand* c = find_machine_command(line);
            if (c && c->answers != Answers::INTERPRETER) {
                machine_command(m_, line);
                term_.invalidate();
                continue;
            }
            // The command line on the simulated screen after its prompt,
            // as COMMAND.COM echoes it, and the blank line before the next
            // prompt; none after a command that cleared the screen (CLS):
            // the prompt stands on its first row, as on DOS.
            command_begins();
            term_.echo(line + "\r\n");
            prompt_on_screen_ = false;
            screen_.command_begins();
            bool go_on = shell_.run_line(line);
            end_command();
            if (!go_on) break;
            last = shell_.errorlevel();
        } catch (const sim::Fault& f) {
            fault(f);
            last = 255;
            shell_.set_errorlevel(255);
        }
        sim::CursorPos at = m_.cursor();
        if (at.row == 0 && at.col == 0) continue;
        m_.screen_write("\r\n");
        if (prompts()) term_.write("\r\n");
    }
    term_.finish();
    if (prompts()) term_.say("\n");
    return last;
}

}  // namespace

int run_session(sim::Machine& m, InputPolicy policy, const ScreenOptions& screens) {
    Session session(m, policy, screens);
    return session.run();
}

}  // namespace q7pc
