#!/usr/bin/env bash
# deploy/nginx/frothex.conf as a club runs it: Debian's nginx ending TLS (a certificate of a test
# authority) in front of two server processes that share one PostgreSQL database, everything as
# an ordinary user on 127.0.0.1 in a scratch folder. A real game synchronises through it over
# https, and both processes answer it; the servers take the player's address from nginx's
# X-Forwarded-For, and from no one else's. Exits 77 (skipped) where no mount namespace can be made:
# the game trusts only the system's authorities, so the test's one is added to them in a
# namespace of the game's own.
set -euo pipefail
build="$1"
source_dir="$2"
server="$build/server/frothex-server"
game="$build/frothex"
pg_bin=/usr/lib/postgresql/15/bin
work="$(mktemp -d)"
chmod 755 "$work"
pids=()
fail() { echo "FAIL: $*" >&2; exit 1; }

as_user=()
[[ $(id -u) -eq 0 ]] && as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  [[ -f "$work/pg/data/postmaster.pid" ]] &&
    "${as_user[@]}" "$pg_bin/pg_ctl" -D "$work/pg/data" -m immediate stop >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

# The system's authorities and the test's, over the system's bundle in a mount namespace.
namespace=(unshare --mount --propagation private)
[[ $(id -u) -ne 0 ]] && namespace+=(--map-root-user)
if ! "${namespace[@]}" true 2>/dev/null; then
  echo "SKIP: no mount namespace here for the test's certificate authority"
  exit 77
fi

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
# Waits for a program's "listening on 127.0.0.1:PORT" line and prints the port.
listening_port() {
  local out="$1" pid="$2" port=""
  for _ in $(seq 600); do
    port="$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$out")"
    [[ -n "$port" ]] && { echo "$port"; return 0; }
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# The test authority and the proxy's certificate for localhost.
cd "$work"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
  -subj "/CN=Frothex test authority" -keyout ca.key -out ca.pem 2>/dev/null
openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj "/CN=localhost" \
  -keyout proxy.key -out proxy.csr 2>/dev/null
printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\nextendedKeyUsage=serverAuth\n' >proxy.ext
openssl x509 -req -in proxy.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
  -extfile proxy.ext -out proxy.pem 2>/dev/null
cat /etc/ssl/certs/ca-certificates.crt ca.pem >authorities.pem

# PostgreSQL of its own.
mkdir pg
[[ $(id -u) -eq 0 ]] && chown nobody:nogroup pg
"${as_user[@]}" "$pg_bin/initdb" -D pg/data -U frothex -A trust -E UTF8 --locale=C --no-sync \
  >pg/initdb.log 2>&1 || fail "initdb: $(cat pg/initdb.log)"
pg_port="$(free_port)"
"${as_user[@]}" "$pg_bin/pg_ctl" -D pg/data -l pg/server.log -w -t 60 -o "-p $pg_port \
  -c listen_addresses=127.0.0.1 -c unix_socket_directories='' -c fsync=off" start >/dev/null ||
  fail "PostgreSQL did not start: $(cat pg/server.log)"
"${as_user[@]}" "$pg_bin/psql" -q -h 127.0.0.1 -p "$pg_port" -U frothex -d postgres \
  -c "CREATE DATABASE frothex" || fail "no database"
db="postgresql://frothex@127.0.0.1:$pg_port/frothex"

echo 'secret' | "$server" --db "$db" add-account ann --alias Ann || fail "add-account"
"$server" --db "$db" add-tournament --title "Proxy Cup" --start now --days 7 --seed 9 \
  >/dev/null || fail "add-tournament"

# Two server processes on the one database, as the example's comment starts them; they trust
# 127.0.0.2, the address nginx connects to them from here, so that a client on another loopback
# address shows whom they believe.
ports=()
for n in 1 2; do
  "${as_user[@]}" "$server" --db "$db" serve --listen 127.0.0.1:0 --trust-proxy 127.0.0.2 \
    >"server$n.out" 2>"server$n.err" &
  pids+=($!)
  ports+=("$(listening_port "server$n.out" $!)") || fail "server $n: $(cat "server$n.err")"
done

