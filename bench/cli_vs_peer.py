#!/usr/bin/env python3
"""stashfolio-cli per command, beside one read and one copy + fsync of its wallet, and beside
keepassxc-cli on the same entries when that is installed.

    python3 bench/cli_vs_peer.py [--cli build/stashfolio-cli] [--sizes 10000,100000] [--no-peer]

For each size the script writes one KeePass 2 XML file (groups of 50 entries, a fifth of the
groups under "Private", which is protected in our wallet), makes our wallet from it with
`import` and the peer's database with the peer's own `import` of the same file, then runs every
command once on each, one tool after the other, in the same state of the page cache. Times are
wall clock of the whole process (start, password, work, exit); memory is the process's peak
resident size. Everything happens in a fresh folder under /tmp, removed at the end.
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


def run(args, stdin_text="", out_path=os.devnull):
    """Wall time in seconds and peak resident size in MiB of one process."""
    with open(out_path, "wb") as out:
        start = time.perf_counter()
        proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=out, stderr=subprocess.PIPE)
        proc.stdin.write(stdin_text.encode())
        proc.stdin.close()
        err = proc.stderr.read()
        _, status, usage = os.wait4(proc.pid, 0)
        elapsed = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.exit("failed (%d): %s\n%s" % (proc.returncode, " ".join(args), err.decode(errors="replace")))
    return elapsed, usage.ru_maxrss / 1024.0


def one_read(path):
    return run(["cat", path])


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
        ("add", peer + ["add", "-q", db, "Group %d/New entry" % plain, "-u", "new"], pw),
        ("rename", peer + ["edit", "-q", "-t", path.split("/")[1] + " renamed", db, path], pw),
        ("set", peer + ["edit", "-q", "--notes", "changed", db, path + " renamed"], pw),
        ("rm", peer + ["rm", "-q", db, path + " renamed"], pw),
        ("passwd", peer + ["db-edit", "-q", "-p", db], pw + PASSWORD + " 2\n" + PASSWORD + " 2\n"),
        ("export", peer + ["export", "-q", "-f", "xml", db], PASSWORD + " 2\n"),
    ]


def bench_size(cli, entries, with_peer, folder):
    xml = os.path.join(folder, "export-%d.xml" % entries)
    groups, private = write_xml(xml, entries)
    wallet = os.path.join(folder, "ours-%d.stw" % entries)
    run([cli, "--password-stdin", "create", wallet, "--no-default-categories"], PASSWORD + "\n")
    rows = []
    imported = run([cli, "--password-stdin", "import", wallet, xml, "--protect", "Private"], PASSWORD + "\n")
    read = one_read(wallet)[0]
    copy = copy_fsync(wallet, wallet + ".copy")
    rows.append(["import", imported, None])
    db = os.path.join(folder, "peer-%d.kdbx" % entries)
    if with_peer:
        rows[-1][2] = run(["keepassxc-cli", "import", "-q", "-p", "-t", "100", xml, db],
                          PASSWORD + "\n" + PASSWORD + "\n")
        peers = dict((name, (args, stdin)) for name, args, stdin in peer_commands(db, folder, groups, private))
    for name, args, stdin in our_commands(cli, wallet, folder, groups, private):
        one_read(wallet)  # the same warm page cache for both tools
        ours = run(args, stdin)
        theirs = None
        if with_peer:
            one_read(db)
            peer_args, peer_stdin = peers[name]
            theirs = run(peer_args, peer_stdin, os.path.join(folder, "peer-out.txt"))
        rows.append([name, ours, theirs])
    size = os.path.getsize(wallet)
    print("\n%d entries: wallet %.1f MB; one read (cat) %.1f ms, one copy + fsync %.1f ms" %
          (entries, size / 1e6, read * 1e3, copy * 1e3))
    if with_peer:
        print("peer database %.1f MB" % (os.path.getsize(db) / 1e6))
    header = "%-16s %10s %8s %8s %9s" % ("command", "ours ms", "x read", "x copy", "ours MiB")
    if with_peer:
        header += " %10s %9s %8s %8s" % ("peer ms", "peer MiB", "x faster", "x memory")
    print(header)
    for name, (t, mem), theirs in rows:
        line = "%-16s %10.1f %8.2f %8.2f %9.1f" % (name, t * 1e3, t / read, t / copy, mem)
        if theirs:
            line += " %10.1f %9.1f %8.1f %8.1f" % (theirs[0] * 1e3, theirs[1], theirs[0] / t, theirs[1] / mem)
        print(line)
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cli", default=os.path.join(os.path.dirname(__file__), "..", "build", "stashfolio-cli"))
    parser.add_argument("--sizes", default="10000,100000")
    parser.add_argument("--no-peer", action="store_true")
    args = parser.parse_args()
    with_peer = not args.no_peer and shutil.which("keepassxc-cli") is not None
    if not with_peer:
        print("keepassxc-cli is not used%s" % ("" if args.no_peer else " (not installed)"))
    cli = os.path.abspath(args.cli)
    folder = tempfile.mkdtemp(prefix="stashfolio-cli-bench-")
    try:
        for size in (int(s) for s in args.sizes.split(",")):
            bench_size(cli, size, with_peer, folder)
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
