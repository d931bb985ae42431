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

# bg_stop DIR NAME: stops what bg_start started, children included.
bg_stop() {
  local pidfile="$1/$2.pid" pid
  [ -f "$pidfile" ] || return 0
  pid=$(cat "$pidfile")
  if kill -0 "$pid" 2>/dev/null; then
    kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL -- "-$pid" 2>/dev/null || true
  fi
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
  for _ in $(seq 1 100); do
    "$@" && return 0
    kill -0 "$(cat "$dir/$name.pid")" 2>/dev/null || break
    sleep 0.1
  done
  echo "$name did not start:" >&2
  tail -n 20 "$dir/$name.log" >&2
  return 1
}

# export_line NAME VALUE: one line of env.sh, quoted for the shell.
export_line() {
  printf 'export %s=%q\n' "$1" "$2"
}
