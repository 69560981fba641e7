#!/usr/bin/env python3
"""Rotulix's own cost per archive, and how it grows with the directory.

Measures, side by side and alternating, in one run:
  (a) Rotulix over a directory of N real archives: its reply (the directory,
      then CR LF) on standard input, standard output and standard error
      redirected to files, COMSPEC unset, no controlling terminal;
  (b) the bare loop (bare_loop.sh): the same list command and the same
      extractor command lines through the same shell, and nothing else;
  (c) the bare direct loop (bare_loop.sh --direct): the same extractors
      started by the loop itself, no shell between;
for N = 1,000 and 10,000 (by default), and prints the median wall time of
each, the ratios a/b and a/c, the time per archive, Rotulix's own CPU time
and its peak resident memory. Then Rotulix's peak memory over lists of names alone (up to
100,000 names whose type tag no extractor matches), and our extractor's
cost per call beside Info-ZIP unzip on the same member.

Run by hand (bench/run.sh); never part of the tests.
"""

import argparse
import fcntl
import json
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_archives  # noqa: E402

MISSING_TEXT = b" Sin descripci\xa2n"
CLOSING_TEXT = b"Gracias por usar Rotulix"
DIZ = "file_id.diz"
LEFTOVERS = ("listabbs.txt", "listazip.dat", DIZ, "FILE_ID.DIZ")

# The figures to reach.
MAX_RATIO_SHELL = 0.65   # a/b
MAX_RATIO_DIRECT = 1.05  # a/c
MAX_OWN_CPU = 0.10e-3    # Rotulix's own CPU seconds per archive
MAX_GROWTH = 0.10
MAX_RSS_KB = 8 * 1024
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
        base = {k: v for k, v in os.environ.items()
                if k not in ("COMSPEC", "LD_PRELOAD", "ROTULIX_BENCH_RSS_FILE")}
        self.outer_path = self.bin + ":" + base.get("PATH", "/usr/bin:/bin")
        self.env_rotulix = dict(base, PATH=self.outer_path)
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


