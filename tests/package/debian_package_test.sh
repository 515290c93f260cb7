#!/usr/bin/env bash
# The Debian package as the package tools see it: lintian reports no error
# and no warning, its AppStream metainfo and menu entry are valid, it holds
# exactly the files listed in debian_package_files.txt, and it names the
# libraries that the program loads while it runs.
# Usage: debian_package_test.sh PACKAGE VERSION
set -u
package=$1
version=$2
expected_files=$(dirname "$0")/debian_package_files.txt
for tool in lintian appstreamcli desktop-file-validate dpkg-deb; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -f "$package" ] || { echo "skipped: $package is not built (make package builds it)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

lintian --fail-on error,warning --tag-display-limit 0 "$package" >"$work/lintian.log" 2>&1 ||
    fail "lintian: $(cat "$work/lintian.log")"

dpkg-deb -x "$package" "$work/root"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/"*.metainfo.xml >"$work/appstream.log" 2>&1 ||
    fail "appstreamcli: $(cat "$work/appstream.log")"
desktop-file-validate "$work/root/usr/share/applications/tarnwell.desktop" ||
    fail "the menu entry is not valid"

dpkg-deb -c "$package" | awk '$1 !~ /^d/ {sub(/^\./, "", $6); print $6}' | sort >"$work/files"
diff -u <(sort "$expected_files") "$work/files" >"$work/files.diff" ||
    fail "the package's files differ from $expected_files: $(cat "$work/files.diff")"

[ "$(dpkg-deb -f "$package" Package Version)" = "$(printf 'Package: tarnwell\nVersion: %s-1' "$version")" ] ||
    fail "$(dpkg-deb -f "$package" Package Version)"
depends=$(dpkg-deb -f "$package" Depends)
for needed in libglib2.0-0 qt6-qpa-plugins libqt6widgets6; do
    grep -qw "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
echo "Debian package test passed"
