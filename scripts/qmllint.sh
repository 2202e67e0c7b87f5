#!/usr/bin/env bash
# Runs qmllint over every document with the module "KorvelMusic" of a build (its types and the start-up's `Player`),
# and fails on any warning that qml/qmllint-known.txt does not list: a document may not add a warning, and the list
# only gets shorter. Warnings are compared by document and text, without line numbers, so that edits elsewhere in a
# document do not count. Lines of the list that start with "#" say why what it lists stays; --update keeps them.
#   scripts/qmllint.sh [BUILD_DIR]            (default: build/)
#   scripts/qmllint.sh --update [BUILD_DIR]   writes the current warnings into the list
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
update=
[[ ${1:-} == --update ]] && { update=1; shift; }
build=$(cd "${1:-$root/build}" && pwd)
qmllint=${QMLLINT:-/usr/lib/qt6/bin/qmllint}
known=$root/qml/qmllint-known.txt

cd "$root/qml"
mapfile -t documents < <(find . -name '*.qml' | sed 's|^\./||' | sort)
# Each warning as "document: text", its place left out.
current=$("$qmllint" -I "$build/qml-modules" "${documents[@]}" 2>&1 \
    | sed -nE 's/^Warning: ([^:]+):[0-9]+:[0-9]+: (.*)$/\1: \2/p; s/^Warning: ([^:]+): (.*)$/\1: \2/p' | sort || true)

listed() { grep -v '^#' "$known" || true; }

if [[ -n $update ]]; then
    reasons=$(grep '^#' "$known" || true)
    { [[ -n $reasons ]] && printf '%s\n' "$reasons"; printf '%s\n' "$current" | sed '/^$/d'; } >"$known.new"
    mv "$known.new" "$known"
    echo "$(listed | wc -l) known warnings written to $known"
    exit 0
fi

# Warnings beyond what the list allows, counted per document and text.
new=$(comm -23 <(printf '%s\n' "$current" | sed '/^$/d') <(listed | sort))
total=$(printf '%s\n' "$current" | sed '/^$/d' | wc -l)
echo "qmllint: $total warnings over ${#documents[@]} documents, $(listed | wc -l) known"
if [[ -n $new ]]; then
    echo "new qmllint warnings:"
    printf '%s\n' "$new"
    exit 1
fi
