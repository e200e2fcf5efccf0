#!/usr/bin/env python3
"""Drives kelmora-test-bridge as an outside script would: an empty data directory, then the
settings and changelog commands over HTTP."""
import os
import sys
import tempfile

from bridge_client import call, start

bridge = sys.argv[1]

with tempfile.TemporaryDirectory() as home:
    env = dict(os.environ, XDG_DATA_HOME=home)
    proc, base = start(bridge, env)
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
    finally:
        proc.terminate()
        proc.wait(timeout=10)
print("bridge: ok")
