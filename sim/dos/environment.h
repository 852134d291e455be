// DOS environment blocks, read and changed where they lie in the simulated
// PC's memory: the one place a process's environment is kept.
//
// A block is a list of "NAME=value" strings, each ended by a NUL, with an
// empty string after the last (so the list ends in a double NUL; a block
// with no strings starts with two NULs here, as this DOS copies an empty
// environment).  From DOS 3 on a word 0001h and the program's full path
// follow; a change keeps them.  The room a block has is its memory control
// block's size; a block that is not a DOS memory block can only keep its
// length.
//
// SET names are stored in capitals by the command interpreter; a lookup
// here compares names exactly, as DOS's own does.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sim {

class Hardware;

// The strings of the block at `seg` ("NAME=value"), in order.
std::vector<std::string> env_block_strings(const Hardware& m, uint16_t seg);
// The strings split at their first '='.
std::vector<std::pair<std::string, std::string>> env_block_vars(const Hardware& m, uint16_t seg);
// The value of NAME, "" when it is not set.
std::string env_block_get(const Hardware& m, uint16_t seg, const std::string& name);
// NAME set to `value` in place (a new name goes last), or removed when
// `value` is empty.  False, and the block unchanged, when it has no room.
bool env_block_set(Hardware& m, uint16_t seg, const std::string& name, const std::string& value);
// The block's strings replaced by `vars` (the path after them kept).
// False, and the block unchanged, when it has no room.
bool env_block_write(Hardware& m, uint16_t seg, const std::vector<std::string>& vars);
// Bytes the block holds now (strings, double NUL and path), and the bytes
// it has room for.
uint32_t env_block_used(const Hardware& m, uint16_t seg);
uint32_t env_block_room(const Hardware& m, uint16_t seg);

}  // namespace sim
