# SPDX-License-Identifier: GPL-3.0-or-later
# What the end-to-end scripts of the Linux launcher start, ended when they end:
# sourced first, it makes the scratch folder $scratch. The script defines
# fail().

# The script sets each as it starts it; all end with the script, and the
# scratch folder goes too unless KEEP is set, for a look.
scratch= server= launcher= xserver= display= bus=
end_what_was_started() {
    exec 2>/dev/null
    [ -z "$scratch" ] || pkill -KILL -f "mpv.*$scratch" || true
    [ -z "$launcher" ] || kill -9 "$launcher" || true
    [ -z "$server" ] || kill "$server" || true
    [ -z "$bus" ] || kill "$bus" || true
    [ -z "$xserver" ] || kill "$xserver" || true
    wait || true
    [ -n "${KEEP:-}" ] || [ -z "$scratch" ] || rm -rf "$scratch"
}
trap end_what_was_started EXIT
scratch=$(mktemp -d)
