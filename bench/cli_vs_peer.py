#!/usr/bin/env python3
"""stashfolio-cli per command, beside what the machine allows for its work (one read of the
wallet, one copy + fsync, one small append + fsync), and beside keepassxc-cli on the same
entries when that is installed.

    python3 bench/cli_vs_peer.py [--cli build/stashfolio-cli] [--sizes 100000,1000000]
                                 [--peer-sizes 100000] [--no-peer]

For each size the script writes one KeePass 2 XML file (groups of 50 entries, a fifth of the
groups under "Private", which is protected in our wallet), makes our wallet from it with
`import` and, at the peer sizes, the peer's database with the peer's own `import` of the same
file, then runs every command once on each, one tool after the other, in the same state of the
page cache. Times are wall clock of the whole process (start, password, work, exit); memory is
the process's own peak resident size, taken by build/stashfolio_peak_run (see peak_run.cpp),
and checked once per size against /usr/bin/time. Each command is held to its aim, printed as
the yardstick and the greatest ratio allowed. Everything happens in a fresh folder under /tmp,
removed at the end.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
from xml.sax.saxutils import escape

PASSWORD = "bench password"
PER_GROUP = 50
BLOCK = 1 << 20


def write_xml(path, entries):
    groups = (entries + PER_GROUP - 1) // PER_GROUP
    with open(path, "w", encoding="utf-8") as out:
        out.write('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<KeePassFile>\n'
                  "<Meta><Generator>bench</Generator></Meta>\n<Root><Group><Name>Root</Name>\n")
        out.write("<Group><Name>Private</Name>\n")
        private = groups // 5
        for g in range(groups):
            if g == private:
                out.write("</Group>\n")
            out.write("<Group><Name>Group %d</Name>\n" % g)
            for e in range(g * PER_GROUP, min(entries, (g + 1) * PER_GROUP)):
                out.write(
                    "<Entry>"
                    "<String><Key>Title</Key><Value>Entry %d</Value></String>"
                    "<String><Key>UserName</Key><Value>user%d@example.org</Value></String>"
                    "<String><Key>Password</Key><Value>pw-%08x</Value></String>"
                    "<String><Key>URL</Key><Value>https://site%d.example.org/login</Value></String>"
                    "<String><Key>Notes</Key><Value>%s</Value></String>"
                    "<String><Key>Account</Key><Value>A-%d</Value></String>"
                    "</Entry>\n" % (e, e, e * 2654435761 % (1 << 32), e,
                                    escape("Notes of entry %d, " % e + "some words " * 15), e))
            out.write("</Group>\n")
        if private >= groups:
            out.write("</Group>\n")
        out.write("</Group></Root></KeePassFile>\n")
    return groups, private


class Runner:
    """Runs processes through the peak-memory launcher."""

    def __init__(self, launcher, folder):
        self.launcher = launcher
        self.result = os.path.join(folder, "peak-run.txt")

    def run(self, args, stdin_text="", out_path=os.devnull):
        """Wall time in seconds and peak resident size in MiB of one process."""
        with open(out_path, "wb") as out:
            proc = subprocess.run([self.launcher, self.result] + args, input=stdin_text.encode(),
                                  stdout=out, stderr=subprocess.PIPE)
        with open(self.result) as result:
            status, elapsed, peak_kib = result.read().split()
        if proc.returncode != 0 or int(status) != 0:
            sys.exit("failed (%s): %s\n%s" % (status, " ".join(args), proc.stderr.decode(errors="replace")))
        return float(elapsed), int(peak_kib) / 1024.0

    def one_read(self, path):
        return self.run(["cat", path])[0]


def time_peak(args, stdin_text, folder):
    """Peak resident size in MiB of one process as /usr/bin/time reports it."""
    report = os.path.join(folder, "time-v.txt")
    subprocess.run(["/usr/bin/time", "-v", "-o", report] + args, input=stdin_text.encode(),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    with open(report) as lines:
        for line in lines:
            if "Maximum resident set size" in line:
                return int(line.rsplit(":", 1)[1]) / 1024.0
    sys.exit("/usr/bin/time -v gave no peak resident size")


def copy_fsync(path, target):
    start = time.perf_counter()
    with open(path, "rb") as src, open(target, "wb") as dst:
        while True:
            block = src.read(BLOCK)
            if not block:
                break
            dst.write(block)
        dst.flush()
        os.fsync(dst.fileno())
    elapsed = time.perf_counter() - start
    os.remove(target)
    return elapsed


def append_fsync(folder):
    """One card's worth of bytes appended to a file and synced: what an addition must cost."""
    path = os.path.join(folder, "append.bin")
    with open(path, "wb") as out:
        out.write(b"\0" * 4096)
        out.flush()
        os.fsync(out.fileno())
    start = time.perf_counter()
    with open(path, "ab") as out:
        out.write(b"\1" * 600)
        out.flush()
        os.fsync(out.fileno())
    elapsed = time.perf_counter() - start
    os.remove(path)
    return elapsed


