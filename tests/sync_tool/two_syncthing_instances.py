#!/usr/bin/env python3
"""A wallet kept in step between two machines by real Syncthing, both machines on this one.

Two Syncthing instances with homes of their own share one folder over loopback; each side runs
stashfolio-cli in a home of its own. The scenarios: a wallet made on one side arrives on the
other; cards added on both sides one after the other are in both wallets at the end; cards added
on B while A's wallet is open in the desktop program reach that open window, which reopens the
replaced file by itself and keeps what it held as an earlier version; cards added
on both sides at the same moment are counted (in both wallets, in one, only in a conflict copy,
in no file at all); and, once the tool has `merge` and `recover`, every acknowledged card is in
the wallet after merging the conflict copies and recovering.

Syncthing is confined to 127.0.0.1 before its first start (no discovery, relays, STUN, NAT,
upgrades or reports) and `ss` checks that its sockets stay there.

Usage: two_syncthing_instances.py [--cli PATH] [--desktop PATH]
       (else $STASHFOLIO_CLI and $STASHFOLIO_DESKTOP; without a desktop program its scenario is skipped)
Exit codes: 0 passed, 1 failed, 77 skipped (syncthing or ss not installed).
"""
import argparse
import copy
import ctypes
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request
import xml.etree.ElementTree as ET
from pathlib import Path

SKIP = 77
TIME_LIMIT_S = 150          # the whole run; ctest's TIMEOUT lies above it
SYNC_DEADLINE_S = 30        # one change reaching the other side (about a second here)
SETTLE_DEADLINE_S = 20      # both sides idle and alike after a conflict
# How long after A's add-card B starts its own, per round: at once, and while A's change is on
# its way to B (the watcher waits a second, the transfer takes a fraction of one).
SAME_MOMENT_OFFSETS_S = "0 0 0 0.5 1.0 1.5"
PLACES = ("both wallets", "wallet A", "wallet B", "conflict copy", "nowhere")
FOLDER_ID = "wallets"
WALLET = "shared.stw"
CATEGORY = "Cards"
PASSWORD = "sync-test-password"
CONFLICT_MARK = ".sync-conflict-"
PR_SET_PDEATHSIG = 1


class Failure(Exception):
    pass


class Clock:
    """Time since the start, the one time limit every wait is cut to, and how long things took."""

    def __init__(self, limit_s):
        self.start = time.monotonic()
        self.limit_s = limit_s
        self.timings = {}   # what -> seconds each time, for the summary

    def elapsed(self):
        return time.monotonic() - self.start

    def left(self):
        return self.limit_s - self.elapsed()

    def say(self, text):
        print(f"[{self.elapsed():6.1f} s] {text}", flush=True)

    def wait_for(self, what, ready, deadline_s, interval_s=0.2):
        """Polls ready() until it is true; returns the seconds it took."""
        began = time.monotonic()
        limit = min(deadline_s, self.left())
        while True:
            if ready():
                return time.monotonic() - began
            if time.monotonic() - began > limit:
                raise Failure(f"{what}: not within {limit:.0f} s")
            time.sleep(interval_s)


def free_loopback_ports(count):
    """Ports free on 127.0.0.1 now; all held open at once so that no two are the same."""
    holders = []
    try:
        for _ in range(count):
            s = socket.socket()
            s.bind(("127.0.0.1", 0))
            holders.append(s)
        return [s.getsockname()[1] for s in holders]
    finally:
        for s in holders:
            s.close()


def die_with_parent():
    # Runs in the child before exec: a test runner that kills this script outright (SIGKILL on
    # its timeout) takes Syncthing with it instead of leaving it running.
    ctypes.CDLL(None).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def set_options(options, values):
    for name, value in values.items():
        node = options.find(name)
        if node is None:
            node = ET.SubElement(options, name)
        node.text = value


