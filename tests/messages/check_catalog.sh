#!/bin/sh
# Every message of our own in the sources (extracted now, as po/ruxmenu.pot
# is made) has a Japanese translation in po/ja.po that is neither empty nor
# fuzzy; the missing ones are named. Then the same check against a copy of
# ja.po with one translation emptied and one marked fuzzy must name both,
# and msgfmt --check, as the build runs it, must refuse a copy whose
# translation takes other arguments.
#   check_catalog.sh SOURCE_TREE
set -u
tree=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/check-catalog.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
command -v xgettext >/dev/null && command -v msgmerge >/dev/null ||
    { echo "SKIP: no gettext tools (xgettext, msgmerge)"; exit 77; }
sh "$tree/po/extract-messages" "$tree" "$work/now.pot" || { echo "FAIL: extraction"; exit 1; }

# The messages of template $2 that catalog $1 lacks or holds untranslated or fuzzy, one a paragraph.
missing() {
    msgmerge --quiet --no-fuzzy-matching -o "$work/merged.po" "$1" "$2" &&
        { msgattrib --untranslated --no-obsolete --no-location "$work/merged.po"
          msgattrib --only-fuzzy --no-obsolete --no-location "$work/merged.po"; } |
        sed -n '/^msgid ""$/,/^$/d; /^#, fuzzy/p; /^msgid /,/^msgstr /{/^msgstr /d; p}'
}

failed=0
gaps=$(missing "$tree/po/ja.po" "$work/now.pot")
if [ -n "$gaps" ]; then
    printf 'FAIL: po/ja.po has no Japanese for these messages of the sources:\n%s\n' "$gaps"
    failed=1
fi
count=$(grep -c '^msgid ' "$work/now.pot")
[ "$count" -ge 40 ] || { echo "FAIL: only $count messages extracted"; failed=1; }

# The check itself: an emptied and a fuzzy translation are both named.
awk '/^msgid "cannot run %s"$/ { print; getline; print "msgstr \"\""; next }
     /^msgid "no answer"$/ { print "#, fuzzy" } { print }' "$tree/po/ja.po" >"$work/broken.po"
gaps=$(missing "$work/broken.po" "$work/now.pot")
case $gaps in
*'"cannot run %s"'*'"no answer"'* | *'"no answer"'*'"cannot run %s"'*) ;;
*) printf 'FAIL: the check did not name an empty and a fuzzy translation: [%s]\n' "$gaps"; failed=1 ;;
esac
# The build compiles each catalog with msgfmt --check: a translation whose
# conversions are not its English text's (22 %s for one) fails it.
if command -v msgfmt >/dev/null; then
    msgfmt --check -o /dev/null "$tree/po/ja.po" || { echo "FAIL: po/ja.po fails msgfmt --check"; failed=1; }
    awk '/^msgid "ruxmenu: cannot read the menu file %s"$/ { print; getline
             print "msgstr \"%s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s\""; next } { print }' \
        "$tree/po/ja.po" >"$work/conversions.po"
    if msgfmt --check -o /dev/null "$work/conversions.po" 2>/dev/null; then
        echo "FAIL: msgfmt --check took a translation with 22 conversions for one"
        failed=1
    fi
fi
[ "$failed" -eq 0 ] && echo "$count messages, each translated"
exit "$failed"
