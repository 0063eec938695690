#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as a user gets it, in steps that CTest runs:
#   package_test.sh make CPACK BUILD_DIR OUT_DIR DEB_NAME
#       makes the package from the build tree with CPack, into OUT_DIR
#   package_test.sh contents DEB
#       what dpkg says it holds and needs, its changelog, and its AppStream
#       metadata
#   package_test.sh lintian DEB hardened|plain
#       Debian's own checks of a package, pedantic ones included: any error or
#       warning fails, and the rest is shown; a hardened build's programs must
#       also have all the hardening lintian looks for
#   package_test.sh launch DEB SOURCE_DIR
#       the launcher unpacked from it, run by a user who may not write beside
#       it, on a catalogue the packaged quelmor-publish made and a server on
#       127.0.0.1 serves
set -euo pipefail
shopt -s nullglob

fail() {
    echo "package test: $*" >&2
    exit 1
}

scratch= server= launcher= home= xserver= display=
cleanup() {
    # Whatever had to be said is said; bash's notes on the jobs it kills are not.
    exec 2>/dev/null
    [ -z "$launcher" ] || kill -9 "$launcher" 2>/dev/null || true
    [ -z "$server" ] || kill "$server" 2>/dev/null || true
    [ -z "$xserver" ] || kill "$xserver" 2>/dev/null || true
    wait 2>/dev/null || true
    if [ -n "$scratch" ]; then
        chmod -R u+w "$scratch" 2>/dev/null || true
        rm -rf "$scratch"
    fi
}

# A folder for the test, which the test's user may enter; removed at the end.
make_scratch() {
    trap cleanup EXIT
    scratch=$(mktemp -d)
    chmod 755 "$scratch"
}

make_package() {
    local cpack=$1 build=$2 out=$3 name=$4
    rm -rf "$out"
    mkdir -p "$out"
    "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
        fail "cpack failed; its output:"$'\n'"$(cat "$out/cpack.log")"
    [ -f "$out/$name" ] ||
        fail "cpack made no $name; it made: $(cd "$out" && echo *.deb)"
}

# Unpacked as dpkg would install it, into folder $2.
unpack() {
    dpkg-deb -x "$1" "$2" || fail "dpkg-deb cannot unpack $1"
}

