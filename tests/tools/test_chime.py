"""The countdown chime generator: a valid, deterministic, audible WAV file."""
import os
import subprocess
import sys
import tempfile
import unittest
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, "..", "..", "tools", "sounds", "make_chime.py")


class Chime(unittest.TestCase):
    def test_wav_is_mono_16_bit_and_the_same_each_run(self):
        with tempfile.TemporaryDirectory() as d:
            a, b = os.path.join(d, "a.wav"), os.path.join(d, "b.wav")
            for out in (a, b):
                subprocess.run([sys.executable, TOOL, out], check=True)
            with wave.open(a) as w:
                self.assertEqual(w.getnchannels(), 1)
                self.assertEqual(w.getsampwidth(), 2)
                self.assertEqual(w.getframerate(), 22050)
                frames = w.readframes(w.getnframes())
                seconds = w.getnframes() / w.getframerate()
            self.assertGreater(seconds, 1.0)
            self.assertLess(seconds, 2.0)
            self.assertGreater(max(abs(int.from_bytes(frames[i:i + 2], "little", signed=True))
                                   for i in range(0, len(frames), 2)), 20000)
            with open(a, "rb") as fa, open(b, "rb") as fb:
                self.assertEqual(fa.read(), fb.read())
            self.assertEqual(sorted(os.listdir(d)), ["a.wav", "b.wav"])


if __name__ == "__main__":
    unittest.main()
