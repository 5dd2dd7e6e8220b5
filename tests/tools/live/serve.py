#!/usr/bin/python3
"""Serves the gallery over HTTP and runs a lesson live in its page.

    serve.py --build BUILD --source SOURCE [--gallery DIR] [--port P] [--sessions N] [--time-limit S]

The gallery, BUILD/gallery, is served on 127.0.0.1 (or --listen ADDRESS) at
port P (0: one the system picks); the address is printed on standard
output once the server listens. Each windowed program's page gets a
"Try it live" control. Pressing it asks for a session
(POST /live/NAME/session): the server starts, for that request alone,

  - a copy of the program's folder, BUILD/examples/NAME, in a session
    folder of its own (with Data leading to the suite's data, read only), so
    whatever the lesson writes lands there and the build is never written;
  - an X server of its own, TigerVNC's Xvnc, without TCP and without a
    socket file (its clients find it by its abstract socket, which leaves
    nothing behind whatever ends it), at the window's size, its framebuffer
    reachable only by a Unix socket in that folder, and clients admitted by
    a fresh authority cookie;
  - openbox with no menus, no key or mouse bindings, no decorations;
  - the program, from its copied folder, with the manifest's arguments.

The page's canvas (noVNC's client module) reaches the framebuffer through
a WebSocket to /live/session/TOKEN, TOKEN being 128 random bits; the
server relays it to the session's socket. Nothing in a request chooses a
program, an argument or a path: NAME must be a windowed program's name in
the manifest (BUILD/programs.tsv), else 404 before anything starts.
Requests whose Host is not this server's, or whose Origin is another's,
are refused with 403.

A session ends within a second of Stop or its WebSocket closing, within 5 s
of its browser going silent (the server pings every second), at the time
limit, or when the program ends; its processes share a process group that
is killed, and its folder is removed. Every process of a session is told
by the kernel to die with the server (PR_SET_PDEATHSIG), so killing the
server kills its sessions at once. Ctrl-C ends the server and every session.
"""

import argparse
import ctypes
import hmac
import html
import http.server
import json
import os
import queue
import re
import secrets
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

from websockify.websocket import WebSocket, WebSocketWantReadError
from websockify.websocketserver import WebSocketRequestHandlerMixIn

HERE = os.path.dirname(os.path.abspath(__file__))
NOVNC = "/usr/share/novnc"

# The client area each kind of window opens at (the programs set it), and so
# the size of the session's screen: the window fills it, and nothing lies
# beside it to click on.
WINDOW_SIZES = {"render-area": (400, 400), "examiner-viewer": (500, 390), "raw-window": (400, 400)}

PING_EVERY = 1.0       # seconds between the server's pings on a live socket
SILENT_LIMIT = 4.0     # a socket silent this long (no pong, no input) is gone
CONNECT_LIMIT = 15.0   # a session nobody connects to within this is ended

WARP_POINTER = """
import ctypes
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong] + [ctypes.c_int] * 2 + [ctypes.c_uint] * 2 + [ctypes.c_int] * 2
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
d = x.XOpenDisplay(None)
if not d:
    raise SystemExit("cannot open the session's display")
x.XWarpPointer(d, 0, x.XDefaultRootWindow(d), 0, 0, 0, 0, 0, 0)
x.XSync(d, 0)
x.XCloseDisplay(d)
"""

PR_SET_PDEATHSIG = 1
libc = ctypes.CDLL(None, use_errno=True)


