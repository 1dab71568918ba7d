#!/usr/bin/env bash
# Large SANs through a real CIM server: the requests of bench/large_san
# (ein and ei of TAVRIN_StorageExtent, and the crawl by FC port: from each
# FC port's initiator endpoint, the LUNs of its LUN paths) asked with wbemcli
# on the simulator's generated hosts, with the time each takes and the peak
# resident set of the process that has the module loaded (VmHWM of
# /proc/PID/status, sampled while the request runs). Each request gets a
# server started afresh, whose provider process has just loaded the module
# and read the simulated host (a first request for the computer system), so
# no request inherits what an earlier one left.
#
#   tools/large-san-servers.sh sfcb|pegasus [FIXTURE...]
#
# FIXTURE: simulator fixtures (default: large-san large-san-x10). As root,
# from a built tree (tools/dev.sh build). It installs the prebuilt server
# afresh (tools/dev.sh server), the module and its classes under a scratch
# prefix, registers them (tools/register.sh), and stops the server whatever
# happens. Not part of the test suite: it takes
# minutes and the machine-wide port 5988; where several people share a
# machine, run it under their lock of the servers.
set -euo pipefail

server=${1:-}
case $server in sfcb | pegasus) ;; *) echo "usage: $0 sfcb|pegasus [FIXTURE...]" >&2; exit 2 ;; esac
shift
fixtures=("$@")
[ ${#fixtures[@]} -gt 0 ] || fixtures=(large-san large-san-x10)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
url=http://localhost:5988/root/tavrin
limit=${TVRN_REQUEST_LIMIT:-900} # seconds a request may take
scratch=$(mktemp -d)
dtfaj_dir=$root/build/lib/sim

case $server in
  sfcb) module=/opt/sfcb/lib/cmpi/libtvrnprovider.so ;;
  pegasus) module=/opt/pegasus/providers/libtvrnprovider.so ;;
esac

stop_server() {
  case $server in
    sfcb) /opt/sfcb/bin/sfcb-stop >/dev/null 2>&1 || true ;;
    pegasus) /opt/pegasus/bin/pegasus-stop >/dev/null 2>&1 || true ;;
  esac
}
trap 'stop_server; rm -rf "$scratch"' EXIT

start_server() {
  stop_server
  case $server in
    sfcb) TVRN_SIM_FIXTURE=$1 SFCB_LD_LIBRARY_PATH=$dtfaj_dir /opt/sfcb/bin/sfcb-start ;;
    pegasus) TVRN_SIM_FIXTURE=$1 PEGASUS_LD_LIBRARY_PATH=$dtfaj_dir /opt/pegasus/bin/pegasus-start ;;
  esac >/dev/null
}

# The pids of the processes that have the module loaded.
module_pids() {
  grep -l -- "$module" /proc/[0-9]*/maps 2>/dev/null | cut -d/ -f3 || true
}

# Runs the command, output to $scratch/out; prints the seconds, the
# provider's peak in MB and the command's exit status. Samples VmHWM of
# every process with the module loaded until the command ends.
measure() {
  local pid
  local start=$EPOCHREALTIME
  timeout "$limit" "$@" >"$scratch/out" 2>"$scratch/err" &
  local client=$! peak=0 kb
  while kill -0 "$client" 2>/dev/null; do
    for pid in $(module_pids); do
      kb=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0)
      [ "${kb:-0}" -gt "$peak" ] && peak=$kb
    done
    sleep 0.2
  done
  local rc=0
  wait "$client" || rc=$?
  printf '%.2f %d %d\n' "$(bc <<<"$EPOCHREALTIME - $start")" $((peak / 1024)) "$rc"
}

report() { # fixture request lines seconds peak rc
  local status=ok
  [ "$6" -eq 0 ] || status="failed ($(head -c 160 "$scratch/err" | tr '\n' ' '))"
  printf '%-8s %-14s %-6s %10s %9s %16s  %s\n' "$server" "$1" "$2" "$3" "$4" "$5" "$status"
}

tools/dev.sh server "$server" >/dev/null
cmake --install build --prefix "$scratch/prefix" >/dev/null
tools/register.sh "$server" --prefix "$scratch/prefix" >/dev/null 2>&1 || {
  # OpenPegasus registers into a running server.
  start_server large-san
  tools/register.sh "$server" --prefix "$scratch/prefix" >/dev/null
}

printf '%-8s %-14s %-6s %10s %9s %16s  %s\n' server host request lines seconds "provider peak MB" status
fresh_server() {
  start_server "$1"
  wbemcli ein "$url:TAVRIN_ComputerSystem" >/dev/null
}

for fixture in "${fixtures[@]}"; do
  for request in ein ei; do
    fresh_server "$fixture"
    read -r seconds peak rc < <(measure wbemcli "$request" "$url:TAVRIN_StorageExtent")
    report "$fixture" "$request" "$(wc -l <"$scratch/out")" "$seconds" "$peak" "$rc"
  done

  # The crawl: the endpoints are looked up first, then timed together.
  fresh_server "$fixture"
  endpoints=()
  while read -r port; do
    while read -r endpoint; do
      [ -n "$endpoint" ] && endpoints+=("$endpoint")
    done < <(wbemcli ain -ac TAVRIN_DeviceSAPImplementation -arc TAVRIN_SCSIProtocolEndpoint \
      "http://$port")
  done < <(wbemcli ein "$url:TAVRIN_FCPort")
  printf '%s\n' "${endpoints[@]}" >"$scratch/endpoints"
  cat >"$scratch/crawl.sh" <<'EOF'
#!/usr/bin/env bash
# One ain per endpoint, one after the other; the first failure ends it.
while read -r endpoint; do
  wbemcli ain -ac TAVRIN_SCSIInitiatorTargetLogicalUnitPath -arr LogicalUnit "http://$endpoint" ||
    exit 1
done <"$1"
EOF
  chmod +x "$scratch/crawl.sh"
  fresh_server "$fixture"
  read -r seconds peak rc < <(measure bash "$scratch/crawl.sh" "$scratch/endpoints")
  report "$fixture" crawl "$(wc -l <"$scratch/out")" "$seconds" "$peak" "$rc"
done
