# Sourced by ./test: runs its stages one after another, each with one line as
# it starts ("[2/5] build: ..."), its output in a log of its own, shown only
# when the stage fails; what shows a failure is shown at once (a failing
# ctest test with its own output, a failing browser test or fuzz target, a
# compiler error). stages_end prints a summary (each stage, its tests passed
# and failed, its time) ending on "summary: N passed, N failed", and exits
# non-zero when anything failed. STAGE_VERBOSE=1 shows all the output as it comes.
STAGE_VERBOSE=${STAGE_VERBOSE:-0}

# stages_begin LOG_DIR COUNT
stages_begin() {
  STAGE_LOGS=$1
  STAGE_COUNT=$2
  STAGE_NUMBER=0
  STAGE_ROWS=()
  STAGE_PASSED=0
  STAGE_FAILED=0
  STAGE_STARTED=$SECONDS
  mkdir -p "$STAGE_LOGS"
}

# stage_result LABEL COMMAND...: runs COMMAND, then says "stage-result: LABEL
# passed" (or failed), which counts as one test.
stage_result() {
  local label=$1
  shift
  if "$@"; then
    echo "stage-result: $label passed"
  else
    echo "stage-result: $label failed"
    return 1
  fi
}

# The lines of a stage's output that show a failure, as they come: a ctest
# test that did not pass with the output that follows it, and the lines of
# other tools that name a failure.
stage_failures() {
  awk 'function show(line) { print line; fflush() }
       /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
         showing = /\*\*\*(Failed|Timeout|Exception)|Not Run/
         if (showing) show($0)
         next
       }
       /^ *Start +[0-9]+: / || /^[0-9]+% tests passed/ { showing = 0; next }
       showing { show($0); next }
       /^FAIL  |^FAILED |^Installing: |: error: |^stage-result: .* failed$/ { show($0) }'
}

# stage_counts LOG: "PASSED FAILED", the tests the log shows: ctest's closing
# count, the page's tests ("ok    NAME", "FAIL  NAME"), fuzz targets, results
# said by stage_result.
stage_counts() {
  awk '/^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+/ { failed += $4; passed += $NF - $4; next }
       /^ok    / || /^stage-result: .* passed$/ || /^[a-z_]+_fuzz: .* runs in / { passed++; next }
       /^FAIL  / || /^stage-result: .* failed$/ || /^FAILED [a-z_]+_fuzz: / { failed++ }
       END { print passed + 0, failed + 0 }' "$1"
}

# stage NAME DESCRIPTION COMMAND...: runs COMMAND as the next stage.
stage() {
  local name=$1 description=$2
  shift 2
  STAGE_NUMBER=$((STAGE_NUMBER + 1))
  local log=$STAGE_LOGS/$name.log started=$SECONDS status passed failed
  echo "[$STAGE_NUMBER/$STAGE_COUNT] $name: $description"
  if [ "$STAGE_VERBOSE" -eq 1 ]; then
    "$@" 2>&1 </dev/null | tee "$log"
  else
    "$@" 2>&1 </dev/null | tee "$log" | stage_failures
  fi
  status=${PIPESTATUS[0]}
  read -r passed failed < <(stage_counts "$log")
  # ctest's closing lines, as it says them.
  if [ "$STAGE_VERBOSE" -eq 0 ]; then
    sed -n '/^[0-9]*% tests passed, /,$p' "$log" | grep -v -E '^$|^Errors while running CTest|^Output from these tests'
  fi
  local result
  if [ "$status" -eq 0 ]; then
    result=ok
  else
    result=FAILED
    [ "$failed" -eq 0 ] && failed=1  # a stage that failed before its tests counts as one failure
    if [ "$STAGE_VERBOSE" -eq 0 ] && ! grep -q '^[0-9]*% tests passed, ' "$log"; then
      echo "  $name failed; the end of its output (all of it in ${log#"$ROOT/"}):"
      grep -v -E '^\[( *[0-9]+%|[0-9]+/[0-9]+)\] (Building|Linking|Built)|^$' "$log" | tail -25 | sed 's/^/  | /'
    fi
  fi
  [ $((passed + failed)) -gt 0 ] && result="$passed passed, $failed failed"
  STAGE_PASSED=$((STAGE_PASSED + passed))
  STAGE_FAILED=$((STAGE_FAILED + failed))
  STAGE_ROWS+=("$(printf '  %-16s %-34s %5d s' "$name" "$result" $((SECONDS - started)))")
  return "$status"
}

# stages_end: the summary; exits 0 only when nothing failed.
stages_end() {
  echo "summary (each stage's output in ${STAGE_LOGS#"$ROOT/"}/):"
  printf '%s\n' "${STAGE_ROWS[@]}"
  [ "$STAGE_NUMBER" -lt "$STAGE_COUNT" ] && echo "  stopped after stage $STAGE_NUMBER of $STAGE_COUNT"
  echo "  in $((SECONDS - STAGE_STARTED)) s"
  echo "summary: $STAGE_PASSED passed, $STAGE_FAILED failed"
  [ "$STAGE_FAILED" -eq 0 ]
  exit
}