class Syncthing:
    """One Syncthing instance: its home, its shared folder, its ports and its process."""

    def __init__(self, name, root, listen_port, gui_port):
        self.name = name
        self.home = root / f"syncthing-{name}"
        self.folder = root / f"folder-{name}"
        self.logfile = root / f"syncthing-{name}.log"
        self.console = root / f"syncthing-{name}.console"
        self.listen_port = listen_port
        self.gui_port = gui_port
        self.device_id = None
        self.api_key = None
        self.process = None
        self.known_pids = set()
        self.user_home = root / f"home-st-{name}"   # its HOME: nothing of the user's is touched
        self.user_home.mkdir(parents=True)

    @property
    def config(self):
        return self.home / "config.xml"

    def generate(self):
        run = subprocess.run(["syncthing", "generate", f"--home={self.home}", "--no-default-folder"],
                             stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60,
                             env=self._env())
        if run.returncode != 0:
            raise Failure(f"syncthing generate for {self.name} exited {run.returncode}: {run.stderr}")
        printed = re.search(r"Device ID:\s*([A-Z0-9]{7}(?:-[A-Z0-9]{7}){7})", run.stdout + run.stderr)
        if not printed:
            raise Failure(f"syncthing generate printed no device ID: {run.stdout}{run.stderr}")
        tree = ET.parse(self.config)
        first = tree.getroot().find("device").get("id")
        if first != printed.group(1):
            raise Failure(f"device ID printed {printed.group(1)} but config.xml has {first}")
        self.device_id = first
        self.api_key = tree.getroot().find("gui/apikey").text

    def confine(self, peer):
        """Before the first start: loopback only, nothing from the internet, one shared folder."""
        tree = ET.parse(self.config)
        root = tree.getroot()
        options = root.find("options")
        for name in ("listenAddress", "globalAnnounceServer"):
            for node in options.findall(name):
                options.remove(node)
        set_options(options, {
            "listenAddress": f"tcp://127.0.0.1:{self.listen_port}",
            "globalAnnounceEnabled": "false", "localAnnounceEnabled": "false",
            "relaysEnabled": "false", "natEnabled": "false", "crashReportingEnabled": "false",
            "announceLANAddresses": "false", "startBrowser": "false", "stunServer": "",
            "stunKeepaliveStartS": "0", "autoUpgradeIntervalH": "0", "urAccepted": "-1",
        })
        root.find("gui/address").text = f"127.0.0.1:{self.gui_port}"

        # The peer and the folder start from the templates under <defaults>: an element with
        # attributes left out reads as zeros (no conflict copies, no rescans), not as the settings
        # a user gets when adding a device or folder.
        other = copy.deepcopy(root.find("defaults/device"))
        other.set("id", peer.device_id)
        other.set("name", peer.name)
        other.find("address").text = f"tcp://127.0.0.1:{peer.listen_port}"
        root.insert(1, other)

        (self.folder / ".stfolder").mkdir(parents=True)
        folder = copy.deepcopy(root.find("defaults/folder"))
        for name, value in (("id", FOLDER_ID), ("label", FOLDER_ID), ("path", str(self.folder)),
                            ("type", "sendreceive"), ("fsWatcherEnabled", "true"), ("fsWatcherDelayS", "1")):
            folder.set(name, value)
        for device in folder.findall("device"):
            folder.remove(device)
        for place, device_id in enumerate((self.device_id, peer.device_id)):
            device = ET.Element("device", {"id": device_id, "introducedBy": ""})
            ET.SubElement(device, "encryptionPassword")
            folder.insert(place, device)
        root.insert(0, folder)
        tree.write(self.config, encoding="utf-8")

    def start(self):
        env = self._env()
        env["STNOUPGRADE"] = "1"
        with open(self.console, "wb") as console:
            self.process = subprocess.Popen(
                ["syncthing", "serve", f"--home={self.home}", "--no-browser", "--no-restart",
                 "--no-upgrade", f"--logfile={self.logfile}"],
                stdin=subprocess.DEVNULL, stdout=console, stderr=subprocess.STDOUT, env=env,
                preexec_fn=die_with_parent)

    def pids(self):
        """The process we started and the ones it started: even with --no-restart, Syncthing runs
        as a monitor process and the Syncthing process it watches."""
        if self.process is None:
            return set()
        self.known_pids.add(self.process.pid)
        for stat in Path("/proc").glob("[0-9]*/stat"):
            try:
                parent = int(stat.read_text().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
            if parent == self.process.pid:
                self.known_pids.add(int(stat.parent.name))
        return set(self.known_pids)

    def stop(self):
        if self.process is None:
            return
        family = self.pids()
        if self.process.poll() is None:
            self.process.terminate()   # the monitor stops the process it watches
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(timeout=10)
        for pid in family - {self.process.pid}:
            if self._is_ours(pid):
                os.kill(pid, signal.SIGKILL)

    def _is_ours(self, pid):
        try:
            return f"--home={self.home}".encode() in Path(f"/proc/{pid}/cmdline").read_bytes()
        except OSError:
            return False

    def running(self):
        return self.process is not None and self.process.poll() is None

    def api(self, path):
        request = urllib.request.Request(f"http://127.0.0.1:{self.gui_port}{path}",
                                         headers={"X-API-Key": self.api_key})
        with urllib.request.urlopen(request, timeout=5) as answer:
            return json.load(answer)

    def api_or_none(self, path):
        if not self.running():
            raise Failure(f"syncthing {self.name} ended with {self.process.returncode}")
        try:
            return self.api(path)
        except OSError:
            return None   # not listening yet, or busy

    def connected_to(self, peer):
        answer = self.api_or_none("/rest/system/connections")
        return bool(answer) and answer["connections"].get(peer.device_id, {}).get("connected", False)

    def idle_and_complete(self, peer):
        status = self.api_or_none(f"/rest/db/status?folder={FOLDER_ID}")
        completion = self.api_or_none(f"/rest/db/completion?folder={FOLDER_ID}&device={peer.device_id}")
        return (bool(status) and bool(completion) and status["state"] == "idle"
                and status["needTotalItems"] == 0 and completion["completion"] == 100)

    def listening(self):
        status = self.api_or_none("/rest/system/status")
        listeners = (status or {}).get("connectionServiceStatus", {})
        listener = listeners.get(f"tcp://127.0.0.1:{self.listen_port}")
        return listener is not None and listener.get("error") is None

    def listeners(self):
        return set(self.api("/rest/system/status").get("connectionServiceStatus", {}))

    def port_was_taken(self):
        return any("address already in use" in read_text(f) for f in (self.logfile, self.console))

    def log_tail(self, lines=15):
        return "\n".join(read_text(self.logfile).splitlines()[-lines:]) or "(no log)"

    def _env(self):
        return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(self.user_home),
                "LANG": "C.UTF-8"}