check_contents() {
    local deb=$1 listing depends path missing=()
    listing=$(dpkg-deb --contents "$deb") || fail "dpkg-deb cannot read $deb"
    # Columns: permissions, owner/group, size, date, time, path.
    for path in \
        usr/bin/quelmor usr/bin/quelmor-digest usr/bin/quelmor-publish \
        usr/share/applications/io.github.quelmor.quelmor.desktop \
        usr/share/metainfo/io.github.quelmor.quelmor.metainfo.xml \
        usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/quelmor.png \
        usr/share/icons/hicolor/scalable/apps/quelmor.svg \
        usr/share/man/man1/quelmor.1.gz \
        usr/share/man/man1/quelmor-digest.1.gz \
        usr/share/man/man1/quelmor-publish.1.gz \
        usr/share/doc/quelmor/copyright \
        usr/share/doc/quelmor/changelog.gz; do
        grep -Eq "^-[rwx-]{9} root/root +[0-9]+ [^ ]+ [^ ]+ \./$path\$" <<<"$listing" ||
            missing+=("$path")
    done
    [ ${#missing[@]} -eq 0 ] ||
        fail "the package lacks ${missing[*]} (as a file of root's); it holds:"$'\n'"$listing"
    for path in quelmor quelmor-digest quelmor-publish; do
        grep -Eq "^-rwxr-xr-x .* \./usr/bin/$path\$" <<<"$listing" ||
            fail "usr/bin/$path is not a program anyone may run:"$'\n'"$listing"
    done
    # Everything under /usr, owned by root, nothing anyone but root may change.
    if grep -Ev '^[d-]r[w-][x-]r-[x-]r-[x-] root/root .* \./(usr/.*)?$' <<<"$listing"; then
        fail "the entries above are outside /usr, not root's, or writable by others"
    fi

    depends=$(dpkg-deb --field "$deb" Depends) || fail "dpkg-deb cannot read $deb's control file"
    for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libjpeg; do
        grep -q "\\b$package" <<<"$depends" || fail "Depends lacks $package: $depends"
    done

    # The changelog's latest entry is the package's version, as apt's
    # changelog viewer and the package's users take it to be.
    make_scratch
    unpack "$deb" "$scratch/installed"
    local version logged
    version=$(dpkg-deb --field "$deb" Version)
    logged=$(gzip -dc "$scratch/installed/usr/share/doc/quelmor/changelog.gz" |
        dpkg-parsechangelog --file - --show-field Version) ||
        fail "dpkg-parsechangelog cannot read the package's changelog"
    [ "$logged" = "$version" ] ||
        fail "the changelog's latest entry is version $logged, the package's $version"

    # The metadata as a software centre reads it from the installed tree, which
    # also finds the menu entry it names.
    appstreamcli validate-tree --no-net "$scratch/installed" ||
        fail "appstreamcli finds the installed metadata faulty (above)"
}

# Becomes the command, run as the test's user with nothing of this environment
# but what a desktop session would give it; called only in a subshell, which
# it replaces, so that the subshell's process is the command's.
as_user() {
    local environment=(HOME="$home" PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$scratch/runtime"
        LANG=C.UTF-8)
    if [ -n "$display" ]; then
        environment+=(DISPLAY="$display" QT_QPA_PLATFORM=xcb)
    else
        environment+=(QT_QPA_PLATFORM=offscreen)
    fi
    if [ "$(id -u)" -eq 0 ]; then
        exec setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups \
            env -i "${environment[@]}" "$@"
    else
        exec env -i "${environment[@]}" "$@"
    fi
}

# Folders of the user, made by them or given to them.
give_to_user() {
    if [ "$(id -u)" -eq 0 ]; then
        chown -R nobody:"$(id -gn nobody)" "$@"
    fi
}

source "$(dirname "$0")/../e2e/waiting.sh"

# The ids of the launcher's top-level windows that are on screen.
shown_windows() {
    local id
    for id in $(xwininfo -display "$display" -root -children | awk '/"quelmor"\)/ { print $1 }'); do
        xwininfo -display "$display" -id "$id" | grep -q 'Map State: IsViewable' && echo "$id"
    done
}

# The title of a window.
window_title() {
    xwininfo -display "$display" -id "$1" | sed -n 's/^xwininfo: Window id: [^ ]* "\(.*\)"$/\1/p'
}

launch() {
    local deb=$1 source=$2
    make_scratch
    local installed=$scratch/installed site=$scratch/site work=$scratch/work
    home=$scratch/home
    mkdir -p "$installed" "$site" "$work" "$home/.config/quelmor" "$scratch/runtime"
    chmod 700 "$scratch/runtime"
    unpack "$deb" "$installed"
    local bin=$installed/usr/bin
    # Root may write anywhere; any other user may not write in a folder that
    # is not theirs, which the unpacked one is when the test runs as root.
    [ "$(id -u)" -eq 0 ] || chmod -R a-w "$installed"

    # The web server picks a free port and writes it into a file.
    python3 "$source/demo/serve.py" "$site" "$scratch/port" 2>"$scratch/server.log" &
    server=$!
    await_start "the web server" "$server" "$scratch/port" "$scratch/server.log"
    local base="http://127.0.0.1:$(cat "$scratch/port")/"

    # The demo's stations, with their logos named in full.
    awk -F'\t' -v OFS='\t' -v base="$base" -v logos="$source/demo/" '
        /^#/ || /^[ \t]*$/ { next }
        { $2 = base $2; $3 = logos $3; print }' "$source/demo/stations.txt" >"$scratch/stations.txt"
    "$bin/quelmor-publish" "$scratch/stations.txt" "$site" --base-url "$base" --columns 4 \
        --caption "Package test" -q >"$scratch/publish.log" 2>&1 ||
        fail "the packaged quelmor-publish failed: $(cat "$scratch/publish.log")"
    local logos=()
    for path in "$site"/images/*.jpg; do logos+=("${path##*/}"); done
    [ ${#logos[@]} -gt 0 ] || fail "quelmor-publish published no logos"

    # The user was handed distribute.url and keeps it in their config folder;
    # the launcher is started from a folder without one, as a menu starts it.
    cp "$site/distribute.url" "$home/.config/quelmor/distribute.url"
    give_to_user "$home" "$work" "$scratch/runtime"
    (as_user test -x "$bin/quelmor") ||
        fail "the test's user cannot reach $bin/quelmor: set TMPDIR to a folder anyone may enter"
    local settings=$home/.config/quelmor/distribute.url cache=$home/.cache/quelmor/images

    local help
    help=$(cd "$work" && as_user "$bin/quelmor" --help) || fail "quelmor --help failed"
    for line in "settings file   $settings" "control file    $home/.config/quelmor/quelmor.ctl" \
        "logo cache      $cache"; do
        grep -qxF "  $line" <<<"$help" || fail "quelmor --help does not say \"$line\":"$'\n'"$help"
    done

    start_x_server
    (cd "$work" && as_user "$bin/quelmor") >"$scratch/launcher.out" 2>&1 &
    launcher=$!

    # Every logo in the user's cache and the control file beside the settings,
    # all as published, and no file half received: the update is over and the
    # grid is being built from them.
    local start=$SECONDS done=0
    while [ $((SECONDS - start)) -lt 30 ]; do
        if ! kill -0 "$launcher" 2>/dev/null; then
            wait "$launcher" && status=0 || status=$?
            launcher=
            fail "the launcher ended (status $status) during its start; it wrote:"$'\n'"$(cat "$scratch/launcher.out")"
        fi
        done=1
        cmp -s "$site/quelmor.ctl" "$home/.config/quelmor/quelmor.ctl" || done=0
        for logo in "${logos[@]}"; do
            cmp -s "$site/images/$logo" "$cache/$logo" || done=0
        done
        [ -z "$(find "$cache" "$home/.config/quelmor" -name '.*.part' 2>/dev/null)" ] || done=0
        [ $done -eq 0 ] || break
        sleep 0.1
    done
    if [ $done -eq 0 ]; then
        fail "after 30 seconds the launcher has not received the catalogue as published.
in $cache: $(ls -A "$cache" 2>&1 | tr '\n' ' ')
beside the settings: $(ls -A "$home/.config/quelmor" | tr '\n' ' ')
beside the program: $(ls -A "$bin" | tr '\n' ' ')
in the working folder: $(ls -A "$work" | tr '\n' ' ')
the server's log:
$(cat "$scratch/server.log")
the launcher wrote:
$(cat "$scratch/launcher.out")"
    fi

    # The window takes the catalogue's caption once its grid is laid out; a
    # failure would show a message box of its own beside it.
    local shown=() title=
    start=$SECONDS
    while [ $((SECONDS - start)) -lt 10 ]; do
        kill -0 "$launcher" 2>/dev/null ||
            fail "the launcher ended after receiving the catalogue; it wrote:"$'\n'"$(cat "$scratch/launcher.out")"
        mapfile -t shown < <(shown_windows)
        title=
        [ ${#shown[@]} -eq 0 ] || title=$(window_title "${shown[0]}")
        [ "$title" != "Package test" ] || break
        sleep 0.1
    done
    [ "$title" = "Package test" ] ||
        fail "no window shows the grid under the caption \"Package test\" (shown: ${#shown[@]}, first titled \"$title\"); the launcher wrote:"$'\n'"$(cat "$scratch/launcher.out")"
    sleep 0.5
    mapfile -t shown < <(shown_windows)
    [ ${#shown[@]} -eq 1 ] ||
        fail "the launcher shows ${#shown[@]} windows, not only its grid: $(for id in "${shown[@]}"; do window_title "$id"; done)"
    [ ! -e "$bin/images" ] || fail "the launcher made $bin/images beside its program file"
    [ -z "$(ls -A "$work")" ] || fail "the launcher wrote into its working folder: $(ls -A "$work")"
    if grep -v '" 200 -$' "$scratch/server.log"; then
        fail "the server answered the requests above with other than 200 OK"
    fi
    local unexpected
    unexpected=$(ls -A "$cache" | grep -vxF -f <(printf '%s\n' "${logos[@]}") || true)
    [ -z "$unexpected" ] || fail "the logo cache holds files it should not: $unexpected"
    echo "package test: the installed launcher, run as $(as_user id -un), received ${#logos[@]} logos into $cache"
}

run_lintian() {
    local deb=$1 hardening=$2 report
    command -v lintian >/dev/null || fail "lintian is missing (scripts/setup.sh installs it)"
    # Errors and warnings are what Debian's archive would refuse or ask to be
    # fixed; the info and pedantic tags are advice, shown for whoever reads on.
    # Lintian's note that it runs as root is no finding.
    if ! report=$(lintian --pedantic --display-info --fail-on error,warning "$deb" 2>&1 |
        grep -v 'running with root privileges is not recommended'; exit "${PIPESTATUS[0]}"); then
        fail "lintian finds errors or warnings in $deb:"$'\n'"$report"
    fi
    # Lintian tells a program built without Debian's hardening only as an
    # info tag. The launcher reads from the network, so must be fortified; the
    # digest tool may not be, as its few buffers are sized at run time, which
    # _FORTIFY_SOURCE=2 leaves to the plain calls.
    if [ "$hardening" = hardened ] &&
        grep -E 'hardening-no-(relro|bindnow|pie)|hardening-no-fortify-functions \[usr/bin/quelmor(-publish)?\]' <<<"$report"; then
        fail "the programs above lack hardening that cmake/Hardening.cmake gives them"
    fi
    [ -z "$report" ] || printf '%s\n' "$report"
}

case ${1:-} in
make) make_package "$2" "$3" "$4" "$5" ;;
contents) check_contents "$2" ;;
lintian) run_lintian "$2" "$3" ;;
launch) launch "$2" "$3" ;;
*) fail "usage: package_test.sh make CPACK BUILD_DIR OUT_DIR DEB_NAME | contents DEB | lintian DEB hardened|plain | launch DEB SOURCE_DIR" ;;
esac
