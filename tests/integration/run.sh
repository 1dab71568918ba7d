#!/usr/bin/env bash
# Integration tests against a real CIM server, on the adapter-library
# simulator's built-in host:
#
#   tests/integration/run.sh sfcb|pegasus
#
# As root, from a built tree (tools/dev.sh build). It installs the prebuilt
# server of the shared directory afresh, then installs, registers and starts
# with the README's own commands (each is looked up in README.md before it
# runs), and compares what wbemcli gets from the server with what tvrncli
# gives (check.py): every class of `classes`, gi of every path returned,
# the requests of `requests` (associations, methods, bad requests, after
# which the provider process must be the same), the README's discovery walk
# from the server's interop namespace, then the module without libdtfaj.so
# on the loader path, unloading and loading it again, and removing it. It
# stops the server whatever happens. See README.md in this directory.
set -euo pipefail

server=${1:-}
case $server in sfcb | pegasus) ;; *) echo "usage: $0 sfcb|pegasus" >&2; exit 2 ;; esac
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$root"
here=tests/integration
server_url=http://localhost:5988
url=$server_url/root/tavrin
# OpenPegasus's interop namespace, where the module asks for the server's
# object manager (SFCB answers there too) and OpenPegasus keeps registrations;
# named apart from the README walk's $interop.
pg_interop=root/PG_InterOp
scratch=$(mktemp -d)
# apt-get without questions, as CI runs it without input.
printf 'APT::Get::Assume-Yes "true";\n' >"$scratch/apt.conf"
export APT_CONFIG=$scratch/apt.conf DEBIAN_FRONTEND=noninteractive
failures=0
unset TVRN_SIM_FIXTURE # the built-in host, for the server and tvrncli alike

started=$SECONDS
say() { printf '\n== %s [%d s]: %s\n' "$server" $((SECONDS - started)) "$*"; }
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# Runs a command that README.md shows on a line of its own (blanks and a
# trailing "# comment" aside), so the README is what the tests prove.
readme() {
  awk -v want="$1" '{ sub(/^[ \t]+/, ""); sub(/[ \t]+#.*$/, ""); if ($0 == want) found = 1 }
                    END { exit !found }' README.md ||
    { echo "not in README.md: $1" >&2; exit 1; }
  echo "+ $1" >&2
  eval "$1"
}

# Runs the lines of a README.md code block from the one given to the block's end.
readme_block() {
  local line
  readme "$1"
  while IFS= read -r line; do
    echo "+ $line"
    eval "$line"
  done < <(awk -v want="$1" '/^ *```/ { on = 0 } on { sub(/^[ \t]+/, ""); sub(/[ \t]+#.*$/, ""); print }
                             { l = $0; sub(/^[ \t]+/, "", l); sub(/[ \t]+#.*$/, "", l); if (l == want) on = 1 }' README.md)
}

# check.py with tvrncli on the loader path the server was given.
# The module names its object manager after the server's own, which tvrncli
# is given as a seed.
check() {
  LD_LIBRARY_PATH=${loader_path:-} python3 "$here/check.py" --module "$installed_module" \
    --seed-from "$pg_interop:CIM_ObjectManager" "$@"
}
installed_module=/usr/local/lib/cmpi/libtvrnprovider.so

stop_server() {
  case $server in
    sfcb) /opt/sfcb/bin/sfcb-stop >/dev/null || true ;;
    pegasus) /opt/pegasus/bin/pegasus-stop >/dev/null || true ;;
  esac
}
trap 'stop_server; [ -z "${listening:-}" ] || kill "$listening"; rm -rf "$scratch"' EXIT

# The pid of the process that has the server's copy of the module loaded,
# waiting a little for it to appear or (with "gone") to go.
module_pid() {
  local i
  for i in $(seq 1 ${2:-10}); do
    if [ "${1:-}" = gone ]; then
      check pid "$server_module" >/dev/null 2>&1 || return 0
    else
      check pid "$server_module" 2>/dev/null && return 0
    fi
    sleep 1
  done
  return 1
}

# Enumerations, gets, requests; the provider process is the same at the end.
compare_all() {
  say "enumerations and gets, property by property"
  check classes "$here/classes" --gi || fail "classes differ"
  local pid
  pid=$(module_pid) || { fail "no process has the module loaded"; return; }
  say "associations, methods, bad requests (provider pid $pid)"
  check requests "$here/requests" || fail "requests differ"
  [ "$(module_pid)" = "$pid" ] || fail "the provider process did not survive (pid $pid)"
  check classes <(printf 'TAVRIN_AlarmDevice\nTAVRIN_AdapterSoftwareIdentity\n') ||
    fail "a method left a change behind"
  indication_registered
}

# Alert indications: the class is known and the module registered as its
# indication provider (no subscription through the server here).
indication_registered() {
  say "alert indications registered"
  wbemcli gc "$url:TAVRIN_AlertIndication" >/dev/null || fail "no class TAVRIN_AlertIndication"
  local registration
  case $server in
    sfcb)
      registration=$(awk '/^\[/ { on = ($0 == "[TAVRIN_AlertIndication]") } on' \
        /opt/sfcb/var/lib/sfcb/registration/providerRegister) ;;
    pegasus)
      registration=$(wbemcli gi -nl "$server_url/$pg_interop:"'PG_ProviderCapabilities.ProviderModuleName="tvrnprovider_Module",ProviderName="TAVRIN_AlertIndication_Provider",CapabilityID="TAVRIN_AlertIndication"' 2>&1 |
        sed -n 's/^-ProviderType=/type: /p' | tr , ' ') ;;
  esac
  grep -qE '^ *type:.* (indication|4)( |$)' <<<"$registration" ||
    fail "TAVRIN_AlertIndication has no indication provider: $registration"
}

