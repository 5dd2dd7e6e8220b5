#!/usr/bin/env bash
# How long a new user waits for a first window: the seconds from
# `./suite run PROGRAM` in a fresh clone (packages installed, nothing built)
# to the program's window being mapped on the screen, on two cores.
#
#   tests/bench/first-window.sh [--rounds N] [PROGRAM "WINDOW TITLE"]
#
# Each round clones this repository's committed HEAD afresh into a scratch
# folder, starts a private X server with a window manager, runs the launcher
# pinned to cores 0 and 1 and polls the server for the window (xwininfo,
# from x11-utils, every 50 ms). It prints each round and then the minimum,
# median and maximum. Defaults: 5 rounds of first-shape, "Hello Cone".
set -euo pipefail

rounds=5
if [ "${1:-}" = "--rounds" ]; then rounds=$2; shift 2; fi
program=${1:-first-shape}
title=${2:-Hello Cone}
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
command -v xwininfo >/dev/null || { echo "needs xwininfo (Debian's x11-utils)" >&2; exit 1; }

scratch=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

# A free display number.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 & pids+=($!)
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.05; done
DISPLAY=":$display" openbox >/dev/null 2>&1 & pids+=($!)
sleep 1

times=()
for round in $(seq "$rounds"); do
  clone="$scratch/clone-$round"
  git clone -q "$top" "$clone"
  start=$(date +%s.%N)
  (cd "$clone" && DISPLAY=":$display" exec taskset -c 0,1 ./suite run "$program" >"$scratch/run-$round.log" 2>&1) &
  run=$!
  until DISPLAY=":$display" xwininfo -name "$title" 2>/dev/null | grep -q 'Map State: IsViewable'; do
    if ! kill -0 "$run" 2>/dev/null; then
      echo "round $round: the launcher ended without a window:" >&2
      cat "$scratch/run-$round.log" >&2
      exit 1
    fi
    sleep 0.05
  done
  end=$(date +%s.%N)
  kill "$run" 2>/dev/null || true
  wait "$run" 2>/dev/null || true
  seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
  times+=("$seconds")
  echo "round $round: ${seconds} s (load average $(cut -d' ' -f1-3 /proc/loadavg))"
  rm -rf "$clone"
done
printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END {
  printf "min %.1f s, median %.1f s, max %.1f s over %d rounds\n", t[1], t[int((NR + 1) / 2)], t[NR], NR }'
