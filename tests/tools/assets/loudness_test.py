"""The loudness measurement against BS.1770's own reference figures and its gating."""

import math
import unittest

import loudness

RATE = 44100


def sine(hz, seconds, amplitude=1.0, rate=RATE):
    return [amplitude * math.sin(2 * math.pi * hz * i / rate) for i in range(int(seconds * rate))]


class LoudnessTest(unittest.TestCase):
    def test_a_full_scale_1khz_sine_reads_minus_3_01_lufs_at_any_rate(self):
        for rate in (44100, 48000):
            with self.subTest(rate=rate):
                self.assertAlmostEqual(loudness.integrated(sine(1000, 2, rate=rate), rate), -3.01, delta=0.02)

    def test_the_k_filter_weighs_highs_up_and_lows_down(self):
        tone = loudness.integrated(sine(1000, 1, 0.1), RATE)
        # the shelf's +4 dB less its +0.7 dB at 1 kHz; ffmpeg's ebur128 reads -19.7 and -23.0
        self.assertAlmostEqual(loudness.integrated(sine(8000, 1, 0.1), RATE) - tone, 3.3, delta=0.1)
        self.assertLess(loudness.integrated(sine(30, 1, 0.1), RATE) - tone, -1.0)

    def test_silence_and_quiet_stretches_are_gated_out(self):
        # 1 s of a -23 LUFS tone, then 2 s of silence or of a whisper 40 dB under it: only the
        # blocks that overlap the tone count, as ffmpeg's ebur128 has it (-23.7); averaged in,
        # the silence would read -27.8
        tone = sine(1000, 1, 0.1)
        self.assertAlmostEqual(loudness.integrated(tone + [0.0] * RATE * 2, RATE), -23.7, delta=0.05)
        self.assertAlmostEqual(loudness.integrated(tone + sine(1000, 2, 0.001), RATE), -23.7, delta=0.05)
        self.assertEqual(loudness.integrated([0.0] * RATE, RATE), float("-inf"))

    def test_a_clip_shorter_than_a_block_is_measured_whole(self):
        short = sine(1000, 0.1, 0.1)  # a tap's length
        self.assertAlmostEqual(loudness.integrated(short, RATE), loudness.integrated(sine(1000, 1, 0.1), RATE), delta=0.1)


if __name__ == "__main__":
    unittest.main()
