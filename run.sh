#!/usr/bin/env bash
# Builds a release build and starts the tool.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQRV_TESTS=OFF -DQRV_BENCH=OFF >/dev/null
cmake --build build-release --target quorvane-configuration-tool
exec build-release/src/app/quorvane-configuration-tool "$@"
