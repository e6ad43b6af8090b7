"""The hook checker on a small tree and on the program's own sources with one fill taken out:
what it takes as filled, what it reports as empty."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKER = os.path.join(HERE, 'hooks_filled.py')
SOURCE = os.path.normpath(os.path.join(HERE, '..', '..'))
LEFT_EMPTY = os.path.join(HERE, 'hooks_left_empty.txt')

TREE = {
    'things/thing.h': '''
        #pragma once
        #include <functional>
        struct ThingHooks {
            std::function<void()> shown;      // assigned by the wiring
            std::function<void()> closed;     // only OtherHooks.closed is assigned
            std::function<int()> count = [] { return 0; };
            std::function<void()> picked;     // designated initializer
            std::function<void()> slotted;    // answered through a slot
            std::function<void()> filledOnce; // a filler call
            std::function<int()> asked;       // the caller answers itself when unset
            std::function<void()> inTestsOnly;
            std::function<void()> leftOnPurpose;
            std::function<void()> cleared{};  // an empty initializer fills nothing
        };
        class Owner {
        public:
            struct Hooks {
                std::function<void()> ping;
                std::function<void()> pong;
            };
            Hooks m_hooks;
            int ask() const;
        };
    ''',
    'things/thing.cpp': '''
        #include "things/thing.h"
        int Owner::ask() const { return 0; }
        int answer(const ThingHooks &h)
        {
            if (h.asked)
                return h.asked();
            return 7;
        }
    ''',
    'other/other.h': '''
        #pragma once
        #include <functional>
        struct OtherHooks {
            std::function<void()> closed;
            std::function<void()> pong;
        };
        template <typename S> struct HookSlot { HookSlot(std::function<S> &) {} };
        struct Entries { HookSlot<void()> answerMe; };
    ''',
    'app/wiring.cpp': '''
        #include "things/thing.h"
        #include "other/other.h"
        template <typename H, typename V> void FillUnsetHook(H &h, V v) { if (!h) h = v; }
        void wire(ThingHooks &h, OtherHooks &o, Owner &owner)
        {
            h.shown = [] {};
            o.closed = [] {};
            o.pong = [] {};
            owner.m_hooks.ping = [] {};
            ThingHooks d{.picked = [] {}};
            Entries e{.answerMe = h.slotted};
            FillUnsetHook(h.filledOnce, [] {});
        }
    ''',
    'tests/thing_test.cpp': '''
        #include "things/thing.h"
        void fill(ThingHooks &h) { h.inTestsOnly = [] {}; }
    ''',
    # A service's relay members, of a class that is no hooks structure, filled through the
    # program's owning pointer in another file.
    'info/infoservice.h': '''
        #pragma once
        #include <functional>
        namespace qor::info {
        class InfoService {
        public:
            std::function<bool(int, double &)> bodyPosition;
            std::function<void()> showImage, showChart;
            int shown() const;
        };
        }
    ''',
    'app/services.h': '''
        #pragma once
        #include <memory>
        #include "info/infoservice.h"
        namespace qor::app {
        class Services {
        public:
            Services();
        private:
            std::unique_ptr<info::InfoService> m_info;
        };
        }
    ''',
    'app/services.cpp': '''
        #include "app/services.h"
        namespace qor::app {
        Services::Services() : m_info(std::make_unique<info::InfoService>())
        {
            m_info->bodyPosition = [](int, double &d) { d = 1.5; return true; };
            m_info->showImage = [] {};
        }
        }
    ''',
    # Two nested Hooks structures with members of the same names, both seen by one file.
    'mount/link.h': '''
        #pragma once
        #include <functional>
        namespace qor::telescope {
        class Link {
        public:
            struct Hooks {
                std::function<void(int)> queueLamp;
                std::function<void()> pollTick;
                std::function<void(int)> parkLamp;
            };
            void setHooks(Hooks hooks);
        };
        }
    ''',
    'mount/session.h': '''
        #pragma once
        #include <functional>
        #include "mount/link.h"
        namespace qor::telescope {
        class Session {
        public:
            struct Hooks {
                std::function<void(int)> queueLamp;
                std::function<void(int)> parkLamp;
                std::function<void()> pollTick;
            };
            Session();
            Hooks hooks;
        private:
            Link m_link;
        };
        }
    ''',
    'mount/session.cpp': '''
        #include "mount/session.h"
        namespace qor::telescope {
        Session::Session()
        {
            Link::Hooks lh;
            lh.pollTick = [] {};
            lh.parkLamp = [this](int c) {
                if (hooks.parkLamp)
                    hooks.parkLamp(c);
            };
            m_link.setHooks(lh);
        }
        }
    ''',
    'mount/windows.cpp': '''
        #include "mount/session.h"
        namespace qor::telescope {
        void wireWindows(Session &session)
        {
            Session &m_mount = session;
            m_mount.hooks.queueLamp = [](int) {};
            m_mount.hooks.parkLamp = [](int) {};
        }
        }
    ''',
}


def write_tree(root, tree):
    for path, text in tree.items():
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), 'w', encoding='utf-8') as fh:
            fh.write(textwrap.dedent(text))


def states(stdout):
    lines = {}
    for line in stdout.splitlines():
        parts = line.split()
        if len(parts) >= 2 and parts[0] in ('filled', 'empty', 'EMPTY', 'STALE'):
            lines[parts[1]] = parts[0]
    return lines


class HookChecker(unittest.TestCase):
    def run_checker(self, left_empty):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, TREE)
            listed = os.path.join(root, 'left_empty.txt')
            with open(listed, 'w', encoding='utf-8') as fh:
                fh.write(left_empty)
            run = subprocess.run([sys.executable, CHECKER, root, '--list', '--left-empty', listed],
                                 capture_output=True, text=True, timeout=120)
        return run.returncode, states(run.stdout)

    def test_each_way_of_filling_and_each_gap(self):
        code, lines = self.run_checker('ThingHooks.leftOnPurpose the fixture leaves it\n')
        expected = {
            'ThingHooks.shown': 'filled',
            'ThingHooks.closed': 'EMPTY',          # a same-named member of another structure
            'ThingHooks.count': 'filled',          # default member initializer
            'ThingHooks.picked': 'filled',
            'ThingHooks.slotted': 'filled',
            'ThingHooks.filledOnce': 'filled',
            'ThingHooks.asked': 'filled',          # the caller's own answer
            'ThingHooks.inTestsOnly': 'EMPTY',     # a test's fill is not the program's
            'ThingHooks.leftOnPurpose': 'empty',   # listed
            'ThingHooks.cleared': 'EMPTY',
            'Owner::Hooks.ping': 'filled',
            'Owner::Hooks.pong': 'EMPTY',          # only OtherHooks.pong is assigned
            'OtherHooks.closed': 'filled',
            'OtherHooks.pong': 'filled',
            # Relay members of a class that is no hooks structure.
            'qor::info::InfoService.bodyPosition': 'filled',
            'qor::info::InfoService.showImage': 'filled',
            'qor::info::InfoService.showChart': 'EMPTY',
            # Nested structures told apart by their full names.
            'qor::telescope::Link::Hooks.pollTick': 'filled',
            'qor::telescope::Link::Hooks.parkLamp': 'filled',
            'qor::telescope::Link::Hooks.queueLamp': 'EMPTY',     # only Session::Hooks.queueLamp is
            'qor::telescope::Session::Hooks.queueLamp': 'filled',
            'qor::telescope::Session::Hooks.parkLamp': 'filled',
            'qor::telescope::Session::Hooks.pollTick': 'EMPTY',   # only Link::Hooks.pollTick is
        }
        for key, state in expected.items():
            with self.subTest(hook=key):
                self.assertEqual(lines.get(key), state)
        self.assertEqual(code, 1)

    def test_a_listed_hook_that_is_filled_is_stale(self):
        code, lines = self.run_checker('ThingHooks.shown no longer empty\n')
        self.assertEqual(lines.get('ThingHooks.shown'), 'STALE')
        self.assertEqual(code, 1)


def cut_statement(text, start):
    """The text without the statement that begins at start (through its closing `;`)."""
    depth, i = 0, start
    while i < len(text):
        c = text[i]
        if c in '({[':
            depth += 1
        elif c in ')}]':
            depth -= 1
        elif c == ';' and depth == 0:
            return text[:start] + text[i + 1:]
        i += 1
    raise AssertionError('no end of statement')


def remove_fill(pattern):
    def change(text):
        m = re.search(pattern, text)
        if not m:
            return None
        return cut_statement(text, m.start())
    return change


def add_member(after, member):
    def change(text):
        m = re.search(after, text)
        if not m:
            return None
        return text[:m.end()] + '\n' + member + '\n' + text[m.end():]
    return change


# Each change the running program would feel, and the hook the check must then name.
MUTATIONS = {
    # Without it an asteroid's or comet's distance reads 0 AU.
    'asteroid and comet position': (
        'app/services.cpp', remove_fill(r'm_objectInfo->asteroidCometPosition\s*='),
        'qor::info::ObjectInformationService.asteroidCometPosition'),
    # Without it the hand controller's queue lamp stays grey.
    'queue lamp of the serial link': (
        'telescope/wiring/mountsession.cpp', remove_fill(r'\blh\.queueLamp\s*='),
        'qor::telescope::MountLink::Hooks.queueLamp'),
    # A member of a nested Hooks named like one that another nested Hooks has, filled in a
    # file that sees both.
    'member named like another structure\'s': (
        'telescope/wiring/mountsession.h',
        add_member(r'struct Hooks \{', '        std::function<void()> positionParsed;'),
        'qor::telescope::MountSession::Hooks.positionParsed'),
    # The same, where the other structure's member is filled as `x.hooks.name =` in a file
    # that sees both.
    'member named like one filled through another object': (
        'telescope/mount/mountlink.h',
        add_member(r'struct Hooks \{', '        std::function<void(telescope::LinkHealth)> linkHealthChanged;'),
        'qor::telescope::MountLink::Hooks.linkHealthChanged'),
    # A new relay member of a service class that nothing fills.
    'new relay member of a service': (
        'info/wiring/objectinformation.h',
        add_member(r'std::function<void\(\)> showImage;', '    std::function<void()> showEphemeris;'),
        'qor::info::ObjectInformationService.showEphemeris'),
}


class ProgramWithAFillTakenOut(unittest.TestCase):
    """The program's own sources, one fill taken out or one member added at a time: the check
    fails and names the hook."""

    def test_each_change_fails_the_check(self):
        sys.path.insert(0, HERE)
        try:
            import hooks_filled
        finally:
            sys.path.pop(0)
        files = hooks_filled.sources(SOURCE)
        with tempfile.TemporaryDirectory() as scratch:
            runs = {}
            for name, (path, change, _) in MUTATIONS.items():
                root = os.path.join(scratch, re.sub(r'\W+', '_', name))
                for f in files:
                    os.makedirs(os.path.join(root, os.path.dirname(f)), exist_ok=True)
                    shutil.copyfile(os.path.join(SOURCE, f), os.path.join(root, f))
                with open(os.path.join(root, path), encoding='utf-8') as fh:
                    changed = change(fh.read())
                self.assertIsNotNone(changed, f'{name}: {path} no longer has the text this case changes')
                with open(os.path.join(root, path), 'w', encoding='utf-8') as fh:
                    fh.write(changed)
                runs[name] = subprocess.Popen([sys.executable, CHECKER, root, '--left-empty', LEFT_EMPTY],
                                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            for name, (_, _, hook) in MUTATIONS.items():
                out, err = runs[name].communicate(timeout=280)
                with self.subTest(change=name):
                    self.assertEqual(runs[name].returncode, 1, out[-2000:] + err[-2000:])
                    self.assertEqual(states(out).get(hook), 'EMPTY', out[-2000:] + err[-2000:])


if __name__ == '__main__':
    unittest.main()
