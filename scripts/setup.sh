#!/usr/bin/env bash
# setup.sh LIST...: installs the Debian packages of the named lists in scripts/packages/ that this
# machine lacks; `scripts/setup.sh build` installs what building and running the program needs.
#
# Before it installs anything it says what for, how many packages, how much to download and how
# much disk they take, and on a terminal asks whether to go on (MIXER_SETUP_YES=1 answers for
# the user). It then shows one line for each tenth of the download and of the installation; apt's
# and dpkg's own output goes to a log, shown when they fail. An apt source that cannot be read
# is named and left out, and the set-up goes on with the others.
#
# As root it calls apt-get itself, otherwise through sudo; a user who can do neither is told what
# to run instead.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

usage() {
    echo "usage: $0 LIST...   (lists: $(cd "$here/packages" && echo *))" >&2
    exit 2
}
[[ $# -gt 0 ]] || usage

# The packages of the lists, each once, and what the lists are for (each list's first line).
wanted=()
purposes=()
for list in "$@"; do
    [[ "$list" =~ ^[a-z]+$ && -f "$here/packages/$list" ]] || usage
    purpose=$(sed -n '1{s/^# *//;s/\.$//;p}' "$here/packages/$list")
    purposes+=("${purpose,}")
    while read -r pkg _; do
        [[ -z "$pkg" || "$pkg" == \#* ]] && continue
        [[ " ${wanted[*]} " == *" $pkg "* ]] || wanted+=("$pkg")
    done <"$here/packages/$list"
done

missing=()
# A line may name alternatives, "new|old": Debian's releases name some packages otherwise (Qt's
# SVG plugins have a package of their own from Debian 13 on). One of them installed will do;
# otherwise the first that the archive has is installed.
for pkg in "${wanted[@]}"; do
    installed=0
    for name in ${pkg//|/ }; do
        status=$(dpkg-query -W -f='${Status}' "$name" 2>/dev/null || true)
        [[ "$status" != "install ok installed" ]] || installed=1
    done
    ((installed)) || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

# Each alternative of the missing packages as the first that apt's lists know; with `last`, the
# first named where they know none, so that apt says which it cannot find.
choose_alternatives() {
    local i name
    for i in "${!missing[@]}"; do
        [[ "${missing[i]}" == *"|"* ]] || continue
        for name in ${missing[i]//|/ }; do
            if apt-cache show "$name" >/dev/null 2>&1; then
                missing[i]=$name
                continue 2
            fi
        done
        [[ "${1:-}" != last ]] || missing[i]=${missing[i]%%|*}
    done
}
choose_alternatives

purpose=$(printf '%s; ' "${purposes[@]}")
purpose=${purpose%; }
install_line="apt-get update && apt-get install --no-install-recommends ${missing[*]//|/ or }"

# "1 package", "3 packages".
packages() { if [[ "$1" == 1 ]]; then echo "1 $2"; else echo "$1 $2s"; fi; }

# Whether a terminal is there to ask on: the one this runs in, whatever its standard input is.
has_terminal() { { : </dev/tty; } 2>/dev/null; }

. "$here/lib/root.sh"
root_or_explain setup "installing $(packages ${#missing[@]} "Debian package")" \
    "Run this again as root, or have someone who can install packages run:
  $install_line"

log=$(mktemp "${TMPDIR:-/tmp}/colourmixer-setup.XXXXXX")
keep_log=0
trap '[[ $keep_log == 1 ]] || rm -f "$log"' EXIT
apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 apt-get -o DPkg::Lock::Timeout=600)

started=$SECONDS
echo "setup: updating the package lists"
if ! "${apt[@]}" update >"$log" 2>&1; then
    # apt reads every source it can; the ones it cannot are named, and left out.
    sed -n 's/^Err:[0-9]* *//p' "$log" | awk '!seen[$0]++' | while read -r source; do
        echo "setup: this apt source cannot be read and is left out: $source" >&2
    done
    grep -q '^Err:' "$log" || { cat "$log" >&2; echo "setup: apt-get update failed" >&2; exit 1; }
fi

choose_alternatives last

# What the installation takes, as apt reckons it, without installing anything.
plan=$("${apt[@]}" install --no-install-recommends --assume-no "${missing[@]}" 2>&1 || true)
if grep -q '^E: ' <<<"$plan"; then
    grep '^E: ' <<<"$plan" | sed 's/^E: /setup: /' >&2
    echo "setup: so nothing was installed; the packages needed are: ${missing[*]}" >&2
    exit 1
fi
new=$(sed -n 's/.* \([0-9][0-9]*\) newly installed.*/\1/p' <<<"$plan")
# "Need to get 0 B/30.9 kB of archives." where some are already in apt's cache: the first is what
# is left to download.
download=$(sed -n 's/^Need to get \([^/]*\).* of archives\./\1/p' <<<"$plan")
[[ "$download" != "0 B" ]] || download=""
disk=$(sed -n 's/^After this operation, \(.*\) of additional disk space will be used\./\1/p' <<<"$plan")
if [[ -z "$new" || "$new" == 0 ]]; then
    exit 0  # what is missing is provided by packages already installed
fi
echo "setup: for $purpose: $(packages "$new" "Debian package") to install (${missing[*]}, and what they need), ${download:-nothing} to download, ${disk:-no more} of disk"
if has_terminal && [[ "${MIXER_SETUP_YES:-}" != 1 && -z "${CI:-}" ]]; then
    read -r -p "setup: install them? [Y/n] " answer </dev/tty
    if [[ "$answer" =~ ^[nN] ]]; then
        echo "setup: nothing installed"
        exit 1
    fi
fi

# apt's status lines (APT::Status-Fd) give the download's and dpkg's progress in percent; one
# line is shown for each tenth, as it comes (read line by line: mawk, Debian's awk, holds back
# what it reads from a pipe).
progress() {
    local line step pct tenth last="" shown=-1
    while IFS= read -r line; do
        case "$line" in
        dlstatus:*) step=downloaded ;;
        pmstatus:*) step=installed ;;
        *) continue ;;
        esac
        IFS=: read -r _ _ pct _ <<<"$line"
        pct=${pct%%.*}
        [[ "$pct" =~ ^[0-9]+$ ]] || pct=0
        tenth=$((pct / 10))
        if [[ "$step" != "$last" ]] || ((tenth > shown)); then
            if [[ "$step" == downloaded ]]; then
                echo "setup: downloaded $((tenth * 10))% of ${download:-0 B}"
            else
                echo "setup: installed $((tenth * 10))%"
            fi
            last=$step shown=$tenth
        fi
    done
}
set +e
"${apt[@]}" -o APT::Status-Fd=1 install -y -qq --no-install-recommends "${missing[@]}" 2>&1 |
    tee "$log" | progress
status=${PIPESTATUS[0]}
set -e
if [[ $status -ne 0 ]]; then
    keep_log=1
    grep -v '^\(dl\|pm\)status:' "$log" | tail -30 >&2
    echo "setup: apt-get install failed (status $status); its whole output is in $log" >&2
    exit 1
fi
echo "setup: installed $(packages "$new" package) in $((SECONDS - started)) s; to remove them again:"
echo "  sudo apt-get purge ${missing[*]} && sudo apt-get autoremove"
