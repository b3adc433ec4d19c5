#!/usr/bin/env bash
# Installs what is needed, builds the client, packs the animation example's creature, figure and dragon and runs
# the client on them. Extra arguments go to `lumbera run` (for example --window --window-scale 0.5 --seed 1).
exec bash "$(dirname "$0")/run-packed-example.sh" animation "$@"
