#!/bin/sh
# Builds ruxmenu and runs it through its wrapper on the bundled example menu.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
sh "$here/scripts/ensure-packages" cmake g++ make
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$here/build" -j "$(nproc 2>/dev/null || echo 2)" --target ruxmenu ruxmenu-run >/dev/null
cd "$here/examples"
exec "$here/build/ruxmenu-run" --program "$here/build/ruxmenu" "$@" menu.bat
