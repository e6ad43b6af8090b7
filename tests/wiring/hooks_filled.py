#!/usr/bin/env python3
"""Every hook of the program is filled by the program's own code.

A hook is any std::function data member of any class or structure the program declares (its
relays, lists, hooks, targets, services and links alike), named by its full name
(namespace::Outer::Inner.member), so that two structures with members of the same name are
never taken for one another. It counts as filled when the program's own sources (tests,
benchmarks and tools left out) give it a target:
  - a default member initializer other than an empty one;
  - an assignment `chain.member = ...` whose object `chain` is read back to this very
    structure: a local, a parameter, a member of the enclosing class, an accessor's return,
    a smart pointer or a container's element, through every step of the chain;
  - an assignment `member = ...` inside the class's own member functions;
  - a constructor's member initializer (`m_hook(std::move(hook))`);
  - a designated (`Type{.member = ...}`) or positional (`Type{a, b}`) aggregate initializer
    whose type is read back to the structure: named, a variable's, a member's, a function's
    return, or the parameter of the function it is handed to (`x.wire({.member = ...})`,
    `list.push_back({a, b})`);
  - a filler call (`FillUnsetHook(chain.member, ...)`), a HookSlot made from it or handed it
    through a list of slots, a pointer to the member (`&Type::member`).
A call site, guarded or not, is never a fill: `chain.member ? chain.member(...) : own` or
`if (chain.member) ...; else own` answers for an empty hook and leaves it empty. Nor is an
empty value (`nullptr`, `{}`, an empty `std::function`, a lambda that does nothing or returns
nothing but a default value): `h.x = nullptr;` empties the hook; its real fill must be
elsewhere. A copy of another hook (`a.x = b.y;`, `std::move(b.y)`) fills only when that hook is
filled. Code the preprocessor leaves out (`#if 0`, `#ifdef Q_OS_WIN` on this Linux program, the
other branch of `#if 1`) fills nothing. Where an empty
hook is a real state of the program (the caller's own answer is the program's way, a clock or
a system dialog a test stands in for), the hook is listed as left empty with that reason.
An object the reading cannot follow counts only for the one structure of the program that has
a std::function member of that name; where two or more do, it counts for none.

Hooks the program leaves empty on purpose are listed in hooks_left_empty.txt, each with the
reason. The run lists every hook with every place that fills it (file:line:column) and the
call sites that answer for it when empty, then fails on each empty hook that
the list does not name and on each entry of the list that is no longer an empty hook.
Usage: hooks_filled.py SOURCE_DIR [--list] [--left-empty FILE]
"""
import bisect
import collections
import os
import re
import sys

LEFT_OUT = {'tests', 'benchmarks', 'tools', 'scripts', 'cmake', 'resources', '.git', '.ci'}
KEYWORDS = {'return', 'else', 'case', 'delete', 'new', 'throw', 'co_return', 'goto', 'sizeof', 'typename',
            'operator', 'using', 'namespace', 'if', 'while', 'for', 'switch', 'do', 'emit', 'public', 'private',
            'protected', 'decltype', 'not', 'and', 'or'}
WRAPPERS = {'std::unique_ptr', 'std::shared_ptr', 'std::weak_ptr', 'QPointer', 'QScopedPointer', 'std::optional',
            'std::reference_wrapper', 'QSharedPointer', 'std::vector', 'QVector', 'QList', 'std::array', 'std::deque',
            'std::list', 'std::span', 'std::set', 'QSet'}
MAPS = {'std::map', 'std::unordered_map', 'QMap', 'QHash', 'std::multimap'}
IDENT = re.compile(r'[A-Za-z_]\w*')


TOKENS = re.compile(r'//[^\n]*|/\*.*?\*/|\bR"([^(\s"]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"'
                    r"|(?<![0-9])'(?:\\.|[^'\\\n])*'", re.S)


def strip_comments(s):
    """The text without comments and with string and character literals emptied, positions and
    lines kept (the names of #include kept)."""
    def blank(m):
        x = m.group(0)
        if x.startswith('/'):
            return re.sub(r'[^\n]', ' ', x)
        if x.startswith('"'):
            line_start = s.rfind('\n', 0, m.start()) + 1
            if re.match(r'\s*#\s*include\s*$', s[line_start:m.start()]):
                return x
        q = x[-1]
        inner = x[x.index(q) + 1:-1] if not x.startswith('R') else x[2:-1]
        return (x[:x.index(q) + 1] if not x.startswith('R') else 'R"') + re.sub(r'[^\n]', ' ', inner) + q
    return TOKENS.sub(blank, s)


# Macros the preprocessor certainly defines, or certainly not, for this program (Linux, GCC or
# Clang). Any other macro may go either way: both branches of a test on it are read.
DEFINED = {'__linux__', '__linux', 'linux', '__unix__', '__unix', 'unix', '__cplusplus', 'Q_OS_LINUX', 'Q_OS_UNIX',
           '__GNUC__'}
UNDEFINED = {'Q_OS_WIN', 'Q_OS_WIN32', 'Q_OS_WIN64', 'Q_OS_WINDOWS', '_WIN32', '_WIN64', 'WIN32', '_MSC_VER',
             'Q_OS_MACOS', 'Q_OS_MAC', 'Q_OS_DARWIN', 'Q_OS_IOS', 'Q_OS_ANDROID', '__APPLE__', '__ANDROID__',
             'Q_CC_MSVC'}


def condition(expr):
    """The value of a preprocessor condition: True, False, or None when it depends on the build."""
    tokens = re.findall(r'defined|\w+|&&|\|\||==|!=|<=|>=|[!()<>]', expr)
    pos = 0

    def peek():
        return tokens[pos] if pos < len(tokens) else None

    def take():
        nonlocal pos
        pos += 1
        return tokens[pos - 1]

    def unary():
        tok = peek()
        if tok is None:
            return None
        if tok == '!':
            take()
            v = unary()
            return None if v is None else (not v if isinstance(v, bool) else v == 0)
        if tok == '(':
            take()
            v = either()
            if peek() == ')':
                take()
            return v
        if tok == 'defined':
            take()
            paren = peek() == '('
            if paren:
                take()
            name = take() if peek() is not None else ''
            if paren and peek() == ')':
                take()
            return True if name in DEFINED else False if name in UNDEFINED else None
        take()
        if re.match(r'^\d+[uUlL]*$', tok):
            return int(re.match(r'\d+', tok).group(0))
        if tok in ('true', 'false'):
            return tok == 'true'
        return None  # a macro's value: the build's

    def truth(v):
        return None if v is None else bool(v)

    def compared():
        v = unary()
        while peek() in ('==', '!=', '<', '>', '<=', '>='):
            op = take()
            w = unary()
            if v is None or w is None:
                v = None
            else:
                v = {'==': v == w, '!=': v != w, '<': v < w, '>': v > w, '<=': v <= w, '>=': v >= w}[op]
        return v

    def both():
        v = truth(compared())
        while peek() == '&&':
            take()
            w = truth(compared())
            v = False if v is False or w is False else None if v is None or w is None else True
        return v

    def either():
        v = both()
        while peek() == '||':
            take()
            w = both()
            v = True if v is True or w is True else None if v is None or w is None else False
        return v

    try:
        return truth(either())
    except (IndexError, TypeError):
        return None


def blank_dead_code(s):
    """The text with the lines the preprocessor leaves out blanked, positions and lines kept."""
    if '#' not in s:
        return s
    lines = s.split('\n')
    stack = []  # (enclosing live, this branch live, a branch certainly taken)
    live = True
    for k, line in enumerate(lines):
        d = re.match(r'\s*#\s*(if|ifdef|ifndef|elif|else|endif)\b(.*)$', line)
        if d:
            kind, rest = d.group(1), d.group(2).strip()
            if kind in ('if', 'ifdef', 'ifndef'):
                if kind == 'if':
                    v = condition(rest)
                else:
                    name = rest.split()[0] if rest.split() else ''
                    v = True if name in DEFINED else False if name in UNDEFINED else None
                    if kind == 'ifndef' and v is not None:
                        v = not v
                stack.append((live, live and v is not False, v is True))
                live = stack[-1][1]
            elif kind == 'elif' and stack:
                outer, _, taken = stack[-1]
                v = condition(rest)
                stack[-1] = (outer, outer and not taken and v is not False, taken or v is True)
                live = stack[-1][1]
            elif kind == 'else' and stack:
                outer, _, taken = stack[-1]
                stack[-1] = (outer, outer and not taken, True)
                live = stack[-1][1]
            elif kind == 'endif' and stack:
                live = stack.pop()[0]
            continue
        if not live:
            lines[k] = re.sub(r'\S', ' ', line)
    return '\n'.join(lines)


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


def matching(text, i, open_ch, close_ch, step):
    """The index of the bracket that matches text[i], searching forward (step 1) or back (-1)."""
    depth = 0
    n = len(text)
    while 0 <= i < n:
        c = text[i]
        if c == open_ch:
            depth += 1
        elif c == close_ch:
            depth -= 1
            if depth == 0:
                return i
        i += step
    return -1


