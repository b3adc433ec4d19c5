#!/usr/bin/env bash
# Measures the hot update end to end against `lumbera serve --update` and prints the figures as ratios
# against command-line tools fetching the same files from the same server in the same run:
#   a) FILES changed files of 4 KiB (random bytes, published as scripts): a client run into a fresh data
#      folder whose game quits at once / one keep-alive curl fetching the same zip URLs, then unzip of each
#      and md5sum of them all (goal <= 0.25);
#   b) the update's work in that run (the question answered to the game's start: downloads, digests, unpacking,
#      list rewrites) / the curl fetch alone (goal <= 3); the whole run's ratio is printed beside it;
#   c) peak resident memory of a client updating one BIG_MIB MiB file / of the idle client (a run with nothing
#      to update) (goal: below idle + 16 MiB).
# Usage: scripts/bench-update.sh [--files N] [--big-mib M] [--repeat R]. Best of R runs (default 3) for
# the times. All data lives in a temp folder below /tmp that is removed at the end. Not part of the tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

files=1000
big_mib=512
repeat=3
while [ $# -gt 0 ]; do
  case "$1" in
    --files) files="$2"; shift 2 ;;
    --big-mib) big_mib="$2"; shift 2 ;;
    --repeat) repeat="$2"; shift 2 ;;
    *) echo "bench-update: unknown argument '$1'" >&2; exit 2 ;;
  esac
done

bash scripts/build-client.sh >/dev/null
lumbera="$root/build/bin/lumbera"
package="$root/examples/update"

work="$(mktemp -d /tmp/lumbera-bench-update.XXXXXX)"
source scripts/dev-server.sh
trap 'stop_dev_server; rm -rf "$work"' EXIT

say() { echo "bench-update: $*" >&2; }
now() { echo "$EPOCHREALTIME"; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
best() { printf '%s\n' "$@" | sort -g | head -1; }
# On an ext4 without a journal, creating a file skips (and reads) every inode freed in the last 5 seconds, or
# 305 while its inode table block is not yet written back; so the files removed by one measurement would slow
# the next. Each timed step starts after the removals are written back and that time is over.
settle() { sync; sleep 6; }

# The game of every release here quits as soon as it starts.
quick_game() {
  mkdir -p "$1/Global"
  printf 'return { Start = function() print("bench: game started") os.exit(0) end }\n' >"$1/Global/LGameMgr.lua"
}

say "making $files files of 4 KiB and one of $big_mib MiB (random bytes)"
mkdir -p "$work/content" "$work/many/data" "$work/big" "$work/srv"
quick_game "$work/many"
for i in $(seq -w 0 $((files - 1))); do head -c 4096 /dev/urandom >"$work/many/data/f$i.bin"; done
quick_game "$work/big"
head -c "$((big_mib * 1024 * 1024))" /dev/urandom >"$work/big/big.bin"

say "publishing"
"$lumbera" publish "$work/content" "$work/srv/many" --version 1.01 --scripts "$work/many" >/dev/null 2>&1
"$lumbera" publish "$work/content" "$work/srv/big" --version 1.01 --scripts "$work/big" >/dev/null 2>&1
rm -rf "$work/big" # the published zip is all the runs need

start_dev_server bench-update " on http://" "$lumbera" serve --update "$work/srv" --port 0
url="http://$url"
say "serving on $url"

# The listed paths of a published release, and where the client puts them.
listed() { tail -n +2 "$work/srv/$1/Android/md5files.txt" | awk 'NF == 2 { print $2 }'; }
count="$(listed many | wc -l)"

# One client run: release, data folder, extra lumbera arguments. Fails unless the game started.
client() {
  local release="$1" data="$2"
  shift 2
  LUMBERA_UPDATE_URL="${url}$release/" "$lumbera" run "$package" --data-dir "$data" --confirm-questions "$@" \
    >"$work/client.out" 2>"$work/client.err"
  grep -q "bench: game started" "$work/client.out" || { say "the game did not start"; cat "$work/client.err" >&2; exit 1; }
}
downloaded() { grep -c -F "] $1/Downloads/StreamingAssets/" "$2" || true; }

say "a/b) $count files: client runs, curl fetches, curl + unzip + md5sum (best of $repeat)"
client_times=() fetch_times=() pipeline_times=()
for r in $(seq "$repeat"); do
  data="$work/data-$r"
  settle
  t0="$(now)"
  client many "$data" --log-file "$work/client-$r.log"
  t1="$(now)"
  client_times+=("$(elapsed "$t0" "$t1")")
  got="$(downloaded "$data" "$work/client-$r.log")"
  [ "$got" -eq "$count" ] || { say "the client downloaded $got of $count files"; exit 1; }
  rm -rf "$data"

  # One curl invocation for every zip URL, so one kept-alive connection serves them all.
  cli="$work/cli-$r"
  mkdir -p "$cli"
  listed many | while read -r path; do
    # The server's name of a file: the extension after the last dot of the name becomes zip.
    name="${path##*/}"
    if [[ "$name" == *.* ]]; then zipped="${path%.*}.zip"; else zipped="$path.zip"; fi
    printf 'url = "%sAndroid/StreamingAssets/%s"\noutput = "%s/%s"\n' "${url}many/" "$zipped" "$cli" "$zipped"
  done >"$work/curl.cfg"
  settle
  t0="$(now)"
  curl --silent --show-error --fail --create-dirs --config "$work/curl.cfg"
  t1="$(now)"
  (cd "$cli" && find . -name '*.zip' -print0 | while IFS= read -r -d '' z; do unzip -q -o "$z" -d "$(dirname "$z")"; done)
  (cd "$cli" && listed many | xargs md5sum >"$work/md5.out")
  t2="$(now)"
  fetch_times+=("$(elapsed "$t0" "$t1")")
  pipeline_times+=("$(elapsed "$t0" "$t2")")
  # The tools' digests must be the list's, or the comparison would be with work not done.
  if ! diff <(tail -n +2 "$work/srv/many/Android/md5files.txt" | awk 'NF == 2 { print $1 "  " $2 }' | sort) \
    <(sort "$work/md5.out") >/dev/null; then
    say "the command-line pipeline's digests differ from the list"
    exit 1
  fi
  rm -rf "$cli"
done
client_best="$(best "${client_times[@]}")"
fetch_best="$(best "${fetch_times[@]}")"
pipeline_best="$(best "${pipeline_times[@]}")"

# The engine log has no time stamps: more runs with each output line stamped as it arrives, for the span from
# the update window's first log line to the last downloaded file's target line, and for the update's own work:
# from the press on the question's sure button (logged by --confirm-questions) to the game's start, which comes
# once the last file is unpacked, checked and listed (the game's line goes out as the process ends, right
# after it). The list request before the question is one small file; the question's own time (its opening
# animation and the player's answer) is the player's, not the update's. Best of the runs, like the others.
spans=() works=()
for r in $(seq "$repeat"); do
  data="$work/data-stamped"
  settle
  LUMBERA_UPDATE_URL="${url}many/" "$lumbera" run "$package" --data-dir "$data" --confirm-questions \
    2>&1 | while IFS= read -r line; do printf '%s %s\n' "$EPOCHREALTIME" "$line"; done >"$work/stamped.log"
  # A fresh data folder has no local list, so no "DownFile_Ver:" line: then the span starts at the first line
  # of the update window's first-run step (the package's Res.zip path).
  span_start="$(grep -m1 -F -e "DownFile_Ver:" -e "/Res.zip" "$work/stamped.log" | cut -d' ' -f1)"
  span_end="$(grep -F "] $data/Downloads/StreamingAssets/" "$work/stamped.log" | tail -1 | cut -d' ' -f1)"
  pressed="$(grep -m1 -F -e "--confirm-questions: pressing" "$work/stamped.log" | cut -d' ' -f1)"
  started="$(grep -m1 -F "bench: game started" "$work/stamped.log" | cut -d' ' -f1)"
  [ -n "$span_start" ] && [ -n "$span_end" ] && spans+=("$(elapsed "$span_start" "$span_end")")
  [ -n "$pressed" ] && [ -n "$started" ] && works+=("$(elapsed "$pressed" "$started")")
  rm -rf "$data"
