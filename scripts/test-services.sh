#!/usr/bin/env bash
# Starts or stops the servers the tests talk to, all on loopback and in a
# private folder: a MariaDB server with a fresh data folder, and CUPS with a
# PDF queue as the default printer.
# Usage: test-services.sh start|stop STATE_DIR
# "start" writes STATE_DIR/env with the variables the tests read.
set -euo pipefail
cmd=$1
state=$(realpath -m "$2")

free_port() {
  python3 - <<'PY'
import socket
s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()
PY
}

start_mariadb() {
  local dir=$state/mariadb
  # The benchmarks keep their large databases between runs (NOTELLA_KEEP_SERVER_DATA=1).
  local reuse=0
  if [ "${NOTELLA_KEEP_SERVER_DATA:-0}" = 1 ] && [ -d "$dir/data/mysql" ]; then
    reuse=1
  else
    rm -rf "$dir"; mkdir -p "$dir/data"
  fi
  local port; port=$(free_port)
  [ "$reuse" = 1 ] || mariadb-install-db --no-defaults --datadir="$dir/data" --user="$(id -un)" \
    --auth-root-authentication-method=normal --skip-test-db >"$dir/install.log" 2>&1
  mariadbd --no-defaults --datadir="$dir/data" --user="$(id -un)" \
    --bind-address=127.0.0.1 --port="$port" --socket="$dir/mysqld.sock" \
    --pid-file="$dir/mysqld.pid" --character-set-server=utf8mb4 \
    --collation-server=utf8mb4_unicode_ci --skip-log-bin --innodb-buffer-pool-size=64M \
    >"$dir/server.log" 2>&1 &
  for _ in $(seq 1 100); do
    mariadb-admin --no-defaults --socket="$dir/mysqld.sock" -uroot ping >/dev/null 2>&1 && break
    sleep 0.2
  done
  [ "$reuse" = 1 ] || mariadb --no-defaults --socket="$dir/mysqld.sock" -uroot <<SQL
CREATE USER 'notella'@'127.0.0.1' IDENTIFIED BY 'notella-test';
GRANT ALL PRIVILEGES ON *.* TO 'notella'@'127.0.0.1' WITH GRANT OPTION;
CREATE DATABASE notella_test CHARACTER SET utf8mb4;
SQL
  cat >>"$state/env" <<ENV
export NOTELLA_TEST_MYSQL_HOST=127.0.0.1
export NOTELLA_TEST_MYSQL_PORT=$port
export NOTELLA_TEST_MYSQL_USER=notella
export NOTELLA_TEST_MYSQL_PASSWORD=notella-test
export NOTELLA_TEST_MYSQL_DB=notella_test
export NOTELLA_TEST_MYSQL_SOCKET=$dir/mysqld.sock
ENV
}

stop_mariadb() {
  local dir=$state/mariadb
  [ -f "$dir/mysqld.pid" ] || return 0
  local pid; pid=$(cat "$dir/mysqld.pid")
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  kill -9 "$pid" 2>/dev/null || true
  rm -f "$dir/mysqld.pid"
}

# CUPS with a cups-pdf queue as the default printer. A print server that is
# already running (a developer's desktop) is used as it is and left running.
start_cups() {
  local dir=$state/cups
  mkdir -p "$dir"
  if ! lpstat -r 2>/dev/null | grep -q "is running"; then
    cupsd -f >"$dir/cupsd.log" 2>&1 &
    echo $! >"$dir/cupsd.pid"
    for _ in $(seq 1 100); do
      lpstat -r 2>/dev/null | grep -q "is running" && break
      sleep 0.1
    done
  fi
  if ! lpstat -p Notella_PDF >/dev/null 2>&1; then
    lpadmin -p Notella_PDF -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd >"$dir/lpadmin.log" 2>&1
  fi
  lpadmin -d Notella_PDF >>"$dir/lpadmin.log" 2>&1
  cat >>"$state/env" <<ENV
export NOTELLA_TEST_PRINTER=Notella_PDF
export NOTELLA_TEST_PDF_OUT=\$HOME/PDF
ENV
}

stop_cups() {
  local dir=$state/cups
  [ -f "$dir/cupsd.pid" ] || return 0
  local pid; pid=$(cat "$dir/cupsd.pid")
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  rm -f "$dir/cupsd.pid"
}

# A private D-Bus session with gnome-keyring's Secret Service, its login keyring
# made with an empty password and unlocked; its files stay in the state folder,
# so a developer's own keyring is never touched. Skipped (tests then use the
# store in memory) when the tools are missing.
start_keyring() {
  local dir=$state/keyring
  rm -rf "$dir"; mkdir -p "$dir/data" "$dir/run"; chmod 700 "$dir/run"
  command -v dbus-daemon >/dev/null && command -v gnome-keyring-daemon >/dev/null || return 0
  local address
  address=$(dbus-daemon --session --fork --print-address=1 --print-pid=3 3>"$dir/dbus.pid")
  printf '\n' | DBUS_SESSION_BUS_ADDRESS=$address XDG_DATA_HOME=$dir/data XDG_RUNTIME_DIR=$dir/run \
    gnome-keyring-daemon --unlock --components=secrets >"$dir/keyring.env" 2>"$dir/keyring.log" || true
  for _ in $(seq 1 100); do
    [ -f "$dir/data/keyrings/login.keyring" ] && break
    sleep 0.1
  done
  # The daemon's own process id, from the bus it serves.
  DBUS_SESSION_BUS_ADDRESS=$address dbus-send --session --print-reply --dest=org.freedesktop.DBus \
    /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets \
    2>/dev/null | awk '/uint32/ {print $2}' >"$dir/keyring.pid" || true
  cat >>"$state/env" <<ENV
export DBUS_SESSION_BUS_ADDRESS=$address
export NOTELLA_TEST_SECRET_SERVICE=1
ENV
}

stop_keyring() {
  local dir=$state/keyring f
  for f in "$dir/keyring.pid" "$dir/dbus.pid"; do
    [ -s "$f" ] || continue
    kill "$(cat "$f")" 2>/dev/null || true
    rm -f "$f"
  done
}

case "$cmd" in
  start)
    mkdir -p "$state"; : >"$state/env"
    start_mariadb
    start_cups
    start_keyring
    ;;
  stop)
    stop_mariadb
    stop_cups
    stop_keyring
    ;;
  *) echo "usage: $0 start|stop STATE_DIR" >&2; exit 2 ;;
esac