def sockets_of(pids):
    """ss's lines for the TCP and UDP sockets of those processes, in every state."""
    run = subprocess.run(["ss", "-H", "-tuanp"], capture_output=True, text=True, timeout=20)
    if run.returncode != 0:
        raise Failure(f"ss exited {run.returncode}: {run.stderr}")
    return [line.strip() for line in run.stdout.splitlines()
            if {int(p) for p in re.findall(r"pid=(\d+)", line)} & pids]


def is_foreign(line):
    """True for a socket bound to or connected with anything but 127.0.0.1."""
    local, peer = line.split()[4:6]
    return not (is_loopback(local) and (is_loopback(peer) or is_unconnected(peer)))


def is_loopback(address):
    host, _, port = address.rpartition(":")
    return host == "127.0.0.1" and port.isdigit()


def is_unconnected(address):
    host, _, port = address.rpartition(":")
    return port == "*" and host in ("0.0.0.0", "*", "[::]")


def environment_in(home):
    """An environment whose home and XDG folders all lie in HOME, which it makes."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8",
           "HOME": str(home), "XDG_CONFIG_HOME": str(home / ".config"),
           "XDG_DATA_HOME": str(home / ".local/share"), "XDG_CACHE_HOME": str(home / ".cache"),
           "XDG_STATE_HOME": str(home / ".local/state"), "XDG_RUNTIME_DIR": str(home / "run")}
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):   # a sanitizer build's
        if name in os.environ:
            env[name] = os.environ[name]
    (home / "run").mkdir(parents=True, mode=0o700)
    return env


class Side:
    """One machine: its Syncthing and the command-line tool run in a home of its own."""

    def __init__(self, syncthing, root, cli):
        self.syncthing = syncthing
        self.name = syncthing.name
        self.cli_path = cli
        self.env = environment_in(root / f"home-{self.name}")

    @property
    def wallet(self):
        return self.syncthing.folder / WALLET

    def command(self, *args, passwords=1):
        return [str(self.cli_path), *(["--password-stdin"] if passwords else []), *map(str, args)]

    def cli(self, *args, passwords=1, check=True):
        run = subprocess.run(self.command(*args, passwords=passwords), input=f"{PASSWORD}\n" * passwords,
                             capture_output=True, text=True, timeout=60, env=self.env,
                             cwd=self.syncthing.folder)
        if check and run.returncode != 0:
            raise Failure(f"{self.name}: stashfolio-cli {' '.join(map(str, args))} exited {run.returncode}:"
                          f" {run.stderr.strip()}")
        return run

    def start_add_card(self, name):
        """Starts an add-card and returns the running process, for two sides at the same moment.
        Its password waits in a pipe already, so that it starts working at once."""
        reader, writer = os.pipe()
        os.write(writer, f"{PASSWORD}\n".encode())
        os.close(writer)
        try:
            return subprocess.Popen(
                self.command("add-card", self.wallet, "--category", CATEGORY, "--form", 502, "--name", name),
                stdin=reader, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=self.env)
        finally:
            os.close(reader)

    def add_card(self, name):
        self.cli("add-card", self.wallet, "--category", CATEGORY, "--form", 502, "--name", name)

    def card_names(self, wallet):
        """The names of every card in that wallet; None when it cannot be read."""
        run = self.cli("ls", wallet, "--json", passwords=0, check=False)
        if run.returncode != 0:
            return None
        listing = json.loads(run.stdout)
        cards = [c for category in listing["categories"] for c in category["cards"]]
        return {c["name"] for c in cards + listing["cardsWithoutCategory"]}

    def conflict_copies(self):
        return sorted(p for p in self.syncthing.folder.iterdir() if CONFLICT_MARK in p.name)


def holds(names, card):
    # A merge keeps the other side's version of a card beside it under "NAME (other copy, DATE)".
    return names is not None and any(n == card or n.startswith(card + " (") for n in names)


def read_text(path):
    try:
        return path.read_text(errors="replace")
    except OSError:
        return ""


def read_bytes(path):
    try:
        return path.read_bytes()
    except OSError:
        return None


def visible_files(folder):
    """Name -> bytes of what Syncthing shares (not its own marker and temporary files)."""
    return {p.name: read_bytes(p) for p in folder.iterdir() if not p.name.startswith(".")}


class DesktopProgram:
    """The real desktop program holding side A's wallet open, with a home of its own and no screen."""

    def __init__(self, path, root, wallet):
        self.path = path
        self.wallet = wallet
        self.home = root / "home-desktop-A"
        self.env = environment_in(self.home) | {"QT_QPA_PLATFORM": "offscreen"}
        self.console = root / "desktop-A.console"
        self.process = None
        self._write_settings_of_a_returning_user(self.home / ".config/stashfolio/registry.reg")

    @property
    def backups(self):
        return self.home / ".local/share/stashfolio/backups"

    @staticmethod
    def _write_settings_of_a_returning_user(registry):
        # The first-run guide is a modal dialog shown while the settings were never saved; a
        # first-use record ("Version", 44 bytes) whose save count (the last four, little-endian)
        # is not zero says they were.
        record = bytes(40) + (1).to_bytes(4, "little")
        registry.parent.mkdir(parents=True)
        registry.write_text("[SOFTWARE\\Quoll Systems, Inc.\\Stashfolio Pro]\n"
                            f"\"Version\"=hex:{','.join(f'{b:02x}' for b in record)}\n")

    def start(self):
        with open(self.console, "wb") as console:
            self.process = subprocess.Popen([str(self.path), str(self.wallet)], stdin=subprocess.DEVNULL,
                                            stdout=console, stderr=subprocess.STDOUT, env=self.env,
                                            cwd=self.home, preexec_fn=die_with_parent)

    def open_files(self):
        """(device, inode) of every file the program holds open."""
        if self.process.poll() is not None:
            raise Failure(f"the desktop program ended with {self.process.returncode}: "
                          f"{read_text(self.console)[-2000:]}")
        held = set()
        for fd in Path(f"/proc/{self.process.pid}/fd").iterdir():
            try:
                info = os.stat(fd)
            except OSError:
                continue   # closed meanwhile
            held.add((info.st_dev, info.st_ino))
        return held

    def holds(self, identity):
        return identity in self.open_files()

    def stop(self):
        """SIGTERM, as a session's end sends it; returns its exit status."""
        if self.process is None or self.process.poll() is not None:
            return None if self.process is None else self.process.returncode
        self.process.terminate()
        try:
            return self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(timeout=10)
            raise Failure("the desktop program did not end within 20 s of SIGTERM")


