#!/usr/bin/env python3
"""Rotulix's cost per archive, beside what the same job costs with less.

Measures, side by side and taking turns, in one run, for N = 1,000 and
10,000 archives (by default):
  (a)  Rotulix as it runs by default (its own extractors served by one
       resident extractor process when it has one) over a directory of N
       real archives: its reply (the directory, then CR LF) on standard
       input, standard output and standard error redirected to files,
       COMSPEC unset, no controlling terminal;
  (a') the same run with ROTULIX_RESIDENT=0: a fresh extractor process for
       every archive;
  (b)  the bare loop (bare_loop.sh): the same list command and the same
       extractor command lines through the same shell, and nothing else;
  (c)  the bare direct loop (bare_loop.sh --direct): the same extractors
       started by the loop itself, no shell between;
  (i)  the in-process floor (in_process_floor.cc): one process that runs
       every extractor call in-process with the extractor's own library,
       reads each description, deletes it and writes a line;
and beside each run the start floor (start_floor.c): the kernel's charge
for starting, reaping and deleting once an archive. It prints the time per
archive of each side, their ratios, and how (a) grows with N. Then the peak
memory of Rotulix and its resident extractor together over directories of
tiny archives (up to 100,000), Rotulix's own over lists of names alone, and
our extractor started fresh against a static program that does nothing and
against Info-ZIP unzip, in directories of 10, 1,000 and 10,000 files.

Run by hand (bench/run.sh); never part of the tests.
"""

import argparse
import fcntl
import json
import os
import platform
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
import make_archives  # noqa: E402

MISSING_TEXT = b" Sin descripci\xa2n"
CLOSING_TEXT = b"Gracias por usar Rotulix"
DIZ = "file_id.diz"
LEFTOVERS = ("listabbs.txt", "listazip.dat", DIZ, "FILE_ID.DIZ")
# Rotulix's own switch: "0" starts a fresh extractor process for every call.
RESIDENT_SWITCH = "ROTULIX_RESIDENT"

# The figures to reach. With the resident extractor (a):
MAX_RESIDENT_RATIO_DIRECT = 0.25  # a/c
MAX_PER_ARCHIVE = 0.3e-3          # seconds an archive
MAX_OVER_IN_PROCESS = 5.0         # a/i
MAX_GROWTH = 0.10                 # a's time per archive, smallest N to largest
MAX_PAIR_RSS_KB = 16 * 1024       # Rotulix and its resident extractor together
# The fresh-process side (a') keeps the goals it had before the resident:
MAX_RATIO_SHELL = 0.65            # a'/b
MAX_RATIO_DIRECT = 1.05           # a'/c
# Rotulix alone over names no extractor matches:
MAX_RSS_KB = 8 * 1024
# Our extractor started fresh, per call:
MAX_OVER_START = 1.3              # against a static program that does nothing
MAX_CALL_GROWTH = 0.10            # from a directory of 10 files to one of 10,000
# Flat: the peak may not grow by more than a few pages from the smallest N
# to the largest (a kept list of names would add megabytes).
FLAT_KB = 256


class BenchError(Exception):
    pass


def median(xs):
    return statistics.median(xs)


def fmt_s(s):
    return "%.3f s" % s


def fmt_ms(s):
    return "%.3f ms" % (s * 1e3)


def fmt_kb(kb):
    return "%.2f MiB (%d kB)" % (kb / 1024.0, kb)