# Alert indications subscribed through the interop namespace with the README's
# commands, received by a listener of our own, compared with tvrncli on the
# same fixture; the three instances deleted again leave nothing behind. $1
# is the README's line naming the interop namespace.
alerts_through_server() {
  say "alert indications through the server, to a listener"
  local interop received=$scratch/alerts.jsonl i
  python3 "$here/alerts.py" listen --port 5990 >"$received" 2>/dev/null &
  listening=$!
  for i in $(seq 1 20); do
    (: </dev/tcp/127.0.0.1/5990) 2>/dev/null && break
    sleep 0.5
  done
  readme "$1"
  local before
  before=$(interop_instances)
  readme_block 'at=http://localhost:5988/$interop'
  TVRN_SIM_FIXTURE=alerts LD_LIBRARY_PATH=$DTFAJ_DIR python3 "$here/alerts.py" check "$received" ||
    fail "alert indications differ"
  readme_block 'wbemcli di "http://$subscription"'
  [ "$(interop_instances)" = "$before" ] || fail "the subscription left instances behind"
}

interop_instances() {
  local c
  for c in CIM_IndicationSubscription CIM_ListenerDestinationCIMXML CIM_IndicationFilter; do
    wbemcli ein "$server_url/$interop:$c"
  done
}

# Without libdtfaj.so the providers answer: the computer system and the
# profile registration as with it, every adapter class with nothing.
compare_without_library() {
  say "without libdtfaj.so on the loader path"
  check classes "$here/classes" || fail "classes differ without the library"
  [ "$(wbemcli ein "$url:TAVRIN_ComputerSystem" | wc -l)" -eq 1 ] ||
    fail "no computer system without the library"
}

# A module unloaded answers again, from a new process, once loaded again.
reloaded_from_new_process() {
  local before=$1
  check classes <(printf 'TAVRIN_ComputerSystem\nTAVRIN_FCPort\n') || fail "classes differ after reloading"
  local after
  after=$(module_pid) || { fail "the module was not loaded again"; return; }
  [ "$after" != "$before" ] || fail "the module was not unloaded (pid $before)"
}

# The module's adapter profiles as the interop namespace lists them:
# organization, version, name. Each is listed exactly once.
adapter_profiles=('11 "1.3.0" "Storage HBA"' '11 "1.2.0" "FC HBA"' '11 "1.2.0" "Host Discovered Resources"')

# "organization version name" of each profile of a wbemcli ei -nl listing.
profile_lines() {
  awk -F= '/^[^-]/ { if (NR > 1) print o " " v " " n; n = v = o = "" }
           $1 == "-RegisteredName" { n = $2 } $1 == "-RegisteredVersion" { v = $2 }
           $1 == "-RegisteredOrganization" { o = $2 } END { if (NR) print o " " v " " n }'
}

