#!/usr/bin/env bash
# Registers the installed provider module with a CIM server: copies the module
# into the server's provider directory, loads the class files into the
# module's namespace and the registrations where the server keeps them, and
# says what to do next. With --remove it takes all of that out again.
#
#   tools/register.sh sfcb    [--prefix DIR] [--server-prefix DIR] [--remove]
#   tools/register.sh pegasus [--prefix DIR] [--server-prefix DIR] [--remove]
#       (OpenPegasus must be running)
#
# DIR of --prefix is where `cmake --install` put the module (default
# /usr/local, CMake's default prefix): the module in DIR/lib/cmpi, the class
# files and the registrations in DIR/share/tvrnprovider (CMake options
# TVRN_INSTALL_*_DIR). The server is looked for under --server-prefix (or
# $TVRN_SERVER_PREFIX), else under /opt/sfcb or /opt/pegasus (the prebuilt
# packages), /usr/local and /usr. Running it again replaces the module and the
# registration. The profiles the module implements are advertised in the
# server's interop namespace too (SFCB: its profile classes are served there;
# OpenPegasus: from the PG_ProviderProfileCapabilities of the registration).
set -euo pipefail

usage() {
  { echo "usage:"; sed -n '7,9s/^#//p' "$0"; } >&2
  exit 2
}
die() {
  echo "register: $*" >&2
  exit 1
}

server=${1:-}
[ $# -gt 0 ] && shift
prefix=/usr/local
server_prefix=${TVRN_SERVER_PREFIX:-}
remove=false
while [ $# -gt 0 ]; do
  case $1 in
    --prefix) [ $# -ge 2 ] || usage; prefix=$2; shift 2 ;;
    --server-prefix) [ $# -ge 2 ] || usage; server_prefix=$2; shift 2 ;;
    --remove) remove=true; shift ;;
    *) usage ;;
  esac
done
case $server in sfcb | pegasus) ;; *) usage ;; esac

module=$prefix/lib/cmpi/libtvrnprovider.so
data=$prefix/share/tvrnprovider
if ! $remove; then
  [ -f "$module" ] || die "no module at $module; run 'cmake --install build' first (or give --prefix)"
fi
for f in dmtf_qualifiers.mof dmtf_classes.mof tavrin.mof tvrnprovider.reg tvrnprovider-registration.mof; do
  [ -f "$data/$f" ] || die "missing $data/$f; run 'cmake --install build' again"
done

# The namespaces and the module's name are those of the generated
# registrations: every class in the module's namespace, the first of each
# stanza; a few also in the server's interop namespace.
namespace=$(awk '$1 == "namespace:" { print $2 }' "$data/tvrnprovider.reg" | sort -u)
[ "$(printf '%s\n' "$namespace" | wc -l)" -eq 1 ] || die "$data/tvrnprovider.reg names more than one namespace first"
module_name=$(awk '/^instance of PG_ProviderModule/ { m = 1 }
                   m && /^ *Name = "/ { split($0, q, "\""); print q[2]; exit }' \
  "$data/tvrnprovider-registration.mof")
[ -n "$module_name" ] || die "no provider module in $data/tvrnprovider-registration.mof"

# The first prefix among the candidates under which the commands exist.
find_server() {
  local name=$1 hint=$2 dir
  shift 2
  local candidates=("$@")
  [ -n "$server_prefix" ] && candidates=("$server_prefix")
  for dir in "${candidates[@]}"; do
    local all=yes cmd
    for cmd in "${commands[@]}"; do [ -x "$dir/bin/$cmd" ] || all=; done
    [ -n "$all" ] && { echo "$dir"; return; }
  done
  die "no $name under ${candidates[*]}; $hint, or give its prefix with --server-prefix DIR"
}

# Copies the module beside the server's providers. A rename, so that a
# process that still has the old library mapped keeps its copy intact.
place_module() {
  local dir=$1
  [ -d "$dir" ] || die "no provider directory $dir"
  if $remove; then
    rm -f "$dir/libtvrnprovider.so"
    echo "Removed: $dir/libtvrnprovider.so"
    return
  fi
  install -m 0755 "$module" "$dir/.libtvrnprovider.so.new"
  mv -f "$dir/.libtvrnprovider.so.new" "$dir/libtvrnprovider.so"
  echo "Module: $dir/libtvrnprovider.so"
}

# The module opens libdtfaj.so by its plain name, with the server daemon's
# loader path; a copy in the provider directory is not found there.
loader_note() {
  local var=$1
  if ! /sbin/ldconfig -p 2>/dev/null | grep -q 'libdtfaj\.so '; then
    echo "libdtfaj.so is not in the loader cache: the server must be started with"
    echo "$var=<directory of libdtfaj.so>, or every inventory class enumerates empty."
  fi
}

