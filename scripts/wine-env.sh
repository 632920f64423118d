#!/usr/bin/env bash
# The Wine session that runs the Windows build's programs: one Wine prefix
# inside the build directory, one Xvfb display, one persistent wineserver.
#
#   source scripts/wine-env.sh    sets the variables and defines the
#                                 kestrin_wine_* functions below
#   bash scripts/wine-env.sh start|stop|run PROGRAM [ARGS...]
#
# Why the care: the first Wine program of a prefix starts the wineserver and
# Wine's services (services.exe, winedevice.exe, explorer.exe ...), which
# live on after it and inherit its standard input, output and error. Under
# ctest those are pipes, and ctest waits until every writer has closed them:
# forever. So the server and the services are started here, once, with all
# three detached, and the programs run afterwards find them running.
#
# KESTRIN_WIN_BUILD: the build directory (default: build-win beside src/).

_kestrin_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
KESTRIN_WIN_BUILD=${KESTRIN_WIN_BUILD:-$_kestrin_root/build-win}
mkdir -p "$KESTRIN_WIN_BUILD"
KESTRIN_WIN_BUILD=$(cd "$KESTRIN_WIN_BUILD" && pwd)

export WINEPREFIX=$KESTRIN_WIN_BUILD/wine-prefix
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko install prompts, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"

