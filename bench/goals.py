#!/usr/bin/env python3
"""The installation goals, each figure against its peer on the same data in the same run.

Makes the deliveries in a scratch folder, runs every figure for a number of rounds (each peer
and ours alternate which goes first), and prints a table of the medians and their ratios with
the machine's core count. The limit program (bench/limit) is the peer that does only what the
crash-safe contract asks of each file and syncs itself, on one thread and on as many as the
copy's pool of writers may use. The whole program runs through bench_install (the robot user
presses the keys); it uses the display in DISPLAY (X11) when there is one, else Qt's offscreen
platform. Every contestant is timed the same way: the whole process (or the two of cp -a and
sync -f), from its start to its exit, seen from here.

  goals.py --build build-release [--rounds 3] [--scale 1.0] [--only name,name] [--keep]

--scale multiplies every file count and size (0.05 for a smoke run). --only picks figures:
small, tiny, interface, calls, big, copyfile, memory, szdd, szdd-growth, growth, slow-source.
--base names another build whose whole program runs beside this one's in the same rounds of the
tree figures (sealed too, with --manifest): a before and after measured side by side.
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SETUP_TXT = [f"Text {i}" for i in range(27)]


def write_lines(path, lines):
    with open(path, "wb") as f:
        f.write(b"".join(line.encode() + b"\r\n" for line in lines))


def text_bytes(size, seed):
    """Lines of words, as in a book's listings: compressible as real text is."""
    rng = random.Random(seed)
    words = ["".join(chr(97 + rng.randrange(26)) for _ in range(2 + rng.randrange(9)))
             for _ in range(2000)]
    out = []
    length = 0
    while length < size:
        line = "    " * rng.randrange(4) + " ".join(
            words[int(rng.paretovariate(1.2)) % len(words)] for _ in range(3 + rng.randrange(9)))
        line += ";\n" if rng.randrange(3) == 0 else "\n"
        out.append(line)
        length += len(line)
    return "".join(out).encode()[:size]


class Delivery:
    """A delivery folder (SETUP.INI, SETUP.TXT, Code/) and a home folder for drive C:."""

    def __init__(self, root, name, compressed):
        self.root = os.path.join(root, name)
        self.code = os.path.join(self.root, "delivery", "Code")
        self.home = os.path.join(self.root, "home")
        self.dest = os.path.join(self.home, "dest")
        self.compressed = compressed
        os.makedirs(self.code)
        os.makedirs(self.home)
        write_lines(os.path.join(self.root, "delivery", "SETUP.INI"),
                    ["Code", "C:\\dest", "unused", "NULL", "Book Files", "1000000",
                     "COMPRESSED" if compressed else "UNCOMPRESSED"])
        write_lines(os.path.join(self.root, "delivery", "SETUP.TXT"), SETUP_TXT)
        self.files = 0

    def add(self, relative, data):
        path = os.path.join(self.code, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        self.files += 1
        return path

    def compress(self):
        """Every file in SZDD form under its own name, by mscompress."""
        paths = []
        for folder, _, names in os.walk(self.code):
            paths += [os.path.join(folder, n) for n in names]
        for i in range(0, len(paths), 500):
            subprocess.run(["mscompress"] + paths[i:i + 500], check=True,
                           stdout=subprocess.DEVNULL)
        for p in paths:
            os.replace(p + "_", p)

    def clear_targets(self):
        for p in (self.dest, os.path.join(self.root, "peer")):
            shutil.rmtree(p, ignore_errors=True)


def run_timed(argv, **kw):
    start = time.monotonic()
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, **kw)
    return time.monotonic() - start


# The threads of the multi-threaded limit: as many as the copy's pool of writers may have.
LIMIT_THREADS = min(4, os.cpu_count() or 1)


class SlowSource:
    """A source tree served through FUSE (bench/slow_tree.py) that waits 2 ms in every open and
    every read, mounted on d.code for the life of the object."""

    def __init__(self, d, count, per_folder):
        self.mount = d.code
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "slow_tree.py")
        self.server = subprocess.Popen(["/usr/bin/python3", script, self.mount, str(count),
                                        str(per_folder)])
        deadline = time.monotonic() + 20
        while not os.path.ismount(self.mount):
            if self.server.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("the slow source did not mount")
            time.sleep(0.05)
        d.files = count

    def close(self):
        subprocess.run(["fusermount", "-u", self.mount], check=False)
        try:
            self.server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.server.kill()
            self.server.wait()


