#!/usr/bin/env bash
# Installs what is needed, builds the client, packs the fish scene's content and runs the client on it. Extra
# arguments go to `lumbera run` (for example --window --window-scale 0.5, or --fixed-dt 0.033333 --frames 240
# --seed 1 --screenshot fishscene.png).
exec bash "$(dirname "$0")/run-packed-example.sh" fishscene "$@"