# The README's discovery walk: the adapter profiles in the server's interop
# namespace, each once and no profile twice; Storage HBA's sub-profile; from
# each adapter profile the host in root/tavrin, which gi finds, and its port
# controllers and FC ports.
discovery_walk() {
  say "discovery from the interop namespace"
  readme 'wbem=http://localhost:5988'
  readme "interop=$1"
  local listed
  listed=$(readme 'wbemcli ei -nl $wbem/$interop:CIM_RegisteredProfile RegisteredName,RegisteredVersion,RegisteredOrganization' | profile_lines)
  local want
  for want in "${adapter_profiles[@]}"; do
    [ "$(grep -cxF "$want" <<<"$listed")" -eq 1 ] || fail "not listed once: $want"
  done
  [ -z "$(sort <<<"$listed" | uniq -d)" ] || fail "a profile is listed twice: $listed"
  readme "profile=\$(wbemcli ein \$wbem/\$interop:CIM_RegisteredProfile | grep 'Storage HBA' | cut -d/ -f2-)" ||
    { fail "no Storage HBA profile"; return; }
  [ "$(readme 'wbemcli ai -nl -ac CIM_ReferencedProfile -arc CIM_RegisteredSubProfile "$wbem/$profile" RegisteredName,RegisteredVersion,RegisteredOrganization' | profile_lines)" = '11 "1.0.0" "FCoE Initiator Ports"' ] ||
    fail "Storage HBA does not lead to its one sub-profile"
  readme "system=\$(wbemcli ain -ac CIM_ElementConformsToProfile \"\$wbem/\$profile\" | grep TAVRIN_ComputerSystem | cut -d/ -f2-)" ||
    { fail "Storage HBA leads to no computer system"; return; }
  [[ $system == root/tavrin:TAVRIN_ComputerSystem.* ]] ||
    fail "Storage HBA leads to '$system', not to the host in root/tavrin"
  readme 'wbemcli gi -nl "$wbem/$system"' >/dev/null || fail "no gi of $system"
  local devices cls
  devices=$(readme 'wbemcli ain -ac CIM_SystemDevice "$wbem/$system"' | cut -d/ -f2-)
  for cls in TAVRIN_PortController TAVRIN_FCPort; do
    [ "$(grep "^root/tavrin:$cls\." <<<"$devices" | sort)" = "$(wbemcli ein "$url:$cls" | cut -d/ -f2- | sort)" ] ||
      fail "the host's devices lack some $cls"
  done
  for want in 'FC HBA' 'Host Discovered Resources'; do
    profile=$(wbemcli ein "$wbem/$interop:CIM_RegisteredProfile" | grep "$want" | cut -d/ -f2-) || true
    wbemcli ain -ac CIM_ElementConformsToProfile "$wbem/$profile" | cut -d/ -f2- | grep -qxF "$system" ||
      fail "$want does not lead to the host"
  done
}

# After removal the interop namespace lists none of the module's profiles.
removed() {
  local listed
  listed=$(wbemcli ei -nl "$server_url/$1:CIM_RegisteredProfile" | profile_lines) ||
    { fail "the server does not answer after removal"; return; }
  ! grep -qF -e '"Storage HBA"' -e '"FC HBA"' -e '"Host Discovered Resources"' <<<"$listed" ||
    fail "the module's profiles are still listed after removal: $listed"
}

