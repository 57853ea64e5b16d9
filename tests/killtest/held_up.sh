#!/usr/bin/env bash
# Runs the kill test (the arguments) while holding the tool itself up again
# and again, as a loaded machine does: stopped for a second every 0.3 s. The
# game it runs must not play on past the frames its kills aim at, so the
# verdict is the one an idle machine gives. Exit: the kill test's.
set -u
"$@" &
tool=$!
trap 'kill -CONT "$tool" 2>/dev/null' EXIT  # never left stopped
while kill -0 "$tool" 2>/dev/null; do
  sleep 0.3
  kill -STOP "$tool" 2>/dev/null || break
  sleep 1
  kill -CONT "$tool" 2>/dev/null
done
wait "$tool"
