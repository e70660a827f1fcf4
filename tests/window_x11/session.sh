# Sourced by the window tests' session scripts: a work folder that goes at the end with the
# program (its pid in $pid) if it still runs, the program's status file $status, and
#   wait_for <pattern>
# which waits up to 30 s for the program to write a matching line there, else shows what it
# wrote and fails the test, and
#   jpeg_size <file>
# which prints a JPEG's width and height, read from its frame header.
work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
status=$work/status

wait_for() {
    for _ in $(seq 1 300); do
        grep -q "$1" "$status" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "no '$1' from the program; it said:"
    cat "$status" 2>/dev/null || true
    exit 1
}

jpeg_size() {
    python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
i = 2
while i < len(data):
    marker, length = data[i + 1], struct.unpack('>H', data[i + 2:i + 4])[0]
    if marker in (0xC0, 0xC1, 0xC2):
        h, w = struct.unpack('>HH', data[i + 5:i + 9])
        print(w, h)
        break
    i += 2 + length
PY
}
