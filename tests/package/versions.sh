#!/bin/sh
# The project's version (CMake's project()) everywhere it is shown: both
# programs' --version, the Debian changelog and the manual pages' headers.
#   versions.sh SOURCE_DIR BUILD_DIR VERSION
set -eu
source=$1
build=$2
version=$3
failed=0
expect() {   # expect WHAT ACTUAL WANTED
    [ "$2" = "$3" ] && return
    echo "$1: [$2], wanted [$3]" >&2
    failed=1
}

expect "debian/changelog" "$(sed -n '1s/^ruxmenu (\([^)]*\)).*/\1/p' "$source/debian/changelog")" "$version"
for page in ruxmenu ruxmenu-run; do
    expect "doc/$page.1 .TH" "$(sed -n '1s/^\.TH [^ ]* 1 "[^"]*" "\([^"]*\)".*/\1/p' "$source/doc/$page.1")" \
        "ruxmenu $version"
done
expect "ruxmenu --version" "$("$build/ruxmenu" --version)" "ruxmenu $version"
expect "ruxmenu-run --version" "$("$build/ruxmenu-run" --version)" "ruxmenu-run $version"
exit "$failed"
