#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need; does nothing when all are present.
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config ccache clang lld libclang-rt-14-dev clang-format
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl1-mesa-dev rapidjson-dev zlib1g-dev libssl-dev
    libcurl4-openssl-dev libcpp-httplib-dev unixodbc-dev libsqliteodbc
    libgtest-dev libgmock-dev libbenchmark-dev libphonenumber-dev
    xvfb xauth libxcb1-dev libx11-dev libxtst-dev libxdo-dev openbox
)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# A freshly started machine often runs an automatic upgrade that holds the package locks for a while. The install
# waits for the dpkg lock by itself; the update ignores that option for the lock of the package lists, so it is tried
# again while that lock is held.
waited=0
until errors=$($sudo apt-get update -qq 2>&1 >/dev/null); do
    if ! grep -qE 'Could not get lock|Unable to lock' <<<"$errors" || [ "$waited" -ge 600 ]; then
        echo "$errors" >&2
        exit 1
    fi
    sleep 5
    waited=$((waited + 5))
done
[ -z "$errors" ] || echo "$errors" >&2
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 \
    "${missing[@]}"
