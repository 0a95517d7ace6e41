#!/usr/bin/env bash
# CPack's Debian package: its contents, its dependencies (from the libraries the program links),
# its version, and the packaged program unpacked and run from /.
source "$(dirname "$0")/common.bash"
need cpack dpkg-deb dpkg-shlibdeps

(cd "$build" && cpack -G DEB -B "$tmp/out" >/dev/null) || fail "cpack failed"
deb=$(ls "$tmp"/out/skidline_*.deb)
echo "package: $(basename "$deb")"
contents=$(dpkg-deb -c "$deb")
grep -v ' ./usr/share/skidline/.' <<<"$contents"
for f in usr/bin/skidline usr/share/skidline/scenes/0.json usr/share/applications/$id.desktop \
         usr/share/metainfo/$id.metainfo.xml usr/share/icons/hicolor/256x256/apps/$id.png usr/share/man/man6/skidline.6; do
  grep -q " \./$f$" <<<"$contents" || fail "the package lacks /$f"
done

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for dep in libsdl2 libbullet libsqlite3 libepoxy libstdc++6 fonts-dejavu-core libgl1; do
  grep -q "\b$dep" <<<"$depends" || fail "the package does not depend on $dep"
done
# Only what it needs: nothing of the build itself.
! grep -qE 'dev\b|-dev|gtest|benchmark' <<<"$depends" || fail "the package depends on build packages"

# apt resolves every dependency from the archive (a simulation: nothing is installed).
if command -v apt-get >/dev/null 2>&1; then
  apt-get install -s "$deb" >"$tmp/apt.log" 2>&1 || { cat "$tmp/apt.log"; fail "apt cannot install the package"; }
  grep -q "^Inst skidline " "$tmp/apt.log" || { cat "$tmp/apt.log"; fail "apt would not install skidline"; }
fi

dpkg-deb -x "$deb" "$tmp/root"
version=$(version_of "$tmp/root/usr/bin/skidline")
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
drive_from_root "$tmp/root/usr/bin/skidline" "$tmp/root/usr/share/skidline"
echo "package of Skidline $version built and unpacked"
