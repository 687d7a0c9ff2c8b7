# Waiting for a condition instead of sleeping for a guessed time: a loaded machine may take
# many times longer than an idle one to paint a window or take a key.
# poll SECONDS COMMAND...: runs COMMAND every 0.2 s until it succeeds or SECONDS have passed;
# the status is COMMAND's last one.
poll() {
  local limit=$(( $(date +%s%N) / 1000000 + ${1%.*} * 1000 )) rc
  shift
  while :; do
    "$@"; rc=$?
    [ $rc -eq 0 ] && return 0
    [ $(( $(date +%s%N) / 1000000 )) -ge $limit ] && return $rc
    sleep 0.2
  done
}
