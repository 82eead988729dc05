"""A scripted client of the language server: JSON-RPC over pipes to the real
binary, one message at a time, with the replies read back by their ids."""
import json
import os
import subprocess
import select
import time


class Client:
    def __init__(self, argv, env=None):
        self.p = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, env=env)
        self.buf = b""
        self.next_id = 0
        self.notes = []  # notifications the server sent, in order
        # TAKEOFF_LSP_RECORD=DIR keeps what each client sent, a session a
        # file, as seeds for the message fuzzer (tools/fuzz).
        self.record = [] if os.environ.get("TAKEOFF_LSP_RECORD") else None

    def send_raw(self, data):
        if self.record is not None:
            self.record.append(data)
        self.p.stdin.write(data)
        self.p.stdin.flush()

    def send(self, message):
        body = json.dumps(message).encode()
        self.send_raw(b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def read_message(self, timeout=20):
        deadline = time.time() + timeout
        while True:
            head, sep, rest = self.buf.partition(b"\r\n\r\n")
            if sep:
                length = None
                for line in head.split(b"\r\n"):
                    k, _, v = line.partition(b":")
                    if k.strip().lower() == b"content-length":
                        length = int(v.strip())
                assert length is not None, head
                if len(rest) >= length:
                    self.buf = rest[length:]
                    return json.loads(rest[:length])
            left = deadline - time.time()
            if left <= 0:
                raise TimeoutError("no message from the server")
            r, _, _ = select.select([self.p.stdout], [], [], left)
            if not r:
                continue
            chunk = os.read(self.p.stdout.fileno(), 1 << 20)
            if not chunk:
                raise EOFError("the server closed its output")
            self.buf += chunk

    def request(self, method, params=None, timeout=20):
        self.next_id += 1
        msg = {"jsonrpc": "2.0", "id": self.next_id, "method": method}
        if params is not None:
            msg["params"] = params
        self.send(msg)
        return self.reply(self.next_id, timeout)

    def reply(self, id_, timeout=20):
        while True:
            m = self.read_message(timeout)
            if "method" in m and "id" not in m:
                self.notes.append(m)
                continue
            if m.get("id") == id_:
                return m
            raise AssertionError("unexpected message %r" % m)

    def notify(self, method, params=None):
        msg = {"jsonrpc": "2.0", "method": method}
        if params is not None:
            msg["params"] = params
        self.send(msg)

    def diagnostics(self, uri, timeout=20):
        """The next diagnostics published for uri."""
        for i, n in enumerate(self.notes):
            if n["method"] == "textDocument/publishDiagnostics" and n["params"]["uri"] == uri:
                del self.notes[i]
                return n["params"]
        while True:
            m = self.read_message(timeout)
            if m.get("method") == "textDocument/publishDiagnostics" and m["params"]["uri"] == uri:
                return m["params"]
            self.notes.append(m)

    def close(self, timeout=20):
        if self.record is not None:
            d = os.environ["TAKEOFF_LSP_RECORD"]
            os.makedirs(d, exist_ok=True)
            with open(os.path.join(d, "session-%d-%d.bin" % (os.getpid(), id(self))), "wb") as f:
                f.write(b"".join(self.record))
        self.p.stdin.close()
        try:
            return self.p.wait(timeout)
        finally:
            self.p.stdout.close()
            self.p.stderr.close()
