#!/bin/sh
# The catalogues are complete: po/mosavo.pot holds exactly the texts marked in src/ today, and
# every po/*.po translates every one of them, with nothing fuzzy and nothing untranslated.
#   catalogue_test.sh SOURCE_DIR
set -eu
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0

"$source_dir/po/make-pot" "$scratch/now.pot"
# The same texts both ways: none marked since the template was made, none gone from the sources.
if ! msgcmp --use-untranslated "$source_dir/po/mosavo.pot" "$scratch/now.pot" 2>"$scratch/cmp" ||
   ! msgcmp --use-untranslated "$scratch/now.pot" "$source_dir/po/mosavo.pot" 2>>"$scratch/cmp"; then
  echo "po/mosavo.pot is out of date: run make pot, then make update-po and translate" >&2
  cat "$scratch/cmp" >&2
  failed=1
fi

for po in "$source_dir"/po/*.po; do
  language=$(basename "$po" .po)
  if ! msgcmp --use-untranslated "$po" "$source_dir/po/mosavo.pot" 2>"$scratch/cmp"; then
    echo "$language: messages of po/mosavo.pot missing (make update-po):" >&2
    cat "$scratch/cmp" >&2
    failed=1
  fi
  statistics=$(LC_ALL=C msgfmt --check --statistics --output-file=/dev/null "$po" 2>&1) || {
    echo "$language: $statistics" >&2
    failed=1
    continue
  }
  case $statistics in
    *untranslated* | *fuzzy*)
      echo "$language: $statistics" >&2
      failed=1
      ;;
  esac
done
exit $failed
