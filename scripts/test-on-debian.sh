#!/usr/bin/env bash
# Runs the README's test command (scripts/test.sh) on a fresh Debian system of the given release,
# from a clean clone of this checkout's HEAD:
#
#     scripts/test-on-debian.sh bookworm|trixie|sid
#
# The base system (debootstrap, minbase) is made once and kept under $MIXER_DEBIAN_ROOTS, by default
# /var/cache/colour-mixer-debian/RELEASE, so that a second run costs only the set-up of packages
# and the suite. Every run starts on an untouched copy of it: an overlay whose upper layer is thrown
# away after the run. The run has PID, mount and IPC namespaces of its own, a private /tmp, /dev/shm
# and /proc; when it ends, its namespaces end with it, taking every mount and process it made.
# Options: MIRROR (default http://deb.debian.org/debian, and its -security beside it), KEEP=1 keeps
# the run's upper layer for a look afterwards. It needs root, debootstrap and util-linux's unshare.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
release=${1:-}
case "$release" in
bookworm | 12) release=bookworm ;;
trixie | 13) release=trixie ;;
sid | unstable) release=sid ;;
*)
    echo "usage: $0 bookworm|trixie|sid   (or 12, 13, unstable)" >&2
    exit 2
    ;;
esac
if [[ $(id -u) -ne 0 ]]; then
    cat >&2 <<MESSAGE
test-on-debian: this needs root: it makes a Debian system with debootstrap and runs the suite in
it under a chroot with namespaces of its own. Run it again as root, e.g.: sudo $0 $release
MESSAGE
    exit 1
fi
for tool in unshare chroot git; do
    command -v "$tool" >/dev/null || {
        echo "test-on-debian: $tool is missing" >&2
        exit 1
    }
done
if ! command -v debootstrap >/dev/null; then
    echo "test-on-debian: installing debootstrap"
    apt-get -o DPkg::Lock::Timeout=600 update -qq
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq debootstrap
fi

mirror=${MIRROR:-http://deb.debian.org/debian}
roots=${MIXER_DEBIAN_ROOTS:-/var/cache/colour-mixer-debian}
base=$roots/$release/base
mkdir -p "$roots/$release"

# The base system, made once; a second run of this script waits for the first to finish it.
exec 9>"$roots/$release/lock"
flock 9
if [[ ! -e "$base/.complete" ]]; then
    echo "test-on-debian: making a $release base system in $base"
    rm -rf "$base.new"
    started=$SECONDS
    debootstrap --variant=minbase "$release" "$base.new" "$mirror" >"$roots/$release/debootstrap.log" 2>&1 || {
        tail -20 "$roots/$release/debootstrap.log" >&2
        echo "test-on-debian: debootstrap failed; its log is $roots/$release/debootstrap.log" >&2
        exit 1
    }
    {
        echo "deb $mirror $release main"
        if [[ $release != sid ]]; then
            echo "deb $mirror $release-updates main"
            echo "deb ${mirror%/debian}/debian-security $release-security main"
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
git clone -q --no-hardlinks "$top" "$run/upper/root/colour-mixer"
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
    HOME=/root TERM="${TERM:-dumb}" CI="${CI:-}" /bin/bash -c "$5"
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
# The set-up that the test command starts with, on its own first, so that its time and size are
# told and its long output is shown only when it fails.
before=$(dpkg-query -W -f='${Status}\n' | grep -c ' installed$')
started=$SECONDS
bash scripts/setup.sh >/root/setup.log 2>&1 || {
    tail -40 /root/setup.log
    echo "test-on-debian: the set-up failed"
    exit 1
}
after=$(dpkg-query -W -f='${Status}\n' | grep -c ' installed$')
echo "test-on-debian: $PRETTY_NAME, $(nproc) cores; set-up installed $((after - before)) packages in $((SECONDS - started)) s"
started=$SECONDS
status=0
bash scripts/test.sh || status=$?
echo "test-on-debian: scripts/test.sh took $((SECONDS - started)) s"
exit "$status"
INSIDE
)
echo "test-on-debian: $release from a clean clone of $(git -C "$top" rev-parse --short HEAD)"
started=$SECONDS
status=0
unshare --pid --mount --ipc --fork --kill-child --propagation private \
    bash -c "$inner" inner "$run/root" "$base" "$run/upper" "$run/work" "$inside" || status=$?
echo "test-on-debian: $release finished with status $status in $((SECONDS - started)) s"
exit "$status"
