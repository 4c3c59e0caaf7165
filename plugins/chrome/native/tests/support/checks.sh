# Checks for the shell tests, sourced by them: `check DESCRIPTION COMMAND...`
# runs COMMAND and counts a pass, or a failure that it names;
# `check_summary WHAT` prints the counts and fails when anything failed.
passed=0
failed=0
check() {
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $what"
  fi
}
check_summary() {
  echo "$1: $passed passed, $failed failed"
  test "$failed" -eq 0
}
