"""Shared helper of the end-to-end journeys.

A journey runs the real application as a screen-reader user would: every control is found by its
accessible role and name, pressed through its accessibility action and typed into through its
editable-text interface; never by position. `Session` starts everything a journey needs in a
private world of its own and stops it again:

- an X display of its own (Xvfb), because the accessibility bus launcher leaves its address on the
  display's root window, where a second journey or a stale launcher would otherwise collide;
- a private D-Bus session with a throwaway, unlocked keyring (the application keeps its secrets
  there) and the accessibility bus launched on it;
- a fresh temporary home and data folder;
- the local platform server on a free port, from its seed data;
- the application's journey build, pointed at that server.

Each lookup also checks every control shown on the screen: a journey fails when it passes an
interactive control without a name.
"""

import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import traceback

APP = os.environ.get("TALLOWMERE_E2E_APP", "")
SERVER = os.environ.get("TALLOWMERE_E2E_SERVER", "")
SEED = os.environ.get("TALLOWMERE_E2E_SEED", "")
# The application's own text tables, so that a journey finds controls by the names it shows.
L10N = os.environ.get("TALLOWMERE_E2E_L10N", "")
# Long enough for a slow, shared machine; a step that is really broken fails after it.
DEFAULT_TIMEOUT = float(os.environ.get("TALLOWMERE_E2E_TIMEOUT", "20"))
KEYRING_PASSWORD = "tallowmere-e2e-keyring"  # protects only the journey's temporary folder

pyatspi = None  # imported once the journey's accessibility bus is known


class JourneyFailure(AssertionError):
    pass


def _free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def _dbus_call(env, dest, path, method, *args):
    out = subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=" + dest, path, method, *args],
        env=env, capture_output=True, text=True, timeout=20)
    if out.returncode != 0:
        raise JourneyFailure("D-Bus call %s failed: %s" % (method, out.stderr.strip()))
    return out.stdout


def _log(message):
    print("[journey %6.2fs] %s" % (time.monotonic() - _START, message), flush=True)


_START = time.monotonic()


