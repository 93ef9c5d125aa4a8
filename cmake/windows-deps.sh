#!/usr/bin/env bash
# Cross-builds the Windows build's dependencies into a sysroot of their own, from Debian's sources:
# libxml2 from Debian's source package (static, the same version as the Linux build's
# libxml2-dev), GoogleTest from the sources of Debian's googletest package, the header-only
# nlohmann-json as Debian's nlohmann-json3-dev installs it, and cpp-httplib's single header from
# Debian's source package (the same version as libcpp-httplib-dev, which Debian builds as a
# shared library for Linux only).
#   cmake/windows-deps.sh TOOLCHAIN_FILE DEPS_FOLDER
# The sysroot is DEPS_FOLDER/sysroot. A finished sysroot is kept: when its stamp names the same
# versions and toolchain, nothing is done again.
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 TOOLCHAIN_FILE DEPS_FOLDER" >&2
    exit 2
fi
toolchain=$(realpath "$1")
deps=$(realpath -m "$2")
jobs=${IMMERSA_JOBS:-8}
sysroot=$deps/sysroot
work=$deps/work

installed_version() {
    dpkg-query -W -f='${Version}' "$1" 2>/dev/null | grep .
}
libxml2_version=$(installed_version libxml2-dev) || {
    echo "$0: libxml2-dev is not installed; its version is the one built for Windows" >&2
    exit 1
}
googletest_version=$(installed_version googletest) || {
    echo "$0: googletest is not installed; its sources in /usr/src/googletest are built" >&2
    exit 1
}
json_version=$(installed_version nlohmann-json3-dev) || {
    echo "$0: nlohmann-json3-dev is not installed; its headers are copied" >&2
    exit 1
}
httplib_version=$(installed_version libcpp-httplib-dev) || {
    echo "$0: libcpp-httplib-dev is not installed; its version's header is taken" >&2
    exit 1
}
# Runs a step with its output in a log, shown only when the step fails.
quietly() {
    local log=$work/$1
    shift
    "$@" >"$log" 2>&1 || {
        cat "$log" >&2
        echo "$0: failed: $*" >&2
        exit 1
    }
}

# The recipe number changes whenever the way they are built below does.
recipe=4
stamp="recipe $recipe; libxml2 $libxml2_version; googletest $googletest_version;"
stamp+=" nlohmann-json $json_version; cpp-httplib $httplib_version; $(basename "$toolchain")"
if [ "$(cat "$sysroot/.immersa-deps" 2>/dev/null)" = "$stamp" ]; then
    exit 0
fi
echo "building the Windows dependencies into $sysroot ($stamp)"
rm -rf "$sysroot" "$work"
mkdir -p "$sysroot" "$work"

# A private apt state with only a deb-src line: the machine's own apt configuration usually has
# no source lines, and stays untouched.
apt_state=$deps/apt
mkdir -p "$apt_state/lists/partial" "$apt_state/cache/archives/partial" "$apt_state/sources.d"
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
cat >"$apt_state/sources.list" <<EOF
deb-src [signed-by=$keyring] http://deb.debian.org/debian $codename main
deb-src [signed-by=$keyring] http://deb.debian.org/debian $codename-updates main
deb-src [signed-by=$keyring] http://deb.debian.org/debian-security $codename-security main
EOF
apt_options=(-q -o "Dir::Etc::SourceList=$apt_state/sources.list"
             -o "Dir::Etc::SourceParts=$apt_state/sources.d"
             -o "Dir::State::Lists=$apt_state/lists"
             -o "Dir::Cache=$apt_state/cache"
             -o "Debug::NoLocking=1"
             -o "APT::Sandbox::User=$(id -un)")
quietly apt-update.log apt-get "${apt_options[@]}" update
(cd "$work" && quietly apt-source.log apt-get "${apt_options[@]}" source "libxml2=$libxml2_version")
libxml2_source=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'libxml2-*' | head -n 1)
(cd "$work" && quietly apt-source-httplib.log apt-get "${apt_options[@]}" source "cpp-httplib=$httplib_version")
httplib_source=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'cpp-httplib-*' | head -n 1)

# The reader is all the library uses; no iconv, zlib or lzma (none exist for the target), no
# network code of libxml2's own, no programs, tests or Python. LIBXML_STATIC for its own objects
# too: without it they carry dllexport marks, and ImmersaLib.dll would export libxml2.
quietly libxml2-configure.log cmake -S "$libxml2_source" -B "$work/libxml2-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$sysroot" -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS=-DLIBXML_STATIC \
    -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_LZMA=OFF \
    -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_TESTS=OFF \
    -DLIBXML2_WITH_HTTP=OFF -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_MODULES=OFF
quietly libxml2-build.log cmake --build "$work/libxml2-build" -j "$jobs"
quietly libxml2-install.log cmake --install "$work/libxml2-build"

quietly googletest-configure.log cmake -S /usr/src/googletest -B "$work/googletest-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$sysroot" -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=OFF
quietly googletest-build.log cmake --build "$work/googletest-build" -j "$jobs"
quietly googletest-install.log cmake --install "$work/googletest-build"

# Headers only: the same files serve every target. Its package files find them relative to
# themselves.
mkdir -p "$sysroot/include" "$sysroot/share/cmake"
cp -r /usr/include/nlohmann "$sysroot/include/"
cp -r /usr/share/cmake/nlohmann_json "$sysroot/share/cmake/"
cp "$httplib_source/httplib.h" "$sysroot/include/"

rm -rf "$work"
echo "$stamp" >"$sysroot/.immersa-deps"
