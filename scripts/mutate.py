#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
"""Mutation runs: which small faults in the sources the tests let through.

    scripts/mutate.py --all --sample 2 --seed 1
    scripts/mutate.py --files common/TextRoutines.cpp --tests TextRoutinesTest
    scripts/mutate.py --files platform/system/services/Profile.cpp --tests 'Profile|Settings' --sample 20

Each change (a flipped comparison, a dropped statement, an early return, ...) is applied alone to
a copy of the source tree in build/mutate/src, built there incrementally with ninja in
build/mutate/build (warnings are no errors there: a change that only warns is still tried), and
the selected tests are run against it with a time limit. A change that some test fails "is
killed", and the tests that failed are recorded with it; a run that outlasts its limit counts as
killed too, marked "timeout", since a hang is a fault the tests caught. A change that every
selected test passes "survived": the tests cannot tell it from the real code. The working tree and
build/default are never touched; the copy's file is put back after every change, also on Ctrl+C.

Which changes: every change of every line kind by default; --sample N takes N per file, spread
over the file: the kinds take turns and each kind's changes are drawn in an order fixed by
--seed, so two runs with the same seed try the same changes. Changes listed with a reason in
scripts/mutate-equivalent.txt (matched by file and by the line's text before and after the
change, not by line number) cannot change behaviour and are left out.

No C++ mutation tool is packaged for Debian, and the ones elsewhere need a clang plug-in or an
LLVM of a given version; this one works on the text, which clang-format keeps regular enough:
binary operators stand between blanks, template brackets do not.
"""

import argparse
import dataclasses
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SKIPPED_DIRS = {".git", "build"}


@dataclasses.dataclass
class Mutant:
    path: str  # relative to the top of the tree
    line: int  # 1-based
    column: int  # 1-based, in the original line
    kind: str
    before: str  # the original line, stripped
    after: str  # the mutated line, stripped
    text: str  # the whole mutated file

    def where(self):
        return f"{self.path}:{self.line}"

    def change(self):
        return f"{self.kind}: {self.before}  =>  {self.after}"


# --- Finding the changes -------------------------------------------------------------------------


def mask_code(text):
    """The text with comments, string and character literals and preprocessor lines blanked (same
    length, newlines kept), so that only code is ever changed."""
    out = list(text)
    i = 0
    n = len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            while i < n and text[i] != "\n":
                # A preprocessor line may go on behind a backslash.
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out[i] = " "
                    i += 2
                    continue
                out[i] = " "
                i += 1
            continue
        if c == "\n":
            line_start = True
            i += 1
            continue
        if c in " \t":
            i += 1
            continue
        line_start = False
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                out[i] = " "
                i += 1
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            for j in range(i, end):
                if out[j] != "\n":
                    out[j] = " "
            i = end
            continue
        raw = re.match(r'R"([^(\s]*)\(', text[i:])
        if raw:
            end = text.find(")" + raw.group(1) + '"', i)
            end = n if end < 0 else end + len(raw.group(1)) + 2
            for j in range(i, end):
                if out[j] != "\n":
                    out[j] = " "
            i = end
            continue
        if c in "\"'" and not (c == "'" and i > 0 and text[i - 1].isalnum()):
            # A literal keeps its quotes, so that masked code still reads as an expression.
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            for k in range(i + 1, min(j, n)):
                out[k] = " "
            i = j + 1
            continue
        i += 1
    return "".join(out)


