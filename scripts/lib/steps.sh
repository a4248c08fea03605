# shellcheck shell=bash
# Sourced by .ci/run and scripts/test: `step NAME COMMAND...` runs a command
# and says how long it took, in wall time and in CPU time (user and system,
# its child processes included), so a slow run shows where it went. A failing
# step is named in `failed` and the run goes on, so one run shows all that is
# wrong.
failed=()
step() { # name command...
  local name=$1; shift
  echo "=== $step_prefix: $name ($(date -u +%H:%M:%S))"
  local start=$SECONDS before
  times >"$step_cpu_file"
  before=$(step_cpu_seconds)
  if ! "$@"; then
    echo "=== $step_prefix: $name FAILED" >&2
    failed+=("$name")
  fi
  times >"$step_cpu_file"
  echo "=== $step_prefix: $name took $((SECONDS - start)) s, CPU $(step_cpu_seconds "$before")"
}
# The user and system CPU time of this shell's finished children, as `times`
# wrote them to $step_cpu_file (`times` must run in this shell, not in a
# subshell, whose children are others); with an earlier reading, the
# difference.
step_cpu_file=$(mktemp)
trap 'rm -f "$step_cpu_file"' EXIT
step_cpu_seconds() { # [earlier]
  tail -n 1 "$step_cpu_file" | awk -v earlier="${1:-}" '{
    for (i = 1; i <= 2; i++) { split($i, t, "m"); s[i] = t[1] * 60 + t[2] }
    if (earlier == "") { print s[1], s[2]; exit }
    split(earlier, e, " "); printf "%.1f s user, %.1f s system\n", s[1] - e[1], s[2] - e[2] }'
}
# Ends the run: fails it when any step failed.
steps_end() {
  echo "=== $step_prefix: end ($(date -u +%H:%M:%S))"
  if [ ${#failed[@]} -gt 0 ]; then
    printf "=== $step_prefix: failed: %s\n" "${failed[@]}" >&2
    exit 1
  fi
}