def timed(argv, *, cwd, env, stdin_path, out_prefix):
    """Starts argv with no controlling terminal; returns (wall s, cpu s, status)."""
    with open(stdin_path, "rb") as i, open(out_prefix + ".out", "wb") as o, \
            open(out_prefix + ".err", "wb") as e:
        start = time.perf_counter()
        p = subprocess.Popen(argv, cwd=cwd, env=env, stdin=i, stdout=o, stderr=e,
                             start_new_session=True, close_fds=True)
        _, status, ru = os.wait4(p.pid, 0)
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

    def run_rotulix(self, directory, env=None, rss=False, wrap=()):
        clean(directory)
        env = dict(env or self.s.env_rotulix)
        rss_file = os.path.join(self.scratch, "rss")
        if rss:
            if os.path.exists(rss_file):
                os.unlink(rss_file)
            env["LD_PRELOAD"] = self.s.probe
            env["ROTULIX_BENCH_RSS_FILE"] = rss_file
        out = os.path.join(self.scratch, "rotulix")
        wall, cpu, rc = timed(list(wrap) + [self.s.rotulix], cwd=self.s.work, env=env,
                              stdin_path=self.reply_file(directory), out_prefix=out)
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
        its own CPU seconds."""
        clean(directory)
        out = os.path.join(self.scratch, "floor")
        _, _, rc = timed([self.s.start_floor, self.s.tool_dir, directory], cwd=self.s.work,
                         env=self.s.env_bare(), stdin_path=os.devnull, out_prefix=out)
        with open(out + ".out") as f:
            fields = f.read().split()
        if rc != 0 or len(fields) != 3:
            raise BenchError("the start floor failed (%d); see %s.out/.err" % (rc, out))
        user_us, sys_us, _ = (int(x) for x in fields)
        return (user_us + sys_us) / 1e6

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


def measure_directory(runner, setup, n, runs, seed, log):
    directory = os.path.join(setup.work, "archives-%d" % n)
    t0 = time.perf_counter()
    make_archives.make_archives(directory, n, seed)
    manifest = make_archives.read_manifest(directory)
    log("  N=%d: %d archives in %s (%.1f s to make or check), %d without a description"
        % (n, n, directory, time.perf_counter() - t0, sum(1 for _, d in manifest if not d)))
    # Warm the page cache and check both sides once, untimed.
    runner.run_rotulix(directory)
    check_listing(directory, manifest)
    runner.run_bare(directory)
    runner.run_bare(directory, direct=True)
    a, b, c, a_cpu, b_cpu, c_cpu, own_cpu, rss, floor_cpu = [], [], [], [], [], [], [], [], []
    orders = (("a", "b", "c"), ("c", "b", "a"), ("b", "a", "c"), ("c", "a", "b"), ("a", "c", "b"), ("b", "c", "a"))
    for r in range(runs):
        # The start floor's own CPU beside each run of Rotulix: what the
        # kernel charges for one start, reaping and deletion an archive.
        floor_cpu.append(runner.run_floor(directory))
        for side in orders[r % len(orders)]:
            if side == "a":
                # The probe costs one small library load per run.
                wall, cpu, probe = runner.run_rotulix(directory, rss=True)
                check_listing(directory, manifest)
                a.append(wall)
                a_cpu.append(cpu)
                own_cpu.append(probe["own_cpu"])
                rss.append(probe["rss_kb"])
            elif side == "b":
                wall, cpu = runner.run_bare(directory)
                b.append(wall)
                b_cpu.append(cpu)
            else:
                wall, cpu = runner.run_bare(directory, direct=True)
                c.append(wall)
                c_cpu.append(cpu)
        log("    run %d: a %s  b %s  c %s" % (r + 1, fmt_s(a[-1]), fmt_s(b[-1]), fmt_s(c[-1])))
    clean(directory)
    # Runs r of a and b stand side by side in time: the median of their
    # ratios cancels a slow drift of the machine (other load) that the
    # ratio of the medians keeps.
    pair_ratio = median([x / y for x, y in zip(a, b)])
    pair_ratio_c = median([x / z for x, z in zip(a, c)])
    return {"n": n, "runs": runs, "a": a, "b": b, "c": c, "a_cpu": a_cpu, "b_cpu": b_cpu, "c_cpu": c_cpu,
            "pair_ratio": pair_ratio, "pair_ratio_c": pair_ratio_c,
            "a_median": median(a), "b_median": median(b), "c_median": median(c),
            "a_cpu_median": median(a_cpu), "b_cpu_median": median(b_cpu), "c_cpu_median": median(c_cpu),
            "ratio": median(a) / median(b), "ratio_c": median(a) / median(c), "per_archive": median(a) / n,
            "bare_per_archive": median(b) / n, "direct_per_archive": median(c) / n,
            "own_per_archive": (median(a) - median(b)) / n,
            "own_cpu": own_cpu, "own_cpu_per_archive": median(own_cpu) / n, "rss_kb": max(rss),
            "floor_cpu": floor_cpu, "floor_cpu_per_archive": median(floor_cpu) / n,
            "own_above_floor_per_archive": median([x - y for x, y in zip(own_cpu, floor_cpu)]) / n}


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


def measure_extractor(setup, calls, log):
    """Our pkunzip beside Info-ZIP unzip on the same member, one call at a
    time, alternating; both started straight (no shell), output discarded."""
    unzip = shutil.which("unzip")
    if not unzip:
        raise BenchError("Info-ZIP unzip is missing (apt-get install unzip)")
    pkunzip = os.path.join(setup.tool_dir, "pkunzip")
    env = {k: v for k, v in setup.env_rotulix.items()}
    results = {}
    cwd = os.getcwd()
    place = os.path.join(setup.work, "extract-run")
    os.makedirs(place, exist_ok=True)
    os.chdir(place)
    try:
        for label, (archive, members, want) in extractor_samples(setup.work).items():
            sides = {"ours": [pkunzip, archive, DIZ],
                     "unzip": [unzip, "-o", "-qq", archive, DIZ]}
            times = {"ours": [], "unzip": []}
            for k in range(calls + 5):
                for side in (("ours", "unzip") if k % 2 == 0 else ("unzip", "ours")):
                    if os.path.exists(DIZ):
                        os.unlink(DIZ)
                    wall, rc = spawn_wait(sides[side], env)
                    with open(DIZ, "rb") as f:
                        got = f.read()
                    if rc != 0 or got != want:
                        raise BenchError("%s on %s: status %d, %d bytes of file_id.diz"
                                         % (side, archive, rc, len(got)))
                    if k >= 5:  # the first calls warm the caches
                        times[side].append(wall)
            os.unlink(DIZ)
            r = {side: median(ts) for side, ts in times.items()}
            r["members"] = members
            results[label] = r
            log("  %-8s (%3d members): ours %s  unzip %s  ours/unzip %.2f"
                % (label, members, fmt_ms(r["ours"]), fmt_ms(r["unzip"]), r["ours"] / r["unzip"]))
    finally:
        os.chdir(cwd)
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
    p.add_argument("--sizes", default="1000,10000", help="archive counts, comma-separated")
    p.add_argument("--runs", type=int, default=5, help="timed runs of each side per size")
    p.add_argument("--names", default="1000,10000,100000",
                   help="list lengths for the memory runs over names alone")
    p.add_argument("--calls", type=int, default=200, help="extractor calls per side and sample")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--only", choices=("dirs", "names", "extractor", "profile"), action="append",
                   help="run only these parts (repeatable); profile runs only when asked")
    p.add_argument("--pin", default=None, metavar="CPUS",
                   help="run everything on these CPUs, comma-separated: 0 for one, 0,1 for two"
                        " (less noise on a busy machine; a small machine's figures)")
    p.add_argument("--report", metavar="JSON", help="print the figures of an earlier run again")
    a = p.parse_args()
    parts = set(a.only or ("dirs", "names", "extractor"))
    if a.report:
        with open(a.report) as f:
            report(json.load(f), lambda msg: print(msg, flush=True))
        return 0

    def log(msg):
        print(msg, flush=True)

    pinned = None
    if a.pin is not None:
        pinned = sorted(int(x) for x in a.pin.split(","))
        os.sched_setaffinity(0, set(pinned))
    try:
        setup = Setup(a.build, a.work)
        runner = Runner(setup)
        m = machine()
        log("Rotulix benchmark: %d cores (nproc), %s, Linux %s%s" %
            (m["nproc"], m["cpu"], m["kernel"],
             "" if pinned is None else ", pinned to CPU %s" % ",".join(map(str, pinned))))
        log("  build %s, work %s" % (setup.build, setup.work))
        prefix, suffix = preflight_shell_path(setup, runner)
        log("  Rotulix's shell gets PATH = %s<outer PATH>%s; the bare loops' too" % (prefix, suffix))
        results = {"machine": m, "shell_path": [prefix, suffix], "pinned": pinned}
        preflight_same_commands(setup, runner, a.seed)
        log("  checked: Rotulix and the bare loops start the same extractor commands")

        if "dirs" in parts:
            log("\n(a) Rotulix vs (b) the bare loop through sh -c and (c) the bare direct loop,"
                " %d runs each taking turns, medians" % a.runs)
            results["starts"] = measure_starts(setup, 200)
            for label, t in results["starts"].items():
                log("  floor per archive: %-28s %s" % (label, fmt_ms(t)))
            results["dirs"] = [measure_directory(runner, setup, int(n), a.runs, a.seed, log)
                               for n in a.sizes.split(",")]
        if "names" in parts:
            log("\nRotulix over names alone (no extractor), peak resident memory")
            results["names"] = [measure_names_only(runner, setup, int(n), 3)
                                for n in a.names.split(",")]
        if "profile" in parts:
            log("\nProfile of Rotulix alone")
            results["profile"] = profile(runner, setup, [int(n) for n in a.sizes.split(",")],
                                         a.seed, log)
        if "extractor" in parts:
            log("\nExtractor per call on the same member, medians of %d calls" % a.calls)
            results["extractor"] = measure_extractor(setup, a.calls, log)
    except BenchError as e:
        print("bench: " + str(e), file=sys.stderr)
        return 2

    report(results, log)
    stamp = time.strftime("%Y%m%d-%H%M%S")
    path = os.path.join(setup.work, "results-%s.json" % stamp)
    with open(path, "w") as f:
        json.dump(results, f, indent=1)
    log("\n(raw figures: %s)" % path)
    return 0


def report(r, log):
    verdicts = []
    pinned = r.get("pinned")
    if isinstance(pinned, int):  # saved by an earlier version: one CPU
        pinned = [pinned]
    log("\n== Figures (%d cores%s) ==" % (r["machine"]["nproc"],
                                         ", pinned to CPU %s" % ",".join(map(str, pinned)) if pinned else ""))
    dirs = r.get("dirs", [])
    if dirs:
        log("%7s %9s %9s %9s %6s %6s %6s %6s %6s %6s %10s %10s %10s %12s %9s" %
            ("N", "a median", "b median", "c median", "a/b", "pairs", "CPU", "a/c", "pairs", "CPU",
             "a/archive", "b/archive", "c/archive", "own CPU/arch", "peak RSS"))
        for d in dirs:
            has_c = "c_median" in d  # results saved before side (c) existed have none
            log("%7d %9s %9s %9s %6.3f %6.3f %6.3f %6s %6s %6s %10s %10s %10s %12s %9s" %
                (d["n"], fmt_s(d["a_median"]), fmt_s(d["b_median"]),
                 fmt_s(d["c_median"]) if has_c else "-", d["ratio"], d["pair_ratio"],
                 d["a_cpu_median"] / d["b_cpu_median"],
                 "%.3f" % d["ratio_c"] if has_c else "-", "%.3f" % d["pair_ratio_c"] if has_c else "-",
                 "%.3f" % (d["a_cpu_median"] / d["c_cpu_median"]) if has_c else "-",
                 fmt_ms(d["per_archive"]), fmt_ms(d["bare_per_archive"]),
                 fmt_ms(d["direct_per_archive"]) if has_c else "-", fmt_ms(d["own_cpu_per_archive"]),
                 "%.2f MiB" % (d["rss_kb"] / 1024.0)))
        log("  (a/b, a/c: ratios of the medians; pairs: medians of the ratios of runs side by side;"
            " CPU: the same for user+system time of each side with all it started;"
            " own CPU: user+system time of the Rotulix process alone)")
        for d in dirs:
            if "floor_cpu_per_archive" in d:  # results saved before the floor existed have none
                log("  N=%d: start floor's own CPU %s an archive; Rotulix's own CPU above it %s"
                    " (median of the differences of runs side by side)"
                    % (d["n"], fmt_ms(d["floor_cpu_per_archive"]), fmt_ms(d["own_above_floor_per_archive"])))
        big = max(dirs, key=lambda d: d["n"])
        small = min(dirs, key=lambda d: d["n"])
        verdicts.append(("a/b at N=%d <= %.2f" % (big["n"], MAX_RATIO_SHELL),
                         "%.3f (pairs %.3f)" % (big["ratio"], big["pair_ratio"]),
                         big["ratio"] <= MAX_RATIO_SHELL))
        if "c_median" in big:
            verdicts.append(("a/c at N=%d <= %.2f" % (big["n"], MAX_RATIO_DIRECT),
                             "%.3f (pairs %.3f)" % (big["ratio_c"], big["pair_ratio_c"]),
                             big["ratio_c"] <= MAX_RATIO_DIRECT))
        verdicts.append(("Rotulix's own CPU per archive at N=%d <= %.2f ms" % (big["n"], MAX_OWN_CPU * 1e3),
                         fmt_ms(big["own_cpu_per_archive"]), big["own_cpu_per_archive"] <= MAX_OWN_CPU))
        if big is not small:
            growth = big["per_archive"] / small["per_archive"] - 1
            bare_growth = big["bare_per_archive"] / small["bare_per_archive"] - 1
            own_growth = big["own_cpu_per_archive"] / small["own_cpu_per_archive"] - 1
            verdicts.append(("time per archive at N=%d within %d%% of N=%d"
                             % (big["n"], MAX_GROWTH * 100, small["n"]),
                             "%+.1f%% (bare loop %+.1f%%; Rotulix's own CPU %+.1f%%)"
                             % (growth * 100, bare_growth * 100, own_growth * 100),
                             abs(growth) <= MAX_GROWTH))
            spread = big["rss_kb"] - small["rss_kb"]
            verdicts.append(("peak RSS flat over the archive runs (N=%d to %d)" % (small["n"], big["n"]),
                             "%+d kB" % spread, spread <= FLAT_KB))
    names = r.get("names", [])
    if names:
        log("\nnames only: " + ", ".join("%d names %s (%s)" % (x["n"], "%.2f MiB" % (x["rss_kb"] / 1024.0),
                                                            fmt_s(x["wall_median"])) for x in names))
        biggest = max(names, key=lambda x: x["n"])
        smallest = min(names, key=lambda x: x["n"])
        verdicts.append(("peak RSS at %d names <= 8 MiB" % biggest["n"], fmt_kb(biggest["rss_kb"]),
                         biggest["rss_kb"] <= MAX_RSS_KB))
        spread = biggest["rss_kb"] - smallest["rss_kb"]
        verdicts.append(("peak RSS flat in N (%d to %d names)" % (smallest["n"], biggest["n"]),
                         "%+d kB" % spread, spread <= FLAT_KB))
    ex = r.get("extractor", {})
    if ex:
        worst = max(ex.values(), key=lambda v: v["ours"] / v["unzip"])
        verdicts.append(("our pkunzip per call <= unzip on the same member",
                         "worst ours/unzip %.2f (%s vs %s)" % (worst["ours"] / worst["unzip"],
                                                              fmt_ms(worst["ours"]), fmt_ms(worst["unzip"])),
                         all(v["ours"] <= v["unzip"] for v in ex.values())))
    log("")
    for what, value, ok in verdicts:
        log("  [%s] %-52s %s" % ("ok" if ok else "SHORT", what, value))
    r["verdicts"] = [{"figure": w, "value": v, "ok": ok} for w, v, ok in verdicts]


if __name__ == "__main__":
    sys.exit(main())
