"""The hook checker on a small tree and on the program's own sources with one fill taken out:
what it takes as filled, what it reports as empty."""
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import textwrap
import time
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
            std::function<int()> askedOrZero; // h.x ? h.x() : 0
            std::function<void()> askedOrSaid; // if (h.x) h.x(); else said(219);
            std::function<void()> askedAndFilled; // a call site beside a real fill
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
        void said(int);
        int zero(const ThingHooks &h) { return h.askedOrZero ? h.askedOrZero() : 0; }
        void run(const ThingHooks &h)
        {
            if (h.askedOrSaid)
                h.askedOrSaid();
            else
                said(219);
            if (h.askedAndFilled) {
                h.askedAndFilled();
            } else {
                said(220);
            }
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
        void run();
        void wire(ThingHooks &h, OtherHooks &o, Owner &owner)
        {
            h.shown = [] { run(); };
            o.closed = [] { run(); };
            o.pong = [] { run(); };
            owner.m_hooks.ping = [] { run(); };
            ThingHooks d{.picked = [] { run(); }};
            Entries e{.answerMe = h.slotted};
            FillUnsetHook(h.filledOnce, [] { run(); });
            h.askedAndFilled = [] { run(); };
        }
    ''',
    # Empty values, copies and code the preprocessor leaves out.
    'values/values.h': '''
        #pragma once
        #include <functional>
        #include <QString>
        struct ValueHooks {
            std::function<void()> resetOnly;        // = nullptr only
            std::function<void()> bracesOnly;       // = {} only
            std::function<void()> resetBesideFill;  // a real fill and a reset
            std::function<void()> idleLambda;       // [] {}
            std::function<QString()> idleDefault;   // [] { return QString(); }
            std::function<int(int)> idleBraces;     // [](int) { return {}; }
            std::function<bool()> answersFalse;     // [] { return false; }: an answer
            std::function<int()> callsOn;           // [] { return compute(); }: a target
            std::function<void()> emptyFunction;    // std::function<void()>()
            std::function<void()> fillerNull;       // FillUnsetHook(h.x, nullptr)
            std::function<void()> copyOfFilled;     // = other.shown
            std::function<void()> copyOfEmpty;      // = other.leftOnPurpose
            std::function<void()> movedCopy;        // = std::move(other.shown)
            std::function<void()> copyOfCopy;       // = h.copyOfFilled
            std::function<void()> copyOfCopyOfEmpty; // = h.copyOfEmpty
            std::function<void()> underIfZero;      // #if 0
            std::function<void()> underWindows;     // #ifdef Q_OS_WIN
            std::function<void()> underElseOfIfOne; // #if 1 ... #else
            std::function<void()> underLinux;       // #ifndef Q_OS_WIN: read
            std::function<void()> underBuildTest;   // #if defined(__SSE2__): either way, read
        };
        class Holder {
        public:
            Holder();
            std::function<void()> m_nulled;
            std::function<void()> m_idle;
            std::function<void()> m_given;
        };
        struct Pair {
            std::function<void()> first;
            std::function<void()> second;
        };
    ''',
    'values/values.cpp': '''
        #include "values/values.h"
        #include "things/thing.h"
        template <typename H, typename V> void FillUnsetHook(H &h, V v) { if (!h) h = v; }
        int compute();
        std::function<void()> makeHook();
        Holder::Holder() : m_nulled(nullptr), m_idle([] {}), m_given(makeHook()) {}
        void wireValues(ValueHooks &h, ThingHooks &other)
        {
            h.resetOnly = nullptr;
            h.bracesOnly = {};
            h.resetBesideFill = [] { compute(); };
            h.resetBesideFill = nullptr;
            h.idleLambda = [] {};
            h.idleDefault = [] { return QString(); };
            h.idleBraces = [](int) { return {}; };
            h.answersFalse = [] { return false; };
            h.callsOn = [] { return compute(); };
            h.emptyFunction = std::function<void()>();
            FillUnsetHook(h.fillerNull, nullptr);
            h.copyOfFilled = other.shown;
            h.copyOfEmpty = other.leftOnPurpose;
            h.movedCopy = std::move(other.shown);
            h.copyOfCopy = h.copyOfFilled;
            h.copyOfCopyOfEmpty = h.copyOfEmpty;
        #if 0
            h.underIfZero = [] { compute(); };
        #endif
        #ifdef Q_OS_WIN
            h.underWindows = [] { compute(); };
        #endif
        #if 1
            compute();
        #else
            h.underElseOfIfOne = [] { compute(); };
        #endif
        #ifndef Q_OS_WIN
            h.underLinux = [] { compute(); };
        #endif
        #if defined(__SSE2__)
            h.underBuildTest = [] { compute(); };
        #endif
            Pair p{[] {}, [] { compute(); }};
        }
    ''',
    # A structure of hooks handed to a member's constructor in a member initializer.
    'import/import.h': '''
        #pragma once
        #include <functional>
        struct ImportEnv {
            int folder;
            std::function<double()> julianDay;
            std::function<void()> runAside;
        };
        class Import {
        public:
            Import(int repository, ImportEnv env);
        };
        class Database {
        public:
            Database();
        private:
            Import m_import;
        };
    ''',
    'import/database.cpp': '''
        #include "import/import.h"
        Database::Database()
            : m_import(1, {2, [] { return 2451545.0; }})
        {
        }
    ''',
    'tests/thing_test.cpp': '''
        #include "things/thing.h"
        void fill(ThingHooks &h) { h.inTestsOnly = [] { run(); }; }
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
        void run();
        Services::Services() : m_info(std::make_unique<info::InfoService>())
        {
            m_info->bodyPosition = [](int, double &d) { d = 1.5; return true; };
            m_info->showImage = [] { run(); };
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
            lh.pollTick = [] { run(); };
            lh.parkLamp = [this](int c) {
                if (hooks.parkLamp)
                    hooks.parkLamp(c);
            };
            m_link.setHooks(lh);
        }
        }
    ''',
    # Fills through references, pointers and copies: a copy that is never handed on dies with
    # its function, and what was put in it never reaches the program's own structure.
    'copies/copies.h': '''
        #pragma once
        #include <functional>
        #include <memory>
        #include <vector>
        struct CopyHooks {
            std::function<void()> viaReference;
            std::function<void()> viaCopy;
            std::function<void()> viaAutoCopy;
            std::function<void()> viaAutoReference;
            std::function<void()> viaPointer;
            std::function<void()> viaAutoPointer;
            std::function<void()> viaCopyHandedBack;
            std::function<void()> viaFreshHandedOn;
            std::function<void()> viaFreshReturned;
            std::function<void()> viaValueParameter;
            std::function<void()> viaValueParameterHandedOn;
            std::function<void()> viaRangeCopy;
            std::function<void()> viaRangeReference;
            std::function<void()> viaFillerOnCopy;
            std::function<void()> viaValueFiller;
            std::function<void()> viaReferenceFiller;
            std::function<void()> viaCaptureCopy;
            std::function<void()> viaCaptureReference;
            std::function<void()> viaFreshPointerHanded;
            std::function<void()> viaFreshPointerDropped;
        };
        class Registry {
        public:
            CopyHooks hooks;
            std::vector<CopyHooks> list;
            void set(CopyHooks h);
            void own(std::unique_ptr<CopyHooks> h);
        };
    ''',
    'copies/copies.cpp': '''
        #include "copies/copies.h"
        template <typename H, typename V> void FillUnsetHook(H &h, V v) { if (!h) h = v; }
        template <typename H, typename V> void fillCopy(H h, V v) { if (!h) h = v; }
        void run();
        void Registry::set(CopyHooks h) { hooks = h; }
        void Registry::own(std::unique_ptr<CopyHooks> h) { hooks = *h; }
        CopyHooks made()
        {
            CopyHooks h;
            h.viaFreshReturned = [] { run(); };
            return h;
        }
        void wireByValue(CopyHooks h)
        {
            h.viaValueParameter = [] { run(); };
        }
        void wireByValueAndHand(CopyHooks h, Registry &reg)
        {
            h.viaValueParameterHandedOn = [] { run(); };
            reg.set(h);
        }
        void wireCopies(Registry &reg)
        {
            CopyHooks &r = reg.hooks;
            r.viaReference = [] { run(); };
            CopyHooks c = reg.hooks;
            c.viaCopy = [] { run(); };
            FillUnsetHook(c.viaFillerOnCopy, [] { run(); });
            auto a = reg.hooks;
            a.viaAutoCopy = [] { run(); };
            auto &ar = reg.hooks;
            ar.viaAutoReference = [] { run(); };
            CopyHooks *p = &reg.hooks;
            p->viaPointer = [] { run(); };
            auto ap = &reg.hooks;
            ap->viaAutoPointer = [] { run(); };
            CopyHooks back = reg.hooks;
            back.viaCopyHandedBack = [] { run(); };
            reg.hooks = back;
            CopyHooks fresh;
            fresh.viaFreshHandedOn = [] { run(); };
            reg.set(std::move(fresh));
            for (CopyHooks each : reg.list)
                each.viaRangeCopy = [] { run(); };
            for (auto &each : reg.list)
                each.viaRangeReference = [] { run(); };
            fillCopy(r.viaValueFiller, [] { run(); });
            auto fill = [](auto &hook, auto value) {
                if (!hook)
                    hook = value;
            };
            fill(r.viaReferenceFiller, [] { run(); });
            auto later = [r]() mutable { r.viaCaptureCopy = [] { run(); }; };
            later();
            auto now = [&r] { r.viaCaptureReference = [] { run(); }; };
            now();
            auto owned = std::make_unique<CopyHooks>();
            owned->viaFreshPointerHanded = [] { run(); };
            reg.own(std::move(owned));
            auto dropped = std::make_unique<CopyHooks>();
            dropped->viaFreshPointerDropped = [] { run(); };
        }
    ''',
    'mount/windows.cpp': '''
        #include "mount/session.h"
        namespace qor::telescope {
        void run();
        void wireWindows(Session &session)
        {
            Session &m_mount = session;
            m_mount.hooks.queueLamp = [](int) { run(); };
            m_mount.hooks.parkLamp = [](int) { run(); };
        }
        }
    ''',
}


def checker():
    """The check's module, read as the tests' own import."""
    sys.path.insert(0, HERE)
    try:
        import hooks_filled
    finally:
        sys.path.pop(0)
    return hooks_filled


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
            # A call site, guarded or not, is never a fill.
            'ThingHooks.asked': 'EMPTY',
            'ThingHooks.askedOrZero': 'EMPTY',
            'ThingHooks.askedOrSaid': 'EMPTY',
            'ThingHooks.askedAndFilled': 'filled',
            # Positional items of an aggregate handed to a member's constructor.
            'ImportEnv.julianDay': 'filled',
            'ImportEnv.runAside': 'EMPTY',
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
            # An empty value is no fill; a reset beside a real fill leaves it filled.
            'ValueHooks.resetOnly': 'EMPTY',
            'ValueHooks.bracesOnly': 'EMPTY',
            'ValueHooks.resetBesideFill': 'filled',
            'ValueHooks.idleLambda': 'EMPTY',
            'ValueHooks.idleDefault': 'EMPTY',
            'ValueHooks.idleBraces': 'EMPTY',
            'ValueHooks.answersFalse': 'filled',
            'ValueHooks.callsOn': 'filled',
            'ValueHooks.emptyFunction': 'EMPTY',
            'ValueHooks.fillerNull': 'EMPTY',
            'Holder.m_nulled': 'EMPTY',
            'Holder.m_idle': 'EMPTY',
            'Holder.m_given': 'filled',
            'Pair.first': 'EMPTY',
            'Pair.second': 'filled',
            # A copy fills only when what it copies is filled.
            'ValueHooks.copyOfFilled': 'filled',
            'ValueHooks.copyOfEmpty': 'EMPTY',
            'ValueHooks.movedCopy': 'filled',
            'ValueHooks.copyOfCopy': 'filled',
            'ValueHooks.copyOfCopyOfEmpty': 'EMPTY',
            # A fill reaches the program through a reference, a pointer or a copy handed on; a
            # copy that goes nowhere (a local, a parameter, a loop's element, a lambda's capture
            # held by value, a filler taking the hook by value) fills nothing.
            'CopyHooks.viaReference': 'filled',
            'CopyHooks.viaCopy': 'EMPTY',
            'CopyHooks.viaAutoCopy': 'EMPTY',
            'CopyHooks.viaAutoReference': 'filled',
            'CopyHooks.viaPointer': 'filled',
            'CopyHooks.viaAutoPointer': 'filled',
            'CopyHooks.viaCopyHandedBack': 'filled',
            'CopyHooks.viaFreshHandedOn': 'filled',
            'CopyHooks.viaFreshReturned': 'filled',
            'CopyHooks.viaValueParameter': 'EMPTY',
            'CopyHooks.viaValueParameterHandedOn': 'filled',
            'CopyHooks.viaRangeCopy': 'EMPTY',
            'CopyHooks.viaRangeReference': 'filled',
            'CopyHooks.viaFillerOnCopy': 'EMPTY',
            'CopyHooks.viaValueFiller': 'EMPTY',
            'CopyHooks.viaReferenceFiller': 'filled',
            'CopyHooks.viaCaptureCopy': 'EMPTY',
            'CopyHooks.viaCaptureReference': 'filled',
            'CopyHooks.viaFreshPointerHanded': 'filled',
            'CopyHooks.viaFreshPointerDropped': 'EMPTY',
            # What the preprocessor leaves out fills nothing; what it may keep counts.
            'ValueHooks.underIfZero': 'EMPTY',
            'ValueHooks.underWindows': 'EMPTY',
            'ValueHooks.underElseOfIfOne': 'EMPTY',
            'ValueHooks.underLinux': 'filled',
            'ValueHooks.underBuildTest': 'filled',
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


def remove_designated(member):
    """The text without the designated item `.member = ...` (through its comma)."""
    def change(text):
        m = re.search(r'\.' + member + r'\s*=', text)
        if not m:
            return None
        return text[:m.start()] + text[item_end(text, m.start()):]
    return change


def item_end(text, start):
    """The end of the list item that begins at start: past its comma, or at the closing bracket."""
    depth, i = 0, start
    while i < len(text):
        c = text[i]
        if c in '({[':
            depth += 1
        elif c in ')}]':
            if depth == 0:
                return i
            depth -= 1
        elif c == ',' and depth == 0:
            return i + 1
        i += 1
    raise AssertionError('no end of item')


def add_member(after, member):
    def change(text):
        m = re.search(after, text)
        if not m:
            return None
        return text[:m.end()] + '\n' + member + '\n' + text[m.end():]
    return change


def replaced(pattern, by):
    """The text with the one place pattern finds replaced by `by`."""
    def change(text):
        m = re.search(pattern, text)
        if not m:
            return None
        return text[:m.start()] + by + text[m.end():]
    return change


def wrapped(pattern, before, after):
    """The statement that pattern finds put between two preprocessor lines."""
    def change(text):
        m = re.search(pattern, text)
        assert m, 'no ' + pattern
        start = text.rfind('\n', 0, m.start()) + 1
        end = statement_end(text, m.start())
        return text[:start] + before + '\n' + text[start:end] + '\n' + after + text[end:]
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
    # The fills a user met as missing while the check stayed green: each is beside a call site
    # that answers for the empty hook ("pas encore disponible", a placeholder date, nothing).
    'camera temperature of the program editor': (
        'observatory/windows/programeditorwiring.cpp', remove_fill(r'services\.cameraTemperature\s*='),
        'qor::observatory::ProgramEditorServices.cameraTemperature'),
    'chart menu Image': (
        'app/wiring.cpp', remove_designated('showObjectImage'),
        'qor::chart::ChartActionTargets.showObjectImage'),
    'chart menu Observation': (
        'app/wiring.cpp', remove_designated('listUserFiles'),
        'qor::chart::ChartActionTargets.listUserFiles'),
    'side panel distance button': (
        'app/wiring.cpp', remove_fill(r'FillUnsetHook\(panel->showDistanceInformation,'),
        'qor::chart::SidePanel.showDistanceInformation'),
    'serial telescope clock': (
        'telescope/wiring/mountsession.cpp', remove_fill(r'\bsh\.julianDayNow\s*='),
        'qor::telescope::SerialTelescope::Hooks.julianDayNow'),
    'start argument image processing': (
        'app/services.cpp', remove_fill(r'handlers\.imageProcessing\s*='),
        'qor::core::StartArgumentHandlers.imageProcessing'),
    # Fills into a copy of the structure, which dies with the function that made it: the
    # command table's targets, the chart engine's hooks, the start-up hooks' filler and the
    # program's filler taking the hook by value.
    'command targets filled through a copy': (
        'app/wiring.cpp', replaced(r'CommandTargets\s*&\s*t\s*=\s*commands\.targets;', 'CommandTargets t = commands.targets;'),
        'qor::app::CommandTargets.options'),
    'command targets filled through an auto copy': (
        'app/wiring.cpp', replaced(r'CommandTargets\s*&\s*t\s*=\s*commands\.targets;', 'auto t = commands.targets;'),
        'qor::app::CommandTargets.focusQuickSearch'),
    'chart engine hooks filled through a copy': (
        'app/services.cpp', replaced(r'chart::ChartEngineHooks\s*&\s*h\s*=\s*engine\.hooks;',
                                     'chart::ChartEngineHooks h = engine.hooks;'),
        'qor::chart::ChartEngineHooks.pictureSize'),
    'start-up filler taking the hook by value': (
        'app/services.cpp', replaced(r'auto fill = \[\]\(auto &hook, auto value\)', 'auto fill = [](auto hook, auto value)'),
        'qor::app::StartupHooks.checkDataFolder'),
    'program filler taking the hook by value': (
        'core/wiring/hookfill.h', replaced(r'void FillUnsetHook\(H &hook, V value\)', 'void FillUnsetHook(H hook, V value)'),
        'qor::app::CommandTargets.options'),
    # Fills the preprocessor leaves out.
    'asteroid and comet position under #if 0': (
        'app/services.cpp', wrapped(r'm_objectInfo->asteroidCometPosition\s*=', '#if 0', '#endif'),
        'qor::info::ObjectInformationService.asteroidCometPosition'),
    'camera temperature for Windows only': (
        'observatory/windows/programeditorwiring.cpp',
        wrapped(r'services\.cameraTemperature\s*=', '#ifdef Q_OS_WIN', '#endif'),
        'qor::observatory::ProgramEditorServices.cameraTemperature'),
}


class ProgramWithAFillTakenOut(unittest.TestCase):
    """The program's own sources, one fill taken out or one member added at a time: the check
    fails and names the hook."""

    def test_each_change_fails_the_check(self):
        files = checker().sources(SOURCE)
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


# --- Every fill the check knows of, taken out -------------------------------------------------
# The check counts a place as a fill only where the place gives the hook a target. Each hook's
# fills are cut out of the program's text here, by this test's own reading of each place (not
# the check's), and the check must then find the hook empty. A place that is no fill (a call
# site, guarded or not) fails the test at once; a fill the check does not see, or a call site it
# still counts, leaves the hook filled and fails it too.

BUDGET_SECONDS = float(os.environ.get('QOR_HOOK_FILLS_SECONDS', '180'))


def blank(text, start, end, put=''):
    """text[start:end] replaced by put and spaces, its line breaks kept: every other place of
    the file stays where it was."""
    lines = re.sub(r'[^\n]', ' ', text[start:end]).split('\n')
    if put:
        fits = [k for k, l in enumerate(lines) if len(l) >= len(put)]
        assert fits, f'no room for {put} in {text[start:end]!r}'
        lines[fits[0]] = put + lines[fits[0]][len(put):]
    return text[:start] + '\n'.join(lines) + text[end:]


def statement_end(text, start):
    """The index past the `;` that ends the statement beginning at start."""
    depth, i = 0, start
    while i < len(text):
        c = text[i]
        if c in '({[':
            depth += 1
        elif c in ')}]':
            depth -= 1
            if depth < 0:
                return i
        elif c == ';' and depth == 0:
            return i + 1
        i += 1
    raise AssertionError('no end of statement')


def chain_start(text, end):
    """The start of the object chain (`a.b()->c[i].`) that ends at end."""
    i = end
    while True:
        k = i
        while k > 0 and text[k - 1].isspace():
            k -= 1
        if text[k - 1:k] == '.' and not text[k - 2:k - 1].isspace() or text[k - 2:k] == '->' or text[k - 2:k] == '::':
            k -= 1 if text[k - 1] == '.' else 2
            while k > 0 and text[k - 1].isspace():
                k -= 1
            while k > 0 and text[k - 1] in ')]>':
                o = {')': '(', ']': '[', '>': '<'}[text[k - 1]]
                depth, j = 0, k - 1
                while j >= 0:
                    if text[j] == text[k - 1]:
                        depth += 1
                    elif text[j] == o:
                        depth -= 1
                        if depth == 0:
                            break
                    j -= 1
                k = j
                while k > 0 and text[k - 1].isspace():
                    k -= 1
            while k > 0 and (text[k - 1].isalnum() or text[k - 1] == '_'):
                k -= 1
            while k > 0 and text[k - 1] in '*(' and text[k - 1] == '*':
                k -= 1
            i = k
            continue
        return i


def designated_item(text, pos):
    """The start of the designated item `.field = ...` whose value holds pos, or None."""
    depth, i = 0, pos - 1
    while i >= 0:
        c = text[i]
        if c in ')}]':
            depth += 1
        elif c in '({[':
            if depth == 0:
                return None
            depth -= 1
        elif c in ',;' and depth == 0:
            return None
        elif c == '=' and depth == 0 and text[i - 1:i] not in '=!<>':
            m = re.search(r'(?:^|[{(,]\s*)(\.\w+\s*)$', text[max(0, i - 200):i])
            return i - len(m.group(1)) if m else None
        i -= 1
    return None


def take_out(text, pos, member, default):
    """text with the fill of `member` at pos cut out; raises AssertionError when the place is
    no fill of that member."""
    word = re.match(r'\w+', text[pos:])
    after = text[pos + len(word.group(0)):] if word else text[pos:]
    nxt = after.lstrip()[:2]
    if default:
        m = re.match(member + r'\s*(=|\{)', text[pos:])
        assert m, 'no default initializer of ' + member
        init = pos + m.start(1)
        end = statement_end(text, init) - 1
        if text[end:end + 1] != ';':
            end = item_end(text, init) - 1
        return blank(text, init, end)
    if text[pos] == '.':
        # A slot list's designated item.
        assert re.match(r'\.\w+\s*=', text[pos:]), 'no designated item'
        return blank(text, pos, item_end(text, pos))
    if word and word.group(0) == member:
        k = pos
        while k > 0 and text[k - 1].isspace():
            k -= 1
        before = text[:k]
        if nxt[:1] == '=' and nxt != '==':
            if before.endswith('.') and not re.search(r'[\w)\]]\s*\.$', before):
                return blank(text, k - 1, item_end(text, k - 1))  # `.member = x` in braces
            return blank(text, chain_start(text, pos), statement_end(text, pos))
        if re.search(r'&\s*(?:\w+\s*::\s*)+$', before):
            start = before.rindex('&')
            return blank(text, start, pos + len(member), 'nullptr')
        if nxt[:1] in '({' and before.endswith((':', ',')) and not before.endswith('::'):
            # A constructor's member initializer: its target goes.
            o = pos + len(member) + len(after) - len(after.lstrip())
            close = matching_close(text, o)
            return blank(text, o + 1, close)
        # The chain ends here: it is handed to a filler, a slot or a slot list's item.
        start = chain_start(text, pos)
        return take_out_handed(text, start, pos + len(member))
    # The place starts a chain or an item.
    m = re.match(r'[\w.\->()\[\]:*&\s]*?\b' + member + r'\b(?!\s*[(?=])', text[pos:pos + 300])
    if m and re.match(r'\s*[,)}]', text[pos + m.end():]) and m.group(0).count('(') == m.group(0).count(')'):
        return take_out_handed(text, pos, pos + m.end())
    # A positional item of an aggregate: it gives way to an empty one.
    return blank(text, pos, item_end(text, pos) - (text[item_end(text, pos) - 1] == ','), '{}')


def take_out_handed(text, start, end):
    """A chain `start..end` ending in the hook, handed on: the filler's statement goes, a slot
    list's item goes, a slot's argument goes."""
    before = text[:start].rstrip()
    call = re.search(r'\b(\w+)\s*(?:<[^;]*?>)?\s*\($', before)
    assert not re.match(r'\s*(?:\(|\?)', text[end:]), 'a call site, which is no fill: ' + text[start:end + 40]
    if call and re.match(r'(?:\w*[Ff]ill\w*|take)$', call.group(1)):
        return blank(text, call.start(1), statement_end(text, call.start(1)))
    item = designated_item(text, start)
    if item is not None:
        return blank(text, item, item_end(text, item))
    if call and call.group(1) == 'HookSlot':
        return blank(text, start, end)
    # A positional item (a slot list handed `{a.b, c.d}`).
    return blank(text, start, end, '{}')


def matching_close(text, o):
    close_ch = {'(': ')', '{': '}'}[text[o]]
    depth = 0
    for i in range(o, len(text)):
        if text[i] == text[o]:
            depth += 1
        elif text[i] == close_ch:
            depth -= 1
            if depth == 0:
                return i
    raise AssertionError('no closing bracket')


def places(where_list):
    """[(file, offset line, column, default)] of a hook's fills as the listing gives them."""
    out = []
    for where in where_list:
        m = re.match(r'(.*?):(\d+):(\d+)( \(default\))?', where)
        assert m, 'a fill without its place: ' + where
        out.append((m.group(1), int(m.group(2)), int(m.group(3)), bool(m.group(4))))
    return out


def offset(text, line, column):
    at = 0
    for _ in range(line - 1):
        at = text.index('\n', at) + 1
    return at + column - 1


class ProgramRead(unittest.TestCase):
    """The program's own sources read once by the check; a changed text read again in place."""

    @classmethod
    def setUpClass(cls):
        cls.hf = checker()
        cls.fills = cls.hf.Fills(cls.hf.Program(SOURCE))
        cls.hooks = cls.fills.hooks()[0]

    def verdict(self, changed):
        """The hooks and their fills with {file: text} read in place of those files."""
        original = {f: (self.fills.prog.code[f], self.fills.per_file[f]) for f in changed}
        try:
            for f, text in changed.items():
                self.fills.replace(f, text)
            return self.fills.hooks()[0]
        finally:
            for f, (text, scanned) in original.items():
                self.fills.replace(f, text, scanned)


class EveryFillTakenOut(ProgramRead):
    """Each hook's fills in the program taken out, one hook at a time: the check finds it empty.
    All hooks when the time allows, a random sample otherwise (a new one each run)."""

    def cut(self, key, where):
        """{file: text with the hook's fills cut out}. A place that gives the hook an empty value
        (a reset beside a real fill) stays: it fills nothing."""
        code = self.fills.prog.code
        changed = {}
        for f, line, column, default in sorted(places(where), key=lambda p: (p[0], -p[1], -p[2])):
            text = changed.get(f, code[f])
            at = offset(text, line, column)
            if re.match(r'(?:[\w.\->()\[\]]*?\b)?' + key[1] + r'\s*(?:=\s*(?:nullptr|\{\s*\})\s*[;,}]|\(\s*nullptr\s*\))',
                        text[at:at + 300]):
                continue
            changed[f] = take_out(text, at, key[1], default)
        return changed

    def test_each_hook_is_empty_once_its_fills_are_taken_out(self):
        filled = sorted(k for k, w in self.hooks.items() if w)
        self.assertGreater(len(filled), 1000)
        seed = int(os.environ.get('QOR_HOOK_FILLS_SEED', str(int(time.time()))))
        random.Random(seed).shuffle(filled)
        started = time.monotonic()
        tried = 0
        for key in filled:
            if time.monotonic() - started > BUDGET_SECONDS:
                break
            tried += 1
            name = key[0] + '.' + key[1]
            with self.subTest(hook=name, places=self.hooks[key]):
                changed = self.cut(key, self.hooks[key])
                after = self.verdict(changed)
                self.assertEqual(after.get(key), [], f'{name} is still counted as filled once '
                                 f'{", ".join(self.hooks[key])} are taken out')
        print(f'\n{tried} of {len(filled)} filled hooks had their fills taken out (seed {seed})', file=sys.stderr)
        self.assertGreater(tried, min(len(filled), 300))

    def test_the_quick_reading_agrees_with_a_whole_run(self):
        """The hooks' fills taken out in a copy of the sources and the check run whole."""
        filled = sorted(k for k, w in self.hooks.items() if w)
        picked = random.Random(int(time.time())).sample(filled, 3)
        files = self.hf.sources(SOURCE)
        with tempfile.TemporaryDirectory() as scratch:
            runs = {}
            for n, key in enumerate(picked):
                root = os.path.join(scratch, str(n))
                for f in files:
                    os.makedirs(os.path.join(root, os.path.dirname(f)), exist_ok=True)
                    shutil.copyfile(os.path.join(SOURCE, f), os.path.join(root, f))
                # The check reads the text without comments and literals: the places are the same.
                for f, text in self.cut(key, self.hooks[key]).items():
                    with open(os.path.join(root, f), 'w', encoding='utf-8') as fh:
                        fh.write(text)
                runs[key] = subprocess.Popen([sys.executable, CHECKER, root, '--left-empty', LEFT_EMPTY],
                                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            for key, run in runs.items():
                out, err = run.communicate(timeout=280)
                name = key[0] + '.' + key[1]
                with self.subTest(hook=name):
                    self.assertEqual(run.returncode, 1, out[-2000:] + err[-2000:])
                    self.assertEqual(states(out).get(name), 'EMPTY', out[-2000:] + err[-2000:])



# --- A fill turned into an empty value, a real fill taken out beside its resets ----------------
# Each change is made in the program's text in place (every other place kept where it was) and
# read again by the check; the hook must then be empty. The same text unchanged leaves it filled.

def value_of(text, pattern):
    """(start, end) of the value assigned by the statement that pattern finds."""
    m = re.search(pattern, text)
    assert m, 'no ' + pattern
    eq = text.index('=', m.start())
    start = eq + 1
    while text[start].isspace():
        start += 1
    return start, statement_end(text, start) - 1


def given_instead(pattern, put):
    """The value assigned by pattern's statement replaced by put (an empty value)."""
    def change(text):
        start, end = value_of(text, pattern)
        return blank(text, start, end, put)
    return change


def statement_out(pattern):
    """The statement that pattern finds taken out (its resets elsewhere left)."""
    def change(text):
        m = re.search(pattern, text)
        assert m, 'no ' + pattern
        return blank(text, chain_start(text, m.start()), statement_end(text, m.start()))
    return change


EMPTIED = {
    # The case: the program editor's camera temperature given nothing.
    'camera temperature = nullptr': (
        'observatory/windows/programeditorwiring.cpp', given_instead(r'services\.cameraTemperature\s*=', 'nullptr'),
        'qor::observatory::ProgramEditorServices.cameraTemperature'),
    'camera temperature = {}': (
        'observatory/windows/programeditorwiring.cpp', given_instead(r'services\.cameraTemperature\s*=', '{}'),
        'qor::observatory::ProgramEditorServices.cameraTemperature'),
    'camera temperature = a lambda that does nothing': (
        'observatory/windows/programeditorwiring.cpp',
        given_instead(r'services\.cameraTemperature\s*=', '[](int, const ObservationProgram &) {}'),
        'qor::observatory::ProgramEditorServices.cameraTemperature'),
    'asteroid and comet position = a lambda answering nothing': (
        'app/services.cpp', given_instead(r'm_objectInfo->asteroidCometPosition\s*=', '[] { return {}; }'),
        'qor::info::ObjectInformationService.asteroidCometPosition'),
    # Real fills with a reset of the same hook beside them (a destructor's, a done callback's):
    # the fill taken out, the reset left.
    'hand controller pad pictures': (
        'telescope/windows/handcontroller.cpp', statement_out(r'\bch\.padPicture\s*=\s*\['),
        'qor::telescope::MountControlHooks.padPicture'),
    'hand controller focuser position': (
        'telescope/windows/handcontroller.cpp', statement_out(r'\bch\.focuserPositionText\s*=\s*\['),
        'qor::telescope::MountControlHooks.focuserPositionText'),
    'hand controller busy pointer': (
        'telescope/windows/handcontroller.cpp', statement_out(r'\bch\.busyPointer\s*=\s*\['),
        'qor::telescope::MountControlHooks.busyPointer'),
    'hand controller message list': (
        'telescope/windows/handcontroller.cpp', statement_out(r'\bm_p\.trace\.listChanged\s*=\s*\['),
        'qor::telescope::TelescopeTrace.listChanged'),
    'picture window pending writes': (
        'images/windows/picturewindow.cpp', statement_out(r'pending\(\)\.writesQueued\s*=\s*\['),
        'qor::images::PendingWrites.writesQueued'),
    'console feed switch': (
        'observatory/console/camerafeeds.cpp', statement_out(r'm_console\.feedSwitch\s*=\s*\['),
        'qor::observatory::ConsoleController.feedSwitch'),
    'console IP video timer': (
        'observatory/console/camerafeeds.cpp', statement_out(r'm_console\.ipVideoTimer\s*=\s*\['),
        'qor::observatory::ConsoleController.ipVideoTimer'),
    'INDI camera link done': (
        'telescope/camera/indicamera.cpp', statement_out(r'\bm_linkDone\s*=\s*std::move\(done\)'),
        'qor::telescope::IndiCamera.m_linkDone'),
    'mount command after the connection': (
        'telescope/mount/mountcontrol.cpp', statement_out(r'\bm_afterConnect\s*=\s*std::move\(retry\)'),
        'qor::telescope::MountControl.m_afterConnect'),
    # A copy of a hook that nothing fills fills nothing: the launch's colour lookup copies the
    # start-up's, whose fill goes.
    'launch colour lookup, a copy of an empty hook': (
        'app/services.cpp', statement_out(r'\bfill\(h\.loadColourLookup\b'),
        'qor::app::LaunchServices.loadColourLookup'),
}


class ProgramWithAnEmptyValue(ProgramRead):
    """The program's own sources with a fill given an empty value, or taken out beside the resets
    of its hook, or a copy's source taken out: the check finds the hook empty."""

    def test_the_unchanged_program_has_each_hook_filled(self):
        for name, (_, _, hook) in EMPTIED.items():
            with self.subTest(change=name):
                self.assertTrue(self.hooks[tuple(hook.rsplit('.', 1))], hook)

    def test_each_change_leaves_its_hook_empty(self):
        for name, (path, change, hook) in EMPTIED.items():
            with self.subTest(change=name):
                text = self.fills.prog.code[path]
                changed = change(text)
                self.assertEqual(len(changed), len(text))
                self.assertEqual(self.verdict({path: changed})[tuple(hook.rsplit('.', 1))], [], hook)

    def test_resets_stay_beside_the_fills_taken_out(self):
        """The hooks above keep a reset in their file: the check must not count it."""
        for name, (path, change, hook) in EMPTIED.items():
            member = hook.rsplit('.', 1)[1]
            if 'copy' in name or 'cameraTemperature' in hook or 'asteroidComet' in hook:
                continue
            with self.subTest(change=name):
                self.assertRegex(change(self.fills.prog.code[path]),
                                 r'\b' + member + r'\s*=\s*(?:nullptr|\{\s*\})\s*;')



if __name__ == '__main__':
    unittest.main()
