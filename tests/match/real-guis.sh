#!/usr/bin/env bash
# shellcheck disable=SC2317 # collect, endSession and the checks run from traps and waitUntil
# Zelvo, a chess engine. Copyright (C) 2027 the Zelvo developers.
# SPDX-License-Identifier: GPL-3.0-or-later

# The engine in three chess GUIs that people use, each set up the way its
# user sets it up and driven on a virtual display the way its user drives
# it: ChessX 1.4.6 (analysis over the xboard protocol), Scid 4.7 (a
# "serious game" against the engine over UCI) and PyChess 1.0.3 (a whole
# fast game, the engine over the xboard protocol against itself over UCI).
#
#   real-guis.sh ENGINE [OUTPUT_DIR]
#
# ENGINE is the engine's path or a command found on PATH (with /usr/games),
# one that speaks both protocols, as Zelvo does. To prove the harness with
# peers that speak one protocol each, REAL_GUIS_XBOARD_ENGINE and
# REAL_GUIS_UCI_ENGINE name the engine for each protocol instead, as a
# command line (the command, then its arguments, split at spaces), e.g.
# Phalanx without its book (in its book it answers the start position with a
# book move and no thinking) and Stockfish:
#   REAL_GUIS_XBOARD_ENGINE="phalanx -b-" REAL_GUIS_UCI_ENGINE=stockfish \
#       tests/match/real-guis.sh phalanx
# REAL_GUIS_ONLY="chessx scid" runs a subset. Not in CI: it takes two to
# three minutes, most of it PyChess's game.
#
# What is checked, from each GUI's own engine log:
#   ChessX: its analysis pane (Ctrl+F2, Analyze) with the xboard engine.
#     ChessX sends "setboard FEN", "post", "st 3", "go" (3 s is its default
#     move interval; no "new" before); the engine must send thinking lines
#     and the pane must show them (its picture must change from empty).
#   Scid: Play > Serious game with the UCI engine, plain (no options set),
#     the engine Black at 1 min + 1 s, the person White dragging pieces on
#     the board. Scid sends "uci" only after the engine's first line of
#     output (it waits up to 5 s, then sends the game's commands anyway);
#     every move of the person must get "go" and a "bestmove" answer.
#   PyChess: Game > New Game (Ctrl+N), the xboard engine White against the
#     UCI engine Black at 1 min per side (blitz); the game must end by the
#     rules (mate, a draw by rule, resignation), not by an engine's death or
#     a flag, and both engines must have played moves of their own (not
#     only PyChess's book moves).
#
# How each GUI is configured: each runs with a private HOME (and a private
# XDG_RUNTIME_DIR, LANG=C.UTF-8 so that its menus are English) in which the
# script writes the GUI's own configuration files before the start, as the
# GUI itself writes them when its user adds an engine in its dialogs:
#   ChessX: ~/.config/chessx/chessx.ini (Qt's QSettings INI format):
#       [General] BuiltinDbInstalled=true, onlineVersionCheck=false,
#                 onlineTablebases=false
#       [Engines] 0\Name=NAME, 0\Command=PATH, 0\Options=ARGUMENTS,
#                 0\Directory=DIR, 0\Protocol=WinBoard (or UCI),
#                 0\Logging=true
#       [Analysis] Engine=NAME (the engine the first analysis pane uses)
#     With Logging, ChessX writes every line it exchanges with the engine to
#     ~/.local/share/chessx/chessx/data/log/NAME.log ("<-- " sent to the
#     engine, "--> " from it). ChessX still asks at its start whether to
#     download a database; the script answers Escape (Skip Loading). The
#     analysis pane (View > Analysis 1, Ctrl+F2) appears undocked at the top
#     left of the main window; as a person would, the script double-clicks
#     its title bar so it floats, moves it beside the board and clicks its
#     Analyze button.
#   Scid: ~/.scid4.7/config/engines.dat (Tcl, Scid's engine list):
#       engine { Name NAME  Cmd PATH  Args {}  Dir DIR  Elo 0  Time 0
#                URL {}  UCI 1  UCIoptions {} }
#     and ~/.scid4.7/config/options.dat (Tcl, sourced at the start): the tip
#     of the day off; the window layout without the analysis pane (its
#     default layout starts the first engine in it); the serious game's
#     clocks (::uci::uciInfo(wtime3) and the like) at 1 min + 1 s and its
#     book off; and Scid's engine log switches, ::analysis(log_stdout) and
#     ::uci::uciInfo(log_stdout3), on, with a trace that keeps them on when
#     Scid's own files set their defaults later. Scid keeps no log file for
#     the serious game's engine; with the switches it writes every line
#     ("3 Scid  : " sent, "Engine: " received) to its standard output, kept
#     as scid-engine.log. The menu and the board are clicked where they are
#     (the board's square canvas is found among Tk's X windows).
#   PyChess: ~/.config/pychess/engines.json (the engine list, a JSON list of
#     {"name", "protocol": "xboard"|"uci", "command", "workingDirectory",
#     "country", "comment", "level", "recheck": true}) and
#     ~/.config/pychess/config (INI, section [General]): the tips, the
#     download question, sounds, hints, the spy and the online endgame
#     tables off; the New Game dialog's choices as it keeps them:
#     whiteplayercombobox / blackplayercombobox (0 is the human, then the
#     engines sorted by name, its own PyChess.py among them), skillslider1
#     and 2 at 20 (full strength), blitzradio with "ngblitz min" = 1 and
#     "ngblitz gain" = 0. PyChess starts with --log-debug and PATH without
#     /usr/games, so that it finds no other engine; its log
#     (~/.local/share/pychess/DATE.log, kept as pychess.log) holds every line
#     exchanged with each engine and every move with its source ("got
#     move=e2e4 from NAME").
#
# Each GUI has a display of its own, started and ended by the helper every
# xboard test uses (tests/support/virtual-display.sh: a server that answers
# a client before the GUI starts, never resets, and takes only the clients
# with its cookie).
#
# OUTPUT_DIR (default: a new folder zelvo-real-guis-out.XXXXXX in $TMPDIR,
# else /tmp; the script names it at its start and its end) keeps a folder
# per GUI with the configuration files written, the GUI's engine log and
# output, Xvfb's output and screenshots of the display after each step and
# at a failure. Everything else lives in one private folder made with
# mktemp in $TMPDIR (else /tmp) and removed at the exit, also when the
# script is interrupted: the private homes, the displays' cookies, the
# engines' working folder, and the temporary files of the GUIs and of
# ImageMagick (their TMPDIR points into it). Outside it only the X servers
# make files of their own (a socket in /tmp/.X11-unix, a lock file, the
# compiled keymap), and each server removes them as it ends.
# Exit codes: 0 every check passed, 1 a check failed (the message says
# which), 77 Xvfb, xauth, openbox, xdotool or ImageMagick's import is
# missing, or none of the GUIs is installed (a missing GUI is skipped with a
# note, or fails with ZELVO_REQUIRE_ALL=1). Debian packages: scid chessx
# pychess xvfb xauth openbox xdotool x11-utils imagemagick.
set -u
# shellcheck source=tests/support/virtual-display.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/virtual-display.sh"