def identity_of(path):
    try:
        info = os.stat(path)
    except OSError:
        return None
    return (info.st_dev, info.st_ino)


class Harness:
    def __init__(self, clock, a, b):
        self.clock = clock
        self.a = a
        self.b = b

    def sides(self):
        return (self.a, self.b)

    def same_wallet(self):
        mine = read_bytes(self.a.wallet)
        return mine is not None and mine == read_bytes(self.b.wallet)

    def wait_same_wallet(self, why):
        took = self.clock.wait_for(f"both folders holding the same wallet ({why})", self.same_wallet,
                                   SYNC_DEADLINE_S)
        self.clock.say(f"same wallet on both sides {took:.1f} s after {why}")
        self.clock.timings.setdefault("a change reaching the other side", []).append(took)
        return took

    def settled(self):
        a, b = self.a.syncthing, self.b.syncthing
        return (a.idle_and_complete(b) and b.idle_and_complete(a)
                and visible_files(a.folder) == visible_files(b.folder))

    def settled_for_a_second(self):
        # Both sides can look idle and alike for a moment while a watcher still holds a change
        # (it waits a second before the scan).
        if not self.settled():
            return False
        time.sleep(1.0)
        return self.settled()

    def settle(self, why):
        """Waits until both sides are idle and hold the same files, twice in a row a second apart.
        Returns the seconds it took, or None when they stay apart (Syncthing can leave them so)."""
        began = time.monotonic()
        try:
            self.clock.wait_for(f"both sides settled after {why}", self.settled_for_a_second,
                                SETTLE_DEADLINE_S, interval_s=0.5)
        except Failure as apart:
            self.clock.say(f"{apart}; going on")
            return None
        took = time.monotonic() - began
        self.clock.say(f"both sides settled {took:.1f} s after {why}")
        self.clock.timings.setdefault("settling after a conflict", []).append(took)
        return took

    def check_loopback_only(self, when):
        sockets = sockets_of(self.a.syncthing.pids() | self.b.syncthing.pids())
        foreign = [line for line in sockets if is_foreign(line)]
        if foreign:
            raise Failure(f"Syncthing has sockets beyond 127.0.0.1 ({when}):\n  " + "\n  ".join(foreign))
        for side in self.sides():
            # ss must see them at all (it shows no owner where /proc is hidden from it).
            listener = f" 127.0.0.1:{side.syncthing.listen_port} "
            if not any(line.startswith("tcp") and " LISTEN " in line and listener in line for line in sockets):
                raise Failure(f"ss shows no listening socket of syncthing {side.name}: {sockets}")
            # And Syncthing's own account of its listeners.
            expected = {f"tcp://127.0.0.1:{side.syncthing.listen_port}"}
            listening = side.syncthing.listeners()
            if listening != expected:
                raise Failure(f"syncthing {side.name} listens on {sorted(listening)}, not only {expected}")
        self.clock.say(f"ss: Syncthing's sockets are all on 127.0.0.1 ({when})")

    def missing_in_wallets(self, cards):
        """(side, card) for every card that a side's wallet lacks."""
        listed = {side.name: side.card_names(side.wallet) for side in self.sides()}
        return [(name, card) for name, names in listed.items() for card in cards if not holds(names, card)]


