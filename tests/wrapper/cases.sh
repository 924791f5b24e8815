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