engine=${1:?usage: real-guis.sh ENGINE [OUTPUT_DIR]}
out=${2:-}
guis=${REAL_GUIS_ONLY:-chessx scid pychess}
export PATH="$PATH:/usr/games"
# Nothing of the script's may reach the caller's own display.
unset DISPLAY XAUTHORITY

for tool in Xvfb xauth openbox xdotool xwininfo xdpyinfo xprop import compare; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (apt-get install xvfb xauth openbox xdotool x11-utils imagemagick)"
        exit 77
    fi
done

# An engine's absolute path, from a path or a command name on PATH.
enginePath() {
    local path
    path=$(command -v "$1" 2>/dev/null) && [ -f "$path" ] || { echo "FAIL: no engine $1" >&2; return 1; }
    case "$path" in
        /*) ;;
        *) path=$(cd "$(dirname "$path")" && pwd)/$(basename "$path") ;;
    esac
    case "$path" in
        *[[:space:]]*) echo "FAIL: the engine's path has a space, which the GUIs' command lines split: $path" >&2; return 1 ;;
    esac
    echo "$path"
}
# The engine for each protocol: its path, its arguments (words) and the name
# it has in the GUIs' lists.
read -r -a words <<<"${REAL_GUIS_XBOARD_ENGINE:-$engine}"
xboardEngine=$(enginePath "${words[0]}") || exit 1
xboardArgs=("${words[@]:1}")
read -r -a words <<<"${REAL_GUIS_UCI_ENGINE:-$engine}"
uciEngine=$(enginePath "${words[0]}") || exit 1
uciArgs=("${words[@]:1}")
xboardName=$(basename "$xboardEngine")
uciName=$(basename "$uciEngine")

# The private folder; the GUIs' configuration files name the engines'
# working folder in it without quotes, as they name the engine.
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zelvo-real-guis.XXXXXX") || exit 1
trap 'rm -rf "$tmp"' EXIT
# An interruption (Ctrl+C, a timeout) ends the run once the GUI's session
# has ended its processes, instead of going on to the next GUI.
trap 'echo "interrupted; logs and screenshots in $out"; exit 130' INT
trap 'echo "terminated; logs and screenshots in $out"; exit 143' TERM
tmp=$(cd "$tmp" && pwd)
case "$tmp" in
    *[[:space:]]*) echo "FAIL: the temporary folder's path has a space, which the GUIs' configuration files split: $tmp"; exit 1 ;;
esac
if [ -z "$out" ]; then
    out=$(mktemp -d "${TMPDIR:-/tmp}/zelvo-real-guis-out.XXXXXX") || exit 1
fi
mkdir -p "$out" || exit 1
out=$(cd "$out" && pwd)
# What the script's own tools (ImageMagick's) leave, they leave in it.
export TMPDIR=$tmp
echo "engines: xboard $xboardEngine${xboardArgs[*]:+ ${xboardArgs[*]}}, UCI $uciEngine${uciArgs[*]:+ ${uciArgs[*]}}; output in $out"

# ---------------------------------------------------------------------------
# The session of one GUI: run in a subshell, with its own display, window
# manager, home and output folder; its EXIT trap keeps the logs and ends
# every process it started.
dir="" home="" wmPid="" guiPid="" guiName="" problems=""
collect() { :; }

shot() { import -window root "$dir/$1.png" 2>/dev/null; }
fail() {
    echo "FAIL: $guiName: $*"
    shot failure
    exit 1
}
ok() { echo "ok: $guiName: $*"; }
# A failed check after which the session goes on, to show what follows.
problem() {
    echo "FAIL: $guiName: $*"
    problems="$problems; $*"
}

descendants() {
    local child
    for child in $(pgrep -P "$1"); do
        echo "$child"
        descendants "$child"
    done
}
endSession() {
    local kids="" pid deadline
    collect
    if [ -n "$guiPid" ]; then
        kids=$(descendants "$guiPid")
        kill "$guiPid" 2>/dev/null
        deadline=$((SECONDS + 5))
        while kill -0 "$guiPid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
        kill -9 "$guiPid" 2>/dev/null
    fi
    # The engines end when their input closes; one that does not is ended.
    for pid in $kids; do
        deadline=$((SECONDS + 3))
        while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
        kill "$pid" 2>/dev/null
    done
    [ -n "$wmPid" ] && kill "$wmPid" 2>/dev/null
    stopVirtualDisplay
    cp "$tmp/$guiName-display/xvfb.out" "$dir/" 2>/dev/null
    wait 2>/dev/null
}

# Polls until `CONDITION...` holds, for at most SECONDS; fails when the GUI
# has ended.
waitUntil() {
    local limit=$1
    shift
    local deadline=$((SECONDS + limit))
    until "$@"; do
        [ $SECONDS -ge $deadline ] && return 1
        [ -z "$guiPid" ] || guiRunning || fail "the GUI ended unexpectedly (see its output in $dir)"
        sleep 0.2
    done
}

# Starts the GUI's session: output folder, home, a display of its own (the
# helper exports DISPLAY and XAUTHORITY once the server answers), openbox as
# the window manager.
startSession() {
    guiName=$1
    dir=$out/$1
    home=$tmp/$1-home
    rm -rf "$dir" "$home"
    mkdir -p "$dir" "$home" "$tmp/$1-run" "$tmp/$1-tmp" "$tmp/$1-display" "$tmp/engine-dir"
    chmod 700 "$tmp/$1-run"
    trap endSession EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    # (The helper's reasons for a failed start join Xvfb's own output.)
    startVirtualDisplay "$tmp/$1-display" 1280x1024x24 2>>"$tmp/$1-display/xvfb.out" ||
        fail "no virtual display (see xvfb.out in $dir)"
    setGuiVars
    env -i "${guiVars[@]}" openbox --sm-disable >"$dir/openbox.out" 2>&1 &
    wmPid=$!
    waitUntil 30 wmRunning || fail "openbox did not take the display"
}
guiRunning() { kill -0 "$guiPid" 2>/dev/null; }
# Quits the GUI with KEY in WINDOW, as its user does; it is ended later if
# it does not go.
quitGui() {
    local deadline=$((SECONDS + 15))
    xdotool windowactivate --sync "$1" key "$2" 2>/dev/null
    while guiRunning && [ $SECONDS -lt $deadline ]; do sleep 0.2; done
    if guiRunning; then
        echo "($guiName did not quit on $2; the session's end ends it)"
    else
        echo "($guiName quit on $2)"
        guiPid=""
    fi
}
wmRunning() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
# The GUI's environment, in guiVars: nothing of the caller's but PATH (or
# guiPath); its temporary files go to a folder of the private one.
setGuiVars() {
    guiVars=(HOME="$home" DISPLAY="$DISPLAY" XAUTHORITY="$XAUTHORITY" PATH="${guiPath:-$PATH}"
        LANG=C.UTF-8 LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$tmp/$guiName-run" TMPDIR="$tmp/$guiName-tmp"
        NO_AT_BRIDGE=1)
}
# Starts the GUI (COMMAND...) in the engines' working folder, its output in
# GUI.out; guiPid is the GUI's own process.
startGui() {
    setGuiVars
    (cd "$tmp/engine-dir" && exec env -i "${guiVars[@]}" "$@" >"$dir/$guiName.out" 2>&1) &
    guiPid=$!
}

# The visible window whose title matches the extended regular expression.
findWindow() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
windowShown() { [ -n "$(findWindow "$1")" ]; }
# Sets X, Y (absolute, of the window's inside), WIDTH and HEIGHT of WINDOW.
geometry() {
    local info
    info=$(xwininfo -id "$1" 2>/dev/null) || return 1
    X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    WIDTH=$(sed -n 's/.*Width: *//p' <<<"$info")
    HEIGHT=$(sed -n 's/.*Height: *//p' <<<"$info")
}
# A picture of the region WxH+X+Y of WINDOW, in FILE.
regionShot() { import -window "$1" -crop "$2" +repage "$3" 2>/dev/null; }
# The number of pixels that differ between two pictures of one size.
pixelsChanged() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1; }
lines() { wc -l <"$1" 2>/dev/null || echo 0; }
# Does FILE from line FROM on have a line matching the extended regex?
hasSince() { tail -n +"$2" "$1" 2>/dev/null | grep -q -E "$3"; }

