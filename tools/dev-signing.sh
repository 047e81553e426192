#!/usr/bin/env bash
# Development signing. Makes, once per machine and never in the repository, a development CA and the signer
# "Quorvane (Fendrix BV)"; signs FILE into FILE.p7s (detached CMS, DER); writes the development settings file INI,
# which trusts that CA for code signatures only: HTTPS peers keep the system's CAs.
# Usage: tools/dev-signing.sh FILE INI
# The keys live in $QUORVANE_DEV_SIGNING_DIR, by default $XDG_DATA_HOME/quorvane-dev-signing.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 FILE INI" >&2; exit 2; }
file=$1
ini=$2
data=${XDG_DATA_HOME:-$HOME/.local/share}
dir=${QUORVANE_DEV_SIGNING_DIR:-$data/quorvane-dev-signing}

mkdir -p "$dir"
chmod 700 "$dir"
# Parallel builds share the keys: one makes them, the others wait.
exec 9>"$dir/.lock"
flock 9

make_keys() {
    local work
    work=$(mktemp -d "$dir/.new-XXXXXX")
    cat >"$work/ca.cnf" <<'CNF'
[req]
distinguished_name = dn
x509_extensions = ca
prompt = no
[dn]
CN = Quorvane Development CA
[ca]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
CNF
    cat >"$work/signer.ext" <<'EXT'
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
EXT
    openssl req -x509 -config "$work/ca.cnf" -newkey ec -pkeyopt ec_paramgen_curve:P-256 -noenc -days 3650 \
        -keyout "$work/ca.key" -out "$work/ca.pem" 2>/dev/null
    openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:P-256 -noenc -subj "/CN=Quorvane (Fendrix BV)" \
        -keyout "$work/signer.key" -out "$work/signer.csr" 2>/dev/null
    openssl x509 -req -in "$work/signer.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" -days 1825 \
        -set_serial "0x$(openssl rand -hex 16)" -extfile "$work/signer.ext" -out "$work/signer.pem" 2>/dev/null
    chmod 600 "$work"/*.key
    mv "$work/ca.key" "$work/ca.pem" "$work/signer.key" "$work/signer.pem" "$dir/"
    rm -rf "$work"
}
[ -s "$dir/signer.pem" ] && [ -s "$dir/signer.key" ] && [ -s "$dir/ca.pem" ] || make_keys

openssl cms -sign -binary -md sha256 -in "$file" -signer "$dir/signer.pem" -inkey "$dir/signer.key" \
    -outform DER -out "$file.p7s.new"
mv "$file.p7s.new" "$file.p7s"

quote() { local text=${1//\\/\\\\}; printf '"%s"' "${text//\"/\\\"}"; }
mkdir -p "$data/quorvane-dev/machine-keys"
cat >"$ini.new" <<INI
; Development settings written by tools/dev-signing.sh for this machine.
[CodeSigning]
TrustedCaBundle=$(quote "$dir/ca.pem")

[Protection]
MachineKeyDirectory=$(quote "$data/quorvane-dev/machine-keys")
INI
mv "$ini.new" "$ini"
