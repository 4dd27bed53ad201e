// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// POSIX implementation of the platform layer (Linux and other Unixes).
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/memory.h"
#include "platform/platform.h"

namespace platform {

void prepareStandardStreams() {}  // POSIX streams never translate newlines

std::size_t readInput(char* buffer, std::size_t capacity) {
    for (;;) {
        ssize_t n = ::read(STDIN_FILENO, buffer, capacity);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return 0;
    }
}

void writeOutput(const char* text, std::size_t length) {
    while (length > 0) {
        ssize_t n = ::write(STDOUT_FILENO, text, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            // The GUI closed our output: no move or answer can reach anyone
            // any more, so the engine ends here instead of searching and
            // waiting on for nobody. Nothing is held that needs closing.
            if (errno == EPIPE) std::_Exit(0);
            return;
        }
        text += n;
        length -= static_cast<std::size_t>(n);
    }
}

std::uint32_t milliseconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

void ignoreInterrupts() {
    ::signal(SIGINT, SIG_IGN);
    // A GUI that closes our output must not kill us mid-line with SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
}

// The thread and its end, which joinThread waits for with a time limit (a
// std::thread can only be joined without one). A Linux thread has the 8 MiB
// stack of the main thread by default.
struct ThreadState {
    std::mutex mutex;
    std::condition_variable done;
    std::thread thread;
    bool finished = true;  // guarded by mutex
    ThreadEntry entry = nullptr;
    void* argument = nullptr;
};

namespace {

void runEntry(ThreadState* state) {
    state->entry(state->argument);
    std::lock_guard<std::mutex> lock(state->mutex);
    state->finished = true;
    state->done.notify_all();
}

}  // namespace

Thread::Thread() : state(new ThreadState) {}

Thread::~Thread() {
    if (state->thread.joinable()) state->thread.join();
    delete state;
}

bool startThread(Thread& handle, ThreadEntry entry, void* argument) {
    ThreadState& state = *handle.state;
    if (state.thread.joinable()) return false;
    state.entry = entry;
    state.argument = argument;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.finished = false;
    }
    try {
        state.thread = std::thread(runEntry, &state);
    } catch (...) {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.finished = true;
        return false;
    }
    return true;
}

bool joinThread(Thread& handle, std::uint32_t timeoutMs) {
    ThreadState& state = *handle.state;
    if (!state.thread.joinable()) return true;
    {
        std::unique_lock<std::mutex> lock(state.mutex);
        if (!state.done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&state] { return state.finished; }))
            return false;
    }
    state.thread.join();
    return true;
}

bool threadRunning(const Thread& handle) { return handle.state->thread.joinable(); }

namespace {
constexpr std::size_t HugePageBytes = 2u << 20;
std::size_t roundToHugePages(std::size_t bytes) { return (bytes + HugePageBytes - 1) / HugePageBytes * HugePageBytes; }

// An anonymous private mapping: its pages read as zero and take memory only
// when written. The kernel's overcommit accounting refuses a size the
// machine cannot back. The block is aligned to a huge page (the mapping is
// made one huge page larger and trimmed), so that transparent huge pages
// can back all of it; `transparent` tells whether the kernel takes the
// advice to use them.
void* mapZeroPages(std::size_t bytes, bool& transparent) {
    transparent = false;
    if (bytes == 0 || bytes > (std::size_t{1} << 62)) return nullptr;
    const std::size_t rounded = roundToHugePages(bytes);
    const std::size_t mapped = rounded + HugePageBytes;
    void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    auto* base = static_cast<char*>(p);
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(base);
    const std::size_t head = (HugePageBytes - address % HugePageBytes) % HugePageBytes;
    if (head != 0) ::munmap(base, head);
    const std::size_t tail = mapped - head - rounded;
    if (tail != 0) ::munmap(base + head + rounded, tail);
#ifdef MADV_HUGEPAGE
    transparent = ::madvise(base + head, rounded, MADV_HUGEPAGE) == 0;
#endif
    return base + head;
}
}  // namespace

void* allocateZeroPages(std::size_t bytes) {
    bool transparent = false;
    return mapZeroPages(bytes, transparent);
}

void releaseZeroPages(void* block, std::size_t bytes) {
    if (block != nullptr) ::munmap(block, roundToHugePages(bytes));
}

void makePagesResident(void* block, std::size_t bytes) {
    if (block == nullptr || bytes == 0) return;
#ifdef MADV_POPULATE_WRITE
    // The kernel faults the range in for writing in one call (Linux 5.14
    // on), in huge pages where the mapping takes them.
    if (::madvise(block, roundToHugePages(bytes), MADV_POPULATE_WRITE) == 0) return;
#endif
    // Otherwise one word of every page is read and written back.
    touchEveryPage(block, bytes);
}

std::size_t availableMemoryBytes() {
#ifdef __linux__
    if (std::FILE* meminfo = std::fopen("/proc/meminfo", "r")) {
        char line[128];
        unsigned long long kib = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, meminfo) != nullptr)
            found = std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1;
        std::fclose(meminfo);
        if (found) return static_cast<std::size_t>(kib) * 1024u;
    }
#endif
#ifdef _SC_AVPHYS_PAGES
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long pageBytes = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageBytes > 0) return static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageBytes);
#endif
    return 0;
}

// Explicit huge pages (MAP_HUGETLB) where the system has them reserved,
// otherwise zero pages advised for transparent huge pages. Either way a
// fresh anonymous mapping: zero until written.
void* allocateLargeBlock(std::size_t bytes, HugePages& hugePages) {
    hugePages = HugePages::None;
#ifdef MAP_HUGETLB
    void* p = ::mmap(nullptr, roundToHugePages(bytes), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_HUGETLB, -1, 0);
    if (p != MAP_FAILED) {
        hugePages = HugePages::Explicit;
        return p;
    }
#endif
    bool transparent = false;
    void* q = mapZeroPages(bytes, transparent);
    if (q != nullptr && transparent) hugePages = HugePages::Transparent;
    return q;
}

void releaseLargeBlock(void* block, std::size_t bytes) {
    if (block != nullptr) ::munmap(block, roundToHugePages(bytes));
}

}  // namespace platform
