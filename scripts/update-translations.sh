#!/usr/bin/env bash
# Brings i18n/korvelmusic_*.ts up to date with the texts of the documents (qsTr) and of the program (tr): new texts
# come in unfinished, texts no longer used go. Translate the unfinished ones (Qt Linguist, or by hand) and commit.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lupdate=$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)
cd "$root"
for ts in i18n/korvelmusic_*.ts; do
    language=$(basename "$ts" .ts)
    language=${language#korvelmusic_}
    "$lupdate" -silent -no-obsolete -locations none -extensions qml,js,cpp,h \
        -source-language zh_CN -target-language "$language" qml src -ts "$ts"
    unfinished=$(grep -c 'type="unfinished"' "$ts" || true)
    echo "$ts: $unfinished unfinished"
done
