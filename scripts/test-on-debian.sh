#!/usr/bin/env bash
# Runs the README's test command (scripts/test.sh) on a fresh Debian system of the given release,
# by default this machine's own, from a clean clone of this checkout's HEAD:
#
#     scripts/test-on-debian.sh [--worktree] [bookworm|trixie|sid]
#
# --worktree carries the checkout's uncommitted changes and new files over the clone, so that the
# checkout is tested as it stands (scripts/test.sh does this on a desktop).
#
# The base system (debootstrap, minbase) is made once and kept under $MIXER_DEBIAN_ROOTS, by default
# /var/cache/colour-mixer-debian/RELEASE, so that a second run costs only the set-up of packages
# and the suite. Every run starts on an untouched copy of it: an overlay whose upper layer is thrown
# away after the run. The run has PID, mount and IPC namespaces of its own, a private /tmp, /dev/shm
# and /proc; when it ends, its namespaces end with it, taking every mount and process it made.
# The clone lies in root's home, which only root may enter, as on any Debian system.
#
# In the test system the run command's set-up comes first, alone (scripts/tests/check-first-run.sh):
# the build list alone builds and starts the program; then the test command installs the rest.
#
# The Debian archive is the one this machine's apt sources name (MIRROR names another), with the
# security archive beside it where they name one. KEEP=1 keeps the run's upper layer for a look
# afterwards. It needs root and util-linux's unshare; debootstrap, where it is not installed, is
# downloaded and unpacked beside the base systems, not installed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
usage() {
    echo "usage: $0 [--worktree] [bookworm|trixie|sid]   (or 12, 13, unstable; none: this machine's)" >&2
    exit 2
}
worktree=0
if [[ "${1:-}" == --worktree ]]; then
    worktree=1
    shift
fi
[[ $# -le 1 ]] || usage
case "${1:-}" in
"" | bookworm | 12 | trixie | 13 | sid | unstable) ;;
*) usage ;;
esac
if [[ $(id -u) -ne 0 ]]; then
    cat >&2 <<MESSAGE
test-on-debian: this needs root: it makes a Debian system with debootstrap and runs the suite in
it under a chroot with namespaces of its own. Run it again as root, e.g.: sudo $0 ${1:-}
MESSAGE
    exit 1
fi
for tool in unshare chroot; do
    command -v "$tool" >/dev/null || {
        echo "test-on-debian: $tool is missing" >&2
        exit 1
    }
done
# The checkout is cloned with git, and debootstrap downloads with wget (unless the archive is a
# folder): both are checked before anything is made.
for tool in git wget; do
    [[ "$tool" != wget || "${MIRROR:-}" != file:* ]] || continue
    command -v "$tool" >/dev/null || {
        echo "test-on-debian: $tool is missing: scripts/setup.sh private installs git and wget" >&2
        exit 1
    }
done

# This machine's Debian sources, as apt has read them: the archive of its release (its suite has
# no -updates, -security or -backports), and the security archive.
debian_sources() {
    apt-get indextargets --format '$(TARGET_OF) $(IDENTIFIER) $(ORIGIN) $(LABEL) $(REPO_URI) $(CODENAME)' \
        2>/dev/null | awk '$1 == "deb" && $2 == "Packages" && $3 == "Debian"' | sort -u
}
sources=$(debian_sources)
if [[ -z "$sources" ]]; then
    apt-get -o DPkg::Lock::Timeout=600 update -qq || true  # a source that fails is left out
    sources=$(debian_sources)
fi
main_source=$(awk '$4 == "Debian" && $6 !~ /-/ { print $5, $6; exit }' <<<"$sources")
security_uri=$(awk '$4 == "Debian-Security" { print $5; exit }' <<<"$sources")
mirror=${MIRROR:-${main_source% *}}
mirror=${mirror%/}
if [[ -z "$mirror" ]]; then
    echo "test-on-debian: this machine's apt sources name no Debian archive; set MIRROR to the address of one" >&2
    exit 1
fi
release=${1:-${main_source#* }}
case "$release" in
bookworm | 12) release=bookworm ;;
trixie | 13) release=trixie ;;
sid | unstable) release=sid ;;
*)
    echo "test-on-debian: this machine's release, ${release:-unknown}, is none that the suite is proven on; name one: bookworm, trixie or sid" >&2
    exit 2
    ;;
esac

roots=${MIXER_DEBIAN_ROOTS:-/var/cache/colour-mixer-debian}
base=$roots/$release/base
mkdir -p "$roots/$release"
# debootstrap itself: the installed one, or Debian's package unpacked beside the base systems.
debootstrap=(debootstrap)
if ! command -v debootstrap >/dev/null; then
    tools=$roots/debootstrap
    exec 8>"$roots/debootstrap.lock"
    flock 8
    if [[ ! -x "$tools/usr/sbin/debootstrap" ]]; then
        echo "test-on-debian: fetching debootstrap (unpacked in $tools, not installed)"
        rm -rf "$tools" "$tools.deb"
        mkdir -p "$tools.deb"
        # apt downloads as its own user where there is one.
        ! id _apt >/dev/null 2>&1 || chown _apt "$tools.deb"
        (cd "$tools.deb" && apt-get download debootstrap >/dev/null) || {
            echo "test-on-debian: apt-get download debootstrap failed" >&2
            exit 1
        }
        dpkg-deb -x "$tools.deb"/debootstrap_*.deb "$tools.new"
        rm -rf "$tools.deb"
        mv "$tools.new" "$tools"
    fi
    flock -u 8
    debootstrap=(env "DEBOOTSTRAP_DIR=$tools/usr/share/debootstrap" "$tools/usr/sbin/debootstrap")