# Operator swaps: a pattern over masked code and what the match becomes. The blanks around the
# operators keep template brackets, shifts, arrows and pointers out.
OPERATOR_SWAPS = [
    ("comparison", r"(?<= )==(?= )", ["!="]),
    ("comparison", r"(?<= )!=(?= )", ["=="]),
    ("comparison", r"(?<= )<=(?= )", ["<", ">"]),
    ("comparison", r"(?<= )>=(?= )", [">", "<"]),
    ("comparison", r"(?<= )<(?= )", ["<=", ">="]),
    ("comparison", r"(?<= )>(?= )", [">=", "<="]),
    ("logic", r"(?<= )&&(?= )", ["||"]),
    ("logic", r"(?<= )\|\|(?= )", ["&&"]),
    ("boolean", r"\btrue\b", ["false"]),
    ("boolean", r"\bfalse\b", ["true"]),
    ("arithmetic", r"(?<= )\+ 1\b", ["- 1"]),
    ("arithmetic", r"(?<= )- 1\b", ["+ 1"]),
    ("arithmetic", r"\+\+(?=\w)|(?<=\w)\+\+", ["--"]),
    ("arithmetic", r"--(?=\w)|(?<=\w)--", ["++"]),
    ("negation", r"!(?=[\w(*])", [""]),
]

# Calls whose arguments may be swapped without a change in meaning, and words that are no calls.
SYMMETRIC_CALLS = {"min", "max", "swap", "equal", "if", "while", "for", "switch", "return",
                   "sizeof", "static_cast", "reinterpret_cast", "const_cast", "catch"}

# The first word of a statement that declares something: dropping it would not build.
DECLARATION = re.compile(
    r"^(?:(?:const|constexpr|static|thread_local|inline|unsigned|signed|struct|enum|auto)\b"
    r"|[\w:]+(?:<[^;=]*>)?[\s*&]+\w+\s*(?:=|;|\(|\{|\[))")


# A deleted or defaulted member: no statement, and dropping a deletion only allows what no code
# does.
DELETED_OR_DEFAULTED = re.compile(r"=\s*(?:delete|default)\s*;$")


def statement_lines(masked_lines):
    """Line numbers (0-based) that hold one whole statement that may be dropped: it begins where
    a statement may begin (after ';', '{' or '}', or after a statement's own closing parenthesis
    such as that of an 'if' without braces) and ends on the same line with ';'."""
    found = []
    previous = ""
    for number, code in enumerate(masked_lines):
        stripped = code.strip()
        if not stripped:
            continue
        starts = previous == "" or previous.endswith((";", "{", "}", ":"))
        if (starts and stripped.endswith(";") and not stripped.startswith(("return", "case ",
                                                                            "default", "}"))
                and stripped.count("(") == stripped.count(")")
                and not DECLARATION.match(stripped) and code.startswith("    ")
                and not DELETED_OR_DEFAULTED.search(stripped)):
            found.append(number)
        previous = stripped
    return found


def function_bodies(masked_lines):
    """(line of the opening brace, whether the function returns nothing) for every function
    defined at the top level of a namespace: a line at column 0 with a parameter list that ends in
    '{'."""
    found = []
    for number, code in enumerate(masked_lines):
        if not code or code[0] in " \t}#" or "(" not in code:
            continue
        if re.match(r"(namespace|struct|class|enum|union|extern|using|typedef)\b", code):
            continue
        # A parameter list may go on over a few lines; the body opens on the last of them.
        opening = number
        while (opening < min(number + 4, len(masked_lines) - 1)
               and not masked_lines[opening].rstrip().endswith(("{", ";"))):
            opening += 1
        if not masked_lines[opening].rstrip().endswith("{"):
            continue
        if re.match(r"\w[\w:]*::~?\w+\(", code):
            # A constructor or destructor: no type in front, nothing to return early from.
            head = code.split("(")[0]
            name = head.split("::")
            if len(name) >= 2 and name[-1].lstrip("~") == name[-2]:
                found.append((opening, True))
                continue
        returns_nothing = re.match(r"(static\s+|inline\s+)*void\b(?!\s*\*)", code) is not None
        found.append((opening, returns_nothing))
    return found