def make_pair(clock, root):
    ports = free_loopback_ports(4)
    a = Syncthing("A", root, ports[0], ports[1])
    b = Syncthing("B", root, ports[2], ports[3])
    for s in (a, b):
        s.generate()
    a.confine(b)
    b.confine(a)
    clock.say(f"homes made: A {a.device_id[:7]} on {a.listen_port}, B {b.device_id[:7]} on {b.listen_port}")
    return a, b


def connect(clock, a, b):
    # B starts once A listens, so that B's first dial finds A: a dial that both make before the
    # other listens is retried only some twenty seconds later.
    a.start()
    clock.wait_for("syncthing A listening", a.listening, SYNC_DEADLINE_S)
    b.start()
    took = clock.wait_for("the two Syncthing instances connecting",
                          lambda: a.connected_to(b) and b.connected_to(a), SYNC_DEADLINE_S)
    clock.say(f"connected over loopback in {took:.1f} s (pids {sorted(a.pids())}, {sorted(b.pids())})")
    clock.timings["connecting"] = [took]
    clock.wait_for("both shared folders idle",
                   lambda: a.idle_and_complete(b) and b.idle_and_complete(a), SYNC_DEADLINE_S)
    for s in (a, b):
        settings = s.api(f"/rest/config/folders/{FOLDER_ID}")
        if settings["maxConflicts"] <= 0 or settings["rescanIntervalS"] <= 0:
            raise Failure(f"syncthing {s.name} shares the folder without its default settings: {settings}")


