// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// The few operating-system services the engine needs. Everything that talks
// to the OS lives behind these functions, so another platform needs only its
// own implementation file beside the POSIX one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Called first thing in main: the standard streams pass bytes unchanged (no
// newline translation), so every build writes the same bytes.
void prepareStandardStreams();

// Blocking read of standard input; returns the number of bytes read, 0 at end
// of input (or on a read error).
std::size_t readInput(char* buffer, std::size_t capacity);

// Writes a whole line (or any text) to standard output in one call, so lines
// of the two threads never interleave. When the reader has closed standard
// output the process ends at once with exit code 0.
void writeOutput(const char* text, std::size_t length);

// Milliseconds from an arbitrary origin, wrapping at 2^32 like the engine's
// search clock expects.
std::uint32_t milliseconds();

// Ignore SIGINT: xboard interrupts engines that did not declare sigint=0.
void ignoreInterrupts();

// A thread of the engine's: a handle that runs one function at a time on a
// system thread with the stack of the main thread (8 MiB: the search
// recurses with its move lists and position copies). The handle holds no
// more than that; a thread still running when its handle goes is waited for.
struct ThreadState;  // the system's side, per platform
struct Thread {
    Thread();
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ThreadState* state;
};
using ThreadEntry = void (*)(void* argument);
// Runs entry(argument) on the handle's thread. False when the handle's last
// thread has not been joined yet, or the system gives no thread.
bool startThread(Thread& thread, ThreadEntry entry, void* argument);
// Waits up to `timeoutMs` for the thread to end. Returns true when it has
// ended (and is joined) or none was started, false on timeout.
bool joinThread(Thread& thread, std::uint32_t timeoutMs);
constexpr std::uint32_t JoinWithoutLimit = 0xFFFFFFFFu;
// Started and not yet joined.
bool threadRunning(const Thread& thread);

// A block of `bytes` fresh pages that read as zero, reserved from the
// system but not touched: a page becomes resident only when it is first
// written, so a large table costs memory only for the part a search uses.
// Huge pages where the system offers them on request. nullptr when the
// system will not give that much (the request is refused, nothing else
// happens). Released only with releaseZeroPages and the same size.
void* allocateZeroPages(std::size_t bytes);
void releaseZeroPages(void* block, std::size_t bytes);
// Makes the first `bytes` of a block of allocateZeroPages resident now, each
// page written once with what it holds (nothing changes), so that the
// system's work for them is done here rather than page by page in whatever
// writes them first.
void makePagesResident(void* block, std::size_t bytes);
// Memory the system can give without taking it from anything else (Linux:
// MemAvailable; Windows: available physical memory); 0 when not known.
std::size_t availableMemoryBytes();

// A block of `bytes` that reads as zero, in huge pages when the system
// grants them (explicit large pages first, then transparent huge pages);
// `hugePages` tells how it was obtained. nullptr when the system will not
// give that much. Released only with releaseLargeBlock and the same size.
enum class HugePages { Explicit, Transparent, None };
void* allocateLargeBlock(std::size_t bytes, HugePages& hugePages);
void releaseLargeBlock(void* block, std::size_t bytes);
// allocateLargeBlock for a table the engine cannot do without: when the
// system refuses, the user is told and the program ends.
void* allocateLargeBlockOrExit(std::size_t bytes, HugePages& hugePages);

}  // namespace platform
