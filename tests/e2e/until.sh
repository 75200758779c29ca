# For the end-to-end scripts, which define fail: until_ WHAT COMMAND... polls the condition for
# up to $patience seconds (30 unless set), and fails naming what it waited for. x runs a tool
# that talks to the X server with a limit of its own. focus_window WIN gives WIN the keys:
# activated where a window manager runs, focused where none does; each try has ten seconds.
until_() {
    local what=$1 end=$((SECONDS + ${patience:-30}))
    shift
    while [ "$SECONDS" -lt "$end" ]; do
        "$@" && return 0
        sleep 0.05
    done
    fail "waited in vain for $what (${patience:-30} s)"
    return 1
}
x() { timeout -k 2 10 "$@"; }
focus_window() {
    x xdotool windowactivate --sync "$1" 2>/dev/null || x xdotool windowfocus --sync "$1" ||
        { fail "the window $1 never took the focus (two tries of 10 s)" && return 1; }
}
