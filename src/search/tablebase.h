// Syzygy endgame tables: loading from a list of folders, the win/draw/loss
// probe of a position and the ranking of root moves by distance to zeroing,
// all through Fathom, the prober Debian ships as libfathom.
//
// Fathom keeps its tables in global state of its own (the folder list, the
// table index, the mapped files): that is its design, and a process has one
// set of tables. On our side one Tablebases record owns that state; there is
// no second one, and nothing else calls Fathom. Debian builds the library
// without its internal locking (TB_NO_THREADS), and a table is mapped and
// set up on its first probe; so every probe holds the record's lock, which
// makes probes from several search threads safe. Loading must not run while
// a search probes.
//
// A build without the library (ZELVO_SYZYGY=OFF, or where it was not found)
// keeps this interface: nothing loads and every probe has no result.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "position/position.h"

// The tables' result for the side to move. A cursed win is a win that the
// 50-move rule turns into a draw, a blessed loss a loss that it saves.
enum class Wdl : std::int8_t { Loss = -2, BlessedLoss = -1, Draw = 0, CursedWin = 1, Win = 2 };

// The other side's view of the same result.
constexpr Wdl opposite(Wdl wdl) { return static_cast<Wdl>(-static_cast<int>(wdl)); }

// Whether this build probes tables at all.
bool tablebasesBuiltIn();

// The separator of the folders in a path list: ':' on Linux, ';' on Windows,
// as the tables' path option is written by convention (and as Fathom reads it).
#ifdef _WIN32
constexpr char TablebasePathSeparator = ';';
#else
constexpr char TablebasePathSeparator = ':';
#endif

// The tables stay mapped until the next load or the end of the process:
// Fathom's release writes a line to standard error for every table it unmaps
// (it takes munmap's success for a failure), so it happens only when a new
// path replaces the old one, and a load silences standard error meanwhile
// (xboard reads such a line as the engine's failure to start).
struct Tablebases {
    // The most men (kings included) of a loaded table, 0 when none is loaded:
    // no position with more men is probed.
    int largest = 0;
    // Guards every call into Fathom (see above); the record cannot be copied.
    std::mutex lock;
};

// What loading found.
struct TablebaseLoad {
    int largest = 0;    // Fathom's TB_LARGEST: most men of a loaded table
    int wdlFiles = 0;   // readable .rtbw and .rtbz files in the folders
    int dtzFiles = 0;
    // One line ("\n"-terminated) for each folder of the list that is
    // missing, not a folder or unreadable, and each table file that cannot
    // be read or is cut short; empty when all is well. The front end reports
    // it once. Fathom itself passes missing folders by in silence, and of a
    // table cut short it writes a line of its own to standard error and one
    // ("info string Incomplete tablebase file ...") to standard output.
    std::string problems;
};

// Loads the tables of every folder in `pathList` (folders separated by
// TablebasePathSeparator; empty entries are skipped), replacing any loaded
// before. An empty list, or "<empty>" (the conventional empty value of the
// path option), releases the tables. No search may probe meanwhile.
TablebaseLoad loadTablebases(Tablebases& tables, std::string_view pathList);

// Win/draw/loss of `pos` for its side to move, or no result: when castling
// rights remain, the 50-move counter is above 0, the position has more men
// than `largest`, or its table is not loaded. The tables hold the result for
// a fresh 50-move counter and no castling; Fathom refuses anything else, so
// the search probes right after a capture or pawn move. An en-passant
// capture the position allows is taken into account.
std::optional<Wdl> probeWdl(Tablebases& tables, const Position& pos);

// The ranking of root moves, as Stockfish's root_probe and root_probe_wdl
// give it. Every legal move of the engine (which promotes to a queen only)
// gets a rank: a higher rank is a better move, and the moves of the best rank
// keep the best result the tables give:
//   DTZ tables present: dtz > 0 (a win) ranks RootRankWin when dtz plus the
//     50-move counter is at most 99 and no position has repeated since the
//     last capture or pawn move (certain wins rank equally, unless rankDtz:
//     then RootRankWin - dtz, the quickest conversion first); otherwise
//     RootRankWin / 2 - (dtz + counter), so that the quickest conversion
//     comes first where the 50-move rule is near. A draw ranks 0. A loss
//     ranks -RootRankWin (with rankDtz, -RootRankWin + |dtz|: the longest
//     resistance first), or -RootRankWin / 2 + |dtz| + counter once
//     2 |dtz| + counter reaches 100 and a 50-move draw comes in sight.
//   WDL tables only: Win RootRankWin, CursedWin RootRankWin - 101, Draw 0,
//     BlessedLoss -RootRankWin + 101, Loss -RootRankWin.
constexpr int RootRankWin = 1 << 18;

struct RootProbeOptions {
    bool rankDtz = false;      // rank certain wins and losses by DTZ as well
    bool hasRepeated = false;  // a position has occurred twice since the last capture or pawn move
    // Moves after which the game is drawn by repetition (the caller knows the
    // game's history): they count as draws whatever the tables say.
    std::span<const Move> repetitionDraws = {};
};

struct RootTableMove {
    Move move;
    Wdl wdl;   // after the move, for the root's side; with DTZ, counting the 50-move counter
    int dtz;   // plies to the next capture or pawn move counted from the root, signed
               // as the result (> 0 a win, 0 a draw); 0 when only WDL tables ranked
    int rank;  // see RootRankWin
};

struct RootTableProbe {
    Wdl wdl = Wdl::Draw;  // the root's result
    int dtz = 0;          // the root's distance to zeroing (0 without DTZ tables)
    bool byDtz = false;   // ranked with the DTZ tables, not by WDL alone
    int count = 0;        // moves[0 .. count): every legal move, best rank first
    int kept = 0;         // moves[0 .. kept): the moves of the best rank
    RootTableMove moves[MaxMoves];
};

// Ranks the root moves of `pos` into `out`, sorted by rank, best first (moves
// of one rank in the generator's order). False when the tables cannot rank
// them: castling rights remain, the position has more men than `largest`, a
// table is missing, or there is no legal move (the search knows mate and
// stalemate itself). With DTZ tables the 50-move counter counts; where a
// DTZ table is missing the WDL tables rank (byDtz false). (Fathom needs no
// DTZ table for a draw, nor where a capture or pawn move decides each
// result: such roots are ranked by distance even with WDL tables alone.)
bool probeRoot(Tablebases& tables, const Position& pos, const RootProbeOptions& options, RootTableProbe& out);