# ---------------------------------------------------------------------------
# ChessX: analysis over the xboard protocol.
runChessx() {
    startSession chessx
    # (Globals: the EXIT trap's collect reads them.)
    ini=$home/.config/chessx/chessx.ini
    log=$home/.local/share/chessx/chessx/data/log/$xboardName.log
    collect() {
        cp "$log" "$dir/engine.log" 2>/dev/null
        cp "$ini" "$dir/chessx.ini.at-exit" 2>/dev/null
    }
    mkdir -p "$(dirname "$ini")"
    cat >"$ini" <<EOF
[General]
BuiltinDbInstalled=true
onlineVersionCheck=false
onlineTablebases=false

[Engines]
0\\Name=$xboardName
0\\Command=$xboardEngine
0\\Options=${xboardArgs[*]}
0\\Directory=$tmp/engine-dir
0\\Protocol=WinBoard
0\\Logging=true

[Analysis]
Engine=$xboardName
EOF
    cp "$ini" "$dir/chessx.ini"
    startGui chessx
    waitUntil 60 windowShown ' - ChessX$' || fail "no ChessX window appeared"
    local main query dock
    main=$(findWindow ' - ChessX$')
    # The question whether to download a database: Skip Loading.
    if waitUntil 15 windowShown '^Load Database$'; then
        query=$(findWindow '^Load Database$')
        xdotool windowactivate --sync "$query" key Escape
        waitUntil 10 eval '! windowShown "^Load Database$"' || fail "the database question did not close"
    fi
    shot started

    # View > Analysis 1: the pane appears at the top left of the main
    # window; a double click on its title bar lets it float.
    xdotool windowactivate --sync "$main" key ctrl+F2
    sleep 1
    geometry "$main" || fail "the main window is gone"
    xdotool mousemove $((X + 30)) $((Y + 8)) click --repeat 2 --delay 100 1
    waitUntil 10 windowShown '^Analysis 1$' ||
        fail "the analysis pane did not float after a double click on its title bar"
    dock=$(findWindow '^Analysis 1$')
    xdotool windowsize "$dock" 620 380 windowmove "$dock" 640 620
    sleep 1
    geometry "$dock"
    # The text area below the pane's title and its row of controls.
    local area=$((WIDTH - 28))x$((HEIGHT - 60))+14+52 changed
    regionShot "$dock" "$area" "$dir/pane-before.png" || fail "no picture of the analysis pane"
    shot analysis-pane
    # Analyze: the button at the right end of the row of controls.
    xdotool mousemove $((X + WIDTH - 45)) $((Y + 34)) click 1
    waitUntil 30 hasSince "$log" 1 '^<-- go$|^<-- analyze$' || fail "ChessX sent no go (nor analyze) to the engine after Analyze"
    local goLine
    goLine=$(grep -n -m1 -E '^<-- (go|analyze)$' "$log" | cut -d: -f1)
    echo "ChessX sent: $(head -n "$goLine" "$log" | grep '^<-- ' | grep -v -E '^<-- (accepted|rejected) ' | sed 's/^<-- //' | tr '\n' ';' | sed 's/;$//; s/;/; /g')"
    grep -q '^<-- setboard ' "$log" || fail "ChessX sent no setboard before go"
    ok "ChessX sent setboard, post, st and go"
    if ! waitUntil 20 hasSince "$log" "$goLine" '^--> +[0-9]+ +[-+]?[0-9]+ +[0-9]+ +[0-9]+ '; then
        echo "the engine's output after go:"
        tail -n +"$goLine" "$log" | sed 's/^/    /' | head -20
        fail "the engine sent no thinking line after ChessX's setboard/post/st/go (see engine.log)"
    fi
    ok "the engine sent $(tail -n +"$goLine" "$log" | grep -c -E '^--> +[0-9]+ ') thinking lines"
    sleep 3
    shot analysis
    regionShot "$dock" "$area" "$dir/pane-after.png" || fail "no picture of the analysis pane"
    changed=$(pixelsChanged "$dir/pane-before.png" "$dir/pane-after.png")
    echo "the analysis pane's text area: $changed pixels changed (pane-before.png, pane-after.png)"
    [ "${changed%.*}" -gt 500 ] 2>/dev/null ||
        fail "the analysis pane shows no lines (its text area hardly changed; see analysis.png)"
    ok "the analysis pane shows the lines (analysis.png)"
    # The window's close (openbox's Alt+F4): ChessX stops the engine.
    quitGui "$main" alt+F4
    grep -q '^<-- quit$' "$dir/engine.log" 2>/dev/null || grep -q '^<-- quit$' "$log" &&
        echo "(ChessX sent quit to the engine)"
}

