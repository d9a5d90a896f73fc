#!/usr/bin/env bash
# Installs the build into a temporary prefix, as `cmake --install` does for a user, and checks
# what the desktop gets: the program folder, the launchers, the menu entry and its icons.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A space in the prefix checks the quoting of every path on the way.
prefix="$work/my programs"
cmake --install "$build" --prefix "$prefix" >/dev/null
folder="$prefix/lib/mosavo"

# The program folder: both programs and the artwork side by side.
for program in mosavo mosavo-cli; do
  [ -x "$folder/$program" ] || fail "$folder/$program is missing or not executable"
  [ -x "$prefix/bin/$program" ] || fail "launcher bin/$program is missing or not executable"
done
for file in icon.ico logo.png; do
  cmp -s "$folder/$file" "$source/assets/$file" || fail "$file in the program folder differs"
done

# The launchers start the real program by its full path, however they are reached.
version=$(cd / && "$prefix/bin/mosavo-cli" --version) || fail "bin/mosavo-cli --version failed"
[ -n "$version" ] || fail "bin/mosavo-cli --version printed nothing"
(cd / && PATH="$prefix/bin:$PATH" mosavo-cli --version >/dev/null) ||
  fail "mosavo-cli from the search path failed"

# What a launched program sees, with stand-in programs that print their first argument, their
# arguments and their working folder: the desktop program runs in its folder, the command line
# where it was started.
fake="$work/fake"
mkdir -p "$fake/bin" "$fake/lib/mosavo" "$work/elsewhere"
for program in mosavo mosavo-cli; do
  cp "$prefix/bin/$program" "$fake/bin/$program"
  printf '#!/bin/sh\nprintf "%%s|%%s|%%s" "$0" "$*" "$(pwd)"\n' >"$fake/lib/mosavo/$program"
  chmod +x "$fake/lib/mosavo/$program"
  ln -s "$fake/bin/$program" "$work/elsewhere/$program"
done
for program in mosavo mosavo-cli; do
  if [ "$program" = mosavo ]; then runs_in="$fake/lib/mosavo"; else runs_in="$work/elsewhere"; fi
  expected="$fake/lib/mosavo/$program|--flag two words|$runs_in"
  for started in "$fake/bin/$program" "$work/elsewhere/$program" "$fake/bin/../bin/$program" \
                 "./$program"; do
    seen=$(cd "$work/elsewhere" && "$started" --flag "two words")
    [ "$seen" = "$expected" ] || fail "started as $started, the program saw '$seen'"
  done
done

# The menu entry: valid, and pointing at the installed program, its folder and its icon.
entry="$prefix/share/applications/mosavo.desktop"
[ -f "$entry" ] || fail "no desktop entry"
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
value() { sed -n "s/^$1=//p" "$entry"; }
[ "$(value Type)" = Application ] || fail "Type=$(value Type)"
[ "$(value Name)" = Mosavo ] || fail "Name=$(value Name)"
[ "$(value Exec)" = "\"$folder/mosavo\"" ] || fail "Exec=$(value Exec)"
[ "$(value TryExec)" = "$folder/mosavo" ] || fail "TryExec=$(value TryExec)"
[ "$(value Path)" = "$folder" ] || fail "Path=$(value Path)"
[ -f "$(value Path)/icon.ico" ] || fail "no icon.ico in the entry's working folder"
[ "$(value Terminal)" = false ] || fail "Terminal=$(value Terminal)"
[ "$(value Categories)" = "Graphics;Photography;" ] || fail "Categories=$(value Categories)"
[ "$(value Icon)" = mosavo ] || fail "Icon=$(value Icon)"
for size in 16 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/mosavo.png"
  if [ -f "$icon" ]; then
    [ "$(vipsheader -f width "$icon")x$(vipsheader -f height "$icon")" = "${size}x${size}" ] ||
      fail "$icon is not ${size}x${size}"
  else
    fail "no $icon"
  fi
done

# What a native program has besides: manual pages, completion, metadata for software centres.
for file in share/man/man1/mosavo.1.gz share/man/man1/mosavo-cli.1.gz \
            share/bash-completion/completions/mosavo-cli \
            share/metainfo/org.mosavo.Mosavo.metainfo.xml share/doc/mosavo/copyright; do
  [ -s "$prefix/$file" ] || fail "no $file"
done

# The catalogues, where the installed programs find them: a language speaks, "C" stays English.
for po in "$source"/po/*.po; do
  language=$(basename "$po" .po)
  [ -s "$prefix/share/locale/$language/LC_MESSAGES/mosavo.mo" ] || fail "no catalogue for $language"
done
german=$(cd / && env -i LANG=C.UTF-8 LANGUAGE=de "$prefix/bin/mosavo-cli" --help)
english=$(cd / && env -i LANG=C LANGUAGE=de "$prefix/bin/mosavo-cli" --help)
[ "$german" != "$english" ] || fail "the installed mosavo-cli does not speak German"

# Staged for a package: the files land under DESTDIR, the entry names the final place.
DESTDIR="$work/stage" cmake --install "$build" --prefix /opt/mosavo >/dev/null
staged="$work/stage/opt/mosavo/share/applications/mosavo.desktop"
[ -x "$work/stage/opt/mosavo/lib/mosavo/mosavo" ] || fail "nothing staged under DESTDIR"
grep -qx 'Path=/opt/mosavo/lib/mosavo' "$staged" || fail "staged entry: $(grep Path "$staged")"

[ "$failures" -eq 0 ] && echo "install test passed"
exit "$((failures > 0))"
