#!/usr/bin/env bash
# Installs the Debian packages of scripts/debian-packages that this machine lacks.
# As root it calls apt-get directly, otherwise through sudo; the package lists are fetched once,
# before the first install. A user who can do neither is told what to do instead, with the
# apt-get line that installs what is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

missing=()
while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done < "$here/debian-packages"

[[ ${#missing[@]} -eq 0 ]] && exit 0

cannot_install() {
    cat >&2 <<MESSAGE
setup: $1, so these Debian packages cannot be installed:
  ${missing[*]}
Run this again as root, or give this user sudo rights, or have someone who can install
packages run:
  apt-get update && apt-get install --no-install-recommends ${missing[*]}
MESSAGE
    exit 1
}

as_root=()
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || cannot_install "this user is not root and there is no sudo"
    # sudo asks for a password only where it can read one from a terminal.
    if ! sudo -n true 2>/dev/null && ! [[ -t 0 ]]; then
        cannot_install "sudo needs a password for this user and there is no terminal to ask on"
    fi
    as_root=(sudo)
fi
echo "setup: installing ${missing[*]}"
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
