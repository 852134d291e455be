#include "expand/expand.h"
#include "install/files.h"
#include "install/paths.h"
#include "install/screen.h"
#include "rt/dos.h"
#include "rt/io.h"
#include "rt/path.h"
#include "rt/printf.h"
#include "rt/stream.h"
#include "rt/string.h"

namespace install {

char AdiDirectory[10];

namespace {

// A status text from a format and one or two paths, made to fit the line.
void say(const char* format, const char* a, const char* b = nullptr) { ShowStatusPaths(format, a, b); }
void fail(const char* format, const char* a, const char* b = nullptr) { StatusPromptPaths(format, a, b); }

// The blocks an append reads before it looks for Esc.
enum : uint16_t { APPEND_BLOCK = 8192 };

// Where an existing file ended before text was added to it: its length
// (without a DOS end-of-file mark that ended it, which is dropped so that
// the text is not hidden from readers that stop at the mark), whether that
// mark was there, its date and time, and whether what is left ends inside a
// line (text left, and no line feed as its last byte).
struct FileEnd {
    uint32_t size;
    uint16_t date, time;
    bool mark;
    bool open_line;
};

bool prepare_end(const char* path, FileEnd* end) {
    end->mark = end->open_line = false;
    int16_t h = rt::dos_open(path, rt::DOS_READWRITE);
    if (h < 0) return false;
    uint8_t last = 0;
    bool ok = rt::dos_seek(h, 0, rt::DOS_SEEK_END, &end->size) && rt::dos_get_ftime(h, &end->date, &end->time);
    if (ok && end->size > 0) {
        ok = rt::dos_seek(h, (int32_t)end->size - 1, rt::DOS_SEEK_SET, nullptr) &&
             rt::dos_read(h, &last, 1) == 1;
        // A write of no bytes makes the file end at the file pointer.
        if (ok && last == 0x1A) {
            ok = rt::dos_seek(h, (int32_t)end->size - 1, rt::DOS_SEEK_SET, nullptr) && rt::dos_write(h, &last, 0) == 0;
            if (ok) {
                end->size--;
                end->mark = true;
            }
            if (ok && end->size > 0)
                ok = rt::dos_seek(h, (int32_t)end->size - 1, rt::DOS_SEEK_SET, nullptr) &&
                     rt::dos_read(h, &last, 1) == 1;
        }
    }
    end->open_line = ok && end->size > 0 && last != '\n';
    return rt::dos_close(h) && ok;
}

// Puts a file back as it was before an append that failed: the append only
// ever wrote after the old end, so cutting the file there and writing its
// mark again gives the old bytes exactly, with their date and time.  A full
// disk cannot stop this: the cut gives the room back first.
void put_back(const char* path, const FileEnd& end) {
    static const uint8_t MARK = 0x1A;
    int16_t h = rt::dos_open(path, rt::DOS_READWRITE);
    if (h < 0) return;
    if (rt::dos_seek(h, (int32_t)end.size, rt::DOS_SEEK_SET, nullptr) && rt::dos_write(h, &MARK, 0) == 0 && end.mark)
        rt::dos_write(h, &MARK, 1);
    rt::dos_set_ftime(h, end.date, end.time);
    rt::dos_close(h);
}

const char* const ADI_FILES[10][2] = {
    {"RCP_Q7.E_P", "RCP_Q7.EXP"}, {"NEWQ7I.LG_", "NEWQ7I.LGO"}, {"MORVIK.LG_", "MORVIK.LGO"},
    {"12X20.FN_", "12X20.FNT"},   {"12X24.FN_", "12X24.FNT"},   {"15X25.FN_", "15X25.FNT"},
    {"16X30.FN_", "16X30.FNT"},   {"6X9.FN_", "6X9.FNT"},       {"8X16.FN_", "8X16.FNT"},
    {"9X15.FN_", "9X15.FNT"},
};

}  // namespace

int16_t CopyExpanded(const char* source_dir, const char* source_name, const char* dest_dir,
                     const char* dest_name) {
    char source[PATH_SIZE], dest[PATH_SIZE];
    JoinPath(source, source_dir, source_name);
    JoinPath(dest, dest_dir, dest_name);
    say("Copying %s to %s", source, dest);
    // Creating the destination would empty a source that is the same file.
    if (ExpandSameFile(source, dest)) {
        fail("Fail to copy %s to %s", source, dest);
        return -1;
    }

    // Only -1 means the file could not be opened; the library's other
    // refusals give a handle that the copy then reports as failing.
    int16_t in = ExpandOpenFile(source, 0);
    if (in == -1) {
        fail("Fail to open %s", source);
        return -1;
    }
    // The copy is made under a name of its own beside the destination and
    // takes the destination's place only once it is whole: a copy that fails
    // (a full disk, a bad sector, too little memory) leaves an installed
    // file as it was and no partial one.
    char drive[rt::MAX_DRIVE], dir[rt::MAX_DIR], temp[rt::MAX_PATH];
    rt::splitpath(dest, drive, dir, nullptr, nullptr);
    if (!rt::create_temp_beside(drive, dir, "INSTALL", temp, sizeof temp)) {
        ExpandClose(in);
        fail("Fail to create %s", dest);
        return -1;
    }
    // An existing destination that DOS would not let us replace (read-only,
    // a directory) is refused before anything is copied.
    int16_t attr = rt::dos_get_attr(dest);
    if (attr >= 0 && (attr & (rt::DOS_ATTR_READONLY | rt::DOS_ATTR_DIRECTORY | rt::DOS_ATTR_LABEL))) {
        ExpandClose(in);
        rt::dos_delete(temp);
        fail("Fail to create %s", dest);
        return -1;
    }
    int16_t out = ExpandOpenFile(temp, 1);
    if (out == -1) {
        ExpandClose(in);
        rt::dos_delete(temp);
        fail("Fail to open %s", dest);
        return -1;
    }
    int32_t result = ExpandCopy(in, out);
    ExpandClose(in);
    ExpandClose(out);
    if (ExpandFailed(result)) {
        rt::dos_delete(temp);
        fail("Fail to copy %s to %s", source, dest);
        return -1;
    }
    if ((attr >= 0 && !rt::dos_delete(dest)) || !rt::dos_rename(temp, dest)) {
        // The old file stays where it could not be deleted; where only the
        // rename failed, the whole copy is kept under its own name.
        if (rt::dos_get_attr(dest) >= 0) rt::dos_delete(temp);
        fail("Fail to create %s", dest);
        return -1;
    }
    return 0;
}

int16_t AppendFile(const char* source, const char* dest) {
    say("Appending %s to %s", source, dest);
    rt::Stream* in = rt::fopen(source, "rt");
    if (!in) {
        fail("Fail to open %s", source);
        return -1;
    }
    // A failure is told only once the destination is as it was: the user
    // may end the program at the prompt (Ctrl-C), and no half-appended
    // file may be left for that.
    const char* failed = nullptr;
    const char* failed_path = dest;
    FileEnd end;
    const bool existed = FileExists(dest, 0);
    rt::Stream* out;
    if (existed) {
        out = prepare_end(dest, &end) ? rt::fopen(dest, "at") : nullptr;
        if (!out) failed = "Fail to open %s";
    } else {
        end.mark = end.open_line = false;
        out = rt::fopen(dest, "wt");
        if (!out) failed = "Fail to create %s";
    }
    // The block lives outside the program's segment; without room for it
    // the append cannot run.
    uint16_t block = 0;
    if (out && !rt::dos_alloc(APPEND_BLOCK / 16, &block)) {
        failed = "Fail to read data from %s";
        failed_path = source;
    }
    // A last line without its line end would run into the first line
    // appended.
    bool open_line = end.open_line, stopped = false;
    while (block) {
        uint16_t n = 0;
        for (; n < APPEND_BLOCK; n++) {
            int c = rt::fgetc(in);
            if (c < 0) break;
            pc::poke8(block, n, (uint8_t)c);
        }
        if (rt::ferror(in)) {
            failed = "Fail to read data from %s";
            failed_path = source;
            break;
        }
        if (n == 0) break;
        // Esc before a block is written keeps that block out of the file.
        if ((stopped = EscPressed())) break;
        bool written = true;
        if (open_line) {
            written = rt::fputc('\n', out) >= 0;
            open_line = false;
        }
        for (uint16_t i = 0; i < n && written; i++) written = rt::fputc(pc::peek8(block, i), out) >= 0;
        if (!written || rt::fflush(out) != 0) {
            failed = "Fail to write data to %s";
            break;
        }
        if ((stopped = EscPressed())) break;
    }
    if (block) rt::dos_free(block);
    rt::fclose(in);
    // The last buffered bytes go out with the close.
    if (out && rt::fclose(out) != 0 && !failed && !stopped) failed = "Fail to write data to %s";
    if (failed) {
        // A file the append made goes again; an old one is cut back to its
        // old end (also when only its mark was dropped).
        if (!existed) {
            if (out) rt::dos_delete(dest);
        } else if (out || end.mark) {
            put_back(dest, end);
        }
        fail(failed, failed_path);
        return -1;
    }
    return stopped ? -1 : 1;
}

void FormAdiDirectory() {
    if (DestDir[0] && DestDir[1] == ':') {
        AdiDirectory[0] = DestDir[0];
        AdiDirectory[1] = ':';
        rt::strcpy(AdiDirectory + 2, "\\MORVIK");
    } else {
        rt::strcpy(AdiDirectory, "\\MORVIK");
    }
}

int16_t InstallAdiCommon() {
    FormAdiDirectory();
    rt::mkdir(AdiDirectory);
    for (const auto& f : ADI_FILES)
        if (CopyExpanded(SourceDir, f[0], AdiDirectory, f[1]) != 0) return 0;
    return 1;
}

}  // namespace install
