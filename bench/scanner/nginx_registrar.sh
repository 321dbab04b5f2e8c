#!/usr/bin/env bash
# Runs the scan benchmark against nginx on 127.0.0.1 serving the registrar's page (three answer cells),
# optionally after a delay per request as a registrar far away takes (the echo module's echo_sleep).
# usage: bench/scanner/nginx_registrar.sh BENCH_BINARY DELAY_SECONDS [benchmark options...]
#   e.g. nginx_registrar.sh build/bench/scanner/bench_scanner_scan 0 --names 10000
#        nginx_registrar.sh build/bench/scanner/bench_scanner_scan 0.02 --names 1000
# Needs nginx (Debian: nginx-light) and, for a delay, libnginx-mod-http-echo: installed here when missing
# (as root; otherwise the sudo line is printed). The nginx service itself is not started: the benchmark runs
# its own on a free port.
set -euo pipefail
bench="$1"
delay="$2"
shift 2

wanted=(nginx-light)
if [ "$delay" != "0" ]; then wanted+=(libnginx-mod-http-echo); fi
missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if ! command -v nginx >/dev/null 2>&1 && [ ${#missing[@]} -eq 0 ]; then
  missing+=(nginx-light)
fi
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "The benchmark's web server is missing. Install it with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  # policy-rc.d keeps the package from starting the system's nginx on port 80 while it installs.
  policy=/usr/sbin/policy-rc.d
  own_policy=0
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' > "$policy"
    chmod +x "$policy"
    own_policy=1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}" || { [ $own_policy = 1 ] && rm -f "$policy"; exit 1; }
  if [ $own_policy = 1 ]; then rm -f "$policy"; fi
fi
dir="$(mktemp -d)"
cleanup() {
    if [ -s "$dir/nginx.pid" ]; then kill "$(cat "$dir/nginx.pid")" 2>/dev/null || true; fi
    rm -rf "$dir"
}
trap cleanup EXIT
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
cell='<tr><td bgcolor="#FFFFFF" class="ll">n.DOMAIN<font color="#FF0000">已被注册</font></td></tr>'
page="<html><body><table>${cell//DOMAIN/com}${cell//DOMAIN/net}${cell//DOMAIN/cn}</table></body></html>"
module=""
answer="alias $dir/page.html;"
if [ "$delay" != "0" ]; then
    module="load_module /usr/lib/nginx/modules/ngx_http_echo_module.so;"
    answer="echo_sleep $delay; echo '$page';"
fi
printf '%s\n' "$page" > "$dir/page.html"
mkdir -p "$dir/temp"
cat > "$dir/nginx.conf" <<CONF
$module
user root;
worker_processes 1;
pid $dir/nginx.pid;
error_log $dir/error.log;
events { worker_connections 1024; }
http {
    access_log off;
    client_body_temp_path $dir/temp;
    keepalive_requests 1000000;
    keepalive_timeout 60s;
    server {
        listen 127.0.0.1:$port;
        location = /domain/search.php {
            default_type text/html;
            charset utf-8;
            $answer
        }
    }
}
CONF
nginx -c "$dir/nginx.conf" -p "$dir"
echo "nginx on 127.0.0.1:$port, $delay s per request; uptime: $(uptime)"
"$bench" --registrar "127.0.0.1:$port" "$@"
