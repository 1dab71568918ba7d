#!/usr/bin/env python3
"""A CIM-XML indication listener, and the check of what it received.

    alerts.py listen [--port N] [--props P1,P2]
        listens on 127.0.0.1:N (default 5999) for the export requests a CIM
        server sends to a CIM_ListenerDestinationCIMXML, answers each as a
        listener must, and prints each indication as one JSON line
        ({"class": ..., "Property": value, ...}; only P1,P2 when given)
    alerts.py check RECEIVED [--wait SECONDS]
        waits until RECEIVED (the lines of `listen`) holds as many indications
        as `tvrncli ind` gives on the same simulator fixture, then compares
        them: the same MessageIDs, severities and texts, unique
        SequenceNumbers, and what the fixture "alerts" must give

tvrncli runs as check.py runs it (--tvrncli, --module), with the environment
it is given: LD_LIBRARY_PATH and TVRN_SIM_FIXTURE as the server's.
"""

import argparse
import collections
import http.server
import json
import os
import re
import subprocess
import sys
import threading
import time
import xml.etree.ElementTree as ET

# What the events of the simulator's "alerts" fixture become, in the order of
# its events: (MessageID, PerceivedSeverity) of the standard form, then of the
# vendor form. The identifier is TVRN and the code (category << 16 | id); the
# vendor form adds PROP and maps the event's severity exactly (1 critical 6,
# 2 major 5, 3 warning 3, 4 information 2) where the standard form folds 2
# into 6.
ALERTS_FIXTURE = [
    ("TVRN131073", 2), ("PROPTVRN131073", 2),  # port logged in
    ("PROPTVRN262145", 2),  # remote port: vendor form only
    ("PLAT260", 2), ("PROPTVRN655363", 2),  # Ethernet interface enabled
    ("PLAT261", 3), ("PROPTVRN655364", 3),  # ... disabled
    ("TVRN655361", 2), ("PROPTVRN655361", 2),  # Ethernet link up
    ("TVRN655362", 6), ("PROPTVRN655362", 2),  # link down: critical
    ("TVRN131083", 6), ("PROPTVRN131083", 6),  # severity 1
    ("TVRN131083", 6), ("PROPTVRN131083", 5),  # severity 2
    ("TVRN131077", 0), ("PROPTVRN131077", 0),  # severity 7: unknown
    ("TVRN131078", 3), ("PROPTVRN131078", 3),  # POM level
    ("TVRN131085", 2), ("PROPTVRN131085", 2),  # fabric WWN changed
    ("TVRN196609", 2), ("PROPTVRN196609", 2),  # logical port created
    ("PROPTVRN327683", 3),  # IT nexus lost: vendor form only
    ("TVRN524290", 2), ("PROPTVRN524290", 2),  # audit
    ("PROPTVRN589826", 6),  # firmware: vendor form only
    ("Unknown", 2), ("PROPUnknown", 2),  # category 0
    ("Unknown", 2), ("PROPUnknown", 2),  # category 13
    ("TVRN131074", 2), ("PROPTVRN131074", 2),  # port logged out, after the refused
]

# Compared between the server's indications and tvrncli's; times differ, and
# the server may number indications itself.
COMPARED = ["MessageID", "PerceivedSeverity", "Message", "MessageArguments", "AlertingManagedElement",
            "Description", "RecommendedActions", "OwningEntity", "AlertType", "Category", "EventID"]


# ---------------------------------------------------------------------------
# The listener
# ---------------------------------------------------------------------------
def _value(prop):
    """A PROPERTY or PROPERTY.ARRAY as text, a list of texts, or None."""
    array = prop.find("VALUE.ARRAY")
    if array is not None:
        return [v.text or "" for v in array.findall("VALUE")]
    value = prop.find("VALUE")
    return None if value is None else value.text or ""


def indications(body):
    """The message id and the indications (dicts) of an export request;
    ValueError when it is not one."""
    root = ET.fromstring(body)
    message = root.find("MESSAGE")
    if root.tag != "CIM" or message is None:
        raise ValueError("not a CIM message")
    calls = message.findall("SIMPLEEXPREQ/EXPMETHODCALL") + message.findall(
        "MULTIEXPREQ/SIMPLEEXPREQ/EXPMETHODCALL")
    if not calls or any(c.get("NAME", "").lower() != "exportindication" for c in calls):
        raise ValueError("not an ExportIndication request")
    out = []
    for call in calls:
        for instance in call.findall("EXPPARAMVALUE/INSTANCE"):
            ind = {"class": instance.get("CLASSNAME")}
            for prop in instance:
                if prop.tag.startswith("PROPERTY"):
                    value = _value(prop)
                    if value is not None:
                        ind[prop.get("NAME")] = value
            out.append(ind)
    return message.get("ID"), len(calls), out


_RESPONSE = ('<?xml version="1.0" encoding="utf-8" ?>\n<CIM CIMVERSION="2.0" DTDVERSION="2.0">'
             '<MESSAGE ID="%s" PROTOCOLVERSION="1.0">%s</MESSAGE></CIM>\n')
