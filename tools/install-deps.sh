#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need; does nothing when all are present.
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config ccache clang lld libclang-rt-14-dev clang-format
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl1-mesa-dev rapidjson-dev zlib1g-dev libssl-dev
    libcurl4-openssl-dev libcpp-httplib-dev unixodbc-dev libsqliteodbc
    libgtest-dev libgmock-dev libbenchmark-dev libphonenumber-dev
    xvfb xauth libxcb1-dev libx11-dev libxtst-dev libxdo-dev openbox xdg-utils
)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# A freshly started machine often runs an automatic upgrade that holds the package locks for a while: the lock of the
# package lists, the dpkg lock, or the download folder's lock, which apt takes without waiting. Each step is tried
# again every 5 s while it fails on a lock, within 600 s for the whole set-up; any other failure stops at once.
deadline=$((SECONDS + 600))
retry_on_lock() {
    local errors
    until errors=$("$@" 2>&1 >/dev/null); do
        if ! grep -qE 'Could not get lock|Unable to lock|Unable to acquire' <<<"$errors" || [ "$SECONDS" -ge "$deadline" ]; then
            echo "$errors" >&2
            return 1
        fi
        sleep 5
    done
    [ -z "$errors" ] || echo "$errors" >&2
}
retry_on_lock $sudo apt-get update -qq
retry_on_lock $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=5 "${missing[@]}"