def start_pair(clock, root):
    """Two connected instances; once more on fresh ports when another program took one of the
    chosen ports before Syncthing bound it."""
    for attempt in (1, 2):
        a, b = make_pair(clock, root / f"attempt-{attempt}")
        try:
            connect(clock, a, b)
            return a, b
        except BaseException:
            for s in (a, b):
                s.stop()
            if attempt == 2 or not any(s.port_was_taken() for s in (a, b)):
                for s in (a, b):
                    print(f"--- end of syncthing {s.name}'s log ---\n{s.log_tail()}", file=sys.stderr)
                raise
            clock.say("a chosen port was taken meanwhile: once more on fresh ports")


# Scenarios ------------------------------------------------------------------------------------

def made_on_one_side_arrives(h):
    h.a.cli("create", h.a.wallet, passwords=2)
    h.a.cli("add-category", h.a.wallet, CATEGORY)
    h.wait_same_wallet("A created the wallet")
    run = h.b.cli("ls", h.b.wallet, passwords=0)
    if not run.stdout.startswith(CATEGORY + " "):
        raise Failure(f"B's copy of the new wallet lists: {run.stdout!r}")


def one_after_another(h, rounds=3):
    cards = []
    for r in range(1, rounds + 1):
        for side in h.sides():
            card = f"{side.name} in turn {r}"
            side.add_card(card)
            cards.append(card)
            h.wait_same_wallet(f"{side.name} added '{card}'")
    missing = h.missing_in_wallets(cards)
    if missing:
        raise Failure("cards added one after the other are missing: " +
                      ", ".join(f"'{card}' on {name}" for name, card in missing))
    copies = [p.name for side in h.sides() for p in side.conflict_copies()]
    if copies:
        raise Failure(f"cards added one after the other left conflict copies: {copies}")
    h.clock.say(f"one after another: all {len(cards)} cards are in both wallets")
    return cards


def under_the_open_window(h, desktop_path, root, rounds=3):
    """A's wallet is open in the real desktop program while B adds cards with the CLI: each time
    Syncthing renames B's version over the file the window holds, the program lets go of the old
    file and opens the new one (its watcher, no user action), after keeping what it held as an
    earlier version. It writes nothing of its own, so Syncthing makes no conflict copy, and ending
    it changes no byte. A's own CLI is refused while the window holds the wallet, so A's wallet
    is read once the program has ended."""
    desktop = DesktopProgram(desktop_path, root, h.a.wallet)
    opened = identity_of(h.a.wallet)
    replaced = []   # the content of each version the window held when Syncthing replaced it
    cards = []
    try:
        desktop.start()
        # It opens the wallet only after the first-run guide, a modal dialog, would have closed.
        took = h.clock.wait_for("the desktop program holding A's wallet open",
                                lambda: desktop.holds(opened), SYNC_DEADLINE_S)
        h.clock.say(f"desktop program (pid {desktop.process.pid}) holds A's wallet {took:.1f} s after its start")
        for r in range(1, rounds + 1):
            held = identity_of(h.a.wallet)
            replaced.append(read_bytes(h.a.wallet))
            card = f"B under A's window {r}"
            h.b.add_card(card)
            cards.append(card)
            h.wait_same_wallet(f"B added '{card}' under A's window")

            def reloaded():
                now = identity_of(h.a.wallet)
                files = desktop.open_files()
                return now is not None and now != held and held not in files and now in files
            took = h.clock.wait_for(f"the desktop program reopening A's wallet after '{card}' arrived",
                                    reloaded, SYNC_DEADLINE_S)
            h.clock.say(f"desktop program let go of the replaced file and holds the new one {took:.1f} s"
                        f" after it arrived")
            h.clock.timings.setdefault("the window reopening a replaced wallet", []).append(took)
        before_stop = read_bytes(h.a.wallet)
        status = desktop.stop()
        h.clock.say(f"desktop program stopped with SIGTERM (exit status {status})")
    finally:
        desktop.stop()
    after_stop = read_bytes(h.a.wallet)
    if after_stop != before_stop:
        raise Failure("ending the desktop program changed A's wallet")
    if after_stop != read_bytes(h.b.wallet):
        raise Failure("A's wallet differs from B's after the window reopened it")
    names = h.a.card_names(h.a.wallet)
    lacking = [card for card in cards if not holds(names, card)]
    if lacking:
        raise Failure(f"A's wallet lacks cards B added under the open window: {lacking}")
    copies = [p.name for side in h.sides() for p in side.conflict_copies()]
    if copies:
        raise Failure(f"Syncthing made conflict copies while the window held the wallet: {copies}")
    kept = sorted(p for p in desktop.backups.rglob("*") if p.is_file())
    kept_bytes = [read_bytes(p) for p in kept]
    not_kept = [r for r, content in enumerate(replaced, start=1) if content not in kept_bytes]
    if not_kept:
        raise Failure(f"the desktop program kept no earlier version of what it held before round(s)"
                      f" {not_kept}; its backups: {[p.name for p in kept]}")
    h.clock.say(f"under the open window: all {len(cards)} cards from B are in A's wallet, no conflict"
                f" copy, {len(kept)} earlier versions kept by the desktop program")
    return cards


