# shellcheck shell=bash
# Sourced by the bench scripts that watch a running quillon: what a process
# costs over a window, read from /proc.

# CPU ticks so far: utime + stime of /proc/PID/stat.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
rss_mib() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }
threads() { awk '/^Threads/ { print $2 }' "/proc/$1/status"; }
# Per-thread wake-ups so far, "tid:name count" a line, to see which thread wakes.
thread_wakeups() {
  local f
  for f in /proc/"$1"/task/*; do
    printf '%s:%s %s\n' "${f##*/}" "$(tr ' ' '_' 2>/dev/null <"$f/comm")" \
      "$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$f/status" 2>/dev/null)"
  done
}

# Watches PID for SECONDS and prints one line: LABEL, ticks, % of a core,
# wake-ups and wake-ups per second, then each thread that woke; sets
# measured_ticks, measured_wakeups, measured_percent. Wake-ups are voluntary
# context switches, counted per thread: a pooled thread that ends within the
# window takes its count with it, and must not make the sum go down.
measure() { # pid seconds label
  local pid=$1 seconds=$2 label=$3 t0 t1 hz before after
  t0=$(ticks "$pid"); before=$(thread_wakeups "$pid")
  sleep "$seconds"
  t1=$(ticks "$pid"); after=$(thread_wakeups "$pid")
  hz=$(getconf CLK_TCK)
  measured_ticks=$((t1 - t0))
  local woke
  woke=$(awk 'NR == FNR { was[$1] = $2; next } { d = $2 - ($1 in was ? was[$1] : 0); if (d > 0) print $1, d }' \
    <(echo "$before") <(echo "$after"))
  measured_wakeups=$(echo "$woke" | awk '{ s += $2 } END { print s + 0 }')
  measured_percent=$(awk -v t="$measured_ticks" -v s="$seconds" -v hz="$hz" 'BEGIN { printf "%.2f", 100 * t / (hz * s) }')
  awk -v l="$label" -v t="$measured_ticks" -v w="$measured_wakeups" -v s="$seconds" -v p="$measured_percent" \
    'BEGIN { printf "%-8s %4d ticks  %6.2f %% of a core  %6d wake-ups  %7.1f wake-ups/s\n", l, t, p, w, w / s }'
  [ -z "$woke" ] || echo "$woke" | awk '{ printf "  thread %-28s %6d wake-ups\n", $1, $2 }'
}
