#!/usr/bin/env bash
# The Debian package: its contents and metadata, lintian, and the unpacked
# program started for fresh users who get their own program folder.
# Quiet on success; removes everything it made except the reusable build.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# Waits up to $1 seconds for the command after it to succeed.
poll() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.2
  done
}

deb=$("$root/scripts/package.sh" "$work") || fail "the package could not be built"

# Metadata and contents.
info=$(dpkg-deb -I "$deb")
for field in 'Package: notella' 'Version: 6.0.0' 'Section: text'; do
  grep -qx " $field" <<<"$info" || fail "control lacks '$field'"
done
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libqt6widgets6 libsqlcipher libmariadb3 libqpdf libzip libhunspell qt6-qpa-plugins \
           fonts-liberation2 fonts-crosextra-carlito hunspell-de-de; do
  grep -q "$dep" <<<"$depends" || fail "Depends lacks $dep: $depends"
done
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in usr/bin/notella usr/bin/notella-newdb usr/bin/notella-passwd usr/share/notella/data.zvd \
            usr/share/notella/hilfe/index.html usr/share/applications/org.notella.Notella.desktop \
            usr/share/metainfo/org.notella.Notella.metainfo.xml usr/share/icons/hicolor/scalable/apps/notella.svg \
            usr/share/icons/hicolor/16x16/apps/notella.png usr/share/icons/hicolor/256x256/apps/notella.png \
            usr/share/doc/notella/copyright usr/share/doc/notella/changelog.gz usr/share/man/man1/notella.1.gz; do
  grep -qx "\./$path" <<<"$contents" || fail "the package lacks /$path"
done
stray=$(grep -v '^\./usr/\(bin\|share\)/\|^\./\(usr/\)\?$' <<<"$contents" || true)
[ -z "$stray" ] || fail "files outside /usr/bin and /usr/share: $stray"

# lintian: no errors (warnings are printed on failure only).
lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 ||
  { cat "$work/lintian.txt" >&2; fail "lintian reports errors"; }

tree=$work/tree
dpkg -x "$deb" "$tree"
appstreamcli validate --no-net "$tree/usr/share/metainfo/org.notella.Notella.metainfo.xml" >"$work/as.txt" 2>&1 ||
  { cat "$work/as.txt" >&2; fail "appstreamcli rejects the metainfo"; }
desktop-file-validate "$tree/usr/share/applications/org.notella.Notella.desktop" ||
  fail "desktop-file-validate rejects the menu entry"

# The installed bin folder is not writable for a user; root writes anywhere, so it runs as nobody.
chmod -R a-w "$tree/usr"
chmod 755 "$work"
as_user=()
[ "$(id -u)" -ne 0 ] || as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
# A fresh user: own HOME and data folder, nothing of the caller's environment.
fresh_user() {
  local home=$work/$1
  mkdir -p "$home"
  [ "$(id -u)" -ne 0 ] || chown 65534:65534 "$home"
  echo "$home"
}
run_as() {
  local home=$1; shift
  env -i HOME="$home" XDG_DATA_HOME="$home/.local/share" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"
}
check_prepared() {
  local folder=$1/.local/share/notella
  cmp -s "$folder/data.zvd" "$tree/usr/share/notella/data.zvd" || fail "$folder/data.zvd is not the template"
  cmp -s "$folder/hilfe/index.html" "$tree/usr/share/notella/hilfe/index.html" || fail "$folder/hilfe is not the manual"
  [ -d "$folder/unterschriften" ] && [ -d "$folder/Woerterbuecher" ] || fail "$folder lacks its folders"
  [ "$(ls -A "$1/.local/share")" = notella ] || fail "left beside the program folder: $(ls -A "$1/.local/share")"
}

# The command line: the first call prepares the folder and lists the (empty) template.
home=$(fresh_user list)
run_as "$home" "${as_user[@]}" "$tree/usr/bin/notella" --list >"$work/list.out" 2>"$work/list.err" ||
  { cat "$work/list.err" >&2; fail "notella --list failed for a fresh user"; }
check_prepared "$home"

# The windows, on a virtual screen: the main window appears, then the program is ended.
exec 3>"$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
poll 60 test -s "$work/display" || fail "Xvfb did not start"
display=:$(cat "$work/display")
home=$(fresh_user gui)
run_as "$home" DISPLAY="$display" QT_QPA_PLATFORM=xcb "${as_user[@]}" "$tree/usr/bin/notella" \
  >"$work/gui.out" 2>&1 &
gui_pid=$!
# The other windows exist from the start but stay unmapped; the main window must be on screen.
main_window_shown() {
  local id
  id=$(DISPLAY=$display xwininfo -root -tree 2>/dev/null | awk '/"Notella 6( |")/ { print $1; exit }')
  [ -n "$id" ] && DISPLAY=$display xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'
}
if ! poll 120 main_window_shown; then
  kill "$gui_pid" 2>/dev/null || true
  cat "$work/gui.out" >&2
  fail "the main window did not appear"
fi
kill "$gui_pid"
wait "$gui_pid" 2>/dev/null || true
check_prepared "$home"

# A broken installation: a German message, a failed exit and no folder.
chmod u+w "$tree/usr/share/notella"
rm "$tree/usr/share/notella/data.zvd"
home=$(fresh_user broken)
if run_as "$home" "${as_user[@]}" "$tree/usr/bin/notella" --list >/dev/null 2>"$work/broken.err"; then
  fail "notella --list succeeded without its template"
fi
grep -q 'Die Vorlage der Datendatei fehlt' "$work/broken.err" || { cat "$work/broken.err" >&2; fail "no German message"; }
[ ! -e "$home/.local/share/notella" ] || fail "a program folder was made without a template"
