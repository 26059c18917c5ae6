#!/usr/bin/env bash
# Builds the Debian package from a configured and built tree (cpack -G DEB) into a temporary folder
# and checks it with dpkg-deb: the programs, report templates, help, desktop entry and icon are in
# it, and its Depends name the libraries the programs need at run time.
# Usage: tools/check-package.sh BUILD_DIR [CPACK]
set -euo pipefail
build=$1
cpack=${2:-cpack}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

if ! "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log" >&2
  echo "cpack -G DEB failed" >&2
  exit 1
fi
debs=("$out"/orvane_*.deb)
[ -f "${debs[0]}" ] || { echo "no orvane_*.deb was written" >&2; ls "$out" >&2; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb")"

failed=0
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for path in ./usr/bin/orvane ./usr/bin/orvane-cli ./usr/bin/orvane-db \
            ./usr/share/orvane/post.fr3 ./usr/share/orvane/customerdetail.fr3 ./usr/share/orvane/help.html \
            ./usr/share/applications/orvane.desktop \
            ./usr/share/icons/hicolor/scalable/apps/orvane.svg ./usr/share/icons/hicolor/48x48/apps/orvane.png; do
  if ! grep -qxF "$path" <<<"$contents"; then
    echo "missing from the package: $path" >&2
    failed=1
  fi
done
# Nothing of the build tree or the tests comes along.
if grep -E '/tests?/|tst_|bench' <<<"$contents" >&2; then
  echo "test or benchmark files in the package" >&2
  failed=1
fi

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# Linked libraries (found by dpkg-shlibdeps) and the run-time pieces nothing links.
names=$(sed 's/ *([^)]*)//g; s/ *| */\n/g; s/, */\n/g' <<<"$depends")
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6sql6 \
           libsqlite3-0 libpq5 libxlsxwriter libminizip1 libfreexl1 libzint \
           libqt6sql6-sqlite libqt6sql6-psql qt6-translations-l10n; do
  # The library's package, whatever the version in its name (libxlsxwriter4, libzint2.11).
  if ! grep -qE "^${lib//+/\\+}[0-9.]*$" <<<"$names"; then
    echo "Depends does not name $lib" >&2
    failed=1
  fi
done

entry=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/applications/orvane.desktop)
for line in 'Type=Application' 'Exec=orvane' 'Icon=orvane'; do
  grep -qxF "$line" <<<"$entry" || { echo "the desktop entry lacks $line" >&2; failed=1; }
done
exit $failed
