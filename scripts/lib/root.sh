# Sourced by the scripts that need root for one step. root_or_explain NAME WHY INSTEAD sets the
# array as_root to what runs a command as root here: nothing for root, sudo for a user whom sudo
# lets (asking for the password on the terminal when it needs one). Where neither can be, it says
# why, in the words that fit the case, and what to do instead, and exits 1.
root_or_explain() {
    local name=$1 why=$2 instead=$3
    as_root=()
    [[ $(id -u) -eq 0 ]] && return 0
    if ! command -v sudo >/dev/null; then
        printf '%s: %s needs root; this user is not root and there is no sudo.\n%s\n' \
            "$name" "$why" "$instead" >&2
        exit 1
    fi
    if ! sudo -n true 2>/dev/null; then
        # sudo reads a password from the terminal the command runs in, whatever its input is.
        if ! { : </dev/tty; } 2>/dev/null; then
            cat >&2 <<MESSAGE
$name: $why needs root, and sudo needs this user's password, but there is no terminal here to
type it on. Run the command again from a terminal, where sudo asks for the password; or run
\`sudo -v\` in a terminal first, and then this command within sudo's timeout.
MESSAGE
            exit 1
        fi
        echo "$name: $why needs root: sudo asks for this user's password"
        if ! sudo -v; then
            printf '%s: sudo did not give this user root.\n%s\n' "$name" "$instead" >&2
            exit 1
        fi
    fi
    as_root=(sudo)
}
