#!/bin/sh
# cmake/make_deb.sh BUILD OUTDIR: builds kova in the tree BUILD (made when missing)
# with Debian's hardening flags, as a distribution builds a CMake project (the
# default generator, the programs only), and packages it as
# OUTDIR/kova_VERSION-1_ARCH.deb with dpkg-deb; prints the package's path.
# The package holds the layout of `make install PREFIX=/usr` (programs stripped,
# man pages compressed), md5sums, changelog.Debian.gz and the control file of
# dpkg-gencontrol (runtime dependencies from dpkg-shlibdeps).
# Two runs on one commit give the same bytes: every time in the package is
# SOURCE_DATE_EPOCH (the last commit's when it is not set), file names recorded by
# the compiler are relative, gzip keeps no name or time, and dpkg-deb writes the
# members in its own sorted order, owned by root.
# JOBS: parallel build jobs (default: every core).
set -eu
umask 022
export LC_ALL=C
source=$(cd "$(dirname "$0")/.." && pwd)
build=$(mkdir -p "$1" && cd "$1" && pwd)
outdir=$(mkdir -p "$2" && cd "$2" && pwd)
maintainer="kova developers <kova@localhost>"

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$source" log -1 --format=%ct 2> /dev/null) || {
    echo "make_deb.sh: no commit to date the package by; set SOURCE_DATE_EPOCH" >&2
    exit 1
  }
fi
export SOURCE_DATE_EPOCH
commit=$(git -C "$source" rev-parse --short=12 HEAD 2> /dev/null || true)

# Every hardening feature (BIND_NOW besides the default ones); the caller's own
# options come after, so they can still turn one off. dpkg-buildflags maps the
# directory it runs in away from the file names the compiler records: the
# source's; the build tree's is mapped too, since the build ID sums them.
export DEB_BUILD_MAINT_OPTIONS="hardening=+all${DEB_BUILD_MAINT_OPTIONS:+ $DEB_BUILD_MAINT_OPTIONS}"
flags() { (cd "$source" && dpkg-buildflags --get "$1"); }
cxxflags="$(flags CPPFLAGS) $(flags CXXFLAGS) -ffile-prefix-map=$build=."
ldflags=$(flags LDFLAGS)
cmake -S "$source" -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_INSTALL_PREFIX=/usr -DKOVA_TESTS=OFF -DKOVA_BENCH=OFF -DKOVA_SANITIZE=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" > /dev/null
# A make that runs this script must not lend its job settings to the build's make.
env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL cmake --build "$build" -j "${JOBS:-$(nproc)}" > /dev/null

version=$(sed -n 's/^#define KOVA_VERSION "\(.*\)"$/\1/p' "$build/generated/kova_version.h")
arch=$(dpkg --print-architecture)
work=$(mktemp -d "${TMPDIR:-/tmp}/kova-deb-XXXXXX")
trap 'rm -rf "$work"' EXIT
stage="$work/stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr --component kova --strip > /dev/null
gzip -9n "$stage"/usr/share/man/man1/*.1

# The packaging files dpkg-shlibdeps and dpkg-gencontrol read.
mkdir -p "$work/debian"
cat > "$work/debian/changelog" << TEXT
kova ($version-1) unstable; urgency=medium

  * kova $version${commit:+, built from commit $commit}.

 -- $maintainer  $(date -u -R -d "@$SOURCE_DATE_EPOCH")
TEXT
gzip -9n < "$work/debian/changelog" > "$stage/usr/share/doc/kova/changelog.Debian.gz"
cat > "$work/debian/control" << TEXT
Source: kova
Maintainer: $maintainer
Section: utils
Priority: optional

Package: kova
Architecture: any
Depends: \${shlibs:Depends}
Description: full-screen command interpreter for Pascal typed data files
 kova opens files of fixed-length binary records (what a Pascal program writes
 with "file of record") described by a structure file, and lists, selects,
 edits, sorts, totals and copies their records with dBase-style commands on an
 80 x 25 terminal screen, or as a filter in scripts. stocdup and nomdup check
 two such files for duplicate keys.
TEXT
(cd "$work" && dpkg-shlibdeps -e"$stage/usr/lib/kova/kova" -e"$stage/usr/lib/kova/kova.ovr" \
  -e"$stage/usr/bin/stocdup" -e"$stage/usr/bin/nomdup" 2> /dev/null)

# Modes as Debian wants them, whatever the umask of the build was; then the
# control archive: the control file (Installed-Size counted by dpkg-gencontrol)
# and the sums of every file of the data archive.
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -perm -u+x -exec chmod 0755 {} +
find "$stage" -type f ! -perm -u+x -exec chmod 0644 {} +
mkdir -p "$stage/DEBIAN"
(cd "$work" && dpkg-gencontrol -P"$stage")
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"
# Every entry gets the commit's time: dpkg-deb only clamps later ones, and the
# times of files copied from the source depend on when they were checked out.
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

deb="$outdir/kova_${version}-1_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" > /dev/null
echo "$deb"