class Setup:
    """Paths, environments and the helpers that every measurement shares."""

    def __init__(self, build, work):
        self.build = os.path.abspath(build)
        self.work = os.path.abspath(work)
        self.rotulix = os.path.join(self.build, "rotulix")
        self.tool_dir = os.path.join(self.build, "libexec", "rotulix")
        self.listazip = os.path.join(self.build, "listazip.bat")
        missing = [p for p in (self.rotulix, self.listazip,
                               os.path.join(self.tool_dir, "pkunzip"),
                               os.path.join(self.tool_dir, "unrar"),
                               os.path.join(self.tool_dir, "arj"))
                   if not os.access(p, os.X_OK)]
        if missing:
            raise BenchError("not built yet: " + ", ".join(missing) +
                             " (run `make build`, or give --build DIR)")
        os.makedirs(self.work, exist_ok=True)
        # Two benchmarks in one work directory would share its archive
        # directories and spoil each other's runs.
        self._lock = open(os.path.join(self.work, "lock"), "w")
        try:
            fcntl.flock(self._lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            raise BenchError("another benchmark is running in %s" % self.work) from None
        self.bin = os.path.join(self.work, "bin")
        os.makedirs(self.bin, exist_ok=True)
        link = os.path.join(self.bin, "listazip.bat")
        if os.path.lexists(link):
            os.unlink(link)
        os.symlink(self.listazip, link)
        self.probe = self._build_probe()
        self.start_floor = self._build("start_floor.c", "start_floor", "start floor")
        self.call_timer = self._build("call_timer.c", "call_timer", "call timer")
        self.do_nothing = self._build("do_nothing.c", "do_nothing", "do-nothing program", "-static")
        self._in_process_floor = None
        base = {k: v for k, v in os.environ.items()
                if k not in ("COMSPEC", "LD_PRELOAD", "ROTULIX_BENCH_RSS_FILE", RESIDENT_SWITCH)}
        self.outer_path = self.bin + ":" + base.get("PATH", "/usr/bin:/bin")
        self.env_rotulix = dict(base, PATH=self.outer_path)
        self.env_fresh = dict(self.env_rotulix, **{RESIDENT_SWITCH: "0"})
        # A Rotulix that never reads the switch has no resident extractor:
        # then (a) and (a') are the same program, and the report says so.
        with open(self.rotulix, "rb") as f:
            self.has_resident = RESIDENT_SWITCH.encode() in f.read()
        # Found by asking Rotulix's own shell (preflight); until then, the rule.
        self.shell_path = self.tool_dir + ":" + self.outer_path
        self.bare_loop = os.path.join(HERE, "bare_loop.sh")

    def _build(self, src_name, out_name, what, *flags):
        out = os.path.join(self.work, out_name)
        src = os.path.join(HERE, src_name)
        if not os.path.exists(out) or os.path.getmtime(out) < os.path.getmtime(src):
            cc = shutil.which("cc") or shutil.which("gcc")
            if not cc:
                raise BenchError("no C compiler (cc) to build the %s" % what)
            subprocess.run([cc, *flags, "-O2", "-o", out, src], check=True)
        return out

    @property
    def in_process_floor(self):
        """Built at first use, in the build tree itself, against the
        extractor's library there: the option only defines the target, and
        only this builds it."""
        if self._in_process_floor is None:
            self._in_process_floor = self._build_in_process_floor()
        return self._in_process_floor

    def _build_in_process_floor(self):
        out = os.path.join(self.build, "bench", "in_process_floor")
        quiet = {"stdout": subprocess.DEVNULL}
        subprocess.run(["cmake", "-DROTULIX_BENCH=ON", self.build], check=True, **quiet)
        subprocess.run(["cmake", "--build", self.build, "--target", "in_process_floor", "-j4"],
                       check=True, **quiet)
        if not os.access(out, os.X_OK):
            raise BenchError("the in-process floor was not built at %s" % out)
        return out

    def _build_probe(self):
        return self._build("rss_probe.c", "rss_probe.so", "memory probe", "-shared", "-fPIC")

    def env_bare(self):
        return {k: v for k, v in self.env_rotulix.items()} | {"PATH": self.shell_path}


def clean(directory):
    for name in LEFTOVERS:
        try:
            os.unlink(os.path.join(directory, name))
        except FileNotFoundError:
            pass


class ChildWatch:
    """The peak resident memory (VmHWM) of every direct child of a process,
    read from /proc while it runs: a resident extractor is a child that
    lives through many samples. A peak is a high-water mark, so the last
    sample before a child ends holds all but its last few milliseconds."""

    def __init__(self):
        self.hwm_kb, self.samples, self.names = {}, {}, {}

    def __call__(self, pid):
        try:
            with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
                children = [int(x) for x in f.read().split()]
        except OSError:
            return
        for child in children:
            try:
                with open("/proc/%d/status" % child) as f:
                    status = f.read()
            except OSError:
                continue
            m = re.search(r"^VmHWM:\s+(\d+)", status, re.M)
            if not m:
                continue  # a zombie, or not yet past its exec
            self.names[child] = re.search(r"^Name:\s*(.*)$", status, re.M).group(1)
            self.hwm_kb[child] = max(self.hwm_kb.get(child, 0), int(m.group(1)))
            self.samples[child] = self.samples.get(child, 0) + 1

    def longest_lived(self):
        """(pid, name, peak kB, samples) of the child seen in most samples, or None."""
        if not self.samples:
            return None
        pid = max(self.samples, key=lambda c: (self.samples[c], self.hwm_kb[c]))
        return pid, self.names[pid], self.hwm_kb[pid], self.samples[pid]


def timed(argv, *, cwd, env, stdin_path, out_prefix, watch=None):
    """Starts argv with no controlling terminal; returns (wall s, cpu s, status).
    With `watch`, calls it with the pid every few milliseconds while it runs
    (the wall time then carries that much more)."""
    with open(stdin_path, "rb") as i, open(out_prefix + ".out", "wb") as o, \
            open(out_prefix + ".err", "wb") as e:
        start = time.perf_counter()
        p = subprocess.Popen(argv, cwd=cwd, env=env, stdin=i, stdout=o, stderr=e,
                             start_new_session=True, close_fds=True)
        try:
            if watch is None:
                _, status, ru = os.wait4(p.pid, 0)
            else:
                while True:
                    pid, status, ru = os.wait4(p.pid, os.WNOHANG)
                    if pid:
                        break
                    watch(p.pid)
                    time.sleep(0.005)
        except BaseException:
            # Interrupted: the side runs in a session of its own, which
            # would outlive the benchmark.
            os.killpg(p.pid, signal.SIGKILL)
            p.wait()
            raise
        wall = time.perf_counter() - start
        p.returncode = os.waitstatus_to_exitcode(status)
    return wall, ru.ru_utime + ru.ru_stime, p.returncode


class Runner:
    def __init__(self, setup):
        self.s = setup
        self.scratch = os.path.join(setup.work, "io")
        os.makedirs(self.scratch, exist_ok=True)

    def reply_file(self, directory):
        path = os.path.join(self.scratch, "reply-%s" % os.path.basename(directory))
        with open(path, "wb") as f:
            f.write(os.fsencode(directory) + b"\r\n")
        return path

    def run_rotulix(self, directory, env=None, rss=False, wrap=(), fresh=False, watch=None):
        clean(directory)
        env = dict(env or (self.s.env_fresh if fresh else self.s.env_rotulix))
        rss_file = os.path.join(self.scratch, "rss")
        if rss:
            if os.path.exists(rss_file):
                os.unlink(rss_file)
            env["LD_PRELOAD"] = self.s.probe
            env["ROTULIX_BENCH_RSS_FILE"] = rss_file
        out = os.path.join(self.scratch, "rotulix")
        wall, cpu, rc = timed(list(wrap) + [self.s.rotulix], cwd=self.s.work, env=env,
                              stdin_path=self.reply_file(directory), out_prefix=out, watch=watch)
        if rc != 0:
            raise BenchError("rotulix exited with %d; see %s.out/.err" % (rc, out))
        with open(out + ".out", "rb") as f:
            if CLOSING_TEXT not in f.read():
                raise BenchError("rotulix did not reach its closing screen; see %s.out" % out)
        probe = None
        if rss:
            with open(rss_file) as f:
                kb, user_us, sys_us = (int(x) for x in f.read().split())
            probe = {"rss_kb": kb, "own_cpu": (user_us + sys_us) / 1e6}
        return wall, cpu, probe

    def run_floor(self, directory):
        """The smallest loop that starts, reaps and deletes once an archive:
        its wall time and its own CPU seconds."""
        clean(directory)
        out = os.path.join(self.scratch, "floor")
        wall, _, rc = timed([self.s.start_floor, self.s.tool_dir, directory], cwd=self.s.work,
                         env=self.s.env_bare(), stdin_path=os.devnull, out_prefix=out)
        with open(out + ".out") as f:
            fields = f.read().split()
        if rc != 0 or len(fields) != 3:
            raise BenchError("the start floor failed (%d); see %s.out/.err" % (rc, out))
        user_us, sys_us, _ = (int(x) for x in fields)
        return wall, (user_us + sys_us) / 1e6

    def run_in_process(self, directory):
        """The in-process floor over the directory: its wall time, and the
        seconds a call of each extractor name took in it. Its listing is
        checked as Rotulix's is."""
        clean(directory)
        out = os.path.join(self.scratch, "inproc")
        # Not the shell's PATH: with our tool directory first, a hand-off to
        # the packaged arj would find our own arj there (it passes over only
        # the directory it was started from) and start two processes.
        wall, _, rc = timed([self.s.in_process_floor, directory], cwd=self.s.work,
                            env=self.s.env_rotulix, stdin_path=os.devnull, out_prefix=out)
        if rc != 0:
            raise BenchError("the in-process floor failed (%d); see %s.out/.err" % (rc, out))
        per_call = {}
        with open(out + ".out") as f:
            for line in f:
                program, calls, ns = line.split()
                per_call[program] = int(ns) / 1e9 / int(calls)
        return wall, per_call

    def run_bare(self, directory, direct=False):
        clean(directory)
        out = os.path.join(self.scratch, "bare")
        argv = ["/bin/sh", self.s.bare_loop] + (["--direct"] if direct else []) + [directory]
        wall, cpu, rc = timed(argv, cwd=self.s.work,
                              env=self.s.env_bare(), stdin_path=self.reply_file(directory),
                              out_prefix=out)
        if rc != 0 or not os.path.exists(os.path.join(directory, "listazip.dat")):
            raise BenchError("the bare loop failed (%d); see %s.out/.err" % (rc, out))
        return wall, cpu


def check_listing(directory, manifest):
    """Rotulix's listing must hold one line per archive, in list order, with
    " Sin descripción" exactly for the archives made without a description."""
    with open(os.path.join(directory, "listabbs.txt"), "rb") as f:
        data = f.read()
    lines = data.split(b"\r\n")
    if lines and lines[-1] == b"":
        lines.pop()
    if len(lines) != len(manifest):
        raise BenchError("listabbs.txt holds %d lines for %d archives" % (len(lines), len(manifest)))
    for line, (name, has_diz) in zip(lines, manifest):
        prefix = os.fsencode(name) + b" "
        if not line.startswith(prefix):
            raise BenchError("listing line %r does not begin with %r" % (line[:40], prefix))
        missing = line == os.fsencode(name) + MISSING_TEXT
        if missing == has_diz:
            raise BenchError("listing line %r: description %s" %
                             (line[:60], "lost" if has_diz else "invented"))


def preflight_shell_path(setup, runner):
    """Asks Rotulix's own shell which PATH it got, so that the bare loop
    starts its commands with exactly that PATH."""
    d = os.path.join(setup.work, "preflight")
    b = os.path.join(setup.work, "bin-preflight")
    for p in (d, b):
        shutil.rmtree(p, ignore_errors=True)
        os.makedirs(p)
    seen = os.path.join(setup.work, "preflight.path")
    with open(os.path.join(b, "listazip.bat"), "w") as f:
        f.write("#!/bin/sh\nprintf '%%s' \"$PATH\" > '%s'\n: > listazip.dat\n" % seen)
    os.chmod(os.path.join(b, "listazip.bat"), 0o755)
    env = dict(setup.env_rotulix, PATH=b + ":" + setup.outer_path)
    runner.run_rotulix(d, env=env)
    with open(seen) as f:
        got = f.read()
    outer = env["PATH"]
    at = got.find(outer)
    if at < 0:
        raise BenchError("Rotulix's shell got PATH=%r, which does not hold the outer PATH" % got)
    prefix, suffix = got[:at], got[at + len(outer):]
    setup.shell_path = prefix + setup.outer_path + suffix
    return prefix, suffix


def preflight_same_commands(setup, runner, seed):
    """Runs a copy of Rotulix whose extractors only write down how they were
    started, and the bare loop with the same recorders, over a few archives:
    both must start exactly the same commands, in the same order."""
    fake = os.path.join(setup.work, "recorders")
    shutil.rmtree(fake, ignore_errors=True)
    tools = os.path.join(fake, "libexec", "rotulix")
    os.makedirs(tools)
    shutil.copy2(setup.rotulix, os.path.join(fake, "rotulix"))
    os.symlink(setup.listazip, os.path.join(fake, "listazip.bat"))
    log_path = os.path.join(setup.work, "recorders.log")
    for name in ("pkunzip", "unrar", "arj"):
        path = os.path.join(tools, name)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n{ printf '%%s' \"${0##*/}\"; printf '|%%s' \"$@\"; echo; } >> '%s'\n"
                    % log_path)
        os.chmod(path, 0o755)
    directory = os.path.join(setup.work, "archives-40")
    make_archives.make_archives(directory, 40, seed)
    logs = []
    real = (setup.rotulix, setup.shell_path)
    try:
        setup.rotulix = os.path.join(fake, "rotulix")
        setup.shell_path = setup.shell_path.replace(setup.tool_dir, tools).replace(setup.build, fake)
        for run in (runner.run_rotulix, runner.run_bare, lambda d: runner.run_bare(d, direct=True)):
            if os.path.exists(log_path):
                os.unlink(log_path)
            run(directory)
            with open(log_path) as f:
                logs.append(f.read())
    finally:
        setup.rotulix, setup.shell_path = real
        clean(directory)
    if logs[0] != logs[1] or logs[0] != logs[2] or logs[0].count("\n") != 40:
        raise BenchError("Rotulix and the bare loops start different commands: see %s"
                         % log_path)


SIDES = ("a", "a'", "b", "c", "i")
RATIOS = (("a", "b"), ("a", "c"), ("a'", "b"), ("a'", "c"), ("a", "i"), ("a'", "i"))


def measure_directory(runner, setup, n, runs, seed, log, quick=False):
    directory = os.path.join(setup.work, "archives-%d" % n)
    t0 = time.perf_counter()
    make_archives.make_archives(directory, n, seed)
    manifest = make_archives.read_manifest(directory)
    log("  N=%d: %d archives in %s (%.1f s to make or check), %d without a description"
        % (n, n, directory, time.perf_counter() - t0, sum(1 for _, d in manifest if not d)))
    if not quick:
        # Warm the page cache, untimed; every timed run is checked.
        runner.run_rotulix(directory)
        check_listing(directory, manifest)
    walls = {side: [] for side in SIDES}
    cpu = {side: [] for side in SIDES if side != "i"}
    own_cpu = {"a": [], "a'": []}
    rss = {"a": [], "a'": []}
    floor_cpu, floor_wall, in_process_calls = [], [], []
    for r in range(runs):
        # The start floor beside each run (the first only when quick): what
        # the kernel charges for one start, reaping and deletion an archive.
        if r == 0 or not quick:
            wall, floor = runner.run_floor(directory)
            floor_wall.append(wall)
            floor_cpu.append(floor)
        # Each run takes the sides in another order, so that none always
        # follows the same one.
        order = SIDES[r % len(SIDES):] + SIDES[:r % len(SIDES)]
        for side in (order if r % 2 == 0 else order[::-1]):
            if side in ("a", "a'"):
                # The probe costs one small library load per run.
                wall, side_cpu, probe = runner.run_rotulix(directory, rss=True, fresh=side == "a'")
                check_listing(directory, manifest)
                own_cpu[side].append(probe["own_cpu"])
                rss[side].append(probe["rss_kb"])
            elif side == "i":
                (wall, per_call), side_cpu = runner.run_in_process(directory), None
                in_process_calls.append(per_call)
                check_listing(directory, manifest)
            else:
                wall, side_cpu = runner.run_bare(directory, direct=side == "c")
            walls[side].append(wall)
            if side_cpu is not None:
                cpu[side].append(side_cpu)
        log("    run %d: " % (r + 1) + "  ".join("%s %s" % (side, fmt_s(walls[side][-1])) for side in SIDES))
    clean(directory)
    med = {side: median(ts) for side, ts in walls.items()}
    ratios = {}
    for x, y in RATIOS:
        # Runs r of two sides stand side by side in time: the median of
        # their ratios cancels a slow drift of the machine (other load)
        # that the ratio of the medians keeps.
        ratios["%s/%s" % (x, y)] = {
            "medians": med[x] / med[y],
            "pairs": median([p / q for p, q in zip(walls[x], walls[y])]),
            "cpu": median(cpu[x]) / median(cpu[y]) if x in cpu and y in cpu else None}
    return {"n": n, "runs": runs, "walls": walls, "cpu": cpu, "own_cpu": own_cpu,
            "median": med, "per_archive": {side: m / n for side, m in med.items()},
            "ratios": ratios,
            "own_cpu_per_archive": {side: median(xs) / n for side, xs in own_cpu.items()},
            "rss_kb": {side: max(xs) for side, xs in rss.items()},
            "floor_cpu": floor_cpu, "floor_wall": floor_wall,
            "in_process_per_call": {program: median([c[program] for c in in_process_calls])
                                    for program in in_process_calls[0]},
            "floor_cpu_per_archive": median(floor_cpu) / n,
            "floor_wall_per_archive": median(floor_wall) / n,
            "own_above_floor_per_archive": {
                side: median([x - y for x, y in zip(xs, floor_cpu)]) / n for side, xs in own_cpu.items()}}


def measure_pair_memory(runner, setup, n, log):
    """Rotulix as it runs by default over n tiny stored zips: its own peak
    resident memory (the probe) and its longest-lived child's (the resident
    extractor, when there is one), read from /proc while it runs. Only
    archives reach the resident, so these are archives, not names."""
    directory = os.path.join(setup.work, "tiny-%d" % n)
    t0 = time.perf_counter()
    make_archives.make_tiny_zips(directory, n)
    made = time.perf_counter() - t0
    watch = ChildWatch()
    wall, _, probe = runner.run_rotulix(directory, rss=True, watch=watch)
    with open(os.path.join(directory, "listabbs.txt"), "rb") as f:
        lines = f.read().split(b"\r\n")
    if lines[-1] == b"":
        lines.pop()
    if len(lines) != n or any(line.endswith(MISSING_TEXT) for line in lines):
        raise BenchError("the run over %s did not list every description" % directory)
    clean(directory)
    child = watch.longest_lived()
    out = {"n": n, "wall": wall, "rotulix_kb": probe["rss_kb"], "children_seen": len(watch.samples),
           "child": None}
    if child is not None:
        pid, name, kb, samples = child
        out["child"] = {"name": name, "kb": kb, "samples": samples}
    out["pair_kb"] = out["rotulix_kb"] + (out["child"]["kb"] if out["child"] else 0)
    log("  %7d archives (%.1f s to make or check): Rotulix %s + longest-lived child %s = %s, %s, %d children seen"
        % (n, made, fmt_kb(out["rotulix_kb"]),
           "%s (%s, %d samples)" % (fmt_kb(child[2]), child[1], child[3]) if child else "none",
           fmt_kb(out["pair_kb"]), fmt_s(wall), len(watch.samples)))
    return out


def measure_names_only(runner, setup, n, runs):
    """Rotulix over a list of n names that no extractor matches."""
    directory = os.path.join(setup.work, "names-%d" % n)
    b = os.path.join(setup.work, "bin-names-%d" % n)
    for p in (directory, b):
        os.makedirs(p, exist_ok=True)
    listing = os.path.join(setup.work, "names-%d.dat" % n)
    make_archives.write_names_only(listing, n)
    script = os.path.join(b, "listazip.bat")
    with open(script, "w") as f:
        f.write("#!/bin/sh\nexec cat '%s' > listazip.dat\n" % listing)
    os.chmod(script, 0o755)
    env = dict(setup.env_rotulix, PATH=b + ":" + setup.outer_path)
    walls, kbs = [], []
    for _ in range(runs):
        wall, _, probe = runner.run_rotulix(directory, env=env, rss=True)
        kb = probe["rss_kb"]
        with open(os.path.join(directory, "listabbs.txt"), "rb") as f:
            if f.read():
                raise BenchError("names-only run wrote listing lines")
        walls.append(wall)
        kbs.append(kb)
    clean(directory)
    return {"n": n, "wall_median": median(walls), "rss_kb": max(kbs), "rss_all": kbs}


def extractor_samples(work):
    """Three zip archives: small, typical, and one of many members, each
    holding file_id.diz as its last member."""
    d = os.path.join(work, "extract-samples")
    if os.path.isdir(d):
        shutil.rmtree(d)
    os.makedirs(d)
    src = os.path.join(d, "src")
    os.makedirs(src)
    diz = (b"Utilidad de prueba para el area de ficheros\r\n"
           b"\xc9\xcd\xcd\xcd\xbb  version 2.1  \xc9\xcd\xcd\xcd\xbb\r\n")
    samples = {"small": 1, "typical": 8, "many": 400}
    out = {}
    for label, members in samples.items():
        names = []
        for k in range(members):
            name = "M%04d.DAT" % k
            with open(os.path.join(src, name), "wb") as f:
                f.write((b"registro %d " % k) * (40 + k % 200))
            names.append(name)
        with open(os.path.join(src, DIZ), "wb") as f:
            f.write(diz)
        archive = os.path.join(d, label.upper() + ".ZIP")
        subprocess.run(["zip", "-q", "-X", "-j", archive] + names + [DIZ], cwd=src,
                       check=True, stdout=subprocess.DEVNULL)
        for name in names + [DIZ]:
            os.unlink(os.path.join(src, name))
        out[label] = (archive, members + 1, diz)
    os.rmdir(src)
    return out


def spawn_wait(argv, env):
    devnull = os.open(os.devnull, os.O_RDWR)
    try:
        start = time.perf_counter()
        pid = os.posix_spawn(argv[0], argv, env,
                             file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 0),
                                           (os.POSIX_SPAWN_DUP2, devnull, 1),
                                           (os.POSIX_SPAWN_DUP2, devnull, 2)])
        _, status = os.waitpid(pid, 0)
        wall = time.perf_counter() - start
    finally:
        os.close(devnull)
    return wall, os.waitstatus_to_exitcode(status)


