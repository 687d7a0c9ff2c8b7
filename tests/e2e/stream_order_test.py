#!/usr/bin/env python3
"""The recording analysis of the sound end-to-end tests over made-up recordings: hiccups of the
output must pass, faults of the ring must fail, and every spliced fault must be caught."""
import os
import sys
import unittest

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import stream_order as so  # noqa: E402

RATE = so.RATE


REF = so.coded_sound(6.5)


def ms(v):
    return int(v * RATE / 1000)


def silence(frames):
    return np.zeros((frames, 2))


def record(*parts):
    """A recording: half a second of silence, the parts, half a second of silence. A part is a
    (start, end) range of the sound in ms, or a number of ms of inserted silence."""
    out = [silence(ms(500))]
    for p in parts:
        out.append(REF[ms(p[0]):ms(p[1])] if isinstance(p, tuple) else silence(ms(p)))
    out.append(silence(ms(500)))
    return np.concatenate(out)


END = 6500
B = so.BLOCK * 1000 // RATE   # a block in ms
CASES = [
    # name, recording, fault expected
    ("whole sound", record((0, END)), False),
    ("a frame's clock slip", np.concatenate([record((0, 3000))[:-ms(500)], REF[ms(3000) + 1:], silence(ms(500))]), False),
    ("30 ms of silence inserted", record((0, 2200), 30, (2200, END)), False),
    ("stutter: 10 ms pieces between silences", record(*[x for k in range(0, 600, 10)
                                                         for x in ((k, k + 10), 7)], (600, END)), False),
    ("5 ms dropped with 5 ms of silence", record((0, 4000), 5, (4005, END)), False),
    ("a block played twice", record((0, 2000 + B), (2000, END)), True),
    ("a block skipped", record((0, 2000), (2000 + B, END)), True),
    ("half a block silent", record((0, 3000), B // 2, (3000 + B // 2, END)), True),
    ("a block a ring old", record((0, 5200), (200, 200 + B), (5200 + B, END)), True),
    ("40 ms a ring old", record((0, 5600), (600, 640), (5640, END)), True),
    ("a jump of a ring ahead", record((0, 500), (5200, 5300), (600, END)), True),
    ("400 ms of silence inside", record((0, 3000), 400, (3000, END)), True),
    ("40 ms dropped", record((0, 3000), (3040, END)), True),
    ("the start missing", record((100, END)), True),
    ("the end missing", record((0, 6000)), True),
]


class Judge(unittest.TestCase):
    def test_cases(self):
        for name, rec, fault in CASES:
            with self.subTest(name):
                res = so.judge(rec, REF, [1], True, True, None)
                self.assertEqual(bool(res['faults']), fault, res['faults'] or res['hiccups'])

    def test_foreign_sound_inside_fails(self):
        rec = record((0, 3000), 50, (3000, END))
        rng = np.random.default_rng(7)
        start = ms(500) + ms(3000)
        rec[start:start + ms(50)] = rng.integers(-8000, 8000, size=(ms(50), 2))
        res = so.judge(rec, REF, [1], True, True, None)
        self.assertTrue(any("something else" in f for f in res['faults']), res['faults'])

    def test_every_spliced_fault_is_caught_in_a_stuttering_recording(self):
        rec = record((0, 1000), 20, *[x for k in range(1000, 1400, 10) for x in ((k, k + 10), 5)], (1400, END))
        res = so.judge(rec, REF, [1], True, True, None)
        self.assertEqual(res['faults'], [])
        rec_of = so.recorded_frame(res['located'])
        for fault, at_s in so.SPLICES:
            with self.subTest(fault):
                bad = so.splice(rec, rec_of, fault, at_s)
                self.assertIsNotNone(bad)
                self.assertTrue(so.judge(bad, REF, [1], False, False, None)['faults'])


if __name__ == '__main__':
    unittest.main()
