// q7pc's command line editor: libedit with a history and DOS's F3.
#include "tools/q7pc/prompt.h"

#include <histedit.h>

#include <cstdio>

namespace q7pc {

const char LineEditor::REDRAW[] = "\x1b[999~";
const char LineEditor::ESCAPE[] = "\x1b[998~";

std::string LineEditor::f3_copy(const std::string& last, size_t length) {
    return length < last.size() ? last.substr(length) : std::string();
}

struct LineEditor::Impl {
    EditLine* el = nullptr;
    History* hist = nullptr;
    std::function<bool(char&)> next;
    std::string prompt;
    std::string last;  // the last line entered: F3's template
    bool escaped = false;  // Esc ended the line: it is typed afresh
};

namespace {

LineEditor::Impl* impl_of(EditLine* el) {
    void* p = nullptr;
    el_get(el, EL_CLIENTDATA, &p);
    return static_cast<LineEditor::Impl*>(p);
}

char* prompt_of(EditLine* el) { return const_cast<char*>(impl_of(el)->prompt.c_str()); }

int read_byte(EditLine* el, wchar_t* out) {
    char c;
    if (!impl_of(el)->next(c)) return 0;
    *out = static_cast<wchar_t>(static_cast<unsigned char>(c));
    return 1;
}

// F3: the rest of the last command line at the end of this one.
unsigned char key_f3(EditLine* el, int) {
    LineEditor::Impl* d = impl_of(el);
    const LineInfo* li = el_line(el);
    size_t length = static_cast<size_t>(li->lastchar - li->buffer);
    std::string add = LineEditor::f3_copy(d->last, length);
    if (add.empty()) return CC_NORM;
    el_cursor(el, static_cast<int>(li->lastchar - li->cursor));
    el_insertstr(el, add.c_str());
    return CC_REFRESH;
}

unsigned char key_redraw(EditLine*, int) { return CC_REDISPLAY; }

// Ctrl-C, as at DOS's prompt: "^C", a line end and a fresh prompt; the line
// typed so far is dropped (an empty command line is read).
unsigned char key_cancel(EditLine* el, int) {
    const LineInfo* li = el_line(el);
    el_cursor(el, static_cast<int>(li->lastchar - li->cursor));
    li = el_line(el);
    std::fputs("^C\r\n", stdout);
    std::fflush(stdout);
    el_deletestr(el, static_cast<int>(li->cursor - li->buffer));
    el_insertstr(el, "\n");
    return CC_NEWLINE;
}

// Esc, as at DOS's prompt: "\" after the line, which is dropped, and a
// fresh line below it (read() asks for it again, in the same column).
unsigned char key_escape(EditLine* el, int) {
    const LineInfo* li = el_line(el);
    el_cursor(el, static_cast<int>(li->lastchar - li->cursor));
    li = el_line(el);
    std::fputs("\\\r\n", stdout);
    std::fflush(stdout);
    el_deletestr(el, static_cast<int>(li->cursor - li->buffer));
    el_insertstr(el, "\n");
    impl_of(el)->escaped = true;
    return CC_NEWLINE;
}

}  // namespace

LineEditor::LineEditor(std::function<bool(char&)> next) : impl_(new Impl) {
    impl_->next = std::move(next);
    impl_->hist = history_init();
    HistEvent ev;
    history(impl_->hist, &ev, H_SETSIZE, 200);
    history(impl_->hist, &ev, H_SETUNIQUE, 1);
    impl_->el = el_init("q7pc", stdin, stdout, stderr);
    EditLine* el = impl_->el;
    el_set(el, EL_CLIENTDATA, impl_);
    el_set(el, EL_EDITOR, "emacs");
    el_set(el, EL_SIGNAL, 1);
    el_set(el, EL_PROMPT, prompt_of);
    el_set(el, EL_HIST, history, impl_->hist);
    el_set(el, EL_GETCFN, read_byte);
    el_set(el, EL_ADDFN, "q7-f3", "DOS F3: the rest of the last command line", key_f3);
    el_set(el, EL_ADDFN, "q7-redraw", "draw the prompt and the line again", key_redraw);
    // F3 as xterm, the VT220 and the Linux console send it.
    for (const char* seq : {"\\eOR", "\\e[13~", "\\e[[C"}) el_set(el, EL_BIND, seq, "q7-f3", nullptr);
    el_set(el, EL_BIND, "\\e[999~", "q7-redraw", nullptr);
    el_set(el, EL_ADDFN, "q7-cancel", "DOS Ctrl-C: drop the line, a fresh prompt", key_cancel);
    el_set(el, EL_BIND, "^C", "q7-cancel", nullptr);
    el_set(el, EL_ADDFN, "q7-escape", "DOS Esc: cancel the line, type it afresh", key_escape);
    el_set(el, EL_BIND, "\\e[998~", "q7-escape", nullptr);
    // Ctrl-C and Ctrl-\ reach the editor as bytes, not as signals.
    el_set(el, EL_SETTY, "-d", "-isig", nullptr);
    el_set(el, EL_BIND, "\\e[1~", "ed-move-to-beg", nullptr);
    el_set(el, EL_BIND, "\\e[4~", "ed-move-to-end", nullptr);
    el_set(el, EL_BIND, "\\e[3~", "ed-delete-next-char", nullptr);
}

LineEditor::~LineEditor() {
    el_end(impl_->el);
    history_end(impl_->hist);
    delete impl_;
}

bool LineEditor::read(const std::string& prompt, std::string& line) {
    impl_->prompt = prompt;
    int count = 0;
    const char* got = nullptr;
    for (;;) {
        impl_->escaped = false;
        got = el_gets(impl_->el, &count);
        if (!got || count <= 0) return false;
        if (!impl_->escaped) break;
        // After Esc the line starts again below, in the column the first
        // one started in (the width of the prompt's last line).
        size_t nl = prompt.find_last_of('\n');
        size_t width = 0;
        for (unsigned char c : prompt.substr(nl == std::string::npos ? 0 : nl + 1))
            if (c >= 0x20 && (c < 0x80 || c >= 0xC0)) ++width;
        impl_->prompt = std::string(width, ' ');
    }
    line.assign(got, static_cast<size_t>(count));
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (!line.empty()) {
        HistEvent ev;
        history(impl_->hist, &ev, H_ENTER, line.c_str());
        impl_->last = line;
    }
    return true;
}

}  // namespace q7pc

// libedit keeps the names and help texts of the functions added with
// EL_ADDFN (copied with wcsdup) past el_end: not a leak of q7pc's, and the
// only wcsdup in the program.  Read by LeakSanitizer in the sanitizer build.
extern "C" const char* __lsan_default_suppressions() { return "leak:wcsdup\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
