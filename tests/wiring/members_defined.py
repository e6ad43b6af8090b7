#!/usr/bin/env python3
"""Every member function a class of the program declares is defined somewhere.

A member function declared and never defined links as long as nothing calls it: it tells the
reader of the class of a behaviour that the program does not have. The check reads every class
of the program's own sources (tests, benchmarks and tools left out) with the hook check's reader
(comments, literals and code the preprocessor leaves out are blanked) and lists each member
function that has neither a body in its class nor a definition `Class::name(...)` in any file.
Pure virtual functions (`= 0`), defaulted and deleted ones, friends and Qt's signals (their
bodies are generated) are not asked for a definition.
Usage: members_defined.py SOURCE_DIR
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hooks_filled  # noqa: E402  (the program's reader)

# `operator` and its symbol, up to its parameter list: `operator==(`, `operator()(`, `operator[](`,
# `operator bool(`.
OPERATOR_NAME = r'operator\s*(?:\(\s*\)|\[\s*\]|[^\s\w()]+|\s+[A-Za-z_][\w:<>*&\s]*?)'
OPERATOR = re.compile(r'\b' + OPERATOR_NAME.replace('(?:', '(', 1) + r'\s*\(')
SIGNALS = re.compile(r'^\s*(?:signals|Q_SIGNALS)\s*:')
ACCESS = re.compile(r'^\s*(?:public|protected|private)(?:\s+(?:slots|Q_SLOTS))?\s*:')


def class_body_pieces(text, scope):
    """The declarations at the top level of a class body, each with whether it is in a signals
    section and whether it carries a body of its own."""
    body_start, body_end = scope.open + 1, scope.close
    pieces = []
    cur = []
    depth = 0
    in_signals = False
    i = body_start
    while i < body_end:
        c = text[i]
        if depth == 0 and c in ';{':
            piece = ''.join(cur)
            if c == '{':
                close = hooks_filled.matching(text, i, '{', '}', 1)
                if close < 0:
                    break
                pieces.append((piece, in_signals, True))
                i = close + 1
                # An inline body ends the piece; a `};` after a nested type is part of it.
                while i < body_end and text[i].isspace():
                    i += 1
                if i < body_end and text[i] == ';':
                    i += 1
                cur = []
                continue
            pieces.append((piece, in_signals, False))
            cur = []
            i += 1
            continue
        if depth == 0 and c == ':' and text[i - 1:i + 1] != '::' and text[i:i + 2] != '::':
            label = ''.join(cur)
            if SIGNALS.match(label + ':'):
                in_signals = True
                cur = []
                i += 1
                continue
            if ACCESS.match(label + ':'):
                in_signals = False
                cur = []
                i += 1
                continue
        if c in '([':
            depth += 1
        elif c in ')]':
            depth -= 1
        cur.append(c)
        i += 1
    return pieces


def declared_function(piece):
    """(name, parameter count) of the member function a declaration declares, or None (a data member, a type,
    a friend, a macro, a pure virtual, defaulted or deleted function)."""
    p = re.sub(r'\bQ_\w+\s*(?:\([^()]*\))?', ' ', piece).strip()
    p = re.sub(r'^template\s*<[^;{}]*?>\s*', '', p)
    if not p or re.match(r'(?:using|typedef|friend|enum|struct|class|union|static_assert)\b', p):
        return None
    # An operator's own symbol (`==`, `<`, `()`, `[]`) would be read as an initializer, a template's
    # angle or the parameter list: the name is read whole first and the parameters follow it.
    op = OPERATOR.search(p)
    if op:
        masked = hooks_filled.Program.mask_angles(p[:op.start()]) + ' ' * (len(p) - op.start())
        paren = op.end() - 1
        name = 'operator' + re.sub(r'\s+', '', op.group(1))
        start = op.start()
    else:
        masked = hooks_filled.Program.mask_angles(p)
        paren = masked.find('(')
        eq = masked.find('=')
        if paren < 0 or (0 <= eq < paren):
            return None
        # A pointer to a function (`void (*f)(...)`) or an array sized by an expression is data.
        if re.match(r'\s*[*&]', p[paren + 1:]) or masked[:paren].count('[') > masked[:paren].count(']'):
            return None
        m = re.search(r'(~?\w+)\s*$', masked[:paren])
        if not m or re.match(r'^[A-Z][A-Z0-9_]+$', m.group(1)):
            return None  # a macro's use
        name, start = m.group(1), m.start()
    close = hooks_filled.matching(p, paren, '(', ')', 1)
    tail = p[close + 1:] if close > 0 else ''
    if re.search(r'=\s*(?:0|default|delete)\s*$', tail):
        return None
    before = masked[:start].strip()
    # `std::function<void()> hook` is a data member; `Type name(args)` with no type before the
    # name is a constructor or a destructor.
    if re.search(r'[=]', before):
        return None
    return name, parameter_count(p[paren + 1:close] if close > 0 else '')


def parameter_count(params):
    """How many parameters a parameter list holds (`void` and nothing: none)."""
    params = params.strip()
    if not params or params == 'void':
        return 0
    return len(hooks_filled.split_top(params))


def main():
    root = sys.argv[1]
    prog = hooks_filled.Program(root)
    defined = set()   # (class, name, parameter count) of each definition written out of its class
    definition = re.compile(r'\b((?:\w+\s*(?:<[^<>;{}()]*(?:<[^<>;{}()]*>[^<>;{}()]*)*>)?\s*::\s*)+)'
                            r'(' + OPERATOR_NAME + r'|~?\w+)\s*\(')
    for f in prog.files:
        text = prog.code[f]
        for m in definition.finditer(text):
            open_ = m.end() - 1
            close = hooks_filled.matching(text, open_, '(', ')', 1)
            if close < 0:
                continue
            after = text[close + 1:close + 400]
            if not re.match(r'\s*(?:const\s*)?(?:&{1,2}\s*)?(?:noexcept(?:\([^()]*\))?\s*)?(?:->[^{;]*)?'
                            r'(?:\{|:(?!:)|=\s*default)', after):
                continue
            chain = re.sub(r'\s+', '', m.group(1))[:-2]
            while '<' in chain:
                cut = re.sub(r'<[^<>]*>', '', chain)
                if cut == chain:
                    break
                chain = cut
            params = text[open_ + 1:close]
            defined.add((chain.split('::')[-1], re.sub(r'\s+', '', m.group(2)), parameter_count(params)))
    missing = []
    for cls in prog.classes.values():
        text = prog.code[cls.file]
        short = cls.full.split('::')[-1]
        for piece, in_signals, has_body in class_body_pieces(text, cls.scope):
            if in_signals or has_body:
                continue
            declared = declared_function(piece)
            if declared is None:
                continue
            name, count = declared
            if (short, name, count) in defined:
                continue
            at = cls.scope.open + 1 + text[cls.scope.open + 1:cls.scope.close].find(piece.strip()[:60])
            line = text.count('\n', 0, at) + 1
            missing.append(f'{cls.file}:{line}: {cls.full}::{name} is declared and defined nowhere')
    for m in sorted(missing):
        print(m)
    print(f'{len(prog.classes)} classes: {len(missing)} member functions declared and defined nowhere')
    return 1 if missing else 0


if __name__ == '__main__':
    sys.exit(main())