# SFCB's provider directory for third-party providers: the last directory of
# providerDirs in its configuration that exists.
sfcb_provider_dir() {
  local S=$1 cfg dir found=
  for cfg in "$S/etc/sfcb/sfcb.cfg" /etc/sfcb/sfcb.cfg; do
    [ -f "$cfg" ] || continue
    for dir in $(sed -n 's/^ *providerDirs: *//p' "$cfg"); do
      [ -d "$dir" ] && found=$dir
    done
    break
  done
  echo "${found:-$S/lib/cmpi}"
}

# The module's classes that a namespace other than the module's serves, as
# MOF: what SFCB compiles into that namespace beside its own classes.
interop_mof() {
  local ns=$1
  local classes
  classes=$(awk -v ns="$ns" '/^\[/ { c = substr($1, 2, length($1) - 2) }
                             $1 == "namespace:" { for (i = 3; i <= NF; i++) if ($i == ns) print c }' \
    "$data/tvrnprovider.reg")
  awk -v list="$classes" 'BEGIN { RS = ""; ORS = "\n\n"; split(list, l, "\n"); for (i in l) want[l[i]] = 1 }
                          { for (i = 1; i < NF; i++) if ($i == "class" && ($(i + 1) in want)) { print; next } }' \
    "$data/tavrin.mof"
}

register_sfcb() {
  local commands=(sfcbstage sfcbunstage sfcbrepos)
  local S
  S=$(find_server SFCB "install the prebuilt one with 'tools/dev.sh server sfcb'" /opt/sfcb /usr/local /usr)
  local interop
  interop=$(awk '$1 == "namespace:" { for (i = 3; i <= NF; i++) print $i }' "$data/tvrnprovider.reg" | sort -u)
  place_module "$(sfcb_provider_dir "$S")"
  local ns work
  work=$(mktemp -d)
  # shellcheck disable=SC2064
  trap "rm -rf '$work'" EXIT
  if $remove; then
    "$S/bin/sfcbunstage" -n "$namespace" -r tvrnprovider.reg dmtf_classes.mof tavrin.mof || true
    for ns in $interop; do "$S/bin/sfcbunstage" -n "$ns" tavrin-interop.mof || true; done
  else
    # The compiler reads its own qualifier declarations and CIM schema first
    # and the staged files in name order: the DMTF classes before tavrin.mof.
    "$S/bin/sfcbstage" -n "$namespace" -r "$data/tvrnprovider.reg" \
      "$data/dmtf_classes.mof" "$data/tavrin.mof"
    for ns in $interop; do
      interop_mof "$ns" >"$work/tavrin-interop.mof"
      "$S/bin/sfcbstage" -n "$ns" "$work/tavrin-interop.mof"
    done
  fi
  "$S/bin/sfcbrepos" -f
  if $remove; then
    echo "Removed from SFCB. Restart SFCB to unload the module:"
  else
    echo "Registered with SFCB in $namespace${interop:+ and $interop}. Restart SFCB to load classes and registrations:"
  fi
  if [ -x "$S/bin/sfcb-start" ]; then
    echo "  $S/bin/sfcb-stop; SFCB_LD_LIBRARY_PATH=<directory of libdtfaj.so> $S/bin/sfcb-start"
  else
    echo "  restart sfcbd (for example 'systemctl restart sfcb'), with the directory of libdtfaj.so on its loader path"
  fi
  $remove || loader_note SFCB_LD_LIBRARY_PATH
}

# The registration's PG_ProviderProfileCapabilities as cimcli arguments, one
# instance a line, tab-separated (cimmof reads no empty array, which a
# profile without sub-profiles has); with "rest", every other instance, for
# cimmof.
profile_capabilities() {
  awk -v want="$1" 'BEGIN { RS = ""; ORS = "\n\n" }
    /^instance of PG_ProviderProfileCapabilities/ != (want == "rest") {
      if (want == "rest") { print; next }
      n = split($0, lines, "\n"); out = ""
      for (i = 1; i <= n; i++) {
        if (lines[i] !~ /^ *[A-Za-z]+ = .*;$/) continue
        name = lines[i]; sub(/^ */, "", name); sub(/ = .*/, "", name)
        value = lines[i]; sub(/^[^=]*= /, "", value); sub(/;$/, "", value)
        gsub(/[{}"]/, "", value); gsub(/, /, ",", value)
        out = out (out == "" ? "" : "\t") name (value == "" ? "!" : "=" value)
      }
      printf "%s\n", out
    }' "$data/tvrnprovider-registration.mof"
}

# Creates an instance of CLASS in NAMESPACE for each line of standard input
# (Name=value or Name! for an empty array, tab-separated; array values
# comma-separated) through the server's HTTP port: neither cimmof nor cimcli
# gives a property an empty array, which OpenPegasus requires of a profile
# without sub-profiles.
create_instances() {
  local code
  code=$(
    cat <<'PY'
import http.client, sys
from xml.sax.saxutils import escape
port, namespace, cls = sys.argv[1:]
types = {"RegisteredProfile": "uint16", "RegisteredSubProfiles": "uint16"}
arrays = {"RegisteredSubProfiles", "SubProfileVersions", "OtherRegisteredSubProfiles",
          "OtherSubProfileOrganizations", "ConformingElements"}
for line in sys.stdin.read().splitlines():
    props = []
    for item in line.split("\t"):
        name, value = (item[:-1], "") if item.endswith("!") else item.split("=", 1)
        kind = types.get(name, "string")
        if name in arrays:
            values = "".join("<VALUE>%s</VALUE>" % escape(v) for v in value.split(",") if v)
            props.append('<PROPERTY.ARRAY NAME="%s" TYPE="%s"><VALUE.ARRAY>%s</VALUE.ARRAY>'
                         "</PROPERTY.ARRAY>" % (name, kind, values))
        else:
            props.append('<PROPERTY NAME="%s" TYPE="%s"><VALUE>%s</VALUE></PROPERTY>'
                         % (name, kind, escape(value)))
    path = "".join('<NAMESPACE NAME="%s"/>' % n for n in namespace.split("/"))
    body = ('<?xml version="1.0" encoding="utf-8"?><CIM CIMVERSION="2.0" DTDVERSION="2.0">'
            '<MESSAGE ID="1" PROTOCOLVERSION="1.0"><SIMPLEREQ><IMETHODCALL NAME="CreateInstance">'
            "<LOCALNAMESPACEPATH>%s</LOCALNAMESPACEPATH><IPARAMVALUE NAME=\"NewInstance\">"
            '<INSTANCE CLASSNAME="%s">%s</INSTANCE></IPARAMVALUE></IMETHODCALL></SIMPLEREQ>'
            "</MESSAGE></CIM>" % (path, cls, "".join(props)))
    connection = http.client.HTTPConnection("localhost", int(port))
    connection.request("POST", "/cimom", body.encode(), {
        "Content-Type": "application/xml; charset=utf-8", "CIMOperation": "MethodCall",
        "CIMMethod": "CreateInstance", "CIMObject": namespace.replace("/", "%2F")})
    answer = connection.getresponse().read().decode()
    if "<ERROR" in answer or "<IRETURNVALUE>" not in answer:
        sys.exit("register: the server refused %s %s: %s" % (cls, line.split("\t")[2], answer))
PY
  )
  python3 -c "$code" "$@"
}

register_pegasus() {
  local commands=(cimmof cimprovider cimconfig cimcli)
  local P
  P=$(find_server OpenPegasus "install the prebuilt one with 'tools/dev.sh server pegasus'" /opt/pegasus /usr/local /usr)
  local interop=root/PG_InterOp
  local modules
  modules=$("$P/bin/cimprovider" -l -s 2>&1) ||
    die "OpenPegasus is not running (start it first${P:+, e.g. $P/bin/pegasus-start}): $modules"
  # Third-party providers go into the last directory of providerDir.
  local dirs
  dirs=$("$P/bin/cimconfig" -g providerDir -c 2>/dev/null | sed -n 's/^Current value: *//p')
  place_module "${dirs##*:}"
  if printf '%s\n' "$modules" | awk '{ print $1 }' | grep -qx "$module_name"; then
    "$P/bin/cimprovider" -r -m "$module_name" >/dev/null
  fi
  # Removing the module leaves its profile capabilities behind.
  local path
  "$P/bin/cimcli" ni -n "$interop" PG_ProviderProfileCapabilities 2>/dev/null |
    awk -v m="ProviderModuleName=\"$module_name\"" 'index($0, m)' | while read -r path; do
      "$P/bin/cimcli" di -n "$interop" "$path" >/dev/null
    done
  if $remove; then
    echo "Removed from OpenPegasus ($module_name); the classes stay in $namespace."
    return
  fi
  # A new namespace is empty: qualifiers, then the DMTF classes, then the
  # module's own (one of them Experimental, hence -aE). Classes there already
  # are kept as they are (-w: without a warning for each).
  "$P/bin/cimmof" -w -n "$namespace" "$data/dmtf_qualifiers.mof"
  "$P/bin/cimmof" -w -aE -n "$namespace" "$data/dmtf_classes.mof" "$data/tavrin.mof"
  local work
  work=$(mktemp -d)
  # shellcheck disable=SC2064
  trap "rm -rf '$work'" EXIT
  profile_capabilities rest >"$work/registration.mof"
  "$P/bin/cimmof" -n "$interop" "$work/registration.mof"
  local port
  port=$("$P/bin/cimconfig" -g httpPort -c 2>/dev/null | sed -n 's/^Current value: *//p')
  profile_capabilities only | create_instances "${port:-5988}" "$interop" PG_ProviderProfileCapabilities
  echo "Registered with OpenPegasus in $namespace and $interop ($module_name);"
  echo "in force at once, no restart needed."
  loader_note PEGASUS_LD_LIBRARY_PATH
}

register_"$server"
