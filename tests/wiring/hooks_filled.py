#!/usr/bin/env python3
"""Every hook of the program is filled by the program's own code.

A hook is a std::function member of a hooks, targets, services or links structure (a struct
whose name ends in Hooks, Targets, Services or Links, nested ones included). It counts as
filled when the program's own sources (tests, benchmarks and tools left out) give it a
target: a default member initializer, an assignment or designated initializer of that member
(`.name =`, `->name =`, a filler such as `FillUnsetHook(x.name, ...)`), a pointer to the member
(`&Struct::name`) handed to a filler, or a call site that falls back to a behaviour of its own
(`h.name ? h.name(...) : fallback`, or `if (h.name) return h.name(...);` before an answer of
its own). An assignment counts only in a file that sees the
structure's header, and, where several structures share the member's name, only where the
structure's own name stands near it.

Hooks the program leaves empty on purpose are listed in hooks_left_empty.txt, each with the
reason. The run lists every hook with where it is filled, then fails on each empty hook that
the list does not name and on each entry of the list that is no longer an empty hook.
Usage: hooks_filled.py SOURCE_DIR [--list] [--left-empty FILE]
"""
import collections
import os
import re
import sys

LEFT_OUT = {'tests', 'benchmarks', 'tools', 'scripts', 'cmake', 'resources', '.git', '.ci'}
STRUCT = re.compile(r'\bstruct\s+(\w*(?:Hooks|Targets|Services|Links))\s*(?::[^{;]*)?\{')
MEMBER = re.compile(r'std::function\s*<((?:[^<>]|<(?:[^<>]|<(?:[^<>]|<[^<>]*>)*>)*>)*)>\s*(\w+)\s*(=|\{)?')


def strip_comments(s):
    """The text without comments and with string literals emptied (the #include names kept)."""
    s = re.sub(r'/\*.*?\*/', lambda m: '\n' * m.group(0).count('\n'), s, flags=re.S)
    s = re.sub(r'(?<!include )"(?:\\.|[^"\\\n])*"', '""', s)
    return re.sub(r'//[^\n]*', '', s)


def sources(root):
    out = []
    for d, dirs, files in os.walk(root):
        rel = os.path.relpath(d, root)
        top = rel.split(os.sep)[0]
        if top in LEFT_OUT or top.startswith('build') or os.path.exists(os.path.join(d, 'CMakeCache.txt')):
            dirs[:] = []
            continue
        out += [os.path.relpath(os.path.join(d, f), root) for f in files if f.endswith(('.h', '.cpp'))]
    return sorted(out)


def braced(text, open_at):
    depth = 0
    for j in range(open_at, len(text)):
        if text[j] == '{':
            depth += 1
        elif text[j] == '}':
            depth -= 1
            if depth == 0:
                return text[open_at + 1:j]
    return text[open_at + 1:]


def top_level(body):
    """The structure's own members: nested braces (function bodies, inner structs) cut out."""
    out, depth = [], 0
    for ch in body:
        if ch == '{':
            depth += 1
            if depth == 1:
                out.append('{')
        elif ch == '}':
            depth -= 1
            if depth == 0:
                out.append('}')
        elif depth == 0:
            out.append(ch)
    return ''.join(out)


def owner_class(text, pos):
    """The class or struct a nested `struct Hooks` stands in, for naming it Owner::Hooks."""
    depth, i = 0, pos
    while i > 0:
        i -= 1
        if text[i] == '}':
            depth += 1
        elif text[i] == '{':
            if depth == 0:
                head = text[max(0, i - 300):i]
                m = re.findall(r'\b(?:class|struct)\s+(?:\w+\s+)?(\w+)\s*(?:final\s*)?(?::[^{;]*)?$', head)
                return m[-1] if m else None
            depth -= 1
    return None


