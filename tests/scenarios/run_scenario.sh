#!/bin/sh
# Runs one scenario script headless on a fresh data folder.
#   run_scenario.sh IRONSHIFT ASSETS SCRIPT [ARGS...]
set -e
exe=$1; assets=$2; script=$3; shift 3
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$exe" --headless --assets "$assets" --data-dir "$data" --script "$script" "$@"
