#!/usr/bin/env bash
# Prepares a Debian 12 machine to build and test Carvossa, and builds the image
# libraries for both Windows targets. Safe to run again: what is there is kept.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/paths.sh"
. "$here/i386.sh"

packages=(wine64 wine fonts-wine g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  nasm cmake ninja-build make dpkg-dev googletest xvfb xauth x11-apps imagemagick
  ghostscript clang-format fonts-liberation2 sox sndfile-programs flac python3-numpy
  tango-icon-theme)

sudo_cmd=()
if [ "$(id -u)" != 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# 32-bit Wine for the i686 build's tests, where the kernel runs i386 code. It
# makes /usr/bin/wine the 32-bit loader; the scripts call /usr/lib/wine/wine64.
if kernel_runs_i386 && ! wine32_installed; then
  wine32=(wine32:i386 libwine:i386)
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "setup: adding the i386 architecture for 32-bit Wine"
    "${sudo_cmd[@]}" dpkg --add-architecture i386
  fi
  "${sudo_cmd[@]}" apt-get update -qq
  # Only a plan that removes nothing is carried out: this machine's other
  # programs matter more than the i686 tests.
  if ! plan=$(LC_ALL=C apt-get -s install --no-install-recommends "${wine32[@]}" 2>&1); then
    echo "setup: apt cannot install ${wine32[*]}; the i686 tests will be skipped:" >&2
    echo "$plan" | grep -E '^(E|W):' >&2 || true
  elif removed=$(echo "$plan" | awk '$1 == "Remv" { printf " %s", $2 }') && [ -n "$removed" ]; then
    echo "setup: not installing ${wine32[*]}, apt would remove:$removed; the i686 tests will be skipped" >&2
  else
    echo "setup: installing ${wine32[*]}"
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
      --no-remove "${wine32[@]}" >/dev/null ||
      echo "setup: installing ${wine32[*]} failed; the i686 tests will be skipped" >&2
  fi
fi

# Debian ships no MinGW builds of libpng, libjpeg and libtiff: build them (and a
# static zlib) from Debian's own source packages, once per target.
need_build=0
for t in x86_64 i686; do
  [ -f "$(deps_dir "$t")/.complete" ] || need_build=1
done
[ "$need_build" = 0 ] && exit 0

have_src=0
if grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then have_src=1; fi
if [ "$have_src" = 0 ]; then
  echo "setup: adding a deb-src entry for bookworm main"
  echo "deb-src http://deb.debian.org/debian bookworm main" |
    "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/carvossa-src.list >/dev/null
  "${sudo_cmd[@]}" apt-get update -qq
fi

src_root="$(deps_root)/src"
mkdir -p "$src_root"
fetch() { # package -> unpacked folder name on stdout
  local pkg=$1
  (
    cd "$src_root"
    if ! ls -d "$pkg"-*/ >/dev/null 2>&1; then
      apt-get source --download-only -qq -o APT::Sandbox::User=root "$pkg" >/dev/null 2>&1 ||
        apt-get source --download-only -qq "$pkg" >/dev/null
      dsc=$(ls "$pkg"_*.dsc | head -1)
      dpkg-source -x "$dsc" >/dev/null 2>&1
    fi
    ls -d "$pkg"-*/ | head -1
  )
}

zlib_src="$src_root/$(fetch zlib)"
png_src="$src_root/$(fetch libpng1.6)"
jpeg_src="$src_root/$(fetch libjpeg-turbo)"
tiff_src="$src_root/$(fetch tiff)"

simd=OFF
command -v nasm >/dev/null && simd=ON
jobs=$(nproc)

for t in x86_64 i686; do
  prefix=$(deps_dir "$t")
  [ -f "$prefix/.complete" ] && continue
  triplet="$t-w64-mingw32"
  tc="$here/../cmake/toolchain-$t.cmake"
  work="$(deps_root)/work-$t"
  rm -rf "$work" "$prefix"
  mkdir -p "$work" "$prefix"
  echo "setup: building image libraries for $triplet"

  cp -a "$zlib_src" "$work/zlib"
  (cd "$work/zlib" && CHOST=$triplet CC=$triplet-gcc-posix AR=$triplet-ar RANLIB=$triplet-ranlib \
    ./configure --static --prefix="$prefix" >/dev/null && make -s -j"$jobs" libz.a >/dev/null &&
    make -s install >/dev/null)

  common=(-G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$tc" -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
    -DZLIB_ROOT="$prefix" -DZLIB_USE_STATIC_LIBS=ON -DZLIB_LIBRARY="$prefix/lib/libz.a"
    -DZLIB_INCLUDE_DIR="$prefix/include")

  cmake -S "$png_src" -B "$work/png" "${common[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
    -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF >/dev/null
  cmake --build "$work/png" --target install >/dev/null

  cmake -S "$jpeg_src" -B "$work/jpeg" "${common[@]}" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_SIMD=$simd -DWITH_TURBOJPEG=OFF -DCMAKE_SYSTEM_PROCESSOR="$t" >/dev/null
  cmake --build "$work/jpeg" --target install >/dev/null

  cmake -S "$tiff_src" -B "$work/tiff" "${common[@]}" -DBUILD_SHARED_LIBS=OFF \
    -Dzlib=ON -Djpeg=ON -Dold-jpeg=ON -Djbig=OFF -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Dlerc=OFF \
    -Dlibdeflate=OFF -Djpeg12=OFF -Dpixarlog=OFF -Dcxx=OFF -Dtiff-tools=OFF -Dtiff-tests=OFF \
    -Dtiff-docs=OFF -Dtiff-contrib=OFF \
    -DJPEG_INCLUDE_DIR="$prefix/include" -DJPEG_LIBRARY="$prefix/lib/libjpeg.a" >/dev/null
  cmake --build "$work/tiff" --target install >/dev/null

  rm -rf "$work"
  touch "$prefix/.complete"
done
echo "setup: image libraries ready in $(deps_root)"
