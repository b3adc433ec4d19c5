#!/usr/bin/env bash
# Installs what is needed, builds the client, packs the widgets example's window and runs the client on it.
# Extra arguments go to `lumbera run` (for example --window --window-scale 0.5, or --frames 150 --screenshot F).
exec bash "$(dirname "$0")/run-packed-example.sh" widgets "$@"
