# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the benchmark scripts (sourced, not run): medians, alternating
# rounds, the nginx that serves the bench catalogues, the catalogues
# themselves, and the rows of the table that bench/run.sh prints at the end.

export LC_ALL=C # decimal points in the figures

median() {
    printf '%s\n' "$@" | sort -g |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# One timed round of run_ours and run_theirs (defined by the caller) for round
# number $1: who goes first changes every round, so neither gains from the
# other's wake.
run_round() {
    if (($1 % 2)); then
        run_theirs
        run_ours
    else
        run_ours
        run_theirs
    fi
}

# The value of KEY in a line of KEY=VALUE words, as launcher_bench prints them.
field() {
    sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p" <<<"$2"
}

# Appends one row to the table bench/run.sh prints (when it asked for one):
# benchmark, reference and its figure, our figure, result, target, met/MISSED.
table_row() {
    if [ -n "${BENCH_TABLE:-}" ]; then
        local IFS='|'
        echo "$*" >>"$BENCH_TABLE"
    fi
}

# Starts nginx on a free port of 127.0.0.1 serving folder $1, with its pid,
# logs and temporary files in folder $2; sets NGINX_PORT, NGINX_PID and
# NGINX_LOG. Stop it with stop_nginx.
start_nginx() {
    local root=$1 scratch=$2 attempt port
    mkdir -p "$scratch"
    for attempt in 1 2 3 4 5 6 7 8; do
        port=$((20000 + RANDOM % 40000))
        if [ -n "$(ss -Htln "sport = :$port")" ]; then
            continue
        fi
        sed -e "s|@USER@|$(id -un)|; s|@GROUP@|$(id -gn)|; s|@PORT@|$port|" \
            -e "s|@SCRATCH@|$scratch|g; s|@ROOT@|$root|" \
            "$BENCH_DIR/nginx.conf" >"$scratch/nginx.conf"
        : >"$scratch/error.log"
        nginx -p "$scratch" -e "$scratch/error.log" -c "$scratch/nginx.conf" &
        NGINX_PID=$!
        local tries
        for tries in $(seq 50); do
            if curl -s -o /dev/null "http://127.0.0.1:$port/"; then
                NGINX_PORT=$port
                NGINX_LOG=$scratch/access.log
                return 0
            fi
            kill -0 "$NGINX_PID" 2>/dev/null || break
            sleep 0.1
        done
        kill "$NGINX_PID" 2>/dev/null || true
        wait "$NGINX_PID" 2>/dev/null || true
    done
    echo "bench: nginx did not start; its log:" >&2
    cat "$scratch/error.log" >&2
    return 1
}

stop_nginx() {
    if [ -n "${NGINX_PID:-}" ]; then
        kill "$NGINX_PID" 2>/dev/null || true
        wait "$NGINX_PID" 2>/dev/null || true
        NGINX_PID=
    fi
}

# Requests and distinct connections logged after line $1 of the access log.
logged_since() {
    tail -n +"$(($1 + 1))" "$NGINX_LOG" | awk '{ c[$1] = 1; n++ } END { print n + 0, length(c) }'
}

log_lines() {
    wc -l <"$NGINX_LOG"
}

# Publishes the first $2 stations of the logo set in folder $1 into folder $3,
# served at URL $4, for a grid of 4 columns and a window of 6 rows.
publish_catalogue() {
    local logos=$1 count=$2 out=$3 url=$4
    head -n "$count" "$logos/stations.txt" >"$logos/stations-$count.txt"
    "$PUBLISH" "$logos/stations-$count.txt" "$out" --base-url "$url" --columns 4 --rows 6 \
        --caption "Bench $count" -q >/dev/null
}

# Makes $scratch, a folder for one benchmark run, with the runtime folder Qt
# wants in it; it is removed, and nginx stopped, when the script exits.
enter_scratch() {
    scratch=$(mktemp -d)
    trap 'stop_display; stop_proxy; stop_nginx; rm -rf "$scratch"' EXIT
    chmod 755 "$scratch" # nginx's worker reads the catalogue
    export XDG_RUNTIME_DIR=$scratch/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# The display servers the launcher is timed on: Qt's offscreen platform (no
# server), X11 on Xvfb, and Wayland on a headless Weston. With "log" as $2,
# Weston writes its protocol log ($DISPLAY_LOG), which shows when the launcher
# sets its window's title; the log slows Weston, so it is kept only where it
# is needed. Sets the environment a launcher then runs in; stop_display ends
# the server.
start_display() {
    local platform=$1 log=${2:-} n
    DISPLAY_PID= DISPLAY_LOG=
    case $platform in
    offscreen)
        export QT_QPA_PLATFORM=offscreen
        ;;
    x11)
        for n in $(seq 90 130); do
            [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
        done
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
        DISPLAY_PID=$!
        export DISPLAY=":$n" QT_QPA_PLATFORM=xcb
        for _ in $(seq 100); do
            [ -e "/tmp/.X11-unix/X$n" ] && break
            sleep 0.05
        done
        ;;
    wayland)
        DISPLAY_LOG=$scratch/weston.log
        : >"$DISPLAY_LOG"
        WAYLAND_DEBUG=$([ "$log" = log ] && echo server || echo 0) weston \
            --backend=headless-backend.so --socket=quelmor-bench \
            --idle-time=0 --width=1280 --height=1024 >"$DISPLAY_LOG" 2>&1 &
        DISPLAY_PID=$!
        export WAYLAND_DISPLAY=quelmor-bench QT_QPA_PLATFORM=wayland
        for _ in $(seq 100); do
            [ -e "$XDG_RUNTIME_DIR/quelmor-bench" ] && break
            sleep 0.05
        done
        ;;
    esac
}

