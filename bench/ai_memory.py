#!/usr/bin/env python3
"""The test bridge's resident memory over many AI calls against a chat service on 127.0.0.1.

    python3 bench/ai_memory.py BUILD [CALLS]

Runs CALLS (default 3000) streamed dump parses, then as many one-shot title rewrites, each waited
for to its end, and prints the bridge's resident memory, descriptors and threads every tenth of the
way, with the growth per call over the second half of each kind (where a heap that merely warms up
has levelled off)."""
import http.server
import json
import os
import queue
import sys
import tempfile
import threading

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "bridge"))
from bridge_client import call, read_events, start, stop  # noqa: E402

ANSWER = '[{"title":"交报告","dueDate":"2026-12-18"},{"title":"联系张三"}]'


class ChatService(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_POST(self):
        body = json.loads(self.rfile.read(int(self.headers["Content-Length"])))
        if body.get("stream"):
            self.send_response(200)
            self.send_header("Content-Type", "text/event-stream")
            self.send_header("Connection", "close")
            self.end_headers()
            for i in range(0, len(ANSWER), 7):
                chunk = {"choices": [{"index": 0, "delta": {"content": ANSWER[i:i + 7]}}]}
                self.wfile.write(("data: " + json.dumps(chunk, ensure_ascii=False) + "\n\n").encode())
            self.wfile.write(b"data: [DONE]\n\n")
            self.close_connection = True
            return
        reply = json.dumps({"choices": [{"index": 0, "message": {"role": "assistant", "content": "标题"},
                                         "finish_reason": "stop"}]}).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)


def sample(pid):
    with open(f"/proc/{pid}/status") as f:
        fields = dict(line.split(":", 1) for line in f)
    return (int(fields["VmRSS"].split()[0]), len(os.listdir(f"/proc/{pid}/fd")),
            int(fields["Threads"]))


def main():
    build, calls = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 3000
    service = http.server.ThreadingHTTPServer(("127.0.0.1", 0), ChatService)
    threading.Thread(target=service.serve_forever, daemon=True).start()
    config = {"apiUrl": f"http://127.0.0.1:{service.server_address[1]}/v1", "apiKey": "sk-bench",
              "modelName": "m"}
    with tempfile.TemporaryDirectory() as home:
        proc, base = start(os.path.join(build, "tests", "bridge", "kelmora-test-bridge"), home)
        try:
            events, ready = queue.Queue(), threading.Event()
            threading.Thread(target=read_events, args=(base, events, ready), daemon=True).start()
            ready.wait()
            assert call(base, "set_ai_config", {"config": config})[0] == 200
            context = {"text": "周五前交报告", "projects": [], "persons": [], "today": "2026-12-15"}
            for kind in ("ai_parse_dump_stream", "ai_optimize_title"):
                rss = []
                for n in range(calls):
                    if kind == "ai_parse_dump_stream":
                        sid = f"s{n}"
                        assert call(base, kind, {"context": context, "sessionId": sid})[0] == 200
                        while True:
                            e = events.get(timeout=60)
                            if e["payload"].get("sessionId") == sid and e["event"] != "dump-parse-item":
                                break
                    else:
                        assert call(base, kind, {"context": {"title": "登录"}})[0] == 200
                    if (n + 1) % max(1, calls // 10) == 0:
                        kib, fds, threads = sample(proc.pid)
                        rss.append((n + 1, kib))
                        print(f"{kind:22} {n + 1:6} calls  {kib / 1024:7.1f} MiB  {fds} fds  {threads} threads")
                half = [r for r in rss if r[0] > calls // 2]
                if len(half) >= 2:
                    per_call = (half[-1][1] - half[0][1]) * 1024 / (half[-1][0] - half[0][0])
                    print(f"{kind:22} second half: {per_call:.0f} bytes a call")
            stop(proc)
        finally:
            if proc.poll() is None:
                proc.kill()


main()
