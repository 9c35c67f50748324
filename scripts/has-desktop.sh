#!/usr/bin/env bash
# Whether this machine is someone's desktop: exits 0, and says why in a few words, when it runs
# a graphical session or has a display manager, an X server for a screen, or a desktop's session
# installed; exits 1, saying nothing, on a machine without (a build or CI machine). The test
# suite's own tools (Xvfb, window managers, compositors, clipboard managers) do not count: a
# machine that has only those is not made a desktop by them.
set -euo pipefail
for var in WAYLAND_DISPLAY DISPLAY; do
    if [[ -n "${!var:-}" ]]; then
        echo "a graphical session, $var=${!var}"
        exit 0
    fi
done
case "${XDG_SESSION_TYPE:-}" in
x11 | wayland)
    echo "a graphical session, XDG_SESSION_TYPE=$XDG_SESSION_TYPE"
    exit 0
    ;;
esac
# Installed packages that only a desktop has: a display manager (x-display-manager), the X server
# for a real screen, Debian's desktop tasks, and the session of each desktop Debian offers. A
# compositor alone is none: the suite runs GNOME Shell and KWin in windows of Xvfb, and a GNOME
# desktop has GNOME's session (gnome-session-bin) besides its shell.
desktops=" xserver-xorg-core gnome-session-bin plasma-workspace xfce4-session
    mate-session-manager cinnamon-session lxqt-session lxsession budgie-desktop enlightenment "
# awk reads the whole list: were it to stop at the first find, dpkg-query would be cut off.
found=$(dpkg-query -W -f='${db:Status-Abbrev}|${Package}|${Provides}\n' 2>/dev/null |
    awk -F'|' -v desktops="$desktops" '
        BEGIN { gsub(/[[:space:]]+/, " ", desktops) }
        found == "" && $1 ~ /^ii/ && ($3 ~ /(^|[ ,])x-display-manager([ ,(]|$)/ ||
                       $2 ~ /^task-(.+-)?desktop$/ || index(desktops, " " $2 " ")) { found = $2 }
        END { if (found != "") print found }')
if [[ -n "$found" ]]; then
    echo "a desktop's package, $found"
    exit 0
fi
exit 1
