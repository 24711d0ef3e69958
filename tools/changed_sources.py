# What the source checks share: the compile commands of a build tree, the
# record of the last full pass, and the sources changed since it (those
# changed themselves, and those that directly include a changed header).
import json
import os
import re
import shlex
import subprocess

root = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
source_suffixes = (".cpp", ".cc", ".cxx", ".c")
header_suffixes = (".h", ".hh", ".hpp", ".hxx", ".inl")
include_line = re.compile(r'^\s*#\s*include\s*["<]([^">]+)[">]', re.M)


def git(*args):
    return subprocess.run(["git", "-C", root, *args], check=True, capture_output=True, text=True).stdout


def command_of(entry):
    if "arguments" in entry:
        return list(entry["arguments"])
    return shlex.split(entry["command"])


def read_compile_commands(tree):
    database = os.path.join(tree, "compile_commands.json")
    if not os.path.isfile(database):
        raise SystemExit(f"{tree} has no compile_commands.json: configure it first")
    with open(database) as f:
        return json.load(f)


def include_dirs(args, directory):
    dirs = []
    for i, arg in enumerate(args):
        for flag in ("-I", "-isystem", "-iquote"):
            if arg == flag and i + 1 < len(args):
                dirs.append(args[i + 1])
            elif arg.startswith(flag) and len(arg) > len(flag):
                dirs.append(arg[len(flag):])
    return [os.path.realpath(os.path.join(directory, d)) for d in dirs]


def files_of_the_tree():
    listed = git("ls-files", "-z", "--cached", "--others", "--exclude-standard").split("\0")
    return [f for f in listed if f and os.path.isfile(os.path.join(root, f))]


class Record:
    """The commit of the last full pass that found nothing, kept in a file of tools/."""

    def __init__(self, file_name, heading):
        self.path = os.path.join(root, "tools", file_name)
        self.heading = heading

    def commit(self):
        lines = []
        if os.path.isfile(self.path):
            with open(self.path) as f:
                lines = [line.strip() for line in f if line.strip() and not line.startswith("#")]
        name = os.path.relpath(self.path, root)
        if not lines:
            print(f"no full check recorded in {name}: checking every source")
            return None
        found = subprocess.run(["git", "-C", root, "cat-file", "-e", lines[0] + "^{commit}"], capture_output=True)
        if found.returncode != 0:
            print(f"the last full check's commit {lines[0][:12]} is not in this clone: checking every source")
            return None
        return lines[0]

    # Written only from a clean working tree, so that the commit is what was checked.
    def write_head(self):
        if git("status", "--porcelain"):
            return
        with open(self.path, "w") as f:
            f.write(f"# {self.heading}\n")
            f.write(git("rev-parse", "HEAD").strip() + "\n")
        if git("status", "--porcelain"):
            print(f"commit {os.path.relpath(self.path, root)}")


# Changed and new files since the commit, deleted ones left out.
def changed_since(commit):
    changed = git("diff", "-z", "--name-only", "--no-renames", "--diff-filter=d", commit).split("\0")
    changed += git("ls-files", "-z", "--others", "--exclude-standard").split("\0")
    return {f for f in changed if f and os.path.isfile(os.path.join(root, f))}


def includes_any(source, headers, search_dirs):
    with open(os.path.join(root, source), errors="replace") as f:
        included = include_line.findall(f.read())
    search = [os.path.dirname(os.path.join(root, source))] + search_dirs
    return any(os.path.realpath(os.path.join(d, name)) in headers for name in included for d in search)


# The sources of the list to check: every one when there is no usable record,
# else those changed since it and those that include a header changed since.
# commands maps a source to the folder and arguments it is compiled with; a
# source no tree builds is not searched for includes. Returns the sources and
# whether they are every one.
def sources_to_check(sources, record, commands):
    since = record.commit()
    if since is None:
        return sources, True
    changed = changed_since(since)
    headers = {os.path.join(root, f) for f in changed if f.endswith(header_suffixes)}

    def touched(source):
        if source in changed:
            return True
        if not headers or source not in commands:
            return False
        directory, args = commands[source]
        return includes_any(source, headers, include_dirs(args, directory))

    return [s for s in sources if touched(s)], False
