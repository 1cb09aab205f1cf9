#!/usr/bin/env bash
# The boundary check must fail on each planted fault: every row plants one new file into a copy
# of src/ and ui/src/ (and takes it out again) and names the report the check must give. The
# untouched copy must pass, so a row fails only for its own fault. A new rule of
# check-boundaries.sh gets a row here.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name | planted file | its content | a piece of the report the check must give
rows=(
    'a feature module includes main|src/vault/planted.cpp|#include "main/app.hpp"|src/vault includes a module it must not'
    'the webview layer includes a feature module|src/webview/planted.hpp|#include "vault/crypto.hpp"|src/webview includes a module it must not'
    'shared includes a feature module|src/shared/planted.cpp|#include   "media/media_store.hpp"|src/shared includes a module it must not'
    'media includes main|src/media/planted.cpp|#include "main/storage.hpp"|src/media includes a module it must not'
    'a module the rule does not know|src/newthing/planted.cpp|#include "shared/files.hpp"|A module the include rule does not know'
    'a folder walk with std::filesystem|src/vault/planted.cpp|for (auto& e : fs::directory_iterator(folder)) use(e);|File access outside src/shared/files.cpp'
    'a file written with a stream|src/media/planted.cpp|std::ofstream out(path);|File access outside src/shared/files.cpp'
    'a file opened by the system call|src/main/planted.cpp|int fd = ::open(path.c_str(), O_RDONLY);|File access outside src/shared/files.cpp'
    'a rename outside the file layer|src/transfer/planted.cpp|if (rename(from.c_str(), to.c_str()) != 0) return;|File access outside src/shared/files.cpp'
    'an exists check outside the file layer|src/main/planted.cpp|if (std::filesystem::exists(folder)) return;|File access outside src/shared/files.cpp'
    'sodium outside crypto.cpp|src/vault/planted.cpp|#include <sodium.h>|sodium.h included outside'
    'GTK outside the platform files|src/webview/planted.cpp|#include <gtk/gtk.h>|GTK or WebKit included outside'
    'DOM use in the engine|ui/src/engine/planted.js|export const title = () => document.title;|DOM use in a pure page module'
    'DOM use in the PDF writer|ui/src/render/pdf/planted.js|export const width = () => window.innerWidth;|DOM use in a pure page module'
)

mkdir -p "$work/tree/ui"
cp -r "$root/src" "$work/tree/src"
cp -r "$root/ui/src" "$work/tree/ui/src"

failed=0
passed=0
if ! out=$(cd "$work/tree" && bash "$here/check-boundaries.sh" 2>&1); then
    echo "FAIL: the untouched tree does not pass:"; echo "$out"; failed=$((failed + 1))
else
    passed=$((passed + 1))
fi
for row in "${rows[@]}"; do
    IFS='|' read -r name file content want <<< "$row"
    planted="$work/tree/$file"
    [ -e "$planted" ] && { echo "FAIL: $name: $file exists in the tree already"; failed=$((failed + 1)); continue; }
    made_folder=""
    [ -d "$(dirname "$planted")" ] || { mkdir -p "$(dirname "$planted")"; made_folder=$(dirname "$planted"); }
    printf '%s\n' "$content" > "$planted"
    if out=$(cd "$work/tree" && bash "$here/check-boundaries.sh" 2>&1); then
        echo "FAIL: $name: the check passed"; failed=$((failed + 1))
    elif [[ "$out" != *"$want"* ]]; then
        echo "FAIL: $name: expected \"$want\" in:"; echo "$out"; failed=$((failed + 1))
    else
        passed=$((passed + 1))
    fi
    rm -f "$planted"
    [ -z "$made_folder" ] || rm -rf "$made_folder"
done
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