def at_the_same_moment(h, offsets):
    """Both sides add a card at once or nearly, a round per offset; returns the acknowledged cards
    and where each one ended up."""
    acknowledged = []
    for r, offset in enumerate(offsets, start=1):
        running = []
        for side, delay in ((h.a, 0.0), (h.b, offset)):
            time.sleep(delay)
            card = f"{side.name} round {r}"
            running.append((side, card, side.start_add_card(card)))
        for side, card, process in running:
            _, err = process.communicate(timeout=60)
            if process.returncode == 0:
                acknowledged.append(card)
            else:
                h.clock.say(f"{side.name}: add-card '{card}' refused ({process.returncode}): {err.strip()}")
        h.settle(f"round {r}, B {offset:.1f} s after A")
    return acknowledged, census(h, acknowledged)


def census(h, cards):
    """(place -> the cards there, the conflict copies): every card in the first of PLACES that
    holds it."""
    wallets = {side.name: side.card_names(side.wallet) for side in h.sides()}
    copies = {}
    for side in h.sides():
        for path in side.conflict_copies():
            copies.setdefault(path.name, side.card_names(path))
    places = {place: [] for place in PLACES}
    for card in cards:
        in_wallets = [name for name, names in wallets.items() if holds(names, card)]
        if len(in_wallets) == 2:
            place = "both wallets"
        elif in_wallets:
            place = f"wallet {in_wallets[0]}"
        elif any(holds(names, card) for names in copies.values()):
            place = "conflict copy"
        else:
            place = "nowhere"
        places[place].append(card)
    return places, sorted(copies)


def report_same_moment(h, acknowledged, found):
    places, copies = found
    h.clock.say(f"conflict copies: {', '.join(copies) if copies else 'none'}")
    for place in PLACES:
        if places[place]:
            h.clock.say(f"  in {place}: {', '.join(places[place])}")
    print(f"SUMMARY at the same moment: {len(acknowledged)} cards acknowledged; "
          f"{len(places['both wallets'])} in both wallets, "
          f"{len(places['wallet A']) + len(places['wallet B'])} in one wallet only, "
          f"{len(places['conflict copy'])} only in a conflict copy, "
          f"{len(places['nowhere'])} in no file at all; {len(copies)} conflict copies", flush=True)


def still_in_both_wallets(h, cards):
    """What both sides held before the rounds at the same moment is in both wallets after them:
    either side's version of the wallet carries it."""
    missing = h.missing_in_wallets(cards)
    if missing:
        raise Failure("cards that both wallets held are gone after the rounds at the same moment: " +
                      ", ".join(f"'{card}' on {name}" for name, card in missing))


