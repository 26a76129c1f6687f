#!/usr/bin/env bash
# Builds the Debian packages of the gateway, one per architecture, with Debian's own tools:
#   debian/make_packages.sh WORK_DIR OUT_DIR [ARCH...]     (default: every architecture)
# Each architecture is built by dpkg-buildpackage in a copy of the tree's files of its own
# (WORK_DIR/ARCH/toran-gateway), cross-compiled with Debian's compilers for it; the packages,
# lintian's word on them and their SHA-256 go to OUT_DIR. The same commit gives the same bytes:
# SOURCE_DATE_EPOCH is the commit's time unless it is set.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
mkdir -p "$1" "$2"
work=$(cd "$1" && pwd)
out=$(cd "$2" && pwd)
shift 2
archs=("$@")
[ ${#archs[@]} -gt 0 ] || archs=(amd64 arm64 armhf)

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct) || {
    echo "make_packages: no commit to take the time from: set SOURCE_DATE_EPOCH" >&2
    exit 1
  }
fi
export SOURCE_DATE_EPOCH
# The programs only; as many compilers at once as the build of the tree may use.
export DEB_BUILD_OPTIONS="nocheck parallel=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

for arch in "${archs[@]}"; do
  tree=$work/$arch/toran-gateway
  mkdir -p "$tree"
  # The tree's files as they stand (committed or not), their times kept, so that a second run
  # rebuilds only what changed; nothing of the build folders.
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
     tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null) | tar -xf - -C "$tree"
  # The build folder stays; debhelper's own (the debug symbols' staging among them) go.
  rm -rf "$tree/debian/debhelper-build-stamp" "$tree/debian/.debhelper" "$tree/debian/toran-gateway" \
    "$tree/debian/tmp" "$work/$arch"/*.*deb
  echo "make_packages: $arch"
  (cd "$tree" && dpkg-buildpackage --host-arch "$arch" --build=any --no-pre-clean --no-sign) \
    >"$work/$arch/build.log" 2>&1 || {
    tail -40 "$work/$arch/build.log"
    echo "make_packages: the $arch package did not build (all of it: $work/$arch/build.log)" >&2
    exit 1
  }
  cp "$work/$arch"/*.*deb "$out/"
done

# lintian on every package: nothing but what it is told by the package's overrides.
status=0
for deb in "$out"/toran-gateway*_*.deb; do
  name=$(basename "$deb" .deb)
  if ! lintian --fail-on error,warning "$deb" \
      >"$out/$name.lintian" 2>&1; then
    cat "$out/$name.lintian"
    echo "make_packages: lintian has more to say about $name" >&2
    status=1
  fi
done
(cd "$out" && sha256sum toran-gateway*_*.*deb > SHA256SUMS)
exit $status
