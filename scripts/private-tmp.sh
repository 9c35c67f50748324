#!/usr/bin/env bash
# private-tmp.sh COMMAND...: runs the command on a /tmp of its own, an empty file system in a mount
# namespace that ends with the command, and fails if the command leaves anything in it (an X
# server's socket directories aside, which stay empty once their servers end). Being the
# command's alone, that /tmp holds nothing that another program made, so only what the command
# itself left is named.
#
# The namespace needs root, or a user namespace of this user's: there, a user namespace in which
# the user is root makes the mount, and one inside it, in which the user is itself again, runs
# the command. Where the system allows neither, the command runs on the shared /tmp, and what is
# new there afterwards is only reported, since another program may have made it.
set -euo pipefail
[[ $# -gt 0 ]] || {
    echo "usage: $0 COMMAND..." >&2
    exit 2
}
namespace=(unshare --mount --propagation private)
as_user=()
if ! "${namespace[@]}" true 2>/dev/null; then
    namespace=(unshare --user --map-root-user --mount --propagation private)
    as_user=(unshare --user "--map-user=$(id -u)" "--map-group=$(id -g)")
    "${namespace[@]}" "${as_user[@]}" true 2>/dev/null || namespace=()
fi

# What is in /tmp, and in the socket directories of X and ICE, which stay once made (find's
# arguments narrow it down).
entries() {
    find /tmp /tmp/.X11-unix /tmp/.ICE-unix -mindepth 1 -maxdepth 1 ! -name .X11-unix \
        ! -name .ICE-unix "$@" 2>/dev/null | sort || true
}

if [[ ${#namespace[@]} -gt 0 ]]; then
    # shellcheck disable=SC2016 # expanded by the shell in the namespace
    exec "${namespace[@]}" bash -c "$(declare -f entries)"'
mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs /tmp
"$@" || exit
left=$(entries)
if [[ -n "$left" ]]; then
    printf "private-tmp: left behind in /tmp:\n%s\n" "$left" >&2
    exit 1
fi' private-tmp "${as_user[@]}" "$@"
fi

before=$(entries -user "$(id -u)")
"$@"
new=$(comm -13 <(echo "$before") <(entries -user "$(id -u)"))
if [[ -n "$new" ]]; then
    printf '%s\n%s\n' "private-tmp: new in /tmp since the command started; this system gives it no /tmp of its own, so another program may have made them:" "$new" >&2
fi
