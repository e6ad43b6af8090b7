"""The hook checker on a small tree: what it takes as filled, what it reports as empty."""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'hooks_filled.py')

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
}


class HookChecker(unittest.TestCase):
    def run_checker(self, left_empty):
        with tempfile.TemporaryDirectory() as root:
            for path, text in TREE.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), 'w', encoding='utf-8') as fh:
                    fh.write(textwrap.dedent(text))
            listed = os.path.join(root, 'left_empty.txt')
            with open(listed, 'w', encoding='utf-8') as fh:
                fh.write(left_empty)
            run = subprocess.run([sys.executable, CHECKER, root, '--list', '--left-empty', listed],
                                 capture_output=True, text=True, timeout=120)
        lines = {}
        for line in run.stdout.splitlines():
            parts = line.split()
            if len(parts) >= 2 and parts[0] in ('filled', 'empty', 'EMPTY', 'STALE'):
                lines[parts[1]] = parts[0]
        return run.returncode, lines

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
            'Owner::Hooks.ping': 'filled',
            'Owner::Hooks.pong': 'EMPTY',          # only OtherHooks.pong is assigned
            'OtherHooks.closed': 'filled',
            'OtherHooks.pong': 'filled',
        }
        for key, state in expected.items():
            with self.subTest(hook=key):
                self.assertEqual(lines.get(key), state)
        self.assertEqual(code, 1)

    def test_a_listed_hook_that_is_filled_is_stale(self):
        code, lines = self.run_checker('ThingHooks.shown no longer empty\n')
        self.assertEqual(lines.get('ThingHooks.shown'), 'STALE')
        self.assertEqual(code, 1)


if __name__ == '__main__':
    unittest.main()
