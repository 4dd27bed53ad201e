// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The one reader of input lines for both protocols.
#pragma once

#include <cstddef>

// One read of standard input: at most InputBlockBytes - 1 bytes plus the
// terminating zero. A line longer than that is no command of either
// protocol (a UCI game of several thousand moves still fits).
constexpr std::size_t InputBlockBytes = std::size_t{1} << 16;

// Reads up to `capacity` bytes; 0 at the end of input. Behaves as
// platform::readInput.
using InputReader = std::size_t (*)(char* buffer, std::size_t capacity);

// Gathers reads into whole lines. A read may stop in the middle of a line (a
// fast GUI's burst fills the block, or a pipe hands over a line in pieces):
// the unfinished line is kept at the start of the block and handled whole
// with the next read. A line that does not fit in the block even with
// nothing before it is dropped whole, up to and including its line end;
// none of it is read as commands, and the lines after it are handled as
// usual.
struct LineAssembler {
    char block[InputBlockBytes];
    std::size_t pending = 0;  // bytes of an unfinished line at block[0, pending)
    std::size_t ready = 0;    // bytes handed out by takeLines, zero-terminated
    std::size_t total = 0;    // bytes in the block, the handed-out ones included
    char savedByte = 0;       // the byte the terminating zero covers
    bool discarding = false;  // inside a line longer than the block
    bool dropped = false;     // a line was dropped since the reader last looked (it clears this)
};
// Where the next read goes: `capacity` bytes from the returned pointer.
char* readSpace(LineAssembler& in, std::size_t& capacity);
// After a read of `n` bytes into readSpace: returns how many bytes of whole
// lines now start the block (block[that] is a zero byte), 0 for none. A
// block that ends at a line end is handed out whole.
std::size_t takeLines(LineAssembler& in, std::size_t n);
// After the lines from takeLines were handled: keeps the unfinished rest.
void keepRest(LineAssembler& in);
// At the end of input: hands out an unfinished last line (0 if none).
std::size_t takeLastLine(LineAssembler& in);

