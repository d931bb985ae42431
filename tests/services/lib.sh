# shellcheck shell=bash
# Helpers shared by the service scripts (sourced, not run).

# A Python with the Debian packages the servers use (pyftpdlib, OpenSSL).
PY=/usr/bin/python3
[ -x "$PY" ] || PY=python3

# free_port: a TCP port that nothing listens on at the moment, on loopback.
free_port() {
  "$PY" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# bg_start DIR NAME COMMAND...: runs the command in a session of its own (so
# that stopping it also stops its children), output to DIR/NAME.log, process
# id in DIR/NAME.pid.
bg_start() {
  local dir=$1 name=$2
  shift 2
  setsid "$@" </dev/null >"$dir/$name.log" 2>&1 &
  echo $! >"$dir/$name.pid"
}

# alive PID: true while the process runs. A service outlives the script that
# started it, so once stopped it waits as a zombie until the system's first
# process reaps it, which can take a second or more: a zombie counts as gone.
alive() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}

# stop_pid PID [GROUP]: SIGTERM to the process (to its whole process group
# with GROUP), waits up to 5 s for it to end, then SIGKILL.
stop_pid() {
  local pid=$1 target=$1
  [ -n "${2:-}" ] && target=-$1
  alive "$pid" || return 0
  kill -TERM -- "$target" 2>/dev/null || kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 1 100); do alive "$pid" || return 0; sleep 0.05; done
  kill -KILL -- "$target" 2>/dev/null || kill -KILL "$pid" 2>/dev/null || true
}

# bg_stop DIR NAME: stops what bg_start started, children included.
bg_stop() {
  local pidfile="$1/$2.pid"
  [ -f "$pidfile" ] || return 0
  stop_pid "$(cat "$pidfile")" group
  rm -f "$pidfile"
}

# port_open PORT: true when something listens on the loopback port.
port_open() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# wait_until NAME DIR COMMAND...: waits until the command succeeds (a port
# answers, a file is written); fails, showing the service's log, when the
# service stops or the command never succeeds.
wait_until() {
  local name=$1 dir=$2
  shift 2
  for _ in $(seq 1 200); do
    "$@" && return 0
    alive "$(cat "$dir/$name.pid")" || break
    sleep 0.05
  done
  echo "$name did not start:" >&2
  tail -n 20 "$dir/$name.log" >&2
  return 1
}

# export_line NAME VALUE: one line of env.sh, quoted for the shell.
export_line() {
  printf 'export %s=%q\n' "$1" "$2"
}