# ---------------------------------------------------------------------------
# Scid: a serious game against the UCI engine.
runScid() {
    startSession scid
    local config=$home/.scid4.7/config log=$dir/scid.out
    collect() { :; }
    mkdir -p "$config"
    cat >"$config/engines.dat" <<EOF
engine {
  Name $uciName
  Cmd  $uciEngine
  Args {${uciArgs[*]}}
  Dir  $tmp/engine-dir
  Elo  0
  Time 0
  URL  {}
  UCI 1
  UCIoptions {}
}
EOF
    cat >"$config/options.dat" <<'EOF'
set startup(tip) 0
set ::docking::layout_list(auto) {{MainWindowGeometry 1024x700+0+0} {{.pw vertical {}} {TPanedwindow {{.pw.pw0 horizontal 500} {TNotebook .nb .fdockmain} {TPanedwindow {{.pw.pw0.pw1 vertical 270} {TNotebook .tb2 .fdockpgnWin} {TNotebook .tb3 .fdockglistWin1}}}}}}}
set ::sergame::useBook 0
set ::sergame::ponder 0
set ::sergame::timeMode timebonus
set ::uci::uciInfo(wtime3) 60000
set ::uci::uciInfo(winc3) 1000
set ::uci::uciInfo(btime3) 60000
set ::uci::uciInfo(binc3) 1000
fconfigure stdout -buffering line
foreach v {::analysis(log_stdout) ::uci::uciInfo(log_stdout3)} {
  set $v 1
  trace add variable $v write [list apply {{v args} {set $v 1}} $v]
}
EOF
    cp "$config/engines.dat" "$config/options.dat" "$dir/"
    # Scid's output (scid.out) is its engine log.
    startGui scid
    waitUntil 60 windowShown '^Scid - ' || fail "no Scid window appeared"
    local main menu dialog
    main=$(findWindow '^Scid - ')
    sleep 2
    shot started
    # Play > Serious game: the menu bar's Play, then the menu's first entry.
    geometry "$main" || fail "the main window is gone"
    xdotool mousemove $((X + 300)) $((Y + 14)) click 1
    waitUntil 10 windowShown '^#menu#play$' || fail "the Play menu did not open (a click at $((X + 300)),$((Y + 14)))"
    menu=$(findWindow '^#menu#play$')
    geometry "$menu"
    xdotool mousemove $((X + 50)) $((Y + 12)) click 1
    waitUntil 10 windowShown '^Game configuration$' || fail "Play > Serious game opened no game configuration"
    dialog=$(findWindow '^Game configuration$')
    shot serious-game-dialog
    # Play (Return): the engine takes the upper side, Black.
    xdotool windowactivate --sync "$dialog" key Return
    waitUntil 30 hasSince "$log" 1 '^3 Scid  : setoption name Ponder' || fail "the serious game did not start"
    if grep -q '^Scid  : uci$' "$log"; then
        ok "Scid saw the engine's first line and sent uci"
        grep -q '^Engine: uciok' "$log" || problem "the engine did not answer uci with uciok"
    else
        echo "Scid's exchange with the engine so far:"
        sed 's/^/    /' "$log"
        problem "Scid never sent uci: it sends it after the engine's first line of output, and the engine printed none; the game goes on with setoption and isready"
    fi
    # The board: the largest square X window among Scid's (Tk's canvas).
    local board size
    board=$(xwininfo -id "$main" -tree | awk '
        { for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) { split($i, g, /[x+]/); if (g[1] == g[2] && g[1] > best) { best = g[1]; id = $1 } } }
        END { print id }')
    [ -n "$board" ] || fail "no board found in Scid's window"
    geometry "$board"
    size=$((WIDTH / 8))
    local boardX=$X boardY=$Y
    square() {
        local file=$(($(printf '%d' "'${1:0:1}") - 97)) rank=${1:1:1}
        echo $((boardX + file * size + size / 2)) $((boardY + (8 - rank) * size + size / 2))
    }
    # The person plays White's moves from this list, each the first that Scid
    # takes (Scid leaves an illegal one unplayed).
    local candidates="e2e4 d2d4 g1f3 b1c3 f1c4 f1e2 d2d3 c2c3 h2h3 a2a3 b2b3 g2g3 b1d2 e1g1"
    local moves=4 played="" move from answers
    for ((n = 1; n <= moves; n++)); do
        local taken=""
        for move in $candidates; do
            case " $played " in *" $move "*) continue ;; esac
            from=$(lines "$log")
            # shellcheck disable=SC2046 # square gives two words, x and y
            xdotool mousemove $(square "${move:0:2}") mousedown 1 sleep 0.2 \
                mousemove $(square "${move:2:2}") sleep 0.2 mouseup 1
            # Scid asks the engine isready within a second of a legal move.
            if waitUntil 4 hasSince "$log" "$((from + 1))" '^3 Scid  : isready$'; then
                taken=$move
                break
            fi
        done
        [ -n "$taken" ] || fail "Scid took none of the person's moves ($candidates) at move $n"
        played="$played $taken"
        waitUntil 20 hasSince "$log" "$((from + 1))" '^3 Scid  : go ' || {
            shot "no-go-$n"
            echo "Scid's exchange with the engine from the move on:"
            tail -n +"$((from + 1))" "$log" | sed 's/^/    /' | head -20
            fail "after the person's $taken Scid sent isready and never got readyok: the game hangs"
        }
        waitUntil 60 hasSince "$log" "$((from + 1))" '^Engine: bestmove [a-h][1-8][a-h][1-8]' ||
            fail "the engine did not answer the person's $taken with a bestmove"
        answers=$(tail -n +"$((from + 1))" "$log" | grep -m1 -o -E '^Engine: bestmove [a-h][1-8][a-h][1-8][qrbn]?' | cut -d' ' -f3)
        ok "move $n: the person's $taken got the answer $answers"
        sleep 1.5
        shot "move-$n"
    done
    # Scid made the engine's last answer on the board: the person can move.
    [ "$(grep -c '^3 Scid  : go ' "$log")" -eq "$(grep -c '^Engine: bestmove ' "$log")" ] ||
        fail "Scid sent $(grep -c '^3 Scid  : go ' "$log") go and got $(grep -c '^Engine: bestmove ' "$log") bestmove"
    ok "every one of the person's $moves moves got an answer (move-$moves.png shows the game)"
    [ -z "$problems" ] || fail "${problems#; }"
}