run_sfcb() {
  server_module=/opt/sfcb/lib/cmpi/libtvrnprovider.so
  readme 'tools/dev.sh server sfcb'
  readme 'tools/dev.sh build'
  readme 'cmake --install build'
  readme 'DTFAJ_DIR=$PWD/build/lib/sim'
  readme 'tools/register.sh sfcb'
  readme '/opt/sfcb/bin/sfcb-stop'
  readme 'SFCB_LD_LIBRARY_PATH=$DTFAJ_DIR /opt/sfcb/bin/sfcb-start'
  loader_path=$DTFAJ_DIR
  compare_all
  discovery_walk root/interop
  readme '/opt/sfcb/bin/sfcb-stop'

  # Idle providers are unloaded after providerTimeoutInterval; shortened here,
  # though not below what a busy machine needs between a request and finding
  # the process that answered it.
  sed '/^providerTimeoutInterval:/d; /^providerSampleInterval:/d' /opt/sfcb/etc/sfcb/sfcb.cfg \
    >"$scratch/sfcb.cfg"
  printf 'providerTimeoutInterval: 10\nproviderSampleInterval: 2\n' >>"$scratch/sfcb.cfg"
  loader_path=
  SFCB_CONFIG=$scratch/sfcb.cfg /opt/sfcb/bin/sfcb-start
  compare_without_library
  local pid
  wbemcli ein "$url:TAVRIN_ComputerSystem" >/dev/null # idle from now on
  pid=$(module_pid) || { fail "no process has the module loaded"; return; }
  say "idle unload (pid $pid) and load again"
  module_pid gone 40 || fail "the module stayed loaded while idle (pid $pid)"
  reloaded_from_new_process "$pid"

  readme '/opt/sfcb/bin/sfcb-stop'
  readme 'TVRN_SIM_FIXTURE=alerts SFCB_LD_LIBRARY_PATH=$DTFAJ_DIR /opt/sfcb/bin/sfcb-start'
  alerts_through_server 'interop=root/interop'

  say "removal"
  /opt/sfcb/bin/sfcb-stop
  readme 'tools/register.sh sfcb --remove'
  /opt/sfcb/bin/sfcb-start
  removed root/interop
}

run_pegasus() {
  server_module=/opt/pegasus/providers/libtvrnprovider.so
  # Installed and registered from the Debian package; SFCB's run installs
  # from the build. A package that a run stopped half-way left installed
  # would not be set up again.
  if dpkg -s tvrnprovider >/dev/null 2>&1; then apt-get purge tvrnprovider >/dev/null; fi
  readme 'tools/dev.sh server pegasus'
  readme 'tools/dev.sh package'
  readme 'DTFAJ_DIR=$PWD/build/lib/sim'
  readme 'PEGASUS_LD_LIBRARY_PATH=$DTFAJ_DIR /opt/pegasus/bin/pegasus-start'
  readme 'apt-get install ./tvrnprovider_*.deb'
  installed_module=/usr/lib/cmpi/libtvrnprovider.so
  loader_path=$DTFAJ_DIR
  compare_all
  discovery_walk root/PG_InterOp

  local pid
  pid=$(module_pid) || { fail "no process has the module loaded"; return; }
  say "unload by disabling the module (pid $pid), load again by enabling it"
  readme '/opt/pegasus/bin/cimprovider -d -m tvrnprovider_Module'
  module_pid gone || fail "disabling did not unload the module (pid $pid)"
  local answer
  answer=$(wbemcli ein "$url:TAVRIN_FCPort" 2>&1 || true)
  grep -q 'CIM_ERR_NOT_SUPPORTED' <<<"$answer" || fail "a disabled module still answers: $answer"
  readme '/opt/pegasus/bin/cimprovider -e -m tvrnprovider_Module'
  reloaded_from_new_process "$pid"
  readme '/opt/pegasus/bin/pegasus-stop'

  loader_path=
  /opt/pegasus/bin/pegasus-start
  compare_without_library

  readme '/opt/pegasus/bin/pegasus-stop'
  readme 'TVRN_SIM_FIXTURE=alerts PEGASUS_LD_LIBRARY_PATH=$DTFAJ_DIR /opt/pegasus/bin/pegasus-start'
  alerts_through_server 'interop=root/PG_InterOp'

  say "purging the package"
  readme 'apt-get purge tvrnprovider'
  removed root/PG_InterOp
  if /opt/pegasus/bin/cimprovider -l | grep -qx tvrnprovider_Module; then
    fail "the module is still registered"
  fi
  wbemcli ecn "$url" >/dev/null 2>&1 && fail "root/tavrin is still there"
  local left
  for left in "$server_module" "$installed_module" /usr/share/tvrnprovider /usr/sbin/tvrnprovider-register; do
    [ ! -e "$left" ] || fail "the package left $left behind"
  done
}

run_"$server"
say "done in $((SECONDS - started)) s, $failures failure(s)"
[ "$failures" -eq 0 ]
