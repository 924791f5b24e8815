#!/bin/sh
# The Windows release carries the project's version: in the zip's name and in
# the version block of RUXMENU.EXE inside it, read back from the program; and
# its guide in a form Notepad shows.
#   windows_release.sh TREE VERSION CMAKE WINDRES
set -eu
tree=$1
version=$2
cmake=$3
windres=$4
name=ruxmenu-$version-windows
[ -f "$tree/$name.zip" ] || { echo "no $name.zip in $tree" >&2; exit 1; }
unpacked=$tree/release-check
rm -rf "$unpacked"
mkdir "$unpacked"
(cd "$unpacked" && "$cmake" -E tar xf "$tree/$name.zip")
exe=$unpacked/$name/RUXMENU.EXE
[ -f "$exe" ] || { echo "$name.zip holds no $name/RUXMENU.EXE" >&2; exit 1; }
[ -f "$unpacked/$name/RUXMENU-RUN.EXE" ] || { echo "$name.zip holds no $name/RUXMENU-RUN.EXE" >&2; exit 1; }
"$windres" -i "$exe" -O rc >"$unpacked/resources.rc"
numbers="$(echo "$version" | sed "s/\./, /g"), 0"
failed=0
for wanted in " FILEVERSION $numbers" " PRODUCTVERSION $numbers" \
    "      VALUE \"FileVersion\", \"$version\"" "      VALUE \"ProductVersion\", \"$version\""; do
    grep -qxF "$wanted" "$unpacked/resources.rc" || { echo "RUXMENU.EXE lacks [$wanted]" >&2; failed=1; }
done
[ "$failed" -eq 0 ] || cat "$unpacked/resources.rc" >&2
# The guide is UTF-8 with a byte order mark, which Notepad shows right on any
# Windows (Shift-JIS shows right only on a Japanese one), with CR LF.
readme=$unpacked/$name/README.TXT
if [ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" != efbbbf ] || ! iconv -f UTF-8 -t UTF-8 "$readme" >/dev/null 2>&1; then
    echo "README.TXT is not UTF-8 with a byte order mark" >&2
    failed=1
fi
[ "$(grep -c "$(printf '\r')\$" "$readme")" -eq "$(wc -l <"$readme")" ] || { echo "README.TXT has lines without CR LF" >&2; failed=1; }
rm -rf "$unpacked"
exit "$failed"
