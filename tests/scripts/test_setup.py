"""The set-up script while another install holds the package manager: the real apt-get and
dpkg, offline, on a private package tree (its own status, lists, cache and a local repository
holding one package the script finds missing), with the locks held by another process as apt
and dpkg hold them (a POSIX record lock on the lock file). Nothing of the machine's own package
database is read for writing or changed."""
import fcntl
import os
import re
import shutil
import subprocess
import tempfile
import textwrap
import threading
import time
import unittest

SOURCE = os.environ.get('QOR_SOURCE_DIR') or os.path.normpath(os.path.join(os.path.dirname(__file__), '..', '..'))
SETUP = os.path.join(SOURCE, 'scripts', 'setup.sh')
# One package of the set-up's list that the private tree lacks; the local repository offers an
# empty package of that name.
MISSING = 'xz-utils'
WAITING = 'Le gestionnaire de paquets est occupé par un autre programme'


def setup_packages():
    """The package names setup.sh installs (its PACKAGES list, comments left out)."""
    with open(SETUP, encoding='utf-8') as fh:
        text = fh.read()
    body = re.search(r'PACKAGES=\((.*?)\n\)', text, re.S).group(1)
    return [w for line in body.splitlines() for w in line.split('#')[0].split()]


class Holder:
    """Another process holding a lock file as apt and dpkg do, until told to let go."""

    def __init__(self, path):
        self.proc = subprocess.Popen(
            ['python3', '-c', textwrap.dedent('''
                import fcntl, os, sys
                fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o640)
                fcntl.lockf(fd, fcntl.LOCK_EX)
                print('held', flush=True)
                sys.stdin.readline()
            '''), path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        assert self.proc.stdout.readline().strip() == 'held'

    def release(self):
        if self.proc.poll() is None:
            self.proc.stdin.write('\n')
            self.proc.stdin.flush()
            self.proc.wait(timeout=30)
            self.proc.stdin.close()
            self.proc.stdout.close()


@unittest.skipUnless(os.geteuid() == 0 and shutil.which('apt-get') and shutil.which('dpkg-deb'),
                     'needs root, apt-get and dpkg-deb')
class SetupWhileAnotherInstallRuns(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        t = self.root = self.tmp.name
        for d in ('state', 'lists/partial', 'admin/updates', 'admin/info', 'cache/archives/partial',
                  'sources.list.d', 'log', 'apt.conf.d', 'preferences.d', 'repo', 'target', 'pkg/DEBIAN'):
            os.makedirs(os.path.join(t, d))
        # The private status: this machine's packages, but one of the list.
        self.assertIn(MISSING, setup_packages())
        with open('/var/lib/dpkg/status', encoding='utf-8') as fh:
            real = fh.read()
        stanzas = [s for s in real.split('\n\n') if s.strip() and not s.startswith('Package: ' + MISSING + '\n')]
        self.status = '\n\n'.join(stanzas) + '\n'
        self.reset_status()
        open(os.path.join(t, 'admin/available'), 'w').close()
        with open(os.path.join(t, 'pkg/DEBIAN/control'), 'w') as fh:
            fh.write(f'Package: {MISSING}\nVersion: 99:0+qor\nArchitecture: all\nMaintainer: Qor <qor@localhost>\n'
                     'Description: empty package of the set-up test\n')
        deb = os.path.join(t, 'repo', f'{MISSING}_0_all.deb')
        subprocess.run(['dpkg-deb', '-Zxz', '--build', os.path.join(t, 'pkg'), deb], check=True, capture_output=True)
        control = subprocess.run(['dpkg-deb', '-f', deb], check=True, capture_output=True, text=True).stdout
        sha = subprocess.run(['sha256sum', deb], check=True, capture_output=True, text=True).stdout.split()[0]
        with open(os.path.join(t, 'repo/Packages'), 'w') as fh:
            fh.write(control + f'Filename: ./{os.path.basename(deb)}\nSize: {os.path.getsize(deb)}\nSHA256: {sha}\n\n')
        with open(os.path.join(t, 'sources.list'), 'w') as fh:
            fh.write(f'deb [trusted=yes] file:{t}/repo ./\n')
        conf = os.path.join(t, 'apt.conf')
        with open(conf, 'w') as fh:
            fh.write(textwrap.dedent(f'''\
                Dir::State "{t}/state";
                Dir::State::Lists "{t}/lists";
                Dir::State::status "{t}/admin/status";
                Dir::Cache "{t}/cache";
                Dir::Etc::SourceList "{t}/sources.list";
                Dir::Etc::SourceParts "{t}/sources.list.d";
                Dir::Etc::Parts "{t}/apt.conf.d";
                Dir::Etc::PreferencesParts "{t}/preferences.d";
                Dir::Log "{t}/log";
                DPkg::Options {{ "--admindir={t}/admin"; "--instdir={t}/target"; "--force-not-root"; "--log={t}/log/dpkg.log"; }};
                APT::Sandbox::User "root";
                '''))
        self.env = dict(os.environ, APT_CONFIG=conf, DPKG_ADMINDIR=os.path.join(t, 'admin'), LC_ALL='C.UTF-8')
        self.env.pop('QOR_PLATE_SOLVING', None)

    def tearDown(self):
        self.tmp.cleanup()

    def reset_status(self):
        with open(os.path.join(self.root, 'admin/status'), 'w', encoding='utf-8') as fh:
            fh.write(self.status)

    def installed(self):
        r = subprocess.run(['dpkg-query', '-W', '-f=${Status} ${Version}', MISSING], env=self.env,
                           capture_output=True, text=True)
        return r.stdout

    def run_setup(self, held_lock):
        """setup.sh with `held_lock` (a path in the private tree, or None) held by another
        process until the script says it waits; (exit code, output, whether it said so)."""
        holder = Holder(os.path.join(self.root, held_lock)) if held_lock else None
        proc = subprocess.Popen(['bash', SETUP], env=self.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                text=True)
        lines, said = [], threading.Event()

        def read():
            for line in proc.stdout:
                lines.append(line)
                if WAITING in line:
                    said.set()
                    if holder:
                        holder.release()

        reader = threading.Thread(target=read)
        reader.start()
        try:
            code = proc.wait(timeout=240)
        finally:
            if proc.poll() is None:
                proc.kill()
            if holder:
                holder.release()
            reader.join(timeout=30)
            proc.stdout.close()
        return code, ''.join(lines), said.is_set()

    def test_it_waits_for_each_lock_then_installs(self):
        for lock in ('lists/lock', 'admin/lock-frontend', 'admin/lock'):
            with self.subTest(held=lock):
                self.reset_status()
                self.assertNotIn('install ok installed', self.installed())
                code, out, said = self.run_setup(lock)
                self.assertEqual(code, 0, out)
                self.assertTrue(said, out)
                self.assertEqual(out.count(WAITING), 1, out)
                self.assertIn('python3', out.split(WAITING, 1)[1].splitlines()[0], out)
                self.assertIn('install ok installed 99:0+qor', self.installed(), out)

    def test_without_another_install_it_says_nothing_of_waiting(self):
        code, out, said = self.run_setup(None)
        self.assertEqual(code, 0, out)
        self.assertFalse(said, out)
        self.assertIn('install ok installed 99:0+qor', self.installed(), out)
        # Nothing left to install: the script ends at once, apt not run.
        code, out, said = self.run_setup(None)
        self.assertEqual((code, out), (0, ''))

    def test_another_failure_is_not_waited_on(self):
        os.remove(os.path.join(self.root, 'repo', f'{MISSING}_0_all.deb'))
        start = time.monotonic()
        code, out, said = self.run_setup(None)
        self.assertNotEqual(code, 0, out)
        self.assertFalse(said, out)
        self.assertLess(time.monotonic() - start, 120, out)


if __name__ == '__main__':
    unittest.main()