CALL_DIR_SIZES = (10, 1000, 10000)


def call_dir(work, files, archive):
    """A directory of `files` files: the archive and empty fillers named
    like uploads, so that the directory's size is a real one's."""
    d = os.path.join(work, "calls-%d" % files)
    stamp = d + ".count"
    if not (os.path.exists(stamp) and os.path.isdir(d) and len(os.listdir(d)) >= files):
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d)
        for i in range(1, files):
            open(os.path.join(d, "F%07d.TXT" % i), "wb").close()
        with open(stamp, "w") as f:
            f.write("%d\n" % files)
    shutil.copyfile(archive, os.path.join(d, os.path.basename(archive)))
    clean(d)
    return d


def time_calls(setup, rounds, directory, sides):
    """Median wall seconds of each side (argv lists), started straight and
    taking turns by call_timer in `directory`, file_id.diz deleted before
    each call; each side first checked once to write the member whole."""
    argv = [setup.call_timer, str(rounds), "5", directory, DIZ]
    for side in sides:
        argv += ["--"] + side
    p = subprocess.run(argv, env=setup.env_rotulix, capture_output=True, text=True)
    if p.returncode != 0:
        raise BenchError("call_timer in %s: %s" % (directory, p.stderr.strip()))
    return [int(x) / 1e9 for x in p.stdout.split()]


