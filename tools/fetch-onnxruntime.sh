#!/usr/bin/env bash
# Puts the ONNX Runtime library that the background-removal tests and benchmark load into
# .cache/onnxruntime/ (git-ignored). It comes from the pinned npm package of the runtime's own
# project, taken with `npm pack` (its install script would download) and checked against the
# pinned integrity before anything is extracted. Does nothing when that version is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

VERSION=1.29.0
INTEGRITY=sha512-WjiVVB72riILz8HbYvxvmjKyE/WmkYoSfKY++axo5jAR609HQg8MwiG/HhShpTcJfmmAdzxxmB+MMST3A+SiPA==
DEST=.cache/onnxruntime
LIB="$DEST/libonnxruntime.so.1"
STAMP="$DEST/version"

if [ -f "$LIB" ] && [ "$(cat "$STAMP" 2>/dev/null)" = "$VERSION $INTEGRITY" ]; then
  echo "ONNX Runtime $VERSION is in $DEST"
  exit 0
fi

case "$(uname -m)" in
  x86_64) arch=x64 ;;
  aarch64) arch=arm64 ;;
  *) echo "No ONNX Runtime build for $(uname -m) in onnxruntime-node." >&2; exit 1 ;;
esac

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
npm pack "onnxruntime-node@$VERSION" --pack-destination "$tmp" --silent > /dev/null
tgz="$tmp/onnxruntime-node-$VERSION.tgz"
actual=$(node -e 'const c=require("crypto"),f=require("fs");process.stdout.write("sha512-"+c.createHash("sha512").update(f.readFileSync(process.argv[1])).digest("base64"))' "$tgz")
if [ "$actual" != "$INTEGRITY" ]; then
  echo "onnxruntime-node-$VERSION.tgz does not match its pinned integrity ($actual)." >&2
  exit 1
fi
tar xzf "$tgz" -C "$tmp" "package/bin/napi-v6/linux/$arch/libonnxruntime.so.1"
mkdir -p "$DEST"
mv "$tmp/package/bin/napi-v6/linux/$arch/libonnxruntime.so.1" "$LIB.part"
mv "$LIB.part" "$LIB"
echo "$VERSION $INTEGRITY" > "$STAMP"
echo "ONNX Runtime $VERSION extracted into $DEST"
