#!/bin/sh
# Installs the build into a fresh prefix, moves the tree elsewhere, checks what a desktop needs
# and walks the tour with the installed program alone: no --assets, fresh data and pictures.
#   installed_tour.sh CMAKE BUILD_DIR WORK_DIR TOUR [DESKTOP_FILE_VALIDATE]
set -eu
cmake=$1 build=$2 work=$3 tour=$4 validate=${5:-}

fail() { echo "installed_tour: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
"$cmake" --install "$build" --prefix "$work/staged" >"$work/install.log" || fail "install failed (see $work/install.log)"
# A moved tree proves that the program looks beside itself, not at the prefix it was built for.
mv "$work/staged" "$work/moved"
p=$work/moved

for f in bin/glimmerbox share/glimmerbox/scene/glimmerbox.json share/glimmerbox/sprites.json \
         share/glimmerbox/Arial.ttf share/glimmerbox/Arial-Bold.ttf share/glimmerbox/pictures/button.png \
         share/glimmerbox/sound/click.wav share/applications/glimmerbox.desktop \
         share/icons/hicolor/256x256/apps/glimmerbox.png; do
  [ -s "$p/$f" ] || fail "$f is missing from the installed tree"
done
[ -x "$p/bin/glimmerbox" ] || fail "bin/glimmerbox is not executable"
if command -v readelf >/dev/null; then
  ! readelf -S "$p/bin/glimmerbox" | grep -q '\.symtab' || fail "bin/glimmerbox is installed with its symbols (not stripped)"
fi

desktop=$p/share/applications/glimmerbox.desktop
for line in "Name=Glimmerbox" "Exec=glimmerbox" "Icon=glimmerbox" "Categories=Game;Amusement;"; do
  grep -qx "$line" "$desktop" || fail "the desktop entry lacks the line $line"
done
grep -q "^Comment=." "$desktop" || fail "the desktop entry has no Comment"
if [ -n "$validate" ]; then
  said=$("$validate" "$desktop" 2>&1) || fail "desktop-file-validate rejects the entry: $said"
  [ -z "$said" ] || fail "desktop-file-validate warns: $said"
fi

# The icon theme wants a 256 × 256 PNG: the signature, then IHDR's width and height.
icon=$p/share/icons/hicolor/256x256/apps/glimmerbox.png
header=$(od -An -tx1 -N24 "$icon" | tr -d ' \n')
[ "${header%%0d0a1a0a*}" = "89504e47" ] || fail "the icon is not a PNG"
[ "$(echo "$header" | cut -c33-48)" = "0000010000000100" ] || fail "the icon is not 256 × 256"

"$p/bin/glimmerbox" --version | grep -q "^glimmerbox " || fail "--version says nothing"

mkdir -p "$work/home" "$work/shots"
# Relative names in the tour land in the screenshots folder; run from an empty folder so that
# nothing beside the build can be found by accident.
cd "$work/home"
XDG_DATA_HOME="$work/home/share" XDG_PICTURES_DIR="$work/home/Pictures" \
  "$p/bin/glimmerbox" --headless --script "$tour" --screenshots "$work/shots" --data-dir "$work/home/data" \
  >"$work/tour.log" 2>&1 || { cat "$work/tour.log" >&2; fail "the installed program failed the tour"; }
[ -s "$work/shots/shell-01-menu.png" ] || fail "the tour wrote no screenshot of the menu"
ls "$work/home/data" | grep -q . || fail "the tour kept nothing in its data folder"
echo "installed_tour: the installed tree walked the tour"