class Session:
    """The private world of one journey, and the steps a user takes in it."""

    def __init__(self, name, language=None, network=False):
        self.name = name
        self.language = language
        # With `network`, the machine's network state is the journey's to change (network_down).
        self.network = network
        self.network_proc = None
        self._texts = None
        self.processes = []  # (name, Popen), stopped in reverse order
        self.dir = tempfile.mkdtemp(prefix="tallowmere-e2e-%s." % name)
        self.env = None
        self.app = None
        self.app_proc = None
        self.server_proc = None
        self.server_url = None
        self.mail_codes = {}
        self.steps = []

    # ---- set-up ------------------------------------------------------------------------------

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self._stop()
            raise
        return self

    def __exit__(self, kind, value, tb):
        if kind is not None and self.app_proc is not None:
            self._dump_failure(value)
        self._stop()
        return False

    def _spawn(self, name, argv, **kwargs):
        proc = subprocess.Popen(argv, env=kwargs.pop("env", self.env), **kwargs)
        self.processes.append((name, proc))
        return proc

    def _start(self):
        for what, path in (("application", APP), ("platform server", SERVER), ("seed", SEED)):
            if not path or not os.path.exists(path):
                raise JourneyFailure("the %s is missing (%r): run the journey through ctest"
                                     % (what, path))
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("DBUS_", "AT_SPI", "XDG_", "GNOME_KEYRING", "QT_ACCESS"))}
        home = os.path.join(self.dir, "home")
        for sub in ("home", "data", "config", "cache", "runtime"):
            os.makedirs(os.path.join(self.dir, sub), mode=0o700)
        env.update(HOME=home, XDG_DATA_HOME=os.path.join(self.dir, "data"),
                   XDG_CONFIG_HOME=os.path.join(self.dir, "config"),
                   XDG_CACHE_HOME=os.path.join(self.dir, "cache"),
                   XDG_RUNTIME_DIR=os.path.join(self.dir, "runtime"),
                   LANG="en_US.UTF-8", LANGUAGE="en", NO_AT_BRIDGE="0")
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        self.env = env

        # A display of our own: Xvfb writes the number it picked to the given descriptor.
        read_fd, write_fd = os.pipe()
        self._spawn("Xvfb", ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1600x1000x24",
                             "-nolisten", "tcp", "-noreset"],
                    pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            display = pipe.readline().strip()
        if not display:
            raise JourneyFailure("Xvfb did not start")
        env["DISPLAY"] = ":" + display

        # The private session bus; services it starts (the accessibility bus launcher) inherit
        # this environment, the display included.
        # Services the bus starts (the accessibility bus launcher, its registry, which types
        # for journeys through the display's test extension) inherit this environment.
        self.bus_log = open(os.path.join(self.dir, "bus.log"), "w")
        bus = self._spawn("dbus-daemon", ["dbus-daemon", "--session", "--nofork",
                                          "--print-address=1"],
                          stdout=subprocess.PIPE, stderr=self.bus_log, text=True)
        address = bus.stdout.readline().strip()
        if not address:
            raise JourneyFailure("the session bus did not start")
        env["DBUS_SESSION_BUS_ADDRESS"] = address

        keyring = self._spawn("gnome-keyring-daemon",
                              ["gnome-keyring-daemon", "--foreground", "--unlock",
                               "--components=secrets"],
                              stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, text=True)
        keyring.stdin.write(KEYRING_PASSWORD)
        keyring.stdin.close()
        self._wait(lambda: "org.freedesktop.secrets" in _dbus_call(
            env, "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus.ListNames"), 10, "the keyring to start")

        reply = _dbus_call(env, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress")
        match = re.search(r'string "([^"]+)"', reply)
        if not match:
            raise JourneyFailure("no accessibility bus address in %r" % reply)
        self._track_bus_service("org.a11y.Bus")

        # pyatspi connects on import, to the bus in this process's environment. The application
        # is not given the address: Qt 6.4 then connects at once but never publishes its tree;
        # asking the session bus, as it does without it, works.
        os.environ["AT_SPI_BUS_ADDRESS"] = match.group(1)
        os.environ["DISPLAY"] = env["DISPLAY"]
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
        global pyatspi
        import pyatspi as _pyatspi
        pyatspi = _pyatspi
        # A press that opens the reader starts its web engine before it answers; the default
        # wait for an answer is far shorter than that on a busy machine.
        pyatspi.setTimeout(15000, 30000)

        if self.network:
            self._start_network(address)
        self.start_server()
        if self.language:
            self._preset_language(self.language)
        self.start_app()

    def _start_network(self, address):
        """The application's system bus is the journey's private bus, where a stand-in for the
        network manager tells it whether the machine is connected."""
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                              "fake_network_manager.py")
        self.network_proc = self._spawn("network manager", [sys.executable, script, address],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        if self.network_proc.stdout.readline().strip() != "ready":
            raise JourneyFailure("the stand-in network manager did not start")
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = address

    def _set_network(self, state):
        self.network_proc.stdin.write(state + "\n")
        self.network_proc.stdin.flush()
        if self.network_proc.stdout.readline().strip() != "network " + state:
            raise JourneyFailure("the stand-in network manager did not go %s" % state)
        self.steps.append("network " + state)
        _log("the machine's network is %s" % state)

    def network_down(self):
        """The machine loses its network, as the operating system reports it."""
        self._set_network("offline")

    def network_up(self):
        self._set_network("online")

    def _track_bus_service(self, name):
        """Services the bus started are ours too: remember them so that they stop with us."""
        try:
            out = _dbus_call(self.env, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                             "org.freedesktop.DBus.GetConnectionUnixProcessID", "string:" + name)
            pid = int(re.search(r"uint32 (\d+)", out).group(1))
            self.processes.append((name, _Pid(pid)))
        except (JourneyFailure, AttributeError):
            pass

    def start_server(self, port=None):
        self.server_proc = self._spawn(
            "platform-server",
            [SERVER, "--port", str(port or _free_port()), "--seed", SEED,
             "--fixed-code", "246810", "--cache", os.path.join(self.dir, "server-cache")],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        seen = []
        for line in self.server_proc.stdout:
            seen.append(line)
            match = re.search(r"listening on (http://\S+)", line)
            if match:
                self.server_url = match.group(1)
                break
        else:
            raise JourneyFailure("the platform server did not start: %s" % "".join(seen))
        # Keep reading its output, or it blocks once the pipe is full.
        import threading
        threading.Thread(target=self._drain_server, args=(self.server_proc,),
                         daemon=True).start()
        _log("platform server at %s" % self.server_url)

    def _drain_server(self, proc):
        for line in proc.stdout:
            if line.startswith("[mail]"):
                match = re.search(r"code for (\S+): (\d+)", line)
                if match:
                    self.mail_codes[match.group(1)] = match.group(2)

    def stop_server(self):
        """Takes the platform away, as a lost connection would."""
        self.server_proc.terminate()
        self.server_proc.wait(10)

    def restart_server(self):
        """Brings the platform back on the same address."""
        self.start_server(int(self.server_url.rsplit(":", 1)[1]))

    def _preset_language(self, language):
        """Starts the application in a language, as a user who chose it before would: the choice
        is put where the application keeps it, in its key-value store."""
        import sqlite3
        folder = os.path.join(self.env["XDG_DATA_HOME"], "Tallowmere", "Tallowmere Books")
        os.makedirs(folder, exist_ok=True)
        with sqlite3.connect(os.path.join(folder, "local_store.sqlite3")) as db:
            db.execute("CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, value TEXT)")
            db.execute("INSERT OR REPLACE INTO kv(key, value) VALUES(?, ?)",
                       ("tallowmere.settings.locale", language))

    def start_app(self):
        env = dict(self.env)
        env.update(TALLOWMERE_E2E_API_BASE_URL=self.server_url,
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
                   QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox",
                   QT_QUICK_BACKEND=os.environ.get("QT_QUICK_BACKEND", ""))
        self.app_log = open(os.path.join(self.dir, "app.log"), "w")
        self.app_proc = self._spawn("application", [APP], env=env, stdout=self.app_log,
                                    stderr=subprocess.STDOUT)
        self.app = self._wait(self._find_app, DEFAULT_TIMEOUT * 2,
                              "the application on the accessibility bus")
        _log("application up (pid %d)" % self.app_proc.pid)

    def restart_app(self):
        """Closes the application and starts it again on the same data, as a user would."""
        self.app_proc.terminate()
        try:
            self.app_proc.wait(15)
        except subprocess.TimeoutExpired:
            self.app_proc.kill()
            self.app_proc.wait(5)
        self.app = None
        self.start_app()

    def _find_app(self):
        if self.app_proc.poll() is not None:
            raise JourneyFailure("the application exited with %s; its output:\n%s"
                                 % (self.app_proc.returncode, self._app_output()))
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.app_proc.pid \
                        and app.childCount > 0:
                    return app
            except Exception:
                continue
        return None

    def _app_output(self):
        try:
            self.app_log.flush()
            with open(self.app_log.name) as f:
                return f.read()[-4000:]
        except OSError:
            return ""

    def _stop(self):
        for name, proc in reversed(self.processes):
            try:
                proc.terminate()
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + 10
        for name, proc in reversed(self.processes):
            try:
                proc.wait(max(0.1, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                proc.kill()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    pass
        shutil.rmtree(self.dir, ignore_errors=True)

    def _dump_failure(self, error):
        print("---- what the screen shows (accessibility tree) ----", file=sys.stderr)
        try:
            print(self.describe(), file=sys.stderr)
        except Exception as e:  # the tree may be gone with the application
            print("(tree unavailable: %s)" % e, file=sys.stderr)
        print("---- application output (last lines) ----", file=sys.stderr)
        print(self._app_output(), file=sys.stderr)

    # ---- texts -------------------------------------------------------------------------------

    def text(self, key, **values):
        """A text of the application in the journey's language, with its {placeholders} filled:
        the name a control shows the user is the name a journey looks for."""
        if self._texts is None:
            import glob
            import json
            suffix = "_%s.json" % (self.language or "en")
            files = sorted(glob.glob(os.path.join(L10N, "*" + suffix)))
            if not files:
                raise JourneyFailure("no text tables in %r: run the journey through ctest" % L10N)
            self._texts = {}
            for path in files:
                with open(path, encoding="utf-8") as f:
                    self._texts.update(json.load(f))
        if key not in self._texts:
            raise JourneyFailure("the application has no text %r" % key)
        text = self._texts[key]
        for name, value in values.items():
            text = text.replace("{%s}" % name, str(value))
        return text

    def book_title(self, english):
        """A seed book's title as the journey's language shows it."""
        import json
        with open(os.path.join(SEED, "books.json"), encoding="utf-8") as f:
            books = json.load(f)
        books = books.get("books", books) if isinstance(books, dict) else books
        for book in books:
            if book.get("title_en") == english:
                return book.get("title_%s" % (self.language or "en")) or english
        raise JourneyFailure("no seed book titled %r" % english)

    # ---- the tree ----------------------------------------------------------------------------

    def _wait(self, probe, timeout, what):
        deadline = time.monotonic() + timeout
        last_error = None
        while True:
            try:
                result = probe()
                if result:
                    return result
            except JourneyFailure:
                raise
            except Exception as e:  # a node vanished mid-walk: the screen is changing
                last_error = e
            if time.monotonic() > deadline:
                raise JourneyFailure("timed out after %.0fs waiting for %s%s"
                                     % (timeout, what,
                                        " (last error: %s)" % last_error if last_error else ""))
            time.sleep(0.1)

    INTERACTIVE = None

    @staticmethod
    def _interactive_roles():
        if Session.INTERACTIVE is None:
            r = pyatspi
            Session.INTERACTIVE = {
                r.ROLE_PUSH_BUTTON, r.ROLE_TOGGLE_BUTTON, r.ROLE_CHECK_BOX, r.ROLE_RADIO_BUTTON,
                r.ROLE_ENTRY, r.ROLE_PASSWORD_TEXT, r.ROLE_TEXT, r.ROLE_COMBO_BOX, r.ROLE_LINK,
                r.ROLE_MENU_ITEM, r.ROLE_SLIDER, r.ROLE_SPIN_BUTTON, r.ROLE_PAGE_TAB,
                r.ROLE_CHECK_MENU_ITEM, r.ROLE_RADIO_MENU_ITEM}
        return Session.INTERACTIVE

    def _walk(self):
        """Every node shown on screen, depth first, as (node, role, name)."""
        seen = 0
        stack = [self.app]
        while stack:
            node = stack.pop()
            if node is None:
                continue
            seen += 1
            if seen > 5000:
                raise JourneyFailure("the accessibility tree has no end")
            states = node.getState()
            if node is not self.app and not states.contains(pyatspi.STATE_SHOWING):
                continue
            yield node, node.getRole(), (node.name or "")
            count = node.childCount
            for i in range(count - 1, -1, -1):
                stack.append(node.getChildAtIndex(i))

    def _editable(self, node, role):
        if role in (pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT):
            return True
        if role == pyatspi.ROLE_TEXT:
            return node.getState().contains(pyatspi.STATE_EDITABLE)
        return False

    def unnamed_controls(self):
        found = []
        roles = self._interactive_roles()
        for node, role, name in self._walk():
            if role in roles and not name.strip():
                if role == pyatspi.ROLE_TEXT and not self._editable(node, role):
                    continue
                found.append("%s in %s" % (node.getRoleName(), self._path(node)))
        return found

    def _path(self, node):
        parts = []
        while node is not None and node is not self.app and len(parts) < 6:
            parts.append("%s %r" % (node.getRoleName(), node.name or ""))
            node = node.parent
        return " < ".join(parts)

    def _matches(self, name, wanted):
        if hasattr(wanted, "search"):
            return bool(wanted.search(name))
        return name == wanted

    def find_now(self, role, name):
        for node, node_role, node_name in self._walk():
            if node_role in role and self._matches(node_name, name):
                return node
        return None

    def find(self, role, name, timeout=None):
        """Waits for a shown control of this role and name; also fails on unnamed controls."""
        role = _role(role)

        def probe():
            node = self.find_now(role, name)
            if node is None:
                return None
            unnamed = self.unnamed_controls()
            if unnamed:
                raise JourneyFailure("controls without a name on screen:\n  "
                                     + "\n  ".join(unnamed))
            return node

        return self._wait(probe, timeout or DEFAULT_TIMEOUT,
                          "%s named %s" % (_role_words(role), _show(name)))

    def gone(self, role, name, timeout=None):
        role = _role(role)
        self._wait(lambda: self.find_now(role, name) is None, timeout or DEFAULT_TIMEOUT,
                   "%s named %s to go away" % (_role_words(role), _show(name)))

    def describe(self):
        lines = []
        for node, role, name in self._walk():
            depth = 0
            parent = node.parent
            while parent is not None and parent is not self.app and depth < 40:
                depth += 1
                parent = parent.parent
            lines.append("%s%s %r" % ("  " * depth, node.getRoleName(), name))
        return "\n".join(lines)

    # ---- actions -----------------------------------------------------------------------------

    def press(self, role, name, timeout=None):
        """Presses a control through its accessibility action, as a screen reader's activate."""
        node = self.find(role, name, timeout)
        action = node.queryAction()
        names = [action.getName(i).lower() for i in range(action.nActions)]
        for wanted in ("press", "click", "toggle", "activate"):
            if wanted in names:
                try:
                    action.doAction(names.index(wanted))
                except Exception as e:  # GLib.Error: the press arrived, the answer came late
                    if "reply" not in str(e):
                        raise
                    _log("no answer to the press of %s yet; its effect is checked next"
                         % _show(name))
                self.steps.append("press %s" % _show(name))
                _log("pressed %s" % _show(name))
                return node
        raise JourneyFailure("%s has no press action (it offers %s)" % (_show(name), names))

    def type_into(self, name, text, role="field", timeout=None):
        """Replaces a field's text through its editable-text interface."""
        node = self.find(role, name, timeout)
        try:
            editable = node.queryEditableText()
        except NotImplementedError:
            editable = None
        if editable is not None:
            editable.setTextContents(text)
        else:
            self._type_keys(node, name, text)
        self._wait(lambda: self.text_of(node) == text or node.getRole() ==
                   pyatspi.ROLE_PASSWORD_TEXT, DEFAULT_TIMEOUT,
                   "%s to hold %r" % (_show(name), text))
        shown = "•" * len(text) if node.getRole() == pyatspi.ROLE_PASSWORD_TEXT else text
        _log("typed %r into %s" % (shown, _show(name)))
        return node

    def _type_keys(self, node, name, text):
        """Where a field offers no editable-text interface, it takes the focus through its
        component interface and the text arrives as key presses, as from an on-screen keyboard."""
        if not node.queryComponent().grabFocus():
            node.queryAction()
        self._wait(lambda: node.getState().contains(pyatspi.STATE_FOCUSED), DEFAULT_TIMEOUT,
                   "%s to take the focus" % _show(name))
        backspace, end = 0xff08, 0xff57
        pyatspi.Registry.generateKeyboardEvent(end, None, pyatspi.KEY_SYM)
        for _ in range(node.queryText().characterCount + 2):
            pyatspi.Registry.generateKeyboardEvent(backspace, None, pyatspi.KEY_SYM)
        if text:
            pyatspi.Registry.generateKeyboardEvent(0, text, pyatspi.KEY_STRING)

    KEYS = {"Tab": 0xff09, "Left": 0xff51, "Up": 0xff52, "Right": 0xff53, "Down": 0xff54,
            "Return": 0xff0d, "space": 0x20, "Escape": 0xff1b}

    def key(self, name):
        """Presses one key on the keyboard, through the accessibility registry."""
        pyatspi.Registry.generateKeyboardEvent(self.KEYS[name], None, pyatspi.KEY_SYM)
        _log("pressed the %s key" % name)

    def focus(self, role, name):
        node = self.find(role, name)
        node.queryComponent().grabFocus()
        self.wait_focused(role, name)
        return node

    def wait_focused(self, role, name, timeout=None):
        """Waits until the keyboard focus is on this control."""
        role = _role(role)

        def probe():
            node = self.find_now(role, name)
            return node if node is not None and node.getState().contains(
                pyatspi.STATE_FOCUSED) else None

        return self._wait(probe, timeout or DEFAULT_TIMEOUT,
                          "the focus on %s named %s" % (_role_words(role), _show(name)))

    def check_hidden(self, name, typed):
        """A password field tells an accessibility client one mask character per typed one and
        says it is a password; never the text itself."""
        node = self.find("password", name)
        shown = self.text_of(node)
        if len(shown) != len(typed) or len(set(shown)) > 1 or set(shown) & set(typed):
            raise JourneyFailure("the password field %s reads %r" % (_show(name), shown))
        _log("%s reads %r" % (_show(name), shown))

    def text_of(self, node):
        text = node.queryText()
        return text.getText(0, text.characterCount)

    def scroll_to(self, role, name, container_name=None, timeout=None):
        """Grids make only the cards in view: scrolls until a card shows up."""
        role = _role(role)
        deadline = time.monotonic() + (timeout or DEFAULT_TIMEOUT)
        while time.monotonic() < deadline:
            node = self.find_now(role, name)
            if node is not None:
                return self.find(role, name)
            scrolled = False
            for candidate, crole, cname in self._walk():
                if crole == pyatspi.ROLE_SCROLL_BAR:
                    value = candidate.queryValue()
                    if value.currentValue < value.maximumValue:
                        value.currentValue = min(value.maximumValue, value.currentValue + 0.2)
                        scrolled = True
                        break
            if not scrolled:
                time.sleep(0.2)
        raise JourneyFailure("could not scroll to %s" % _show(name))


class _Pid:
    """A process the session bus started for us, stopped with the journey."""

    def __init__(self, pid):
        self.pid = pid

    def terminate(self):
        os.kill(self.pid, signal.SIGTERM)

    def kill(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass

    def wait(self, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                os.kill(self.pid, 0)
            except ProcessLookupError:
                return 0
            time.sleep(0.05)
        raise subprocess.TimeoutExpired(str(self.pid), timeout)


# Roles by the words a journey uses; a few words stand for several roles.
_ROLE_WORDS = {
    "button": ("push button",), "field": ("entry", "text", "password text"),
    "password": ("password text",), "checkbox": ("check box",), "combobox": ("combo box",),
    "tab": ("page tab",), "link": ("link",), "alert": ("alert", "notification"),
    "status": ("status bar",), "text": ("label", "static", "text", "heading"),
    "menu item": ("menu item",), "dialog": ("dialog", "alert"),
}


def _role(role):
    """A role word or name as the set of pyatspi roles it stands for."""
    if isinstance(role, (set, frozenset)):
        return frozenset().union(*(_role(r) if isinstance(r, str) else {r} for r in role))
    names = _ROLE_WORDS.get(role, (role,))
    return frozenset(getattr(pyatspi, "ROLE_" + n.replace(" ", "_").upper()) for n in names
                     if hasattr(pyatspi, "ROLE_" + n.replace(" ", "_").upper()))


def _role_words(roles):
    return "/".join(sorted(pyatspi.Role(r).value_nick if hasattr(pyatspi.Role(r), "value_nick")
                           else str(r) for r in roles))


def _show(name):
    return "/%s/" % name.pattern if hasattr(name, "pattern") else repr(name)


def run(journey):
    """Runs one journey function with a fresh session; exit status 0 when it passes."""
    name = os.path.splitext(os.path.basename(sys.argv[0]))[0]
    try:
        journey()
    except JourneyFailure as failure:
        print("JOURNEY FAILED (%s): %s" % (name, failure), file=sys.stderr)
        traceback.print_exc(limit=4)
        sys.exit(1)
    _log("journey passed")


# ---- steps several journeys take ---------------------------------------------------------------

ACCOUNTS = {
    "mona": ("mona.adel", "Mona@12345"),
    "omar": ("omar.hassan", "Omar@12345"),
}


def sign_in(s, who="mona", password=None, remember=True, role="Student"):
    """From the welcome screen to the home screen, online or offline."""
    identifier, known_password = ACCOUNTS.get(who, (who, None))
    s.press("button", s.text("welcomeContinue" + role))
    s.type_into(s.text("loginIdentifierLabel"), identifier)
    s.type_into(s.text("loginPasswordLabel"), password or known_password)
    if remember:
        s.press("checkbox", s.text("loginRememberMe"))
    s.press("button", s.text("loginSignIn"))
    s.find("tab", s.text("navHome"))


def choose(s, field, option):
    """Picks an entry of a drop-down: a plain box opens with its press action, a searchable one
    takes the entry's text; either way the entry is then pressed."""
    node = s.find({"combobox", "field"}, field)
    if node.getRole() == pyatspi.ROLE_COMBO_BOX:
        s.press("combobox", field)
    else:
        s.type_into(field, option)
    s.press({"list item", "menu item", "push button"}, option)
    s.gone({"list item", "menu item"}, option)


def sign_out(s):
    s.press("tab", s.text("navHome"))
    s.press("button", s.text("signOut"))
    s.find("button", s.text("welcomeContinueStudent"))


def open_library(s):
    s.press("tab", s.text("navMyBooks"))
    s.find("button", s.text("libraryAddBookCode"))


def card_name(s, title, status_key):
    """A book card's name: its title and its state ("The Nile Adventure, Downloaded")."""
    return s.text("bookCardAccessible", title=title, status=s.text(status_key))


def download(s, title):
    """Downloads a book from the library and waits until its card says it is downloaded."""
    s.press("button", s.text("bookBadgeAccessible", status=s.text("bookDownload"), title=title))
    s.find("button", card_name(s, title, "bookDownloaded"), timeout=60)
