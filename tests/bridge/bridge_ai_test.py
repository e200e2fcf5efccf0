#!/usr/bin/env python3
"""Drives kelmora-test-bridge's AI commands against a chat-completions service on 127.0.0.1:
the settings, the connection test, the three rewrites, the one-shot dump parse and the streamed
dump parse with its events read from the bridge's event stream."""
import http.server
import json
import os
import queue
import stat
import sys
import tempfile
import threading

from bridge_client import call, read_events, start, stop

bridge = sys.argv[1]

DUMP_ANSWER = '[{"title":"交报告","dueDate":"2026-12-18"},{"title":"联系张三","waitingForPersonId":"7"}]'
requests = []


class ChatService(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_POST(self):
        body = json.loads(self.rfile.read(int(self.headers["Content-Length"])))
        requests.append((self.path, self.headers.get("Authorization"), body))
        dump = body["messages"][0]["content"].startswith("你是一个任务解析助手")
        if body.get("stream"):
            self.send_response(200)
            self.send_header("Content-Type", "text/event-stream")
            self.send_header("Connection", "close")
            self.end_headers()
            pieces = [DUMP_ANSWER[i:i + 7] for i in range(0, len(DUMP_ANSWER), 7)]
            chunks = [{"choices": [{"index": 0, "delta": {"content": p}, "finish_reason": None}]} for p in pieces]
            chunks.append({"choices": [{"index": 0, "delta": {}, "finish_reason": "stop"}]})
            for c in chunks:
                self.wfile.write(("data: " + json.dumps(c, ensure_ascii=False) + "\n\n").encode())
                self.wfile.flush()
            self.wfile.write(b"data: [DONE]\n\n")
            self.close_connection = True
            return
        content = DUMP_ANSWER if dump else " 优化后的标题：“修复登录页” "
        reply = json.dumps({"id": "c1", "object": "chat.completion", "created": 1, "model": "gpt-test-0101",
                            "choices": [{"index": 0, "message": {"role": "assistant", "content": content},
                                         "finish_reason": "stop"}]}).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)



service = http.server.ThreadingHTTPServer(("127.0.0.1", 0), ChatService)
threading.Thread(target=service.serve_forever, daemon=True).start()
api_url = f"http://127.0.0.1:{service.server_address[1]}/v1"

context = {"text": "周五前交报告，明天联系张三", "projects": [{"id": 1, "name": "收件箱"}],
           "persons": [{"id": 7, "name": "张三"}], "today": "2026-12-15"}
items = [
    {"title": "交报告", "projectId": None, "status": None, "energy": None, "dueDate": "2026-12-18",
     "plannedDate": None, "waitingForPersonId": None, "notes": None},
    {"title": "联系张三", "projectId": None, "status": None, "energy": None, "dueDate": None,
     "plannedDate": None, "waitingForPersonId": 7, "notes": None},
]

with tempfile.TemporaryDirectory() as home:
    proc, base = start(bridge, home)
    try:
        events = queue.Queue()
        ready = threading.Event()
        threading.Thread(target=read_events, args=(base, events, ready), daemon=True).start()
        assert ready.wait(10)

        config = {"apiUrl": api_url, "apiKey": "sk-bridge", "modelName": "gpt-test"}
        checks = [
            (call(base, "get_ai_config", {}),
             (200, {"apiUrl": "https://api.openai.com/v1", "apiKey": "", "modelName": "gpt-4o-mini"})),
            (call(base, "ai_optimize_title", {"context": {"title": "登录"}}), (400, "请先在设置中配置 AI")),
            (call(base, "test_ai_connection", {}),
             (200, {"success": False, "message": "请先完整配置 API URL、API Key 和模型名称"})),
            (call(base, "set_ai_config", {"config": config}), (200, None)),
            (call(base, "get_ai_config", {}), (200, config)),
            (call(base, "test_ai_connection", {}),
             (200, {"success": True, "message": "连接成功", "modelInfo": "gpt-test-0101"})),
            (call(base, "ai_optimize_title", {"context": {"title": "登录"}}), (200, "修复登录页")),
            (call(base, "ai_optimize_notes", {"context": {"title": "登录", "notes": None}}), (200, "修复登录页")),
            (call(base, "ai_optimize_progress",
                  {"context": {"content": "改了", "actionTitle": "登录", "history": ["开始"]}}), (200, "修复登录页")),
            (call(base, "ai_optimize_progress", {"context": {"content": "改了", "actionTitle": "登录"}}),
             (400, "invalid args `context` for command `ai_optimize_progress`: missing field `history`")),
            (call(base, "ai_parse_dump", {"context": context}), (200, items)),
            (call(base, "ai_parse_dump_stream", {"context": context, "sessionId": "s1"}), (200, None)),
        ]
        for got, want in checks:
            assert got == want, f"{got} != {want}"

        streamed = []
        while not streamed or streamed[-1]["event"] not in ("dump-parse-done", "dump-parse-error"):
            streamed.append(events.get(timeout=30))
        want = [
            {"event": "dump-parse-item", "payload": {"sessionId": "s1", "item": items[0], "index": 0}},
            {"event": "dump-parse-item", "payload": {"sessionId": "s1", "item": items[1], "index": 1}},
            {"event": "dump-parse-done", "payload": {"sessionId": "s1", "total": 2}},
        ]
        assert streamed == want, streamed

        paths = [r[0] for r in requests]
        assert paths == ["/v1/chat/completions"] * len(paths), paths
        assert all(r[1] == "Bearer sk-bridge" for r in requests), requests
        assert [r[2]["max_tokens"] for r in requests] == [10, 100, 500, 500, 2000, 2000], requests
        assert requests[-1][2]["stream"] is True

        stored = os.path.join(home, "com.kelmora.app", "ai_config.json")
        assert stat.S_IMODE(os.stat(stored).st_mode) == 0o600
        with open(stored, encoding="utf-8") as f:
            assert json.load(f) == {"ai_config": config}
        stop(proc)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait(timeout=10)
        service.shutdown()
print("bridge ai: ok")
