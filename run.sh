#!/usr/bin/env bash
# Builds a release build and starts the tool, with the companion library signed by the development signer beside it.
# Unless the tool's settings file already names a cloud ([Cloud] SignInApi), the test cloud is started first on
# 127.0.0.1 with a demo account, whose user name and password are printed, and the tool is pointed at it; beside it
# runs the test local service, signed by the development signer, in a service table of this user's own. The test cloud
# also serves the OAuth relay and test vendors, whose demo clients it prints; the tool opens addresses through the
# test browser, which records them in the run's folder and signs in at the test vendors by itself.
set -euo pipefail
# A settings file the caller named is taken from the caller's folder; every path below is absolute, since the tool
# starts programs (the opener, the test browser) in other folders and they read the same settings.
[ -z "${QUORVANE_CONFIG:-}" ] || export QUORVANE_CONFIG=$(realpath -m -- "$QUORVANE_CONFIG")
cd "$(dirname "$0")"
tools/install-deps.sh
build=$PWD/build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQRV_TESTS=ON -DQRV_BENCH=OFF >/dev/null
cmake --build "$build" --target quorvane-configuration-tool kvnet_signed qrv_test_cloud qrv_test_browser qrv_test_local_service
tool=$build/src/app/quorvane-configuration-tool
settings=${QUORVANE_CONFIG:-$build/src/app/quorvane.ini}

if grep -Eq '^[[:space:]]*SignInApi[[:space:]]*=[[:space:]]*[^[:space:]]' "$settings" 2>/dev/null; then
    exec "$tool" "$@"
fi

demo=$build/test-cloud
mkdir -p "$demo"
rm -f "$demo/quorvane.ini" "$demo/cloud.txt" "$demo/local-service.txt" "$demo/local-service.jsonl" \
    "$demo/local-service.in"
"$build/tests/fakes/qrv_test_cloud" --settings-from "$settings" --settings-out "$demo/quorvane.ini" \
    >"$demo/cloud.txt" &
cloud=$!
service=
trap 'kill "$cloud" $service 2>/dev/null || true' EXIT
# The test cloud prints its address and the demo credentials once the tool's settings file is written.
until [ -s "$demo/quorvane.ini" ] && [ "$(wc -l <"$demo/cloud.txt")" -ge 3 ]; do
    kill -0 "$cloud" 2>/dev/null || { echo "the test cloud did not start" >&2; exit 1; }
    sleep 0.1
done
# The demo ODBC recognition reads the data source QuorvaneDemo: a SQLite database made here, named in a data-source
# file of the demo's own that the tool and the test local service both read.
rm -f "$demo/demo.db"
"$build/tests/fakes/qrv_test_local_service" --make-odbc-demo "$demo/demo.db"
printf '[QuorvaneDemo]\nDriver=SQLite3\nDatabase=%s\n' "$(realpath "$demo/demo.db")" >"$demo/odbc.ini"
export ODBCINI=$(realpath "$demo/odbc.ini")
# The test local service uses the tool's settings: the same pipes, machine key and service table. It takes its
# instructions from the pipe local-service.in, held open here so that each writer's end is not the end of its input.
mkfifo "$demo/local-service.in"
exec 3<>"$demo/local-service.in"
QUORVANE_CONFIG=$demo/quorvane.ini "$build/tests/fakes/qrv_test_local_service" \
    --record "$demo/local-service.jsonl" --wait-for-tool <&3 >"$demo/local-service.txt" &
service=$!
until grep -q '^ready$' "$demo/local-service.txt" 2>/dev/null; do
    kill -0 "$service" 2>/dev/null || { echo "the test local service did not start" >&2; exit 1; }
    sleep 0.1
done
echo "Signing in to the test cloud on this computer:"
cat "$demo/cloud.txt"
QUORVANE_CONFIG=$demo/quorvane.ini "$tool" "$@"