def split_top(s, sep=','):
    """s cut at each `sep` outside brackets."""
    parts, depth, angle, cur = [], 0, 0, []
    for ch in s:
        if ch in '([{':
            depth += 1
        elif ch in ')]}':
            depth -= 1
        elif ch == '<':
            angle += 1
        elif ch == '>' and angle:
            angle -= 1
        if ch == sep and depth == 0 and angle == 0:
            parts.append(''.join(cur))
            cur = []
        else:
            cur.append(ch)
    parts.append(''.join(cur))
    return parts


def template_args(s):
    """`X<a, b<c>>` -> ('X', ['a', 'b<c>']); no arguments -> (s, [])."""
    s = s.strip()
    i = s.find('<')
    if i < 0 or not s.endswith('>'):
        return s, []
    return s[:i].strip(), [a.strip() for a in split_top(s[i + 1:-1])]


def clean_type(t):
    t = re.sub(r'\b(?:const|volatile|static|mutable|inline|constexpr|typename|struct|class|extern|virtual|explicit|'
               r'friend|\[\[\w+\]\]|Q_INVOKABLE)\b', ' ', t)
    t = t.replace('&', ' ').replace('*', ' ')
    t = re.sub(r'\s*::\s*', '::', t)
    t = re.sub(r'\s*<\s*', '<', t)
    t = re.sub(r'\s*>', '>', t)
    return re.sub(r'\s+', ' ', t).strip().lstrip(':')


class Scope:
    __slots__ = ('kind', 'name', 'open', 'close', 'parent', 'head', 'head_start', 'full', 'cls')

    def __init__(self, kind, name, open_, parent, head, head_start):
        self.kind, self.name, self.open, self.close, self.parent = kind, name, open_, -1, parent
        self.head, self.head_start = head, head_start
        self.full = None
        self.cls = None


class Cls:
    def __init__(self, full, file, scope):
        self.full, self.file, self.scope = full, file, scope
        self.members = {}         # name -> type text (data members)
        self.order = []           # data members in declaration order
        self.methods = {}         # name -> return type text
        self.params = {}          # name -> parameter list text (constructors by the class's name)
        self.functions = {}       # name -> has a non-empty default initializer
        self.lines = {}           # name -> 'line:column' of the std::function member's declaration
        self.bases = []
        self.ctx = []             # prefixes for resolving names used inside


