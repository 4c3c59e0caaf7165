# Checks for the shell tests, sourced by them: `check DESCRIPTION COMMAND...`
# runs COMMAND and counts a pass, or a failure that it names;
# `check_summary WHAT` prints the counts and fails when anything failed;
# `default_value KEY [OPTION...]` is the default string value of a registry
# key as the test's `wine` reads it (OPTION e.g. /reg:64), or nothing.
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
default_value() {
  local key=$1
  shift
  wine reg query "$key" /ve "$@" 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ[[:space:]]*//p'
}
check_summary() {
  echo "$1: $passed passed, $failed failed"
  test "$failed" -eq 0
}
