#!/usr/bin/env bash
# Keeps platform libraries behind their named files, file access behind the file layer's seam,
# the native modules' includes pointing one way, and the pure page modules free of the DOM.
# Runs on the tree in the current folder; tests/check-boundaries-test.sh plants faults in a copy.
set -u
status=0
report() { echo "$1"; echo "$2" | sed 's/^/  /'; status=1; }

# The lines of a grep -rnE hit list that are not comments: prose may name rename(2) or a folder.
code_only() { grep -vE '^[^:]+:[0-9]+:[[:space:]]*(//|/?\*)'; }

gtk=$(grep -rlE '#include <(gtk|webkit|gdk)' src | grep -vE '\.(gtk|wkg)\.(cpp|hpp)$')
[ -z "$gtk" ] || report "GTK or WebKit included outside *.gtk.* / *.wkg.* files:" "$gtk"

sodium=$(grep -rl '#include <sodium' src | grep -v '^src/vault/crypto.cpp$')
[ -z "$sodium" ] || report "sodium.h included outside src/vault/crypto.cpp:" "$sodium"

gio=$(grep -rlE '#include <(gio|glib)' src | grep -vE '\.(gtk|wkg)\.(cpp|hpp)$|^src/shared/os\.linux\.cpp$')
[ -z "$gio" ] || report "GLib or GIO included outside the platform files:" "$gio"

ort=$(grep -rlE '#include ("ai/ort_api.hpp"|<dlfcn.h>)' src | grep -v '^src/ai/ort_session.cpp$')
[ -z "$ort" ] || report "ONNX Runtime reached outside src/ai/ort_session.cpp:" "$ort"

# File access outside the file layer: every walk, listing, examination and write of the data
# folder goes through src/shared/files.cpp, where the fault seam counts it. Only the platform
# files may touch files of their own (the window's drops and uploads, WebKit's data folder, the
# desktop's bus socket, the program's own path).
file_access='std::(i|o)?fstream|(^|[^[:alnum:]_])(i|o)fstream[[:space:]]|(^|[^[:alnum:]_])fopen\('
file_access+='|(^|[^[:alnum:]_])::(open|stat|lstat|fstatat|openat|opendir|unlink|rename|mkdir|rmdir|remove|truncate)\('
file_access+='|(^|[^[:alnum:]_.>:])(open|stat|lstat|opendir|unlink|rename|mkdir|rmdir)\([^)]*(c_str|"/)'
file_access+='|(fs|filesystem)::(exists|is_directory|is_regular_file|is_symlink|is_empty|(recursive_)?directory_iterator'
file_access+='|create_director(y|ies)|create_symlink|remove|remove_all|rename|copy|copy_file|file_size|status'
file_access+='|symlink_status|last_write_time|resize_file|permissions|read_symlink|canonical|weakly_canonical|space)\b'
seam_exempt='^src/shared/files\.cpp:|^src/shared/os\.linux\.cpp:|^[^:]+\.(gtk|wkg)\.(cpp|hpp):'
access=$(grep -rnE "$file_access" src | code_only | grep -vE "$seam_exempt")
[ -z "$access" ] || report "File access outside src/shared/files.cpp (use the file layer):" "$access"