class Program:
    def __init__(self, root):
        self.root = root
        self.files = sources(root)
        self.code = {}
        for f in self.files:
            with open(os.path.join(root, f), encoding='utf-8', errors='replace') as fh:
                self.code[f] = blank_dead_code(strip_comments(fh.read()))
        self.classes = {}         # full name -> Cls
        self.by_short = collections.defaultdict(list)
        self.aliases = {}         # full alias name -> (type text, ctx)
        self.function_aliases = set()
        self.scopes = {}          # file -> list of Scope (by open position)
        self.opens = {}
        self.free_functions = collections.defaultdict(list)  # name -> [(return type, ctx)]
        self._resolved = {}
        self.free_cache = {}
        self.usings = {}
        self.context_cache = {}
        self.close_of = {}
        for f in self.files:
            self.parse_scopes(f)
        for f in self.files:
            self.parse_aliases(f)
        for c in list(self.classes.values()):
            self.parse_members(c)
        self._resolved = {}

    # --- structure of each file -------------------------------------------------------
    def parse_scopes(self, f):
        t = self.code[f]
        stack, scopes = [], []
        last_stmt = 0
        last_closed = None
        anon = 'anon@' + f
        for m in re.finditer(r'[{};]', t):
            i = m.start()
            c = t[i]
            if c == ';':
                last_stmt = i + 1
                continue
            if c == '}':
                last_closed = None
                if stack:
                    last_closed = stack.pop()
                    last_closed.close = i
                last_stmt = i + 1
                continue
            head = t[last_stmt:i]
            head_start = last_stmt
            parent = stack[-1] if stack else None
            if (last_closed is not None and last_closed.kind == 'block' and last_closed.close == last_stmt - 1
                    and last_closed.parent is parent and (parent is None or parent.kind != 'block')
                    and re.match(r'\s*(?:[,)]|$)', head)):
                # A constructor's initializer list with braces: the body's head starts with
                # the constructor's own.
                head_start = last_closed.head_start
                head = t[head_start:i]
            kind, name = 'block', None
            hm = re.search(r'\bnamespace\s*([\w:]*)\s*$', head)
            cm = re.search(r'(?:^|[\s;>])(class|struct|union)\s+(?:\w+\s+)*?(?:alignas\([^)]*\)\s*)?(\w+)\s*(?:final\s*)?'
                           r'(:[^{;()]*(?:\([^)]*\)[^{;()]*)*)?$', head)
            if hm and not re.search(r'\busing\s+namespace', head):
                kind, name = 'namespace', hm.group(1) or anon
            elif cm and not re.search(r'\benum\s+(?:class|struct)\s+\w+', head) and '=' not in head.split(cm.group(1))[-1]:
                kind, name = 'class', cm.group(2)
            s = Scope(kind, name, i, parent, head, head_start)
            if kind in ('namespace', 'class'):
                prefix = self.prefix(parent)
                s.full = (prefix + '::' if prefix else '') + name
            if kind == 'class':
                cls = self.classes.get(s.full)
                if cls is None or (cls.file.endswith('.cpp') and f.endswith('.h')):
                    cls = Cls(s.full, f, s)
                    self.classes[s.full] = cls
                    self.by_short[name].append(cls)
                s.cls = cls
                if cm.group(3):
                    cls.bases = [clean_type(re.sub(r'\b(?:public|private|protected|virtual)\b', '', b))
                                 for b in split_top(cm.group(3)[1:])]
            stack.append(s)
            scopes.append(s)
            last_stmt = i + 1
        self.scopes[f] = scopes
        self.opens[f] = [s.open for s in scopes]
    def parse_aliases(self, f):
        t = self.code[f]
        for m in re.finditer(r'\busing\s+(\w+)\s*=\s*([^;]+);', t):
            ctx = self.context(f, m.start())[0]
            name = (ctx[0] + '::' if ctx[0] else '') + m.group(1)
            self.aliases[name] = (m.group(2), ctx)
            if re.match(r'\s*std::function\s*<', m.group(2)):
                self.function_aliases.add(name)
        for m in re.finditer(r'\btypedef\s+([^;]+?)\s+(\w+)\s*;', t):
            ctx = self.context(f, m.start())[0]
            name = (ctx[0] + '::' if ctx[0] else '') + m.group(2)
            self.aliases[name] = (m.group(1), ctx)
            if re.match(r'\s*std::function\s*<', m.group(1)):
                self.function_aliases.add(name)

    def prefix(self, scope):
        while scope is not None and scope.kind == 'block':
            scope = scope.parent
        return scope.full if scope is not None else ''

    def innermost(self, f, pos):
        """The innermost scope of file f that holds position pos."""
        opens = self.opens[f]
        k = bisect.bisect_right(opens, pos) - 1
        scopes = self.scopes[f]
        while k >= 0:
            s = scopes[k]
            if s.close < 0 or s.close >= pos:
                # Its parents are the enclosing scopes; this one holds pos.
                return s
            k -= 1
        return None

    def context(self, f, pos):
        """Prefixes to try for a name used at pos, innermost first, and the enclosing class."""
        s = self.innermost(f, pos)
        usings = self.usings.get(f)
        if usings is None:
            usings = [(u.start(), u.group(1).lstrip(':'))
                      for u in re.finditer(r'\busing\s+namespace\s+([\w:]+)\s*;', self.code[f])]
            self.usings[f] = usings
        seen = tuple(ns for at, ns in usings if at < pos)
        key = (f, s.open if s is not None else -1, seen)
        hit = self.context_cache.get(key)
        if hit is None:
            hit = self.context_cache[key] = self.context_of(f, s, seen)
        return hit

    def context_of(self, f, s, seen):
        named = []
        func = None
        while s is not None:
            if s.kind in ('namespace', 'class'):
                named.append(s)
            elif s.kind == 'block' and (s.parent is None or s.parent.kind != 'block'):
                func = s
            s = s.parent
        prefixes = []
        enclosing = None
        if func is not None:
            # The declaration before the body, lambdas of a constructor's initializers cut out.
            head = func.head.replace('\n', ' ')
            while True:
                cut = re.sub(r'\{[^{}]*\}', '', head)
                if cut == head:
                    break
                head = cut
            fm = re.search(r'((?:\w+\s*::\s*)+)~?\w+\s*\([^{]*$', head)
            if fm:
                owner = re.sub(r'\s+', '', fm.group(1))[:-2]
                base = named[0].full if named else ''
                for p in self.chain_prefixes(base):
                    cand = (p + '::' if p else '') + owner
                    if cand in self.classes:
                        enclosing = self.classes[cand]
                        break
        if enclosing is None:
            for s in named:
                if s.kind == 'class':
                    enclosing = s.cls
                    break
        if enclosing is not None:
            prefixes += self.class_prefixes(enclosing)
        for s in named:
            for p in self.chain_prefixes(s.full):
                if p not in prefixes:
                    prefixes.append(p)
        if '' not in prefixes:
            prefixes.append('')
        for ns in seen:
            if ns not in prefixes:
                prefixes.append(ns)
        prefixes.insert(0, prefixes[0])
        return prefixes, enclosing, func

    @staticmethod
    def chain_prefixes(full):
        parts = full.split('::') if full else []
        return ['::'.join(parts[:k]) for k in range(len(parts), -1, -1)]

    def class_prefixes(self, cls, seen=None):
        seen = seen or set()
        if cls.full in seen:
            return []
        seen.add(cls.full)
        out = [cls.full]
        for b in cls.bases:
            bc = self.resolve_type(b, self.chain_prefixes(cls.full.rsplit('::', 1)[0] if '::' in cls.full else ''))
            if bc is not None:
                out += self.class_prefixes(bc, seen)
        return out

    # --- members of each class --------------------------------------------------------
    def parse_members(self, cls):
        s = cls.scope
        f = cls.file
        t = self.code[f]
        body = t[s.open + 1:s.close]
        top, depth = [], 0
        for ch in body:
            if ch == '{':
                depth += 1
                if depth == 1:
                    top.append('{')
            elif ch == '}':
                depth -= 1
                if depth == 0:
                    top.append('}')
            elif depth == 0:
                top.append(ch)
        top = ''.join(top)
        top = re.sub(r'\b(?:public|private|protected|signals|Q_SIGNALS|Q_SLOTS|slots)\s*(?:\w+\s*)?:(?!:)', ';', top)
        top = re.sub(r'\bQ_\w+(?:\([^)]*\))?', ' ', top)
        ctx = self.chain_prefixes(cls.full)
        cls.ctx = ctx
        pieces = re.split(r';|\}', top)
        for piece in pieces:
            p = piece.strip()
            if not p or re.match(r'(?:using|friend|typedef|template\s*<[^>]*>\s*(?:class|struct)|enum|static_assert)\b', p):
                continue
            nested = re.match(r'(?:struct|class|union)\s+(\w+)[^{]*\{\s*(\w+)\s*$', p)
            if nested:
                self.add_member(cls, nested.group(2), cls.full + '::' + nested.group(1), None)
                continue
            if re.match(r'(?:struct|class|union)\b', p):
                continue
            masked = self.mask_angles(p)
            eq = min([k for k in (masked.find('='), masked.find('{')) if k >= 0], default=len(masked))
            paren = masked.find('(')
            if paren >= 0 and paren < eq:
                # A member function: its name and what it returns.
                fm = re.search(r'(~?\w+)\s*$', masked[:paren])
                if fm and not re.search(r'\boperator\s*\W*$', masked[:paren]):
                    ret = p[:fm.start()].strip()
                    if ret:
                        cls.methods.setdefault(fm.group(1), ret)
                    close = matching(p, paren, '(', ')', 1)
                    if close > 0:
                        cls.params.setdefault(fm.group(1), p[paren + 1:close])
                continue
            decls = split_top(p)
            first = decls[0]
            dm = re.match(r'(.*?[\w>\]\s*&])\s*(\w+)\s*(\[[^\]]*\])?\s*((?:=|\{).*)?$', first, re.S)
            if not dm:
                continue
            type_text = dm.group(1)
            if not type_text.strip() or type_text.strip() in ('return',):
                continue
            self.add_member(cls, dm.group(2), type_text, dm.group(4))
            for d in decls[1:]:
                dd = re.match(r'\s*[&*]?\s*(\w+)\s*((?:=|\{).*)?$', d, re.S)
                if dd:
                    self.add_member(cls, dd.group(1), type_text, dd.group(2))

    @staticmethod
    def mask_angles(p):
        out, depth = [], 0
        for ch in p:
            if ch == '<':
                depth += 1
                out.append(' ')
            elif ch == '>' and depth:
                depth -= 1
                out.append(' ')
            else:
                out.append(ch if depth == 0 else ' ')
        return ''.join(out)

    def add_member(self, cls, name, type_text, init):
        cls.members[name] = type_text
        cls.order.append(name)
        if self.is_function_type(type_text, cls.ctx):
            if init is not None and init.strip() in ('{', '= {'):
                # The braces' content was cut with the class's nested bodies: read it whole.
                body = self.code[cls.file][cls.scope.open:cls.scope.close]
                bm = re.search(r'\b' + name + r'\s*=?\s*\{([^{}]*)\}', body)
                init = '{' + (bm.group(1) if bm else 'filled') + '}'
            value = re.sub(r'^=\s*', '', init.strip()) if init is not None else ''
            braced = re.match(r'^\{(.*)\}$', value, re.S)
            empty = (init is None or EMPTY_VALUE.match(value) or idle_lambda(value)
                     or (braced and (idle_lambda(braced.group(1)) or EMPTY_VALUE.match(braced.group(1).strip() or '{}'))))
            cls.functions[name] = not empty
            text = self.code[cls.file]
            dm = re.compile(r'\b' + name + r'\s*(?:=|\{|;|,|\[)').search(text, cls.scope.open, cls.scope.close)
            at = dm.start() if dm else cls.scope.open
            cls.lines[name] = f'{text.count(chr(10), 0, at) + 1}:{at - text.rfind(chr(10), 0, at)}'

    def is_function_type(self, type_text, ctx):
        t = clean_type(type_text)
        if t.startswith('std::function<'):
            return True
        if re.match(r'^[\w:]+$', t):
            for p in ctx:
                if ((p + '::' if p else '') + t) in self.function_aliases:
                    return True
        return False

    # --- names to classes -------------------------------------------------------------
    def resolve_type(self, text, ctx, depth=0):
        """The class a type text names in a context, through pointers, wrappers and aliases."""
        if depth > 8 or text is None:
            return None
        t = clean_type(text)
        key = (t, tuple(ctx))
        if key in self._resolved:
            return self._resolved[key]
        self._resolved[key] = None
        out = None
        name, args = template_args(t)
        if name in WRAPPERS and args:
            out = self.resolve_type(args[0], ctx, depth + 1)
        elif name in MAPS and len(args) > 1:
            out = self.resolve_type(args[1], ctx, depth + 1)
        elif re.match(r'^[\w:]+$', name) and name not in ('auto', 'void'):
            for p in ctx:
                full = (p + '::' if p else '') + name
                if full in self.classes:
                    out = self.classes[full]
                    break
                if full in self.aliases:
                    a_text, a_ctx = self.aliases[full]
                    out = self.resolve_type(a_text, a_ctx, depth + 1)
                    break
            if out is None:
                cands = [c for c in self.classes.values() if c.full == name or c.full.endswith('::' + name)]
                if len(cands) == 1:
                    out = cands[0]
        self._resolved[key] = out
        return out

    def member_type(self, cls, name, call, seen=None):
        """(type text, context) of a data member or of what a member function returns."""
        seen = seen or set()
        if cls is None or cls.full in seen:
            return None
        seen.add(cls.full)
        if call and name in cls.methods:
            return cls.methods[name], cls.ctx
        if not call and name in cls.members:
            return cls.members[name], cls.ctx
        if name in cls.members:
            return cls.members[name], cls.ctx
        for b in cls.bases:
            bc = self.resolve_type(b, cls.ctx[1:] if len(cls.ctx) > 1 else cls.ctx)
            r = self.member_type(bc, name, call, seen)
            if r:
                return r
        return None

    def member_params(self, cls, name, seen=None):
        seen = seen or set()
        if cls is None or cls.full in seen:
            return None
        seen.add(cls.full)
        if name in cls.params:
            return cls.params[name]
        for b in cls.bases:
            r = self.member_params(self.resolve_type(b, cls.ctx[1:] if len(cls.ctx) > 1 else cls.ctx), name, seen)
            if r is not None:
                return r
        return None

    def owner_of(self, cls, name, seen=None):
        """The class (cls or a base) that declares the std::function member name."""
        seen = seen or set()
        if cls is None or cls.full in seen:
            return None
        seen.add(cls.full)
        if name in cls.functions:
            return cls
        for b in cls.bases:
            r = self.owner_of(self.resolve_type(b, cls.ctx[1:] if len(cls.ctx) > 1 else cls.ctx), name, seen)
            if r:
                return r
        return None


def chain_before(t, i):
    """The object expression that ends just before index i (the `.` or `->`), as text."""
    j = i
    start = i
    while True:
        k = j
        while k > 0 and t[k - 1].isspace():
            k -= 1
        if k == 0:
            break
        c = t[k - 1]
        if c == ']':
            o = matching(t, k - 1, ']', '[', -1)
            if o < 0:
                break
            j = o
            start = o
            continue
        if c == ')':
            o = matching(t, k - 1, ')', '(', -1)
            if o < 0:
                break
            m = re.search(r'(\w+)\s*(?:<[^<>;]*>)?\s*$', t[max(0, o - 200):o])
            if m and m.group(1) not in KEYWORDS:
                j = o - (len(t[max(0, o - 200):o]) - m.start())
                start = j
            else:
                inner = t[o + 1:k - 1].strip()
                if re.match(r'^\*?\s*[\w.\->()\[\]]+$', inner):
                    start = o
                    j = o
                    break
                break
        elif c.isalnum() or c == '_':
            m = re.search(r'(?:\w+\s*::\s*)*\w+$', t[max(0, k - 200):k])
            j = k - len(m.group(0))
            start = j
        else:
            break
        k = j
        while k > 0 and t[k - 1].isspace():
            k -= 1
        if k > 0 and t[k - 1] == '.' and not (k > 1 and t[k - 2] == '.'):
            j = k - 1
            continue
        if k > 1 and t[k - 2:k] == '->':
            j = k - 2
            continue
        break
    return t[start:i].strip()


