#!/usr/bin/env bash
# A real olad for the room integration tests, in a private network namespace: olad refuses to run
# as root and its E1.31 input ignores loopback devices, so the namespace gets a veth pair with
# 127.0.0.2 on one end, and olad runs there as nobody with only one of its plug-ins enabled.
#   olad_namespace.sh start NAMESPACE FOLDER e131|artnet   exits 0 once olad takes universes 1 and 2
#   olad_namespace.sh stop NAMESPACE FOLDER                ends olad and removes the namespace
# On failure, start prints the reason on standard error and exits non-zero (the test then skips).
set -u
action=${1:?action} namespace=${2:?namespace} folder=${3:?folder}

fail() {
    echo "$*" >&2
    exit 1
}

stop() {
    if [ -f "$folder/olad.pid" ]; then
        local pid
        pid=$(cat "$folder/olad.pid")
        kill "$pid" 2>/dev/null
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null
        rm -f "$folder/olad.pid"
    fi
    ip netns delete "$namespace" 2>/dev/null
    return 0
}

start() {
    local protocol=${4:?protocol}
    [ "$(id -u)" -eq 0 ] || fail "needs root to make a network namespace"
    command -v olad >/dev/null || fail "olad is not installed (Debian package ola)"
    ip netns add "$namespace" 2>"$folder/netns.err" || fail "cannot make a network namespace: $(cat "$folder/netns.err")"
    ip -n "$namespace" link set lo up &&
        ip -n "$namespace" link add dmx0 type veth peer name dmx1 &&
        ip -n "$namespace" addr add 127.0.0.2/32 dev dmx0 &&
        ip -n "$namespace" link set dmx0 up &&
        ip -n "$namespace" link set dmx1 up &&
        ip -n "$namespace" route add 239.0.0.0/8 dev dmx0 ||
        fail "cannot set up the veth pair in the namespace"

    # Every plug-in olad knows, switched off, then the one under test switched on.
    local config="$folder/olad"
    mkdir -p "$config"
    local plugin
    for plugin in artnet dummy e131 espnet ftdidmx gpio karate kinet milinst opendmx \
        openpixelcontrol osc pathport renard sandnet shownet spi stageprofi uartdmx usbdmx \
        usbserial; do
        echo "enabled = false" >"$config/ola-$plugin.conf"
    done
    case "$protocol" in
        e131) printf 'enabled = true\nip = 127.0.0.2\ninput_ports = 2\noutput_ports = 0\nignore_preview = true\n' >"$config/ola-e131.conf" ;;
        artnet) printf 'enabled = true\nip = 127.0.0.2\nuse_loopback = true\nnet = 0\nsubnet = 0\noutput_ports = 0\n' >"$config/ola-artnet.conf" ;;
        *) fail "unknown protocol $protocol" ;;
    esac
    chown -R nobody:nogroup "$config" && chmod 755 "$folder" || fail "cannot hand the config folder to nobody"

    (cd / && exec ip netns exec "$namespace" setpriv --reuid=nobody --regid=nogroup --clear-groups \
        olad -c "$config" --no-register-with-dns-sd -l 3 >"$folder/olad.log" 2>&1) &
    echo $! >"$folder/olad.pid"

    local device="" _
    for _ in $(seq 100); do
        kill -0 "$(cat "$folder/olad.pid")" 2>/dev/null || fail "olad ended at start: $(tail -3 "$folder/olad.log")"
        device=$(ip netns exec "$namespace" ola_dev_info 2>/dev/null | sed -n 's/^Device \([0-9]*\): .*/\1/p' | head -1)
        [ -n "$device" ] && break
        sleep 0.1
    done
    [ -n "$device" ] || fail "olad did not offer a device: $(tail -3 "$folder/olad.log")"
    local port
    for port in 0 1; do
        ip netns exec "$namespace" ola_patch -d "$device" -p "$port" -i -u $((port + 1)) >"$folder/patch.log" 2>&1 ||
            fail "ola_patch failed: $(cat "$folder/patch.log")"
    done
}

case "$action" in
    start)
        # Whatever made the start fail, nothing of it stays behind.
        trap 'status=$?; [ $status -eq 0 ] || stop; exit $status' EXIT
        start "$@"
        ;;
    stop) stop ;;
    *) fail "usage: $0 start|stop NAMESPACE FOLDER [e131|artnet]" ;;
esac
