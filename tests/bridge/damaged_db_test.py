#!/usr/bin/env python3
"""A missing or damaged database file stops the start-up with exit code 101 and the reason, and
the file and its write-ahead log stay byte for byte as they were: a program that took a missing
or empty file for a new database would overwrite the log that still holds the data."""
import os
import signal
import subprocess
import sys
import tempfile

from bridge_client import call, start, stop

bridge = sys.argv[1]


def refused(home):
    """(exit code, standard error) of a start that must end before it listens."""
    env = dict(os.environ, XDG_DATA_HOME=home)
    proc = subprocess.run([bridge], capture_output=True, env=env, text=True, timeout=60)
    assert "listening on" not in proc.stdout, proc.stdout
    return proc.returncode, proc.stderr.strip()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


with tempfile.TemporaryDirectory() as home:
    data = os.path.join(home, "com.kelmora.app")
    db = os.path.join(data, "kelmora.db")
    wal = db + "-wal"

    # Twenty titles, then a kill: the changes stay in the log beside the file.
    proc, base = start(bridge, home)
    for i in range(20):
        status, _ = call(base, "create_action", {"input": {"title": f"title {i}"}})
        assert status == 200, status
    proc.send_signal(signal.SIGKILL)
    proc.wait(timeout=30)
    whole_db, log = read(db), read(wal)
    assert len(log) > 0, "the changes sit in the log"
    shm = db + "-shm"
    index = read(shm) if os.path.exists(shm) else None  # the log's index, as the kill left it

    cases = [
        ("a missing file beside its log", None,
         f"The database {db} is missing while its log {wal} holds {len(log)} bytes of changes"),
        ("an empty file beside its log", b"",
         f"The database {db} is empty while its log {wal} holds {len(log)} bytes of changes"),
        ("text in place of the database", b"a note, not a database\n",
         f"The file {db} is not a database"),
    ]
    for what, content, reason in cases:
        if content is None:
            os.remove(db)
        else:
            write(db, content)
        code, text = refused(home)
        assert code == 101, (what, code, text)
        assert reason in text, (what, text)
        if content is None:
            assert not os.path.exists(db), what
        else:
            assert read(db) == content, what
        assert read(wal) == log, what
        assert (read(shm) if os.path.exists(shm) else None) == index, what

    # The log was kept whole: with the file put back, every title is there.
    write(db, whole_db)
    proc, base = start(bridge, home)
    try:
        status, listed = call(base, "list_actions", {"filter": None})
        assert status == 200, (status, listed)
        titles = sorted(a["title"] for a in listed)
        assert titles == sorted(f"title {i}" for i in range(20)), titles
        stop(proc)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait(timeout=30)
print("damaged database: ok")
