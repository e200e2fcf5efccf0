"""What the bridge scripts share: starting kelmora-test-bridge on a data directory and calling it
over HTTP."""
import json
import os
import subprocess
import urllib.error
import urllib.request


def call(base, name, args):
    """(HTTP status, decoded JSON answer) of one command."""
    return request(base + "/invoke/" + name, json.dumps(args).encode())


def request(url, body=None):
    req = urllib.request.Request(url, data=body, method="POST" if body is not None else "GET",
                                 headers={"Content-Type": "application/json"})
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