# Each command's aim: the yardstick it is measured against and the greatest ratio allowed.
# "floor" is the export's own: one read plus writing its text (a copy + fsync of it).
AIMS = {
    "import": ("copy", 4.0),
    "ls": ("read", 2.0),
    "ls one category": ("read", 2.0),
    "show": ("read", 2.0),
    "show --reveal": ("read", 2.0),
    "search": ("read", 2.0),
    "info": ("read", 2.0),
    "add": ("append", None),
    "rename": ("copy", 1.3),
    "set": ("copy", 1.3),
    "rm": ("copy", 1.3),
    "passwd": ("copy", 1.3),
    "export": ("floor", 2.0),
}
MEMORY_AIMS = {"import": 256.0}


def our_commands(cli, wallet, folder, groups, private):
    """(name, argument list, standard input) of each command, on our wallet."""
    plain = private  # the first group outside "Private"
    card = "Entry %d" % (plain * PER_GROUP + PER_GROUP // 2)
    pw = PASSWORD + "\n"
    return [
        ("ls", [cli, "ls", wallet], ""),
        ("ls one category", [cli, "ls", wallet, "--category", "Group %d" % plain], ""),
        ("show", [cli, "show", wallet, card], ""),
        ("show --reveal", [cli, "show", wallet, card, "--reveal"], ""),
        ("search", [cli, "--password-stdin", "search", wallet, card], pw),
        ("info", [cli, "info", wallet], ""),
        ("add", [cli, "--password-stdin", "add-card", wallet, "--category", "Group %d" % plain, "--form", "535",
                 "--name", "New entry", "--field", "User name=new"], pw),
        ("rename", [cli, "rename", wallet, card, card + " renamed"], ""),
        ("set", [cli, "set", wallet, card + " renamed", "--notes", "changed"], ""),
        ("rm", [cli, "rm", wallet, card + " renamed"], ""),
        ("passwd", [cli, "--password-stdin", "passwd", wallet], pw + PASSWORD + " 2\n"),
        ("export", [cli, "--password-stdin", "export", wallet, os.path.join(folder, "ours.txt")],
         PASSWORD + " 2\n"),
    ]


def peer_commands(db, folder, groups, private):
    plain = private
    path = "Group %d/Entry %d" % (plain, plain * PER_GROUP + PER_GROUP // 2)
    pw = PASSWORD + "\n"
    peer = ["keepassxc-cli"]
    return [
        ("ls", peer + ["ls", "-q", "-R", "-f", db], pw),
        ("ls one category", peer + ["ls", "-q", db, "Group %d" % plain], pw),
        ("show", peer + ["show", "-q", db, path], pw),
        ("show --reveal", peer + ["show", "-q", "-s", db, path], pw),
        ("search", peer + ["search", "-q", db, path.split("/")[1]], pw),
        ("info", peer + ["db-info", "-q", db], pw),
        ("add", peer + ["add", "-q", db, "Group %d/New entry" % plain, "-u", "new"], pw),
        ("rename", peer + ["edit", "-q", "-t", path.split("/")[1] + " renamed", db, path], pw),
        ("set", peer + ["edit", "-q", "--notes", "changed", db, path + " renamed"], pw),
        ("rm", peer + ["rm", "-q", db, path + " renamed"], pw),
        ("passwd", peer + ["db-edit", "-q", "-p", db], pw + PASSWORD + " 2\n" + PASSWORD + " 2\n"),
        ("export", peer + ["export", "-q", "-f", "xml", db], PASSWORD + " 2\n"),
    ]


def judged(name, elapsed, mem, yardsticks):
    """The ratio to the command's yardstick and whether its aims hold."""
    name = name.split(" (")[0]
    kind, bound = AIMS[name]
    ratio = elapsed / yardsticks[kind]
    ok = (bound is None or ratio <= bound) and mem <= MEMORY_AIMS.get(name, float("inf"))
    aim = "%s%s" % (kind, "" if bound is None else " <=%.1f" % bound)
    if name in MEMORY_AIMS:
        aim += ", <%d MiB" % MEMORY_AIMS[name]
    return ratio, aim, ok


def bench_size(runner, cli, maker, entries, with_peer, folder):
    xml = os.path.join(folder, "export-%d.xml" % entries)
    groups, private = write_xml(xml, entries)
    wallet = os.path.join(folder, "ours-%d.stw" % entries)
    runner.run([maker, "--password-stdin", "create", wallet, "--no-default-categories"], PASSWORD + "\n")
    rows = []
    import_args = [maker, "--password-stdin", "import", wallet, xml, "--no-protect", "--protect", "Private"]
    rows.append(["import" if maker == cli else "import (maker)", runner.run(import_args, PASSWORD + "\n"), None])
    read = runner.one_read(wallet)
    copy = copy_fsync(wallet, wallet + ".copy")
    yardsticks = {"read": read, "copy": copy, "append": append_fsync(folder)}
    db = os.path.join(folder, "peer-%d.kdbx" % entries)
    if with_peer:
        rows[-1][2] = runner.run(["keepassxc-cli", "import", "-q", "-p", "-t", "100", xml, db],
                                 PASSWORD + "\n" + PASSWORD + "\n")
        peers = dict((name, (args, stdin)) for name, args, stdin in peer_commands(db, folder, groups, private))
    ls_args = None
    for name, args, stdin in our_commands(cli, wallet, folder, groups, private):
        runner.one_read(wallet)  # the same warm page cache for both tools
        ours = runner.run(args, stdin)
        if name == "ls":
            ls_args = args
        theirs = None
        if with_peer:
            runner.one_read(db)
            peer_args, peer_stdin = peers[name]
            theirs = runner.run(peer_args, peer_stdin, os.path.join(folder, "peer-out.txt"))
        rows.append([name, ours, theirs])
    exported = os.path.join(folder, "ours.txt")
    yardsticks["floor"] = runner.one_read(wallet) + copy_fsync(exported, exported + ".copy")
    size = os.path.getsize(wallet)
    print("\n%d entries: wallet %.1f MB; one read (cat) %.1f ms, one copy + fsync %.1f ms, "
          "one append + fsync %.2f ms, export floor %.1f ms" %
          (entries, size / 1e6, read * 1e3, copy * 1e3, yardsticks["append"] * 1e3, yardsticks["floor"] * 1e3))
    print("peak memory of `ls`: %.1f MiB by wait4 in the launcher, %.1f MiB by /usr/bin/time -v" %
          (runner.run(ls_args)[1], time_peak(ls_args, "", folder)))
    if with_peer:
        print("peer database %.1f MB" % (os.path.getsize(db) / 1e6))
    header = "%-16s %10s %8s %8s %9s %-22s %4s" % ("command", "ours ms", "x read", "x aim", "ours MiB", "aim", "met")
    if with_peer:
        header += " %10s %9s %8s %8s" % ("peer ms", "peer MiB", "x faster", "x memory")
    print(header)
    for name, (t, mem), theirs in rows:
        ratio, aim, ok = judged(name, t, mem, yardsticks)
        line = "%-16s %10.1f %8.2f %8.2f %9.1f %-22s %4s" % (name, t * 1e3, t / read, ratio, mem, aim,
                                                             "yes" if ok else "NO")
        if theirs:
            line += " %10.1f %9.1f %8.1f %8.1f" % (theirs[0] * 1e3, theirs[1], theirs[0] / t, theirs[1] / mem)
        print(line)
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    build = os.path.join(os.path.dirname(__file__), "..", "build")
    parser.add_argument("--cli", default=os.path.join(build, "stashfolio-cli"))
    parser.add_argument("--launcher", default=os.path.join(build, "stashfolio_peak_run"))
    parser.add_argument("--sizes", default="100000,1000000")
    parser.add_argument("--peer-sizes", default="100000", help="the sizes at which the peer runs too")
    parser.add_argument("--no-peer", action="store_true")
    parser.add_argument("--maker", help="the stashfolio-cli that makes the wallets (create, import); "
                        "by default --cli, whose import is then the one measured")
    args = parser.parse_args()
    with_peer = not args.no_peer and shutil.which("keepassxc-cli") is not None
    if not with_peer:
        print("keepassxc-cli is not used%s" % ("" if args.no_peer else " (not installed)"))
    peer_sizes = set(int(s) for s in args.peer_sizes.split(",") if s)
    cli = os.path.abspath(args.cli)
    maker = os.path.abspath(args.maker or args.cli)
    folder = tempfile.mkdtemp(prefix="stashfolio-cli-bench-")
    runner = Runner(os.path.abspath(args.launcher), folder)
    # A home of its own: the journals and earlier versions the tools keep stay in the folder.
    for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"):
        os.environ[name] = os.path.join(folder, name.lower())
    try:
        for size in (int(s) for s in args.sizes.split(",")):
            bench_size(runner, cli, maker, size, with_peer and size in peer_sizes, folder)
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
