#!/bin/sh
# Run by the package's maintainer scripts: registers the module into each CIM
# server found on the machine (register), or takes it out of them (remove).
# A server that cannot be handled is reported and skipped: installing or
# removing the package never fails because of a server.
#
#   servers.sh register|remove
set -u
command=/usr/sbin/tvrnprovider-register
case ${1:-} in
  register) flag= ;;
  remove) flag=--remove ;;
  *) echo "usage: $0 register|remove" >&2; exit 2 ;;
esac
data=/usr/share/tvrnprovider
ns=$(awk '$1 == "namespace:" { print $2 }' $data/tvrnprovider.reg | sort -u)
say() { printf '%s\n' "$@" | sed 's/^/tvrnprovider: /'; }

# OpenPegasus takes registrations only while it runs: a stopped prebuilt one
# is started for the time of it, and stopped again.
P=/opt/pegasus/bin
started=
if [ -x $P/pegasus-start ] && ! $P/cimprovider -l >/dev/null 2>&1; then
  if $P/pegasus-start >/dev/null 2>&1; then
    started=yes
  else
    say "OpenPegasus under /opt/pegasus is stopped and could not be started (another server on its port?)"
  fi
fi

# Unregistered, OpenPegasus keeps the classes of the module's namespace: they
# go too, subclasses first (the reverse of their order in the class files),
# then the qualifier declarations and the namespace itself.
drop_pegasus_namespace() {
  cli=$P/cimcli
  [ -x "$cli" ] || cli=$(command -v cimcli) || return 0
  $cli ns 2>/dev/null | grep -qx "$ns" || return 0
  # Strictly in that order: the repository lets a class go while another
  # still names it, and then refuses to delete the other. A class that will
  # not go (the server may still hold it a moment after unregistering) is
  # tried again; one that never goes stops it all, the namespace left whole.
  for class in $(sed -n 's/^class \([A-Za-z0-9_]*\).*/\1/p' $data/dmtf_classes.mof $data/tavrin.mof | tac); do
    tries=0
    until error=$($cli dc "$class" -n "$ns" 2>&1 >/dev/null) || ! $cli gc "$class" -n "$ns" >/dev/null 2>&1; do
      tries=$((tries + 1))
      if [ $tries -ge 10 ]; then
        say "Could not remove the class $class from $ns in OpenPegasus: $error"
        return 0
      fi
      # The server adds classes of its own below ours (such as the
      # conformance class it serves the interop profiles with): they go first.
      for child in $($cli nc "$class" -n "$ns" -di 2>/dev/null | tac); do
        $cli dc "$child" -n "$ns" >/dev/null 2>&1
      done
      sleep 1
    done
  done
  for qualifier in $(sed -n 's/^Qualifier \([A-Za-z0-9_]*\).*/\1/p' $data/dmtf_qualifiers.mof); do
    $cli dq "$qualifier" -n "$ns" >/dev/null 2>&1
  done
  path=$($cli ni CIM_Namespace -n root/PG_InterOp 2>/dev/null | grep -F "Name=\"$ns\"")
  if [ -n "$path" ] && $cli di "$path" -n root/PG_InterOp >/dev/null 2>&1; then
    say "Removed the namespace $ns from OpenPegasus."
  else
    say "Could not remove the namespace $ns from OpenPegasus."
  fi
}

# SFCB's staging area keeps the emptied directory of the namespace.
drop_sfcb_stage() {
  for stage in /opt/sfcb/var/lib/sfcb/stage /var/lib/sfcb/stage; do
    rmdir "$stage/mofs/$ns" 2>/dev/null || true
  done
}

handled=
for server in sfcb pegasus; do
  status=0
  # shellcheck disable=SC2086
  out=$($command $server $flag 2>&1) || status=$?
  say "$out"
  [ $status -eq 0 ] || continue
  handled="$handled $server"
  case $server$flag in
    sfcb--remove) drop_sfcb_stage ;;
    pegasus--remove) drop_pegasus_namespace ;;
  esac
done
[ -n "$started" ] && $P/pegasus-stop >/dev/null 2>&1

if [ -z "$handled" ] && [ "$1" = register ]; then
  say "The module is registered with no CIM server (see above). Once SFCB or OpenPegasus is" \
    "installed (OpenPegasus running), register it with:" \
    "  tvrnprovider-register sfcb      or      tvrnprovider-register pegasus"
fi
exit 0
