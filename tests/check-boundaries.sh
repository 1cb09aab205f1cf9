#!/usr/bin/env bash
# Keeps platform libraries behind their named files, and the pure page modules free of the DOM.
set -u
status=0
report() { echo "$1"; echo "$2" | sed 's/^/  /'; status=1; }

gtk=$(grep -rlE '#include <(gtk|webkit|gdk)' src | grep -vE '\.(gtk|wkg)\.(cpp|hpp)$')
[ -z "$gtk" ] || report "GTK or WebKit included outside *.gtk.* / *.wkg.* files:" "$gtk"

sodium=$(grep -rl '#include <sodium' src | grep -v '^src/vault/crypto.cpp$')
[ -z "$sodium" ] || report "sodium.h included outside src/vault/crypto.cpp:" "$sodium"

gio=$(grep -rlE '#include <(gio|glib)' src | grep -vE '\.(gtk|wkg)\.(cpp|hpp)$|^src/shared/os\.linux\.cpp$')
[ -z "$gio" ] || report "GLib or GIO included outside the platform files:" "$gio"

# --- The page's pure folders use no DOM -----------------------------------------------------
# They run under node's test runner as they ship: the engine, the templates module, the PDF and
# SVG writer, the font rules (not the loader that puts faces into the document), page breaking,
# and the shell's rules. A global DOM object used as such: "document." or "window." not preceded
# by a name character, a dot, a dash, a slash or a quote (file names like
# './normalise-document.js' and prose don't count).
PURE_PAGE=(ui/src/engine ui/src/templates ui/src/render/pdf ui/src/render/fonts ui/src/render/paginate.js ui/src/index/rules)
PURE_PAGE_EXCEPT='^ui/src/render/fonts/load-faces\.js$'
page_dom_uses() {
  (cd "$1" && grep -rlE "(^|[^-A-Za-z0-9_.'/])(document|window)\.[a-zA-Z]" "${PURE_PAGE[@]}" 2>/dev/null |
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

[ $status -eq 0 ] && echo "1 passed, 0 failed"
exit $status
