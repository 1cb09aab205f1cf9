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

ort=$(grep -rlE '#include ("ai/ort_api.hpp"|<dlfcn.h>)' src | grep -v '^src/ai/ort_session.cpp$')
[ -z "$ort" ] || report "ONNX Runtime reached outside src/ai/ort_session.cpp:" "$ort"

# A global DOM object used as such: "document." or "window." not preceded by a name character,
# a dot, a dash, a slash or a quote (file names like './normalise-document.js' and prose don't count).
pure=$(grep -rlE "(^|[^-A-Za-z0-9_.'/])(document|window)\.[a-zA-Z]" ui/src/engine ui/src/templates ui/src/render/pdf 2>/dev/null)
[ -z "$pure" ] || report "DOM use in a pure page module:" "$pure"

# The image editor's pixel and mask operations run under node as they ship: no DOM, no canvas of the
# page. The canvas-bound steps live beside this folder, never in it.
imgpure=$(grep -rlE "(^|[^-A-Za-z0-9_.'/])(document|window)\.[a-zA-Z]|new (OffscreenCanvas|ImageData|Image)\b|createImageBitmap\(|\.getContext\(" ui/src/imgedit/pixels 2>/dev/null)
[ -z "$imgpure" ] || report "DOM or canvas use in the image editor's pixel operations:" "$imgpure"

[ $status -eq 0 ] && echo "1 passed, 0 failed"
exit $status
