#!/usr/bin/env bash
# Publishes the fishing demo's version 2 for the hot update and the list a client installed with version 1 holds.
#   scripts/publish-fishing-update.sh OUT_DIR [LUMBERA]
# OUT_DIR/server/                 the update server's folder: version 2.00, the package's content and scripts with
#                                 examples/fishing/update-v2/ (content/ and scripts/) laid over them
# OUT_DIR/installed-md5files.txt  the list of version 1 (the package's own content and scripts, as published);
#                                 a client whose download folder holds it downloads only what version 2 changed
# OUT_DIR/changed.txt             the paths whose digests differ between the two lists, one a line
# LUMBERA is the client executable (default build/bin/lumbera).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:?usage: publish-fishing-update.sh OUT_DIR [LUMBERA]}"
lumbera="${2:-$root/build/bin/lumbera}"
demo="$root/examples/fishing"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
rm -rf "$out/server" "$out/v1" "$out/release-v2"

# Version 1: what the package holds (lumbera pack of the same content gives the same bytes).
# Progress goes to a log, shown when a publish fails.
publish() { "$lumbera" publish "$@" >/dev/null 2>"$out/publish.log" || { cat "$out/publish.log" >&2; return 1; }; }
publish "$demo/content" "$out/v1" --version 1.00 --scripts "$demo/Resources/Lua"
cp "$out/v1/Android/md5files.txt" "$out/installed-md5files.txt"

# Version 2: a copy of version 1 with the overlay's files laid over it.
mkdir -p "$out/release-v2"
cp -R "$demo/content" "$out/release-v2/content"
cp -R "$demo/Resources/Lua" "$out/release-v2/scripts"
cp -R "$demo/update-v2/content/." "$out/release-v2/content/"
cp -R "$demo/update-v2/scripts/." "$out/release-v2/scripts/"
publish "$out/release-v2/content" "$out/server" --version 2.00 --scripts "$out/release-v2/scripts"
rm -rf "$out/v1" "$out/release-v2" "$out/publish.log"

# "md5 path" lines after the version line; a path whose line is not in version 1's list changed.
tail -n +2 "$out/server/Android/md5files.txt" | sort >"$out/v2.lines"
tail -n +2 "$out/installed-md5files.txt" | sort >"$out/v1.lines"
comm -23 "$out/v2.lines" "$out/v1.lines" | cut -d' ' -f2 >"$out/changed.txt"
rm -f "$out/v1.lines" "$out/v2.lines"
echo "publish-fishing-update: version 2 in $out/server; it changes $(wc -l <"$out/changed.txt") files: $(tr '\n' ' ' <"$out/changed.txt")"
