#!/usr/bin/env bash
# Installs the Debian package that `make package` made on this machine with apt-get, as a user
# would, checks what the user then has, checks the package with lintian, and removes it again.
# Its dependencies are installed already (scripts/install-deps), so no network is needed.
# Usage: package_test.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)

if [ "$(id -u)" -ne 0 ]; then
    echo "package test skipped: installing the package needs root (run make test-package as root)"
    exit 0
fi
if dpkg-query -W -f='${Status}' mosavo 2>/dev/null | grep -q 'install ok installed'; then
    echo "package test: mosavo is installed on this machine already; remove it first" \
         "(apt-get remove mosavo), as this test installs and removes it" >&2
    exit 1
fi

version=$("$build/bin/mosavo-cli" --version) || { echo "FAIL: no mosavo-cli in $build" >&2; exit 1; }
version=${version#mosavo-cli }
package=$(ls "$build"/mosavo_"$version"_*.deb 2>/dev/null | head -n 1)
[ -n "$package" ] || { echo "FAIL: no mosavo_${version}_*.deb in $build" >&2; exit 1; }

work=$(mktemp -d)
export DEBIAN_FRONTEND=noninteractive
remove() { apt-get remove -y -qq --purge mosavo >/dev/null 2>&1; }
trap 'remove; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The package as Debian judges it.
echo "lintian $(basename "$package"):"
lintian --fail-on error "$package" || fail "lintian reports errors"
[ "$(dpkg-deb -f "$package" Version)" = "$version" ] ||
    fail "the package is of version $(dpkg-deb -f "$package" Version), the build of $version"
for script in preinst postinst prerm postrm; do
    dpkg-deb --ctrl-tarfile "$package" | tar -t | grep -qx "./$script" &&
        fail "the package has a $script: dpkg's triggers refresh the menus and icons"
done

touch "$work/before"
apt-get install -y -qq "$package" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get install failed"; exit 1; }

# The user's shell, with a new home: the command is on the search path and runs the engine.
user() { env -i HOME="$work/home" PATH=/usr/local/bin:/usr/bin:/bin LC_ALL=C.UTF-8 bash -c "$1"; }
mkdir -p "$work/home" "$work/photos"
[ "$(user 'command -v mosavo-cli')" = /usr/bin/mosavo-cli ] || fail "mosavo-cli is not on the PATH"
[ "$(user 'command -v mosavo')" = /usr/bin/mosavo ] || fail "mosavo is not on the PATH"
[ "$(user 'mosavo-cli --version')" = "mosavo-cli $version" ] ||
    fail "mosavo-cli --version says '$(user 'mosavo-cli --version')'"
vips black "$work/photos/one.jpg" 400 300
user "cd '$work' && mosavo-cli -q --overlay photos sheets" || fail "mosavo-cli could not make a sheet"
[ -s "$work/sheets/mosavo1.jpg" ] || fail "no sheet from the installed mosavo-cli"

# The catalogues, where the installed programs find them.
[ -s /usr/share/locale/de/LC_MESSAGES/mosavo.mo ] || fail "no German catalogue in the package"
[ "$(user 'LANGUAGE=de mosavo-cli --help')" != "$(user 'LC_ALL=C mosavo-cli --help')" ] ||
    fail "the installed mosavo-cli does not speak German"

# The manual pages, where man looks.
page=$(user 'MANPAGER=cat MANWIDTH=200 man mosavo-cli 2>&1')
for said in "EXIT STATUS" EXAMPLES FILES --version --color "mosavo-cli $version"; do
    grep -qF -- "$said" <<<"$page" || fail "man mosavo-cli does not show $said"
done
user 'MANPAGER=cat man mosavo 2>&1' | grep -q configuration.ini || fail "man mosavo fails"

# The completion, loaded by bash-completion on the first Tab, completes an option and a colour.
completed=$(user '. /usr/share/bash-completion/bash_completion
    offer() {
        COMP_WORDS=(mosavo-cli "$@"); COMP_CWORD=$#; COMP_LINE="${COMP_WORDS[*]}"
        COMP_POINT=${#COMP_LINE}; COMPREPLY=()
        "$function" mosavo-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        echo "${COMPREPLY[*]}"
    }
    __load_completion mosavo-cli
    function=$(complete -p mosavo-cli | sed -n "s/.* -F \([^ ]*\) .*/\1/p")
    offer --subd; offer --color pur')
[ "$completed" = $'--subdirs\npurple' ] || fail "completion offered '$completed'"

# The menu entry and the software centres' metadata, and the icon cache refreshed by trigger.
desktop-file-validate /usr/share/applications/mosavo.desktop || fail "desktop entry invalid"
appstreamcli validate --no-net /usr/share/metainfo/org.mosavo.Mosavo.metainfo.xml ||
    fail "appstreamcli rejects the metadata"
[ /usr/share/icons/hicolor/icon-theme.cache -nt "$work/before" ] || fail "icon cache not refreshed"

# Removed, it leaves nothing behind.
files=$(dpkg-query -L mosavo | while IFS= read -r file; do [ -d "$file" ] || echo "$file"; done)
[ -n "$files" ] || fail "dpkg lists no files of mosavo"
remove || fail "apt-get remove failed"
dpkg-query -W -f='${Status}' mosavo 2>/dev/null | grep -q 'install ok installed' &&
    fail "mosavo is still installed"
while IFS= read -r file; do
    [ -e "$file" ] && fail "$file is left after removal"
done <<<"$files"
[ -e /usr/lib/mosavo ] && fail "/usr/lib/mosavo is left after removal"

[ "$failures" -eq 0 ] && echo "package test passed"
exit "$((failures > 0))"
