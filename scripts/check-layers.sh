#!/usr/bin/env bash
# Fails when a source folder includes a folder above it. Each line of the table: a folder and the folders
# its files may include besides itself (dependencies point down only).
set -euo pipefail
cd "$(dirname "$0")/../src"
allowed=(
  "base:"
  "platform_if:"
  "engine/core:base"
  "engine/tasks:base engine/core"
  "engine/scene:base engine/core engine/tasks"
  "engine/template:base engine/core engine/tasks engine/scene"
  "engine/assets:base engine/core engine/tasks engine/scene platform_if"
  "engine/bundle:base engine/core engine/tasks engine/scene engine/template engine/assets engine/anim platform_if"
  "engine/render:base engine/core engine/tasks engine/scene engine/assets"
  "engine/ui:base engine/core engine/tasks engine/scene engine/assets platform_if"
  "engine/tween:base engine/core engine/tasks engine/scene engine/ui"
  "engine/draw:base engine/core engine/tasks engine/scene engine/assets engine/render engine/ui platform_if"
  "engine/anim:base engine/core engine/tasks engine/scene engine/assets engine/render engine/ui"
  "engine/audio:base engine/core engine/tasks engine/scene engine/assets platform_if"
  "script/pb:base"
  "script/state:base engine/* script/pb"
  "script/binding:base engine/* script/pb script/state"
  "core:base engine/* script/* platform_if"
  "content:base engine/* script/* platform_if core"
  "net:base engine/* script/* platform_if core"
  "ui:base engine/* script/* platform_if core content net"
  "audio:base engine/* script/* platform_if core content"
  "scene:base engine/* script/* platform_if core content ui"
  "util:base engine/* script/* platform_if platform core content net ui"
  "platform:base engine/* script/* platform_if core"
  "backends:base platform_if"
  "tools:base engine/* platform_if"
  "app:*"
)
status=0
for entry in "${allowed[@]}"; do
  folder="${entry%%:*}"
  read -r -a ok <<<"${entry#*:}"
  [ -d "$folder" ] || continue
  while IFS= read -r line; do
    file="${line%%:*}"
    inc="$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$line")"
    [[ "$inc" == */* ]] || continue
    target="$(dirname "$inc")"
    [[ "$target" == "$folder" || "$target" == "$folder"/* ]] && continue
    pass=0
    for o in "${ok[@]}"; do
      # shellcheck disable=SC2053 # the table's entries are patterns
      if [[ "$o" == "*" || "$target" == $o || "$target" == "$o"/* ]]; then pass=1; break; fi
    done
    if [ "$pass" -eq 0 ]; then
      echo "check-layers: $file includes \"$inc\": '$folder' may not depend on '$target'"
      status=1
    fi
  done < <(grep -rHE '^#include "' "$folder" --include='*.h' --include='*.cpp' || true)
done
[ "$status" -eq 0 ] && echo "check-layers: every include points down"
exit "$status"