def process_started(pid):
    """When process PID started, in clock ticks since boot; "" if there is none."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[19]
    except (OSError, IndexError):
        return ""


def log(*words):
    print(*words, file=sys.stderr, flush=True)


def read_manifest(build):
    """{name: (component, arguments)} of the windowed programs, as the build read the manifest."""
    programs = {}
    with open(os.path.join(build, "programs.tsv"), encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) >= 5 and fields[1] in WINDOW_SIZES:
                programs[fields[0]] = (fields[1], [] if fields[4] == "-" else fields[4].split())
    return programs


def authority_entry(cookie):
    """One Xauthority entry for any address and display (FamilyWild, no number)."""
    def counted(data):
        return struct.pack(">H", len(data)) + data
    return struct.pack(">H", 0xFFFF) + counted(b"") + counted(b"") + counted(b"MIT-MAGIC-COOKIE-1") + counted(cookie)


class Spawner:
    """Starts every session process from one thread that lives as long as the
    server: the kernel's parent-death signal follows the thread that forked a
    child, so a child forked from a request's thread would die with it."""

    def __init__(self):
        self.jobs = queue.Queue()
        threading.Thread(target=self.run, daemon=True, name="spawner").start()

    def run(self):
        while True:
            job, answer = self.jobs.get()
            try:
                answer.put((job(), None))
            except Exception as error:  # handed back to the caller
                answer.put((None, error))

    def popen(self, command, group, **options):
        def child():
            os.setpgid(0, group)
            libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)
        answer = queue.Queue()
        self.jobs.put((lambda: subprocess.Popen(command, preexec_fn=child, close_fds=True, **options), answer))
        process, error = answer.get()
        if error:
            raise error
        return process


