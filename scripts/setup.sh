#!/usr/bin/env bash
# Installs what the build and the tests need, once. Quick when all is present.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git
  libgtest-dev libgmock-dev
  libsqlite3-dev sqlite3
  libzip-dev libzstd-dev
  libpoppler-cpp-dev poppler-utils
  libstb-dev libwebp-dev libtiff-dev libtinyexr-dev libqoi-dev libsquish-dev
  libexif-dev
  libpcre2-dev libonig-dev libutf8proc-dev
  librust-blake3-dev b3sum
  libcurl4-openssl-dev libssl-dev openssl ca-certificates
  libtesseract-dev tesseract-ocr-eng
  libfmt-dev libhowardhinnant-date-dev nlohmann-json3-dev
  zsh fish
  python3 python3-onnx python3-numpy
)
# npm comes with the machine's Node.js; Debian's own npm package is only a
# fallback where no npm exists at all.
command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# ONNX Runtime's Linux library ships inside the onnxruntime-node tarball.
# Only the tarball is fetched (never installed: its install script downloads).
ORT_VERSION=1.24.2
# Digest of the extracted library, pinned.
ORT_SHA256=828f6c7ba0488d63a4342d5bf43e011f023182e95da74df6a51b5f5480b4f87e
CACHE_DIR="${VANDU_BUILD_CACHE:-$HOME/.cache/vandu-build}"
ORT_LIB="$CACHE_DIR/onnxruntime-$ORT_VERSION/libonnxruntime.so.1"
if [ ! -s "$ORT_LIB" ]; then
  mkdir -p "$CACHE_DIR/onnxruntime-$ORT_VERSION"
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  if ! command -v npm >/dev/null 2>&1; then
    echo "setup: npm is missing; cannot fetch ONNX Runtime" >&2
    exit 1
  fi
  (cd "$tmp" && npm pack --silent "onnxruntime-node@$ORT_VERSION" >/dev/null)
  tarball=$(ls "$tmp"/onnxruntime-node-*.tgz)
  tar -xzf "$tarball" -C "$tmp" package/bin/napi-v6/linux/x64/libonnxruntime.so.1
  extracted="$tmp/package/bin/napi-v6/linux/x64/libonnxruntime.so.1"
  actual=$(sha256sum "$extracted" | cut -d' ' -f1)
  if [ "$actual" != "$ORT_SHA256" ]; then
    echo "setup: libonnxruntime.so.1 checksum mismatch ($actual)" >&2
    exit 1
  fi
  mv "$extracted" "$ORT_LIB.part"
  mv "$ORT_LIB.part" "$ORT_LIB"
fi

# Real tokenizer files for the tokenizer tests (only their tokenizer.json).
bash "$(dirname "$0")/tokenizer/fetch_tokenizers.sh"