def check_call(setup, directory, argv, want):
    path = os.path.join(directory, DIZ)
    if os.path.exists(path):
        os.unlink(path)
    p = subprocess.run(argv, cwd=directory, env=setup.env_rotulix, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    got = open(path, "rb").read() if os.path.exists(path) else b""
    if p.returncode != 0 or got != want:
        raise BenchError("%s in %s: status %d, %d bytes of file_id.diz (%s)"
                         % (argv[0], directory, p.returncode, len(got), p.stderr.decode(errors="replace")))
    os.unlink(path)


def written_alike(setup, programs):
    """Fresh copies of `programs` (name -> path) in one folder, each written
    by a single write. How a program's file was written decides how the page
    cache holds it (a linker's small writes leave small folios, a large write
    large ones), and that alone moves the start of the same bytes by 10-20%
    here: the sides are compared as files in the same state."""
    d = os.path.join(setup.work, "written-alike")
    os.makedirs(d, exist_ok=True)
    out = {}
    for name, path in programs.items():
        dest = os.path.join(d, name)
        with open(path, "rb") as f:
            data = f.read()
        if os.path.exists(dest):
            os.unlink(dest)
        fd = os.open(dest, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o755)
        try:
            view = memoryview(data)
            while view:
                view = view[os.write(fd, view):]
        finally:
            os.close(fd)
        out[name] = dest
    return out


def measure_extractor(setup, calls, log):
    """Our pkunzip started fresh on a small zip, beside a static program
    that does nothing (the floor of a start) and Info-ZIP unzip on the same
    member, in directories of 10, 1,000 and 10,000 files; then ours beside
    unzip on archives of more members. All started straight (no shell),
    output discarded, taking turns; ours and the do-nothing from copies
    written alike."""
    unzip = shutil.which("unzip")
    if not unzip:
        raise BenchError("Info-ZIP unzip is missing (apt-get install unzip)")
    copies = written_alike(setup, {"pkunzip": os.path.join(setup.tool_dir, "pkunzip"),
                                   "do_nothing": setup.do_nothing})
    pkunzip, do_nothing = copies["pkunzip"], copies["do_nothing"]
    samples = extractor_samples(setup.work)
    small, _, want = samples["small"]
    name = os.path.basename(small)
    results = {"dirs": [], "members": {}}
    for files in CALL_DIR_SIZES:
        d = call_dir(setup.work, files, small)
        ours, theirs = [pkunzip, name, DIZ], [unzip, "-o", "-qq", name, DIZ]
        for argv in (ours, theirs):
            check_call(setup, d, argv, want)
        nothing_s, ours_s, unzip_s = time_calls(setup, calls, d, [[do_nothing], ours, theirs])
        results["dirs"].append({"files": files, "nothing": nothing_s, "ours": ours_s, "unzip": unzip_s})
        log("  %5d files in the directory: nothing %s  ours %s  unzip %s  ours/nothing %.2f  ours/unzip %.2f"
            % (files, fmt_ms(nothing_s), fmt_ms(ours_s), fmt_ms(unzip_s), ours_s / nothing_s, ours_s / unzip_s))
    d = os.path.join(setup.work, "calls-%d" % CALL_DIR_SIZES[0])
    for label, (archive, members, want) in samples.items():
        ours, theirs = [pkunzip, archive, DIZ], [unzip, "-o", "-qq", archive, DIZ]
        for argv in (ours, theirs):
            check_call(setup, d, argv, want)
        ours_s, unzip_s = time_calls(setup, calls, d, [ours, theirs])
        results["members"][label] = {"members": members, "ours": ours_s, "unzip": unzip_s}
        log("  %-8s (%3d members): ours %s  unzip %s  ours/unzip %.2f"
            % (label, members, fmt_ms(ours_s), fmt_ms(unzip_s), ours_s / unzip_s))
    return results


def measure_starts(setup, calls):
    """What every archive costs at least: a shell start, a shell that starts
    our extractor on an archive it cannot open, and that extractor started
    straight."""
    env = dict(setup.env_rotulix, PATH=setup.shell_path)
    argv = {"sh -c true": ["/bin/sh", "-c", "true"],
            "sh -c pkunzip (no archive)": ["/bin/sh", "-c", "pkunzip NONE.ZIP file_id.diz"],
            "pkunzip straight (no archive)": [os.path.join(setup.tool_dir, "pkunzip"), "NONE.ZIP", DIZ]}
    times = {label: [] for label in argv}
    for k in range(calls + 5):
        for label in times:
            wall, _ = spawn_wait(argv[label], env)
            if k >= 5:
                times[label].append(wall)
    return {label: median(ts) for label, ts in times.items()}


STRACE_LINE = re.compile(r"^\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)\s+(?:(\d+)\s+)?(\w+)\s*$")


def syscall_counts(path):
    counts = {}
    with open(path) as f:
        for line in f:
            m = STRACE_LINE.match(line)
            if m and m.group(3) != "total":
                counts[m.group(3)] = int(m.group(1))
    return counts


def profile(runner, setup, sizes, seed, log):
    """Where Rotulix's own time goes: its system calls per archive at each
    size (strace -c, Rotulix alone), then, at the largest size, a perf
    profile of Rotulix alone (task-clock, --no-inherit); at the smallest,
    its instruction counts by function (callgrind). Reports go to
    WORK/profile-*."""
    dirs = {}
    for n in sizes:
        d = os.path.join(setup.work, "archives-%d" % n)
        make_archives.make_archives(d, n, seed)
        dirs[n] = d
    out = {}
    if shutil.which("strace"):
        per = {}
        for n, d in dirs.items():
            report_path = os.path.join(setup.work, "profile-strace-%d.txt" % n)
            runner.run_rotulix(d, wrap=("strace", "-c", "-o", report_path))
            per[n] = {k: v / n for k, v in syscall_counts(report_path).items()}
        names = sorted(set().union(*[p.keys() for p in per.values()]),
                       key=lambda k: -max(p.get(k, 0) for p in per.values()))
        log("  system calls of Rotulix alone, per archive:")
        log("    %-18s" % "syscall" + "".join("%12s" % ("N=%d" % n) for n in per))
        for name in names:
            row = [per[n].get(name, 0.0) for n in per]
            if max(row) < 0.05:
                continue
            grows = row[-1] > 1.2 * row[0] + 0.1
            log("    %-18s" % name + "".join("%12.2f" % x for x in row) + ("   <- grows with N" if grows else ""))
        out["syscalls_per_archive"] = per
    else:
        log("  (strace missing: apt-get install strace, for the system-call counts)")
    n, d = max(dirs.items())
    if shutil.which("perf"):
        data = os.path.join(setup.work, "profile-perf-%d.data" % n)
        runner.run_rotulix(d, wrap=("perf", "record", "-q", "-e", "task-clock", "-g",
                                    "--no-inherit", "-o", data, "--"))
        rep = subprocess.run(["perf", "report", "-i", data, "--stdio", "--no-children",
                              "--sort", "dso,symbol", "--percent-limit", "1", "-g", "none"],
                             capture_output=True, text=True)
        path = os.path.join(setup.work, "profile-perf-%d.txt" % n)
        with open(path, "w") as f:
            f.write(rep.stdout)
        log("  perf, Rotulix alone at N=%d (task-clock samples by library and function; %s):" % (n, path))
        for line in [x for x in rep.stdout.splitlines() if x.strip() and not x.startswith("#")][:20]:
            log("    " + " ".join(w for w in line.split() if w != "-"))
    else:
        log("  (perf missing: apt-get install linux-perf, for the profile)")
    # callgrind slows Rotulix's own work some fifty times: the smallest size.
    n, d = min(dirs.items())
    if shutil.which("valgrind"):
        data = os.path.join(setup.work, "profile-callgrind-%d.out" % n)
        runner.run_rotulix(d, wrap=("valgrind", "-q", "--tool=callgrind", "--trace-children=no",
                                    "--callgrind-out-file=" + data))
        rep = subprocess.run(["callgrind_annotate", data], capture_output=True, text=True)
        path = os.path.join(setup.work, "profile-callgrind-%d.txt" % n)
        with open(path, "w") as f:
            f.write(rep.stdout)
        log("  callgrind, Rotulix alone at N=%d (instructions by function; %s):" % (n, path))
        lines = rep.stdout.splitlines()
        start = next((i for i, x in enumerate(lines) if "file:function" in x), 0)
        for line in lines[start:start + 22]:
            log("    " + line.rstrip()[:160])
    else:
        log("  (valgrind missing: apt-get install valgrind, for instruction counts)")
    for d in dirs.values():
        clean(d)
    return out


def machine():
    model = ""
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return {"nproc": os.cpu_count(), "cpu": model, "kernel": platform.release()}


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--build", default=os.path.join(os.path.dirname(HERE), "build"),
                   help="build tree holding rotulix, listazip.bat and libexec/rotulix/ (default: build/)")
    p.add_argument("--work", default=os.path.join(tempfile.gettempdir(), "rotulix-bench"),
                   help="where the archives and results go; archives are kept for the next run")
    p.add_argument("--sizes", default=None, help="archive counts, comma-separated (default 1000,10000)")
    p.add_argument("--runs", type=int, default=None, help="timed runs of each side per size (default 5)")
    p.add_argument("--archives", default="1000,10000,100000",
                   help="tiny-archive counts for the memory runs of Rotulix and its resident extractor")
    p.add_argument("--names", default="1000,10000,100000",
                   help="list lengths for the memory runs over names alone")
    p.add_argument("--calls", type=int, default=None,
                   help="extractor calls per side and sample (default 200)")
    p.add_argument("--quick", action="store_true",
                   help="--runs 3 --sizes 1000,10000 --calls 100 unless given, no warm-up run,"
                        " the start floor once a size")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--only", choices=("dirs", "memory", "names", "extractor", "profile"), action="append",
                   help="run only these parts (repeatable); profile runs only when asked")
    p.add_argument("--pin", default=None, metavar="CPUS",
                   help="run everything on these CPUs, comma-separated: 0 for one, 0,1 for two"
                        " (less noise on a busy machine; a small machine's figures)")
    p.add_argument("--report", metavar="JSON", help="print the figures of an earlier run again")
    a = p.parse_args()
    # Quick: fewer runs and calls, no untimed warm-up, the start floor once a size.
    quick = {"runs": 3, "sizes": "1000,10000", "calls": 100}
    full = {"runs": 5, "sizes": "1000,10000", "calls": 200}
    for key, value in (quick if a.quick else full).items():
        if getattr(a, key) is None:
            setattr(a, key, value)
    parts = set(a.only or ("dirs", "memory", "names", "extractor"))
    if a.report:
        with open(a.report) as f:
            report(json.load(f), lambda msg: print(msg, flush=True))
        return 0

    def log(msg):
        print(msg, flush=True)

    # A kill ends the run as Ctrl-C does, so the side running is ended too.
    signal.signal(signal.SIGTERM, signal.default_int_handler)
    pinned = None
    if a.pin is not None:
        pinned = sorted(int(x) for x in a.pin.split(","))
        os.sched_setaffinity(0, set(pinned))
    began = time.perf_counter()
    try:
        setup = Setup(a.build, a.work)
        runner = Runner(setup)
        m = machine()
        log("Rotulix benchmark: %d cores (nproc), %s, Linux %s%s" %
            (m["nproc"], m["cpu"], m["kernel"],
             "" if pinned is None else ", pinned to CPU %s" % ",".join(map(str, pinned))))
        log("  build %s, work %s" % (setup.build, setup.work))
        if setup.has_resident:
            log("  (a) Rotulix as it runs, with its resident extractor; (a') the same with %s=0"
                % RESIDENT_SWITCH)
        else:
            log("  this Rotulix has no resident extractor (it never reads %s): (a) and (a') are"
                " the same program, both a fresh extractor process an archive" % RESIDENT_SWITCH)
        prefix, suffix = preflight_shell_path(setup, runner)
        log("  Rotulix's shell gets PATH = %s<outer PATH>%s; the bare loops' too" % (prefix, suffix))
        results = {"machine": m, "shell_path": [prefix, suffix], "pinned": pinned,
                   "has_resident": setup.has_resident, "quick": a.quick}
        preflight_same_commands(setup, runner, a.seed)
        log("  checked: Rotulix and the bare loops start the same extractor commands")

        if "dirs" in parts:
            log("\n(a) Rotulix, (a') fresh processes, (b) the bare loop through sh -c, (c) the bare"
                " direct loop, (i) the in-process floor: %d runs each taking turns, medians" % a.runs)
            results["starts"] = measure_starts(setup, 200)
            for label, t in results["starts"].items():
                log("  floor per archive: %-28s %s" % (label, fmt_ms(t)))
            results["dirs"] = [measure_directory(runner, setup, int(n), a.runs, a.seed, log, a.quick)
                               for n in a.sizes.split(",")]
        if "memory" in parts and setup.has_resident:
            log("\nRotulix and its resident extractor over tiny archives, peak resident memory")
            results["memory"] = [measure_pair_memory(runner, setup, int(n), log)
                                 for n in a.archives.split(",")]
        elif "memory" in parts:
            log("\n(no resident extractor: Rotulix's own peak memory is the names-only figure below)")
        if "names" in parts:
            log("\nRotulix over names alone (no extractor), peak resident memory")
            results["names"] = [measure_names_only(runner, setup, int(n), 3)
                                for n in a.names.split(",")]
        if "profile" in parts:
            log("\nProfile of Rotulix alone")
            results["profile"] = profile(runner, setup, [int(n) for n in a.sizes.split(",")],
                                         a.seed, log)
        if "extractor" in parts:
            log("\nOur extractor started fresh, medians of %d calls (it and the do-nothing from copies written alike)" % a.calls)
            results["extractor"] = measure_extractor(setup, a.calls, log)
    except BenchError as e:
        print("bench: " + str(e), file=sys.stderr)
        return 2

    results["seconds"] = time.perf_counter() - began
    report(results, log)
    stamp = time.strftime("%Y%m%d-%H%M%S")
    path = os.path.join(setup.work, "results-%s.json" % stamp)
    with open(path, "w") as f:
        json.dump(results, f, indent=1)
    log("\n(raw figures: %s; the whole run took %.0f s)" % (path, results["seconds"]))
    return 0