# The 64-bit loader: Debian's wine64 package puts it in /usr/lib/wine and
# puts a "wine" script on PATH that looks for a 32-bit loader first.
_kestrin_first_program() {
  local p
  for p in "$@"; do
    if [[ $p == /* ]]; then
      [ -x "$p" ] && { echo "$p"; return 0; }
    elif command -v "$p" >/dev/null 2>&1; then
      command -v "$p"
      return 0
    fi
  done
  return 1
}
KESTRIN_WINE=$(_kestrin_first_program wine64 /usr/lib/wine/wine64 /usr/lib64/wine/wine64 wine) ||
  KESTRIN_WINE=
KESTRIN_WINESERVER=$(_kestrin_first_program wineserver64 /usr/lib/wine/wineserver64 \
  /usr/lib64/wine/wineserver64 wineserver) || KESTRIN_WINESERVER=
# Processes that Wine starts itself use the same loader and server.
[ -n "$KESTRIN_WINE" ] && export WINELOADER=$KESTRIN_WINE
[ -n "$KESTRIN_WINESERVER" ] && export WINESERVER=$KESTRIN_WINESERVER

# What a running session left: the process ids of Xvfb and the wineserver,
# and the display.
_kestrin_session=$KESTRIN_WIN_BUILD/wine-session.env

# Whether the prefix's wineserver accepts programs: its socket exists. Wine
# puts it in /tmp/.wine-UID/server-DEV-INODE/; Debian's Wine in a directory
# /tmp/wine-XXXXXX/server-DEV-INODE/ of its own.
_kestrin_wine_socket_ready() {
  local dev ino name s
  dev=$(stat -c %d "$WINEPREFIX") || return 1
  ino=$(stat -c %i "$WINEPREFIX") || return 1
  name=$(printf 'server-%x-%x' "$dev" "$ino")
  for s in "/tmp/.wine-$(id -u)/$name/socket" /tmp/wine-*/"$name"/socket; do
    [ -S "$s" ] && return 0
  done
  return 1
}

_kestrin_alive() { [ -n "${1:-}" ] && kill -0 "$1" 2>/dev/null; }

# Reads the session file; true when its wineserver and Xvfb are running.
_kestrin_session_running() {
  KESTRIN_WINESERVER_PID= KESTRIN_XVFB_PID=
  # shellcheck disable=SC1090
  [ -f "$_kestrin_session" ] && . "$_kestrin_session"
  _kestrin_alive "$KESTRIN_WINESERVER_PID" && _kestrin_alive "$KESTRIN_XVFB_PID"
}

_kestrin_wine_start_locked() {
  if _kestrin_session_running; then
    export DISPLAY=$KESTRIN_DISPLAY
    return 0
  fi
  _kestrin_wine_stop_locked
  if [ -z "$KESTRIN_WINE" ] || [ -z "$KESTRIN_WINESERVER" ]; then
    echo "wine-env: no Wine found (install wine and wine64)" >&2
    return 1
  fi
  command -v Xvfb >/dev/null || { echo "wine-env: no Xvfb found (install xvfb)" >&2; return 1; }
  mkdir -p "$WINEPREFIX"

  # A display for the dialog tests; Xvfb picks a free number and writes it
  # to descriptor 3.
  local display_file=$KESTRIN_WIN_BUILD/xvfb-display
  rm -f "$display_file"
  setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp \
    3>"$display_file" </dev/null >/dev/null 2>&1 9>&- &
  local xvfb_pid=$!
  local i
  for i in $(seq 100); do
    [ -s "$display_file" ] && break
    _kestrin_alive "$xvfb_pid" || break
    sleep 0.1
  done
  if ! [ -s "$display_file" ]; then
    echo "wine-env: Xvfb did not start" >&2
    kill "$xvfb_pid" 2>/dev/null
    return 1
  fi
  export DISPLAY=":$(tr -d '[:space:]' <"$display_file")"

  # The server in the foreground of its own session, so that $! is its id;
  # persistent, so that it outlives the programs between two tests.
  setsid "$KESTRIN_WINESERVER" -f -p </dev/null >/dev/null 2>&1 9>&- &
  local server_pid=$!
  for i in $(seq 100); do
    _kestrin_wine_socket_ready && break
    _kestrin_alive "$server_pid" || break
    sleep 0.1
  done
  if ! _kestrin_wine_socket_ready; then
    echo "wine-env: the wineserver did not start" >&2
    kill "$server_pid" "$xvfb_pid" 2>/dev/null
    return 1
  fi
  printf 'KESTRIN_WINESERVER_PID=%s\nKESTRIN_XVFB_PID=%s\nKESTRIN_DISPLAY=%s\n' \
    "$server_pid" "$xvfb_pid" "$DISPLAY" >"$_kestrin_session"

  # Creates or updates the prefix and starts Wine's services, detached.
  "$KESTRIN_WINE" wineboot </dev/null >/dev/null 2>&1 9>&- || {
    echo "wine-env: wineboot failed" >&2
    return 1
  }
  # Xvfb has no window manager to draw caption bars and frames: Wine draws
  # them itself, as Windows does, so that screenshots show whole windows.
  if ! grep -q '"Decorated"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
    "$KESTRIN_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f \
      </dev/null >/dev/null 2>&1 9>&- || true
  fi
}

_kestrin_wine_stop_locked() {
  KESTRIN_WINESERVER_PID= KESTRIN_XVFB_PID=
  # shellcheck disable=SC1090
  [ -f "$_kestrin_session" ] && . "$_kestrin_session"
  local i
  if _kestrin_alive "$KESTRIN_WINESERVER_PID"; then
    # Asks the prefix's server to end its programs and itself, then waits
    # for that process id; a server that does not end is killed.
    "$KESTRIN_WINESERVER" -k </dev/null >/dev/null 2>&1 9>&- || true
    for i in $(seq 50); do
      _kestrin_alive "$KESTRIN_WINESERVER_PID" || break
      sleep 0.1
    done
    if _kestrin_alive "$KESTRIN_WINESERVER_PID"; then
      kill -KILL "$KESTRIN_WINESERVER_PID" 2>/dev/null || true
    fi
  fi
  if _kestrin_alive "$KESTRIN_XVFB_PID"; then
    kill "$KESTRIN_XVFB_PID" 2>/dev/null || true
    for i in $(seq 50); do
      _kestrin_alive "$KESTRIN_XVFB_PID" || break
      sleep 0.1
    done
  fi
  rm -f "$_kestrin_session"
}

# Starts the session unless it runs already, and sets DISPLAY to its display.
# Safe to call from several processes at once (ctest -j): descriptor 9 holds
# the session's lock, and nothing started under it keeps that descriptor.
kestrin_wine_start() {
  (
    flock 9
    _kestrin_wine_start_locked
  ) 9>"$KESTRIN_WIN_BUILD/wine-session.lock" || return 1
  _kestrin_session_running && export DISPLAY=$KESTRIN_DISPLAY
}

# Stops the session's wineserver (with every Wine program) and Xvfb.
kestrin_wine_stop() {
  (
    flock 9
    _kestrin_wine_stop_locked
  ) 9>"$KESTRIN_WIN_BUILD/wine-session.lock"
}

if [[ "${BASH_SOURCE[0]}" == "$0" ]]; then
  set -euo pipefail
  case "${1:-}" in
    start) kestrin_wine_start ;;
    stop) kestrin_wine_stop ;;
    run)
      shift
      kestrin_wine_start
      exec "$KESTRIN_WINE" "$@"
      ;;
    *)
      echo "usage: $0 start|stop|run PROGRAM [ARGS...]" >&2
      exit 2
      ;;
  esac
fi
