// SZDD compressor: the 14-byte header and an LZSS stream over the 4096-byte
// ring window that every SZDD expander decodes, chosen by an optimal parse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace pakr {

// Largest input the header's 32-bit expanded size can describe.
constexpr uint64_t MAX_INPUT = 0xFFFFFFFFu;
constexpr size_t HEADER_SIZE = 14;

struct Options {
    // How deep the match finder's search trees are walked per position.
    // Deep enough, every position gets the longest match the window holds;
    // a small depth trades a little size for time on unusual data.
    unsigned max_depth = 4096;
};

// Appends the SZDD file for data[0..size) to `out`: header with `stored_char`
// (the last character of the uncompressed name, 0 when there was none) and
// the compressed stream.  Returns false, appending nothing, when size is
// larger than MAX_INPUT.
bool compress(const uint8_t* data, size_t size, std::vector<uint8_t>& out,
              uint8_t stored_char = 0, const Options& options = Options());

// The stream alone, without the header.
void compress_stream(const uint8_t* data, size_t size, std::vector<uint8_t>& out,
                     const Options& options = Options());

// The header alone.
void write_header(uint32_t expanded_size, uint8_t stored_char, std::vector<uint8_t>& out);

// Name rules.  The last path component is what follows the last '/', '\' or
// ':'; its extension is everything after its first '.'.
//   HZTUNE.EXE -> HZTUNE.EX_  stored 'E'  (extension of three or more)
//   FILE.C     -> FILE.C_     stored 0    (extension of fewer than three)
//   README     -> README._    stored 0    (no extension)
struct CompressedName {
    std::string name;     // the whole path with the last component renamed
    uint8_t stored_char;  // what goes into the header
};
CompressedName compressed_name(const std::string& path);

// The header's character for an uncompressed file of this name.
inline uint8_t stored_char_for(const std::string& path) { return compressed_name(path).stored_char; }

// The pakr command (command.cpp): the arguments as main gets them, the
// usage text on `out` when asked for, messages on `err`; the exit code.
int command(int argc, char** argv, std::FILE* out, std::FILE* err);
// Removes the temporary file the command is writing, if any (for a signal
// handler).
void remove_temp();

}  // namespace pakr
