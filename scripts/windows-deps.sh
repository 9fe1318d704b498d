#!/usr/bin/env bash
# Builds what the Windows build links statically and Debian has no mingw-w64 package for: cminpack and ALGLIB
# from Debian's own source packages, and GoogleTest from /usr/src/googletest, each with the posix-threads mingw-w64
# compiler, into one prefix. Does nothing for a library already there.
#
#   windows-deps.sh PREFIX TOOLCHAIN_FILE
set -euo pipefail
prefix=$(realpath -m "$1")
toolchain=$(realpath "$2")
work="$prefix/src"
mkdir -p "$prefix/lib" "$prefix/include" "$work"
CXX=x86_64-w64-mingw32-g++-posix
CC=x86_64-w64-mingw32-gcc-posix
AR=x86_64-w64-mingw32-ar

# `apt-get source` needs a deb-src entry; make one from the machine's own Debian sources when there is none.
ensure_deb_src() {
  if grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return
  fi
  local SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -e 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $SUDO tee /etc/apt/sources.list.d/tirova-deb-src.sources > /dev/null
  elif [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed -e 's/^deb /deb-src /' |
      $SUDO tee /etc/apt/sources.list.d/tirova-deb-src.list > /dev/null
  else
    echo "windows-deps: no Debian apt sources to derive a deb-src entry from" >&2
    exit 1
  fi
  $SUDO apt-get update -qq
}

# Unpacks a Debian source package into $work/<name> (the orig tarball alone is enough when the Debian one is
# missing).
fetch_source() {
  local name="$1"
  [ -d "$work/$name" ] && return
  ensure_deb_src
  local dl="$work/dl-$name"
  rm -rf "$dl" && mkdir -p "$dl"
  (cd "$dl" && apt-get source --download-only -qq "$name" > /dev/null 2>&1) || true
  local orig
  orig=$(ls "$dl"/*.orig.tar.* 2> /dev/null | head -1)
  [ -n "$orig" ] || { echo "windows-deps: apt-get source $name gave no orig tarball" >&2; exit 1; }
  mkdir -p "$work/$name"
  tar -xf "$orig" -C "$work/$name" --strip-components=1
  rm -rf "$dl"
}

build_cminpack() {
  [ -f "$prefix/lib/libcminpack.a" ] && return
  fetch_source cminpack
  local src="$work/cminpack" obj="$work/cminpack-obj"
  rm -rf "$obj" && mkdir -p "$obj"
  # The double-precision routines only, as libcminpack-dev gives them.
  for f in "$src"/*.c; do
    case "$(basename "$f")" in
      s*.c) continue ;; # the single-precision variants
    esac
    "$CC" -O2 -DCMINPACK_NO_DLL -I"$src" -c "$f" -o "$obj/$(basename "$f" .c).o" 2> /dev/null || rm -f "$obj/$(basename "$f" .c).o"
  done
  "$AR" rcs "$prefix/lib/libcminpack.a" "$obj"/*.o
  cp "$src"/cminpack.h "$src"/minpack.h "$prefix/include/" 2> /dev/null || cp "$src"/cminpack.h "$prefix/include/"
}

build_alglib() {
  [ -f "$prefix/lib/libalglib.a" ] && return
  fetch_source alglib
  local src
  src=$(dirname "$(find "$work/alglib" -name specialfunctions.cpp | head -1)")
  local obj="$work/alglib-obj"
  rm -rf "$obj" && mkdir -p "$obj"
  for f in "$src"/*.cpp; do
    "$CXX" -O2 -I"$src" -c "$f" -o "$obj/$(basename "$f" .cpp).o" &
  done
  wait
  "$AR" rcs "$prefix/lib/libalglib.a" "$obj"/*.o
  mkdir -p "$prefix/include/libalglib"
  cp "$src"/*.h "$prefix/include/libalglib/"
}

build_googletest() {
  [ -f "$prefix/lib/libgtest.a" ] && return
  local obj="$work/googletest-build"
  rm -rf "$obj"
  cmake -S /usr/src/googletest -B "$obj" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=OFF > "$obj.log" 2>&1
  cmake --build "$obj" -j "$(nproc)" >> "$obj.log" 2>&1
  cmake --install "$obj" >> "$obj.log" 2>&1
}

# boost is header-only where the module uses it: Debian's headers serve both targets.
ln -sfn /usr/include/boost "$prefix/include/boost"
build_cminpack
build_alglib
build_googletest
echo "windows-deps: $prefix ready"
