#!/usr/bin/env bash
# The Debian package is built with the version of its newest changelog entry:
# that version's upstream part (no epoch, no Debian revision) must be the
# version the program is built with, or the package would carry a program
# that calls itself another version.
# Usage: changelog_version_test.sh debian/changelog VERSION
set -u
changelog=$1
version=$2
package_version=$(sed -n '1s/^tarnwell (\([^)]*\)).*/\1/p' "$changelog")
[ -n "$package_version" ] || { echo "FAIL: no version on the first line of $changelog"; exit 1; }
upstream=${package_version#*:}
upstream=${upstream%-*}
[ "$upstream" = "$version" ] ||
    { echo "FAIL: $changelog says $upstream ($package_version), the program $version"; exit 1; }
echo "changelog version test passed"
