# Sourced by the shell tests: ROOT (the checkout), WORK (a temporary directory,
# removed at the end), fail MESSAGE, and finish NAME, which reports and exits.
set -u
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
finish() {
  [ $failures -eq 0 ] && echo "$1: passed" || echo "$1: $failures failed"
  exit $((failures > 0))
}
