"""What the bridge scripts share: starting kelmora-test-bridge on an empty data directory and
calling its commands over HTTP."""
import json
import subprocess
import urllib.error
import urllib.request


def start(bridge, env):
    """The bridge process and its base address, once it listens."""
    proc = subprocess.Popen([bridge], stdout=subprocess.PIPE, env=env, text=True)
    first = proc.stdout.readline().strip()
    if not first.startswith("listening on http://127.0.0.1:"):
        proc.terminate()
        raise AssertionError(first)
    return proc, first[len("listening on "):]


def call(base, name, args):
    """(HTTP status, decoded JSON answer) of one command."""
    req = urllib.request.Request(base + "/invoke/" + name, data=json.dumps(args).encode(), method="POST",
                                 headers={"Content-Type": "application/json"})
    try:
        with urllib.request.urlopen(req, timeout=30) as r:
            return r.status, json.loads(r.read())
    except urllib.error.HTTPError as e:
        return e.code, json.loads(e.read())
