# The case count both wrapper test scripts keep; sourced by them. A case
# starts with start_case NAME; fail reports against the case running.
failures=0
cases=0

start_case() {
    name=$1
    cases=$((cases + 1))
}

fail() {
    printf 'FAIL %s: %s\n' "$name" "$*"
    failures=$((failures + 1))
}

# The installation a login test runs in $work: the program and a build of
# the wrapper that looks for its system directory in $work/etc, and the
# user's home; the directories named go beside them.
install_in_work() {
    bin=$work/bin
    etc=$work/etc
    home=$work/home
    mkdir "$bin" "$etc" "$home" "$@"
    cp "$real" "$bin/ruxmenu"
    cp "$wrapper_build" "$bin/ruxmenu-run"
    chmod 755 "$bin/ruxmenu" "$bin/ruxmenu-run"
}
