#!/usr/bin/env python3
"""Drives kelmora-test-bridge as an outside script would: an empty data directory, then the
settings and changelog commands, the record of side effects, the tray and the dialog answer over
HTTP.
    bridge_test.py BRIDGE VERSION"""
import os
import shutil
import subprocess
import sys
import tempfile
import urllib.parse
import urllib.request

from bridge_client import call, request, start, stop

bridge, version = sys.argv[1], sys.argv[2]


def nested(depth):
    return b"[" * depth + b"]" * depth


big = "x" * (3 << 20)

with tempfile.TemporaryDirectory() as home:
    proc, base = start(bridge, home)
    try:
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

        # Nothing recorded yet; dialogs are cancelled without an answer set.
        empty = {"notifications": [], "opened": [], "analytics": [], "window": []}
        assert request(base + "/__bridge/recorded") == (200, empty), request(base + "/__bridge/recorded")
        assert call(base, "select_backup_directory", {}) == (200, None)

        # Side effects come back in the order they happened.
        assert call(base, "plugin:aptabase|track_event", {"name": "app_launched"}) == (200, None)
        assert call(base, "plugin:aptabase|track_event",
                    {"name": "focus_mode_started", "props": {"duration_minutes": 45}}) == (200, None)
        assert call(base, "open_url", {"url": "https://example.org/a?b=1"}) == (200, None)
        assert call(base, "plugin:window|show", {"label": "main"}) == (200, None)
        assert call(base, "plugin:notification|notify", {"options": {"title": "T", "body": "B"}})[0] == 200
        status, recorded = request(base + "/__bridge/recorded")
        assert status == 200
        assert recorded == {
            "notifications": [{"title": "T", "body": "B"}],
            "opened": ["https://example.org/a?b=1"],
            "analytics": [{"name": "app_launched", "props": None},
                          {"name": "focus_mode_started", "props": {"duration_minutes": 45}}],
            "window": ["show"],
        }, recorded

        # The tray's quick-capture entry shows and focuses the window, then tells the page.
        assert request(base + "/__bridge/tray/capture", b"") == (200, None)
        assert request(base + "/__bridge/recorded")[1]["window"] == ["show", "show", "set_focus"]
        for bad in ["nope", "", "%20"]:
            status, text = request(base + "/__bridge/tray/" + bad, b"")
            assert status == 404 and text.startswith("no tray menu entry"), (bad, status, text)

        # "quit" answers, then ends the bridge with exit code 0.
        assert request(base + "/__bridge/tray/quit", b"") == (200, None)
        assert proc.wait(timeout=10) == 0
    finally:
        if proc.poll() is None:
            proc.terminate()
            proc.wait(timeout=10)

# Every file and folder dialog answers the path given in the environment.
with tempfile.TemporaryDirectory() as home:
    chosen = os.path.join(home, "chosen folder")
    proc, base = start(bridge, home, KELMORA_BRIDGE_DIALOG_ANSWER=chosen)
    try:
        assert call(base, "select_backup_directory", {}) == (200, chosen)
        assert call(base, "plugin:dialog|open", {"options": {"multiple": False}}) == (200, chosen)
        stop(proc)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait(timeout=10)

# A relative answer is refused at start.
with tempfile.TemporaryDirectory() as home:
    env = dict(os.environ, XDG_DATA_HOME=home, KELMORA_BRIDGE_DIALOG_ANSWER="relative/path")
    done = subprocess.run([bridge], env=env, capture_output=True, text=True, timeout=30)
    assert done.returncode == 2 and "absolute path" in done.stderr, (done.returncode, done.stderr)
# An update replaces the executable alone: the program answers the release notes it was built
# with, never those an earlier version left beside it (in the folder or below share/kelmora).
with tempfile.TemporaryDirectory() as root:
    stale = "## [1.13.0] - 2026-01-01\n### Added\n- The old notes\n"
    os.makedirs(os.path.join(root, "bin"))
    os.makedirs(os.path.join(root, "share", "kelmora"))
    for folder in ["bin", os.path.join("share", "kelmora")]:
        with open(os.path.join(root, folder, "CHANGELOG.md"), "w") as f:
            f.write(stale)
    updated = os.path.join(root, "bin", "kelmora-test-bridge")
    shutil.copy2(bridge, updated)
    home = os.path.join(root, "data")
    proc, base = start(updated, home)
    try:
        status, changelog = call(base, "get_changelog", {})
        assert status == 200 and changelog[0]["version"] == version, changelog
        assert all(e["version"] != "1.13.0" for e in changelog), changelog
    finally:
        proc.terminate()
        proc.wait(timeout=10)
print("bridge: ok")
