# Sourced by the run and benchmark scripts: starts one of lumbera's development servers in the background
# and waits until it says where it listens.
#   start_dev_server NAME PREFIX COMMAND...
# runs COMMAND with its stdout in "$work/address" and its stderr in "$work/server.log" (the caller made $work),
# waits for the stdout line holding PREFIX and sets $server (the pid) and $url (what follows PREFIX there).
# stop_dev_server stops it; with "--log" it then prints the server's log.
# write_server_module DATA_DIR MODULE URL writes DATA_DIR/Downloads/StreamingAssets/Lua/MODULE.lua returning the
# server's address ({ ip = "127.0.0.1", port = "PORT" }, the port taken from URL); the client finds a script of
# the download folder before the package's own, so the example reaches the server just started.
start_dev_server() {
  local name="$1" prefix="$2"
  shift 2
  "$@" >"$work/address" 2>"$work/server.log" &
  server=$!
  for _ in $(seq 100); do
    grep -q -F -- "$prefix" "$work/address" && break
    kill -0 "$server" 2>/dev/null || { echo "$name: the server did not start" >&2; cat "$work/server.log" >&2; return 1; }
    sleep 0.1
  done
  local line
  line="$(grep -m1 -F -- "$prefix" "$work/address")"
  url="${line#*"$prefix"}"
  [ -n "$url" ] || { echo "$name: the server did not say where it listens" >&2; return 1; }
}

stop_dev_server() {
  [ -n "${server:-}" ] || return 0
  kill -TERM "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  if [ "${1:-}" = "--log" ]; then
    echo "--- server log"
    cat "$work/server.log"
  fi
  server=""
}

write_server_module() {
  local data="$1" module="$2" url="$3"
  local file="$data/Downloads/StreamingAssets/Lua/$module.lua"
  mkdir -p "$(dirname "$file")"
  printf 'return { ip = "127.0.0.1", port = "%s" }\n' "${url##*:}" >"$file"
}
