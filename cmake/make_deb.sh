#!/bin/sh
# cmake/make_deb.sh BUILD OUTDIR: the Debian package of a built tree. Installs the
# "kova" component as `make install PREFIX=/usr` does into a staging directory
# (programs stripped), compresses the man pages as Debian does, writes the control file (version from
# the build, runtime dependencies found by dpkg-shlibdeps) and builds
# OUTDIR/kova_VERSION_ARCH.deb with dpkg-deb. Prints the package's path.
set -eu
build=$(cd "$1" && pwd)
outdir=$(mkdir -p "$2" && cd "$2" && pwd)
version=$(sed -n 's/^#define KOVA_VERSION "\(.*\)"$/\1/p' "$build/generated/kova_version.h")
arch=$(dpkg --print-architecture)
work=$(mktemp -d "${TMPDIR:-/tmp}/kova-deb-XXXXXX")
trap 'rm -rf "$work"' EXIT
stage="$work/kova_${version}_${arch}"

DESTDIR="$stage" cmake --install "$build" --prefix /usr --component kova --strip > /dev/null
gzip -9n "$stage"/usr/share/man/man1/*.1

# dpkg-shlibdeps reads the package names from a debian/control of its own.
mkdir -p "$work/debian"
printf 'Source: kova\n\nPackage: kova\nArchitecture: any\n' > "$work/debian/control"
depends=$(cd "$work" && dpkg-shlibdeps -O -e"$stage/usr/lib/kova/kova" -e"$stage/usr/lib/kova/kova.ovr" \
  -e"$stage/usr/bin/stocdup" -e"$stage/usr/bin/nomdup" 2> /dev/null | sed -n 's/^shlibs:Depends=//p')
rm -rf "$work/debian"

mkdir -p "$stage/DEBIAN"
cat > "$stage/DEBIAN/control" <<TEXT
Package: kova
Version: $version
Architecture: $arch
Maintainer: kova developers <kova@localhost>
Installed-Size: $(du -sk "$stage/usr" | cut -f1)
Depends: $depends
Section: utils
Priority: optional
Description: full-screen command interpreter for Pascal typed data files
 kova opens files of fixed-length binary records (what a Pascal program writes
 with "file of record") described by a structure file, and lists, selects,
 edits, sorts, totals and copies their records with dBase-style commands on an
 80 x 25 terminal screen, or as a filter in scripts. stocdup and nomdup check
 two such files for duplicate keys.
TEXT
dpkg-deb --root-owner-group -Zxz --build "$stage" "$outdir/kova_${version}_${arch}.deb" > /dev/null
echo "$outdir/kova_${version}_${arch}.deb"
