#!/usr/bin/python3
"""The desktop program as a screen reader sees it, and used by the keyboard alone.

The program runs under Xvfb with an accessibility bus of its own (dbus-run-session, at-spi2-core)
and Qt's AT-SPI bridge always on. Through pyatspi this script walks the whole accessible tree of
the main window and of every dialog it opens, and checks that every control has a role and a
name (or, for a picture, a description) and that no name, description or text holds the card's
PIN, a canary, while it is masked, nor the wallet password while it is typed. The wallet health
report shows no value on any of its tabs, and the password generator shows the password it made
in its own box alone, the one place its user is meant to read it. It then does one whole task
by keys and AT-SPI actions alone: open a wallet, unlock it, find a card, copy its PIN from the
card's rows, show and hide the hidden values, and lock the wallet.

Usage: screen_reader_walk.py --cli PATH --desktop PATH
Exit codes: 0 passed, 1 failed, 77 skipped (Xvfb, dbus, xdotool, xclip or pyatspi missing).
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SKIPPED = 77
PASSWORD = "Zq9Vexmol-2207"
CANARY = "CANARY7319"
CATEGORY = "Banking"
CARD = "Main account"
PIN_LABEL = "PIN"
# More cards for the health report: one that has expired and shares the canary PIN, one whose
# PIN is weak.
EXPIRED_CARD, WEAK_CARD, WEAK_PIN = "Visa", "Store card", "4444"
# Screen-reader names the program gives (the string table's texts).
HIDDEN_NAME = f"{PIN_LABEL}, hidden"
SHOWN_NAME = f"{PIN_LABEL}, shown: {CANARY}"
EYE_NAME, EYE_SHOWN_NAME = "Show hidden values", "Hidden values shown"
PROMPT_TITLE = "Wallet Password"
FIND_TITLE = "Find Cards"
HEALTH_TITLE = "Wallet health"
# Its tabs by their mnemonics, each with the list it shows and a card the list must hold.
HEALTH_TABS = [("Expiring (1)", "alt+e", "Cards that expire", EXPIRED_CARD),
               ("Weak (1)", "alt+w", "Weak secrets", WEAK_CARD),
               ("Reused (2)", "alt+r", "Reused secrets", EXPIRED_CARD),
               ("Breached (0)", "alt+b", "Breached secrets", None)]
GENERATOR_TITLE = f"Generate a password – {PIN_LABEL}"
GENERATED_NAME = "Generated password"
DEADLINE_S = int(os.environ.get("A11Y_DEADLINE_S", "60"))
# The dialogs the walk opens by the menus' mnemonics and shortcuts, and closes with Escape.
KEYED_DIALOGS = [("Help > About", ["alt+h", "a"]), ("Card > New category", ["ctrl+shift+n"]),
                 ("Tools > Wallet options", ["alt+t", "o"]), ("Tools > Change password", ["alt+t", "p"]),
                 ("Card > Properties", ["alt+Return"])]

# Roles a user acts on: each must be named. Containers, fillers and labels say nothing alone.
CONTROL_ROLES = {"push button", "toggle button", "check box", "radio button", "menu item", "check menu item",
                 "radio menu item", "combo box", "text", "password text", "entry", "spin button", "slider",
                 "page tab", "list item", "table cell", "tree item", "tree", "list", "table", "tree table",
                 "tool bar", "menu bar", "dialog", "frame", "image", "scroll bar", "status bar", "link"}
# Parts a toolkit draws for its own use: the scroll bars (also a combo box's list and the cells of
# a hidden header, below).
UNNAMED_ALLOWED = {"scroll bar"}


class Failure(Exception):
    pass


def wait_for(what, ready, deadline_s=DEADLINE_S, interval_s=0.1, seen=None):
    """seen, when given, tells what there was instead."""
    end = time.monotonic() + deadline_s
    while True:
        value = ready()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure(f"not within {deadline_s} s: {what}" + (f"; there was:\n{seen()}" if seen else ""))
        time.sleep(interval_s)


# ---- Outside: the wallet, the home, the display and the buses ----

def environment_in(home):
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8", "HOME": str(home),
           "XDG_CONFIG_HOME": str(home / ".config"), "XDG_DATA_HOME": str(home / ".local/share"),
           "XDG_CACHE_HOME": str(home / ".cache"), "XDG_STATE_HOME": str(home / ".local/state"),
           "XDG_RUNTIME_DIR": str(home / "run")}
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "A11Y_DEADLINE_S", "A11Y_FAILURE_SHOT"):
        if name in os.environ:
            env[name] = os.environ[name]
    (home / "run").mkdir(parents=True, mode=0o700)
    return env


def write_settings_of_a_returning_user(home):
    # Saved settings (a first-use record whose save count is not zero) keep the first-run guide away.
    record = bytes(40) + (1).to_bytes(4, "little")
    registry = home / ".config/stashfolio/registry.reg"
    registry.parent.mkdir(parents=True)
    registry.write_text("[SOFTWARE\\Quoll Systems, Inc.\\Stashfolio Pro]\n"
                        f"\"Version\"=hex:{','.join(f'{b:02x}' for b in record)}\n")


def make_wallet(cli, wallet, env):
    def run(*args):
        done = subprocess.run([cli, "--password-stdin", *args], input=f"{PASSWORD}\n{PASSWORD}\n", text=True,
                              capture_output=True, env=env, timeout=60)
        if done.returncode != 0:
            raise Failure(f"stashfolio-cli {' '.join(args)}: {done.stderr.strip()}")
    run("create", str(wallet))
    run("add-category", str(wallet), CATEGORY, "--form", "502", "--protected")
    run("add-card", str(wallet), "--category", CATEGORY, "--form", "502", "--name", CARD,
        "--field", "Bank=Northbank", "--field", f"{PIN_LABEL}={CANARY}", "--field", "Account number=12345678")
    run("add-card", str(wallet), "--category", CATEGORY, "--form", "500", "--name", EXPIRED_CARD,
        "--field", "Expires=01/20", "--field", f"{PIN_LABEL}={CANARY}")
    run("add-card", str(wallet), "--category", CATEGORY, "--form", "500", "--name", WEAK_CARD,
        "--field", f"{PIN_LABEL}={WEAK_PIN}")


def outside(args):
    for tool in ("Xvfb", "dbus-run-session", "xdotool", "xclip"):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is not installed (scripts/setup)")
            return SKIPPED
    if subprocess.run(["/usr/bin/python3", "-c", "import pyatspi"], capture_output=True).returncode != 0:
        print("skipped: python3-pyatspi is not installed (scripts/setup)")
        return SKIPPED
    with tempfile.TemporaryDirectory(prefix="stashfolio-a11y-") as root:
        root = Path(root)
        home = root / "home"
        env = environment_in(home)
        write_settings_of_a_returning_user(home)
        wallet = root / "wallet.stw"
        make_wallet(args.cli, wallet, env)
        inner = ["dbus-run-session", "--", "/usr/bin/python3", __file__, "--inside", "--desktop", args.desktop,
                 "--wallet", str(wallet), "--console", str(root / "desktop.console")]
        with VirtualDisplay() as display:
            return subprocess.run(inner, env=env | {"DISPLAY": display}, timeout=600).returncode


class VirtualDisplay:
    """An Xvfb of its own. Servers that pick a free display number at the same moment can take
    the same one (one then loses its socket to the other), so it takes a number at random from
    a range the usual tools leave alone, and tries another when that one is in use."""

    def __enter__(self):
        for _ in range(50):
            number = random.randint(200, 899)
            if Path(f"/tmp/.X{number}-lock").exists() or Path(f"/tmp/.X11-unix/X{number}").exists():
                continue
            reader, writer = os.pipe()
            self.server = subprocess.Popen(["Xvfb", f":{number}", "-displayfd", str(writer), "-screen", "0",
                                            "1280x800x24", "-nolisten", "tcp"], pass_fds=(writer,),
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(writer)
            with os.fdopen(reader) as told:
                ready = told.readline().strip()  # written once the server accepts clients
            if ready == str(number):
                return f":{number}"
            self.server.wait(timeout=30)  # the number was taken meanwhile
        raise Failure("Xvfb did not start on any free display")

    def __exit__(self, *exc):
        self.server.terminate()
        self.server.wait(timeout=30)


# ---- Inside the display: the program through AT-SPI ----

def inside(args):
    import pyatspi  # only under the accessibility bus

    # The accessibility bus first, so that the program finds it as it starts.
    subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                    "org.a11y.Bus.GetAddress"], check=True, capture_output=True, timeout=60)
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    with open(args.console, "wb") as console:
        program = subprocess.Popen([args.desktop, args.wallet], env=env, stdin=subprocess.DEVNULL,
                                   stdout=console, stderr=subprocess.STDOUT)
    try:
        Session(pyatspi, program).run()
        print("passed")
        return 0
    except Failure as failure:
        print(f"FAILED: {failure}")
        print(Path(args.console).read_text(errors="replace")[-3000:])
        if os.environ.get("A11Y_FAILURE_SHOT"):  # what the screen showed, for the one who looks into it
            subprocess.run(["/usr/bin/import", "-window", "root", os.environ["A11Y_FAILURE_SHOT"]], timeout=60)
        return 1
    finally:
        if program.poll() is None:
            program.terminate()
            try:
                program.wait(timeout=30)
            except subprocess.TimeoutExpired:
                program.kill()


class Session:
    def __init__(self, pyatspi, program):
        self.at = pyatspi
        self.program = program
        self.walked = 0

    # -- The tree --

    def application(self):
        if self.program.poll() is not None:
            raise Failure(f"the program ended with {self.program.returncode}")
        desktop = self.at.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            child = desktop.getChildAtIndex(i)
            if child is not None and child.name == "Stashfolio Pro":
                # Read afresh from the program each time: a cached state or name would lag behind.
                child.clearCache()
                return child
        return None

    def windows(self):
        app = self.application()
        return [app.getChildAtIndex(i) for i in range(app.childCount)] if app else []

    def window(self, role, name=None):
        for w in self.windows():
            if w is not None and w.getRoleName() == role and (name is None or w.name == name):
                return w
        return None

    def main_window(self):
        return self.window("frame")

    def dialog(self, name=None):
        return self.window("dialog", name) or self.window("alert", name)

    @staticmethod
    def states(node):
        return node.getState()

    def has(self, node, state):
        return node.getState().contains(state)

    def nodes(self, root):
        """Every node below root, depth first, with its path of roles for the messages."""
        stack = [(root, root.getRoleName())]
        while stack:
            node, path = stack.pop()
            yield node, path
            for i in reversed(range(node.childCount)):
                child = node.getChildAtIndex(i)
                if child is not None:
                    stack.append((child, f"{path} > {child.getRoleName()} '{child.name}'"))

    def said_by(self, node):
        return [node.name or "", node.description or "", self.text_of(node)]

    def find(self, root, role, name=None, showing=False):
        self.application()
        for node, _ in self.nodes(root):
            if node.getRoleName() == role and (name is None or node.name == name):
                if not showing or self.has(node, self.at.STATE_SHOWING):
                    return node
        return None

    def outline(self, root):
        return "\n".join(f"  {path} text={self.text_of(node)!r}" for node, path in self.nodes(root))

    @staticmethod
    def text_of(node):
        try:
            text = node.queryText()
        except NotImplementedError:
            return ""
        return text.getText(0, -1) or ""

    def check_tree(self, root, secrets, why):
        """Every control named with a role; no secret in a name, a description or a text."""
        problems = []
        for node, path in self.nodes(root):
            role = node.getRoleName()
            name, description = node.name or "", node.description or ""
            if not role or role == "unknown":
                problems.append(f"no role: {path}")
            unnamed = not name.strip() and not (role == "image" and description.strip())
            focusable = self.has(node, self.at.STATE_FOCUSABLE)
            if role == "frame" and node.childCount == 0 and not focusable:
                continue  # a dividing line
            if unnamed and (role in CONTROL_ROLES or focusable) and role not in UNNAMED_ALLOWED:
                if not (self.hidden_header(node) or self.drop_down_list(node)):
                    problems.append(f"unnamed {role}: {path}")
            said = " ".join([name, description, self.text_of(node)])
            for secret in secrets:
                if secret in said:
                    problems.append(f"the secret {secret!r} is exposed by {path}")
            if role == "password text" and self.text_of(node):
                problems.append(f"a password box exposes its text: {path}")
        self.walked += 1
        if problems:
            raise Failure(f"{why}:\n  " + "\n  ".join(problems[:40]) + "\nin the tree:\n" + self.outline(root))

    @staticmethod
    def drop_down_list(node):
        # A combo box's own list, named by the box.
        return node.getRoleName() == "list" and node.parent is not None and node.parent.getRoleName() == "combo box"

    @staticmethod
    def hidden_header(node):
        parent = node.parent
        return parent is not None and parent.getRoleName() == "table column header"

    def check_all_windows(self, secrets, why):
        for w in self.windows():
            if w is not None:
                self.check_tree(w, secrets, f"{why}, window '{w.name}'")

    # -- Keys and actions --

    def focus_window(self, title):
        def found():
            run = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                                 capture_output=True, text=True)
            return run.stdout.split()[:1]
        window = wait_for(f"an X window named {title!r}", found)[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True, timeout=60)

    def keys(self, *names):
        subprocess.run(["xdotool", "key", "--clearmodifiers", *names], check=True, timeout=60)

    def type_text(self, text):
        """Characters through AT-SPI's own key generation, as a screen reader's typing echo sees them."""
        for ch in text:
            self.at.Registry.generateKeyboardEvent(ord(ch), None, self.at.KEY_SYM)

    def act(self, node, preferred=("Press", "press", "click", "Click", "Toggle")):
        """Presses node as a screen reader's user does: by its press action, or the toggle of a
        check button (whose command must run as a click's does)."""
        actions = node.queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        for wanted in preferred:
            if wanted in names:
                actions.doAction(names.index(wanted))
                return
        raise Failure(f"'{node.name}' offers no press action, only {names}")

    def focused(self, root):
        self.application()
        for node, _ in self.nodes(root):
            if self.has(node, self.at.STATE_FOCUSED) and node.getRoleName() != "frame":
                return node
        return None

    def clipboard(self):
        run = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True, text=True, timeout=30)
        return run.stdout if run.returncode == 0 else None

    # -- The task --

    def run(self):
        main = wait_for("the main window on the accessibility bus", self.main_window)
        wait_for("the wallet's tree", lambda: self.find(main, "table cell", CATEGORY, showing=True))
        self.check_all_windows([CANARY, PASSWORD], "the locked wallet")
        self.unlock()
        self.find_card()
        self.copy_pin_from_rows()
        self.reveal_and_mask()
        self.walk_dialogs()
        self.walk_health_report()
        self.walk_generator()
        self.lock()
        print(f"walked {self.walked} trees")

    def unlock(self):
        self.focus_window(".* - Stashfolio Pro")
        self.keys("ctrl+shift+l")
        prompt = wait_for("the password prompt", lambda: self.dialog(PROMPT_TITLE))
        box = wait_for("the password box", lambda: self.find(prompt, "password text"))
        if not self.has(box, self.at.STATE_FOCUSED):
            raise Failure("the password box does not have the focus when the prompt opens")
        self.check_tree(prompt, [PASSWORD], "the empty prompt")
        self.focus_window(PROMPT_TITLE)
        typed = PASSWORD[:-1]
        self.type_text(typed)
        # The box says where its caret is, not what it holds.
        wait_for("the typed characters in the box", lambda: box.queryText().caretOffset == len(typed))
        self.check_tree(prompt, [PASSWORD[:6], typed], "the prompt with the password typed but its last key")
        self.type_text(PASSWORD[-1])
        wait_for("the prompt closing on the right password", lambda: self.dialog(PROMPT_TITLE) is None)
        main = self.main_window()
        wait_for("the lock state 'Unlocked'", lambda: self.find(main, "label", "Unlocked"))

    def find_card(self):
        self.focus_window(".* - Stashfolio Pro")
        self.keys("ctrl+f")
        finder = wait_for("the find dialog", lambda: self.dialog(FIND_TITLE))
        self.check_tree(finder, [CANARY], "the find dialog")
        self.focus_window(FIND_TITLE)
        self.type_text(CARD)
        wait_for("the typed text in the find box", lambda: any(
            self.text_of(node) == CARD for node, _ in self.nodes(finder) if node.getRoleName() == "text"))
        # The buttons by their mnemonics: an Enter this soon after the prompt closed itself is
        # swallowed, as it must be.
        self.keys("alt+f")
        wait_for("the hit in the find dialog", lambda: self.find(finder, "list item", f"{CARD} (Bank account)",
                                                                  showing=True),
                 seen=lambda: self.outline(finder))
        self.keys("alt+g")  # go to the hit
        main = self.main_window()
        wait_for("the find dialog closing on the hit", lambda: self.dialog(FIND_TITLE) is None)
        wait_for("the card's masked PIN in the card pane", lambda: self.find(main, "table cell", HIDDEN_NAME))
        self.check_all_windows([CANARY], "the card shown with its PIN masked")

    def focus_pin_row(self):
        self.focus_window(".* - Stashfolio Pro")
        main = self.main_window()
        fields = self.find(main, "tree", "Card fields")
        if fields is None:
            raise Failure("no 'Card fields' list in the card pane")
        for _ in range(12):
            if self.has(fields, self.at.STATE_FOCUSED):
                break
            self.keys("shift+Tab")
            wait_for("the focus after Shift+Tab", lambda: self.focused(main))
        else:
            raise Failure(f"Shift+Tab never reaches the card's fields; the focus is on {self.focused(main).name!r}")
        def focused_cell():
            self.application()
            return next((n for n, _ in self.nodes(fields) if n.getRoleName() == "table cell"
                         and self.has(n, self.at.STATE_FOCUSED)), None)
        for _ in range(20):
            cell = wait_for("a focused row", focused_cell)
            if cell.name == HIDDEN_NAME:
                break
            self.keys("Down")
            wait_for("the next row", lambda: focused_cell() != cell)
        else:
            raise Failure("the arrow keys never reach the PIN's row")

    def copy_pin_from_rows(self):
        self.focus_pin_row()
        main = self.main_window()
        subprocess.run(["xclip", "-selection", "clipboard", "/dev/null"], timeout=30)
        self.keys("Menu")
        # A popup menu is no child of the program's windows in the tree (a screen reader follows it
        # by its focus events), so the keys alone pick its second entry; the clipboard shows they did.
        self.keys("Down", "Down", "Return")
        wait_for("the PIN on the clipboard", lambda: self.clipboard() == CANARY)
        self.check_all_windows([CANARY], "after copying the masked PIN")

    def reveal_and_mask(self):
        """The eye button by its toggle action, as a screen reader works it; then Ctrl+H."""
        main = self.main_window()
        eye = self.find(main, "check box", EYE_NAME)
        if eye is None:
            raise Failure(f"no toolbar button named {EYE_NAME!r}")
        self.act(eye)
        wait_for("the eye button announcing the values shown", lambda: eye.name == EYE_SHOWN_NAME)
        wait_for("the PIN's row naming its value", lambda: self.find(main, "table cell", SHOWN_NAME),
                 seen=lambda: self.outline(self.find(main, "tree", "Card fields")))
        self.focus_window(".* - Stashfolio Pro")
        self.keys("ctrl+h")
        wait_for("the eye button back to showing nothing", lambda: eye.name == EYE_NAME)
        wait_for("the PIN masked again", lambda: self.find(main, "table cell", HIDDEN_NAME))
        self.check_all_windows([CANARY], "the PIN masked again")

    def walk_dialogs(self):
        for what, keys in KEYED_DIALOGS:
            before = {w.name for w in self.windows() if w is not None}
            self.focus_window(".* - Stashfolio Pro")
            self.keys(*keys)
            opened = wait_for(f"a dialog from {what}", lambda: next(
                (w for w in self.windows() if w is not None and w.getRoleName() in ("dialog", "alert")
                 and w.name not in before), None))
            title = opened.name
            self.check_tree(opened, [CANARY, PASSWORD], f"the dialog '{title}' of {what}")
            self.focus_window(title)
            self.keys("Escape")
            wait_for(f"Escape closing '{title}'", lambda: self.dialog(title) is None)

    def walk_health_report(self):
        """Tools > Wallet health…, each tab by its mnemonic: its rows name the cards, no value."""
        self.focus_window(".* - Stashfolio Pro")
        self.keys("alt+t", "h")
        report = wait_for("the wallet health report", lambda: self.dialog(HEALTH_TITLE))
        self.focus_window(HEALTH_TITLE)
        for tab, keys, listed, card in HEALTH_TABS:
            self.keys(keys)
            # The tab list takes the name of the tab chosen, and that tab's list shows.
            wait_for(f"the tab {tab!r} chosen", lambda: self.find(report, "page tab list", tab)
                     and self.find(report, "tree", listed, showing=True), seen=lambda: self.outline(report))
            if card is not None:
                shown = self.find(report, "tree", listed)
                wait_for(f"the card {card!r} on the tab {tab!r}", lambda: self.find(shown, "table cell", card),
                         seen=lambda: self.outline(report))
            self.check_tree(report, [CANARY, WEAK_PIN, PASSWORD], f"the health report's tab {tab!r}")
        self.keys("Escape")
        wait_for("Escape closing the health report", lambda: self.dialog(HEALTH_TITLE) is None)

    def walk_generator(self):
        """Generate… from the masked PIN's menu: the password made shows in the generator's own
        box, which a screen reader reads, and nowhere else; Escape leaves the PIN as it was."""
        self.focus_pin_row()
        self.keys("Menu")
        self.keys("g")  # the menu's Generate… by its mnemonic
        generator = wait_for("the password generator", lambda: self.dialog(GENERATOR_TITLE))
        box = wait_for("the generated password's box", lambda: self.find(generator, "text", GENERATED_NAME),
                       seen=lambda: self.outline(generator))
        made = wait_for("a generated password", lambda: self.text_of(box))
        self.check_only_in_its_box(generator, made)
        self.focus_window(GENERATOR_TITLE)
        self.keys("alt+n")  # New
        remade = wait_for("a new password after New", lambda: (lambda t: t if t and t != made else None)(
            self.text_of(box)))
        self.check_only_in_its_box(generator, remade)
        self.keys("Escape")
        wait_for("Escape closing the generator", lambda: self.dialog(GENERATOR_TITLE) is None)
        main = self.main_window()
        wait_for("the PIN still masked", lambda: self.find(main, "table cell", HIDDEN_NAME))
        self.check_all_windows([CANARY, made, remade], "the generator closed by Escape")
        self.copy_pin_from_rows()  # the PIN on the clipboard is the one it was

    def check_only_in_its_box(self, generator, made):
        self.check_tree(generator, [CANARY, PASSWORD], "the password generator")
        if len(made) < 8:
            raise Failure(f"the generator's box holds {len(made)} characters")
        exposed = [path for node, path in self.nodes(generator)
                   if any(made in said for said in self.said_by(node)[:2])
                   or (made in self.text_of(node) and (node.getRoleName(), node.name) != ("text", GENERATED_NAME))]
        if exposed:
            raise Failure("the password made shows beyond its box:\n  " + "\n  ".join(exposed))
        for w in self.windows():
            if w is not None and w.name != generator.name:
                self.check_tree(w, [made], f"window '{w.name}' while the generator is up")

    def lock(self):
        self.focus_window(".* - Stashfolio Pro")
        self.keys("ctrl+l")
        main = self.main_window()
        wait_for("the lock state 'Locked'", lambda: self.find(main, "label", "Locked"))
        wait_for("the card gone from the screen", lambda: self.find(main, "table cell", HIDDEN_NAME, showing=True)
                 is None)
        self.check_all_windows([CANARY, PASSWORD], "the wallet locked again")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli")
    parser.add_argument("--desktop", required=True)
    parser.add_argument("--inside", action="store_true")
    parser.add_argument("--wallet")
    parser.add_argument("--console")
    args = parser.parse_args()
    try:
        return inside(args) if args.inside else outside(args)
    except Failure as failure:
        print(f"FAILED: {failure}")
        return 1


if __name__ == "__main__":
    sys.exit(main())
