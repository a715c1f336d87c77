#!/usr/bin/env bash
# Builds the Debian package from the build directory, unpacks it into a scratch root and
# checks that everything is where a desktop looks for it, that the desktop entry, the
# AppStream metainfo and the MIME type are valid and agree, and that the programs start from
# there. Needs dpkg-dev, file, desktop-file-utils, appstream and shared-mime-info.
# Usage: package_test.sh BUILD_DIR VERSION
set -uo pipefail
BUILD_DIR=$(realpath "$1")
VERSION=$2
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli update-mime-database; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! cpack --config "$BUILD_DIR/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL: cpack -G DEB"
    exit 1
fi
debs=("$work"/out/tarn-frame-editor_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "FAIL: no single tarn-frame-editor_*.deb"; exit 1; }
deb=${debs[0]}
[[ $(basename "$deb") == "tarn-frame-editor_${VERSION}_$(dpkg --print-architecture).deb" ]] ||
    fail "the package is called $(basename "$deb")"

# The control fields: dependencies found by dpkg-shlibdeps, plus the SVG plugin.
[[ $(dpkg-deb -f "$deb" Package) == tarn-frame-editor ]] || fail "Package field"
[[ $(dpkg-deb -f "$deb" Version) == "$VERSION" ]] || fail "Version field"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 libqt6svg6; do
    [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] ||
        fail "Depends lacks $lib: $depends"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
# Nothing outside /usr, nothing of the build (tests, tools) inside.
outside=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -vE '^\./(usr/.*)?$' || true)
[[ -z $outside ]] || fail "files outside /usr: $outside"
expected_files="
usr/bin/tarn-frame
usr/bin/tarn-frame-editor
usr/bin/tarn-sim
usr/share/applications/tarn-frame-editor.desktop
usr/share/bash-completion/completions/tarn-frame
usr/share/doc/tarn-frame-editor/README.md
usr/share/icons/hicolor/scalable/apps/tarn-frame-editor.svg
usr/share/man/man1/tarn-frame-editor.1.gz
usr/share/man/man1/tarn-frame.1.gz
usr/share/man/man1/tarn-sim.1.gz
usr/share/metainfo/org.example.TarnFrameEditor.metainfo.xml
usr/share/mime/packages/tarn-frame-editor.xml"
actual_files=$(cd "$root" && find . -type f | sed 's|^\./||' | sort)
[[ $actual_files == "$(sed '/^$/d' <<<"$expected_files" | sort)" ]] ||
    fail "the package holds: $actual_files"

# The programs start from the unpacked root.
for program in tarn-frame-editor tarn-frame tarn-sim; do
    out=$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/$program" --version 2>&1)
    [[ $out == "$program $VERSION" ]] || fail "$program --version gave '$out'"
    file "$root/usr/bin/$program" | grep -q 'not stripped' && fail "$program is not stripped"
done
for page in tarn-frame-editor tarn-frame tarn-sim; do
    gzip -t "$root/usr/share/man/man1/$page.1.gz" || fail "$page.1.gz is not gzip"
done

# The desktop entry: valid, starts the packaged program with a file, names the icon and the
# MIME type the package installs.
desktop=$root/usr/share/applications/tarn-frame-editor.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx 'Exec=tarn-frame-editor %f' "$desktop" || fail "Exec does not take %f"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[[ -f $root/usr/share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "no icon $icon"
grep -qx 'MimeType=application/x-tarn-frame;' "$desktop" || fail "MimeType"

# AppStream: valid, launches that desktop entry, and its release is this version.
metainfo=$root/usr/share/metainfo/org.example.TarnFrameEditor.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
grep -q '<id>org.example.TarnFrameEditor</id>' "$metainfo" || fail "metainfo id and file name differ"
grep -q '<launchable type="desktop-id">tarn-frame-editor.desktop</launchable>' "$metainfo" ||
    fail "metainfo launchable"
grep -q "<release version=\"$VERSION\"" "$metainfo" || fail "no release $VERSION in the metainfo"

# The MIME type: the database built from the package maps *.frm to it.
mkdir -p "$work/data"
cp -r "$root/usr/share/mime" "$work/data/mime"
update-mime-database "$work/data/mime" 2>"$work/mime.log" || fail "update-mime-database: $(cat "$work/mime.log")"
grep -qx '50:application/x-tarn-frame:\*.frm' "$work/data/mime/globs2" ||
    fail "*.frm is not application/x-tarn-frame: $(grep frm "$work/data/mime/globs2")"
[[ -f $work/data/mime/application/x-tarn-frame.xml ]] || fail "no type application/x-tarn-frame"

# The completion registers itself for tarn-frame.
registered=$(bash -c "source '$root/usr/share/bash-completion/completions/tarn-frame' && complete -p tarn-frame")
[[ $registered == "complete -F _tarn_frame tarn-frame" ]] || fail "completion: $registered"

if ((failures > 0)); then
    echo "$failures problems in $(basename "$deb")"
    exit 1
fi
echo "$(basename "$deb"): every file in its place, valid, and the programs start."
