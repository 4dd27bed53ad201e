// Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
// SPDX-License-Identifier: GPL-3.0-or-later

// Drives the real engine executable through pipes, as a GUI does: write
// command lines to its standard input, read its output line by line.
// Waits have generous limits that only bound a failing test; the tests
// assert on what the engine prints, never on how long it took.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace protocoltest {

// Limit for anything the engine should do soon; only a hung engine hits it.
constexpr int GenerousMs = 120000;

struct EngineProcess {
    pid_t pid = -1;
    int toEngine = -1;
    int fromEngine = -1;
    std::string pending;              // bytes read but not yet split into lines
    std::vector<std::string> lines;   // every line read so far
    std::size_t consumed = 0;         // lines already returned by waitForLine
    std::string stderrPath;
    bool exited = false;
    int status = 0;
    int pingsSent = 0;                // numbers the syncs' "ping N"
};

// `addressSpace` bytes, when not 0, limit the engine's address space (as
// `ulimit -v` does).
inline bool startEngine(EngineProcess& engine, const char* path, rlim_t addressSpace = 0) {
    // ZELVO_ENGINE_UNDER_TEST names another engine program to drive with the
    // same tests (the Windows build under wine, through a wrapper script).
    if (const char* other = std::getenv("ZELVO_ENGINE_UNDER_TEST"); other != nullptr && *other != '\0') path = other;
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return false;
    // The engine's standard error goes to a file in the temporary directory
    // (TMPDIR, else /tmp), removed by finishEngine.
    const char* tmpdir = std::getenv("TMPDIR");
    std::string templ = std::string(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp") + "/zelvo-stderr-XXXXXX";
    int err = mkstemp(templ.data());
    if (err < 0) return false;
    engine.stderrPath = templ;
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        close(err);
        if (addressSpace != 0) {
            rlimit limit{addressSpace, addressSpace};
            setrlimit(RLIMIT_AS, &limit);
        }
        execl(path, path, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err);
    engine.pid = pid;
    engine.toEngine = in[1];
    engine.fromEngine = out[0];
    signal(SIGPIPE, SIG_IGN);
    return true;
}

inline void send(EngineProcess& engine, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(engine.toEngine, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

inline void closeInput(EngineProcess& engine) {
    if (engine.toEngine >= 0) close(engine.toEngine);
    engine.toEngine = -1;
}

// Reads what is available within `timeoutMs`; false at end of output.
inline bool readSome(EngineProcess& engine, int timeoutMs) {
    pollfd fd{engine.fromEngine, POLLIN, 0};
    int ready = poll(&fd, 1, timeoutMs);
    if (ready <= 0) return true;
    char buffer[4096];
    ssize_t n = read(engine.fromEngine, buffer, sizeof buffer);
    if (n <= 0) return false;
    engine.pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t at;
    while ((at = engine.pending.find('\n')) != std::string::npos) {
        engine.lines.push_back(engine.pending.substr(0, at));
        engine.pending.erase(0, at + 1);
    }
    return true;
}

using LineTest = std::function<bool(const std::string&)>;

// Returns the first line not yet consumed that passes `test`, consuming every
// line up to it; "" (and nothing consumed) when none came within the limit.
// Lines skipped over are appended to `skipped` when given.
inline std::string waitForLine(EngineProcess& engine, const LineTest& test, std::vector<std::string>* skipped = nullptr,
                               int limitMs = GenerousMs) {
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        for (std::size_t i = engine.consumed; i < engine.lines.size(); ++i) {
            if (test(engine.lines[i])) {
                if (skipped)
                    skipped->insert(skipped->end(), engine.lines.begin() + static_cast<std::ptrdiff_t>(engine.consumed),
                                    engine.lines.begin() + static_cast<std::ptrdiff_t>(i));
                engine.consumed = i + 1;
                return engine.lines[i];
            }
        }
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (elapsed.count() >= limitMs) return "";
        if (!readSome(engine, 100)) {
            // End of output: look once more at what arrived, then give up.
            for (std::size_t i = engine.consumed; i < engine.lines.size(); ++i)
                if (test(engine.lines[i])) {
                    engine.consumed = i + 1;
                    return engine.lines[i];
                }
            return "";
        }
    }
}

inline LineTest exactly(const std::string& text) {
    return [text](const std::string& line) { return line == text; };
}
inline LineTest startingWith(const std::string& text) {
    return [text](const std::string& line) { return line.compare(0, text.size(), text) == 0; };
}

// A thinking line: depth, score, time, nodes, then the moves.
struct ThinkingLine {
    unsigned depth = 0;
    int score = 0;
    bool ponder = false;  // first move in parentheses
    std::string firstMove;
};

inline bool parseThinking(const std::string& line, ThinkingLine& out) {
    unsigned depth = 0, time = 0;
    int score = 0;
    unsigned long long nodes = 0;
    char first[16] = {0};
    if (std::sscanf(line.c_str(), "%u %d %u %llu %15s", &depth, &score, &time, &nodes, first) != 5) return false;
    out.depth = depth;
    out.score = score;
    std::string move = first;
    out.ponder = move.size() == 6 && move.front() == '(' && move.back() == ')';
    out.firstMove = out.ponder ? move.substr(1, 4) : move;
    return out.firstMove.size() == 4;
}

inline LineTest thinking(const std::function<bool(const ThinkingLine&)>& test = nullptr) {
    return [test](const std::string& line) {
        ThinkingLine t;
        return parseThinking(line, t) && (!test || test(t));
    };
}

inline std::string readStderr(const EngineProcess& engine) {
    std::ifstream in(engine.stderrPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Reads every line an engine that has exited left in the pipe: an engine
// that writes its last line and exits at once is often reaped before that
// line was read.
inline void drainOutput(EngineProcess& engine) {
    if (engine.fromEngine < 0) return;
    for (;;) {
        // readSome counts an empty wait as "more may come", so look first:
        // an empty pipe then ends the drain even if a process the engine
        // left behind still holds the pipe's write end open.
        pollfd fd{engine.fromEngine, POLLIN, 0};
        if (poll(&fd, 1, 0) <= 0 || !readSome(engine, 0)) return;
    }
}

// Waits for the process to end; its exit status, or -1 when it did not end
// within the limit (it is then killed).
inline int waitExit(EngineProcess& engine, int limitMs = GenerousMs) {
    if (engine.exited) return engine.status;
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        int status = 0;
        pid_t done = waitpid(engine.pid, &status, WNOHANG);
        if (done == engine.pid) {
            engine.exited = true;
            engine.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            drainOutput(engine);
            return engine.status;
        }
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (elapsed.count() >= limitMs) {
            kill(engine.pid, SIGKILL);
            waitpid(engine.pid, &status, 0);
            engine.exited = true;
            engine.status = -1;
            return -1;
        }
        readSome(engine, 20);  // keep the pipe drained
    }
}

// Ends the engine (if still running) and releases everything.
inline void finishEngine(EngineProcess& engine) {
    if (!engine.exited && engine.pid > 0) {
        send(engine, "quit\n");
        waitExit(engine);
    }
    closeInput(engine);
    if (engine.fromEngine >= 0) close(engine.fromEngine);
    engine.fromEngine = -1;
    if (!engine.stderrPath.empty()) unlink(engine.stderrPath.c_str());
}

// Square of a coordinate such as "e2": its rank digit.
inline int rankDigit(const std::string& move, int which) { return move[static_cast<std::size_t>(which) * 2 + 1] - '0'; }

}  // namespace protocoltest