class Runner:
    def __init__(self, build, rounds, timeout):
        self.install = os.path.join(build, "bench", "install", "bench_install")
        self.peer_szdd = os.path.join(build, "bench", "szdd_peer", "szdd_peer")
        self.limit_program = os.path.join(build, "bench", "limit", "limit")
        self.rounds = rounds
        self.timeout = timeout
        self.env = dict(os.environ)
        if not self.env.get("DISPLAY"):
            self.env["QT_QPA_PLATFORM"] = "offscreen"
        elif "QT_QPA_PLATFORM" not in self.env:
            self.env["QT_QPA_PLATFORM"] = "xcb"

    def ours(self, d, mode="gui"):
        """Seconds of the whole process of one installation of d, timed from outside as every
        other contestant, and its peak KiB."""
        d.clear_targets()
        subprocess.run(["sync"], check=True)
        env = dict(self.env, HOME=d.home)
        argv = [self.install, "gui", str(self.timeout)] if mode == "gui" else \
            [self.install, "engine", "C:\\dest", "1" if d.compressed else "0"]
        start = time.monotonic()
        out = subprocess.run(argv, cwd=os.path.join(d.root, "delivery"), env=env,
                             capture_output=True, text=True)
        seconds = time.monotonic() - start
        line = [l for l in out.stdout.splitlines() if l.startswith("seconds ")]
        if out.returncode != 0 or not line:
            sys.exit(f"bench_install {mode} failed in {d.root}:\n{out.stdout}\n{out.stderr}")
        fields = line[-1].split()
        return seconds, int(fields[3])

    def engine_less_sync(self, d):
        """Seconds of the engine alone without its final sync."""
        d.clear_targets()
        subprocess.run(["sync"], check=True)
        out = subprocess.run([self.install, "engine", "C:\\dest", "1" if d.compressed else "0"],
                             cwd=os.path.join(d.root, "delivery"), env=dict(self.env, HOME=d.home),
                             capture_output=True, text=True, check=True).stdout
        fields = [l for l in out.splitlines() if l.startswith("seconds ")][-1].split()
        return float(fields[1]) - float(fields[fields.index("sync_seconds") + 1])

    def cp(self, d):
        d.clear_targets()
        subprocess.run(["sync"], check=True)
        target = os.path.join(d.root, "peer")
        start = time.monotonic()
        subprocess.run(["cp", "-a", d.code, target], check=True)
        subprocess.run(["sync", "-f", target], check=True)
        return time.monotonic() - start

    def mspack(self, d):
        d.clear_targets()
        subprocess.run(["sync"], check=True)
        target = os.path.join(d.root, "peer")
        start = time.monotonic()
        subprocess.run([self.peer_szdd, d.code, target], check=True)
        subprocess.run(["sync", "-f", target], check=True)
        return time.monotonic() - start

    def limit(self, d, threads=1):
        """The limit program, which ends with its own syncfs: nothing follows it."""
        d.clear_targets()
        subprocess.run(["sync"], check=True)
        argv = [self.limit_program, "--threads", str(threads)] + \
            (["--szdd"] if d.compressed else [])
        return run_timed(argv + [d.code, os.path.join(d.root, "peer")])

    def interleaved(self, runs):
        """Seconds of every run (name -> function) in each round; the order rotates from round
        to round, so that each goes first in turn."""
        names = list(runs)
        times = {name: [] for name in names}
        for r in range(self.rounds):
            for name in names[r % len(names):] + names[:r % len(names)]:
                times[name].append(runs[name]())
        return times

    def calls(self, d):
        """System calls a file of the engine alone (strace -f -c), or None without strace."""
        if shutil.which("strace") is None:
            return None
        d.clear_targets()
        summary = os.path.join(d.root, "strace-summary.txt")
        argv = ["strace", "-f", "-c", "-o", summary, self.install, "engine", "C:\\dest",
                "1" if d.compressed else "0"]
        subprocess.run(argv, cwd=os.path.join(d.root, "delivery"), env=dict(self.env, HOME=d.home),
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(summary) as f:
            total = [line.split() for line in f if line.rstrip().endswith(" total")][-1]
        return int(total[3]) / d.files

    def copy_file(self, mib):
        """bench_copy's medians of one file: cp -a and CopyFile in alternation, and their ratio."""
        program = os.path.join(os.path.dirname(os.path.dirname(self.install)), "copy",
                               "bench_copy")
        out = subprocess.run([program, str(mib), "1", str(self.rounds)], check=True,
                             capture_output=True, text=True).stdout
        fields = out.splitlines()[0].split()
        return float(fields[fields.index("cp") + 2]), float(fields[fields.index("CopyFile") + 1])

    def pair(self, ours, peer):
        """Medians of ours and of the peer (with ours' peak memory), alternating the order."""
        a, b, peaks = [], [], []
        for r in range(self.rounds):
            if r % 2 == 0:
                b.append(peer())
            t, k = ours()
            a.append(t)
            peaks.append(k)
            if r % 2 == 1:
                b.append(peer())
        return statistics.median(a), statistics.median(b), max(peaks)


def ratio_of(a, b):
    """The ratio of the medians of a and b, and its text with the range of the rounds' own."""
    value = statistics.median(a) / statistics.median(b)
    rounds = [x / y for x, y in zip(a, b)]
    return value, f"{value:.2f} ({min(rounds):.2f}-{max(rounds):.2f})"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--scale", type=float, default=1.0)
    ap.add_argument("--only", default="")
    ap.add_argument("--timeout", type=int, default=900)
    ap.add_argument("--work", default=None, help="scratch folder (a disk, not tmpfs)")
    ap.add_argument("--keep", action="store_true")
    ap.add_argument("--base", default=None,
                    help="another build, whose whole program runs in the same rounds")
    ap.add_argument("--manifest", action="store_true",
                    help="also the whole program on each delivery sealed (SETUP.SUM checked), "
                         "in the same rounds")
    args = ap.parse_args()
    only = set(filter(None, args.only.split(",")))
    want = lambda name: not only or name in only
    n = lambda count: max(1, int(count * args.scale))
    mib = lambda size: max(1, int(size * args.scale)) << 20

    run = Runner(os.path.abspath(args.build), args.rounds, args.timeout)
    base = Runner(os.path.abspath(args.base), args.rounds, args.timeout) if args.base else None
    work = tempfile.mkdtemp(prefix="setup-goals-", dir=args.work)
    rows = []  # (figure, ours, peer, ratio text, goal, met)

    def row(figure, ours, peer, ratio, goal, met, unit="s"):
        verdict = "-" if met is None else "met" if met else "missed"
        rows.append((figure, ours, peer, ratio, goal, verdict, unit))
        print(f"  {figure}: {ours} / {peer} -> {ratio} ({goal}: {verdict})", flush=True)

    def with_sealed(runs, d):
        """The runs, and when asked the whole program on the same delivery sealed: its
        SETUP.SUM is put in place for that run alone, so that both read the same tree."""
        if not args.manifest:
            return runs
        delivery = os.path.join(d.root, "delivery")
        subprocess.run([os.path.join(args.build, "tool", "setup-tool"), "seal", delivery],
                       check=True, stdout=subprocess.DEVNULL)
        kept = os.path.join(d.root, "SETUP.SUM")
        os.replace(os.path.join(delivery, "SETUP.SUM"), kept)

        def sealed(runner):
            os.replace(kept, os.path.join(delivery, "SETUP.SUM"))
            try:
                return runner.ours(d)[0]
            finally:
                os.replace(os.path.join(delivery, "SETUP.SUM"), kept)
        runs = dict(runs, sealed=lambda: sealed(run))
        if "base" in runs:
            runs["base-sealed"] = lambda: sealed(base)
        return runs

    def memory_row(what, kib):
        row(f"peak resident memory, {what}", f"{kib / 1024:.1f}", "-", "-", "<= 64 MiB",
            kib <= 64 * 1024, "MiB")

    def ratio_row(t, a, b, figure, goal):
        value, text = ratio_of(t[a], t[b])
        row(figure, f"{statistics.median(t[a]):.3f}", f"{statistics.median(t[b]):.3f}", text,
            "-" if goal is None else f"<= {goal}", None if goal is None else value <= goal)

    def tree_figure(d, figure, peer, peer_run, peer_text, peer_goal, engine=False,
                    limit_goal=1.15, sealed=True):
        """The whole program against its peer and both limits in the same rotating rounds
        (with the engine alone, and sealed, when asked), and its peak memory."""
        peak = [0]

        def whole():
            seconds, kib = run.ours(d)
            peak[0] = max(peak[0], kib)
            return seconds
        runs = {"whole": whole, peer: lambda: peer_run(d), "limit1": lambda: run.limit(d, 1),
                "limitN": lambda: run.limit(d, LIMIT_THREADS)}
        if engine:
            runs["engine"] = lambda: run.ours(d, "engine")[0]
        if base:
            runs["base"] = lambda: base.ours(d)[0]
            if engine:
                runs["base-engine"] = lambda: base.ours(d, "engine")[0]
        t = run.interleaved(with_sealed(runs, d) if sealed else runs)
        limit_n = f"the {LIMIT_THREADS}-thread limit"
        ratio_row(t, "whole", peer, f"{figure}, whole program / {peer_text}", peer_goal)
        ratio_row(t, "whole", "limitN", f"{figure}, whole program / {limit_n}", limit_goal)
        ratio_row(t, "whole", "limit1", f"{figure}, whole program / the one-thread limit", None)
        if engine:
            ratio_row(t, "engine", "limitN", f"{figure}, engine alone / {limit_n}", None)
        ratio_row(t, "limit1", peer, f"{figure}, one-thread limit / {peer_text}", None)
        ratio_row(t, "limitN", "limit1", f"{figure}, {limit_n} / the one-thread limit", None)
        if "sealed" in t:
            ratio_row(t, "sealed", "whole", f"{figure}, whole program sealed / unsealed", 1.05)
        if base:
            ratio_row(t, "whole", "base", f"{figure}, whole program / the base build's", None)
            ratio_row(t, "base", peer, f"{figure}, the base build / {peer_text}", peer_goal)
            ratio_row(t, "base", "limitN", f"{figure}, the base build / {limit_n}", limit_goal)
            if engine:
                ratio_row(t, "engine", "base-engine",
                          f"{figure}, engine alone / the base build's", None)
            if "base-sealed" in t:
                ratio_row(t, "base-sealed", "base",
                          f"{figure}, the base build sealed / unsealed", 1.05)
        memory_row(figure, peak[0])

    def small_tree(name, count, per_folder, size=4096):
        d = Delivery(work, name, False)
        block = bytearray(random.Random(1).randbytes(size))
        for i in range(count):
            block[0:8] = i.to_bytes(8, "little")
            d.add(f"folder{i // per_folder:04}/file{i:06}.dat", block)
        return d

    def szdd_folder(name, count, size):
        d = Delivery(work, name, True)
        text = text_bytes(max(size, 1 << 16), 11)
        for i in range(count):
            start = (i * 977) % (len(text) - size + 1)
            d.add(f"file{i:06}.txt", text[start:start + size])
        d.compress()
        return d

    try:
        print(f"cores: {os.cpu_count()}, rounds: {args.rounds}, scale: {args.scale}, "
              f"platform: {run.env['QT_QPA_PLATFORM']}", flush=True)
        if want("small") or want("interface") or want("calls"):
            count = n(20000)
            d = small_tree("small", count, 100)
            if want("small"):
                tree_figure(d, f"{count} x 4 KiB in {count // 100} folders", "cp", run.cp,
                            "cp -a; sync -f", 0.6, engine=True)
            if want("interface"):
                ours, peer, _ = run.pair(lambda: run.ours(d), lambda: run.ours(d, "engine")[0])
                row(f"{count} x 4 KiB, with the interface vs the engine alone",
                    f"{ours:.3f}", f"{peer:.3f}", f"{ours / peer:.2f}", "<= 1.05",
                    ours / peer <= 1.05)
            if want("calls"):
                calls = run.calls(d)
                if calls is not None:
                    row(f"{count} x 4 KiB, engine's system calls a file (strace -f -c)",
                        f"{calls:.2f}", "-", "-", "<= 11", calls <= 11, "")
            shutil.rmtree(d.root)
        if want("tiny"):
            count = n(100000)
            d = small_tree("tiny", count, 100, 1024)
            tree_figure(d, f"{count} x 1 KiB in {count // 100} folders", "cp", run.cp,
                        "cp -a; sync -f", 0.6)
            shutil.rmtree(d.root)
        if want("big"):
            d = Delivery(work, "big", False)
            chunk = random.Random(2).randbytes(1 << 20)
            size = mib(256)
            for i in range(4):
                d.add(f"big{i}.bin", (chunk * (size >> 20 or 1))[:size])
            tree_figure(d, f"4 x {size >> 20} MiB", "cp", run.cp, "cp -a; sync -f", 0.75,
                        limit_goal=None)
            shutil.rmtree(d.root)
        if want("slow-source"):
            count = n(2000)
            d = Delivery(work, "slow", False)
            source = SlowSource(d, count, 100)
            try:
                tree_figure(d, f"{count} x 4 KiB from a source that waits 2 ms an open and a read",
                            "cp", run.cp, "cp -a; sync -f", 0.35, limit_goal=None, sealed=False)
            finally:
                source.close()
            shutil.rmtree(d.root)
        if want("copyfile"):
            size = mib(512) >> 20
            peer, ours = run.copy_file(size)
            row(f"one file of {size} MiB, CopyFile vs cp -a (bench_copy, no sync)", f"{ours:.3f}",
                f"{peer:.3f}", f"{ours / peer:.2f}", "<= 1.1", ours / peer <= 1.1)
        if want("memory"):
            d = Delivery(work, "gib", False)
            chunk = random.Random(3).randbytes(1 << 20)
            size = mib(1024)
            with open(os.path.join(d.code, "one.bin"), "wb") as f:
                for _ in range(size >> 20):
                    f.write(chunk)
            t, kib = run.ours(d)
            memory_row(f"1 x {size >> 20} MiB", kib)
            shutil.rmtree(d.root)
        if want("szdd"):
            count = n(2000)
            d = szdd_folder("szdd-small", count, 4096)
            tree_figure(d, f"{count} SZDD x 4 KiB in one folder", "mspack", run.mspack,
                        "libmspack; sync -f", 0.6, engine=True, limit_goal=None)
            if want("calls"):
                calls = run.calls(d)
                if calls is not None:
                    row(f"{count} SZDD files of 4 KiB, engine's system calls a file (strace -f -c)",
                        f"{calls:.2f}", "-", "-", "<= 12", calls <= 12, "")
            shutil.rmtree(d.root)
            d = Delivery(work, "szdd-text", True)
            d.add("book.txt", text_bytes(mib(64), 5))
            d.compress()
            ours, peer, _ = run.pair(lambda: run.ours(d), lambda: run.mspack(d))
            row(f"one {mib(64) >> 20} MiB SZDD text vs libmspack; sync -f",
                f"{ours:.3f}", f"{peer:.3f}", f"{peer / ours:.2f} x as fast", ">= 3 x",
                peer / ours >= 3)
            shutil.rmtree(d.root)
        if want("szdd-growth"):
            few, many = n(1000), n(10000)
            d1 = szdd_folder("szdd-1k", few, 4096)
            d2 = szdd_folder("szdd-10k", many, 4096)
            a, b, _ = run.pair(lambda: run.ours(d2), lambda: run.ours(d1)[0])
            per_many, per_few = a / many * 1e6, b / few * 1e6
            row(f"SZDD per file, {many} vs {few} in one folder (us)", f"{per_many:.0f}",
                f"{per_few:.0f}", f"{per_many / per_few:.2f}", "<= 1.2", per_many / per_few <= 1.2,
                "us")
            shutil.rmtree(d1.root)
            shutil.rmtree(d2.root)
        if want("growth"):
            per = {}
            less_sync = {}
            for count in (n(1000), n(10000), n(100000)):
                d = small_tree(f"growth-{count}", count, 100)
                ours, peer, _ = run.pair(lambda: run.ours(d), lambda: run.cp(d))
                per[count] = ours / count * 1e6
                row(f"{count} files, 100 a folder, per file (us) vs cp -a; sync -f",
                    f"{per[count]:.0f}", f"{peer / count * 1e6:.0f}",
                    f"{ours / peer:.2f}", "-", None, "us")
                engine = [run.engine_less_sync(d) for _ in range(run.rounds)]
                less_sync[count] = statistics.median(engine) / count * 1e6
                row(f"{count} files, engine alone less its final sync, per file (us)",
                    f"{less_sync[count]:.0f}", "-", "-", "-", None, "us")
                shutil.rmtree(d.root)
            counts = "/".join(str(c) for c in per)
            spread = max(per.values()) / min(per.values())
            row(f"per-file cost across {counts} files (largest / smallest)", "-", "-",
                f"{spread:.2f}", "-", None)
            spread = max(less_sync.values()) / min(less_sync.values())
            row("the same, engine alone less its final sync", "-", "-", f"{spread:.2f}",
                "<= 1.2", spread <= 1.2)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)

    print(f"\nCores: {os.cpu_count()}; medians of {args.rounds} rounds; "
          f"platform {run.env['QT_QPA_PLATFORM']}\n")
    print("| figure | Setup (or the limit) | peer | ratio | goal | |")
    print("|---|---|---|---|---|---|")
    for figure, ours, peer, ratio, goal, met, unit in rows:
        print(f"| {figure} | {ours} {unit if ours != '-' else ''} | "
              f"{peer} {unit if peer != '-' else ''} | {ratio} | {goal} | {met} |")


if __name__ == "__main__":
    main()
