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

# A global DOM object used as such: "document." or "window." not preceded by a name character,
# a dot, a dash, a slash or a quote (file names like './normalise-document.js' and prose don't count).
pure=$(grep -rlE "(^|[^-A-Za-z0-9_.'/])(document|window)\.[a-zA-Z]" ui/src/engine ui/src/templates ui/src/render/pdf 2>/dev/null)
[ -z "$pure" ] || report "DOM use in a pure page module:" "$pure"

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
