#!/usr/bin/env bash
# Installs everything the builds, the tests and the demo need, when missing, and
# cross-builds libogg and libvorbis for the Windows build into a cache.
# Safe to run again: it does nothing that is already done.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps=${ENGINE_DEPS_DIR:-$here/.deps}

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev
  googletest libbenchmark-dev zlib1g-dev libpixman-1-dev liblua5.4-dev
  libfreetype-dev libogg-dev libvorbis-dev
  wine64 wine xvfb xdotool imagemagick sox libsox-fmt-all x11-utils
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
  pulseaudio pulseaudio-utils fonts-ipafont-gothic gstreamer1.0-plugins-good gstreamer1.0-tools
  dpkg-dev python3 python3-numpy locales zip unzip
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
  fi
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq || apt-get update
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Wine runs with LC_ALL=ja_JP.UTF-8 (ANSI code page 932); without that locale on the Unix side
# it cannot make file names outside ASCII.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  if [ "$(id -u)" = 0 ]; then
    localedef -i ja_JP -f UTF-8 ja_JP.UTF-8 || echo "setup: could not generate the ja_JP.UTF-8 locale" >&2
  else
    echo "setup: the ja_JP.UTF-8 locale is missing (localedef -i ja_JP -f UTF-8 ja_JP.UTF-8 as root)" >&2
  fi
fi

# --- libogg and libvorbis for the Windows build -------------------------------
if [ -f "$deps/mingw/lib/libvorbisfile.a" ] && [ -f "$deps/mingw/lib/libogg.a" ]; then
  exit 0
fi

mkdir -p "$deps/src"
cd "$deps/src"

# Source packages: add a deb-src entry mirroring the machine's own deb entry.
if ! ls libogg-*/CMakeLists.txt >/dev/null 2>&1 || ! ls libvorbis-*/CMakeLists.txt >/dev/null 2>&1; then
  srcfile=/etc/apt/sources.list.d/engine-deb-src.sources
  if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$srcfile"
    elif [ -f /etc/apt/sources.list ]; then
      grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > /etc/apt/sources.list.d/engine-deb-src.list
    fi
    apt-get update -qq
  fi
  rm -rf libogg-* libvorbis-* ./*.dsc ./*.tar.* 2>/dev/null || true
  apt-get source -qq libogg libvorbis >/dev/null 2>&1 || apt-get source libogg libvorbis
fi

tc="$here/cmake/toolchain-mingw64.cmake"
build_one() {
  local name=$1; shift
  local src
  src=$(ls -d "$name"-*/ | head -n 1)
  cmake -S "$src" -B "build-$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$tc" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF \
    -DCMAKE_INSTALL_PREFIX="$deps/mingw" "$@" >/dev/null
  cmake --build "build-$name" >/dev/null
  cmake --install "build-$name" >/dev/null
}
build_one libogg -DINSTALL_DOCS=OFF
build_one libvorbis -DOGG_ROOT="$deps/mingw" -DOGG_INCLUDE_DIR="$deps/mingw/include" -DOGG_LIBRARY="$deps/mingw/lib/libogg.a"
echo "setup: libogg and libvorbis built into $deps/mingw"
