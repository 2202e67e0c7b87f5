#!/usr/bin/env bash
# check-translations.sh SOURCE_DIR: every text of the documents and the program has its translation in each
# i18n/*.ts, the .ts files hold no text the sources no longer use (scripts/update-translations.sh would change
# nothing), and no Chinese text the documents or the program show is left outside qsTr() / tr(). Exits 77 (skipped)
# without lupdate.
set -euo pipefail
root=$1
lupdate=$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)
if [[ ! -x "$lupdate" ]]; then
    echo "SKIP: needs Qt's lupdate (qt6-l10n-tools; scripts/deps.sh installs it)"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
cd "$root"
for ts in i18n/korvelmusic_*.ts; do
    cp "$ts" "$work/current.ts"
    language=$(basename "$ts" .ts)
    language=${language#korvelmusic_}
    "$lupdate" -silent -no-obsolete -locations none -extensions qml,js,cpp,h \
        -source-language zh_CN -target-language "$language" qml src -ts "$work/current.ts"
    if ! diff -u "$ts" "$work/current.ts"; then
        echo "FAIL: $ts is not up to date with the sources (run scripts/update-translations.sh)"
        failures=$((failures + 1))
    fi
    unfinished=$(grep -c 'type="unfinished"' "$work/current.ts" || true)
    if [[ $unfinished -gt 0 ]]; then
        echo "FAIL: $ts has $unfinished text(s) without a translation"
        failures=$((failures + 1))
    fi
    echo "$ts: $(grep -c '<message>' "$work/current.ts" || true) texts"
done
# A Chinese text the documents show without qsTr() would never be translated. Font families, comments and the
# log (console.*) are not shown texts.
untranslated=$(find qml -name '*.qml' -o -name '*.js' | sort | xargs perl -Mutf8 -CSD -ne '
    next if m{^\s*(//|\*)} || /console\./;
    s/qsTr\(\s*"(?:[^"\\]|\\.)*"/qsTr(/g;
    while (/("(?:[^"\\\n]|\\.)*"|\x27(?:[^\x27\\\n]|\\.)*\x27|\/\/.*$)/g) {
        my $s = $1;
        last if $s =~ m{^//};
        print "$ARGV:$.: $s\n" if $s =~ /[\x{4e00}-\x{9fff}]/ && $s !~ /^["\x27]黑体["\x27]$/;
    }
    close ARGV if eof;')
if [[ -n "$untranslated" ]]; then
    echo "FAIL: texts of the documents outside qsTr():"
    echo "$untranslated"
    failures=$((failures + 1))
fi
# Nor would a Chinese text the program makes outside tr() (or translate()) and the log.
untranslated=$(find src -name '*.cpp' -o -name '*.h' | sort | xargs perl tests/install/untranslated-program-texts.pl \
    tests/install/untranslated-program-texts.txt)
if [[ -n "$untranslated" ]]; then
    echo "FAIL: texts of the program outside tr() (or, if they stay Chinese, add them with the reason to"
    echo "      tests/install/untranslated-program-texts.txt):"
    echo "$untranslated"
    failures=$((failures + 1))
fi
[[ $failures -eq 0 ]]