def report_timings(clock):
    parts = []
    for what, times in clock.timings.items():
        if times:
            ordered = sorted(times)
            median, longest = ordered[len(ordered) // 2], ordered[-1]
            parts.append(f"{what} {median:.1f} s (longest {longest:.1f} s, {len(times)}x)")
    print(f"SUMMARY timing, median: {'; '.join(parts)}; whole run so far {clock.elapsed():.1f} s", flush=True)


def merged_and_recovered(h, cards, commands):
    """Each side in turn merges the conflict copies it holds and removes them, then recovers what
    it wrote itself; then every card is in both wallets. Without `recover`, a card that no file
    held is not asked for."""
    for side in h.sides():
        for conflict in side.conflict_copies():
            side.cli("merge", side.wallet, conflict, passwords=2)
            conflict.unlink(missing_ok=True)   # unless merge removed it
            h.clock.say(f"{side.name} merged {conflict.name}")
        if "recover" in commands:
            side.cli("recover", side.wallet)
            h.clock.say(f"{side.name} recovered its own cards")
        if h.settle(f"{side.name} merged and recovered") is None:
            raise Failure(f"the two sides stayed apart after {side.name} merged and recovered")
    missing = h.missing_in_wallets(cards)
    if missing:
        raise Failure(f"after {' and '.join(sorted(commands))} these cards are missing: " +
                      ", ".join(f"'{card}' on {name}" for name, card in missing))
    h.clock.say(f"{' and '.join(sorted(commands))}: all {len(cards)} cards asked for are in both wallets")


def tool_commands(cli):
    run = subprocess.run([str(cli), "--help"], capture_output=True, text=True, timeout=30)
    listed = run.stdout.split("Commands:", 1)[-1].split("\n\n", 1)[0]
    return set(re.findall(r"^  (\S+)", listed, re.MULTILINE))


# The run --------------------------------------------------------------------------------------

def run_scenarios(clock, root, cli, desktop, offsets):
    a, b = start_pair(clock, root)
    h = Harness(clock, Side(a, root, cli), Side(b, root, cli))
    try:
        h.check_loopback_only("connected")
        made_on_one_side_arrives(h)
        in_turn = one_after_another(h)
        if desktop:
            in_turn += under_the_open_window(h, desktop, root)
        else:
            clock.say("SKIPPED the open window: no --desktop PATH given")
        acknowledged, found = at_the_same_moment(h, offsets)
        report_same_moment(h, acknowledged, found)
        still_in_both_wallets(h, in_turn)
        h.check_loopback_only("after the scenarios")
        commands = {"merge", "recover"} & tool_commands(cli)
        for absent in sorted({"merge", "recover"} - commands):
            clock.say(f"SKIPPED {absent}: stashfolio-cli --help lists no '{absent}' yet")
        if "merge" in commands:
            places, _ = found
            kept = [card for card in acknowledged if card not in places["nowhere"]]
            merged_and_recovered(h, in_turn + (acknowledged if "recover" in commands else kept), commands)
        report_timings(clock)
    except BaseException:
        for s in (a, b):
            print(f"--- end of syncthing {s.name}'s log ---\n{s.log_tail()}", file=sys.stderr)
        raise
    finally:
        signal.alarm(0)   # stopping is bounded by its own timeouts
        for s in (a, b):
            s.stop()
        clock.say("both Syncthing instances stopped")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cli", default=os.environ.get("STASHFOLIO_CLI"), help="the stashfolio-cli to run")
    parser.add_argument("--desktop", default=os.environ.get("STASHFOLIO_DESKTOP"),
                        help="the stashfolio desktop program to run on side A")
    parser.add_argument("--offsets", default=SAME_MOMENT_OFFSETS_S,
                        help="seconds B waits after A in each round of adding at the same moment")
    args = parser.parse_args()
    if not args.cli:
        parser.error("give --cli PATH or set STASHFOLIO_CLI")
    offsets = [float(x) for x in args.offsets.split()]
    for tool, package in (("syncthing", "syncthing"), ("ss", "iproute2")):
        if shutil.which(tool) is None:
            print(f"SKIPPED: {tool} is not installed (Debian package {package}, scripts/setup)")
            return SKIP

    clock = Clock(TIME_LIMIT_S)

    def out_of_time(*_):
        raise Failure(f"the time limit of {TIME_LIMIT_S} s ran out")

    def stopped(signum, _):
        raise Failure(f"stopped by signal {signum}")

    signal.signal(signal.SIGALRM, out_of_time)
    signal.signal(signal.SIGTERM, stopped)
    signal.alarm(TIME_LIMIT_S)
    root = Path(tempfile.mkdtemp(prefix="stashfolio-syncthing-"))
    keep = os.environ.get("STASHFOLIO_KEEP_SYNC_FOLDER") == "1"
    try:
        run_scenarios(clock, root, Path(args.cli).resolve(),
                      Path(args.desktop).resolve() if args.desktop else None, offsets)
        clock.say("passed")
        return 0
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    finally:
        signal.alarm(0)
        if keep:
            print(f"kept {root}")
        else:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