def chain_steps(expr):
    """`a.b().c[i]->d` -> [('a', False), ('b', True), ('c', False), ('[]', False), ('d', False)]."""
    e = expr.strip()
    e = re.sub(r'^\(\s*\*\s*(.*)\)$', r'\1', e)
    e = e.lstrip('*& ')
    steps, i, n = [], 0, len(e)
    while i < n:
        m = re.match(r'\s*(?:\.|->)?\s*((?:\w+\s*::\s*)*\w+)\s*(?:<[^<>]*>)?', e[i:])
        if m and m.group(1):
            name = re.sub(r'\s+', '', m.group(1))
            i += m.end()
            call = False
            while i < n and e[i] in '([':
                if e[i] == '(':
                    o = matching(e, i, '(', ')', 1)
                    if o < 0:
                        return None
                    call = True
                    i = o + 1
                else:
                    o = matching(e, i, '[', ']', 1)
                    if o < 0:
                        return None
                    steps.append((name, call))
                    name, call = '[]', False
                    i = o + 1
            steps.append((name, call))
            continue
        if e[i].isspace():
            i += 1
            continue
        return None
    return steps


class Reader:
    """Reads back object expressions of a file to the program's classes."""

    def __init__(self, prog, f):
        self.p = prog
        self.f = f
        self.t = prog.code[f]

    def local_type(self, name, pos, func, depth):
        """The declared type of a local or parameter `name` seen at pos, as (type text, init)."""
        d = self.declaration(name, pos, func)
        return d[:2] if d else None

    def declaration(self, name, pos, func, limit=None):
        """The last declaration of a local or parameter `name` before pos, as (type text, init,
        the declarator's `&` and `*`, its position); limit: how far the text after pos is read
        (to see a declaration that starts just before pos whole)."""
        if func is None:
            return None
        text = self.t[func.head_start:limit or pos]
        best = None
        for m in re.finditer(r'\b' + re.escape(name) + r'\b', text):
            a = m.start()
            if a >= pos - func.head_start:
                break
            rest = text[m.end():].lstrip()
            if not rest or rest[0] not in '=;,){[:(':
                continue
            if rest.startswith('==') or rest.startswith('::'):
                continue
            before = text[:a].rstrip()
            if before.endswith(('.', '->', '::')) or not before:
                continue
            k = len(before)
            while k > 0 and before[k - 1] in '&* ':
                k -= 1
            b = before[:k]
            mods = re.sub(r'\s', '', before[k:])
            if not b or not (b[-1].isalnum() or b[-1] in '_>'):
                continue
            # The type: identifiers with ::, templates balanced.
            j = len(b)
            while j > 0:
                if b[j - 1] == '>':
                    o = matching(b, j - 1, '>', '<', -1)
                    if o < 0:
                        break
                    j = o
                    continue
                mm = re.search(r'(?:\w+\s*::\s*)*\w+$', b[:j])
                if not mm:
                    break
                j = j - len(mm.group(0))
                mm2 = re.search(r'(?:const|typename|struct|class)\s+$', b[:j])
                if mm2:
                    j -= len(mm2.group(0))
                break
            type_text = b[j:].strip()
            word = re.match(r'\w+', type_text)
            if not type_text or (word and word.group(0) in KEYWORDS) or re.match(r'^\d', type_text):
                continue
            init = None
            if rest[0] == '=' and not rest.startswith('=='):
                init = rest[1:].split(';', 1)[0]
            elif rest[0] == ':' and not rest.startswith('::'):
                init = ('for', rest[1:].split(')', 1)[0])
            at = func.head_start + a
            held = self.declared_scope(at)
            if held is not None and held.close >= 0 and not held.open < pos <= held.close:
                continue  # declared in a scope that pos is not in
            best = (type_text, init, mods, at)
        return best

    def declared_scope(self, at):
        """The scope a declaration at `at` belongs to: for a parameter, the body of its function,
        constructor or lambda; else the innermost block around it."""
        t = self.t
        k = self.parameter_list(at)
        if k is not None:
            close = matching(t, k, '(', ')', 1)
            rest = t[close + 1:close + 400] if close > 0 else ''
            opens, scopes = self.p.opens[self.f], self.p.scopes[self.f]
            after = bisect.bisect_right(opens, close)
            body = re.match(r'\s*(?:(?:mutable|const|noexcept|override|final)\b\s*)*(?:->[^{;]*)?\{', rest)
            if body and after < len(scopes) and scopes[after].open == close + body.end():
                return scopes[after]
            if re.match(r'\s*(?:noexcept\s*)?:(?!:)', rest):
                # A constructor: its body is the first `{` after its member initializers that
                # opens no initializer (`m_x{...}`) and stands in no initializer's parentheses.
                i = close + 1
                while 0 < i < len(t):
                    c = t[i]
                    if c == '(':
                        i = matching(t, i, '(', ')', 1)
                    elif c == '{':
                        if re.search(r'[\w>]\s*$', t[max(0, i - 80):i]):
                            i = matching(t, i, '{', '}', 1)
                        else:
                            k = bisect.bisect_left(opens, i)
                            return scopes[k] if k < len(scopes) and opens[k] == i else self.p.innermost(self.f, at)
                    elif c == ';':
                        break
                    if i < 0:
                        break
                    i += 1
        return self.p.innermost(self.f, at)

    def into_copy(self, expr, pos):
        """Whether the object that a chain at pos fills is a copy that dies with its scope: a
        local or parameter held by value (`T t = x;`, `auto t = x;`, a by-value parameter, a
        loop's element), a lambda's capture by value, or a fresh object behind a local pointer
        (`new T`, `make_unique<T>()`), none of them handed on (returned, moved, passed, assigned
        or captured) anywhere in that scope. A fill into it never reaches the program's own
        structure."""
        m = re.match(r'([A-Za-z_]\w*)\s*(\.|->)', expr.strip())
        if not m or m.group(1) == 'this':
            return False
        name, sep = m.group(1), m.group(2)
        _, _, func = self.p.context(self.f, pos)
        d = self.declaration(name, pos, func)
        if d is None:
            return False  # a member, a global: the program's own object
        _, init, mods, at = d
        held = self.declared_scope(at)
        region = (at, held.close if held is not None and held.close >= 0 else len(self.t))
        init_text = (init[1] if isinstance(init, tuple) else init or '').strip()
        fresh = False
        if '&' in mods:
            copy = False
        elif sep == '->' or '*' in mods:
            copy = fresh = bool(FRESH.match(init_text))
        else:
            # Held by value: a copy of another object (`= other.hooks`, a by-value parameter, a
            # loop's element), or an object made here (`T d(...)`, `T d;`, `= T{...}`, `= made()`).
            copy = True
            fresh = not isinstance(init, tuple) and self.parameter_list(at) is None and not self.names_object(init_text, pos)
        if sep == '.':
            lam = self.capturing_lambda(name, at, pos)
            if lam is not None:
                copy, fresh, region, at = True, False, (lam.open, lam.close), lam.open
        return copy and not self.handed_on(name, region, at, func, pos if fresh else None)

    def parameter_list(self, at):
        """The `(` of the parentheses around `at` when they are a parameter list (followed by a
        body or a constructor's member initializers), else None."""
        t = self.t
        depth, k = 0, at - 1
        while k >= max(0, at - 4000):
            c = t[k]
            if c in ')]':
                depth += 1
            elif c in '([':
                if depth == 0:
                    break
                depth -= 1
            elif c in ';{}' and depth == 0:
                return None
            k -= 1
        if k < 0 or t[k] != '(':
            return None
        close = matching(t, k, '(', ')', 1)
        if close < 0 or not re.match(r'\s*(?:(?:mutable|const|noexcept|override|final)\b\s*)*(?:->[^{;]*)?\{'
                                     r'|\s*(?:noexcept\s*)?:(?!:)', t[close + 1:close + 400]):
            return None
        return k

    def names_object(self, init, pos):
        """Whether an initializer names an existing object (a chain of members, elements or a
        dereference, or a call returning a reference), which the declaration then copies."""
        if not init:
            return False
        steps = chain_steps(init)
        if not steps:
            return False
        head, call = steps[0]
        if len(steps) == 1 and call:
            return False  # a constructor or a function returning a value
        if not steps[-1][1]:
            return True
        r = None
        obj = init[:init.rfind(steps[-1][0])].rstrip()
        if obj.endswith(('.', '->')):
            cls = self.resolve(obj[:-2] if obj.endswith('->') else obj[:-1], pos)
            r = self.p.member_type(cls, steps[-1][0], True) if cls is not None else None
        return bool(r) and '&' in r[0]

    def capturing_lambda(self, name, after, pos):
        """The innermost lambda around pos, opened after `after`, that captures `name` by value."""
        s = self.p.innermost(self.f, pos)
        while s is not None and s.open > after:
            lm = re.search(r'\[([^\[\]]*)\]\s*(?:\([^()]*\))?\s*(?:mutable\b)?[^{};]*$', s.head)
            if s.kind == 'block' and lm:
                items = [i.strip() for i in lm.group(1).split(',')]
                if name in items or re.match(r'^' + re.escape(name) + r'\s*=', lm.group(1).strip()) or (
                        '=' in items and '&' + name not in items):
                    return s
            s = s.parent
        return None

    def handed_on(self, name, region, at, func, used_after=None):
        """Whether the object declared at `at` is used whole anywhere in region: returned,
        moved, passed, assigned to another, captured, its address taken; or, for an object made
        in place, one of its member functions called after used_after (the dialog that runs)."""
        start, end = region
        for m in re.finditer(r'\b' + re.escape(name) + r'\b', self.t[start:end]):
            i = start + m.start()
            if i == at:
                continue
            before = self.t[max(0, i - 3):i].rstrip()
            if before.endswith(('.', '->', '::')):
                continue
            member = re.match(r'\s*(?:\.(?!\.)|->)\s*(\w+)\s*(\()?', self.t[i + len(name):])
            if used_after is not None and i > used_after and member and member.group(2):
                d = self.declaration(name, i + 1, func, end)
                if d is not None and d[3] == at:
                    return True
            if member or re.match(r'\s*(?:\[|=(?!=))', self.t[i + len(name):]):
                continue  # a member of it, or it given a new value
            d = self.declaration(name, i + 1, func, end)
            if d is not None and d[3] != at:
                continue  # another object of that name, or a declaration of its own
            return True
        return False

    def resolve(self, expr, pos, depth=0):
        """The class an object expression at pos stands for, or None."""
        if depth > 6:
            return None
        steps = chain_steps(expr)
        if not steps:
            return None
        ctx, enclosing, func = self.p.context(self.f, pos)
        head, call = steps[0]
        cur = None
        if head == 'this':
            cur = enclosing
        elif call:
            r = self.p.member_type(enclosing, head, True) if enclosing else None
            if r:
                cur = self.p.resolve_type(r[0], r[1])
            elif re.match(r'^std::(?:ref|cref|move|as_const)$', head) or head in ('qobject_cast', 'static_cast', 'dynamic_cast'):
                return None
            else:
                cur = self.free_function(head, ctx)
        else:
            lt = self.local_type(head, pos, func, depth)
            if lt:
                type_text, init = lt
                if clean_type(type_text) in ('auto', 'decltype(auto)'):
                    if isinstance(init, tuple):
                        cont = self.resolve(init[1].strip(), pos, depth + 1)
                        cur = cont
                    elif init:
                        cur = self.resolve_init(init.strip(), pos, depth + 1)
                else:
                    cur = self.p.resolve_type(type_text, ctx)
            elif enclosing is not None:
                r = self.p.member_type(enclosing, head, False)
                if r:
                    cur = self.p.resolve_type(r[0], r[1])
        for name, call in steps[1:]:
            if cur is None:
                return None
            if name == '[]':
                continue
            r = self.p.member_type(cur, name, call)
            if not r:
                return None
            cur = self.p.resolve_type(r[0], r[1])
        return cur

    def resolve_init(self, init, pos, depth):
        m = re.search(r'\b(?:findChild|qobject_cast|static_cast|dynamic_cast|std::make_unique|std::make_shared|'
                      r'make_unique|make_shared)\s*<([^;]*?)>\s*\(', init)
        if m:
            return self.p.resolve_type(m.group(1), self.p.context(self.f, pos)[0])
        m = re.match(r'^new\s+((?:\w+\s*::\s*)*\w+)', init)
        if m:
            return self.p.resolve_type(m.group(1), self.p.context(self.f, pos)[0])
        m = re.match(r'^((?:\w+\s*::\s*)*\w+)\s*[({]', init)
        if m and m.group(1)[0].isupper():
            ctx = self.p.context(self.f, pos)[0]
            c = self.p.resolve_type(m.group(1), ctx)
            if c is not None:
                return c
        m = re.match(r'^(?:static_cast|dynamic_cast|qobject_cast)\s*<([^;]*?)>', init)
        if m:
            return self.p.resolve_type(m.group(1), self.p.context(self.f, pos)[0])
        return self.resolve(init.lstrip('*&'), pos, depth)

    def free_function(self, name, ctx):
        short = name.split('::')[-1]
        cache = self.p.free_cache
        if short in cache:
            return cache[short]
        hits = set()
        call = re.compile(r'\b' + re.escape(short) + r'\s*\(')
        for g in self.p.files:
            text = self.p.code[g]
            if short not in text:
                continue
            for m in call.finditer(text):
                before = text[max(0, m.start() - 160):m.start()]
                rm = re.search(r'([\w:]+(?:<[^<>;{}()]*>)?)\s*[&*]?\s*(?:[\w]+::)*$', before)
                if not rm or before[:rm.start()].rstrip().endswith(('.', '->', '=', '(', ',', 'return')):
                    continue
                c = self.p.resolve_type(rm.group(1), self.p.context(g, m.start())[0])
                if c is not None:
                    hits.add(c.full)
        out = self.p.classes[hits.pop()] if len(hits) == 1 else None
        cache[short] = out
        return out

    def brace_type(self, open_pos):
        """The class an aggregate initializer opened at open_pos initializes, or None."""
        t = self.t
        before = t[max(0, open_pos - 160):open_pos]
        ctx = self.p.context(self.f, open_pos)[0]
        # Type{...} or Type name{...} or Type name = {...}
        m = re.search(r'((?:\w+\s*::\s*)*\w+(?:\s*<[^;{}]*>)?)\s*(?:[&*]?\s*(\w+)\s*)?(=\s*)?$', before)
        if m and m.group(1).split('::')[-1].strip() not in KEYWORDS:
            c = self.p.resolve_type(m.group(1), ctx)
            if c is not None:
                return c
        # .member = {...}: the member's type in the enclosing initializer.
        m = re.search(r'(?:^|[{,(]\s*)\.(\w+)\s*=\s*$', before)
        if m:
            outer = self.enclosing_brace(open_pos - (len(before) - m.start()) + 1)
            if outer is not None:
                oc = self.brace_type(outer)
                r = self.p.member_type(oc, m.group(1), False) if oc else None
                if r:
                    return self.p.resolve_type(r[0], r[1])
        # chain.member = {...}
        m = re.search(r'(\w+)\s*=\s*$', before)
        if m and before[:m.start()].rstrip().endswith(('.', '->')):
            k = len(before[:m.start()].rstrip())
            dot = open_pos - len(before) + k - (2 if before[:k].endswith('->') else 1)
            oc = self.resolve(chain_before(t, dot), dot)
            r = self.p.member_type(oc, m.group(1), False) if oc else None
            if r:
                return self.p.resolve_type(r[0], r[1])
        # f({...}) or f(a, {...}): the type of that parameter of the function called.
        k = open_pos
        while k > 0 and t[k - 1].isspace():
            k -= 1
        if k > 0 and t[k - 1] in '(,':
            r = self.argument_type(k - 1)
            if r is not None:
                return r
        # return {...}: the function's return type.
        if re.search(r'\breturn\s*$', before):
            ctx2, enclosing, func = self.p.context(self.f, open_pos)
            if func is not None:
                fm = re.search(r'([\w:<>]+)\s*[&*]?\s*(?:[\w:]+::)?~?\w+\s*\([^{]*$', func.head.replace('\n', ' '))
                if fm:
                    return self.p.resolve_type(fm.group(1), ctx2)
        return None

    def argument_type(self, at):
        """The class of the argument that starts after t[at] (`(` or `,`) of a call."""
        t = self.t
        i, depth, index = at, 0, 0
        stop = max(0, at - 3000)
        while i >= stop:
            c = t[i]
            if c in ')]}':
                depth += 1
            elif c in '([{':
                if depth == 0:
                    if c != '(':
                        return None
                    break
                depth -= 1
            elif c == ',' and depth == 0:
                index += 1
            elif c == ';':
                return None
            i -= 1
        if i < stop:
            return None
        k = i
        while k > 0 and t[k - 1].isspace():
            k -= 1
        ctx, enclosing, _ = self.p.context(self.f, i)
        m = re.search(r'(?:std::make_unique|std::make_shared|make_unique|make_shared)\s*<([^;<>]*)>\s*$', t[max(0, k - 200):k])
        cls, method = None, None
        if m:
            cls = self.p.resolve_type(m.group(1), ctx)
            method = cls.full.rsplit('::', 1)[-1] if cls else None
        else:
            m = re.search(r'(\w+)\s*$', t[max(0, k - 200):k])
            if not m:
                return None
            method = m.group(1)
            q = k - (len(t[max(0, k - 200):k]) - m.start())
            while q > 0 and t[q - 1].isspace():
                q -= 1
            if t[q - 1:q] == '.' or t[q - 2:q] == '->':
                sep = 1 if t[q - 1] == '.' else 2
                cls = self.resolve(chain_before(t, q - sep), q - sep)
            else:
                qual = re.search(r'((?:\w+\s*::\s*)*)\w+\s*$', t[max(0, k - 200):k])
                typed = self.p.resolve_type((qual.group(1) or '') + method, ctx) if method[:1].isupper() else None
                if typed is not None:
                    cls, method = typed, typed.full.rsplit('::', 1)[-1]
                else:
                    cls = enclosing if enclosing is not None else self.constructor_class(i)
        if cls is None:
            return None
        if method in ('push_back', 'emplace_back', 'push_front', 'append', 'insert', 'emplace', 'push'):
            return cls  # a container's element (the chain reads containers as their elements)
        params = self.p.member_params(cls, method)
        if params is None and method in cls.members:
            # A data member built by a constructor call (a member initializer `m_x(a, {...})`):
            # the parameters of its class's constructor.
            mc = self.p.resolve_type(cls.members[method], cls.ctx)
            if mc is not None:
                cls = mc
                params = self.p.member_params(mc, mc.full.rsplit('::', 1)[-1])
        if params is None:
            return None
        items = split_top(params)
        if index >= len(items):
            return None
        decl = re.sub(r'=.*$', '', items[index], flags=re.S).strip()
        decl = re.sub(r'\b\w+$', '', decl) if re.search(r'[\w>&*]\s+[&*]*\w+$', decl) else decl
        return self.p.resolve_type(decl, cls.ctx)

    def constructor_class(self, pos):
        """The class whose constructor's member initializers hold pos, or None."""
        for sc in self.p.scopes[self.f]:
            if sc.head_start > pos:
                break
            if (sc.kind == 'block' and (sc.parent is None or sc.parent.kind != 'block') and sc.head_start <= pos < sc.open
                    and re.search(r'\)\s*(?:noexcept\s*)?:(?!:)', sc.head)):
                return self.p.context(self.f, sc.open + 1)[1]
        return None

    def enclosing_brace(self, pos):
        """The `{` of the innermost brace pair around pos."""
        s = self.p.innermost(self.f, pos)
        return s.open if s is not None else None