class Session:
    def __init__(self, server, name):
        self.server, self.name = server, name
        self.token = secrets.token_hex(16)
        self.started = time.monotonic()
        self.last_heard = self.started
        self.connected = False
        self.ended = threading.Event()
        self.processes = []
        self.group = 0
        component, self.arguments = server.programs[name]
        self.width, self.height = WINDOW_SIZES[component]
        self.folder = tempfile.mkdtemp(prefix=name + ".", dir=server.sessions_root)
        self.socket_path = os.path.join(self.folder, "rfb.sock")

    def environment(self, display):
        env = {
            "PATH": "/usr/local/bin:/usr/bin:/bin",
            "HOME": self.folder,
            "LANG": os.environ.get("LANG", "C.UTF-8"),
            "DISPLAY": display,
            "XAUTHORITY": os.path.join(self.folder, "Xauthority"),
            "XDG_CONFIG_HOME": os.path.join(self.folder, "config"),
            "XDG_RUNTIME_DIR": os.path.join(self.folder, "runtime"),
            "XDG_SESSION_TYPE": "x11",
            "QT_QPA_PLATFORM": "xcb",
        }
        return env

    def start(self):
        build = self.server.build
        for sub in ("config", "runtime"):
            os.makedirs(os.path.join(self.folder, sub), mode=0o700)
        program_dir = os.path.join(self.folder, "examples", self.name)
        shutil.copytree(os.path.join(build, "examples", self.name), program_dir, symlinks=True)
        os.symlink(os.path.realpath(os.path.join(build, "Data")), os.path.join(self.folder, "Data"))
        with open(os.path.join(self.folder, "Xauthority"), "wb", opener=lambda p, f: os.open(p, f, 0o600)) as f:
            f.write(authority_entry(secrets.token_bytes(16)))
        rc = os.path.join(self.folder, "openbox.xml")
        shutil.copyfile(os.path.join(HERE, "openbox.xml"), rc)

        ready_read, ready_write = os.pipe()
        server_log = open(os.path.join(self.folder, "xvnc.log"), "wb")
        # 100 dots per inch, as the reference pictures' X server has: the
        # viewer lays its labels out by it. No TCP for X or for RFB (port -1);
        # the RFB socket is in the session's own folder. X clients reach it
        # by its abstract socket alone (-nolisten unix): an Xvnc that is
        # killed (the parent-death signal's SIGKILL, say) leaves its
        # /tmp/.X11-unix/XN behind, and Debian 12's weston, started later by
        # another user, cannot start beside that stale socket. An abstract
        # socket goes with its process, and with -displayfd the server takes
        # no lock file, so a session puts nothing in /tmp at all.
        xvnc = self.server.spawner.popen(
            ["Xvnc", "-displayfd", str(ready_write), "-geometry", f"{self.width}x{self.height}", "-depth", "24",
             "-dpi", "100", "-nolisten", "tcp", "-nolisten", "unix", "-auth", os.path.join(self.folder, "Xauthority"),
             "-rfbport", "-1", "-rfbunixpath", self.socket_path, "-rfbunixmode", "0600",
             "-SecurityTypes", "None", "-NeverShared", "-DisconnectClients=0", "-AcceptCutText=0",
             "-SendCutText=0", "-SetPrimary=0", "-SendPrimary=0", "-AcceptSetDesktopSize=0",
             "-desktop", self.name],
            0, cwd=self.folder, env=self.environment(""), stdin=subprocess.DEVNULL, stdout=server_log,
            stderr=server_log, pass_fds=(ready_write,))
        os.close(ready_write)
        self.group = xvnc.pid
        self.processes.append(xvnc)
        number = b""
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if not select.select([ready_read], [], [], max(0.0, deadline - time.monotonic()))[0]:
                break
            c = os.read(ready_read, 1)
            if not c or c == b"\n":
                break
            number += c
        os.close(ready_read)
        if not number:
            raise RuntimeError("the X server did not start")
        display = ":" + number.decode()
        with open(os.path.join(self.folder, "display"), "w") as f:
            f.write(display + "\n")
        env = self.environment(display)
        # Xvnc paints the pointer into the picture while it stands elsewhere
        # than where the viewer last put it, and a viewer that has sent no
        # position yet counts as at 0,0: the pointer is put there first, so
        # the lesson's window shows without it.
        subprocess.run(["/usr/bin/python3", "-c", WARP_POINTER], env=env, timeout=10, check=True)
        wm_log = open(os.path.join(self.folder, "openbox.log"), "wb")
        self.processes.append(self.server.spawner.popen(
            ["openbox", "--sm-disable", "--config-file", rc], self.group, cwd=self.folder, env=env,
            stdin=subprocess.DEVNULL, stdout=wm_log, stderr=wm_log))
        program_log = open(os.path.join(self.folder, "program.log"), "wb")
        self.program = self.server.spawner.popen(
            ["./" + self.name] + self.arguments, self.group, cwd=program_dir, env=env,
            stdin=subprocess.DEVNULL, stdout=program_log, stderr=program_log)
        self.processes.append(self.program)
        threading.Thread(target=self.watch, daemon=True, name="watch " + self.token[:6]).start()

    def watch(self):
        """Ends the session when its program ends, its time is up, or nobody is there."""
        while not self.ended.wait(0.1):
            now = time.monotonic()
            if self.program.poll() is not None:
                self.end("the program ended")
            elif now - self.started > self.server.time_limit:
                self.end("the time limit")
            elif not self.connected and now - self.started > CONNECT_LIMIT:
                self.end("nobody connected")
            elif self.connected and now - self.last_heard > SILENT_LIMIT:
                self.end("the browser went silent")

    def end(self, why):
        with self.server.lock:
            if self.ended.is_set():
                return
            self.ended.set()
            self.server.sessions.pop(self.token, None)
        log(f"session {self.name} {self.token[:6]}... ends: {why}")
        if self.group:
            for sig, grace in ((signal.SIGTERM, 0.4), (signal.SIGKILL, 2.0)):
                try:
                    os.killpg(self.group, sig)
                except ProcessLookupError:
                    break
                deadline = time.monotonic() + grace
                while time.monotonic() < deadline and any(p.poll() is None for p in self.processes):
                    time.sleep(0.02)
        for p in self.processes:
            try:
                p.wait(timeout=2)
            except subprocess.TimeoutExpired:
                p.kill()
        shutil.rmtree(self.folder, ignore_errors=True)


class LiveServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, address, build, source, gallery, max_sessions, time_limit, public_hosts):
        self.build, self.source = os.path.abspath(build), os.path.abspath(source)
        self.gallery = os.path.abspath(gallery or os.path.join(self.build, "gallery"))
        self.programs = read_manifest(self.build)
        self.max_sessions, self.time_limit = max_sessions, time_limit
        self.sessions, self.lock = {}, threading.Lock()
        self.spawner = Spawner()
        root = os.path.join(self.build, "live-sessions")
        os.makedirs(root, mode=0o700, exist_ok=True)
        # What a server killed before left behind (its processes died with
        # it): each server's folder is named by its process number and holds
        # the moment that process started, so a number taken again later (a
        # run in a process namespace of its own counts from 1 again) does not
        # make a dead server's folder look alive, nor this server's own.
        for left in os.listdir(root):
            if left.isdigit():
                try:
                    with open(os.path.join(root, left, "started")) as f:
                        started = f.read().strip()
                except OSError:
                    started = None
                if started is None or started != process_started(int(left)):
                    shutil.rmtree(os.path.join(root, left), ignore_errors=True)
        self.sessions_root = os.path.join(root, str(os.getpid()))
        os.makedirs(self.sessions_root, mode=0o700, exist_ok=True)
        with open(os.path.join(self.sessions_root, "started"), "w") as f:
            f.write(process_started(os.getpid()) + "\n")
        super().__init__(address, Handler)
        port = self.server_address[1]
        self.hosts = {f"127.0.0.1:{port}", f"localhost:{port}", f"[::1]:{port}"} | set(public_hosts)
        self.origins = {f"http://{h}" for h in self.hosts} | {f"https://{h}" for h in public_hosts}
        # Where the pages' relative links to the sources and references lead.
        self.source_prefix = os.path.relpath(self.source, self.gallery) + "/"

    def handle_error(self, request, client_address):
        # A browser that leaves mid-request is no fault of the server's.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)

    def new_session(self, name):
        with self.lock:
            if len(self.sessions) >= self.max_sessions:
                return None
            session = Session(self, name)
            self.sessions[session.token] = session
        try:
            session.start()
        except Exception:
            session.end("it could not start")
            raise
        return session

    def end_all(self):
        with self.lock:
            sessions = list(self.sessions.values())
        for s in sessions:
            s.end("the server stops")
        shutil.rmtree(self.sessions_root, ignore_errors=True)


class BinarySocket(WebSocket):
    # websockify 0.10 (Debian 12) makes the socket with no argument; 0.12
    # (Debian 13) hands it the request handler, for an answer this socket
    # writes itself as 0.10's does.
    def __init__(self, *request_handler):
        super().__init__()

    def select_subprotocol(self, protocols):
        return "binary" if "binary" in [p.strip() for p in protocols] else ""


LIVE_PAGE = re.compile(r"^/live/([^/]*)$")
SESSION_REQUEST = re.compile(r"^/live/([^/]*)/session$")
SESSION_PATH = re.compile(r"^/live/session/([^/]*)(/stop)?$")
TYPES = {".html": "text/html; charset=utf-8", ".css": "text/css", ".js": "text/javascript", ".png": "image/png",
         ".cpp": "text/plain; charset=utf-8", ".h": "text/plain; charset=utf-8", ".txt": "text/plain; charset=utf-8"}


