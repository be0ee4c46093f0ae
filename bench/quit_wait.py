#!/usr/bin/env python3
"""How long the desktop program takes to end after Ctrl+Q and after its window has gone, with
password caching on and a kept password.

Each round runs the real program under its own virtual X display, in a throw-away home, on a
wallet made by the CLI, with caching on and the wallet's password kept in the clear form an
older version left (so the program has not fetched the sealing key before it quits). The
recent wallet opens with it, and the user quits with Ctrl+Q. The figures are the times from
the key and from the main window disappearing to the process ending. The desktop keyring is a gnome-keyring daemon on a private session bus,
either unlocked or stopped (it then never answers), as in scripts/keyring-test.

    bench/quit_wait.py BEFORE_BINARY AFTER_BINARY [--rounds N]

Each binary is the `stashfolio` of a build; `stashfolio-cli` is taken from beside the second.
The medians of both are printed with their ratio, all from one run. With QUIT_WAIT_SHOT=FILE.png
a step that times out leaves a screenshot there.
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

PASSWORD = "bench-secret"


def xdotool(*args, check=False):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, check=check)


def visible_windows(pid):
    out = xdotool("search", "--onlyvisible", "--pid", str(pid)).stdout.split()
    return out


def wait_for(condition, deadline):
    end = time.monotonic() + deadline
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.02)
    if os.environ.get("QUIT_WAIT_SHOT"):
        subprocess.run(["import", "-window", "root", os.environ["QUIT_WAIT_SHOT"]])
    raise RuntimeError("timed out")


def main_window(pid):
    """The main window once it is up; the first-run guide before it is cancelled with Escape."""
    windows = [(w, xdotool("getwindowname", w).stdout.strip()) for w in visible_windows(pid)]
    for window, name in windows:
        if name.startswith("bench"):
            return window
    if windows:
        time.sleep(0.5)
        type_keys(windows[-1][0], key="Escape")
    return None


def secret_service_up():
    asked = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                            "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"],
                           capture_output=True, text=True)
    return "boolean true" in asked.stdout


def type_keys(window, text=None, key=None):
    xdotool("windowfocus", "--sync", window)
    if text is not None:
        xdotool("type", "--delay", "15", text)
    if key is not None:
        xdotool("key", key)


def one_round(binary, cli, keyring):
    """Seconds from the window going to the process ending, and whether a password was kept."""
    home = tempfile.mkdtemp(prefix="stashfolio-quit-")
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/.config", XDG_DATA_HOME=home + "/.local/share",
               XDG_RUNTIME_DIR=home + "/run")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    wallet = home + "/bench.stw"
    try:
        subprocess.run([cli, "--password-stdin", "create", wallet], input=PASSWORD + "\n" + PASSWORD + "\n",
                       text=True, env=env, check=True, capture_output=True)
        daemon = subprocess.Popen(["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                                  stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  env=env, text=True)
        daemon.stdin.write("throw-away")
        daemon.stdin.close()
        wait_for(secret_service_up, 10)
        daemon_pid = daemon.pid
        if keyring == "stopped":
            os.kill(daemon_pid, signal.SIGSTOP)
        # Caching on and the wallet's password kept, in the clear form an older version left.
        os.makedirs(home + "/.config/stashfolio")
        with open(home + "/.config/stashfolio/registry.reg", "w") as settings:
            settings.write(f'[SOFTWARE\\Quoll Systems, Inc.\\Stashfolio Pro]\n"MRU1"=sz:"{wallet}"\n'
                           f'"MRU1Pass"=sz:"{PASSWORD}"\n"PasswordCaching"=dword:00000001\n')
        program = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_for(lambda: main_window(program.pid), 20)
            time.sleep(3.0)  # the recent wallet opens with its kept password
            main = visible_windows(program.pid)[-1]
            xdotool("windowfocus", "--sync", main)
            pressed = time.monotonic()
            xdotool("key", "ctrl+q")
            gone = wait_for(lambda: None if visible_windows(program.pid) else time.monotonic(), 20)
            program.wait(timeout=20)
            ended = time.monotonic()
        finally:
            if program.poll() is None:
                program.kill()
                program.wait()
            if keyring == "stopped":
                os.kill(daemon_pid, signal.SIGCONT)
            daemon.terminate()
            daemon.wait()
        with open(home + "/.config/stashfolio/registry.reg", "rb") as settings:
            kept = b'"MRU1Pass"=hex:' in settings.read()
        return ended - gone, ended - pressed, kept
    finally:
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--inside", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if not args.inside:
        # A display and a private session bus of our own, then this script again inside them.
        command = ["xvfb-run", "-a", "-s", "-screen 0 1280x800x24", "dbus-run-session", "--", sys.executable,
                   os.path.abspath(__file__), args.before, args.after, "--rounds", str(args.rounds), "--inside"]
        sys.exit(subprocess.run(command).returncode)
    cli = os.path.join(os.path.dirname(os.path.abspath(args.after)), "stashfolio-cli")
    print(f"{'keyring':10} {'from':12} {'before s':>9} {'after s':>9} {'ratio':>7}  password sealed before/after")
    for keyring in ("unlocked", "stopped"):
        figures = {}
        for name, binary in (("before", args.before), ("after", args.after)):
            figures[name] = [one_round(binary, cli, keyring) for _ in range(args.rounds)]
        for column, label in ((0, "window gone"), (1, "Ctrl+Q")):
            before = statistics.median(r[column] for r in figures["before"])
            after = statistics.median(r[column] for r in figures["after"])
            sealed = "/".join(str(all(r[2] for r in figures[n])) for n in ("before", "after"))
            print(f"{keyring:10} {label:12} {before:9.3f} {after:9.3f} {before / max(after, 1e-3):7.1f}  {sealed}")

if __name__ == "__main__":
    main()
