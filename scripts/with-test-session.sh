#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with a throwaway, unlocked Secret Service, so that
# tests of the secret store can use a real keyring without touching the user's own.
#
#   scripts/with-test-session.sh ctest --test-dir build/dev -R tst_secure_token_storage
#
# HOME and the XDG folders point into a temporary folder that is deleted afterwards; the keyring
# there is created with a fixed test password. The command's exit status is returned.
set -euo pipefail

if [[ $# -eq 0 ]]; then
    echo "usage: $0 COMMAND [ARGS...]" >&2
    exit 2
fi

if [[ -z "${TALLOWMERE_TEST_SESSION_BUS:-}" ]]; then
    for tool in dbus-run-session gnome-keyring-daemon; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "$0: $tool is not installed" >&2
            exit 127
        fi
    done
    export TALLOWMERE_TEST_SESSION_BUS=1
    exec dbus-run-session -- "${BASH:-bash}" "$0" "$@"
fi

session_dir="$(mktemp -d "${TMPDIR:-/tmp}/tallowmere-test-session.XXXXXX")"
keyring_pid=""
cleanup() {
    if [[ -n "$keyring_pid" ]]; then
        kill "$keyring_pid" 2>/dev/null || true
    fi
    rm -rf "$session_dir"
}
trap cleanup EXIT

export HOME="$session_dir/home"
export XDG_DATA_HOME="$session_dir/data"
export XDG_CONFIG_HOME="$session_dir/config"
export XDG_CACHE_HOME="$session_dir/cache"
export XDG_RUNTIME_DIR="$session_dir/runtime"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Throwaway keyring: this password protects nothing but the temporary folder above.
test_keyring_password="tallowmere-test-keyring"
keyring_env="$(printf '%s' "$test_keyring_password" |
    gnome-keyring-daemon --unlock --components=secrets)"
while IFS='=' read -r name value; do
    case "$name" in
    GNOME_KEYRING_CONTROL) export "$name=$value" ;;
    esac
done <<<"$keyring_env"
# The daemon forks away; ask the bus for its process so that it is stopped with this session.
if command -v dbus-send >/dev/null 2>&1; then
    keyring_pid="$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null |
        awk '/uint32/ { print $2 }')" || keyring_pid=""
fi
export TALLOWMERE_TEST_KEYRING=1

set +e
"$@"
status=$?
set -e
exit "$status"
