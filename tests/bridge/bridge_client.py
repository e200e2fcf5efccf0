"""What the bridge scripts share: starting kelmora-test-bridge on a data directory and calling it
over HTTP."""
import http.client
import json
import os
import signal
import subprocess
import urllib.error
import urllib.request


def call(base, name, args, body=None, content_type="application/json"):
    """(HTTP status, decoded JSON answer) of one command; `body` sends raw bytes instead of `args`."""
    data = json.dumps(args).encode() if body is None else body
    return request(base + "/invoke/" + name, data, content_type)


def request(url, body=None, content_type="application/json"):
    req = urllib.request.Request(url, data=body, method="POST" if body is not None else "GET",
                                 headers={"Content-Type": content_type})
    try:
        with urllib.request.urlopen(req, timeout=30) as r:
            return r.status, json.loads(r.read())
    except urllib.error.HTTPError as e:
        return e.code, json.loads(e.read())


def start(bridge, home, **extra):
    """The bridge process on the data home `home` and its base address, once it listens."""
    env = {k: v for k, v in os.environ.items() if k != "KELMORA_BRIDGE_DIALOG_ANSWER"}
    env.update(XDG_DATA_HOME=home, **extra)
    proc = subprocess.Popen([bridge], stdout=subprocess.PIPE, env=env, text=True)
    first = proc.stdout.readline().strip()
    assert first.startswith("listening on http://127.0.0.1:"), first
    return proc, first[len("listening on "):]


def stop(proc):
    """Ends the bridge as the test runners do, by SIGTERM, and checks that the signal ended it: in
    the sanitizer build the bridge first looks for leaked memory, and a leak ends it with the
    sanitizer's report (on standard error) and exit code instead."""
    proc.terminate()
    code = proc.wait(timeout=60)
    assert code == -signal.SIGTERM, f"the bridge ended with {code} on SIGTERM, not by the signal"


def read_events(base, out, ready):
    """Puts each event of the bridge's stream into the queue `out` as {"event", "payload"}; sets
    `ready` once the stream is open. Runs until the bridge ends the stream."""
    host, port = base[len("http://"):].split(":")
    conn = http.client.HTTPConnection(host, int(port), timeout=120)
    conn.request("GET", "/events")
    resp = conn.getresponse()
    ready.set()
    while line := resp.readline():
        line = line.decode().strip()
        if line.startswith("data: "):
            out.put(json.loads(line[len("data: "):]))