done
span="n/a" downloads="n/a"
[ "${#spans[@]}" -gt 0 ] && span="$(best "${spans[@]}")"
[ "${#works[@]}" -gt 0 ] && downloads="$(best "${works[@]}")"

say "c) peak memory: one $big_mib MiB file, then the idle run on the same data folder"
rss() { sed -n 's/^\s*Maximum resident set size (kbytes): //p' "$1"; }
data="$work/data-big"
/usr/bin/time -v -o "$work/time-big.txt" \
  env LUMBERA_UPDATE_URL="${url}big/" "$lumbera" run "$package" --data-dir "$data" --confirm-questions \
  --log-file "$work/big.log" >"$work/client.out" 2>"$work/client.err"
grep -q "bench: game started" "$work/client.out" || { say "the big update did not start the game"; cat "$work/client.err" >&2; exit 1; }
[ "$(downloaded "$data" "$work/big.log")" -eq "$(listed big | wc -l)" ] || { say "the big update did not download its files"; exit 1; }
/usr/bin/time -v -o "$work/time-idle.txt" \
  env LUMBERA_UPDATE_URL="${url}big/" "$lumbera" run "$package" --data-dir "$data" --confirm-questions \
  --log-file "$work/idle.log" >"$work/client.out" 2>"$work/client.err"
grep -q "bench: game started" "$work/client.out" || { say "the idle run did not start the game"; exit 1; }
[ "$(downloaded "$data" "$work/idle.log")" -eq 0 ] || { say "the idle run downloaded again"; exit 1; }
big_kib="$(rss "$work/time-big.txt")"
idle_kib="$(rss "$work/time-idle.txt")"
rm -rf "$data"

echo
printf '%-58s %10s %10s %8s\n' "measure" "figure" "baseline" "goal"
printf '%-58s %10s %10s %8s\n' "a) client / (curl + unzip + md5sum), $count files" "$(ratio "$client_best" "$pipeline_best")" "1" "<= 0.25"
b="n/a"
[ "$downloads" != "n/a" ] && b="$(ratio "$downloads" "$fetch_best")"
printf '%-58s %10s %10s %8s\n' "b) update (answer to game start) / curl fetch alone" "$b" "1" "<= 3"
printf '%-58s %10s %10s %8s\n' "   whole client run (start-up, question) / curl fetch" "$(ratio "$client_best" "$fetch_best")" "1" ""
printf '%-58s %10s %10s %8s\n' "c) peak RSS, $big_mib MiB update - idle run (MiB)" \
  "$(awk -v a="$big_kib" -v b="$idle_kib" 'BEGIN { printf "%.1f", (a - b) / 1024 }')" "0" "< 16"
echo
echo "seconds (best of $repeat): client $client_best, curl fetch $fetch_best, curl + unzip + md5sum $pipeline_best;"
echo "client, update window's first log line to last target line: $span s; the update's work (sure button"
echo "pressed to the game's start) $downloads s (best of $repeat more runs, output stamped as it arrives)"
echo "peak RSS: update $((big_kib / 1024)) MiB, idle $((idle_kib / 1024)) MiB"