# The example itself, moved to the test's ports, certificate and folder.
mkdir nginx
https_port="$(free_port)"
http_port="$(free_port)"
sed -e "s|server 127.0.0.1:8080;|server 127.0.0.1:${ports[0]};|" \
    -e "s|server 127.0.0.1:8081;|server 127.0.0.1:${ports[1]};|" \
    -e "s|listen 443 ssl;|listen 127.0.0.1:$https_port ssl;|" \
    -e "s|listen 80;|listen 127.0.0.1:$http_port;|" \
    -e '/listen \[::\]/d' \
    -e "s|server_name games.example.org;|server_name localhost;|" \
    -e "s|proxy_pass http://frothex_servers;|&\n        proxy_bind 127.0.0.2;|" \
    -e "s|/etc/ssl/certs/games.example.org.pem|$work/proxy.pem|" \
    -e "s|/etc/ssl/private/games.example.org.key|$work/proxy.key|" \
    "$source_dir/deploy/nginx/frothex.conf" >nginx/frothex.conf
grep -q "listen 127.0.0.1:$https_port ssl;" nginx/frothex.conf || fail "the example changed shape"
cat >nginx/nginx.conf <<END
daemon off;
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events {}
http {
    access_log $work/nginx/access.log;
    client_body_temp_path $work/nginx/body;
    proxy_temp_path $work/nginx/proxy;
    fastcgi_temp_path $work/nginx/fastcgi;
    uwsgi_temp_path $work/nginx/uwsgi;
    scgi_temp_path $work/nginx/scgi;
    include $work/nginx/frothex.conf;
}
END
[[ $(id -u) -eq 0 ]] && chown -R nobody:nogroup nginx && chmod 644 proxy.key
"${as_user[@]}" nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -e "$work/nginx/error.log" &
pids+=($!)
up=""
for _ in $(seq 600); do
  if (exec 3<>"/dev/tcp/127.0.0.1/$https_port") 2>/dev/null; then up=1; break; fi
  kill -0 "${pids[-1]}" 2>/dev/null || break
  sleep 0.1
done
[[ -n "$up" ]] || fail "nginx did not start: $(cat nginx/error.log 2>/dev/null)"

# The game logs in as ann from the tournament chooser and synchronises over https.
cp "$(dirname "${BASH_SOURCE[0]}")/sync_ann.script" sync.txt
mkdir game
"${namespace[@]}" sh -c 'mount --bind "$1" /etc/ssl/certs/ca-certificates.crt && shift && exec "$@"' \
  sh "$work/authorities.pem" "$game" --headless --data-dir "$work/game" --script sync.txt --fast \
  --server "https://localhost:$https_port" >game.log 2>&1 || fail "the game failed: $(cat game.log)"
"$game" --data-dir "$work/game" --export-registry - | grep -q '"TOURNAMENT_TITLE"="Proxy Cup"' ||
  fail "the game holds no Proxy Cup: $(cat game.log nginx/error.log server1.err server2.err)"
for n in 1 2; do
  grep -q 'qoGamePort' "server$n.err" || fail "server $n answered no request of the game"
done
grep -q 'POST /qorvel/qoGamePort.jsp' nginx/access.log || fail "the game went past nginx"

# A player on 127.0.0.3 who claims another address: nginx sets the one it saw, and the server
# believes nginx. The same claim sent to a server directly is not believed.
post() {  # PORT SOURCE TLS: a getTourList of ann's with a made-up X-Forwarded-For
  python3 - "$@" <<'PY'
import socket, ssl, sys
port, source, tls = int(sys.argv[1]), sys.argv[2], sys.argv[3] == "tls"
body = b"login=ann&pass=secret&cmd=getTourList&productid=7"
conn = socket.create_connection(("127.0.0.1", port), timeout=60, source_address=(source, 0))
if tls:
    conn = ssl.create_default_context(cafile="ca.pem").wrap_socket(conn, server_hostname="localhost")
conn.sendall(b"POST /qorvel/qoGamePort.jsp HTTP/1.1\r\nHost: localhost\r\n"
             b"Content-Type: application/x-www-form-urlencoded\r\nX-Forwarded-For: 203.0.113.7\r\n"
             b"Connection: close\r\nContent-Length: %d\r\n\r\n%s" % (len(body), body))
reply = b""
while chunk := conn.recv(65536):
    reply += chunk
sys.stdout.write(reply.decode("latin-1"))
PY
}
post "$https_port" 127.0.0.3 tls | grep -q 'STATE=OK%' || fail "no answer through nginx"
grep -h 'cmd=getTourList' server1.err server2.err | grep -q 'peer=127.0.0.2 source="127.0.0.3"' ||
  fail "the servers did not believe nginx: $(cat server1.err server2.err)"
post "${ports[0]}" 127.0.0.1 plain | grep -q 'STATE=OK%' || fail "no answer from the server"
! grep -q '203.0.113.7' server1.err server2.err || fail "a client's own X-Forwarded-For was believed"
echo "the game synchronised over https through nginx with both servers on one PostgreSQL, which"
echo "took the player's address from nginx only"
