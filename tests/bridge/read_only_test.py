#!/usr/bin/env python3
"""A data folder or database that cannot be written stops the start-up with the reason, instead
of a program that starts and then fails every save. Run as root, the bridge runs as an ordinary
user, for whom file modes count."""
import os
import signal
import subprocess
import sys
import tempfile

bridge = sys.argv[1]
as_root = os.geteuid() == 0
user = 65534  # nobody


def start(home):
    """Starts the bridge on `home`; (exit code or None while it runs, first line of output)."""
    env = dict(os.environ, XDG_DATA_HOME=home)
    extra = {"user": user, "group": user, "extra_groups": []} if as_root else {}
    proc = subprocess.Popen([bridge], stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                            text=True, **extra)
    first = proc.stdout.readline().strip()
    if first.startswith("listening on "):
        proc.terminate()
        code = proc.wait(timeout=60)
        assert code == -signal.SIGTERM, f"ended with {code} on SIGTERM: {proc.stderr.read()}"
        return None, first
    code = proc.wait(timeout=30)
    return code, proc.stderr.read().strip()


with tempfile.TemporaryDirectory() as home:
    os.chmod(home, 0o755)
    data = os.path.join(home, "com.kelmora.app")
    os.mkdir(data)
    if as_root:
        os.chown(data, user, user)
    db = os.path.join(data, "kelmora.db")

    code, text = start(home)
    assert code is None, f"a writable folder must start: {code} {text}"
    assert os.path.isfile(db)

    os.chmod(data, 0o555)
    code, text = start(home)
    assert code == 101, (code, text)
    assert f"The data folder {data} is not writable: Permission denied" in text, text
    os.chmod(data, 0o755)

    os.chmod(db, 0o444)
    code, text = start(home)
    assert code == 101, (code, text)
    assert f"The database {db} is read-only: Permission denied" in text, text
    os.chmod(db, 0o644)

    code, text = start(home)
    assert code is None, f"writable again: {code} {text}"
print("read-only: ok")
