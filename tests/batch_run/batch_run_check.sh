#!/usr/bin/env bash
# batch_run on the fixture photos: the astronaut retouched, the coffee cup set aside into the
# no-face folder, one error line for the cut JPEG and exit 1; with a preset that changes
# nothing every readable photo is only converted; a usage error exits 2; camera JPEGs saved
# without their maker notes are told once, both named, and exit 0.
set -u
program=$1
photos=$2
presets=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir "$work/in"
cp "$photos/astronaut.png" "$photos/coffee.png" "$photos/truncated.jpg" "$work/in/"
touch "$work/in/.hidden.png" "$work/in/notes.txt"

"$program" --preset "$presets/smooth-and-slim.mvqp" --out "$work/out" --no-face "$work/noface" \
    "$work/in" >"$work/run1.txt" 2>&1
rc=$?
cat "$work/run1.txt"
[ $rc -eq 1 ] || fail "retouching run exited $rc, not 1"
[ "$(grep -c '^[0-9]*/3 ' "$work/run1.txt")" -eq 3 ] || fail "not one i/n line per photo"
grep -qx "1/3 $work/in/astronaut.png" "$work/run1.txt" || fail "the astronaut's line"
[ "$(grep -c ' — ' "$work/run1.txt")" -eq 1 ] || fail "not exactly one error line"
grep -q " — $work/in/truncated.jpg\$" "$work/run1.txt" || fail "no error line for the cut JPEG"
[ "$(ls "$work/out")" = "astronaut.jpg" ] || fail "written: $(ls "$work/out" | tr '\n' ' ')"
[ "$(ls "$work/noface")" = "coffee.png" ] || fail "set aside: $(ls "$work/noface" | tr '\n' ' ')"
cmp -s "$work/in/coffee.png" "$work/noface/coffee.png" || fail "the set-aside copy differs"

"$program" --preset "$presets/unchanged.mvqp" --out "$work/plain" --no-face "$work/noface2" \
    "$work/in/astronaut.png" "$work/in/coffee.png" "$work/in/truncated.jpg" >"$work/run2.txt" 2>&1
rc=$?
cat "$work/run2.txt"
[ $rc -eq 1 ] || fail "converting run exited $rc, not 1"
[ "$(ls "$work/plain" | tr '\n' ' ')" = "astronaut.jpg coffee.jpg " ] || fail "converted: $(ls "$work/plain")"
[ ! -e "$work/noface2" ] || fail "a photo was set aside by a preset that changes nothing"
cmp -s "$work/out/astronaut.jpg" "$work/plain/astronaut.jpg" && fail "the retouched astronaut is only converted"

"$program" --preset "$presets/unchanged.mvqp" --out "$work/again" "$work/in/coffee.png" >/dev/null 2>&1
[ $? -eq 0 ] || fail "a run without errors does not exit 0"
"$program" --out "$work/x" "$work/in" >/dev/null 2>&1
[ $? -eq 2 ] || fail "a run without a preset is not a usage error"
"$program" --preset "$presets/unchanged.mvqp" --out "$work/x" --overwrite sometimes "$work/in" >/dev/null 2>&1
[ $? -eq 2 ] || fail "an unknown overwrite word is not a usage error"

# Two camera JPEGs whose maker notes would not fit the JPEG saved: both are written, the run
# tells it once, as a notice, and ends as a run without errors.
if command -v exiftool >/dev/null 2>&1; then
    mkdir "$work/camera"
    cp "$photos/exif-maker-notes-near-segment-size.jpg" "$work/camera/a.jpg"
    cp "$photos/exif-maker-notes-near-segment-size.jpg" "$work/camera/b.jpg"
    chmod u+w "$work/camera/a.jpg" "$work/camera/b.jpg"
    "$program" --preset "$presets/unchanged.mvqp" --out "$work/camera-out" "$work/camera" >"$work/run3.txt" 2>&1
    rc=$?
    cat "$work/run3.txt"
    [ $rc -eq 0 ] || fail "a run whose only notice is of maker notes left out exited $rc, not 0"
    [ "$(grep -c "Saved without the camera's maker notes" "$work/run3.txt")" -eq 1 ] || fail "not one notice in the run"
    grep -q "^Photos concerned (2):" "$work/run3.txt" || fail "the notice does not count the photos"
    grep -qx "    a.jpg" "$work/run3.txt" && grep -qx "    b.jpg" "$work/run3.txt" ||
        fail "the notice does not name both photos"
    [ "$(ls "$work/camera-out" | tr '\n' ' ')" = "a.jpg b.jpg " ] || fail "written: $(ls "$work/camera-out")"
fi

[ $failures -eq 0 ] && echo "batch_run: all checks passed"
exit $failures