class Handler(WebSocketRequestHandlerMixIn, http.server.BaseHTTPRequestHandler):
    SocketClass = BinarySocket
    protocol_version = "HTTP/1.1"
    server_version = "inventor-examples-live"

    def log_message(self, format, *args):
        if os.environ.get("EXAMPLES_LIVE_LOG"):
            super().log_message(format, *args)

    # Checks every request passes first.
    def foreign(self, needs_origin):
        if self.headers.get("Host", "") not in self.server.hosts:
            return True
        origin = self.headers.get("Origin")
        if origin is None:
            return needs_origin
        return origin not in self.server.origins

    def refuse(self, code, text):
        body = (text + "\n").encode()
        self.send_response(code)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def reply(self, body, content_type, code=200):
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.send_header("X-Content-Type-Options", "nosniff")
        self.end_headers()
        self.wfile.write(body)

    def path_only(self):
        return urllib.parse.unquote(urllib.parse.urlsplit(self.path).path, errors="strict")

    def do_GET(self):
        if self.foreign(needs_origin=False):
            return self.refuse(403, "Refused: this server answers only its own address.")
        try:
            path = self.path_only()
        except UnicodeDecodeError:
            return self.refuse(404, "No such page.")
        page = LIVE_PAGE.match(path)
        if page:
            name = page.group(1)
            if name not in self.server.programs:
                return self.refuse(404, "No windowed program of that name.")
            return self.lesson_page(name, live_address=True)
        if path == "/" or path == "":
            path = "/index.html"
        if path.startswith("/novnc/"):
            return self.static(NOVNC, path[len("/novnc/"):], ("core/", "vendor/"))
        if path == "/live.js":
            return self.static(HERE, "live.js", ("live.js",))
        for prefix, folder in (("/tests/references/", os.path.join(self.server.source, "tests", "references")),
                               ("/examples/", os.path.join(self.server.source, "examples"))):
            if path.startswith(prefix):
                return self.static(folder, path[len(prefix):], ("",))
        name = path[1:-len(".html")] if path.endswith(".html") else None
        if name in self.server.programs:
            return self.lesson_page(name, live_address=False)
        return self.static(self.server.gallery, path[1:], ("",))

    def static(self, root, relative, allowed):
        root = os.path.realpath(root)
        wanted = os.path.realpath(os.path.join(root, relative))
        inside = os.path.commonpath([root, wanted]) == root and wanted != root
        if not inside or "\0" in relative or not any(os.path.relpath(wanted, root).startswith(a) for a in allowed) \
                or not os.path.isfile(wanted):
            return self.refuse(404, "No such page.")
        with open(wanted, "rb") as f:
            body = f.read()
        if wanted.endswith(".html"):
            body = self.linked(body.decode("utf-8")).encode("utf-8")
        self.reply(body, TYPES.get(os.path.splitext(wanted)[1], "application/octet-stream"))

    def linked(self, text):
        """A gallery page with its relative links to the sources made the server's own."""
        return text.replace('"' + self.server.source_prefix, '"/')

    def lesson_page(self, name, live_address):
        try:
            with open(os.path.join(self.server.gallery, name + ".html"), encoding="utf-8") as f:
                text = self.linked(f.read())
        except FileNotFoundError:
            return self.refuse(404, "No page for that program: ./suite gallery writes them.")
        width, height = WINDOW_SIZES[self.server.programs[name][0]]
        control = (f'<div class="live" data-program="{html.escape(name)}" data-width="{width}" '
                   f'data-height="{height}"><button type="button" class="try-live">Try it live</button>'
                   '<button type="button" class="stop-live" hidden>Stop</button>'
                   '<span class="live-message" role="status"></span></div>')
        text = text.replace('<h2>Its pictures</h2>', '<h2>Its pictures</h2>' + control, 1)
        head = '<script type="module" src="/live.js"></script>' + ('<base href="/">' if live_address else "")
        text = text.replace("</head>", head + "</head>", 1)
        self.reply(text.encode("utf-8"), TYPES[".html"])

    def do_POST(self):
        if self.foreign(needs_origin=True):
            return self.refuse(403, "Refused: this server answers only its own pages.")
        try:
            path = self.path_only()
        except UnicodeDecodeError:
            return self.refuse(404, "No such page.")
        wanted = SESSION_REQUEST.match(path)
        if wanted:
            name = wanted.group(1)
            if name not in self.server.programs:
                return self.refuse(404, "No windowed program of that name.")
            try:
                session = self.server.new_session(name)
            except Exception as error:
                log(f"session {name} could not start: {error}")
                return self.refuse(500, "The program could not be started here.")
            if session is None:
                return self.refuse(503, f"All {self.server.max_sessions} live sessions are in use: "
                                        "stop one, or try again in a while.")
            return self.reply(json.dumps({"token": session.token, "width": session.width,
                                          "height": session.height}).encode(), "application/json")
        stop = SESSION_PATH.match(path)
        if stop and stop.group(2):
            session = self.session(stop.group(1))
            if session is None:
                return self.refuse(404, "No such session.")
            session.end("Stop")
            return self.reply(b"{}", "application/json")
        return self.refuse(404, "No such page.")

    def session(self, token):
        with self.server.lock:
            found = self.server.sessions.get(token)
        # The dictionary finds it; the comparison is the exact one, in constant time.
        return found if found is not None and hmac.compare_digest(found.token, token) else None

    # The WebSocket to a session's framebuffer.
    def handle_upgrade(self):
        if self.foreign(needs_origin=True):
            return self.refuse(403, "Refused: this server answers only its own pages.")
        try:
            match = SESSION_PATH.match(self.path_only())
        except UnicodeDecodeError:
            match = None
        session = self.session(match.group(1)) if match and not match.group(2) else None
        if session is None:
            return self.refuse(404, "No such session.")
        with self.server.lock:
            if session.connected:
                return self.refuse(409, "This session has its viewer already.")
            session.connected = True
        self.live = session
        super().handle_upgrade()

    def handle_websocket(self):
        session = self.live
        target = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        deadline = time.monotonic() + 5
        while True:
            try:
                target.connect(session.socket_path)
                break
            except (FileNotFoundError, ConnectionRefusedError):
                if time.monotonic() > deadline or session.ended.is_set():
                    session.end("its framebuffer could not be reached")
                    return
                time.sleep(0.02)
        browser = self.request
        browser.handle_pong = lambda data: setattr(session, "last_heard", time.monotonic())
        session.last_heard = time.monotonic()
        next_ping = time.monotonic() + PING_EVERY
        try:
            while not session.ended.is_set():
                ready = select.select([browser, target], [], [], 0.1)[0]
                if browser in ready:
                    while True:
                        try:
                            message = browser.recvmsg()
                        except WebSocketWantReadError:
                            break  # a frame only partly here: the rest comes with the next read
                        if message is None:
                            raise ConnectionError("the browser closed")
                        session.last_heard = time.monotonic()
                        if message:
                            target.sendall(message)
                        if not browser.pending():
                            break
                if target in ready:
                    data = target.recv(1 << 16)
                    if not data:
                        raise ConnectionError("the framebuffer closed")
                    browser.sendmsg(data)
                if time.monotonic() >= next_ping:
                    browser.ping()
                    next_ping = time.monotonic() + PING_EVERY
        except (ConnectionError, OSError) as why:
            session.end(str(why) or "the connection failed")
        finally:
            session.end("the viewer left")
            target.close()
            try:
                browser.close()
            except Exception:
                pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--gallery", help="the pages to serve (default BUILD/gallery)")
    parser.add_argument("--listen", default="127.0.0.1", help="the address to listen on (default 127.0.0.1)")
    parser.add_argument("--port", type=int, default=8080, help="0: any free port")
    parser.add_argument("--sessions", type=int, default=4, help="live sessions at once (default 4)")
    parser.add_argument("--time-limit", type=float, default=600, help="seconds a session may last (default 600)")
    parser.add_argument("--public-host", action="append", default=[],
                        help="a host[:port] a reverse proxy serves these pages under (its Host and Origin)")
    options = parser.parse_args()
    server = LiveServer((options.listen, options.port), options.build, options.source, options.gallery, options.sessions,
                        options.time_limit, options.public_host)

    # Ctrl-C and SIGTERM end the serving loop; its sessions end after it.
    # SIGINT is taken even where the shell that started the server ignores
    # it for its background jobs.
    def stop(*_):
        threading.Thread(target=server.shutdown, daemon=True).start()
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    host, port = server.server_address[:2]
    print(f"Serving the gallery on http://{host}:{port}/ (Ctrl-C ends it and every live session)", flush=True)
    try:
        server.serve_forever(poll_interval=0.2)
    finally:
        server.end_all()
        server.server_close()


if __name__ == "__main__":
    main()
