#!/usr/bin/env bash
# The recorder as a user runs it: argument errors, exit statuses, files.
set -u
record=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Bad arguments: one line naming the problem, status 2, nothing run.
expect_usage_error() {
  local want=$1
  shift
  local out status
  out=$("$record" "$@" 2>&1 >/dev/null)
  status=$?
  [ $status -eq 2 ] || fail "$* exited $status, not 2"
  [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "$*: not one line: $out"
  case "$out" in *"$want"*) ;; *) fail "$*: \"$out\" does not name \"$want\"" ;; esac
}
expect_usage_error 'no program' 
expect_usage_error 'unknown program "nope"' nope
expect_usage_error 'positive number' star_circle --frames 0
expect_usage_error 'positive number' star_circle --frames ten
expect_usage_error 'positive number' star_circle --frames -3
expect_usage_error 'bad key item' star_circle --keys 'x:Space'
expect_usage_error 'bad key item' star_circle --keys '0:Space'
expect_usage_error 'unknown key "Spacebar"' star_circle --keys '3:Spacebar'
expect_usage_error 'ends with a comma' star_circle --keys '3:Space,'
expect_usage_error 'code:0:B' star_circle --keys '3:code:0'
expect_usage_error 'key "F11" types nothing' star_circle --keys '3:F11'
expect_usage_error 'needs a value' star_circle --raw
expect_usage_error 'unknown option "--fast"' star_circle --fast 1
[ ! -e f.raw ] || fail "a bad command line wrote a file"

# Same seed, same frames; another seed, other frames.
"$record" star_circle --frames 50 --seed 7 --raw a.raw 2>/dev/null || fail "star_circle run failed"
"$record" star_circle --frames 50 --seed 7 --raw b.raw 2>/dev/null
"$record" star_circle --frames 50 --seed 8 --raw c.raw 2>/dev/null
[ "$(stat -c %s a.raw)" -eq $((50 * 64768)) ] || fail "a.raw is not 50 frames of 64768 bytes"
cmp -s a.raw b.raw || fail "two runs with one seed differ"
cmp -s a.raw c.raw && fail "two seeds gave the same run"

# Stopped by the frame count: status 0 and the line that says so.
out=$("$record" star_wander --frames 3 2>&1)
[ $? -eq 0 ] || fail "a stopped run did not exit 0"
[ "$out" = "star_wander: stopped after 3 frames" ] || fail "stopped line: $out"

# Ended by a key: the program's status, the banner in the text dump.
out=$("$record" star_wander --frames 10 --keys 4:Escape --text t.bin --png p.png 2>&1)
[ $? -eq 0 ] || fail "Escape did not end star_wander with 0"
[ "$out" = "star_wander: ended with exit code 0 after 4 frames" ] || fail "ended line: $out"
[ "$(stat -c %s t.bin)" -eq 4000 ] || fail "text dump is not 4000 bytes"
[ "$(od -An -tx1 -j 203 -N 1 t.bin | tr -d " ")" = 0b ] || fail "tag line (row 2, column 22) is not light cyan"
[ "$(head -c 8 p.png | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "p.png is not a PNG"

# Ctrl-Break: 255, no text dump.
"$record" star_circle --frames 10 --keys 2:CtrlBreak --text broke.bin 2>/dev/null
status=$?
[ $status -eq 255 ] || fail "CtrlBreak exited $status, not 255"
[ ! -e broke.bin ] || fail "a break wrote the text screen"

if [ $failures -eq 0 ]; then echo "recorder_cli: all passed"; fi
exit $((failures > 0))