def two_argument_calls(masked_line):
    """(start, end, first, second) spans of calls with two plain arguments."""
    for match in re.finditer(r"\b(\w+)\(([^(),{}\[\]]+), ([^(),{}\[\]]+)\)", masked_line):
        # Literals are masked here; the swap itself takes the original line's text.
        if match.group(1) in SYMMETRIC_CALLS or match.group(2) == match.group(3):
            continue
        yield match.start(2), match.end(2), match.start(3), match.end(3)


def find_mutants(path, text):
    lines = text.split("\n")
    masked = mask_code(text).split("\n")
    found = []

    def add(number, column, kind, new_line):
        if new_line == lines[number]:
            return
        changed = lines[:number] + ([new_line] if new_line is not None else []) + lines[number + 1:]
        found.append(Mutant(path, number + 1, column + 1, kind, lines[number].strip(),
                            new_line.strip() if new_line is not None else "(statement dropped)",
                            "\n".join(changed)))

    for number, code in enumerate(masked):
        line = lines[number]
        for kind, pattern, replacements in OPERATOR_SWAPS:
            for match in re.finditer(pattern, code):
                for replacement in replacements:
                    add(number, match.start(), kind,
                        line[: match.start()] + replacement + line[match.end():])
        if not code.startswith((" ", "\t")):
            continue  # signatures: a swap there only renames parameters
        for a0, a1, b0, b1 in two_argument_calls(code):
            add(number, a0, "swap arguments",
                line[:a0] + line[b0:b1] + line[a1:b0] + line[a0:a1] + line[b1:])

    for number in statement_lines(masked):
        add(number, len(lines[number]) - len(lines[number].lstrip()), "drop statement", None)

    for number, returns_nothing in function_bodies(masked):
        early = " return;" if returns_nothing else " return {};"
        add(number, len(lines[number].rstrip()), "return early", lines[number].rstrip() + early)

    found.sort(key=lambda m: (m.line, m.column, m.kind, m.after))
    return found


# --- Which changes are tried ------------------------------------------------------------------

EQUIVALENT_LIST = os.path.join(TOP, "scripts", "mutate-equivalent.txt")

# The sources of a run over the whole tree: the shared routines, the platform layer and the form
# classes.
ALL_SOURCES = ("common", "platform", "mainmenu", "dialogs")