def value_end(t, start):
    """The end of the value that begins at start: its `;`, `,` or closing bracket, outside
    brackets."""
    depth, i = 0, start
    while i < len(t):
        c = t[i]
        if c in '([{':
            depth += 1
        elif c in ')]}':
            if depth == 0:
                return i
            depth -= 1
        elif c in ';,' and depth == 0:
            return i
        i += 1
    return i


# A fresh object made for a local pointer, which the program has only once it is handed on.
FRESH = re.compile(r'^\s*(?:new\b|(?:std::)?make_(?:unique|shared)\b)')
EMPTY_VALUE = re.compile(r'^(?:nullptr|NULL|0|\{\s*(?:nullptr\s*)?\}'
                         r'|(?:std::function\s*<.*>|decltype\s*\(.*\))\s*(?:\(\s*(?:nullptr\s*)?\)|\{\s*(?:nullptr\s*)?\}))$',
                         re.S)
# What a lambda that does nothing holds: nothing, `return;`, a default value returned (`{}`,
# `nullptr`, `std::nullopt`, a type built with no argument: `QString()`, `std::optional<T>{}`),
# or parameters marked unused.
IDLE_STATEMENT = re.compile(r'^(?:return(?:\s*(?:\{\s*\}|nullptr|std::nullopt))?|Q_UNUSED\s*\([^()]*\)|\(\s*void\s*\)\s*\w+)$')
DEFAULT_BUILT = re.compile(r'^return\s*((?:\w+\s*::\s*)*\w+)\s*(?:<[^;{}]*>)?\s*(?:\(\s*\)|\{\s*\})$', re.S)
STD_TYPES = {'string', 'optional', 'vector', 'function', 'pair', 'tuple', 'map', 'set', 'array', 'unique_ptr',
             'shared_ptr', 'deque', 'list', 'int8_t', 'int16_t', 'int32_t', 'int64_t', 'uint8_t', 'uint16_t',
             'uint32_t', 'uint64_t', 'size_t'}
