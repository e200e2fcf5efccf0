#!/usr/bin/env python3
"""Drives kelmora-test-bridge as an outside script would: an empty data directory, then the
settings and changelog commands, the record of side effects, the tray and the dialog answer over
HTTP."""
import os
import subprocess
import sys
import tempfile

from bridge_client import call, request, start

bridge = sys.argv[1]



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
        ]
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
    finally:
        proc.terminate()
        proc.wait(timeout=10)

# A relative answer is refused at start.
with tempfile.TemporaryDirectory() as home:
    env = dict(os.environ, XDG_DATA_HOME=home, KELMORA_BRIDGE_DIALOG_ANSWER="relative/path")
    done = subprocess.run([bridge], env=env, capture_output=True, text=True, timeout=30)
    assert done.returncode == 2 and "absolute path" in done.stderr, (done.returncode, done.stderr)
print("bridge: ok")