def verdict_dirs(dirs, has_resident, verdicts):
    big = max(dirs, key=lambda d: d["n"])
    small = min(dirs, key=lambda d: d["n"])
    q = big["ratios"]
    label = "" if has_resident else " (no resident: a is a')"
    verdicts.append(("a/c at N=%d <= %.2f%s" % (big["n"], MAX_RESIDENT_RATIO_DIRECT, label),
                     "%.3f (pairs %.3f)" % (q["a/c"]["medians"], q["a/c"]["pairs"]),
                     q["a/c"]["medians"] <= MAX_RESIDENT_RATIO_DIRECT))
    verdicts.append(("a per archive at N=%d <= %.2f ms" % (big["n"], MAX_PER_ARCHIVE * 1e3),
                     fmt_ms(big["per_archive"]["a"]), big["per_archive"]["a"] <= MAX_PER_ARCHIVE))
    verdicts.append(("a/i at N=%d <= %.1f (in-process floor)" % (big["n"], MAX_OVER_IN_PROCESS),
                     "%.2f (pairs %.2f)" % (q["a/i"]["medians"], q["a/i"]["pairs"]),
                     q["a/i"]["medians"] <= MAX_OVER_IN_PROCESS))
    if big is not small:
        growth = big["per_archive"]["a"] / small["per_archive"]["a"] - 1
        others = ", ".join("%s %+.1f%%" % (side, (big["per_archive"][side] / small["per_archive"][side] - 1) * 100)
                           for side in SIDES if side != "a")
        # Growth is what the goal bounds: a larger directory served faster
        # per archive (the start costs spread wider) meets it.
        verdicts.append(("a per archive at N=%d grows at most %d%% over N=%d" % (big["n"], MAX_GROWTH * 100, small["n"]),
                         "%+.1f%% (%s)" % (growth * 100, others), growth <= MAX_GROWTH))
    verdicts.append(("a'/b at N=%d <= %.2f (fresh processes)" % (big["n"], MAX_RATIO_SHELL),
                     "%.3f (pairs %.3f)" % (q["a'/b"]["medians"], q["a'/b"]["pairs"]),
                     q["a'/b"]["medians"] <= MAX_RATIO_SHELL))
    verdicts.append(("a'/c at N=%d <= %.2f (fresh processes)" % (big["n"], MAX_RATIO_DIRECT),
                     "%.3f (pairs %.3f)" % (q["a'/c"]["medians"], q["a'/c"]["pairs"]),
                     q["a'/c"]["medians"] <= MAX_RATIO_DIRECT))


