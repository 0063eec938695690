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
        --caption "Bench $count" >/dev/null
}

# Makes $scratch, a folder for one benchmark run, with the runtime folder Qt
# wants in it; it is removed, and nginx stopped, when the script exits.
enter_scratch() {
    scratch=$(mktemp -d)
    trap 'stop_nginx; rm -rf "$scratch"' EXIT
    chmod 755 "$scratch" # nginx's worker reads the catalogue
    export XDG_RUNTIME_DIR=$scratch/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}
