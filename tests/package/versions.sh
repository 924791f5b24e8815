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
# The built wrapper has the version written in; the source tree's copy reads it
# from CMakeLists.txt beside it, also when started by a relative name.
expect "built ruxmenu-run --version" "$(sh "$build/ruxmenu-run" --version)" "ruxmenu-run $version"
expect "source ruxmenu-run --version" "$(sh "$source/ruxmenu-run" --version)" "ruxmenu-run $version"
expect "source ./ruxmenu-run --version" "$(cd "$source" && sh ./ruxmenu-run --version)" "ruxmenu-run $version"
# Beside the version, only the installed catalogs' directory is written in.
expect "the built wrapper against its source" \
    "$(diff "$source/ruxmenu-run" "$build/ruxmenu-run" | grep '^[<>]' | sed 's|^> LOCALE_DIRECTORY=/.*|> LOCALE_DIRECTORY=/|')" \
    "< VERSION=@PROJECT_VERSION@
< LOCALE_DIRECTORY=@RUXMENU_LOCALEDIR@
> VERSION=$version
> LOCALE_DIRECTORY=/"
exit "$failed"