BUILTIN_TYPES = {'int', 'long', 'short', 'double', 'float', 'bool', 'char', 'unsigned', 'qint64', 'quint64', 'qint32',
                 'quint32', 'qint16', 'quint16', 'qreal'}


def idle_lambda(v, is_type=lambda name: False):
    """Whether the text is a lambda that does nothing (its call changes nothing and answers
    nothing but a default value). is_type tells the program's own types by name."""
    v = v.strip()
    if not v.startswith('['):
        return False
    close = matching(v, 0, '[', ']', 1)
    if close < 0:
        return False
    i = close + 1
    while i < len(v) and v[i].isspace():
        i += 1
    if v[i:i + 1] == '(':
        c = matching(v, i, '(', ')', 1)
        if c < 0:
            return False
        i = c + 1
    b = v.find('{', i)
    if b < 0 or not re.match(r'^\s*(?:(?:mutable|constexpr|noexcept|static)\s*)*(?:->[^{]*)?$', v[i:b]):
        return False
    e = matching(v, b, '{', '}', 1)
    if e < 0 or v[e + 1:].strip():
        return False

    def idle(st):
        if IDLE_STATEMENT.match(st):
            return True
        m = DEFAULT_BUILT.match(st)
        if not m:
            return False
        name = re.sub(r'\s+', '', m.group(1))
        short = name.split('::')[-1]
        return (re.match(r'^Q[A-Z]\w*$', name) is not None or name in BUILTIN_TYPES
                or (name.startswith('std::') and short in STD_TYPES) or is_type(name))

    return all(idle(st.strip()) for st in v[b + 1:e].split(';') if st.strip())