# Includes point one way: main -> features -> shared. Each module names the folders it may
# include besides its own; main may include every folder, and nothing else includes main.
declare -A may_include=(
    [shared]=""
    [webview]="shared"
    [vault]="shared"
    # An export opens the sealed workspace and the media library; an import replaces them.
    [transfer]="media vault shared"
    [ai]="shared"
    [extras]="transfer shared"
    [media]="vault shared"
)
for dir in src/*/; do
    module=$(basename "$dir")
    [ "$module" = main ] && continue
    if [ -z "${may_include[$module]+set}" ]; then
        report "A module the include rule does not know (add it to may_include):" "src/$module"
        continue
    fi
    allowed="$module ${may_include[$module]}"
    wrong=$(grep -rnoE '#include[[:space:]]*"[A-Za-z0-9_]+/' "$dir" | while IFS= read -r hit; do
        target=${hit##*\"}
        target=${target%/}
        case " $allowed " in *" $target "*) ;; *) echo "$hit" ;; esac
    done)
    [ -z "$wrong" ] || report "src/$module includes a module it must not (it may use: ${may_include[$module]:-nothing}):" "$wrong"
done

# --- The page's pure folders use no DOM -----------------------------------------------------
# They run under node's test runner as they ship: the engine, the templates module, the PDF and
# SVG writer, the font rules (not the loader that puts faces into the document), page breaking,
# and the shell's rules. A global DOM object used as such: "document." or "window." not preceded
# by a name character, a dot, a dash, a slash, a quote (single or double) or a brace (file names like
# './normalise-document.js', prose and placeholders such as {{{document.body}}} don't count).
PURE_PAGE=(ui/src/engine ui/src/templates ui/src/render/pdf ui/src/render/fonts ui/src/render/paginate.js ui/src/index/rules)
PURE_PAGE_EXCEPT='^ui/src/render/fonts/load-faces\.js$'
page_dom_uses() {
  (cd "$1" && grep -rlE "(^|[^-A-Za-z0-9_.'\"/{])(document|window)\.[a-zA-Z]" "${PURE_PAGE[@]}" 2>/dev/null |
    grep -vE "$PURE_PAGE_EXCEPT" | sort)
}
pure=$(page_dom_uses .)
[ -z "$pure" ] || report "DOM use in a pure page module:" "$pure"

# The rule itself: a DOM use planted in each pure place is found, the face loader's is not.
page_tmp=$(mktemp -d)
planted=""
for place in "${PURE_PAGE[@]}"; do
  file="$page_tmp/$place"
  case "$place" in *.js) ;; *) file="$file/planted.js" ;; esac
  mkdir -p "$(dirname "$file")"
  printf '// a pure module\nexport const title = () => document.title;\n' > "$file"
  planted+="${file#"$page_tmp/"}"$'\n'
done
mkdir -p "$page_tmp/ui/src/render/fonts"
printf 'export const add = (face) => window.document.fonts.add(face);\n' > "$page_tmp/ui/src/render/fonts/load-faces.js"
found=$(page_dom_uses "$page_tmp")
rm -rf "$page_tmp"
[ "$found" = "$(printf '%s' "$planted" | sort)" ] ||
  report "The DOM rule missed a planted DOM use or flagged the face loader; it found:" "$found"
# --- end of the page's pure folders ----------------------------------------------------------

# The image editor's pixel and mask operations run under node as they ship: no DOM, no canvas of the
# page. The canvas-bound steps live beside this folder, never in it.
imgpure=$(grep -rlE "(^|[^-A-Za-z0-9_.'/])(document|window)\.[a-zA-Z]|new (OffscreenCanvas|ImageData|Image)\b|createImageBitmap\(|\.getContext\(" ui/src/imgedit/pixels 2>/dev/null)
[ -z "$imgpure" ] || report "DOM or canvas use in the image editor's pixel operations:" "$imgpure"

# The template builder's model (the catalogue of blocks, the page model and its code, the cleaning
# of project data) runs under node as it ships: no DOM, no network, no canvas library, no bridge.
# Template code such as {{document.title}} names no global, so a "{" before the name does not count.
# The editor on the canvas library lives beside this folder, never in it.
builder=$(grep -rlE "(^|[^-A-Za-z0-9_.'/{])(document|window)\.[a-zA-Z]|\b(DOMParser|XMLHttpRequest|WebSocket)\b|\bfetch\(|grapesjs|__TARNWICK__" ui/src/builder/model 2>/dev/null)
[ -z "$builder" ] || report "DOM, network, canvas library or bridge use in the builder's model:" "$builder"

[ $status -eq 0 ] && echo "1 passed, 0 failed"
exit $status