stop_display() {
    if [ -n "${DISPLAY_PID:-}" ]; then
        kill "$DISPLAY_PID" 2>/dev/null || true
        wait "$DISPLAY_PID" 2>/dev/null || true
        DISPLAY_PID=
    fi
    unset DISPLAY WAYLAND_DISPLAY
}

# Where the first logo is looked for, in the window: the first logo of a
# catalogue is drawn at (2, 2) at its natural size, 192 by 64, and the status
# label lies at (8..193, 8..25) until it is covered; this point is outside the
# label, on a plain patch of the first bench logo.
FIRST_LOGO_X=100
FIRST_LOGO_Y=45

# The colour (RRGGBB) the first logo of the logo set in folder $1 shows at the
# window point above, as Qt decodes it; sets FIRST_LOGO_COLOUR.
first_logo_colour() {
    local file
    file=$1/$(head -n 1 "$1/stations.txt" | cut -f 3)
    FIRST_LOGO_COLOUR=$("$build/bench/bench_logos" --pixel "$file" \
        $((FIRST_LOGO_X - 2)) $((FIRST_LOGO_Y - 2)))
}

# launch_timer's watch for the first logo painted on the running display
# server, in the array WATCH, for a catalogue whose caption is $1. On X11 the
# pixel on the screen; on Wayland the window's next frame after it took the
# caption, which the launcher sets in the turn that lays out the first logo
# (a caption alone can come before any logo is painted, so it is not waited
# for itself).
first_logo_watch() {
    case $QT_QPA_PLATFORM in
    xcb) WATCH=(--x11-pixel "$FIRST_LOGO_X" "$FIRST_LOGO_Y" "$FIRST_LOGO_COLOUR") ;;
    wayland) WATCH=(--log-commit "$DISPLAY_LOG" "set_title(\"$1\")") ;;
    esac
}

# A logo set of at least $1 stations, made by bench_logos once and kept in the
# build folder, since 50,000 logos take a while; made anew when bench_logos
# has changed. Sets LOGOS.
cached_logos() {
    local count=$1 maker made_by="" made=0
    LOGOS=$build/bench/logo-set
    maker=$(md5sum <"$build/bench/bench_logos" | cut -d' ' -f1)
    read -r made_by made 2>/dev/null <"$LOGOS/stamp" || true
    if [ "$made_by" = "$maker" ] && [ "$made" -ge "$count" ]; then
        return 0
    fi
    echo "bench: drawing $count logos into $LOGOS (kept for later runs)" >&2
    rm -rf "$LOGOS"
    "$build/bench/bench_logos" "$count" "$LOGOS"
    echo "$maker $count" >"$LOGOS/stamp"
}

# The check list of the logos of the catalogue in folder $1, in quelmor-digest's
# format ("DIGEST  images/DIGEST.jpg"), into file $2: the same files the
# launcher reads and checks at its start.
digest_list() {
    awk 'NR % 2 == 0 { print $1 "  images/" $1 ".jpg" }' "$1/quelmor.ctl" | sort -u >"$2"
}

# Milliseconds of wall time the command takes, its output discarded; fails
# when it does.
wall_ms() {
    local TIMEFORMAT='%3R' times
    if ! times=$({ time "$@" >/dev/null 2>&1; } 2>&1); then
        echo "bench: $* failed" >&2
        return 1
    fi
    awk '{ printf "%.1f\n", $1 * 1000 }' <<<"$times"
}

# Starts delay_proxy in front of nginx, each piece of data delayed $1 ms each
# way (and with $2 --handshake, a new connection's first bytes a round trip
# more); sets PROXY_PORT and PROXY_PID. Stop it with stop_proxy.
start_proxy() {
    rm -f "$scratch/proxy.port"
    "$build/bench/delay_proxy" --upstream "127.0.0.1:$NGINX_PORT" --delay-ms "$1" ${2:-} \
        --port-file "$scratch/proxy.port" >/dev/null &
    PROXY_PID=$!
    for _ in $(seq 100); do
        [ -e "$scratch/proxy.port" ] && break
        kill -0 "$PROXY_PID" 2>/dev/null || break
        sleep 0.05
    done
    if [ ! -e "$scratch/proxy.port" ]; then
        echo "bench: delay_proxy did not start" >&2
        return 1
    fi
    PROXY_PORT=$(cat "$scratch/proxy.port")
}

stop_proxy() {
    if [ -n "${PROXY_PID:-}" ]; then
        kill "$PROXY_PID" 2>/dev/null || true
        wait "$PROXY_PID" 2>/dev/null || true
        PROXY_PID=
    fi
}

# A launcher in a program folder of its own, so that its logo cache is there.
install_launcher() {
    mkdir -p "$1"
    cp "$build/bin/quelmor" "$1/quelmor"
}

# The state a previous start left for the catalogue in folder $1, with the
# launcher in folder $2 and its working folder $3: control file current and
# every logo in the cache. The logos are hard links to the published ones,
# which saves copying 50,000 files: a launcher writes a logo only under a
# new name (a hidden file moved into place), and a current start writes none.
install_current() {
    local site=$1 program=$2 work=$3
    install_launcher "$program"
    mkdir -p "$work"
    cp "$site/distribute.url" "$site/quelmor.ctl" "$work/"
    cp -al "$site/images" "$program/"
}