def main():
    args = sys.argv[1:]
    root = args[0]
    listing = '--list' in args
    here = os.path.dirname(os.path.abspath(__file__))
    left_empty = os.path.join(here, 'hooks_left_empty.txt')
    if '--left-empty' in args:
        left_empty = args[args.index('--left-empty') + 1]
    files = sources(root)
    code = {}
    for f in files:
        with open(os.path.join(root, f), encoding='utf-8', errors='replace') as fh:
            code[f] = strip_comments(fh.read())
    fileset = set(files)
    includes = collections.defaultdict(set)
    for f, t in code.items():
        for m in re.finditer(r'#\s*include\s+"([^"]+)"', t):
            p = m.group(1)
            for cand in (os.path.normpath(os.path.join(os.path.dirname(f), p)), p, 'libraries/' + p):
                if cand in fileset:
                    includes[f].add(cand)
                    break
    seen_cache = {}

    def sees(f):
        if f not in seen_cache:
            seen, stack = set(), [f]
            pair = f[:-4] + '.h' if f.endswith('.cpp') else None
            if pair in fileset:
                stack.append(pair)
            while stack:
                x = stack.pop()
                if x not in seen:
                    seen.add(x)
                    stack.extend(includes[x])
            seen_cache[f] = seen
        return seen_cache[f]

    def declares(g, header, short, owner, var):
        """Whether a file that `g` sees declares `var` as the structure (a member, a local, a reference)."""
        if short in ('Hooks', 'Services', 'Links', 'Targets'):
            # Owner::Hooks h anywhere; a bare `Hooks h` only in the owner's own header and source.
            qualified = re.compile(r'\b' + (owner or '') + r'::' + short + r'\s*[&*]?\s*' + var + r'\b')
            bare = re.compile(r'(?<!::)\b' + short + r'\s*[&*]?\s*' + var + r'\b')
            own = (header, header[:-2] + '.cpp')
            inline = re.compile(r'\}\s*' + var + r'\s*;')  # struct Hooks { ... } hooks;
            return any(qualified.search(code[x]) or (x in own and (bare.search(code[x]) or inline.search(code[x])))
                       for x in sees(g))
        typed = re.compile(r'\b' + short + r'\s*[&*]?\s*' + var + r'\b')
        return any(typed.search(code[x]) for x in sees(g))

    def returns(g, header, short, owner, accessor):
        """Whether a file that `g` sees declares `accessor()` as returning the structure."""
        name = (owner + '::' + short) if short in ('Hooks', 'Services', 'Links', 'Targets') and owner else short
        typed = re.compile(r'\b' + name + r'\s*&\s*' + accessor + r'\s*\(')
        bare = re.compile(r'(?<!::)\b' + short + r'\s*&\s*' + accessor + r'\s*\(')
        return any(typed.search(code[x]) or (x == header and bare.search(code[x])) for x in sees(g))

    # Every header that declares a std::function member of a name, in any structure or class.
    declared_in = collections.defaultdict(set)
    for f in files:
        if f.endswith('.h'):
            for mm in MEMBER.finditer(code[f]):
                declared_in[mm.group(2)].add(f)

    # Fields of the services' wiring lists that take another part's hook as a slot to answer.
    slot_fields = '|'.join(sorted({m.group(1) for f in files if f.endswith('.h')
                                   for m in re.finditer(r'HookSlot\s*<[^;]*>\s*(\w+)\s*[;={]', code[f])})) or 'none'

    hooks = []  # (header, qualified struct, short struct, member, has default)
    for f in files:
        if not f.endswith('.h'):
            continue
        t = code[f]
        for m in STRUCT.finditer(t):
            name = m.group(1)
            qual = name
            owner = owner_class(t, m.start())
            if owner and owner != name:
                qual = owner + '::' + name
            for mm in MEMBER.finditer(top_level(braced(t, m.end() - 1))):
                hooks.append((f, qual, name, owner, mm.group(2), mm.group(3) is not None))
    by_member = collections.Counter(h[4] for h in hooks)

    results = []
    for header, qual, short, owner, member, has_default in hooks:
        where = []
        if has_default:
            where.append('default')
        else:
            assign = [re.compile(r'(?:\.|->)\s*' + member + r'\s*=(?!=)'),
                      re.compile(r'\b(?:\w*[Ff]ill\w*|take)\s*\(\s*[^,;]*?\b' + member + r'\s*,'),
                      re.compile(r'\bHookSlot\s*<[^;]*?>\s*\(\s*[^,;()]*\b' + member + r'\s*\)'),
                      re.compile(r'\.(?:' + slot_fields + r')\s*=\s*[\w.\->()]*?\b\w+(?:\(\))?\s*(?:\.|->)\s*'
                                 + member + r'\s*[,})]')]
            pointer = re.compile(r'&\s*(?:\w+::)*' + short + r'::' + member + r'\b')
            fallback = re.compile(r'\b' + member + r'\s*\?\s*[\w.>\-\[\]()]*\b' + member + r'\s*\('
                                  # if (h.name) return h.name(...); ...the caller's own answer
                                  r'|if\s*\(\s*[\w.\->()]*\b' + member + r'\s*\)\s*(?:return\s+[\w.\->()]*\b' + member
                                  + r'\s*\([^;]*\)\s*;|\{\s*[\w.\->()]*\b' + member + r'\s*\([^;]*\)\s*;\s*return\s*;\s*\})'
                                  r'\s*[^}\s]')
            names = {short, owner} - {None, "Hooks", "Services", "Links", "Targets"}
            for g in files:
                t = code[g]
                if pointer.search(t):
                    where.append(g)
                    continue
                if header not in sees(g):
                    continue
                hit = False
                for a in (a for rx in assign for a in rx.finditer(t)):
                    if names is None:
                        hit = True
                        break
                    before = t[max(0, a.start() - 80):a.end()]
                    accessor = re.search(r'(\w+)\s*\(\s*\)\s*(?:\.|->)\s*' + member + r'\b', before)
                    if accessor:
                        # x.hooks().name = ...: the accessor returns this structure.
                        if returns(g, header, short, owner, accessor.group(1)):
                            hit = True
                            break
                        continue
                    var = re.search(r'(\w+)\s*(?:\.|->)\s*' + member + r'\b', before)
                    if not var:
                        var = re.search(r'(\w+)\s*(?:\.|->)\s*' + member + r'\b', a.group(0))
                    if var:
                        # h.name = ...: h must be declared as this structure.
                        if declares(g, header, short, owner, var.group(1)):
                            hit = True
                            break
                        continue
                    # A designated initializer: the structure's name opens the braces around it,
                    # or no other structure the file sees has a hook of that name.
                    near = t[max(0, a.start() - 4000):a.start()]
                    if any(re.search(r'\b' + n + r'\b', near) for n in names):
                        hit = True
                        break
                    if not (declared_in[member] - {header}) & sees(g):
                        hit = True
                        break
                if not hit and fallback.search(t) and g in (header, header[:-2] + '.cpp') + tuple(
                        x for x in files if x.startswith(os.path.dirname(header) + '/')):
                    hit = True
                if hit:
                    where.append(g)
        results.append((qual, member, header, where))

    allowed = {}
    with open(left_empty, encoding='utf-8') as fh:
        for line in fh:
            line = line.strip()
            if not line or line.startswith('#'):
                continue
            key, _, why = line.partition(' ')
            allowed[key] = why.strip()
    faults = 0
    empty_keys = set()
    for qual, member, header, where in results:
        key = qual + '.' + member
        if where:
            if listing:
                print(f'filled  {key:60s} {", ".join(sorted(set(where))[:3])}')
            continue
        empty_keys.add(key)
        if key in allowed:
            print(f'empty   {key:60s} left empty: {allowed[key]}')
        else:
            faults += 1
            print(f'EMPTY   {key:60s} ({header}): no code of the program fills it')
    for key in sorted(set(allowed) - empty_keys):
        faults += 1
        print(f'STALE   {key:60s} listed as left empty, but it is filled or no longer exists')
    structs = len({(r[2], r[0]) for r in results})
    print(f'{len(results)} hooks in {structs} structures: {len(results) - len(empty_keys)} filled, '
          f'{len(empty_keys & set(allowed))} left empty on purpose, {faults} faults')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