# ---------------------------------------------------------------------------
# PyChess: the xboard engine against the UCI engine in a blitz game.
runPychess() {
    startSession pychess
    local whiteName=$xboardName blackName="$uciName UCI"
    config=$home/.config/pychess
    logdir=$home/.local/share/pychess
    collect() {
        local file
        file=$(ls "$logdir"/*.log 2>/dev/null | tail -1)
        [ -n "$file" ] && cp "$file" "$dir/pychess.log"
        cp "$config/engines.json" "$dir/engines.json.at-exit" 2>/dev/null
    }
    mkdir -p "$config"
    python3 - "$config/engines.json" "$tmp/engine-dir" "$whiteName" "$xboardEngine" "${xboardArgs[*]}" \
        "$blackName" "$uciEngine" "${uciArgs[*]}" <<'EOF'
import json, sys
path, wd, wname, wcmd, wargs, bname, bcmd, bargs = sys.argv[1:]
engines = [{"name": name, "protocol": protocol, "command": command, "args": args.split(),
            "workingDirectory": wd, "country": "unknown", "comment": "", "level": 20,
            "recheck": True}
           for name, protocol, command, args in ((wname, "xboard", wcmd, wargs),
                                                 (bname, "uci", bcmd, bargs))]
with open(path, "w") as fh:
    json.dump(engines, fh, indent=1)
EOF
    # The players' places in the New Game dialog's lists: the human first,
    # then PyChess's engine list sorted by name (its own PyChess.py too).
    local places
    places=$(python3 -c '
import sys
names = sorted(["PyChess.py", sys.argv[1], sys.argv[2]], key=str.lower)
print(names.index(sys.argv[1]) + 1, names.index(sys.argv[2]) + 1)' "$whiteName" "$blackName")
    cat >"$config/config" <<EOF
[General]
show_tip_at_startup = False
dont_show_externals_at_startup = True
analyzer_check = False
inv_analyzer_check = False
spy_mode = False
hint_mode = False
online_egtb_check = False
opening_check = False
endgame_check = False
usesounds = False
whiteplayercombobox = ${places% *}
blackplayercombobox = ${places#* }
skillslider1 = 20
skillslider2 = 20
notimeradio = False
blitzradio = True
rapidradio = False
normalradio = False
classicalradio = False
playnormalradio = True
playvariant1radio = False
playvariant2radio = False
ngblitz min = 1
ngblitz gain = 0
EOF
    cp "$config/config" "$config/engines.json" "$dir/"
    guiPath=/usr/local/bin:/usr/bin:/bin startGui "$(command -v pychess)" --log-debug --no-version-check
    waitUntil 90 windowShown '^Welcome - PyChess$' || fail "no PyChess window appeared"
    local main dialog log
    # The engines are checked at the start; the list is ready when PyChess
    # has saved it with both.
    pychessEnginesChecked() {
        python3 -c '
import json, sys
engines = {e["name"]: e for e in json.load(open(sys.argv[1]))}
sys.exit(not all(n in engines and not engines[n].get("recheck") for n in sys.argv[2:]))' \
            "$config/engines.json" "$whiteName" "$blackName" 2>/dev/null
    }
    waitUntil 60 pychessEnginesChecked || fail "PyChess did not take both engines into its list (engines.json.at-exit)"
    sleep 2
    shot started
    # Game > New Game (Ctrl+N), then Start Game (the default button).
    main=$(findWindow '^Welcome - PyChess$')
    xdotool windowactivate --sync "$main" key ctrl+n
    waitUntil 15 windowShown '^New Game$' || fail "Ctrl+N opened no New Game dialog"
    dialog=$(findWindow '^New Game$')
    sleep 1
    shot new-game-dialog
    xdotool windowactivate --sync "$dialog" key Return
    log=$(ls "$logdir"/*.log | tail -1)
    waitUntil 30 hasSince "$log" 1 "emitting 'game_started'" || fail "the game did not start"
    ok "the game started: $whiteName (xboard) White, $blackName Black, 1 min each"
    sleep 10
    shot game
    # A blitz game of 1 min per side ends within 2 min of clock time.
    waitUntil 240 hasSince "$log" 1 'gamenanny.game_ended: reason=' || fail "the game did not end within 4 minutes"
    sleep 2
    shot end
    local reason name white black book
    reason=$(grep -m1 -o 'gamenanny.game_ended: reason=[0-9]*' "$log" | cut -d= -f2)
    name=$(python3 -c '
import sys
sys.path.insert(0, "/usr/lib/python3/dist-packages")
from pychess.Utils import const
print(next((n for n in dir(const) if n.split("_")[0] in ("WON", "DRAW", "WHITE", "BLACK", "ABORTED", "ADJOURNED", "DISCONNECTED", "UNKNOWN") and getattr(const, n) == int(sys.argv[1])), "reason " + sys.argv[1]))' "$reason")
    # "self.ply=N: got move=M from SOURCE": White moves at even plies.
    white=$(grep -E 'self.ply=[0-9]*[02468]: got move=' "$log" | grep -c -v ' from book$')
    black=$(grep -E 'self.ply=[0-9]*[13579]: got move=' "$log" | grep -c -v ' from book$')
    book=$(grep -c 'got move=.* from book$' "$log")
    echo "the game ended: $name; moves from the engines: White $white, Black $black (and $book from PyChess's book)"
    case "$name" in
        WON_MATE | WON_RESIGN | DRAW_50MOVES | DRAW_INSUFFICIENT | DRAW_REPETITION | DRAW_STALEMATE | DRAW_AGREE | DRAW_EQUALMATERIAL) ;;
        *) fail "the game did not end by the rules: $name (see pychess.log)" ;;
    esac
    [ "$white" -ge 5 ] && [ "$black" -ge 5 ] || fail "an engine played fewer than 5 moves of its own"
    ok "the game ended by the rules ($name), each engine answered the other's moves (end.png)"
}

# ---------------------------------------------------------------------------
declare -A binary=([chessx]=chessx [scid]=scid [pychess]=pychess)
failed="" skipped="" passed=""
for gui in $guis; do
    [ -n "${binary[$gui]+set}" ] || { echo "FAIL: no GUI $gui (chessx, scid, pychess)"; failed="$failed $gui"; continue; }
    if ! command -v "${binary[$gui]}" >/dev/null 2>&1; then
        echo "SKIP: $gui is not installed (apt-get install $gui)"
        skipped="$skipped $gui"
        continue
    fi
    echo "=== $gui"
    started=$SECONDS
    case $gui in
        chessx) (runChessx) ;;
        scid) (runScid) ;;
        pychess) (runPychess) ;;
    esac
    if [ $? -eq 0 ]; then passed="$passed $gui"; else failed="$failed $gui"; fi
    echo "=== $gui: $((SECONDS - started)) s, logs and screenshots in $out/$gui"
done
echo "passed:${passed:- none}; failed:${failed:- none}; skipped:${skipped:- none}; logs and screenshots in $out"
[ -z "$failed" ] || exit 1
if [ -n "$skipped" ] && [ "${ZELVO_REQUIRE_ALL:-0}" = 1 ]; then exit 1; fi
[ -n "$passed" ] || exit 77
exit 0