class Fills:
    """Where each hook of a program is filled, file by file. Every fill is a place that gives
    the hook a target: `file:line` and the way (assignment, initializer, default, ...). A call
    site, guarded or not, is never one: `h.x ? h.x() : own` answers for an empty hook, it does
    not fill it; such sites are kept apart (`fallbacks`) so that the listing shows them."""

    def __init__(self, prog):
        self.prog = prog
        self.filler_lambdas, self.filler_functions = {}, {}
        self.refresh_structures()
        self.per_file = {f: self.scan(f) for f in prog.files}

    def refresh_structures(self):
        prog = self.prog
        self.owners = collections.defaultdict(list)
        for c in prog.classes.values():
            for name in c.functions:
                self.owners[name].append(c)
        self.names = set(self.owners)
        self.hookslot_fields = set()
        for c in prog.classes.values():
            for name, ty in c.members.items():
                if re.search(r'\bHookSlot\s*<', ty):
                    self.hookslot_fields.add((c.full, name))
        slot_names = {n for _, n in self.hookslot_fields}
        self.slot_names = slot_names
        self.slot_alt = '|'.join(sorted(slot_names)) or 'none_at_all'
        self.agg_short = {c.full.rsplit('::', 1)[-1] for c in prog.classes.values()
                          if any(n in c.functions or (c.full, n) in self.hookslot_fields for n in c.order)}

    def defaults(self):
        """(key, place) of each default member initializer other than an empty one."""
        out = []
        for c in self.prog.classes.values():
            for name, has_default in c.functions.items():
                if has_default:
                    out.append(((c.full, name), f'{c.file}:{c.lines.get(name, "0:0")} (default)'))
        return out

    def replace(self, f, text, scanned=None):
        """The program with file f's text replaced by text of the same length, the same lines
        and the same class bodies' places (a fill blanked out): only f is read again. scanned:
        what scan(f) gave for that text before, when it is the text of an earlier reading."""
        prog = self.prog
        text = blank_dead_code(text)
        prog.code[f] = text
        prog.parse_scopes(f)
        prog.context_cache = {k: v for k, v in prog.context_cache.items() if k[0] != f}
        prog.free_cache = {}
        before = {}
        for c in prog.classes.values():
            if c.file == f:
                before[c.full] = (set(c.functions), set(c.members))
                c.members, c.order, c.methods, c.params, c.functions = {}, [], {}, {}, {}
                prog.parse_members(c)
        if any(before[c] != (set(prog.classes[c].functions), set(prog.classes[c].members)) for c in before):
            self.refresh_structures()
        self.per_file[f] = scanned if scanned is not None else self.scan(f)

    def hooks(self):
        """{(class full name, member): [places]}, the unread objects and the call sites that
        answer for an empty hook."""
        hooks = {}
        for c in self.prog.classes.values():
            for name in c.functions:
                hooks[(c.full, name)] = []
        for key, where in self.defaults():
            hooks[key].append(where)
        unread, fallbacks = [], collections.defaultdict(list)
        copies = []
        self.emptied = collections.defaultdict(list)
        self.lost = collections.defaultdict(list)
        for f in self.prog.files:
            marks, un, fb, cp, emptied, lost = self.per_file[f]
            for key, where in lost:
                self.lost[key].append(where)
            for key, where in marks:
                if key in hooks:
                    hooks[key].append(where)
            unread += un
            for key, where in fb:
                fallbacks[key].append(where)
            copies += cp
            for key, where in emptied:
                self.emptied[key].append(where)
        # A copy fills its hook once the hook it copies is filled, through any chain of copies.
        self.unfilled_copies = collections.defaultdict(list)
        changed = True
        while changed:
            changed = False
            for key, where, source in copies:
                if key in hooks and hooks.get(source) and f'{where} (copy of ' not in ' '.join(hooks[key]):
                    hooks[key].append(f'{where} (copy of {source[0]}.{source[1]})')
                    changed = True
        for key, where, source in copies:
            if key in hooks and not hooks.get(source):
                self.unfilled_copies[key].append(f'{where} (a copy of {source[0]}.{source[1]}, which is empty)')
        return hooks, unread, fallbacks

    def scan(self, f):
        prog = self.prog
        names, owners = self.names, self.owners
        hookslot_fields, slot_names, slot_alt, agg_short = (self.hookslot_fields, self.slot_names, self.slot_alt,
                                                            self.agg_short)
        marks, unread, fallbacks, copies, emptied, lost = [], [], [], [], [], []
        t = prog.code[f]
        reader = Reader(prog, f)

        def given(value_at):
            """Where a value given to a hook at value_at goes: marks for a target, `emptied` for
            an empty value, `copies` (with the hook copied) for another hook."""
            if value_at is None:
                return marks, None
            kind, source = self.value_kind(t[value_at:value_end(t, value_at)], reader, value_at)
            return {'empty': emptied, 'copy': copies, 'fill': marks}[kind], source

        def mark(cls, name, where, into=marks, value_at=None):
            owner = prog.owner_of(cls, name) if cls is not None else None
            if owner is not None:
                if into is marks:
                    into, source = given(value_at)
                    if source is not None:
                        into.append(((owner.full, name), where, source))
                        return True
                into.append(((owner.full, name), where))
                return True
            return False

        def mark_unread(name, where, detail, cls=None, into=marks, value_at=None):
            if cls is not None:
                return  # read back to a structure without a hook of that name
            if len(owners[name]) == 1:
                key = (owners[name][0].full, name)
                if into is marks:
                    into, source = given(value_at)
                    if source is not None:
                        into.append((key, where + ' (unread object)', source))
                        return
                into.append((key, where + ' (unread object)'))
            elif into is marks:
                unread.append((where, name, detail))

        def mark_chain(reader, expr, pos, where, value_at=None, filler=None):
            """A chain ending in a std::function member, handed to a slot or a filler (with the
            value it fills it with)."""
            steps = chain_steps(expr)
            if not steps:
                return
            name = steps[-1][0]
            if name not in names:
                return
            into = marks
            if filler is not None and self.filler_takes_copy(filler, reader.f, pos):
                into, value_at, where = lost, None, where + f' ({filler} takes the hook by value)'
            if len(steps) == 1:
                _, enclosing, _ = prog.context(reader.f, pos)
                mark(enclosing, name, where, into, value_at=value_at)  # otherwise a local of that name
                return
            obj = expr[:expr.rfind(name)].rstrip()
            obj = obj[:-2] if obj.endswith('->') else obj[:-1]
            cls = reader.resolve(obj, pos)
            if into is marks and reader.into_copy(expr, pos):
                into, value_at, where = lost, None, where + f' (into {steps[0][0]}, a copy handed on nowhere)'
            if not mark(cls, name, where, into, value_at=value_at):
                mark_unread(name, where, expr, cls, into, value_at=value_at)

        filler = re.compile(r'\b(\w*[Ff]ill\w*|take)\s*\(\s*([^,;()]*(?:\([^()]*\)[^,;()]*)*)\s*,')
        slot = re.compile(r'\bHookSlot\s*<[^;]*?>\s*\(\s*([^;()]*(?:\([^()]*\)[^;()]*)*)\)')
        ident = re.compile(r'\b[A-Za-z_]\w*\b')

        def own_object(t, reader, pos, name):
            """The object before `name` at pos: ('', None) for none, (expr, sep) otherwise."""
            k = pos
            while k > 0 and t[k - 1].isspace():
                k -= 1
            if t[k - 2:k] == '->':
                return chain_before(t, k - 2), '->'
            if t[k - 1:k] == '.':
                q = k - 1
                while q > 0 and t[q - 1].isspace():
                    q -= 1
                prev = t[q - 1] if q > 0 else ''
                if prev.isalnum() or prev in '_)]':
                    return chain_before(t, k - 1), '.'
                return None, '{'  # a designated initializer
            return '', None

        newlines = [i for i, ch in enumerate(t) if ch == '\n']
        line_of = lambda pos: bisect.bisect_left(newlines, pos) + 1
        place = lambda pos: f'{f}:{line_of(pos)}:{pos - t.rfind(chr(10), 0, pos)}'  # file:line:column
        for m in ident.finditer(t):
            name = m.group(0)
            if name not in names:
                continue
            j = m.end()
            while j < len(t) and t[j] in ' \t\n':
                j += 1
            nxt = t[j:j + 2]
            where = place(m.start())
            if nxt[:1] == '=' and nxt != '==':
                value_at = j + 1
                expr, sep = own_object(t, reader, m.start(), name)
                if sep == '{':
                    open_pos = reader.enclosing_brace(m.start())
                    cls = reader.brace_type(open_pos) if open_pos is not None else None
                    if not mark(cls, name, where, value_at=value_at):
                        mark_unread(name, where, 'designated initializer .' + name, cls, value_at=value_at)
                    continue
                if sep:
                    cls = reader.resolve(expr, m.start())
                    into = marks
                    if reader.into_copy(expr + sep + name, m.start()):
                        head = re.match(r'\w+', expr.strip()).group(0)
                        into, value_at, where = lost, None, where + f' (into {head}, a copy handed on nowhere)'
                    if not mark(cls, name, where, into, value_at=value_at):
                        mark_unread(name, where, expr + sep + name, cls, into, value_at=value_at)
                    continue
                # name = ... with no object: the class's own member, or a declaration.
                before = t[max(0, m.start() - 200):m.start()].rstrip()
                if before.endswith('::'):
                    continue
                if re.search(r'[\w>]\s*[&*]?$', before) and not re.search(r'\b(?:return|else)$', before):
                    continue  # a declaration of a local of that name
                _, enclosing, func = prog.context(f, m.start())
                if func is None or enclosing is None:
                    continue
                if reader.local_type(name, m.start(), func, 0):
                    continue
                mark(enclosing, name, where, value_at=value_at)
                continue
            # &Type::name, a pointer to the member.
            before = t[max(0, m.start() - 200):m.start()]
            pm = re.search(r'&\s*((?:\w+\s*::\s*)+)$', before)
            if pm and nxt[:1] != '(':
                ctx = prog.context(f, m.start())[0]
                cls = prog.resolve_type(pm.group(1).rstrip(': '), ctx)
                mark(cls, name, where)
                continue
            # A call site with an answer of its own when the hook is empty: no fill, only noted.
            tail = t[m.start():m.start() + 600]
            own = None
            if nxt[:1] == '?':
                own = re.match(r'\w+\s*\?[^;:]*\b' + name + r'\b[^;]*:', tail)
            elif nxt[:1] == ')' and re.search(r'\bif\s*\(\s*[\w.\->()\[\]]*$', before):
                own = re.match(r'\w+\s*\)\s*(?:return\s+[\w.\->()\[\]]*\b' + name + r'\s*\([^;]*\)\s*;'
                               r'|\{\s*[\w.\->()\[\]]*\b' + name + r'\s*\([^;]*\)\s*;\s*return\s*;\s*\})\s*[^}\s]', tail)
                if not own:
                    # if (h.name) { ... } else { the caller's own answer }
                    k = m.end() + tail[len(name):].find(')') + 1
                    while k < len(t) and t[k].isspace():
                        k += 1
                    end = matching(t, k, '{', '}', 1) if t[k:k + 1] == '{' else t.find(';', k)
                    own = end > 0 and re.match(r'\s*else\b', t[end + 1:end + 40])
            if own:
                expr, sep = own_object(t, reader, m.start(), name)
                if sep:
                    cls = reader.resolve(expr, m.start())
                    if not mark(cls, name, where, fallbacks):
                        mark_unread(name, where, expr + sep + name, cls, fallbacks)
                elif expr == '':
                    _, enclosing, _ = prog.context(f, m.start())
                    mark(enclosing, name, where, fallbacks)
        for m in filler.finditer(t):
            mark_chain(reader, m.group(2).strip(), m.start(2), place(m.start(2)), value_at=m.end(), filler=m.group(1))
        for m in slot.finditer(t):
            mark_chain(reader, m.group(1).strip(), m.start(1), place(m.start(1)))
        # Constructors' member initializers: m_hook(std::move(hook)).
        for sc in prog.scopes[f]:
            if sc.kind != 'block' or (sc.parent is not None and sc.parent.kind == 'block'):
                continue
            im = re.search(r'\)\s*(?:noexcept\s*)?:(?!:)(.*)$', sc.head, re.S)
            if not im:
                continue
            _, enclosing, _ = prog.context(f, sc.open + 1)
            if enclosing is None:
                continue
            for it in split_top(im.group(1)):
                mi = re.match(r'\s*(\w+)\s*[({](.*)[)}]\s*$', it, re.S)
                if mi and mi.group(1) in enclosing.functions and mi.group(2).strip():
                    item_at = sc.head_start + sc.head.find(it)
                    at = item_at + len(it) - len(it.lstrip())
                    mark(enclosing, mi.group(1), place(at), value_at=item_at + mi.start(2))
        # Aggregates handed positionally: {a, b} fills the members in order; a slot list's
        # fields take the hooks they are handed.
        for sc in prog.scopes[f]:
            open_pos, close = sc.open, sc.close
            if sc.kind != 'block' or close < 0:
                continue
            k = open_pos
            while k > 0 and t[k - 1].isspace():
                k -= 1
            prev = t[k - 1] if k > 0 else ''
            if not (prev.isalnum() or prev in '_>=(,{'):
                continue
            words = re.findall(r'\w+', t[max(0, k - 80):k])[-2:]
            inner = t[open_pos + 1:close]
            slot_items = slot_names and re.search(r'(?:^|,)\s*\.(?:' + slot_alt + r')\s*=', inner)
            if not slot_items and not (set(words) & agg_short) and prev not in '(,':
                continue
            if not inner.strip():
                continue
            items = split_top(inner)
            designated = [it for it in items if re.match(r'\s*\.\w+\s*=', it)]
            cls = reader.brace_type(open_pos)
            if cls is None:
                continue
            if designated:
                for it in designated:
                    dm = re.match(r'\s*\.(\w+)\s*=\s*(.*)$', it, re.S)
                    if (cls.full, dm.group(1)) in hookslot_fields or prog.owner_of(cls, dm.group(1)) is None and any(
                            (b, dm.group(1)) in hookslot_fields for b in prog.class_prefixes(cls)):
                        at = open_pos + 1 + inner.find(it) + len(it) - len(it.lstrip())
                        mark_chain(reader, dm.group(2).strip(), open_pos + 1 + inner.find(it), place(at))
                continue
            at = open_pos + 1
            for k, it in enumerate(items):
                item_at = at + len(it) - len(it.lstrip())
                at += len(it) + 1
                if k >= len(cls.order) or not it.strip():
                    break
                member = cls.order[k]
                where = place(item_at)
                if member in cls.functions:
                    mark(cls, member, where, value_at=item_at)
                elif (cls.full, member) in hookslot_fields:
                    mark_chain(reader, it.strip(), open_pos + 1, where)
        return marks, unread, fallbacks, copies, emptied, lost

    def filler_takes_copy(self, name, f, pos):
        """Whether the filler `name` called at pos takes the hook by value, so that what it gives
        the hook goes into a copy: its definition is the last lambda of that name before pos in
        the same file, else the program's functions of that name (all of them taking it by
        value)."""
        def first_parameter(text, open_):
            close = matching(text, open_, '(', ')', 1)
            return split_top(text[open_ + 1:close])[0] if close > 0 else '&'

        key = (f, name)
        lambdas = self.filler_lambdas.get(key)
        if lambdas is None:
            text = self.prog.code[f]
            lambdas = self.filler_lambdas[key] = [
                (m.start(), first_parameter(text, m.end() - 1)) for m in re.finditer(
                    r'\b' + re.escape(name) + r'\s*=\s*\[[^\[\]]*\]\s*\(', text)]
        before = [first for at, first in lambdas if at < pos]
        if before:
            return not re.search(r'[&*]', before[-1])
        firsts = self.filler_functions.get(name)
        if firsts is None:
            firsts = []
            for g in self.prog.files:
                text = self.prog.code[g]
                if name not in text:
                    continue
                for m in re.finditer(r'[\w>&*]\s+' + re.escape(name) + r'\s*\(', text):
                    close = matching(text, m.end() - 1, '(', ')', 1)
                    if close > 0 and re.match(r'\s*(?:const\s*)?(?:noexcept\s*)?\{', text[close + 1:close + 40]):
                        firsts.append(first_parameter(text, m.end() - 1))
            self.filler_functions[name] = firsts
        return bool(firsts) and all(not re.search(r'[&*]', first) for first in firsts)

    def is_type(self, name):
        """Whether a name is one of the program's classes or aliases."""
        short = name.split('::')[-1]
        return bool(self.prog.by_short.get(short)) or any(a == name or a.endswith('::' + short)
                                                           for a in self.prog.aliases)

    def value_kind(self, value, reader, pos):
        """('empty', None) for a value that leaves a hook empty, ('copy', hook) for another
        hook's value, ('fill', None) for a target."""
        v = value.strip()
        if EMPTY_VALUE.match(v) or idle_lambda(v, self.is_type):
            return 'empty', None
        alias = re.match(r'^((?:\w+\s*::\s*)*\w+)\s*(?:\(\s*\)|\{\s*\})$', v)
        if alias and any(a == alias.group(1) or a.endswith('::' + alias.group(1)) for a in self.prog.function_aliases):
            return 'empty', None
        moved = re.match(r'^std::move\s*\((.*)\)$', v, re.S)
        if moved:
            v = moved.group(1).strip()
        steps = chain_steps(v)
        if not steps or steps[-1][1] or steps[-1][0] not in self.names:
            return 'fill', None
        name = steps[-1][0]
        prog = self.prog
        if len(steps) == 1:
            _, enclosing, func = prog.context(reader.f, pos)
            if func is not None and reader.local_type(name, pos, func, 0):
                return 'fill', None  # a local or a parameter of that name
            owner = prog.owner_of(enclosing, name) if enclosing is not None else None
        else:
            obj = v[:v.rfind(name)].rstrip()
            obj = obj[:-2] if obj.endswith('->') else obj[:-1]
            cls = reader.resolve(obj, pos)
            owner = prog.owner_of(cls, name) if cls is not None else None
            if cls is None and len(self.owners[name]) == 1:
                owner = self.owners[name][0]
        return ('copy', (owner.full, name)) if owner is not None else ('fill', None)


