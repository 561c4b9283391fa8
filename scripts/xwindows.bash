# Finding and waiting for the windows of the program a screenshot script drives; sourced by those scripts, after
# they have set $out (where a failed wait leaves its picture of the screen).
# xdotool ends with an X error (BadWindow) when a window it is looking at goes away in the middle of a search, as a
# message box does while it closes: every look here is taken again until its time is up, and a wait that gives up
# says what it waited for.

# The id of the last visible top-level window whose title matches $1; fails, printing nothing, when none shows now.
window_id() {
  local ids
  ids="$(xdotool search --onlyvisible --name "$1" 2> /dev/null)" || return 1
  [ -n "$ids" ] || return 1
  printf '%s\n' "${ids##*$'\n'}"
}

# Waits up to $2 seconds (60 if not given) for a visible top-level window whose title matches $1; its id in $win.
# Gives up with a picture of the screen ($out/$3.png, failed-waiting.png if not given) and a message, returning 1
# (which ends a script under set -e).
await() {
  local title="$1" seconds="${2:-60}" picture="$out/${3:-failed-waiting}.png" deadline
  deadline=$((SECONDS + seconds))
  until win="$(window_id "$title")"; do
    if ((SECONDS >= deadline)); then
      import -window root "$picture" 2> /dev/null || true
      echo "gave up after ${seconds} s waiting for a window whose title matches \"$title\" (screen in $picture)" >&2
      return 1
    fi
    sleep 0.2
  done
}

# X, Y, WIDTH and HEIGHT of the last visible window whose title matches $1 (waited for as by await); its id in $win.
geometry() {
  local shell deadline=$((SECONDS + 60))
  while :; do
    await "$1" $((deadline > SECONDS ? deadline - SECONDS : 0)) || return 1
    # The window found may be gone by now: then it is looked for again.
    if shell="$(xdotool getwindowgeometry --shell "$win" 2> /dev/null)"; then
      eval "$shell"
      return 0
    fi
    sleep 0.2
  done
}
