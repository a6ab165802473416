#!/bin/sh
# Takes the README's pictures of the launcher and of each settings page from
# the real program, on an X server of its own (Xvfb, 1280 x 720, no window
# manager), driven by keys only, as a player would move through the menus.
# The pictures are taken again whenever the menus change, so they stay true.
#
# Usage: tools/menu_screenshots.sh [program [folder]]
#   program  the built program (default: build/src/main/AeskyraVantored)
#   folder   where the pictures go (default: docs/screenshots)
# Needs Xvfb, xdotool and ImageMagick (tools/packages.txt lists them).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/src/main/AeskyraVantored}
folder=${2:-$root/docs/screenshots}

for tool in Xvfb xdotool import convert compare; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "menu_screenshots: $tool is missing (tools/setup.sh installs it)" >&2
        exit 1
    fi
done
if [ ! -x "$program" ]; then
    echo "menu_screenshots: no program at $program (build it first)" >&2
    exit 1
fi
mkdir -p "$folder"

work=$(mktemp -d)
server=
game=
finish() {
    if [ -n "$game" ]; then kill "$game" 2>/dev/null || true; wait "$game" 2>/dev/null || true; fi
    if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap finish EXIT INT TERM

# The server picks a free display and writes its number once it is ready.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
read -r number <"$work/display"
export DISPLAY=":$number"

# A fresh user folder: the pictures show the menus as a new player finds them.
mkdir -p "$work/data"
XDG_DATA_HOME="$work/data" SDL_AUDIODRIVER=dummy "$program" >"$work/program.log" 2>&1 &
game=$!

window=
tries=0
while [ -z "$window" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 60 ] || ! kill -0 "$game" 2>/dev/null; then
        echo "menu_screenshots: the program showed no window:" >&2
        cat "$work/program.log" >&2
        exit 1
    fi
    window=$(xdotool search --onlyvisible --pid "$game" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] || sleep 0.5
done

# The pointer rests outside the window, so nothing shows as hovered; the
# window takes the keys.
xdotool mousemove 0 0
xdotool windowfocus --sync "$window"

# The window's picture, once it shows more than its background.
shoot() {
    tries=0
    while :; do
        import -window "$window" "$work/shot.png"
        colours=$(convert "$work/shot.png" -format %k info:)
        if [ "$colours" -gt 16 ]; then break; fi
        tries=$((tries + 1))
        if [ "$tries" -gt 60 ]; then
            echo "menu_screenshots: the window stayed empty" >&2
            exit 1
        fi
        sleep 0.5
    done
    convert "$work/shot.png" -strip "$folder/$1.png"
    echo "$folder/$1.png"
}

keys() {
    xdotool key --delay 120 "$@"
    # A few frames for the menu to follow.
    sleep 1
}

# Each page's picture differs from the one before it, or the keys did not
# reach the page.
previous=
differs() {
    if [ -n "$previous" ]; then
        apart=$(compare -metric AE "$folder/$previous.png" "$folder/$1.png" null: 2>&1 || true)
        if [ "$apart" = "0" ]; then
            echo "menu_screenshots: $1 shows the same as $previous: the keys did not reach it" >&2
            exit 1
        fi
    fi
    previous=$1
}

sleep 2
shoot launcher
differs launcher

# Down to the "Settings" button (the first press shows where the focus is:
# on the first button) and into the settings, on its first page.
keys Down Down Down Return
# Up to the tab headers, along them to the first, and each page in turn.
keys Up Up Up Up Up Up Up Up Up Up Up Up Left Left Left Left Left Left Return
shoot settings-general
differs settings-general
for page in controls graphics sound mods debug; do
    keys Right Return
    shoot "settings-$page"
    differs "settings-$page"
done