_SIMPLE = '<SIMPLEEXPRSP><EXPMETHODRESPONSE NAME="ExportIndication"/></SIMPLEEXPRSP>'


class Listener(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # servers keep the connection for the next one
    props = None
    printing = threading.Lock()

    def _answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):  # noqa: N802
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        if self.headers.get("CIMExport") != "MethodRequest":
            return self._answer(400, headers=[("CIMError", "unsupported-operation")])
        try:
            message_id, calls, found = indications(body)
        except (ET.ParseError, ValueError):
            return self._answer(400, headers=[("CIMError", "request-not-well-formed")])
        with self.printing:  # servers send on several connections at once
            for ind in found:
                shown = ind if not self.props else {k: v for k, v in ind.items() if k in self.props}
                print(json.dumps(shown), flush=True)
        reply = _SIMPLE if calls == 1 and b"MULTIEXPREQ" not in body else (
            "<MULTIEXPRSP>%s</MULTIEXPRSP>" % (_SIMPLE * calls))
        self._answer(200, (_RESPONSE % (message_id, reply)).encode(),
                     [("Content-Type", 'application/xml; charset="utf-8"'), ("CIMExport", "MethodResponse")])

    def log_message(self, *args):
        pass


def listen(port, props):
    Listener.props = set(["class"] + props.split(",")) if props else None
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Listener)
    print("listening on http://127.0.0.1:%d" % port, file=sys.stderr, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


# ---------------------------------------------------------------------------
# The check
# ---------------------------------------------------------------------------
_MOF_PROP = re.compile(r"^\s+(\w+) = (.*);$")


def _mof_value(text):
    if text.startswith("{"):
        return [json.loads(v) for v in re.findall(r'"(?:[^"\\]|\\.)*"', text)] or re.findall(r"[^{},\s]+", text)
    return json.loads(text) if text.startswith('"') else text


def tvrncli_indications(args):
    """The indications `tvrncli ind` prints, as dicts of texts."""
    argv = [args.tvrncli, "--module", args.module, "--no-class-defaults", "ind", "TAVRIN_AlertIndication",
            "5"]
    p = subprocess.run(argv, capture_output=True, text=True)
    if p.returncode != 0:
        raise SystemExit("tvrncli ind failed: %s" % p.stderr.strip())
    out, ind = [], None
    for line in p.stdout.splitlines():
        if line.startswith("instance of "):
            ind = {"class": line.split()[2]}
        elif line.startswith("};"):
            out.append(ind)
        elif ind is not None and _MOF_PROP.match(line):
            name, value = _MOF_PROP.match(line).groups()
            ind[name] = _mof_value(value)
    return out


def _key(ind):
    return json.dumps([ind.get(p) if not isinstance(ind.get(p), int) else str(ind[p]) for p in COMPARED])


def _differences(one, these, other, those):
    """What one multiset has that the other lacks, both ways."""
    these, those = collections.Counter(these), collections.Counter(those)
    return (["only from %s: %s" % (one, k) for k in (these - those).elements()] +
            ["only from %s: %s" % (other, k) for k in (those - these).elements()])


def received(path):
    with open(path) as f:
        return [json.loads(line) for line in f if line.strip()]


def check(args):
    expected = tvrncli_indications(args)
    deadline = time.monotonic() + args.wait
    while len(received(args.received)) < len(expected) and time.monotonic() < deadline:
        time.sleep(0.5)
    time.sleep(2)  # one too many would come now
    got = received(args.received)
    faults = []
    if len(got) != len(expected):
        faults.append("the server delivered %d indications, tvrncli %d" % (len(got), len(expected)))
    numbers = [ind.get("SequenceNumber") for ind in got]
    if None in numbers or len(set(numbers)) != len(numbers):
        faults.append("SequenceNumbers not unique: %s" % numbers)
    faults += _differences("tvrncli", map(_key, expected), "the server", map(_key, got))
    if os.environ.get("TVRN_SIM_FIXTURE") == "alerts":
        pairs = [(ind.get("MessageID"), int(ind.get("PerceivedSeverity", -1))) for ind in got]
        faults += _differences("the alerts host's events", ALERTS_FIXTURE, "the server", pairs)
    for fault in faults:
        print("DIFFERS: %s" % fault)
    print("alerts: %d indications from the server, %d from tvrncli" % (len(got), len(expected)))
    return 1 if faults else 0


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = ap.add_subparsers(dest="command", required=True)
    li = sub.add_parser("listen")
    li.add_argument("--port", type=int, default=5999)
    li.add_argument("--props")
    ch = sub.add_parser("check")
    ch.add_argument("received")
    ch.add_argument("--wait", type=float, default=60)
    ch.add_argument("--tvrncli", default="build/bin/tvrncli")
    ch.add_argument("--module", default="/usr/local/lib/cmpi/libtvrnprovider.so")
    args = ap.parse_args(argv)
    return listen(args.port, args.props) if args.command == "listen" else check(args)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