def all_sources():
    found = []
    for folder in ALL_SOURCES:
        for here, dirs, files in os.walk(os.path.join(TOP, folder)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(".cpp"):
                    found.append(os.path.relpath(os.path.join(here, name), TOP))
    return found


def read_equivalents(path=EQUIVALENT_LIST):
    """{(file, before, after): reason} from the list: blocks of "file:", "before:", "after:" and
    "reason:" lines, blank lines between blocks, "#" lines ignored. "after: (statement dropped)"
    stands for a dropped statement."""
    found = {}
    if not os.path.exists(path):
        return found
    with open(path, encoding="utf-8") as f:
        blocks = f.read().split("\n\n")
    for number, block in enumerate(blocks, 1):
        fields = {}
        for line in block.splitlines():
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            key, sep, value = line.partition(":")
            if not sep or key.strip() not in ("file", "before", "after", "reason"):
                sys.exit(f"mutate: {path}, block {number}: cannot read {line!r}")
            fields[key.strip()] = value.strip()
        if not fields:
            continue
        missing = {"file", "before", "after", "reason"} - set(fields)
        if missing:
            sys.exit(f"mutate: {path}, block {number}: no {', '.join(sorted(missing))}")
        found[(fields["file"], fields["before"], fields["after"])] = fields["reason"]
    return found


def spread(mutants, count, seed):
    """count changes of one file, spread over it: the kinds take turns, and within a kind the
    changes come in an order that the seed fixes. The result is in file order."""
    if count <= 0 or count >= len(mutants):
        return list(mutants)
    rng = random.Random(f"{seed}:{mutants[0].path}")
    by_kind = {}
    for m in mutants:
        by_kind.setdefault(m.kind, []).append(m)
    queues = []
    for kind in sorted(by_kind):
        changes = list(by_kind[kind])
        rng.shuffle(changes)
        queues.append(changes)
    rng.shuffle(queues)
    chosen = []
    while len(chosen) < count:
        for queue in queues:
            if queue and len(chosen) < count:
                chosen.append(queue.pop())
    return sorted(chosen, key=lambda m: (m.line, m.column, m.kind, m.after))


# --- The copy of the tree and its build ----------------------------------------------------------


def sync_tree(source, copy):
    """Brings the copy up to date with the working tree. A changed file is written anew, so that its
    time is later than anything built from the old content."""
    wanted = set()
    for here, dirs, files in os.walk(source):
        if here == source:
            dirs[:] = [d for d in dirs if d not in SKIPPED_DIRS]
        for name in files:
            full = os.path.join(here, name)
            if os.path.islink(full) or not os.path.isfile(full):
                continue
            relative = os.path.relpath(full, source)
            wanted.add(relative)
            target = os.path.join(copy, relative)
            with open(full, "rb") as f:
                content = f.read()
            try:
                with open(target, "rb") as f:
                    if f.read() == content:
                        shutil.copymode(full, target)
                        continue
            except FileNotFoundError:
                os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as f:
                f.write(content)
            shutil.copymode(full, target)
    for here, _dirs, files in os.walk(copy):
        for name in files:
            relative = os.path.relpath(os.path.join(here, name), copy)
            if relative not in wanted:
                os.remove(os.path.join(copy, relative))


def default_signals():
    # A run started in the background inherits an ignored SIGINT and SIGQUIT; the tests check
    # that the program under test leaves those signals as it found them, at their defaults.
    for number in (signal.SIGINT, signal.SIGQUIT):
        signal.signal(number, signal.SIG_DFL)


def run(command, timeout, env=None, cwd=None, quiet=True, output=None):
    """Runs a command in a process group of its own; on timeout the whole group goes. Returns the
    exit code, or None on timeout. With output (a file), the command's output goes there."""
    out = output if output is not None else (subprocess.DEVNULL if quiet else None)
    process = subprocess.Popen(command, cwd=cwd, env=env, stdout=out,
                               stderr=subprocess.STDOUT if output is not None else out,
                               stdin=subprocess.DEVNULL, start_new_session=True,
                               preexec_fn=default_signals)
    try:
        return process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        return None
    except BaseException:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        raise


class Workspace:
    def __init__(self, work, jobs):
        self.work = os.path.abspath(work)
        self.src = os.path.join(self.work, "src")
        self.build = os.path.join(self.work, "build")
        self.jobs = jobs
        self.runtime = tempfile.mkdtemp(prefix="lorvane-mutate-")
        os.chmod(self.runtime, 0o700)
        self.home = os.path.join(self.runtime, "home")
        os.mkdir(self.home, 0o700)

    def prepare(self):
        os.makedirs(self.src, exist_ok=True)
        sync_tree(TOP, self.src)
        print(f"mutate: configuring {self.build}", flush=True)
        # Warnings are no errors here: a change that makes the compiler warn (an unused variable
        # once a statement is dropped) is still a change to try. The launcher puts -Wno-error
        # after every flag, whichever way -Werror was asked for.
        subprocess.run(["cmake", "--preset", "default", "-S", self.src, "-B", self.build,
                        "-DCMAKE_COMPILE_WARNING_AS_ERROR=OFF",
                        '-DCMAKE_CXX_COMPILER_LAUNCHER=sh;-c;exec "$@" -Wno-error;mutate',
                        '-DCMAKE_C_COMPILER_LAUNCHER=sh;-c;exec "$@" -Wno-error;mutate'],
                       check=True, stdout=subprocess.DEVNULL)

    def compile(self, targets, timeout):
        return run(["ninja", "-C", self.build, "-j", str(self.jobs), *targets], timeout)

    def environment(self, extra=()):
        env = dict(os.environ)
        env["XDG_RUNTIME_DIR"] = self.runtime
        # A home of the run's own: tests that reach the user's directories (the installed
        # command's per-user program directory) must not meet those of another run beside it.
        env["HOME"] = self.home
        for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"):
            env.pop(name, None)
        for item in extra:
            key, _, value = item.partition("=")
            env[key] = value
        return env


# A failed test in ctest's closing list: "  12 - SetiniTest.keys (Failed)", where a parameterised
# GoogleTest case has "# GetParam() = ..." between its name and how it ended.
FAILED_LINE = re.compile(r"^\s*\d+ - (\S+)(?: .*)? \(([^()]*)\)\s*$")


def failed_tests(text):
    """The tests that ctest's closing list names as failed, each with its reason."""
    failed = []
    listing = False
    for line in text.splitlines():
        if line.startswith("The following tests"):
            listing = line.startswith("The following tests FAILED")
            continue
        match = FAILED_LINE.match(line)
        if listing and match:
            failed.append((match.group(1), match.group(2)))
    return failed


@dataclasses.dataclass
class Outcome:
    failed: bool  # some test failed or the run outlasted its limit
    timeout: bool = False  # a test, or the whole run, outlasted its limit
    tests: tuple = ()  # the tests that failed, with ctest's word for how


class Selection:
    """The tests to run: a ctest -R pattern (by default every test but the Wine test, which
    spends its time making a Wine prefix)."""

    def __init__(self, workspace, pattern, exclude_labels):
        self.ws = workspace
        self.pattern = pattern
        self.exclude_labels = exclude_labels
        self.excluded = []  # tests that fail on the unchanged tree
        self.targets = []

    def filters(self):
        args = ["-R", self.pattern] if self.pattern else []
        if self.exclude_labels:
            args += ["-LE", self.exclude_labels]
        if self.excluded:
            args += ["-E", "^(" + "|".join(re.escape(t) for t in self.excluded) + ")$"]
        return args

    def leave_out_failing(self):
        """Runs the unchanged tree's tests without stopping; those that fail (a test that
        needs rights this user has not, say) are left out of every later run and named."""
        for _ in range(2):
            with tempfile.TemporaryFile("w+", encoding="utf-8", errors="replace") as log:
                run(["ctest", "--test-dir", self.ws.build, *self.filters(), "-j",
                     str(self.ws.jobs)], 3600, env=self.ws.environment(), output=log)
                log.seek(0)
                text = log.read()
            failing = [name for name, _ in failed_tests(text)]
            if not failing:
                return
            self.excluded += failing

    def discover(self):
        """After the first build: the targets to rebuild for the selected tests."""
        listing = subprocess.run(["ctest", "--test-dir", self.ws.build, "--show-only=json-v1"]
                                 + self.filters(), check=True, capture_output=True, text=True)
        tests = json.loads(listing.stdout).get("tests", [])
        if not tests:
            sys.exit(f"mutate: no test matches {self.pattern!r}")
        targets = set()
        for test in tests:
            command = test.get("command", [""])
            program = next((part for part in command if part.startswith(self.ws.build + os.sep)),
                           "")
            if not program or not command[0].startswith(self.ws.build + os.sep):
                return  # a script or a runner: build everything it may start
            targets.add(os.path.basename(program))
        self.targets = sorted(targets)

    def run(self, timeout, quiet=True):
        """The outcome of one run of the selected tests. ctest stops at the first failure; each
        test has the whole limit, and the run as a whole a little more."""
        with tempfile.TemporaryFile("w+", encoding="utf-8", errors="replace") as log:
            code = run(["ctest", "--test-dir", self.ws.build, *self.filters(), "-j",
                        str(self.ws.jobs), "--stop-on-failure", "--timeout", str(int(timeout))],
                       timeout + 30, env=self.ws.environment(), output=log)
            log.seek(0)
            text = log.read()
        if not quiet:
            print(text)
        if code is None:
            return Outcome(True, True, ("(the whole run, timeout)",))
        failed = [f"{name} ({reason})" for name, reason in failed_tests(text)]
        timeout_seen = any(t.endswith("(Timeout)") for t in failed)
        if code == 0:
            return Outcome(False)
        return Outcome(True, timeout_seen, tuple(failed) or ("(ctest failed, no test named)",))


# --- The run -------------------------------------------------------------------------------------


class Tally:
    def __init__(self):
        self.tried = self.killed = self.timeouts = self.survived = self.unbuilt = 0
        self.equivalent = 0


def table(tallies, interrupted):
    """The closing table: one row per file and one for all."""
    rows = [("file", "tried", "killed", "of them timeout", "survived", "did not build",
             "left out as equivalent")]
    total = Tally()
    for path, tally in tallies.items():
        rows.append((path, tally.tried, tally.killed, tally.timeouts, tally.survived,
                     tally.unbuilt, tally.equivalent))
        for field in vars(total):
            setattr(total, field, getattr(total, field) + getattr(tally, field))
    rows.append(("all" + (" (interrupted)" if interrupted else ""), total.tried, total.killed,
                 total.timeouts, total.survived, total.unbuilt, total.equivalent))
    widths = [max(len(str(row[k])) for row in rows) for k in range(len(rows[0]))]
    lines = []
    for number, row in enumerate(rows):
        cells = [str(row[0]).ljust(widths[0])] + [str(v).rjust(w) for v, w in
                                                  zip(row[1:], widths[1:])]
        lines.append("  ".join(cells))
        if number == 0:
            lines.append("  ".join("-" * w for w in widths))
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    which = parser.add_mutually_exclusive_group(required=True)
    which.add_argument("--files", nargs="+", metavar="FILE",
                       help="sources to change, relative to the top of the tree")
    which.add_argument("--all", action="store_true",
                       help="every source of " + ", ".join(f"{d}/" for d in ALL_SOURCES))
    parser.add_argument("--tests", metavar="REGEX",
                        help="ctest -R pattern of the tests to run (default: all of them)")
    parser.add_argument("--exclude-label", default="wine", metavar="LABELS",
                        help="ctest -LE pattern of tests left out (default: wine; '' for none)")
    parser.add_argument("--sample", type=int, default=0, metavar="N",
                        help="try N changes per file, spread over it (default: every change)")
    parser.add_argument("--seed", default="1", help="the sample's seed (default 1)")
    parser.add_argument("--from", dest="first", type=int, default=1, metavar="N",
                        help="begin with change N (1-based), to go on after an interrupted run")
    parser.add_argument("--timeout", type=float, default=0,
                        help="seconds the tests may take (default: 3 × the unchanged run + 10)")
    parser.add_argument("--jobs", type=int, default=8, help="ninja's and ctest's parallelism")
    parser.add_argument("--work", default=os.path.join(TOP, "build", "mutate"),
                        help="the copy of the tree and its build (default build/mutate)")
    parser.add_argument("--pick", metavar="N,N...",
                        help="try only the changes of these numbers (as --list numbers them)")
    parser.add_argument("--list", action="store_true", help="print the changes, try none")
    args = parser.parse_args()

    equivalents = read_equivalents()
    files = all_sources() if args.all else args.files
    mutants = []
    left_out = {}
    for path in files:
        relative = os.path.relpath(os.path.abspath(path), TOP)
        if relative.startswith("..") or not os.path.isfile(os.path.join(TOP, relative)):
            sys.exit(f"mutate: {path} is no file of this tree")
        with open(os.path.join(TOP, relative), encoding="utf-8") as f:
            found = find_mutants(relative, f.read())
        kept = [m for m in found if (m.path, m.before, m.after) not in equivalents]
        left_out[relative] = len(found) - len(kept)
        mutants += spread(kept, args.sample, args.seed)
    total = len(mutants)
    numbered = list(enumerate(mutants, 1))[max(args.first, 1) - 1:]
    if args.pick:
        wanted = {int(n) for n in args.pick.split(",")}
        numbered = [(n, m) for n, m in numbered if n in wanted]
    mutants = [m for _, m in numbered]
    tallies = {path: Tally() for path in left_out}
    for path, count in left_out.items():
        tallies[path].equivalent = count
    if args.list:
        for number, m in numbered:
            print(f"[{number}] {m.where()}: {m.change()}")
        print(f"mutate: {len(mutants)} changes, {sum(left_out.values())} left out as equivalent")
        return 0

    subprocess.run([os.path.join(TOP, "scripts", "deps.sh")], check=True)
    ws = Workspace(args.work, args.jobs)
    selection = Selection(ws, args.tests, args.exclude_label)
    originals = {}
    current = None
    survivors = []
    interrupted = False
    began = time.monotonic()
    try:
        ws.prepare()
        print("mutate: building the unchanged tree", flush=True)
        if run(["ninja", "-C", ws.build, "-j", str(ws.jobs)], None, quiet=False) != 0:
            sys.exit("mutate: the unchanged tree does not build")
        selection.discover()
        selection.leave_out_failing()
        if selection.excluded:
            print("mutate: left out, since they fail on the unchanged tree: "
                  + ", ".join(selection.excluded), flush=True)
        started = time.monotonic()
        unchanged = selection.run(3600)
        if unchanged.failed:
            # Once more with the tests' output, which shows why.
            selection.run(3600, quiet=False)
            sys.exit("mutate: the selected tests fail on the unchanged tree: "
                     + ", ".join(unchanged.tests))
        timeout = args.timeout or 3 * (time.monotonic() - started) + 10
        print(f"mutate: {len(mutants)} changes, tests limited to {timeout:.0f} s", flush=True)

        for number, m in numbered:
            target = os.path.join(ws.src, m.path)
            if m.path not in originals:
                with open(target, encoding="utf-8") as f:
                    originals[m.path] = f.read()
            tally = tallies[m.path]
            current = m.path
            with open(target, "w", encoding="utf-8") as f:
                f.write(m.text)
            killers = ""
            try:
                if ws.compile(selection.targets, 600) != 0:
                    tally.unbuilt += 1
                    verdict = "did not build"
                else:
                    outcome = selection.run(timeout)
                    if outcome.failed:
                        tally.killed += 1
                        tally.timeouts += 1 if outcome.timeout else 0
                        verdict = "killed, timeout" if outcome.timeout else "killed"
                        killers = "  by " + ", ".join(outcome.tests)
                    else:
                        tally.survived += 1
                        survivors.append(m)
                        verdict = "SURVIVED"
            finally:
                with open(target, "w", encoding="utf-8") as f:
                    f.write(originals[m.path])
                current = None
            tally.tried += 1
            print(f"[{number}/{total}] {verdict:15} {m.where()}: {m.change()}{killers}",
                  flush=True)
    except KeyboardInterrupt:
        interrupted = True
    finally:
        if current is not None:
            with open(os.path.join(ws.src, current), "w", encoding="utf-8") as f:
                f.write(originals[current])
        shutil.rmtree(ws.runtime, ignore_errors=True)

    if survivors:
        print("\nSurvivors:")
        for m in survivors:
            print(f"  {m.where()}: {m.change()}")
    print()
    print(table(tallies, interrupted))
    took = time.monotonic() - began
    print(f"mutate: {took / 60:.0f} min; a timeout counts as a kill")
    return 130 if interrupted else (1 if survivors else 0)


def interrupt(_signal, _frame):
    raise KeyboardInterrupt


if __name__ == "__main__":
    # A terminating signal puts the file back as Ctrl+C does.
    signal.signal(signal.SIGTERM, interrupt)
    sys.exit(main())
