# Sourced by the scripts that run a command beside a private display server: a work directory that
# goes, with everything started (listed in pids), when the script ends, and a wait for the server to be ready.
work=$(mktemp -d)
chmod 700 "$work"
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

# wait_until NAME LOG COMMAND...: waits up to 10 seconds for COMMAND to succeed; otherwise shows LOG
# and ends the script.
wait_until() {
  local name=$1 log=$2
  shift 2
  for _ in $(seq 100); do
    "$@" && return 0
    sleep 0.1
  done
  echo "$name did not start:" >&2
  cat "$log" >&2
  exit 1
}
