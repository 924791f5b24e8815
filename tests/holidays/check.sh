#!/bin/sh
# Compares the program's national holidays of 1955 to 2099 with the list of
# @holiday-jp/holiday_jp, installed from the npm registry into DIR on the
# first run. Usage: check.sh HOLIDAY_LIST_PROGRAM DIR
set -eu
list=$1
dir=$2
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    echo "node and npm are needed (test.sh installs them)" >&2
    exit 1
fi
if [ ! -f "$dir/node_modules/@holiday-jp/holiday_jp/package.json" ]; then
    mkdir -p "$dir"
    npm install --prefix "$dir" --no-save --no-audit --no-fund --loglevel=error \
        "@holiday-jp/holiday_jp@^2.5.1" >&2
fi
echo "library version $(node -p "require('$dir/node_modules/@holiday-jp/holiday_jp/package.json').version")"
"$list" 1955 2099 >"$dir/program.txt"
node "$here/compare.js" "$dir/node_modules" 1955 2099 <"$dir/program.txt"
