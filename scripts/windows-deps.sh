#!/usr/bin/env bash
# windows-deps.sh: installs the mingw-w64 cross compiler and wine, and builds the libraries Debian
# ships no mingw build of (libcbor, OpenSSL, curl, GoogleTest) from Debian's own source packages
# into build/win-deps/prefix. The prefix is kept between runs; a stamp of the source versions and
# of this script says when it must be made again. Prints nothing on a cached run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD/build/win-deps
prefix=$root/prefix
jobs=${VELMAR_JOBS:-$(nproc)}
triple=x86_64-w64-mingw32

pkgs=(g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev libz-mingw-w64-dev wine64 dpkg-dev make perl nlohmann-json3-dev
      cmake ninja-build pkg-config googletest)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
if ((${#missing[@]})); then
  echo "windows-deps: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The versions the machine's own packages have: the Windows build uses the same sources.
ver() { apt-cache policy "$1" | awk '/Candidate:/ {print $2}'; }
cbor_v=$(ver libcbor-dev); ssl_v=$(ver libssl-dev); curl_v=$(ver libcurl4-openssl-dev)
gtest_v=$(dpkg-query -W -f='${Version}' googletest)
stamp="cbor=$cbor_v ssl=$ssl_v curl=$curl_v gtest=$gtest_v script=$(sha256sum "$0" | cut -c1-16)"
if [ -f "$prefix/.stamp" ] && [ "$(cat "$prefix/.stamp")" = "$stamp" ]; then
  exit 0
fi
echo "windows-deps: building libcbor $cbor_v, OpenSSL $ssl_v, curl $curl_v, GoogleTest $gtest_v into $prefix"
rm -rf "$root"
mkdir -p "$root/apt/lists/partial" "$root/apt/cache/archives/partial" "$root/src" "$prefix"

# A private apt configuration with the deb-src twin of the machine's own sources, so the machine's
# package lists stay as they are.
{
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed -e 's/^Types:.*/Types: deb-src/' "$f" && echo
  done
} >"$root/apt/deb-src.sources"
: >"$root/apt/sources.list"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] && sed -n -e 's/^deb \(.*\)/deb-src \1/p' "$f" >>"$root/apt/sources.list"
done
mkdir -p "$root/apt/parts"
cp "$root/apt/deb-src.sources" "$root/apt/parts/deb-src.sources"
aptopts=(-o Dir::Etc::SourceList="$root/apt/sources.list" -o Dir::Etc::SourceParts="$root/apt/parts"
         -o Dir::State::Lists="$root/apt/lists" -o Dir::Cache="$root/apt/cache"
         -o APT::Get::Only-Source=true -o Debug::NoLocking=true)
apt-get "${aptopts[@]}" update -qq
(cd "$root/src" && apt-get "${aptopts[@]}" source -qq libcbor openssl curl >/dev/null 2>"$root/src/source.log")

export CC=$triple-gcc-posix CXX=$triple-g++-posix AR=$triple-ar RANLIB=$triple-ranlib
toolchain=$PWD/cmake/toolchain-mingw64.cmake

# libcbor
src=$(ls -d "$root"/src/libcbor-*/)
cmake -S "$src" -B "$root/build-cbor" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVELMAR_WIN_PREFIX="$prefix" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DWITH_EXAMPLES=OFF \
  -DSANITIZE=OFF -DCMAKE_CROSSCOMPILING_EMULATOR= >"$root/cbor.log"
cmake --build "$root/build-cbor" -j "$jobs" >>"$root/cbor.log"
cmake --install "$root/build-cbor" >>"$root/cbor.log"

# OpenSSL: static, no tests or docs. Its own CA locations are never used by curl (see below).
src=$(ls -d "$root"/src/openssl-*/)
(cd "$src" && ./Configure mingw64 no-shared no-tests no-module --prefix="$prefix" --libdir=lib \
   --openssldir="$prefix/ssl" >"$root/openssl.log" &&
 make -j "$jobs" build_libs >>"$root/openssl.log" 2>&1 && make install_dev >>"$root/openssl.log" 2>&1)

# curl: static, over OpenSSL, with no CA bundle or path of the build machine compiled in; the
# program asks for the Windows certificate store and a configured CA bundle overrides it.
src=$(ls -d "$root"/src/curl-*/)
(cd "$src" && ./configure --host=$triple --prefix="$prefix" --disable-shared --enable-static \
   --with-openssl="$prefix" --with-zlib=/usr/$triple --without-ca-bundle --without-ca-path --without-ca-fallback \
   --disable-ldap --disable-ldaps --disable-rtsp --disable-dict --disable-telnet --disable-tftp --disable-pop3 \
   --disable-imap --disable-smtp --disable-gopher --disable-mqtt --disable-manual --disable-docs \
   --without-libpsl --without-brotli --without-zstd --without-libidn2 --without-nghttp2 --without-librtmp \
   --without-libssh2 --without-libgsasl \
   LIBS="-lws2_32 -lcrypt32 -lbcrypt -lgdi32 -ladvapi32 -luser32" PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" >"$root/curl.log" 2>&1 &&
 make -j "$jobs" -C lib >>"$root/curl.log" 2>&1 && make -C lib install >>"$root/curl.log" 2>&1 &&
 make -C include install >>"$root/curl.log" 2>&1 && make install-pkgconfigDATA >>"$root/curl.log" 2>&1)
if grep -qE '^#define CURL_CA_(BUNDLE|PATH) ' "$src/lib/curl_config.h"; then
  echo "windows-deps: curl has a CA location of the build machine compiled in" >&2; exit 1
fi

# GoogleTest from the source Debian ships.
cmake -S /usr/src/googletest -B "$root/build-gtest" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DVELMAR_WIN_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -Dgtest_disable_pthreads=OFF -DCMAKE_CROSSCOMPILING_EMULATOR= >"$root/gtest.log"
cmake --build "$root/build-gtest" -j "$jobs" >>"$root/gtest.log"
cmake --install "$root/build-gtest" >>"$root/gtest.log"

# zlib comes from Debian's mingw package; its pkg-config file is made visible in the prefix.
sed -e "s|^prefix=.*|prefix=/usr/$triple|" /usr/$triple/lib/pkgconfig/zlib.pc >"$prefix/lib/pkgconfig/zlib.pc"

rm -rf "$root/src" "$root/build-cbor" "$root/build-gtest" "$root/apt"
echo "$stamp" >"$prefix/.stamp"