def main():
    args = sys.argv[1:]
    root = args[0]
    listing = '--list' in args
    here = os.path.dirname(os.path.abspath(__file__))
    left_empty = os.path.join(here, 'hooks_left_empty.txt')
    if '--left-empty' in args:
        left_empty = args[args.index('--left-empty') + 1]
    fills = Fills(Program(root))
    hooks, unread, fallbacks = fills.hooks()
    owners = fills.owners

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
    for (full, member), where in sorted(hooks.items()):
        key = full + '.' + member
        answered = sorted(set(fallbacks.get((full, member), [])), key=place_order)
        if where:
            if listing:
                print(f'filled  {key:70s} {", ".join(sorted(set(where), key=place_order))}')
                if answered:
                    print(f'        {"":70s} answered for when empty at {", ".join(answered)}')
            continue
        empty_keys.add(key)
        if key in allowed:
            print(f'empty   {key:70s} left empty: {allowed[key]}')
        else:
            faults += 1
            cls = prog_class(fills.prog, full)
            said = f'; {", ".join(answered)} answer(s) for it when empty, which fills nothing' if answered else ''
            emptied = fills.emptied.get((full, member), [])
            said += f'; {", ".join(sorted(set(emptied), key=place_order))} give(s) it an empty value' if emptied else ''
            into_copies = fills.lost.get((full, member), [])
            said += (f'; {", ".join(sorted(set(into_copies), key=place_order))} fill(s) only a copy'
                     if into_copies else '')
            copied = fills.unfilled_copies.get((full, member), [])
            said += f'; {", ".join(sorted(set(copied), key=place_order))}' if copied else ''
            print(f'EMPTY   {key:70s} ({cls.file}): no code of the program fills it{said}')
    if listing:
        for where, name, detail in unread:
            print(f'unread  {where}: {detail} (the object is not read back to one of '
                  f'{len(owners[name])} structures with a member {name})')
    for key in sorted(set(allowed) - empty_keys):
        faults += 1
        print(f'STALE   {key:70s} listed as left empty, but it is filled or no longer exists')
    structs = len({k[0] for k in hooks})
    print(f'{len(hooks)} hooks in {structs} structures: {len(hooks) - len(empty_keys)} filled, '
          f'{len(empty_keys & set(allowed))} listed as left empty, {faults} faults')
    return 1 if faults else 0


def prog_class(prog, full):
    return prog.classes[full]


def place_order(where):
    """`file:line ...` places in file order, then line order."""
    m = re.match(r'(.*?):(\d+)(?::(\d+))?', where)
    return (m.group(1), int(m.group(2)), int(m.group(3) or 0), where) if m else (where, 0, 0, where)


if __name__ == '__main__':
    sys.exit(main())
