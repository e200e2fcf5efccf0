#!/usr/bin/env python3
"""Drives kelmora-test-bridge as an outside script would: an empty data directory, then the
settings and changelog commands over HTTP."""
import json
import os
import subprocess
import sys
import tempfile
import urllib.error
import urllib.parse
import urllib.request

bridge = sys.argv[1]


def call(base, name, args, body=None, content_type="application/json"):
    data = json.dumps(args).encode() if body is None else body
    req = urllib.request.Request(base + "/invoke/" + name, data=data, method="POST",
                                 headers={"Content-Type": content_type})
    try:
        with urllib.request.urlopen(req, timeout=30) as r:
            return r.status, json.loads(r.read())
    except urllib.error.HTTPError as e:
        return e.code, json.loads(e.read())


def nested(depth):
    return b"[" * depth + b"]" * depth


big = "x" * (3 << 20)

with tempfile.TemporaryDirectory() as home:
    env = dict(os.environ, XDG_DATA_HOME=home)
    proc = subprocess.Popen([bridge], stdout=subprocess.PIPE, env=env, text=True)
    try:
        first = proc.stdout.readline().strip()
        assert first.startswith("listening on http://127.0.0.1:"), first
        base = first[len("listening on "):]
        checks = [
            (call(base, "get_setting", {"key": "notification_enabled"}), (200, None)),
            (call(base, "set_setting", {"key": "notification_enabled", "value": "false"}), (200, None)),
            (call(base, "get_setting", {"key": "notification_enabled"}), (200, "false")),
            (call(base, "get_setting", {}),
             (400, "invalid args `key` for command `get_setting`: command get_setting missing required key key")),
            (call(base, "set_setting", {"key": "a", "value": True}),
             (400, "invalid args `value` for command `set_setting`: invalid type: boolean `true`, expected a string")),
            (call(base, "get%20setting", {}), (400, "Command get setting not found")),
            # A body that is not JSON reaches no command, not even one without arguments.
            (call(base, "get_changelog", None, body=b"not json"),
             (400, "the request body is not JSON: syntax error")),
            # Raw bytes are what a command taking values cannot use.
            (call(base, "get_setting", None, body=b"\x01\x02", content_type="application/octet-stream"),
             (400, "invalid args `key` for command `get_setting`: command get_setting expected a value "
                   "for key key but the IPC call used a bytes payload")),
            # A key twice is the decoder's error, as from the page.
            (call(base, "get_setting", None, body=b'{"key":"a","key":"b"}'),
             (400, "invalid args `key` for command `get_setting`: duplicate field `key`")),
            # As deep as the page's own messages may nest, and no deeper.
            (call(base, "get_setting", None, body=b'{"key":"notification_enabled","x":' + nested(30) + b'}'),
             (200, "false")),
            (call(base, "get_setting", None, body=b'{"key":"notification_enabled","x":' + nested(31) + b'}'),
             (400, "the request body is not JSON: it nests deeper than 31 levels")),
            # Bodies far beyond a MiB (image uploads are arrays of numbers).
            (call(base, "set_setting", {"key": "big", "value": big}), (200, None)),
            (call(base, "get_setting", {"key": "big"}), (200, big)),
        ]
        # Local files through the asset route, streamed: a file far larger than the bridge may
        # hold in memory arrives whole, and the bridge's peak memory stays far below its size.
        images = os.path.join(home, "com.kelmora.app", "images")
        os.makedirs(images, exist_ok=True)
        small = os.path.join(images, "s.png")
        with open(small, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\nsmall")
        large = os.path.join(images, "large.bin")
        large_size = 512 << 20
        with open(large, "wb") as f:
            f.truncate(large_size)  # sparse: no disk space taken
        asset = base + "/asset/" + urllib.parse.quote(small, safe="")
        with urllib.request.urlopen(asset, timeout=30) as r:
            assert (r.status, r.headers["Content-Type"], r.read()) == (200, "image/png", b"\x89PNG\r\n\x1a\nsmall")
        received = 0
        with urllib.request.urlopen(base + "/asset/" + urllib.parse.quote(large, safe=""), timeout=120) as r:
            assert int(r.headers["Content-Length"]) == large_size
            while chunk := r.read(1 << 20):
                received += len(chunk)
        assert received == large_size, received
        with open(f"/proc/{proc.pid}/status") as f:
            peak_kb = next(int(line.split()[1]) for line in f if line.startswith("VmHWM:"))
        assert peak_kb * 1024 < large_size // 2, f"the bridge held {peak_kb} kB at its peak"
        status, changelog = call(base, "get_changelog", {})
        assert status == 200 and isinstance(changelog, list) and changelog[0]["version"], changelog
        for got, want in checks:
            assert got == want, f"{got} != {want}"
        assert os.path.isfile(os.path.join(home, "com.kelmora.app", "kelmora.db"))
    finally:
        proc.terminate()
        proc.wait(timeout=10)
print("bridge: ok")