def report(r, log):
    verdicts = []
    pinned = r.get("pinned")
    if isinstance(pinned, int):  # saved by an earlier version: one CPU
        pinned = [pinned]
    has_resident = r.get("has_resident", False)
    log("\n== Figures (%d cores%s%s) ==" % (r["machine"]["nproc"],
                                           ", pinned to CPU %s" % ",".join(map(str, pinned)) if pinned else "",
                                           "" if has_resident else "; no resident extractor: a and a' are one program"))
    dirs = [d for d in r.get("dirs", []) if "walls" in d]  # saved before (a') and (i) existed: not shown
    if dirs:
        log("time per archive, medians of the runs:")
        log("%7s" % "N" + "".join("%11s" % side for side in SIDES) + "%13s%13s" % ("start floor", "floor CPU"))
        for d in dirs:
            log("%7d" % d["n"] + "".join("%11s" % fmt_ms(d["per_archive"][side]) for side in SIDES)
                + "%13s%13s" % (fmt_ms(d["floor_wall_per_archive"]), fmt_ms(d["floor_cpu_per_archive"])))
        log("ratios (of the medians; pairs: the median of the ratios of runs side by side;"
            " CPU: user+system time of each side with all it started):")
        log("%7s" % "N" + "".join("%22s" % k for k in ("%s/%s" % xy for xy in RATIOS)))
        for d in dirs:
            cells = []
            for x, y in RATIOS:
                q = d["ratios"]["%s/%s" % (x, y)]
                cells.append("%.3f p%.3f%s" % (q["medians"], q["pairs"],
                                                " c%.2f" % q["cpu"] if q["cpu"] is not None else ""))
            log("%7d" % d["n"] + "".join("%22s" % c for c in cells))
        for d in dirs:
            log("  N=%d: Rotulix's own CPU an archive a %s, a' %s; above the start floor's %s: a %s, a' %s;"
                " its peak RSS a %s, a' %s"
                % (d["n"], fmt_ms(d["own_cpu_per_archive"]["a"]), fmt_ms(d["own_cpu_per_archive"]["a'"]),
                   fmt_ms(d["floor_cpu_per_archive"]), fmt_ms(d["own_above_floor_per_archive"]["a"]),
                   fmt_ms(d["own_above_floor_per_archive"]["a'"]),
                   "%.2f MiB" % (d["rss_kb"]["a"] / 1024.0), "%.2f MiB" % (d["rss_kb"]["a'"] / 1024.0)))
        for d in dirs:
            log("  N=%d: in the in-process floor a call takes " % d["n"] + ", ".join(
                "%s %s" % (program, fmt_ms(t)) for program, t in sorted(d["in_process_per_call"].items())))
        verdict_dirs(dirs, has_resident, verdicts)
    memory = r.get("memory", [])
    if memory:
        log("\nRotulix + resident extractor, peak RSS over tiny archives: " + ", ".join(
            "%d: %.2f + %.2f = %.2f MiB" % (x["n"], x["rotulix_kb"] / 1024.0,
                                            (x["child"]["kb"] if x["child"] else 0) / 1024.0,
                                            x["pair_kb"] / 1024.0) for x in memory))
        biggest = max(memory, key=lambda x: x["n"])
        smallest = min(memory, key=lambda x: x["n"])
        verdicts.append(("Rotulix + resident peak RSS at %d archives <= %d MiB" % (biggest["n"], MAX_PAIR_RSS_KB // 1024),
                         fmt_kb(biggest["pair_kb"]), biggest["pair_kb"] <= MAX_PAIR_RSS_KB))
        spread = biggest["pair_kb"] - smallest["pair_kb"]
        verdicts.append(("Rotulix + resident peak RSS flat (%d to %d archives)" % (smallest["n"], biggest["n"]),
                         "%+d kB" % spread, spread <= FLAT_KB))
    names = r.get("names", [])
    if names:
        log("\nnames only: " + ", ".join("%d names %s (%s)" % (x["n"], "%.2f MiB" % (x["rss_kb"] / 1024.0),
                                                              fmt_s(x["wall_median"])) for x in names))
        biggest = max(names, key=lambda x: x["n"])
        smallest = min(names, key=lambda x: x["n"])
        verdicts.append(("Rotulix's peak RSS at %d names <= 8 MiB" % biggest["n"], fmt_kb(biggest["rss_kb"]),
                         biggest["rss_kb"] <= MAX_RSS_KB))
        spread = biggest["rss_kb"] - smallest["rss_kb"]
        verdicts.append(("Rotulix's peak RSS flat in N (%d to %d names)" % (smallest["n"], biggest["n"]),
                         "%+d kB" % spread, spread <= FLAT_KB))
    ex = r.get("extractor", {})
    if "dirs" in ex:  # saved before the floor of a start existed: not judged
        calls = ex["dirs"]
        worst = max(calls, key=lambda x: x["ours"] / x["nothing"])
        verdicts.append(("our pkunzip fresh <= %.1f x a static do-nothing" % MAX_OVER_START,
                         "worst %.2f (%s vs %s, %d files)" % (worst["ours"] / worst["nothing"], fmt_ms(worst["ours"]),
                                                             fmt_ms(worst["nothing"]), worst["files"]),
                         all(x["ours"] <= MAX_OVER_START * x["nothing"] for x in calls)))
        first, last = calls[0], calls[-1]
        growth = last["ours"] / first["ours"] - 1
        verdicts.append(("our pkunzip flat from %d to %d files (within %d%%)"
                         % (first["files"], last["files"], MAX_CALL_GROWTH * 100),
                         "%+.1f%% (do-nothing %+.1f%%, unzip %+.1f%%)"
                         % (growth * 100, (last["nothing"] / first["nothing"] - 1) * 100,
                            (last["unzip"] / first["unzip"] - 1) * 100),
                         growth <= MAX_CALL_GROWTH))
        both = calls + list(ex["members"].values())
        worst = max(both, key=lambda x: x["ours"] / x["unzip"])
        verdicts.append(("our pkunzip per call <= unzip on the same member",
                         "worst ours/unzip %.2f (%s vs %s)" % (worst["ours"] / worst["unzip"],
                                                              fmt_ms(worst["ours"]), fmt_ms(worst["unzip"])),
                         all(x["ours"] <= x["unzip"] for x in both)))
    log("")
    for what, value, ok in verdicts:
        log("  [%s] %-58s %s" % ("ok" if ok else "SHORT", what, value))
    r["verdicts"] = [{"figure": w, "value": v, "ok": ok} for w, v, ok in verdicts]


if __name__ == "__main__":
    sys.exit(main())