fi

# The base system, made once; a second run of this script waits for the first to finish it.
exec 9>"$roots/$release/lock"
flock 9
if [[ ! -e "$base/.complete" ]]; then
    echo "test-on-debian: making a $release base system in $base"
    rm -rf "$base.new"
    started=$SECONDS
    "${debootstrap[@]}" --variant=minbase "$release" "$base.new" "$mirror" >"$roots/$release/debootstrap.log" 2>&1 || {
        tail -20 "$roots/$release/debootstrap.log" >&2
        echo "test-on-debian: debootstrap failed; its log is $roots/$release/debootstrap.log" >&2
        exit 1
    }
    {
        echo "deb $mirror $release main"
        if [[ $release != sid ]]; then
            echo "deb $mirror $release-updates main"
            [[ -z "$security_uri" ]] || echo "deb ${security_uri%/} $release-security main"
        fi
    } >"$base.new/etc/apt/sources.list"
    touch "$base.new/.complete"
    mv "$base.new" "$base"
    echo "test-on-debian: base system made in $((SECONDS - started)) s"
fi
flock -u 9

run=$(mktemp -d "$roots/$release/run.XXXXXX")
cleanup() {
    if [[ "${KEEP:-0}" == 1 ]]; then
        echo "test-on-debian: the run's files are kept in $run/upper"
    else
        rm -rf "$run"
    fi
}
trap cleanup EXIT
mkdir "$run/upper" "$run/work" "$run/root"
# root's home is root's alone, as on any Debian system: the suite must pass from a checkout that
# other users cannot read.
mkdir -m 0700 "$run/upper/root"
git clone -q --no-hardlinks "$top" "$run/upper/root/colour-mixer"
if [[ $worktree == 1 ]]; then
    # The checkout as it stands: its changed and new files (not the ignored ones) over the clone,
    # and the ones it deleted removed.
    (cd "$top" && git ls-files -z --modified --others --exclude-standard |
        while IFS= read -r -d '' file; do
            if [[ -e "$file" || -L "$file" ]]; then
                cp --parents -a -t "$run/upper/root/colour-mixer" "$file"
            fi
        done)
    (cd "$top" && git ls-files -z --deleted) | (cd "$run/upper/root/colour-mixer" && xargs -0 -r rm -f)
fi
# A stale lock file of the suite's private directories, or anything else in /tmp, is not carried in.
inner=$(
    cat <<'INNER'
set -euo pipefail
root=$1
mount -t overlay overlay -o "lowerdir=$2,upperdir=$3,workdir=$4" "$root"
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --make-rslave "$root/sys"
mount --rbind /dev "$root/dev"
mount --make-rslave "$root/dev"
mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
mount --bind "$root/dev/pts/ptmx" "$root/dev/ptmx"
mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cd /
exec chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root TERM="${TERM:-dumb}" CI="${CI:-}" MIXER_SETUP_YES=1 COLOURMIXER_TEST_DPKG=1 \
    /bin/bash -c "$5"
INNER
)
# In the test system: apt refuses an archive whose Release files are past their expiry date, as an
# older copy of the archive may be; the run says so and lets apt accept them there.
inside=$(
    cat <<'INSIDE'
set -euo pipefail
if ! out=$(apt-get update 2>&1); then
    if grep -qiE 'expired|no longer valid' <<<"$out"; then
        echo "test-on-debian: the archive's Release files have expired (an old copy of the archive);"
        echo "test-on-debian: apt in this test system is set to accept them"
        echo 'Acquire::Check-Valid-Until "false";' >/etc/apt/apt.conf.d/99accept-expired-release
        apt-get update -qq
    else
        echo "$out" >&2
        exit 1
    fi
fi
cd /root/colour-mixer
. /etc/os-release
echo "test-on-debian: $PRETTY_NAME, $(nproc) cores"
# The run command's set-up alone first: the build list builds and starts the program.
started=$SECONDS
bash scripts/tests/check-first-run.sh
echo "test-on-debian: the run command's set-up, build and start took $((SECONDS - started)) s"
started=$SECONDS
status=0
bash scripts/test.sh || status=$?
echo "test-on-debian: scripts/test.sh took $((SECONDS - started)) s"
exit "$status"
INSIDE
)
changes=""
[[ $worktree == 0 ]] || changes=", with the checkout's changes"
echo "test-on-debian: $release from a clean clone of $(git -C "$top" rev-parse --short HEAD)$changes"
started=$SECONDS
status=0
unshare --pid --mount --ipc --fork --kill-child --propagation private \
    bash -c "$inner" inner "$run/root" "$base" "$run/upper" "$run/work" "$inside" || status=$?
echo "test-on-debian: $release finished with status $status in $((SECONDS - started)) s"
exit "$status"
