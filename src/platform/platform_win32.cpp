// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Win32 implementation of the platform layer (64-bit Windows).
//
// Output goes straight to the standard-output handle with WriteFile: bytes
// leave exactly as the engine wrote them, each line ending in a bare "\n".
// The C runtime's text mode would turn that into "\r\n"; GUIs on Windows
// (WinBoard, Arena, Cute Chess, BanksiaGUI) split lines on "\n" and accept
// either, so the engine writes the same bytes on every platform.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <mmsystem.h>

#include <fcntl.h>
#include <io.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>

#include "platform/memory.h"
#include "platform/platform.h"

namespace platform {

void prepareStandardStreams() {
    // The tools print through the C runtime; binary mode keeps their output
    // byte-identical to the other builds' too.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

std::size_t readInput(char* buffer, std::size_t capacity) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE) return 0;
    const DWORD wanted = capacity > MAXDWORD ? MAXDWORD : static_cast<DWORD>(capacity);
    DWORD got = 0;
    // A pipe whose writer has gone fails with ERROR_BROKEN_PIPE: for the
    // engine that is the end of input, like a read of 0 bytes.
    if (!ReadFile(input, buffer, wanted, &got, nullptr)) return 0;
    return got;
}

void writeOutput(const char* text, std::size_t length) {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE) return;
    while (length > 0) {
        const DWORD chunk = length > MAXDWORD ? MAXDWORD : static_cast<DWORD>(length);
        DWORD written = 0;
        if (!WriteFile(output, text, chunk, &written, nullptr) || written == 0) {
            // The GUI closed our output: no move or answer can reach anyone
            // any more, so the engine ends here instead of searching and
            // waiting on for nobody (the same end as a broken pipe on POSIX).
            // Windows reports a pipe closed by its reader as "no data" or
            // "broken pipe"; wine reports it as "not connected".
            const DWORD error = GetLastError();
            if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED)
                ExitProcess(0);
            return;
        }
        text += written;
        length -= written;
    }
}

std::uint32_t milliseconds() { return timeGetTime(); }

void ignoreInterrupts() {
    // Ctrl+C (or a console control event a GUI might send) must not end the
    // engine. A closed output pipe raises no signal on Windows: WriteFile
    // just fails.
    SetConsoleCtrlHandler(nullptr, TRUE);
}

// The search recurses on the stack with its move lists and position copies;
// a thread gets the same room a POSIX thread gets by default.
struct ThreadState {
    HANDLE handle = nullptr;
    ThreadEntry entry = nullptr;
    void* argument = nullptr;
};

namespace {

constexpr SIZE_T ThreadStackBytes = 8u << 20;

DWORD WINAPI runEntry(LPVOID parameter) {
    auto* state = static_cast<ThreadState*>(parameter);
    state->entry(state->argument);
    return 0;
}

}  // namespace

Thread::Thread() : state(new ThreadState) {}

Thread::~Thread() {
    joinThread(*this, JoinWithoutLimit);
    delete state;
}

bool startThread(Thread& thread, ThreadEntry entry, void* argument) {
    ThreadState& state = *thread.state;
    if (state.handle != nullptr) return false;
    state.entry = entry;
    state.argument = argument;
    state.handle =
        CreateThread(nullptr, ThreadStackBytes, runEntry, &state, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    return state.handle != nullptr;
}

bool joinThread(Thread& thread, std::uint32_t timeoutMs) {
    ThreadState& state = *thread.state;
    if (state.handle == nullptr) return true;
    const DWORD wait = timeoutMs == JoinWithoutLimit ? INFINITE : timeoutMs;
    if (WaitForSingleObject(state.handle, wait) != WAIT_OBJECT_0) return false;
    CloseHandle(state.handle);
    state.handle = nullptr;
    return true;
}

bool threadRunning(const Thread& thread) { return thread.state->handle != nullptr; }

// Committed pages are zero-filled on first touch; the commit itself fails
// when the system's commit limit (memory and page file) cannot cover it.
void* allocateZeroPages(std::size_t bytes) {
    if (bytes == 0) return nullptr;
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void releaseZeroPages(void* block, std::size_t) {
    if (block != nullptr) VirtualFree(block, 0, MEM_RELEASE);
}

void makePagesResident(void* block, std::size_t bytes) {
    if (block == nullptr) return;
    // Committed pages are demand-zero: one word of every page is read and
    // written back.
    touchEveryPage(block, bytes);
}

std::size_t availableMemoryBytes() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return 0;
    return static_cast<std::size_t>(status.ullAvailPhys);
}

namespace {

// Large pages need the "lock pages in memory" right, which an administrator
// grants per account and which the process must still enable in its token.
// Whether the adjustment worked shows in the allocation that follows.
void enableLockMemoryPrivilege() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return;
    TOKEN_PRIVILEGES privileges{};
    if (LookupPrivilegeValueA(nullptr, "SeLockMemoryPrivilege", &privileges.Privileges[0].Luid)) {
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    }
    CloseHandle(token);
}

}  // namespace

void* allocateLargeBlock(std::size_t bytes, HugePages& hugePages) {
    const SIZE_T largePage = GetLargePageMinimum();
    if (largePage != 0) {
        enableLockMemoryPrivilege();
        const SIZE_T rounded = (bytes + largePage - 1) / largePage * largePage;
        void* block = VirtualAlloc(nullptr, rounded, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE);
        if (block != nullptr) {
            hugePages = HugePages::Explicit;
            return block;
        }
    }
    // The usual case: no right to large pages. Committed pages are zero-filled
    // on first touch, so the untouched rest of the table never becomes
    // resident.
    hugePages = HugePages::None;
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void releaseLargeBlock(void* block, std::size_t) {
    if (block != nullptr) VirtualFree(block, 0, MEM_RELEASE);
}

}  // namespace platform
